// The command line of the archive's actions: what each asks for, a usage error with its reason
// for everything else, and --archive-dir taken out wherever it stands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/console/ArchiveMode.h"

namespace {

// Feeds whole command lines, one table row at a time, to the archive parser and to the step that
// removes --archive-dir. Argv puts the program's name in front of a row's words and returns
// pointers into the caller's strings, so that vector must outlive the pointers and stay unchanged
// while they are in use. The first test passes these on to IsArchiveCommandLine and
// ParseArchiveArguments. The second builds a writable argv itself, because TakeArchiveDirArgument
// changes both the array and argc.
std::vector<const char*> Argv(std::vector<std::string>& args)
{
    // The insert comes before any c_str() is taken: it moves the strings and may reallocate the
    // vector, which would leave earlier pointers dangling.
    args.insert(args.begin(), "firmlift");
    std::vector<const char*> argv;
    for (const std::string& strArg : args) argv.push_back(strArg.c_str());
    return argv;
}

} // namespace

TEST(ArchiveArguments, EachActionTakesItsOwnOptionsAndNothingElse)
{
    const struct {
        std::vector<std::string> args;
        // A part of the message, looked for anywhere in it. In rows that have one, the fields
        // below are not compared.
        const char* pszError;   // empty: taken
        ArchiveCommandKind eKind;
        // -1 is what a taken line without a serial number must leave. The limit is tried from both
        // sides: 2147483647, the largest int32_t, is taken, and 2147483648 is refused.
        int32_t nSerial;
        const char* pszEntry;
        const char* pszPort;
    } cases[] = {
        {{"--archive"}, "", ARCHIVE_LIST, -1, "", ""},
        {{"--history", "4471"}, "", ARCHIVE_HISTORY, 4471, "", ""},
        {{"--restore", "4471", "--port", "/dev/ttyS0"}, "", ARCHIVE_RESTORE, 4471, "", "/dev/ttyS0"},
        {{"--port", "/dev/ttyS0", "--entry", "20261216", "--restore", "2147483647", "--baud", "9600"},
         "", ARCHIVE_RESTORE, 2147483647, "20261216", "/dev/ttyS0"},
        // A serial number is digits that fit the instrument's 32 bits.
        {{"--history"}, "--history needs the instrument's serial number", ARCHIVE_HISTORY, -1, "", ""},
        {{"--history", "44x1"}, "--history needs the instrument's serial number", ARCHIVE_HISTORY, -1, "", ""},
        {{"--restore", "2147483648", "--port", "p"}, "--restore needs the instrument's serial number", ARCHIVE_RESTORE, -1, "", ""},
        {{"--restore", "-1", "--port", "p"}, "--restore needs the instrument's serial number", ARCHIVE_RESTORE, -1, "", ""},
        // The restore talks to an instrument; the listings never do.
        {{"--restore", "4471"}, "--restore needs --port", ARCHIVE_RESTORE, -1, "", ""},
        {{"--history", "4471", "--port", "/dev/ttyS0"}, "go with --restore", ARCHIVE_HISTORY, -1, "", ""},
        {{"--archive", "--entry", "x"}, "go with --restore", ARCHIVE_LIST, -1, "", ""},
        {{"--archive", "--history", "4471"}, "one at a time", ARCHIVE_LIST, -1, "", ""},
        {{"--restore", "4471", "--port", "a", "--port", "b"}, "--port is given twice", ARCHIVE_RESTORE, -1, "", ""},
        {{"--restore", "4471", "--port", "a", "--entry"}, "--entry needs an entry's name", ARCHIVE_RESTORE, -1, "", ""},
        {{"--restore", "4471", "--port", "a", "--baud", "1234"}, "--baud \"1234\" is not", ARCHIVE_RESTORE, -1, "", ""},
        {{"--archive", "--force"}, "unknown argument \"--force\"", ARCHIVE_LIST, -1, "", ""},
        {{"--archive", "extra"}, "unexpected argument \"extra\"", ARCHIVE_LIST, -1, "", ""},
    };
    for (const auto& test : cases) {
        // A copy, because the table is const and Argv inserts into the vector it is given.
        std::vector<std::string> args = test.args;
        SCOPED_TRACE(args.front() + " ... " + args.back());
        std::vector<const char*> argv = Argv(args);
        // Lines that will be refused must still be recognised as the archive's, or their error
        // would never come from this parser. The action may stand anywhere: one row begins with
        // --port and names --restore fifth.
        ASSERT_TRUE(IsArchiveCommandLine(static_cast<int>(argv.size()), argv.data()));
        // Made anew for each row, so that a port or serial number from the row before cannot pass
        // for this row's result.
        ArchiveCommand command;
        std::string strError;
        const bool bTaken = ParseArchiveArguments(static_cast<int>(argv.size()), argv.data(), command, strError);
        if (*test.pszError != '\0') {
            EXPECT_FALSE(bTaken);
            EXPECT_NE(strError.find(test.pszError), std::string::npos) << strError;
            continue;
        }
        ASSERT_TRUE(bTaken) << strError;
        EXPECT_EQ(command.eKind, test.eKind);
        EXPECT_EQ(command.nSerialNumber, test.nSerial);
        EXPECT_EQ(command.strEntry, test.pszEntry);
        EXPECT_EQ(command.line.strPort, test.pszPort);
    }
}

TEST(ArchiveArguments, ArchiveDirIsTakenOutOfAnyCommandLineOnce)
{
    const struct {
        std::vector<std::string> args;
        ProgramAction eResult;
        const char* pszFolder;
        // The words that must be left after the program's name, in their old order.
        std::vector<std::string> rest;
    } cases[] = {
        {{"--archive-dir", "/a", "--archive"}, ACTION_RUN, "/a", {"--archive"}},
        {{"--port", "p", "--archive-dir=/b"}, ACTION_RUN, "/b", {"--port", "p"}},
        {{}, ACTION_RUN, "", {}},
        {{"--archive-dir"}, ACTION_USAGE_ERROR, "", {}},
        {{"--archive-dir", "--archive"}, ACTION_USAGE_ERROR, "", {}},
        {{"--archive-dir", "/a", "--archive-dir", "/b"}, ACTION_USAGE_ERROR, "", {}},
    };
    for (const auto& test : cases) {
        std::vector<std::string> args = test.args;
        // The cast only fits the literal to the char* array; writing through this entry would be
        // undefined behaviour.
        std::vector<char*> argv{const_cast<char*>("firmlift")};
        // The loop variable is a reference so that data() points into args, which lives through
        // the checks; pointers into a copy would dangle after each turn.
        for (std::string& strArg : args) argv.push_back(strArg.data());
        // A variable of its own, because the call lowers it. "--archive-dir /a --archive" goes in
        // as 4 and comes back as 2; the form with the equals sign takes up one word, so 4 becomes
        // 3.
        int argc = static_cast<int>(argv.size());
        std::string strFolder;
        std::string strError;
        EXPECT_EQ(TakeArchiveDirArgument(argc, argv.data(), strFolder, strError), test.eResult);
        // After a usage error neither the folder nor the remaining words are compared.
        if (test.eResult != ACTION_RUN) continue;
        EXPECT_EQ(strFolder, test.pszFolder);
        // The vector keeps its old length, so argc marks the end. This checks the new count and
        // the closing of the gap together.
        EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.begin() + argc), test.rest);
    }
}
