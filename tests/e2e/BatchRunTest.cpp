// Whole runs without a person at the keyboard against firmlift-sim: the JSON result line field
// by field, the exit status, the lines on standard error, what the instrument holds afterwards,
// and what happens to saved data with each of the three choices. Then input that is refused
// before the port is opened, a busy port and a port that vanishes during the upgrade.

#include <sys/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/JsonReader.h"
#include "support/JsonField.h"
#include "e2e/LastJsonLine.h"
#include "e2e/SimE2eFixture.h"
#include "support/posix/CHoldingChild.h"
#include "support/posix/CTestPseudoTerminal.h"

namespace {

namespace fs = std::filesystem;

// The longest port name the connection keeps; a longer link is taken as the device it leads to.
constexpr size_t kPortNameMax = 25;

// The user and group a folder of another user is given ("nobody" on most systems).
constexpr uid_t kAnotherUser = 65534;

class BatchRunTest : public SimE2eFixture {
protected:
    int RunBatch(std::vector<std::string> args)
    {
        m_process.SeparateErrors(true);
        return Run("", {}, args);
    }
    const std::string& Errors() const { return m_process.Errors(); }
    bool ErrorsHave(const std::string& strText) const { return Errors().find(strText) != std::string::npos; }

    // The last line of standard output, read as JSON.
    JsonValue Result() const { return LastJsonLine(Output()); }

    // The instrument's NVRAM and matrix as a fresh simulator of these options holds them.
    void SnapshotBefore(std::vector<std::string> options)
    {
        StartSim(std::move(options));
        StopSim();
        m_strNvramBefore = ReadFile(StatePath("nvram.txt"));
        m_strMatrixBefore = ReadFile(StatePath("matrix.txt"));
        ASSERT_FALSE(m_strNvramBefore.empty());
    }

    std::string CalibrationFile() const { return TempDir() + "/quorva_flash.tmp"; }
    std::string MatrixFile() const { return TempDir() + "/quorva_xform.tmp"; }

    // The port as the program names it in its result.
    std::string PortAsTaken() const
    {
        return PortPath().size() > kPortNameMax ? fs::canonical(PortPath()).string() : PortPath();
    }

    std::string m_strNvramBefore;
    std::string m_strMatrixBefore;
};

// The SHA-256 of a file as sha256sum tells it, so the program's digest is checked against
// another implementation.
std::string Sha256SumOf(const std::string& strPath)
{
    FILE* pPipe = popen(("sha256sum '" + strPath + "'").c_str(), "r");
    if (pPipe == nullptr) return {};
    char szDigest[65] = {};
    const size_t n = std::fread(szDigest, 1, 64, pPipe);
    pclose(pPipe);
    return std::string(szDigest, n);
}

std::vector<std::string> KeysOf(const JsonValue& object)
{
    std::vector<std::string> keys;
    for (const auto& member : object.members) keys.push_back(member.first);
    return keys;
}

} // namespace

