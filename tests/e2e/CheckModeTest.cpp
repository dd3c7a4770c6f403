// firmlift --check and --list-ports as a user or a script runs them: the report on standard
// output, the exit status, a message on standard error, and an instrument (firmlift-sim) that
// is left exactly as it was: its transcript shows no engineering command, no serial-parameter
// command and no "CK".

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "e2e/SimE2eFixture.h"
#include "platform/JsonReader.h"
#include "support/JsonField.h"

namespace {

class CheckModeTest : public SimE2eFixture {
protected:
    CheckModeTest() { m_process.SetStandardErrorFile(ErrorPath()); }

    std::string ErrorPath() const { return m_dir / "stderr.txt"; }
    std::string ErrorOutput() const { return ReadFile(ErrorPath()); }
    std::string TranscriptPath() const { return StatePath("transcript.txt"); }

    void StartSimWithTranscript(std::vector<std::string> options)
    {
        options.insert(options.end(), {"--transcript-out", TranscriptPath()});
        StartSim(std::move(options));
    }

    // What the instrument received from the program, one transcript line per run of bytes.
    std::vector<std::string> ReceivedLines() const
    {
        std::vector<std::string> lines;
        std::istringstream transcript(ReadFile(TranscriptPath()));
        for (std::string strLine; std::getline(transcript, strLine);) {
            if (strLine.find(" << ") != std::string::npos) lines.push_back(strLine);
        }
        return lines;
    }

    // The instrument received nothing that changes it.
    void ExpectNothingChanging() const
    {
        for (const std::string& strLine : ReceivedLines()) {
            for (const char* pszCommand : {"ENGRON", "CK", "CB", "PS3"}) {
                EXPECT_EQ(strLine.find(pszCommand), std::string::npos) << strLine;
            }
        }
        const std::string strState = ReadFile(StatePath("state.txt"));
        EXPECT_NE(strState.find("mode: application"), std::string::npos) << strState;
        EXPECT_NE(strState.find("kept: 9600 8N1"), std::string::npos) << strState;
        EXPECT_EQ(ReadFile(StatePath("flash.bin")), "");
    }
};

} // namespace

TEST_F(CheckModeTest, CheckReportsImageAndInstrumentAndLeavesTheInstrumentUntouched)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    StartSim({"--fast", "--firmware", "16.05"});
    StopSim();
    const std::string strNvramBefore = ReadFile(StatePath("nvram.txt"));
    StartSimWithTranscript({"--fast", "--firmware", "16.05"});

    EXPECT_EQ(Run("", {}, {"--check", "--port", PortPath()}), EXIT_COMPLETED) << Output() << ErrorOutput();
    for (const char* pszLine : {"\ntarget version: 16.31\n", "\nrecords: 10\n", "\ndata records: 8\n",
                                "\naddress range: 0x00010000-0x000100FF\n", "\ndata bytes: 256\n",
                                "\nserial number: 4471\n", "\nfamily: 16 (Keelmark)\n", "\nfirmware version: 16.05\n",
                                "\nboot code version: 1.12\n", "\nbackup: block read\n",
                                "\nmay take this firmware: yes\n", "\nsaved calibration: none\n"}) {
        EXPECT_TRUE(OutputHas(pszLine)) << pszLine << Output();
    }
    EXPECT_TRUE(std::regex_search(Output(), std::regex("\nsha256: [0-9a-f]{64}\n"))) << Output();
    EXPECT_EQ(ErrorOutput(), "");
    StopSim();

    // The break, "PS0" and nothing else: no engineering mode, no setting kept.
    const std::vector<std::string> received = ReceivedLines();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_NE(received[0].find("PS0"), std::string::npos) << received[0];
    ExpectNothingChanging();
    EXPECT_EQ(ReadFile(StatePath("nvram.txt")), strNvramBefore);
}

