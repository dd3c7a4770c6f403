#pragma once
// The characters the C library's scan ("%d") knows in the "C" locale: its white space and the
// decimal digits.

inline bool IsScanWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The blanks between the fields of one line (a reply's values, a matrix row).
inline bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
