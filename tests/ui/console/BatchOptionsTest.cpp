// The command line of a run without a person at the keyboard: each value lands on the list
// entry the connection and configuration pages would select for it, in either form
// (--baud 19200, --baud=19200); and the questions such a run meets are answered from the
// options, each printed with its answer.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fstream>

#include "session/CFirmliftApp.h"
#include "session/CRuntime.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "support/ReadWholeFile.h"
#include "ui/console/BatchOptions.h"
#include "ui/console/CBatchUserInterface.h"
#include "ui/console/CConsoleOutput.h"

namespace {

// The program name goes in front because argument lists carry it at index 0. It must be inserted
// before the pointers are collected: a later insert could move the strings and leave the pointers
// dangling. The list has no closing null pointer, so the parser has to go by the count.
bool ParseBatch(std::vector<std::string> args, BatchOptions& options, std::string& strError)
{
    args.insert(args.begin(), "firmlift");
    std::vector<const char*> argv;
    for (const std::string& strArg : args) argv.push_back(strArg.c_str());
    return ParseBatchArguments(static_cast<int>(argv.size()), argv.data(), options, strError);
}

// Builds the same argument list as ParseBatch but asks only whether the command line belongs to a
// batch run; neither options nor an error text come back.
bool IsBatch(std::vector<std::string> args)
{
    args.insert(args.begin(), "firmlift");
    std::vector<const char*> argv;
    for (const std::string& strArg : args) argv.push_back(strArg.c_str());
    return IsBatchCommandLine(static_cast<int>(argv.size()), argv.data());
}

} // namespace

TEST(BatchOptions, ValuesLandOnTheEntriesOfThePagesLists)
{
    const struct {
        const char* pszWhat;
        std::vector<std::string> args;
        // Entries count from 0, so 0 is a real choice and must stay distinct from -1:
        // "--upgrade-rate 115200" gives 0, while leaving the option out gives -1. Likewise "--stop
        // 1" gives 0 and "--stop 2" gives 1. The parity words EVEN and space show that case does
        // not matter.
        int nRate, nParity, nStop, nUpgradeRate;   // list entries; -1 none chosen
        SavedDataChoice eSavedData;
        bool bDetect, bForce, bJson;
        const char* pszSetup;
    } cases[] = {
        {"the port alone keeps every default", {"--port", "/dev/ttyUSB0"}, -1, -1, -1, -1, SAVED_DATA_UNCHOSEN, false,
         false, false, ""},
        // 19200 is the fourth entry of 115200 57600 38400 19200 ...; Even the second of the parity list.
        {"values after an equals sign or a blank", {"--port=/dev/ttyUSB0", "--baud=19200", "--parity", "EVEN", "--stop", "2"},
         3, 1, 1, -1, SAVED_DATA_UNCHOSEN, false, false, false, ""},
        {"the last entries", {"--discard-saved", "--port", "p", "--parity", "space", "--stop", "1", "--baud", "1200"}, 7, 4,
         0, -1, SAVED_DATA_DISCARD, false, false, false, ""},
        {"every flag", {"--port", "COM3", "--detect", "--upgrade-rate", "115200", "--setup", "C:\\fw", "--use-saved",
                        "--force", "--json"},
         -1, -1, -1, 0, SAVED_DATA_TAKE, true, true, true, "C:\\fw"},
    };
    for (const auto& c : cases) {
        // Fresh options for each row, so that a value parsed for one row cannot pass for a default
        // in the next.
        BatchOptions options;
        std::string strError;
        ASSERT_TRUE(ParseBatch(c.args, options, strError)) << c.pszWhat << ": " << strError;
        EXPECT_EQ(options.nRateEntry, c.nRate) << c.pszWhat;
        EXPECT_EQ(options.nParityEntry, c.nParity) << c.pszWhat;
        EXPECT_EQ(options.nStopEntry, c.nStop) << c.pszWhat;
        EXPECT_EQ(options.nUpgradeRateEntry, c.nUpgradeRate) << c.pszWhat;
        EXPECT_EQ(options.eSavedData, c.eSavedData) << c.pszWhat;
        EXPECT_EQ(options.bDetect, c.bDetect) << c.pszWhat;
        EXPECT_EQ(options.bForce, c.bForce) << c.pszWhat;
        EXPECT_EQ(options.bJson, c.bJson) << c.pszWhat;
        EXPECT_EQ(options.strSetupDir, c.pszSetup) << c.pszWhat;
    }

    // Which command lines are this run's: any of its options; --help, -x or a stray word are not.
    EXPECT_TRUE(IsBatch({"--json"}));
    // One known option is enough, even behind an unknown one. Whether the whole line is valid is
    // not asked here.
    EXPECT_TRUE(IsBatch({"-x", "--baud=9600"}));
    EXPECT_FALSE(IsBatch({"--help"}));
    EXPECT_FALSE(IsBatch({"setup.ini"}));
    // It starts with the letters of --port but is another word, so a plain prefix comparison would
    // wrongly accept it.
    EXPECT_FALSE(IsBatch({"--portable"}));
}

