// Typed words and scripted lines as the terminal wizard takes them.

#include <gtest/gtest.h>

#include "ui/console/CConsoleInput.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/CConsoleUserInterface.h"
#include "ui/console/MatchWord.h"
#include "support/CCapturedOutput.h"
#include "support/CScriptPipe.h"

TEST(MatchWord, WholeWordsAndUniquePrefixesWithoutCase)
{
    const std::vector<std::string> words{"port", "parity", "connect", "cancel", "next", "stop"};
    const struct {
        const char* pszTyped;
        int nIndex;
        size_t nCandidates;
    } cases[] = {
        {"port", 0, 1}, {"PORT", 0, 1}, {"po", 0, 1}, {"pa", 1, 1},
        {"p", -1, 2},     // port or parity
        {"c", -1, 2},     // connect or cancel
        {"con", 2, 1}, {"Ca", 3, 1}, {"N", 4, 1}, {"s", 5, 1},
        {"ports", -1, 0}, {"x", -1, 0}, {"", -1, 0},
    };
    for (const auto& c : cases) {
        const WordMatch match = MatchWord(c.pszTyped, words);
        EXPECT_EQ(match.nIndex, c.nIndex) << c.pszTyped;
        EXPECT_EQ(match.candidates.size(), c.nCandidates) << c.pszTyped;
    }
    // A word typed in full wins over a longer word it begins.
    EXPECT_EQ(MatchWord("on", {"once", "on"}).nIndex, 1);
}

TEST(ConsoleInput, ScriptLinesComeInOrderOnePerRead)
{
    const std::string strLong(CConsoleInput::kMaxLineChars + 100, 'x');
    CScriptPipe script("next\r\n\n  Port /dev/ttyUSB0 \n" + strLong + "\nlast");
    CConsoleInput input(script.ReadEnd());
    EXPECT_FALSE(input.IsTerminal());

    std::string strLine;
    ASSERT_EQ(input.PeekLine(strLine, 1000), INPUT_LINE);
    EXPECT_EQ(strLine, "next");
    ASSERT_EQ(input.ReadLine(strLine), INPUT_LINE);   // the peeked line is not lost
    EXPECT_EQ(strLine, "next");
    ASSERT_EQ(input.ReadLine(strLine), INPUT_LINE);
    EXPECT_EQ(strLine, "");
    ASSERT_EQ(input.ReadLine(strLine), INPUT_LINE);
    EXPECT_EQ(SplitWords(strLine), (std::vector<std::string>{"Port", "/dev/ttyUSB0"}));
    ASSERT_EQ(input.ReadLine(strLine), INPUT_LINE);
    EXPECT_EQ(strLine, std::string(CConsoleInput::kMaxLineChars, 'x'));   // the rest is dropped
    ASSERT_EQ(input.ReadLine(strLine), INPUT_LINE);
    EXPECT_EQ(strLine, "last");   // a last line without a line feed still counts
    EXPECT_EQ(input.ReadLine(strLine), INPUT_END);
    EXPECT_EQ(input.ReadLine(strLine), INPUT_END);
}

TEST(ConsoleUserInterface, QuestionsTakeYesOrNoAndEndOfInputIsNoAnswer)
{
    CScriptPipe script("maybe\nYES\nn\n\n");
    CConsoleInput input(script.ReadEnd());
    CCapturedOutput captured;
    CConsoleUserInterface ui(input, captured.Output());

    EXPECT_EQ(ui.AskYesNo("The firmware is up to date. \n\nUpgrade anyway?"), ANSWER_YES);   // "maybe", then "YES"
    EXPECT_EQ(ui.AskYesNo("Use this data?"), ANSWER_NO);
    ui.ShowError("Connection Failed!");   // takes the empty line
    EXPECT_EQ(ui.AskYesNo("Again?"), ANSWER_NONE);  // end of input: no answer, never No
    ui.ShowInformation("after the end");  // returns at once

    const std::string strText = captured.Text();
    EXPECT_NE(strText.find("The firmware is up to date. \n\nUpgrade anyway?"), std::string::npos);
    EXPECT_NE(strText.find("Please answer y (yes) or n (no)."), std::string::npos);
    EXPECT_NE(strText.find("Error: Connection Failed!"), std::string::npos);
    EXPECT_EQ(strText.find("\033"), std::string::npos);   // no escape sequences off a terminal
}

TEST(ConsoleUserInterface, ActivityPrintsOnlyWhatWasAppendedAndProgressEveryTenPercent)
{
    CScriptPipe script("");
    CConsoleInput input(script.ReadEnd());
    CCapturedOutput captured;
    CConsoleUserInterface ui(input, captured.Output());

    ui.SetActivityText("Saving system calibration data");
    ui.SetActivityText("Saving system calibration data\nBlock 3");
    EXPECT_EQ(ui.GetActivityText(), "Saving system calibration data\nBlock 3");
    // Lines that carry their own line ends are shown as they stand, with no blank line added.
    ui.SetActivityText("Restoring Calibration Information to Keelmark\n");
    ui.SetActivityText("Restoring Calibration Information to Keelmark\n    Tilt Data restored to NVRAM.\n");
    ui.SetActivityText("Restoring Calibration Information to Keelmark\n    Tilt Data restored to NVRAM.\n"
                       "    Feature Data restored to NVRAM.\n");
    ui.SetActivityText("Upgrading firmware. DO NOT INTERUPT\n\nIf this does not complete\n");
    ui.SetProgressRange(1000);
    ui.ShowProgress(true);
    for (uint32_t dwPos = 0; dwPos <= 1000; dwPos += 40) ui.SetProgressPos(dwPos);
    ui.SetProgressPos(1000);
    ui.ShowProgress(false);

    EXPECT_EQ(captured.Text(),
              "Saving system calibration data\nBlock 3\n"
              "Restoring Calibration Information to Keelmark\n    Tilt Data restored to NVRAM.\n"
              "    Feature Data restored to NVRAM.\n"
              "Upgrading firmware. DO NOT INTERUPT\n\nIf this does not complete\n"
              "Download: 10%\nDownload: 20%\nDownload: 30%\nDownload: 40%\nDownload: 50%\n"
              "Download: 60%\nDownload: 70%\nDownload: 80%\nDownload: 90%\nDownload: 100%\n");
}

TEST(ConsoleUserInterface, CtrlCHeldDuringTheUpgradeAnswersItsQuestionAsNoAnswer)
{
    // A "y" is waiting, but the interrupt came first: the question is not answered, and the
    // hold of the upgrade is back afterwards.
    CScriptPipe script("y\n");
    CConsoleInput input(script.ReadEnd());
    CCapturedOutput captured;
    CConsoleUserInterface ui(input, captured.Output());
    CConsoleSignals::ClearRequests();
    CConsoleSignals::HoldQuit(true);
    CConsoleSignals::NoteRequest(false);
    EXPECT_FALSE(CConsoleSignals::QuitRequested());
    EXPECT_EQ(ui.AskYesNo("The firmware is up to date. \n\nUpgrade anyway?"), ANSWER_NONE);
    EXPECT_TRUE(CConsoleSignals::IsHeld());
    EXPECT_FALSE(CConsoleSignals::QuitRequested());
    CConsoleSignals::HoldQuit(false);
    CConsoleSignals::ClearRequests();
}
