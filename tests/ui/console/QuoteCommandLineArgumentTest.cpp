// The quoting of a worker's arguments on its Windows command line: each case is an argument the
// worker's C runtime would otherwise split, shorten or lose.

#include <gtest/gtest.h>

#include "ui/console/QuoteCommandLineArgument.h"

namespace {

TEST(QuoteCommandLineArgument, EachArgumentComesBackWhole)
{
    const struct {
        const char* pszArg;
        const char* pszQuoted;
        const char* pszFault;   // what the worker would get wrong without it
    } cases[] = {
        {"--port", "--port", "quotes where none are needed"},
        {"C:\\Temp\\ports\\COM5", "C:\\Temp\\ports\\COM5", "backslashes before no quote doubled"},
        {"C:\\Temp\\", "C:\\Temp\\", "a trailing backslash doubled outside quotes"},
        {"", "\"\"", "an empty argument dropped"},
        {"C:\\My Files\\firmlift.log", "\"C:\\My Files\\firmlift.log\"", "a path split at its blank"},
        {"tab\there", "\"tab\there\"", "an argument split at a tab"},
        {"say \"hi\"", "\"say \\\"hi\\\"\"", "a quote taken as the end of the argument"},
        {"\"", "\"\\\"\"", "a lone quote lost"},
        {"a\\\"b", "\"a\\\\\\\"b\"", "a backslash before a quote taken as its escape"},
        {"C:\\My Dir\\", "\"C:\\My Dir\\\\\"", "a trailing backslash escaping the closing quote"},
        {"C:\\My Dir\\\\", "\"C:\\My Dir\\\\\\\\\"", "two trailing backslashes become one"},
        {"x\\\\y z", "\"x\\\\y z\"", "backslashes inside doubled"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteCommandLineArgument(std::string(c.pszArg)), c.pszQuoted) << c.pszFault;
    }
    // The wide form the worker's command line is built with follows the same rules.
    EXPECT_EQ(QuoteCommandLineArgument(std::wstring(L"C:\\My Dir\\ \"x\"\\")), L"\"C:\\My Dir\\ \\\"x\\\"\\\\\"");
}

} // namespace