TEST_F(BatchRunTest, WholeUpgradeReportsEveryFieldOfItsResult)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(4000);
    WriteSetupAndImage("16.31", firmware);
    SnapshotBefore(kFamily16WithBackup);

    StartSim(kFamily16WithBackup);
    ASSERT_EQ(RunBatch({"--port", PortPath(), "--upgrade-rate", "115200", "--json"}), EXIT_COMPLETED)
        << Output() << Errors();

    const JsonValue result = Result();
    EXPECT_EQ(KeysOf(result),
              (std::vector<std::string>{"outcome", "exit_status", "messages", "port", "serial_number", "family",
                                        "firmware_before", "firmware_target", "firmware_after", "firmware_loaded",
                                        "image_sha256", "backup_procedure", "verified", "saved_data", "set_aside",
                                        "archive_entries", "final_settings", "stopped_in", "stages", "session_log"}));
    EXPECT_EQ(JsonField(result, "outcome").strValue, "completed");
    EXPECT_EQ(JsonField(result, "exit_status").nValue, 0);
    EXPECT_EQ(JsonField(result, "messages").items.size(), 0u);
    EXPECT_EQ(JsonField(result, "port").strValue, PortAsTaken());
    EXPECT_EQ(JsonField(result, "serial_number").nValue, 4471);
    EXPECT_EQ(JsonField(result, "family").nValue, 16);
    EXPECT_EQ(JsonField(result, "firmware_before").strValue, "16.05");
    EXPECT_EQ(JsonField(result, "firmware_target").strValue, "16.31");
    EXPECT_EQ(JsonField(result, "firmware_after").strValue, "16.31");
    EXPECT_TRUE(JsonField(result, "firmware_loaded").bValue);
    EXPECT_EQ(JsonField(result, "image_sha256").strValue, Sha256SumOf(WorkDir() + "/firmware.hex"));
    EXPECT_EQ(JsonField(result, "image_sha256").strValue.size(), 64u);
    // A family-16 instrument below 16.08 keeps its calibration in numbered blocks 15 and 17.
    EXPECT_EQ(JsonField(result, "backup_procedure").strValue, "block-read");
    const JsonValue& verified = JsonField(result, "verified");
    EXPECT_TRUE(JsonField(verified, "firmware").bValue);
    EXPECT_EQ(JsonField(verified, "blocks").Strings(), (std::vector<std::string>{"Feature Data", "Serial Number"}));
    EXPECT_TRUE(JsonField(verified, "matrix").bValue);
    EXPECT_EQ(JsonField(result, "saved_data").items.size(), 0u);
    EXPECT_EQ(JsonField(result, "set_aside").items.size(), 0u);
    // The backup before the download and the read-back after the restore, each kept in the
    // archive under the instrument's serial number.
    const std::vector<std::string> entries = JsonField(result, "archive_entries").Strings();
    ASSERT_EQ(entries.size(), 2u) << Output();
    for (const std::string& strEntry : entries) {
        EXPECT_NE(strEntry.find("/4471/"), std::string::npos) << strEntry;
        EXPECT_TRUE(fs::is_directory(strEntry)) << strEntry;
    }
    EXPECT_EQ(JsonField(result, "session_log").strValue, TempDir() + "/firmlift.log");
    // Back from the upgrade rate at the settings the instrument was connected at.
    const JsonValue& final = JsonField(result, "final_settings");
    EXPECT_EQ(JsonField(final, "port").strValue, PortAsTaken());
    EXPECT_EQ(JsonField(final, "baud").nValue, 9600);
    EXPECT_EQ(JsonField(final, "parity").strValue, "none");
    EXPECT_EQ(JsonField(final, "stop_bits").nValue, 1);
    EXPECT_TRUE(JsonField(final, "as_before_upgrade").bValue);
    EXPECT_EQ(JsonField(result, "stopped_in").eKind, JsonValue::JSON_NULL);
    const JsonValue& stages = JsonField(result, "stages");
    EXPECT_EQ(KeysOf(stages), (std::vector<std::string>{"connect", "identify", "backup", "download", "restore",
                                                        "verify", "settings"}));
    for (const auto& [strStage, ms] : stages.members) {
        EXPECT_EQ(ms.eKind, JsonValue::JSON_NUMBER) << strStage;
        EXPECT_GE(ms.nValue, 0) << strStage;
    }

    // Standard error: each stage as it begins, the download in whole percents, the outcome.
    size_t nAt = 0;
    for (const char* pszLine : {"stage: connect\n", "stage: identify\n", "stage: backup\n", "stage: download\n",
                                "progress: download 50%\n", "progress: download 100%\n", "stage: restore\n",
                                "stage: verify\n", "stage: settings\n", "outcome: completed (exit status 0)\n"}) {
        const size_t nFound = Errors().find(pszLine, nAt);
        EXPECT_NE(nFound, std::string::npos) << pszLine << Errors();
        if (nFound != std::string::npos) nAt = nFound;
    }
    EXPECT_FALSE(ErrorsHave("error:")) << Errors();
    // The wizard's texts with the choices taken.
    EXPECT_TRUE(OutputHas("Acoustic Doppler Current Profilers, with this version of firmware")) << Output();
    EXPECT_TRUE(OutputHas("> baud 115200\n> next\n")) << Output();
    EXPECT_TRUE(OutputHas("Updating Keelmark 16.05 with Keelmark 16.31.")) << Output();
    EXPECT_TRUE(OutputHas("Firmware installation completed\n> finish\n")) << Output();
    StopSim();

    EXPECT_EQ(ReadFile(StatePath("flash.bin")), FlashAsText(firmware));
    EXPECT_EQ(ReadFile(StatePath("nvram.txt")), m_strNvramBefore);
    EXPECT_EQ(ReadFile(StatePath("matrix.txt")), m_strMatrixBefore);
    EXPECT_FALSE(fs::exists(CalibrationFile()) || fs::exists(MatrixFile()));
    // Back at the rate it was connected at after the upgrade at 115200, and kept there.
    EXPECT_NE(ReadFile(StatePath("state.txt")).find("kept: 9600 8N1"), std::string::npos)
        << ReadFile(StatePath("state.txt"));
}