TEST_F(CheckModeTest, JsonGivesTheReportAndThePortListAsOneLineEach)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    StartSimWithTranscript({"--fast", "--firmware", "16.05"});

    // The check: one line on standard output, the report's keys as a script reads them.
    EXPECT_EQ(Run("", {}, {"--check", "-p", PortPath(), "--json"}), EXIT_COMPLETED) << Output() << ErrorOutput();
    ASSERT_EQ(std::count(Output().begin(), Output().end(), '\n'), 1) << Output();
    JsonValue result;
    std::string strError;
    ASSERT_TRUE(ParseJson(Output().substr(0, Output().size() - 1), result, strError)) << strError << Output();
    EXPECT_EQ(JsonField(result, "outcome").strValue, "completed");
    EXPECT_EQ(JsonField(result, "exit_status").nValue, EXIT_COMPLETED);
    EXPECT_EQ(JsonField(result, "message").eKind, JsonValue::JSON_NULL);
    const JsonValue& report = JsonField(result, "report");
    EXPECT_EQ(JsonField(report, "serial_number").strValue, "4471");
    EXPECT_EQ(JsonField(report, "firmware_version").strValue, "16.05");
    EXPECT_EQ(JsonField(report, "may_take_this_firmware").strValue, "yes");
    EXPECT_EQ(JsonField(report, "sha256").strValue.size(), 64u);
    EXPECT_EQ(JsonField(report, "set_aside_calibration").eKind, JsonValue::JSON_ARRAY);
    EXPECT_EQ(JsonField(result, "session_log").strValue, TempDir() + "/firmlift.log");
    EXPECT_EQ(ErrorOutput(), "");

    // The port list: a JSON array, the pseudo-terminal left out as the page leaves it out.
    EXPECT_EQ(Run("", {}, {"--list-ports", "--json"}), EXIT_COMPLETED) << ErrorOutput();
    ASSERT_EQ(std::count(Output().begin(), Output().end(), '\n'), 1) << Output();
    ASSERT_TRUE(ParseJson(Output().substr(0, Output().size() - 1), result, strError)) << strError << Output();
    EXPECT_EQ(result.eKind, JsonValue::JSON_ARRAY);
    for (const JsonValue& port : result.items) EXPECT_NE(port.Find("port"), nullptr);

    // -v: the exchange on standard error as the session log takes it, the report unchanged.
    EXPECT_EQ(Run("", {}, {"--check", "-vp", PortPath()}), EXIT_COMPLETED) << ErrorOutput();
    EXPECT_TRUE(OutputHas("\nserial number: 4471\n")) << Output();
    std::istringstream errors(ErrorOutput());
    size_t nExchange = 0;
    bool bProbe = false;
    for (std::string strLine; std::getline(errors, strLine);) {
        EXPECT_EQ(strLine.rfind("exchange: ", 0), 0u) << strLine;
        ++nExchange;
        bProbe |= strLine.find("PS0") != std::string::npos;
    }
    EXPECT_GT(nExchange, 1u);
    EXPECT_TRUE(bProbe) << ErrorOutput();
    StopSim();
    ExpectNothingChanging();
}

TEST_F(CheckModeTest, ReferenceUnitIsRefusedWithoutBeingTouched)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    StartSimWithTranscript({"--fast", "--golden"});
    EXPECT_EQ(Run("", {}, {"--check", "--port", PortPath(), "--baud", "9600", "--parity", "none", "--stop", "1"}),
              EXIT_REFUSED);
    EXPECT_TRUE(OutputHas("\nserial number: 2013\n")) << Output();
    EXPECT_TRUE(OutputHas("\nmay take this firmware: no\n"
                          "reason: Unable to upgrade firmware. This is a Golden System. Do not change it.\n"))
        << Output();
    // The message names the session log, as every failure's does.
    EXPECT_EQ(ErrorOutput(), "firmlift: Unable to upgrade firmware.\nThis is a Golden System. Do not change it.\n"
                             "The session log is " + TempDir() + "/firmlift.log.\n");
    StopSim();
    ExpectNothingChanging();
}

TEST_F(CheckModeTest, BadInputIsReportedOnStandardErrorAndNothingIsSent)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    StartSimWithTranscript({"--fast"});
    const struct {
        std::vector<std::string> args;
        bool bSetup;
        int nExitStatus;
        std::string strError;   // what standard error begins with
    } cases[] = {
        {{"--check", "--bogus"}, true, EXIT_USAGE, "firmlift: unknown option \"--bogus\"\nfirmlift: see firmlift --help\n"},
        {{"--check", "--port"}, true, EXIT_USAGE, "firmlift: --port needs a value"},
        {{"--check", "--port", PortPath(), "--baud"}, true, EXIT_USAGE, "firmlift: --baud needs a value"},
        {{"--check", "--port", PortPath(), "--baud", "14400"}, true, EXIT_USAGE, "firmlift: --baud \"14400\": the rate must be one of"},
        {{"--check", "--port", PortPath(), "--use-saved"}, true, EXIT_USAGE, "firmlift: --use-saved goes with an upgrade (-p PORT), not with --check"},
        {{"--check", "--port", WorkDir() + "/setup.ini"}, true, EXIT_USAGE,
         "firmlift: " + WorkDir() + "/setup.ini is not a serial device."},
        {{"--check", "--port", PortPath()}, false, EXIT_BAD_SETUP,
         "firmlift: The setup file " + WorkDir() + "/setup.ini was not found."},
    };
    const std::string strSetup = ReadFile(WorkDir() + "/setup.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strError);
        if (c.bSetup) WriteWorkFile("setup.ini", strSetup);
        else std::filesystem::remove(WorkDir() + "/setup.ini");
        EXPECT_EQ(Run("", {}, c.args), c.nExitStatus) << Output();
        EXPECT_EQ(ErrorOutput().rfind(c.strError, 0), 0u) << ErrorOutput();
        EXPECT_EQ(Output(), "");
    }
    StopSim();
    EXPECT_TRUE(ReceivedLines().empty());
    EXPECT_EQ(ReadFile(TranscriptPath()).find("break"), std::string::npos);
}

