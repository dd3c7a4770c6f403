#pragma once
// Paths are UTF-8 text everywhere inside the program. A file-system path is made from that text
// and read back as that text only through these two, so that on Windows a folder named in any
// script (a user name in Cyrillic or Greek, a folder in Polish) reaches the wide system calls
// whole instead of through the ANSI code page, where such letters become '?'. On POSIX both are
// the bytes as they are.

#include <filesystem>
#include <string>

// The path named by UTF-8 text. Text that is not valid UTF-8 gives an empty path, which no file
// call accepts, rather than a path to some other file.
std::filesystem::path PathFromUtf8(const std::string& strPath);

// The path as UTF-8 text; empty when the system's name cannot be written as such (a Windows
// name with a lone surrogate).
std::string Utf8FromPath(const std::filesystem::path& path);