TEST_F(BatchRunTest, QuietLeavesOnlyTheResultAndAPinnedImageIsTheOnlyOneLoaded)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(4000));
    const std::string strDigest = Sha256SumOf(WorkDir() + "/firmware.hex");
    ASSERT_EQ(strDigest.size(), 64u);
    StartSim(kFamily16WithBackup);

    // Another image than the rig expects: refused before the port is opened, nothing loaded.
    EXPECT_EQ(RunBatch({"-p", PortPath(), "-q", "--json", "--expect-sha256", std::string(64, '0')}), EXIT_BAD_SETUP)
        << Output() << Errors();
    ASSERT_EQ(std::count(Output().begin(), Output().end(), '\n'), 1) << Output();
    JsonValue result = Result();
    EXPECT_EQ(JsonField(result, "outcome").strValue, "bad-setup");
    EXPECT_EQ(JsonField(result, "image_sha256").strValue, strDigest);
    EXPECT_EQ(KeysOf(JsonField(result, "stages")), std::vector<std::string>{}) << Output();
    EXPECT_TRUE(ErrorsHave("has the SHA-256 " + strDigest + ", not the one --expect-sha256 gives")) << Errors();
    EXPECT_TRUE(ErrorsHave("error: The firmware image ")) << Errors();
    EXPECT_FALSE(fs::exists(CalibrationFile()));

    // The digest expected (in capitals too), --quiet and --json: the upgrade, and standard output
    // holds exactly the result line; the stages still go to standard error.
    std::string strUpper = strDigest;
    for (char& c : strUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(RunBatch({"--port=" + PortPath(), "--quiet", "--json", "--expect-sha256=" + strUpper}), EXIT_COMPLETED)
        << Output() << Errors();
    ASSERT_EQ(std::count(Output().begin(), Output().end(), '\n'), 1) << Output();
    result = Result();
    EXPECT_EQ(JsonField(result, "outcome").strValue, "completed");
    EXPECT_EQ(JsonField(result, "firmware_after").strValue, "16.31");
    EXPECT_TRUE(ErrorsHave("stage: download\n")) << Errors();

    // --quiet alone: one summary line.
    ASSERT_EQ(RunBatch({"-qp", PortPath(), "--force"}), EXIT_COMPLETED) << Output() << Errors();
    EXPECT_EQ(Output().rfind("completed (exit status 0), port " + PortAsTaken() + ", serial number 4471, firmware "
                             "16.31 -> 16.31", 0), 0u) << Output();
    EXPECT_EQ(std::count(Output().begin(), Output().end(), '\n'), 1) << Output();
    StopSim();
}

