#pragma once
// Text between the program (UTF-8) and the wide Windows calls (UTF-16): paths, the command line,
// the texts of windows and message boxes.

#include <string>

// Invalid UTF-8 gives an empty text: a path that no call opens, never another file's name.
std::wstring WideFromUtf8(const std::string& strText);

// A text to be shown (a window, a message box): a byte that is not UTF-8 (an instrument's reply
// may hold any) shows as U+FFFD, the rest as it is.
std::wstring WideTextFromUtf8(const std::string& strText);

// A lone surrogate becomes U+FFFD.
std::string Utf8FromWide(const std::wstring& strText);
