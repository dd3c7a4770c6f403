// The command line of firmlift: which action each line asks for, what the check mode's options
// give, and a usage error with a clear reason for everything else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/console/ProgramArguments.h"

namespace {

// Turns command lines into a ProgramAction and, for the check mode, into port settings, and
// compares both with tables. ParseProgram adds the program's name, builds argv from its own copy
// of the words and passes the caller's options and strError through to ParseProgramArguments. The
// first test reads the options of accepted lines; the second reads strError of refused ones, then
// looks at a batch line and the usage text. Callers pass fresh objects for each table row, so no
// row sees another's result.
ProgramAction ParseProgram(std::vector<std::string> args, ProgramOptions& options, std::string& strError)
{
    // Must stay ahead of the loop that collects pointers, because inserting moves the strings they
    // would point to.
    args.insert(args.begin(), "firmlift");
    std::vector<const char*> argv;
    for (const std::string& strArg : args) argv.push_back(strArg.c_str());
    return ParseProgramArguments(static_cast<int>(argv.size()), argv.data(), options, strError);
}

} // namespace

// Compares all four settings even where a line gives none, so a value set without being asked for
// fails as well.
TEST(ProgramArguments, CheckAndListPortsTakeTheConnectionPagesSettings)
{
    const struct {
        std::vector<std::string> args;
        ProgramAction eAction;
        // Filled by position: port, rate, parity, stop bits. {"COM3", 115200, 2, 2} is thus even
        // parity with two stop bits. A rate of 0 means that none was given, and {} expects an
        // empty port and zeros.
        ProgramOptions expected;
    } cases[] = {
        {{}, ACTION_RUN, {}},
        {{"--check"}, ACTION_CHECK, {}},
        {{"--list-ports"}, ACTION_LIST_PORTS, {}},
        {{"--check", "--port", "/dev/ttyUSB0"}, ACTION_CHECK, {"/dev/ttyUSB0", 0, 0, 0}},
        // Any order; the parity names in any case; stop bits as the codes the port takes.
        {{"--stop", "2", "--parity", "Even", "--baud", "115200", "--port", "COM3", "--check"},
         ACTION_CHECK,
         {"COM3", 115200, 2, 2}},
        {{"--check", "--port", "p", "--parity", "odd", "--baud", "1200"}, ACTION_CHECK, {"p", 1200, 1, 0}},
        {{"--check", "--port", "p", "--parity", "mark", "--stop", "1"}, ACTION_CHECK, {"p", 0, 3, 0}},
        {{"--check", "--port", "p", "--parity", "space"}, ACTION_CHECK, {"p", 0, 4, 0}},
    };
    for (const auto& c : cases) {
        // The first row has no words, and front() on an empty vector is undefined behaviour.
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
        ProgramOptions options;
        std::string strError;
        // EXPECT rather than ASSERT, so a wrong action still lets the settings and the later rows
        // be checked; strError then tells why the line was refused.
        EXPECT_EQ(ParseProgram(c.args, options, strError), c.eAction) << strError;
        EXPECT_EQ(options.strPort, c.expected.strPort);
        EXPECT_EQ(options.nBaudRate, c.expected.nBaudRate);
        EXPECT_EQ(options.nParity, c.expected.nParity);
        // "--stop 1" and no --stop at all both give 0, so the two cannot be told apart here.
        EXPECT_EQ(options.nStopBits, c.expected.nStopBits);
    }
}

// Each line has to end in ACTION_USAGE_ERROR, whichever mode it names, and the message has to
// begin with the option or word at fault.
TEST(ProgramArguments, WrongLinesAreUsageErrorsThatSayWhy)
{
    const struct {
        std::vector<std::string> args;
        // The beginning of the message, not all of it: "--port needs a value" also fits the longer
        // text that goes on to describe a serial device.
        const char* pszError;
    } cases[] = {
        {{"--chek"}, "unknown option \"--chek\": did you mean --check?"},
        {{"--check", "extra"}, "unexpected argument \"extra\""},
        {{"--check", "--port"}, "--port needs a value: a serial device"},
        {{"--check", "--port", "--baud", "9600"}, "--port needs a value"},
        {{"--check", "--port", ""}, "--port needs a value: a serial device"},
        {{"--check", "--port", "p", "--baud", "14400"}, "--baud \"14400\": the rate must be one of 115200 57600"},
        {{"--check", "--port", "p", "--baud", "600"}, "--baud \"600\": the rate must be one of"},   // not on the page's list
        {{"--check", "--port", "p", "--parity", "n"}, "--parity \"n\": the value must be none, even, odd, mark or space"},
        {{"--check", "--port", "p", "--stop", "1.5"}, "--stop \"1.5\": the value must be 1 or 2"},
        {{"--check", "--port", "p", "--port", "q"}, "--port is given twice: one port only"},
        {{"--check", "--check"}, "--check is given twice"},
        {{"--check", "--baud", "9600"}, "--baud, --parity and --stop need --port"},
        {{"--list-ports", "--check"}, "--list-ports and --check go one at a time"},
        {{"--list-ports", "--port", "p"}, "--port goes with an upgrade (-p PORT), --check or --restore, not with --list-ports"},
        {{"--check", "--help"}, "--check and --help go one at a time"},
        {{"--help", "more"}, "unexpected argument \"more\": --help stands alone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszError);
        ProgramOptions options;
        std::string strError;
        EXPECT_EQ(ParseProgram(c.args, options, strError), ACTION_USAGE_ERROR);
        // Position 0 is the only match allowed, so extra text in front of the reason fails the
        // row.
        EXPECT_EQ(strError.rfind(c.pszError, 0), 0u) << strError;
    }
    // A port without --check names the run without the wizard, which reads its own options.
    ProgramOptions options;
    std::string strError;
    // The one accepted line in this test; it shows that --port alone is no usage error.
    EXPECT_EQ(ParseProgram({"--port", "p"}, options, strError), ACTION_BATCH);
    // The searched text stops after PORT, which leaves the rest of the synopsis free to change.
    EXPECT_NE(ProgramUsage().find("firmlift --check [-p PORT"), std::string::npos);
    EXPECT_NE(ProgramUsage().find("firmlift --list-ports"), std::string::npos);
}