TEST_F(BatchRunTest, SavedDataWithoutAChoiceStopsTheRunAndUseSavedRestoresThem)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(4000);
    WriteSetupAndImage("16.31", firmware);
    SnapshotBefore(kFamily16WithBackup);
    std::vector<std::string> options = kFamily16WithBackup;
    options.insert(options.end(), {"--fault", "power-cycle:RECORD:40"});
    StartSim(options);

    // 1. The instrument loses its power in the middle of the download: failed, and the result
    //    names the saved data and the stage the run ended in.
    ASSERT_EQ(RunBatch({"--port", PortPath(), "--json"}), EXIT_FAILED) << Output() << Errors();
    JsonValue result = Result();
    EXPECT_EQ(JsonField(result, "outcome").strValue, "failed");
    EXPECT_EQ(JsonField(result, "exit_status").nValue, 1);
    EXPECT_EQ(JsonField(result, "stopped_in").strValue, "download");
    EXPECT_FALSE(JsonField(JsonField(result, "verified"), "firmware").bValue);
    EXPECT_EQ(JsonField(result, "saved_data").Strings(), (std::vector<std::string>{CalibrationFile(), MatrixFile()}));
    EXPECT_TRUE(ErrorsHave("error: ")) << Errors();
    const std::string strCalibration = ReadFile(CalibrationFile());
    const std::string strMatrix = ReadFile(MatrixFile());
    ASSERT_FALSE(strCalibration.empty());
    // Their owner file records the version the instrument had before this first run.
    EXPECT_NE(ReadFile(CalibrationFile() + ".id").find("\nFirmware Before Upgrade=16.05\n"), std::string::npos)
        << ReadFile(CalibrationFile() + ".id");

    // 2. The power cut left the instrument in its boot firmware, which cannot tell whose data
    //    these are. Neither --use-saved nor --discard-saved: the run stops before the download,
    //    needing a decision; it names what it found and both options, and every file stays.
    ASSERT_EQ(RunBatch({"--port", PortPath(), "--json"}), EXIT_DECISION_NEEDED) << Output() << Errors();
    EXPECT_TRUE(ErrorsHave("error: The instrument runs its boot firmware and cannot tell its serial number before the "
                           "download, and saved data were found that may be its own; neither --use-saved nor "
                           "--discard-saved was given:"))
        << Errors();
    EXPECT_TRUE(ErrorsHave("error:     " + CalibrationFile() + ": It was saved from the instrument with serial number 4471"))
        << Errors();
    EXPECT_TRUE(ErrorsHave("Run again with --use-saved")) << Errors();
    EXPECT_FALSE(OutputHas("Upgrading firmware.")) << Output();
    result = Result();
    EXPECT_EQ(JsonField(result, "outcome").strValue, "decision-needed");
    EXPECT_EQ(JsonField(result, "exit_status").nValue, 7);
    EXPECT_FALSE(JsonField(result, "firmware_loaded").bValue);
    EXPECT_EQ(JsonField(result, "saved_data").Strings(), (std::vector<std::string>{CalibrationFile(), MatrixFile()}));
    EXPECT_EQ(ReadFile(CalibrationFile()), strCalibration);
    EXPECT_EQ(ReadFile(MatrixFile()), strMatrix);
    for (const auto& entry : fs::directory_iterator(TempDir())) {
        EXPECT_EQ(entry.path().string().find(".kept-"), std::string::npos) << entry.path();
    }

    // 3. --use-saved: the firmware is loaded, the new firmware tells the serial number, and only
    //    then are the saved matrix and calibration of that instrument offered and written back.
    ASSERT_EQ(RunBatch({"--port", PortPath(), "--use-saved", "--json"}), EXIT_COMPLETED) << Output() << Errors();
    EXPECT_TRUE(OutputHas("The new firmware names serial number 4471.\n\nQuestion: A temporary calibration data file"))
        << Output();
    EXPECT_TRUE(OutputHas("> yes (--use-saved)")) << Output();
    result = Result();
    EXPECT_EQ(JsonField(result, "outcome").strValue, "completed");
    EXPECT_EQ(JsonField(result, "serial_number").nValue, 4471);
    // The boot firmware told no version: the one before the first run comes from the saved data.
    EXPECT_EQ(JsonField(result, "firmware_before").strValue, "16.05");
    EXPECT_TRUE(JsonField(result, "firmware_loaded").bValue);
    EXPECT_EQ(JsonField(result, "backup_procedure").strValue, "none");
    EXPECT_EQ(JsonField(JsonField(result, "verified"), "blocks").Strings(),
              (std::vector<std::string>{"Feature Data", "Serial Number"}));
    EXPECT_TRUE(JsonField(JsonField(result, "verified"), "matrix").bValue);
    EXPECT_EQ(JsonField(result, "saved_data").items.size(), 0u);
    StopSim();

    EXPECT_EQ(ReadFile(StatePath("flash.bin")), FlashAsText(firmware));
    EXPECT_EQ(ReadFile(StatePath("nvram.txt")), m_strNvramBefore);
    EXPECT_EQ(ReadFile(StatePath("matrix.txt")), m_strMatrixBefore);
    EXPECT_FALSE(fs::exists(CalibrationFile()) || fs::exists(MatrixFile()));
}

