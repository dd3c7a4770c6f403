#pragma once
// The transformation-matrix file as the restore reads it back: four lines, each four signed
// decimal integers separated by blanks and ended by a line feed (a carriage return before it is
// allowed), nothing after the fourth line.
// The restore sends each line as it stands, so a line it sends must be one the capture wrote.

#include <cstddef>
#include <string>
#include <vector>

constexpr size_t kMatrixRows = 4;
// Longest line kept (98 characters and the line feed), as the line buffer of the restore holds.
constexpr size_t kMaxMatrixLineChars = 99;
constexpr size_t kMaxMatrixFileBytes = kMatrixRows * kMaxMatrixLineChars;

// Splits the file into its four lines (line feeds kept). False, with the reason for the user,
// when it does not hold exactly four lines of four integers.
bool ParseMatrixFile(const std::string& strFile, std::vector<std::string>& lines, std::string& strReason);
