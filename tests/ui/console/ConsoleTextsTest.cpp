// The texts the terminal wizard makes of the program's own: wrapped to the screen, the words to
// type for the buttons they name, and the line after a message that says to run the program
// again.

#include <gtest/gtest.h>

#include "ui/console/RunAgainHint.h"
#include "ui/console/WordsToType.h"
#include "ui/console/WrapText.h"

TEST(WrapText, BreaksLongLinesAtBlanksAndKeepsLinesThatFit)
{
    const struct {
        const char* pszWhat;   // and the fault it would catch
        const char* pszText;
        size_t nWidth;
        const char* pszWrapped;
    } cases[] = {
        // A line that fits is left byte for byte: a script still finds the program's text.
        {"fits, trailing blank kept", "Please turn on the Keelmark \nand connect", 40, "Please turn on the Keelmark \nand connect"},
        {"exactly the width", "abcd efgh", 9, "abcd efgh"},
        {"one column over breaks", "abcd efghi", 9, "abcd\nefghi"},
        // The blanks a break replaces are dropped, not carried to the next line.
        {"blanks at the break dropped", "one two   three", 8, "one two\nthree"},
        {"line ends of the text kept", "aaa bbb\n\nccc ddd", 7, "aaa bbb\n\nccc ddd"},
        // Continuations line up with the line's own indentation, or a list item's text.
        {"indentation carried", "    one two three four", 14, "    one two\n    three four"},
        {"list item", "     - Cycle the ADCP power", 18, "     - Cycle the\n       ADCP power"},
        // A word longer than a line (a path) is never cut.
        {"long word whole", "see /a/very/long/path/to/a/file here", 10, "see\n/a/very/long/path/to/a/file\nhere"},
        {"long first word", "/a/very/long/path x", 8, "/a/very/long/path\nx"},
        // Trailing blanks that would run past the width are dropped (a terminal would wrap them).
        {"trailing blanks clipped", "abc      \nx", 5, "abc  \nx"},
        // Colour takes no column.
        {"escape sequences", "\033[1mbold\033[0m word", 9, "\033[1mbold\033[0m word"},
        // A deep indentation still leaves room: continuations begin at most half way.
        {"indent capped", "            aa bb cc", 16, "            aa\n        bb cc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WrapText(c.pszText, c.nWidth), c.pszWrapped) << c.pszWhat;
    }
}

TEST(WrapText, TextsWrittenOneAfterTheOtherWrapAsOneLine)
{
    // A label and its text, written apart, break as one line would; the break may fall at the
    // blank that ended the label.
    WrapPosition position;
    std::string strOut = WrapText("Error: ", 12, position);
    strOut += WrapText("unable to open\n", 12, position);
    strOut += WrapText("next", 12, position);
    EXPECT_EQ(strOut, "Error: \nunable to\nopen\nnext");
    EXPECT_EQ(position.nColumn, 4u);
    EXPECT_EQ(WrappedLineCount("Error: unable to open\nnext", 12), 4u);
    EXPECT_EQ(WrappedLineCount("", 12), 0u);
}

TEST(WordsToType, ButtonsThePageTextsNameGetTheirWord)
{
    const struct {
        const char* pszText;
        const char* pszShown;
    } cases[] = {
        {"Set serial parameters and click Connect", "Set serial parameters and click Connect (type connect)"},
        {"Connected. Change parameters\n     or click Next to continue ",
         "Connected. Change parameters\n     or click Next (type next) to continue "},
        {"Click Next to begin", "Click Next (type next) to begin"},
        {"connect again, or click Auto Detect.", "connect again, or click Auto Detect (type detect)."},
        // Already told, not a button, not the verb, or another word that begins like a button.
        {"Click Next (type next) to begin", "Click Next (type next) to begin"},
        {"click the port list", "click the port list"},
        {"Next is not available", "Next is not available"},
        {"doubleclick Next", "doubleclick Next"},
        {"click Nextgen", "click Nextgen"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WithWordsToType(c.pszText), c.pszShown) << c.pszText;
}

TEST(RunAgainHint, MessagesThatSayToRunAgainSayWhereTheInstrumentMayAnswer)
{
    const struct {
        const char* pszText;
        int nUpgradeRate;
        const char* pszRates;   // empty: no hint
    } cases[] = {
        {"If this does not complete\n     - Cycle the ADCP power\n     - Run Firmlift again\n", 115200,
         "115200 baud (the upgrade rate it was told to keep) or at 9600 baud"},
        {"An error has occured while trying to setup the Keelmark.\nPlease run program again, after exit.", 38400,
         "38400 baud (the upgrade rate it was told to keep) or at 9600 baud"},
        {"Please attempt to restore the calibration data\nagain, by re-running this utility.\n", 9600, "9600 baud"},
        {"Error opening x. Aborting Restoration.\nPlease run utility again.", 0, "9600 baud"},
        {"Connection Failed!", 115200, ""},
        {"after it is switched off and on again: COM1, 9600 baud", 115200, ""},
    };
    for (const auto& c : cases) {
        const std::string strHint = RunAgainHint(c.pszText, c.nUpgradeRate);
        if (*c.pszRates == '\0') {
            EXPECT_EQ(strHint, "") << c.pszText;
            continue;
        }
        EXPECT_NE(strHint.find(std::string("may answer at ") + c.pszRates + "."), std::string::npos) << strHint;
        EXPECT_NE(strHint.find("type detect"), std::string::npos) << strHint;
    }
}