TEST_F(CheckModeTest, ListPortsPrintsNumberedPortsAndNeverAPseudoTerminal)
{
    StartSim({"--fast"});
    EXPECT_EQ(Run("", {}, {"--list-ports"}), EXIT_COMPLETED) << ErrorOutput();
    std::istringstream lines(Output());
    int nExpected = 1;
    for (std::string strLine; std::getline(lines, strLine); ++nExpected) {
        EXPECT_TRUE(std::regex_match(strLine, std::regex(std::to_string(nExpected) + R"(\) /dev/tty\w+(  \(.+\))?)")))
            << strLine;
    }
    EXPECT_EQ(Output().find("/dev/pts"), std::string::npos);
    if (Output().empty()) {
        EXPECT_NE(ErrorOutput().find("no serial port found"), std::string::npos);
    }
    StopSim();
}

TEST_F(CheckModeTest, ListPortsShowsTheSerialDevicesOfTheDeviceFolderWithTheirStableNames)
{
    // A scratch folder stands in for /dev, another for the kernel's tty class folder, mounted
    // over them in a user and mount namespace of the run's own: the program is not pointed
    // anywhere, it lists what it finds where it always looks.
    namespace fs = std::filesystem;
    const char* kUnshare = "/usr/bin/unshare";
    if (!fs::exists(kUnshare) || std::system("/usr/bin/unshare --user --map-root-user --mount true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "this system gives no user and mount namespaces to stand a scratch folder in for /dev";
    }
    const fs::path dev = m_dir.Path() / "dev";
    const fs::path tty = m_dir.Path() / "tty";
    for (const fs::path& folder : {dev / "serial" / "by-id", tty / "ttyS0", tty / "ttyS1"}) fs::create_directories(folder);
    // Devices of every group, numbers that sort differently as text, names that are not ports,
    // on-board UART names with and without a UART behind them.
    for (const char* pszName : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyAMA0", "tty0", "ttyUSBx", "null"}) {
        m_dir.WriteFile(std::string("dev/") + pszName, "");
    }
    fs::create_directories(dev / "ttyUSB3");   // a folder is no device
    m_dir.WriteFile("tty/ttyS0/type", "4\n");
    m_dir.WriteFile("tty/ttyS1/type", "0\n");
    fs::create_symlink("../../ttyUSB2", dev / "serial" / "by-id" / "usb-FTDI_FT232R_USB_UART_A10K3Q2B-if00-port0");
    fs::create_symlink("../../ttyACM0", dev / "serial" / "by-id" / "usb-Nautrec_Deck_Box_0042-if00");

    m_process.SetLauncher({kUnshare, "--user", "--map-root-user", "--mount", "/bin/sh", "-c",
                           "mount --bind \"$1\" /dev && mount --bind \"$2\" /sys/class/tty && shift 2 && exec \"$@\"",
                           "sh", dev.string(), tty.string()});
    EXPECT_EQ(Run("", {}, {"--list-ports"}), EXIT_COMPLETED) << Output() << ErrorOutput();
    EXPECT_EQ(Output(), "1) /dev/ttyUSB2  (usb-FTDI_FT232R_USB_UART_A10K3Q2B-if00-port0)\n"
                        "2) /dev/ttyUSB10\n"
                        "3) /dev/ttyACM0  (usb-Nautrec_Deck_Box_0042-if00)\n"
                        "4) /dev/ttyS0\n"
                        "5) /dev/ttyAMA0\n");
    EXPECT_EQ(ErrorOutput(), "");

    // An empty folder: nothing on standard output, the reason on standard error, status 0.
    fs::remove_all(dev);
    fs::create_directories(dev);
    EXPECT_EQ(Run("", {}, {"--list-ports"}), EXIT_COMPLETED) << ErrorOutput();
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(ErrorOutput(), "firmlift: no serial port found; a port can still be named by its path.\n");
}
