// The one option table of firmlift's command line: every option in its long form, after an
// equals sign and in its short form, in each mode that takes it; wrong values, repeats, empty
// and stray values, unknown words with the option nearest to them and options given to a mode
// that does not take them, each refused with one line that names the word at fault.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/console/OptionTable.h"
#include "app/console/ProgramArguments.h"

namespace {

// Parses command lines from tables and compares the resulting CommandLine, then checks what is
// derived from it and from the option table. Parse adds the program's name and hands the words to
// ParseCommandLine, which fills in the mode, the values and counts of the options, or strError.
// The later tests follow a parsed line into Arguments, which gives the options in long form, and
// into ProgramOptionsOf, which gives numbers for the port. The last one holds the help text
// against the rows of OptionTable. The argument strings end with Parse while the tests read the
// line afterwards, so nothing in it may point into argv.
bool Parse(std::vector<std::string> args, CommandLine& line)
{
    // First the insert, then the pointers: growing the vector afterwards would invalidate each
    // c_str() already stored.
    args.insert(args.begin(), "firmlift");
    std::vector<const char*> argv;
    for (const std::string& strArg : args) argv.push_back(strArg.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), line);
}

// Only its form matters: 64 characters, each a hexadecimal digit. The refused rows break one
// condition at a time, with 65 letters a or with 64 letters g.
const std::string kDigest(64, 'a');

// A value an option must hold afterwards; OPTION_COUNT for none to look at.
struct Holds {
    // As the default it lets a row write {} when only the mode is of interest.
    OptionId eId = OPTION_COUNT;
    // Stays empty for an option given without a value: --json must read back as an empty string,
    // not as the word itself.
    std::string strValue;
    // How often the option stood on the line, in whatever form. "-vv --verbose" counts 3, and in
    // "-qv" each letter counts once for its own option.
    int nCount = 1;
};

} // namespace