// Each kind of question has its own options: --use-saved and --discard-saved answer those about
// saved data, --force the others. The row "neither" has bForce set and still stays undecided, so
// force never decides about saved data.
TEST(BatchUserInterface, QuestionsAreAnsweredFromTheOptionsAndPrintedWithTheAnswer)
{
    const struct {
        const char* pszWhat;
        SavedDataChoice eSavedData;
        bool bForce;
        bool bSavedDataQuestion;
        QuestionAnswer eAnswer;
        const char* pszPrinted;   // on standard output
        const char* pszError;     // on standard error; empty: nothing there
    } cases[] = {
        {"--use-saved", SAVED_DATA_TAKE, false, true, ANSWER_YES, "Question: Use this data?\n> yes (--use-saved)\n", ""},
        {"--discard-saved", SAVED_DATA_DISCARD, false, true, ANSWER_NO,
         "Question: Use this data?\n> no (--discard-saved: set aside, never deleted)\n", ""},
        // No option answers it: the engine then ends the run as needing a decision, every file kept.
        {"neither", SAVED_DATA_UNCHOSEN, true, true, ANSWER_UNDECIDED,
         "> no answer (neither --use-saved nor --discard-saved was given)\n",
         "error: Saved data from an earlier upgrade were found, and neither --use-saved nor --discard-saved was given."},
        {"up to date, --force", SAVED_DATA_TAKE, true, false, ANSWER_YES, "Question: Use this data?\n> yes (--force)\n", ""},
        // --use-saved answers only questions about saved data.
        {"up to date", SAVED_DATA_TAKE, false, false, ANSWER_NO,
         "Question: Use this data?\n> no (--force would answer yes)\n", ""},
    };
    for (const auto& c : cases) {
        // The outputs write to file descriptors, so real temporary files stand in for the two
        // streams. They are read back through the same FILE pointers and vanish when closed.
        FILE* pOut = std::tmpfile();
        FILE* pErr = std::tmpfile();
        ASSERT_TRUE(pOut != nullptr && pErr != nullptr);
        CConsoleOutput output(fileno(pOut), false, false);
        CConsoleOutput errors(fileno(pErr), false, false);
        BatchOptions options;
        options.eSavedData = c.eSavedData;
        options.bForce = c.bForce;
        CBatchUserInterface ui(options, output, errors);

        // One question ends in a newline and the other does not, yet the same printed text is
        // expected for both: the answer starts on the next line with no blank line between.
        const QuestionAnswer eAnswer = c.bSavedDataQuestion ? ui.AskAboutSavedData("Use this data?\n")
                                                            : ui.AskYesNo("Use this data?");
        EXPECT_EQ(eAnswer, c.eAnswer) << c.pszWhat;
        const std::string strOut = ReadWholeStream(pOut);
        const std::string strErr = ReadWholeStream(pErr);
        EXPECT_NE(strOut.find(c.pszPrinted), std::string::npos) << c.pszWhat << "\n" << strOut;
        // An answered question must leave standard error completely empty. Otherwise the text has
        // to start with the expected error: rfind with position 0 can match only at the very
        // beginning.
        if (*c.pszError == '\0') {
            EXPECT_EQ(strErr, "") << c.pszWhat;
        } else {
            EXPECT_EQ(strErr.rfind(c.pszError, 0), 0u) << c.pszWhat << "\n" << strErr;
        }
        std::fclose(pOut);
        std::fclose(pErr);
    }
}

