#pragma once
// A whole file read into memory, for a test to compare: empty when the file cannot be read (a
// test that needs the file asserts that it exists). Test files are small; a file beyond
// kMaxWholeFileBytes is a fault of the test and is read no further.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr size_t kMaxWholeFileBytes = 256u * 1024u * 1024u;

std::string ReadWholeFile(const std::string& strPath);
std::vector<uint8_t> ReadWholeFileBytes(const std::string& strPath);

// Everything written so far into an open temporary file (a console stream under test), read
// from its start.
std::string ReadWholeStream(FILE* pFile);