// The mode follows from the options present: --log or --archive-dir alone leaves the wizard, while
// --port or --json alone already makes the line a run. Repeats depend on the mode too: a run takes
// several ports, but --check and --restore refuse a second one.
TEST(OptionTable, EachOptionInEachFormAndModeOrOneLineNamingTheFault)
{
    const struct {
        // The words as a shell would deliver them, without the program's name. An empty string is
        // an argument of its own, so {"--port", ""} differs from {"--port"}, though both are
        // refused.
        std::vector<std::string> args;
        // Not compared in a row that expects an error, where it only tells the reader which mode
        // the line is about.
        CommandMode eMode;      // when it is taken
        // One option is looked at per row, even where the line gives several: the row with --baud,
        // --parity and --stop checks the parity.
        Holds holds;
        const char* pszError;   // what the error begins with; null when it is taken
    } cases[] = {
        // The modes, each named by its option or by the options of an upgrade.
        {{}, MODE_WIZARD, {}, nullptr},
        {{"--log=a.log"}, MODE_WIZARD, {OPTION_LOG, "a.log"}, nullptr},
        {{"--archive-dir", "arch"}, MODE_WIZARD, {OPTION_ARCHIVE_DIR, "arch"}, nullptr},
        {{"-h"}, MODE_HELP, {}, nullptr},
        {{"--log", "a.log", "--help"}, MODE_HELP, {OPTION_LOG, "a.log"}, nullptr},
        {{"-V"}, MODE_VERSION, {}, nullptr},
        {{"--list-ports", "--json"}, MODE_LIST_PORTS, {OPTION_JSON, ""}, nullptr},
        {{"--archive", "--archive-dir=arch"}, MODE_ARCHIVE, {OPTION_ARCHIVE_DIR, "arch"}, nullptr},
        {{"--history=4471", "--json"}, MODE_HISTORY, {OPTION_HISTORY, "4471"}, nullptr},
        {{"--report"}, MODE_REPORT, {OPTION_REPORT, ""}, nullptr},
        {{"--report", "bundle.zip"}, MODE_REPORT, {OPTION_REPORT, "bundle.zip"}, nullptr},
        {{"--report=bundle.zip"}, MODE_REPORT, {OPTION_REPORT, "bundle.zip"}, nullptr},
        // The port in its three forms, in each mode that takes it.
        {{"--port", "/dev/ttyS0"}, MODE_RUN, {OPTION_PORT, "/dev/ttyS0"}, nullptr},
        {{"--port=/dev/ttyS0"}, MODE_RUN, {OPTION_PORT, "/dev/ttyS0"}, nullptr},
        {{"-p", "/dev/ttyS0"}, MODE_RUN, {OPTION_PORT, "/dev/ttyS0"}, nullptr},
        {{"-p/dev/ttyS0"}, MODE_RUN, {OPTION_PORT, "/dev/ttyS0"}, nullptr},
        {{"-p=/dev/ttyS0"}, MODE_RUN, {OPTION_PORT, "/dev/ttyS0"}, nullptr},
        {{"--check", "--port=COM3"}, MODE_CHECK, {OPTION_PORT, "COM3"}, nullptr},
        {{"--restore", "4471", "--port=/dev/ttyUSB0"}, MODE_RESTORE, {OPTION_PORT, "/dev/ttyUSB0"}, nullptr},
        {{"--restore=4471", "-p", "/dev/ttyUSB0", "--entry=2026-12-01"}, MODE_RESTORE, {OPTION_ENTRY, "2026-12-01"},
         nullptr},
        {{"-p", "a", "--port", "b", "--port=c"}, MODE_RUN, {OPTION_PORT, "a", 3}, nullptr},
        // The line settings, in each form and mode.
        {{"--check", "-p", "COM3", "-b", "9600"}, MODE_CHECK, {OPTION_BAUD, "9600"}, nullptr},
        {{"--check", "-p", "COM3", "--baud=115200", "--parity=Even", "--stop=2"}, MODE_CHECK, {OPTION_PARITY, "Even"},
         nullptr},
        {{"-p", "x", "-b1200", "--stop", "1", "--parity", "space"}, MODE_RUN, {OPTION_BAUD, "1200"}, nullptr},
        {{"--restore", "1", "-p", "x", "--baud", "19200"}, MODE_RESTORE, {OPTION_BAUD, "19200"}, nullptr},
        // The options of an upgrade, and what a script reads.
        {{"-p", "x", "--upgrade-rate=57600", "--force"}, MODE_RUN, {OPTION_UPGRADE_RATE, "57600"}, nullptr},
        {{"-p", "x", "--setup", "Meßdaten/fw"}, MODE_RUN, {OPTION_SETUP, "Meßdaten/fw"}, nullptr},
        {{"-p", "x", "--expect-sha256", kDigest}, MODE_RUN, {OPTION_EXPECT_SHA256, kDigest}, nullptr},
        {{"-p", "x", "--expect-sha256=" + std::string(64, 'F')}, MODE_RUN,
         {OPTION_EXPECT_SHA256, std::string(64, 'F')}, nullptr},
        {{"-q", "-p", "x", "--json"}, MODE_RUN, {OPTION_QUIET, ""}, nullptr},
        {{"-p", "x", "-vv", "--verbose"}, MODE_RUN, {OPTION_VERBOSE, "", 3}, nullptr},
        {{"-qv", "-p", "x"}, MODE_RUN, {OPTION_VERBOSE, "", 1}, nullptr},
        {{"--json"}, MODE_RUN, {OPTION_JSON, ""}, nullptr},   // a run that then needs its port
        {{"--check", "--json", "-v"}, MODE_CHECK, {OPTION_JSON, ""}, nullptr},

        // Wrong values.
        {{"-p", "x", "-b", "14400"}, MODE_RUN, {}, "--baud \"14400\": the rate must be one of 115200 57600"},
        {{"-p", "x", "--upgrade-rate=600"}, MODE_RUN, {}, "--upgrade-rate \"600\": the rate must be one of"},
        {{"-p", "x", "--parity=high"}, MODE_RUN, {}, "--parity \"high\": the value must be none, even, odd"},
        {{"--check", "-p", "x", "--stop", "1.5"}, MODE_CHECK, {}, "--stop \"1.5\": the value must be 1 or 2"},
        {{"--history", "44a"}, MODE_HISTORY, {}, "--history \"44a\": the value must be the instrument's serial"},
        {{"--restore", "99999999999", "-p", "x"}, MODE_RESTORE, {}, "--restore \"99999999999\": the value must be"},
        {{"-p", "x", "--expect-sha256", "abc"}, MODE_RUN, {}, "--expect-sha256 \"abc\": a SHA-256 is 64 hexadecimal "
                                                             "digits, not 3"},
        {{"-p", "x", "--expect-sha256", std::string(64, 'g')}, MODE_RUN, {}, "--expect-sha256 \"ggg"},
        {{"-p", "x", "--expect-sha256", std::string(65, 'a')}, MODE_RUN, {}, "--expect-sha256 \"aaa"},
        // Empty, missing, stray and oversized values.
        {{"--port="}, MODE_RUN, {}, "--port needs a value: a serial device"},
        {{"--port"}, MODE_RUN, {}, "--port needs a value: a serial device"},
        {{"-p"}, MODE_RUN, {}, "--port needs a value: a serial device"},
        {{"--port", "--json"}, MODE_RUN, {}, "--port needs a value"},
        {{"--check", "--port", ""}, MODE_CHECK, {}, "--port needs a value"},
        {{"--log"}, MODE_WIZARD, {}, "--log needs a value: a file or folder name"},
        {{"--log", "--help"}, MODE_WIZARD, {}, "--log needs a value"},
        {{"--port", "=/dev/ttyS0"}, MODE_RUN, {}, "--port \"=/dev/ttyS0\": a stray \"=\""},
        {{"--port==/dev/ttyS0"}, MODE_RUN, {}, "--port \"=/dev/ttyS0\": a stray \"=\""},
        {{"--port", "=", "/dev/ttyS0"}, MODE_RUN, {}, "--port \"=\": a stray \"=\""},
        {{"=", "/dev/ttyS0"}, MODE_RUN, {}, "unexpected argument \"=\": a stray \"=\""},
        {{"--port", " /dev/ttyS0"}, MODE_RUN, {}, "--port \" /dev/ttyS0\": blanks before or after the value"},
        {{"--port", "/dev/ttyS0\x1b[2J"}, MODE_RUN, {}, "--port \"/dev/ttyS0?[2J\": a control character"},
        {{"--port", std::string(5000, 'a')}, MODE_RUN, {}, "--port: the value is longer than 4096 bytes"},
        {{"--json=yes"}, MODE_RUN, {}, "--json takes no value"},
        {{"--report="}, MODE_REPORT, {}, "--report= needs a file name"},
        // Repeated.
        {{"--check", "--check"}, MODE_CHECK, {}, "--check is given twice"},
        {{"--check", "-p", "a", "--port=b"}, MODE_CHECK, {}, "--port is given twice: one port only"},
        {{"--restore", "1", "-p", "a", "-p", "b"}, MODE_RESTORE, {}, "--port is given twice: one port only"},
        {{"-p", "x", "--json", "--json"}, MODE_RUN, {}, "--json is given twice"},
        {{"--log", "a.log", "--log=b.log"}, MODE_WIZARD, {}, "--log is given twice"},
        // Unknown words, with the option nearest to them.
        {{"--prot", "/dev/ttyS0"}, MODE_RUN, {}, "unknown option \"--prot\": did you mean --port?"},
        {{"--Port", "/dev/ttyS0"}, MODE_RUN, {}, "unknown option \"--Port\": did you mean --port?"},
        {{"port", "/dev/ttyS0"}, MODE_RUN, {}, "unexpected argument \"port\": did you mean --port?"},
        {{"--chek"}, MODE_RUN, {}, "unknown option \"--chek\": did you mean --check?"},
        {{"--Version"}, MODE_RUN, {}, "unknown option \"--Version\": did you mean --version?"},
        {{"-p", "x", "--use-save"}, MODE_RUN, {}, "unknown option \"--use-save\": did you mean --use-saved?"},
        {{"--bogus"}, MODE_RUN, {}, "unknown option \"--bogus\""},
        {{"-x"}, MODE_RUN, {}, "unknown option \"-x\""},
        {{"-vx"}, MODE_RUN, {}, "unknown option \"-x\""},
        {{"setup.ini"}, MODE_RUN, {}, "unexpected argument \"setup.ini\" (a port is given with --port)"},
        {{"-p", "x", "/dev/ttyS1"}, MODE_RUN, {}, "unexpected argument \"/dev/ttyS1\": each port is given with its own "
                                                  "--port"},
        {{"--help", "more"}, MODE_HELP, {}, "unexpected argument \"more\": --help stands alone"},
        // Options given to a mode that does not take them, named with the modes that do.
        {{"--check", "-p", "x", "--use-saved"}, MODE_CHECK, {}, "--use-saved goes with an upgrade (-p PORT), not with "
                                                               "--check"},
        {{"--list-ports", "-p", "x"}, MODE_LIST_PORTS, {}, "--port goes with an upgrade (-p PORT), --check or "
                                                          "--restore, not with --list-ports"},
        {{"--archive", "--entry", "e"}, MODE_ARCHIVE, {}, "--entry goes with --restore, not with --archive"},
        {{"--history", "1", "-q"}, MODE_HISTORY, {}, "--quiet goes with an upgrade (-p PORT), not with --history"},
        {{"--archive", "--json"}, MODE_ARCHIVE, {}, "--json goes with an upgrade (-p PORT), --check, --list-ports or "
                                                   "--history, not with --archive"},
        {{"--check", "--archive"}, MODE_CHECK, {}, "--check and --archive go one at a time"},
        {{"--list-ports", "--check"}, MODE_CHECK, {}, "--list-ports and --check go one at a time"},
        {{"--help", "-p", "x"}, MODE_HELP, {}, "--help stands alone: give it without --port"},
        {{"--version", "--log", "a"}, MODE_VERSION, {OPTION_LOG, "a"}, nullptr},
        // What the check needs together; it takes the settings given and finds none itself.
        {{"--check", "--baud", "9600"}, MODE_CHECK, {}, "--baud, --parity and --stop need --port"},
        {{"--check", "-p", "x", "--detect"}, MODE_CHECK, {}, "--detect goes with an upgrade (-p PORT), not with --check"},
    };
    for (const auto& c : cases) {
        // Joins the words into a label for failures. Words over 40 characters are cut there, which
        // keeps the 5000-byte port value from flooding the output.
        std::ostringstream trace;
        for (const std::string& strArg : c.args) trace << (strArg.size() > 40 ? strArg.substr(0, 40) + "..." : strArg) << ' ';
        SCOPED_TRACE(trace.str());
        // A new line for each row, so that counts and values start from their defaults.
        CommandLine line;
        const bool bTaken = Parse(c.args, line);
        if (c.pszError != nullptr) {
            EXPECT_FALSE(bTaken);
            // With 0 as its start position rfind can match only at the very beginning, so it
            // yields 0 for a message that begins with the text and npos otherwise. The rest of the
            // message is left free, such as the remaining rates after "115200 57600".
            EXPECT_EQ(line.strError.rfind(c.pszError, 0), 0u) << line.strError;
            // UsageErrorText puts the program's name before the message once and adds the line end
            // itself, so a break inside the message would leave a line without that name.
            EXPECT_EQ(line.strError.find('\n'), std::string::npos) << line.strError;
            continue;
        }
        // ASSERT ends the whole test here, not just this row: the checks below mean nothing for a
        // line that was refused.
        ASSERT_TRUE(bTaken) << line.strError;
        EXPECT_EQ(line.eMode, c.eMode);
        if (c.holds.eId == OPTION_COUNT) continue;
        // For a repeated option this is the first value: "-p a --port b --port=c" must give a.
        EXPECT_EQ(line.Value(c.holds.eId), c.holds.strValue);
        // The array is indexed by the OptionId itself. The same three ports must count 3, although
        // Value gives just one of them.
        EXPECT_EQ(line.nCount[c.holds.eId], c.holds.nCount);
    }
}