// The two streams treat the same message differently. On standard error each line with text gets
// its own "error: " prefix and the blank line is dropped, so every line can be recognised by
// itself. Standard output keeps the message whole, blank line included, and adds the "> OK" a
// person would have pressed.
TEST(BatchUserInterface, AnErrorReachesStandardErrorLineByLine)
{
    FILE* pOut = std::tmpfile();
    FILE* pErr = std::tmpfile();
    ASSERT_TRUE(pOut != nullptr && pErr != nullptr);
    CConsoleOutput output(fileno(pOut), false, false);
    CConsoleOutput errors(fileno(pErr), false, false);
    BatchOptions options;
    CBatchUserInterface ui(options, output, errors);
    ui.ShowError("Invalid response received from ADCP:\nResponse Timeout\n\nUpgrade aborted\n");
    EXPECT_EQ(ReadWholeStream(pErr), "error: Invalid response received from ADCP:\nerror: Response Timeout\n"
                               "error: Upgrade aborted\n");
    EXPECT_EQ(ReadWholeStream(pOut), "\nError: Invalid response received from ADCP:\nResponse Timeout\n\nUpgrade aborted\n> OK\n");
    std::fclose(pOut);
    std::fclose(pErr);
}

TEST(BatchUserInterface, AFailureThatKeepsSavedDataSaysHowToGoOn)
{
    CTestPlatformServices platform;
    CRuntimeScope scope(nullptr, nullptr, nullptr, &platform);
    CScratchDirectory dir;
    CFirmliftApp app;
    // The session's paths point into the scratch directory, so whether saved data exist depends
    // only on what this test writes there. Only the calibration file is ever created, which shows
    // that it alone is enough for the hint.
    app.m_strCalFilePath = dir.PathText() + "/quorva_flash.tmp";
    app.m_strXformFilePath = dir.PathText() + "/quorva_xform.tmp";
    const struct {
        const char* pszWhat;
        bool bFileKept;
        const char* pszMessage;
        size_t nUseSaved;   // how often the shown message names --use-saved
    } cases[] = {
        {"nothing kept: nothing to go on with", false, "Upgrade aborted", 0},
        {"kept, the message says nothing of it", true, "Upgrade aborted", 1},
        {"kept, 'use the saved data when asked' (nobody is)", true,
         "The upgrade did not complete.\nPlease run Firmlift again and use the saved data when asked.", 1},
        {"kept, the message names the option already", true, "Run again with --use-saved.", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The unnamed stream is closed at the end of this statement, so the line is in the file
        // before ShowError runs.
        if (c.bFileKept) std::ofstream(app.m_strCalFilePath) << "15 0102\n";
        FILE* pOut = std::tmpfile();
        FILE* pErr = std::tmpfile();
        ASSERT_TRUE(pOut != nullptr && pErr != nullptr);
        CConsoleOutput output(fileno(pOut), false, false);
        CConsoleOutput errors(fileno(pErr), false, false);
        BatchOptions options;
        CBatchUserInterface ui(options, output, errors);
        ui.ShowError(c.pszMessage);
        const std::string strOut = ReadWholeStream(pOut);
        size_t nCount = 0;
        // Counting, rather than just searching, also catches a hint given twice: the last message
        // already names the option, and the count must stay at 1.
        for (size_t n = strOut.find("--use-saved"); n != std::string::npos; n = strOut.find("--use-saved", n + 1)) ++nCount;
        EXPECT_EQ(nCount, c.nUseSaved) << strOut;
        std::fclose(pOut);
        std::fclose(pErr);
    }
}