TEST_F(BatchRunTest, DiscardSavedSetsTheSavedDataAsideAndNeverDeletesThem)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(4000);
    WriteSetupAndImage("16.31", firmware);
    std::vector<std::string> options = kFamily16WithBackup;
    options.insert(options.end(), {"--fault", "power-cycle:RECORD:40"});
    StartSim(options);
    ASSERT_EQ(RunBatch({"--port", PortPath()}), EXIT_FAILED) << Output() << Errors();
    // The failure's advice ends with the command that gathers it for support, once, before the outcome.
    const std::string strHint = "To send this to support: firmlift --report\n";
    EXPECT_NE(Errors().find(strHint + "outcome: failed (exit status 1)"), std::string::npos) << Errors();
    EXPECT_EQ(Errors().find(strHint), Errors().rfind(strHint)) << Errors();
    const std::string strCalibration = ReadFile(CalibrationFile());
    const std::string strMatrix = ReadFile(MatrixFile());
    ASSERT_FALSE(strCalibration.empty());
    // Their owner file records the version the instrument had before this first run.
    EXPECT_NE(ReadFile(CalibrationFile() + ".id").find("\nFirmware Before Upgrade=16.05\n"), std::string::npos)
        << ReadFile(CalibrationFile() + ".id");

    // The instrument answers in its boot firmware: it is loaded, tells its serial number, and the
    // data of that instrument, declined, are set aside; it ends without a calibration, which its
    // own outcome says.
    ASSERT_EQ(RunBatch({"--port", PortPath(), "--discard-saved", "--json"}), EXIT_COMPLETED_WITHOUT_CALIBRATION)
        << Output() << Errors();
    EXPECT_TRUE(OutputHas("> no (--discard-saved: set aside, never deleted)")) << Output();
    const JsonValue result = Result();
    EXPECT_EQ(JsonField(result, "outcome").strValue, "completed-without-calibration");
    EXPECT_EQ(JsonField(result, "serial_number").nValue, 4471);
    const std::vector<std::string> setAside = JsonField(result, "set_aside").Strings();
    ASSERT_EQ(setAside.size(), 2u) << Output();
    EXPECT_EQ(JsonField(result, "saved_data").Strings(), setAside);
    EXPECT_EQ(setAside[0].rfind(CalibrationFile() + ".kept-", 0), 0u) << setAside[0];
    EXPECT_EQ(setAside[1].rfind(MatrixFile() + ".kept-", 0), 0u) << setAside[1];
    // Moved whole, under the new names; nothing is left under the usual ones.
    EXPECT_EQ(ReadFile(setAside[0]), strCalibration);
    EXPECT_EQ(ReadFile(setAside[1]), strMatrix);
    EXPECT_FALSE(fs::exists(CalibrationFile()) || fs::exists(MatrixFile()));
    StopSim();
    EXPECT_EQ(ReadFile(StatePath("flash.bin")), FlashAsText(firmware));

    // Found again: the run named the archive entries that keep them and the command that writes
    // them back, and --history lists them as restored only when named.
    EXPECT_TRUE(OutputHas("The calibration archive keeps it as the entry ")) << Output();
    EXPECT_TRUE(OutputHas("firmlift --restore 4471 --entry ")) << Output();
    ASSERT_EQ(RunBatch({"--history", "4471"}), EXIT_COMPLETED) << Errors();
    size_t nListed = 0;
    const std::string strMark = "  only with --entry: saved data of an earlier upgrade, set aside";
    for (size_t nAt = Output().find(strMark); nAt != std::string::npos; nAt = Output().find(strMark, nAt + 1)) {
        ++nListed;
    }
    EXPECT_EQ(nListed, 2u) << Output();
}