// Short forms, joined values and equals signs must be gone after parsing, so that code reading the
// options further on has one spelling to handle.
TEST(OptionTable, ModesReadTheOptionsInTheirLongFormWhateverWasTyped)
{
    // Both parses below use this object, so a parse has to begin afresh: ports left over from the
    // first line would turn the --check line into one with a repeated --port.
    CommandLine line;
    ASSERT_TRUE(Parse({"-p/dev/a", "-b", "9600", "--log=x.log", "-qv", "--port=/dev/b", "--archive-dir", "d"}, line));
    // Typed order is kept, with each value as a word of its own. "-p/dev/a" becomes two words and
    // "-qv" becomes --quiet and --verbose, while the second port keeps its place at the end rather
    // than joining the first.
    const std::vector<std::string> expected{"--port", "/dev/a", "--baud", "9600", "--quiet", "--verbose", "--port",
                                            "/dev/b"};
    // The options named in the call are left out together with their values, so neither x.log nor
    // d may remain.
    EXPECT_EQ(line.Arguments({OPTION_LOG, OPTION_ARCHIVE_DIR}), expected);

    // The check's values land on the codes the port takes (even parity 2, two stop bits 2).
    ASSERT_TRUE(Parse({"--check", "-p", "COM3", "--parity=EVEN", "--stop=2", "-b", "115200"}, line));
    // Turns the texts of the parsed line into the numbers the port settings use.
    const ProgramOptions options = ProgramOptionsOf(line);
    EXPECT_EQ(options.strPort, "COM3");
    EXPECT_EQ(options.nBaudRate, 115200);
    // The codes do not follow the order in which the error text lists the names: none is 0, odd 1,
    // even 2, mark 3 and space 4. "EVEN" also shows that case does not matter for the value,
    // though it does for option names.
    EXPECT_EQ(options.nParity, 2);
    // A code, not a count: --stop 2 happens to give 2, but --stop 1 gives 0.
    EXPECT_EQ(options.nStopBits, 2);
}

