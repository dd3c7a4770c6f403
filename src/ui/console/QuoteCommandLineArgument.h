#pragma once
// One argument of a Windows command line, written so that the program started with it gets it
// back unchanged: the C runtime and CommandLineToArgvW split a command line at blanks outside
// double quotes, and inside an argument take 2n backslashes before a quote as n backslashes
// (the quote then opens or closes), 2n+1 backslashes before a quote as n backslashes and a
// literal quote, and backslashes before anything else as they stand. Plain text rules, so that
// they are tested on every platform; the Windows worker uses the wide form.

#include <string>

// The argument as it stands when it has no blank or quote and is not empty; otherwise in double
// quotes, each quote escaped by a backslash and the backslashes before a quote (or before the
// closing quote) doubled.
std::string QuoteCommandLineArgument(const std::string& strArg);
std::wstring QuoteCommandLineArgument(const std::wstring& strArg);