TEST_F(BatchRunTest, WrongInputIsRefusedBeforeThePortIsOpened)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    fs::create_directories(WorkDir() + "/empty");
    const std::string strPort = PortPath();
    // The simulator runs from the start: the link it makes is one of the ports given twice.
    std::vector<std::string> options = {"--fast", "--transcript-out", StatePath("transcript.txt")};
    StartSim(options);
    // A link to a folder of the user's, and a folder of another user's (as the superuser one is
    // made; otherwise the root folder is one), named as the folder for the saved data.
    fs::create_directories(WorkDir() + "/real-folder");
    fs::create_directory_symlink(WorkDir() + "/real-folder", WorkDir() + "/linked-folder");
    std::string strForeign = "/";
    if (geteuid() == 0) {
        strForeign = WorkDir() + "/foreign-folder";
        fs::create_directories(strForeign);
        ASSERT_EQ(chown(strForeign.c_str(), kAnotherUser, kAnotherUser), 0);
    }
    const struct {
        const char* pszWhat;
        std::vector<std::string> args;
        int nExit;
        std::string strMessage;   // on standard error
    } cases[] = {
        {"an unknown option", {"--port", strPort, "--bogus"}, EXIT_USAGE, "unknown option \"--bogus\""},
        {"a rate without its value", {"--port", strPort, "--baud"}, EXIT_USAGE, "--baud needs a value: a rate"},
        {"a port without its value", {"--port", "--detect"}, EXIT_USAGE, "--port needs a value: a serial device"},
        {"one port twice", {"--port", strPort, "--port=" + strPort}, EXIT_USAGE,
         "the same port is given twice: " + strPort},
        {"a port twice, as its link and as its device", {"--port", strPort, "--port", fs::canonical(strPort).string()},
         EXIT_USAGE, "the same port is given twice: " + strPort + " and "},
        {"a second port after the first", {"--port", strPort, "/dev/ttyS0"}, EXIT_USAGE,
         "unexpected argument \"/dev/ttyS0\": each port is given with its own --port"},
        {"no port", {}, EXIT_USAGE, "--port is required"},
        {"a digest of the wrong length", {"--port", strPort, "--expect-sha256", "abc123"}, EXIT_USAGE,
         "--expect-sha256 \"abc123\": a SHA-256 is 64 hexadecimal digits, not 6"},
        {"a digest that is no hexadecimal", {"--port", strPort, "--expect-sha256=" + std::string(64, 'z')}, EXIT_USAGE,
         "a SHA-256 holds hexadecimal digits only"},
        {"a misspelt option", {"--prot", strPort}, EXIT_USAGE, "unknown option \"--prot\": did you mean --port?"},
        {"a rate the list does not show", {"--port", strPort, "--upgrade-rate", "600"}, EXIT_USAGE,
         "--upgrade-rate \"600\": the rate must be one of 115200 57600 38400 19200 9600 4800 2400 1200"},
        {"an unknown parity", {"--port", strPort, "--parity=high"}, EXIT_USAGE,
         "--parity \"high\": the value must be none, even, odd, mark or space"},
        {"both answers about saved data", {"--port", strPort, "--use-saved", "--discard-saved"}, EXIT_USAGE,
         "--use-saved and --discard-saved exclude each other"},
        {"detection with settings", {"--port", strPort, "--detect", "--stop", "2"}, EXIT_USAGE,
         "--detect finds the rate, parity and stop bits itself"},
        {"a port that does not exist", {"--port", WorkDir() + "/ttyGone"}, EXIT_USAGE,
         "/ttyGone: No such file or directory. firmlift --list-ports lists the serial ports there are."},
        {"a file that is no serial device", {"--port", WorkDir() + "/setup.ini"}, EXIT_USAGE,
         "/setup.ini is not a serial device."},
        {"a setup folder without setup.ini", {"--port", strPort, "--setup", WorkDir() + "/empty"}, EXIT_BAD_SETUP,
         "error: The setup file " + WorkDir() + "/empty/setup.ini was not found."},
        {"a folder for the saved data that is a file", {"--port", strPort, "--temp-dir", WorkDir() + "/setup.ini"},
         EXIT_BAD_SETUP, "error: The folder for the saved data " + WorkDir() + "/setup.ini cannot be used: "},
        {"a folder for the saved data that is a link", {"--port", strPort, "--temp-dir", WorkDir() + "/linked-folder"},
         EXIT_BAD_SETUP, "error: The folder for the saved data " + WorkDir() + "/linked-folder cannot be used: "},
        {"a folder for the saved data of another user", {"--port", strPort, "--temp-dir", strForeign}, EXIT_BAD_SETUP,
         "error: The folder for the saved data " + strForeign + " cannot be used: "},
        {"a setup folder that does not exist", {"--port", strPort, "--setup", WorkDir() + "/none"}, EXIT_BAD_SETUP,
         "error: The setup folder " + WorkDir() + "/none cannot be used: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        EXPECT_EQ(RunBatch(args), c.nExit) << Output() << Errors();
        EXPECT_TRUE(ErrorsHave(c.strMessage)) << Errors();
        if (c.nExit == EXIT_USAGE) {
            EXPECT_TRUE(ErrorsHave("\nfirmlift: see firmlift --help\n")) << Errors();
            EXPECT_FALSE(ErrorsHave("Usage:")) << Errors();
        }
        const JsonValue result = Result();
        EXPECT_EQ(JsonField(result, "outcome").strValue, c.nExit == EXIT_USAGE ? "usage-error" : "bad-setup");
        EXPECT_EQ(JsonField(result, "exit_status").nValue, c.nExit);
        EXPECT_EQ(JsonField(result, "image_sha256").eKind, JsonValue::JSON_NULL);
    }

    // A port another program holds: the connection fails with the system's reason.
    const int fdHeld = open(strPort.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fdHeld, 0);
    ASSERT_EQ(flock(fdHeld, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(RunBatch({"--port", strPort, "--json"}), EXIT_FAILED) << Output() << Errors();
    close(fdHeld);
    EXPECT_TRUE(ErrorsHave("error: The instrument could not be connected at " + PortAsTaken())) << Errors();
    // Nothing was sent: the reason is the port, not a missing reply, and detection cannot help.
    EXPECT_TRUE(ErrorsHave("could not be opened: ")) << Errors();
    EXPECT_FALSE(ErrorsHave("missing")) << Errors();
    EXPECT_FALSE(ErrorsHave("--detect")) << Errors();
    // The holder is named (this test's process), and the step after it.
    EXPECT_TRUE(ErrorsHave("error: Another program holds the port for itself: ")) << Errors();
    EXPECT_TRUE(ErrorsHave(" (process " + std::to_string(getpid()) + ")")) << Errors();
    EXPECT_TRUE(ErrorsHave("or close it, then run again.")) << Errors();
    EXPECT_TRUE(ErrorsHave("error: The session log is " + TempDir() + "/firmlift.log.")) << Errors();
    const JsonValue result = Result();
    EXPECT_EQ(JsonField(result, "outcome").strValue, "failed");
    EXPECT_EQ(JsonField(result, "stopped_in").strValue, "connect");
    StopSim();

    // Not one byte reached the instrument, not even a break.
    EXPECT_EQ(ReadFile(StatePath("transcript.txt")), "");
}

TEST_F(BatchRunTest, SilentPortsNameTheirNextStep)
{
    // A pseudo-terminal whose far end never answers: a silent instrument on a port that opens.
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    CTestPseudoTerminal terminal;
    ASSERT_TRUE(terminal.Ready());
    EXPECT_EQ(RunBatch({"--port", terminal.SlavePath(), "--json"}), EXIT_FAILED) << Output() << Errors();
    const std::string strPowerAndCable =
        "Check that the ADCP has power and that its cable is in " + terminal.SlavePath() + ", then run again.";
    EXPECT_TRUE(ErrorsHave("error: " + strPowerAndCable)) << Errors();
    EXPECT_TRUE(ErrorsHave("error: If its rate, parity or stop bits are not known, run again with --detect."))
        << Errors();
    EXPECT_FALSE(ErrorsHave("click")) << Errors();
    EXPECT_FALSE(Output().find("click") != std::string::npos) << Output();
    const JsonValue silent = Result();
    ASSERT_FALSE(JsonField(silent, "messages").items.empty());
    EXPECT_NE(JsonField(silent, "messages").items.back().strValue.find(strPowerAndCable), std::string::npos);

    // The same port also open in another program (a forgotten terminal program): it is named,
    // since it would take the replies.
    CHoldingChild other(terminal.SlavePath(), terminal.Master());
    ASSERT_TRUE(other.Holding());
    EXPECT_EQ(RunBatch({"--port", terminal.SlavePath(), "--json"}), EXIT_FAILED) << Output() << Errors();
    EXPECT_TRUE(ErrorsHave("error: The port is open in another program as well: ")) << Errors();
    EXPECT_TRUE(ErrorsHave(" (process " + std::to_string(other.ProcessId()) +
                           "). It takes the ADCP's replies: close it, then run again."))
        << Errors();
    EXPECT_FALSE(ErrorsHave(strPowerAndCable)) << Errors();
}

TEST_F(BatchRunTest, PortThatVanishesDuringTheUpgradeFailsWithTheSavedDataKept)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(4000));
    // Each record takes a few ms to program: the download lasts long enough to pull the port.
    std::vector<std::string> options = kFamily16WithBackup;
    options.insert(options.end(), {"--record-program", "20"});
    StartSim(options);

    CFirmliftProcess process;
    ASSERT_TRUE(process.StartOnTerminal(WorkDir(), FirmliftEnvironment(HomeDir()), {"--port", PortPath(), "--json"}));
    ASSERT_TRUE(process.WaitFor("progress: download 10%", 60000)) << process.Output();
    StopSim();   // the device goes away with the simulator
    EXPECT_EQ(process.WaitForExit(60000), EXIT_FAILED) << process.Output();
    EXPECT_NE(process.Output().find("error: "), std::string::npos) << process.Output();
    EXPECT_NE(process.Output().find("outcome: failed (exit status 1)"), std::string::npos) << process.Output();
    // The failure itself says where the calibration is, for a person reading it as for a script.
    EXPECT_NE(process.Output().find("error: The saved data are kept in:"), std::string::npos) << process.Output();
    EXPECT_NE(process.Output().find("error:     " + CalibrationFile()), std::string::npos) << process.Output();
    EXPECT_NE(process.Output().find("\"saved_data\":[\"" + CalibrationFile() + "\",\"" + MatrixFile() + "\"]"),
              std::string::npos)
        << process.Output();
    EXPECT_TRUE(fs::exists(CalibrationFile()) && fs::exists(MatrixFile()));
}