TEST(OptionTable, HelpFitsEightyColumnsAndNamesEveryOption)
{
    // Taken once, so that the width check and the search for names look at the same text.
    const std::string strHelp = ProgramHelp();
    std::istringstream lines(strHelp);
    std::string strLine;
    while (std::getline(lines, strLine)) EXPECT_LE(strLine.size(), 80u) << strLine;
    // Walking the table itself means that an option added there without a line in the help fails
    // this test.
    for (const OptionRow& row : OptionTable()) {
        // The name and its placeholder must stand together with one blank between them. A row
        // whose pszValue is null is looked for by its name alone.
        EXPECT_NE(strHelp.find(std::string(row.pszName) + (row.pszValue ? std::string(" ") + row.pszValue : "")),
                  std::string::npos)
            << row.pszName;
        // 0 marks an option without a short form. The others must appear as the dash and letter, a
        // comma, a blank and then the name. Starting from std::string("-") matters, since adding a
        // char to a plain literal would move the pointer instead of appending.
        if (row.cShort != 0) {
            EXPECT_NE(strHelp.find(std::string("-") + row.cShort + ", " + row.pszName), std::string::npos);
        }
    }
    // A usage error is the line at fault and where to read more, never the whole synopsis.
    EXPECT_EQ(UsageErrorText("unknown option \"--prot\": did you mean --port?"),
              "firmlift: unknown option \"--prot\": did you mean --port?\nfirmlift: see firmlift --help\n");
}