TEST_F(BatchRunTest, DetectionFindsTheSettingsAndAReferenceUnitIsRefused)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    // A reserved reference unit at settings only the detection finds.
    StartSim({"--fast", "--golden", "--rate", "19200", "--parity", "odd", "--transcript-out",
              StatePath("transcript.txt")});
    // At the default settings it does not answer, and the failure says what to try.
    EXPECT_EQ(RunBatch({"--port", PortPath(), "--json"}), EXIT_FAILED) << Output() << Errors();
    EXPECT_TRUE(ErrorsHave("error: If its rate, parity or stop bits are not known, run again with --detect."))
        << Errors();

    ASSERT_EQ(RunBatch({"--port", PortPath(), "--detect", "--json"}), EXIT_REFUSED) << Output() << Errors();
    EXPECT_TRUE(OutputHas("> detect\nAuto Detection in Progress...\n")) << Output();
    EXPECT_TRUE(OutputHas("Found: " + PortAsTaken() + ", 19200, 8, Odd, 1")) << Output();
    EXPECT_TRUE(ErrorsHave("progress: detect ")) << Errors();
    const JsonValue result = Result();
    EXPECT_EQ(JsonField(result, "outcome").strValue, "refused");
    EXPECT_EQ(JsonField(result, "exit_status").nValue, 4);
    EXPECT_EQ(JsonField(result, "serial_number").nValue, 2013);
    EXPECT_EQ(JsonField(result, "stopped_in").strValue, "identify");
    EXPECT_EQ(JsonField(result, "messages").items.size(), 1u);
    EXPECT_FALSE(JsonField(result, "firmware_loaded").bValue);
    StopSim();
    // Refused before anything was loaded: no record went down the line.
    EXPECT_EQ(ReadFile(StatePath("transcript.txt")).find("S2"), std::string::npos);
}

TEST_F(BatchRunTest, CtrlCCancelsBeforeTheUpgradeAndWaitsForItsEndDuringIt)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(4000);
    WriteSetupAndImage("16.31", firmware);
    std::vector<std::string> options = kFamily16WithBackup;
    options.insert(options.end(), {"--record-program", "20"});
    StartSim(options);

    // While the instrument is identified: the run ends as cancelled and loads nothing.
    {
        CFirmliftProcess process;
        ASSERT_TRUE(process.StartOnTerminal(WorkDir(), FirmliftEnvironment(HomeDir()), {"--port", PortPath()}));
        ASSERT_TRUE(process.WaitFor("stage: identify", 30000)) << process.Output();
        process.Type("\x03");
        EXPECT_EQ(process.WaitForExit(30000), EXIT_CANCELLED) << process.Output();
        EXPECT_EQ(process.Output().find("stage: download"), std::string::npos) << process.Output();
        EXPECT_NE(process.Output().find("outcome: cancelled (exit status 3)"), std::string::npos) << process.Output();
    }

    // During the download: noted, and the upgrade runs to its verified end. (Should the run
    // before have captured the matrix before it was cancelled, that file is set aside.)
    CFirmliftProcess process;
    ASSERT_TRUE(process.StartOnTerminal(WorkDir(), FirmliftEnvironment(HomeDir()),
                                        {"--port", PortPath(), "--discard-saved"}));
    ASSERT_TRUE(process.WaitFor("progress: download 10%", 60000)) << process.Output();
    process.Type("\x03");
    ASSERT_TRUE(process.WaitFor("Interrupt noted", 30000)) << process.Output();
    EXPECT_EQ(process.WaitForExit(60000), EXIT_COMPLETED) << process.Output();
    EXPECT_NE(process.Output().find("progress: download 100%"), std::string::npos) << process.Output();
    StopSim();
    EXPECT_EQ(ReadFile(StatePath("flash.bin")), FlashAsText(firmware));
    EXPECT_FALSE(fs::exists(CalibrationFile()) || fs::exists(MatrixFile()));
}
