// The check before an upgrade against the simulated instrument: what it reports of the image
// and the instrument, which exit status it ends with, and that it leaves the instrument and the
// saved data exactly as they were (nothing but the break, "PS0" and the boot-firmware probe).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/RunCheck.h"
#include "engine/EngineFixture.h"
#include "platform/Sha256.h"
#include "sim/SimArguments.h"
#include "ui/CUserInterface.h"

namespace {

class RunCheckTest : public EngineFixture {
protected:
    // A setup for the target version and an image of two data records (48 bytes at 0x10000).
    void WriteSetup(const std::string& strVersion)
    {
        m_dir.WriteFile("setup.ini", "[Setup]\nUnit=Keelmark\nVersion=" + strVersion +
                                         "\nBootVersion=1.12\nFile=os.a0\nDefault Rate=9600\nComm Timeout=500\n");
        m_dir.WriteFile("os.a0", SRecordLine(0, 0, 2, {'H', 'D', 'R'}) +
                                     SRecordLine(2, 0x10000, 3, std::vector<uint8_t>(32, 0xA5)) +
                                     SRecordLine(2, 0x10020, 3, std::vector<uint8_t>(16, 0x5A)) +
                                     SRecordLine(8, 0x10000, 3, {}));
    }

    CheckReport Check(const std::string& strPort = "COM1") { return RunCheck({strPort, 0, 0, 0}); }

    static std::vector<std::string> Values(const CheckReport& report, const std::string& strKey)
    {
        std::vector<std::string> values;
        for (const CheckReportLine& line : report.lines) {
            if (line.strKey == strKey) values.push_back(line.strValue);
        }
        return values;
    }
    static std::string Value(const CheckReport& report, const std::string& strKey)
    {
        const std::vector<std::string> values = Values(report, strKey);
        return values.empty() ? "(absent)" : values.front();
    }

    std::vector<std::string> DirectoryNames() const { return m_dir.NamesStartingWith(""); }

    // Values that name a file "PATH (...)" with the file name alone before the parenthesis (the
    // directory is written with the platform's separators).
    static std::vector<std::string> FileNamesIn(const std::vector<std::string>& values)
    {
        std::vector<std::string> names;
        for (const std::string& strValue : values) {
            const size_t nParenthesis = strValue.find(" (");
            names.push_back(std::filesystem::path(strValue.substr(0, nParenthesis)).filename().string() +
                            (nParenthesis == std::string::npos ? "" : strValue.substr(nParenthesis)));
        }
        return names;
    }
};

SimOptions Instrument(SimVersion firmware, int nSerial = 4471, bool bBootFirmware = false)
{
    SimOptions options;
    options.firmware = firmware;
    options.nSerialNumber = nSerial;
    options.bBootFirmware = bBootFirmware;
    return options;
}

} // namespace

TEST_F(RunCheckTest, InstrumentIsJudgedAsTheConfigurationRunJudgesItAndLeftAsItWas)
{
    struct Case {
        const char* pszWhat;
        SimOptions instrument;
        const char* pszTarget;
        int nExitStatus;
        std::vector<std::pair<std::string, std::string>> expected;   // key, value ("(absent)": no such line)
        std::vector<std::string> commands;                             // what the instrument acted on
    };
    const std::vector<std::string> kListed{"BREAK", "PS0"};
    const Case cases[] = {
        {"family 16 below 16.08: block read, matrix captured", Instrument({16, 5}), "16.31", EXIT_COMPLETED,
         {{"instrument firmware", "application firmware"}, {"serial number", "4471"}, {"family", "16 (Keelmark)"},
          {"firmware version", "16.05"}, {"boot code version", "1.12"}, {"backup", "block read"},
          {"boot code load", "no"}, {"matrix capture", "yes"}, {"may take this firmware", "yes"},
          {"reason", "(absent)"}},
         kListed},
        {"family 8 into 16: block search and the boot code", Instrument({8, 20}), "16.31", EXIT_COMPLETED,
         {{"family", "8 (Keelmark)"}, {"backup", "block search"}, {"boot code load", "yes"},
          {"may take this firmware", "yes"}},
         kListed},
        {"family 31 needs nothing", Instrument({31, 5}), "31.10", EXIT_COMPLETED,
         {{"family", "31 (Currento)"}, {"backup", "none"}, {"matrix capture", "no"}}, kListed},
        {"a reference unit is never changed", Instrument({16, 30}, 2013), "16.31", EXIT_REFUSED,
         {{"serial number", "2013"}, {"may take this firmware", "no"},
          {"reason", "Unable to upgrade firmware. This is a Golden System. Do not change it."},
          {"backup", "(absent)"}},
         kListed},
        {"the matrix does not let 31 take 16", Instrument({31, 5}), "16.31", EXIT_REFUSED,
         {{"family", "31 (Currento)"}, {"may take this firmware", "no"},
          {"reason",
           "Unable to upgrade firmware from 31.05 to 16.31. Please contact Quorva Customer Service for assistance."}},
         kListed},
        {"family 8 at minor 6 needs its compass calibration upgraded first", Instrument({8, 5}), "16.31",
         EXIT_REFUSED,
         {{"backup", "block search"}, {"may take this firmware", "no"},
          {"reason", "Please run the Compass Calibration Upgrade before upgrading firmware. It is available from "
                     "Quorva Customer Service."}},
         kListed},
        {"boot firmware: probed, nothing listed", Instrument({16, 30}, 4471, true), "16.31", EXIT_COMPLETED,
         {{"instrument firmware", "boot firmware"}, {"family", "(absent)"}, {"may take this firmware", "yes"}},
         {"BREAK", "", "PROBE"}}, // the probe's carriage return is an empty command line first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CFirmliftApp session;   // each check is a process of its own
        WriteSetup(c.pszTarget);
        Start(c.instrument);
        const std::string strNvramBefore = m_pSim->Nvram().SaveText();
        const std::vector<std::string> filesBefore = DirectoryNames();

        const CheckReport report = Check();

        EXPECT_EQ(report.nExitStatus, c.nExitStatus) << report.strMessage;
        EXPECT_EQ(Value(report, "records"), "4");
        EXPECT_EQ(Value(report, "port"), "COM1, 9600 baud, no parity, one stop bit");
        for (const auto& [strKey, strValue] : c.expected) EXPECT_EQ(Value(report, strKey), strValue) << strKey;
        // Nothing else reached the instrument: no serial-parameter or keep command, no
        // engineering mode, no matrix listing; it keeps its mode, settings and NVRAM.
        EXPECT_EQ(m_pSim->CommandsBegun(), c.commands);
        EXPECT_EQ(m_pSim->Mode(), c.instrument.bBootFirmware ? MODE_BOOT_CODE : MODE_APPLICATION);
        EXPECT_EQ(m_pSim->KeptSettings(), c.instrument.line);
        EXPECT_EQ(m_pSim->Nvram().SaveText(), strNvramBefore);
        EXPECT_EQ(DirectoryNames(), filesBefore);   // no matrix file, no backup written
        EXPECT_FALSE(session.m_serial.IsOpen());
        EXPECT_TRUE(m_ui.Errors().empty());
    }
}

TEST_F(RunCheckTest, SetupAndImageAreSummedUpBeforeAnyPortAndAFaultSendsNothing)
{
    Start(Instrument({16, 5}));

    // Without a port: the image alone.
    WriteSetup("16.31");
    CheckReport report = Check("");
    EXPECT_EQ(report.nExitStatus, EXIT_COMPLETED);
    EXPECT_EQ(Value(report, "target version"), "16.31");
    EXPECT_EQ(Value(report, "required boot code"), "1.12");
    EXPECT_EQ(Value(report, "data records"), "2");
    EXPECT_EQ(Value(report, "address range"), "0x00010000-0x0001002F");
    EXPECT_EQ(Value(report, "data bytes"), "48");
    EXPECT_EQ(Value(report, "sha256"), FileSha256Hex(m_dir / "os.a0"));
    EXPECT_EQ(Value(report, "port"), "(absent)");

    // A setup or an image that cannot be used: the start-up check's message, status 5, and the
    // port is never opened.
    const struct {
        const char* pszWhat;
        std::string strImage;   // "": no setup.ini at all
        std::string strMessage;
    } cases[] = {
        {"no setup.ini", "", "setup.ini was not found."},
        {"a changed digit", SRecordLine(2, 0x10000, 3, {1, 2, 3}, 1) + SRecordLine(8, 0, 3, {}),
         "os.a0 cannot be loaded.\nLine 1: checksum "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        WriteSetup("16.31");
        if (c.strImage.empty()) std::filesystem::remove(m_dir / "setup.ini");
        else m_dir.WriteFile("os.a0", c.strImage);
        report = Check();
        EXPECT_EQ(report.nExitStatus, EXIT_BAD_SETUP);
        EXPECT_NE(report.strMessage.find(c.strMessage), std::string::npos) << report.strMessage;
        EXPECT_TRUE(report.lines.empty());
        EXPECT_TRUE(m_pSim->CommandsBegun().empty());
        EXPECT_TRUE(m_line.WrittenText().empty());
    }
}

TEST_F(RunCheckTest, InstrumentThatCannotBeReadEndsAsFailed)
{
    WriteSetup("16.31");
    // Nothing at the far end of the line: no wake-up report.
    CheckReport report = Check();
    EXPECT_EQ(report.nExitStatus, EXIT_FAILED);
    EXPECT_EQ(report.strMessage, "The instrument did not answer at COM1, 9600 baud, no parity, one stop bit: no "
                                 "wake-up report ending with its prompt came after the break.");
    EXPECT_EQ(Value(report, "may take this firmware"), "(absent)");
    // At another rate than the boot firmware's, the message says where that one answers.
    report = RunCheck({"COM1", 115200, 0, 0});
    EXPECT_EQ(report.nExitStatus, EXIT_FAILED);
    EXPECT_NE(report.strMessage.find("115200 baud"), std::string::npos);
    EXPECT_NE(report.strMessage.find("An instrument in its boot firmware answers at 9600 baud only."),
              std::string::npos)
        << report.strMessage;

    // A port that does not open.
    report = Check("COM7");
    EXPECT_EQ(report.nExitStatus, EXIT_FAILED);
    EXPECT_EQ(report.strMessage.rfind("The port COM7 could not be opened", 0), 0u) << report.strMessage;

    // An instrument that falls silent at "PS0": the configuration run's message for a listing
    // that named nothing.
    SimOptions options = Instrument({16, 5});
    options.faults.emplace_back();
    std::string strError;
    ASSERT_TRUE(ParseSimFault("silence:PS0", options.faults.back(), strError)) << strError;
    Start(options);
    report = Check();
    EXPECT_EQ(report.nExitStatus, EXIT_FAILED);
    EXPECT_EQ(report.strMessage,
              "Unable to upgrade firmware.\nInstaller could not read output\nfrom the PS0 command.\n000\n");
}

TEST_F(RunCheckTest, SavedDataOfThisInstrumentIsReportedAndLeftWhereItIs)
{
    WriteSetup("16.31");
    m_dir.WriteFile("quorva_flash.tmp", "calibration");
    m_dir.WriteFile("quorva_flash.tmp.id", "Serial Number=4471\nSaved=2026-12-01 10:00 UTC\n");
    m_dir.WriteFile("quorva_flash.tmp.sn9999", "another instrument's");
    m_dir.WriteFile("quorva_xform.tmp.sn4471", "matrix");
    m_dir.WriteFile("quorva_xform.tmp.sn4471.id", "Serial Number=4471\nSaved=2026-11-30 08:00 UTC\n");
    m_dir.WriteFile("quorva_xform.tmp.sn4471-2", "matrix, set aside a second time");
    m_dir.WriteFile("quorva_xform.tmp.sn44710", "a serial number that only begins alike");
    m_dir.WriteFile("quorva_xform.tmp.sn4471-x", "not a name the program gives");
#ifndef _WIN32
    std::filesystem::create_symlink(m_dir / "quorva_flash.tmp", m_dir / "quorva_xform.tmp");   // never read through
#endif
    const std::vector<std::string> filesBefore = DirectoryNames();

    Start(Instrument({16, 5}));
    CheckReport report = Check();
    ASSERT_EQ(report.nExitStatus, EXIT_COMPLETED) << report.strMessage;
    EXPECT_EQ(FileNamesIn(Values(report, "saved calibration")),
              (std::vector<std::string>{"quorva_flash.tmp (serial number 4471, saved 2026-12-01 10:00 UTC)"}));
    EXPECT_EQ(Value(report, "set-aside calibration"), "none");
    EXPECT_EQ(Value(report, "saved matrix"), "none");
    EXPECT_EQ(FileNamesIn(Values(report, "set-aside matrix")),
              (std::vector<std::string>{"quorva_xform.tmp.sn4471 (serial number 4471, saved 2026-11-30 08:00 UTC)",
                                        "quorva_xform.tmp.sn4471-2 (serial number not recorded, saved time not recorded)"}));
    EXPECT_EQ(DirectoryNames(), filesBefore);

    // In its boot firmware the instrument cannot tell its serial number: every instrument's
    // data set aside is listed, as the upgrade would then take the latest back.
    Start(Instrument({16, 5}, 4471, true));
    report = Check();
    ASSERT_EQ(report.nExitStatus, EXIT_COMPLETED) << report.strMessage;
    EXPECT_EQ(FileNamesIn(Values(report, "set-aside calibration")),
              (std::vector<std::string>{"quorva_flash.tmp.sn9999 (serial number not recorded, saved time not recorded)"}));
    EXPECT_EQ(Values(report, "set-aside matrix").size(), 3u);
    EXPECT_EQ(DirectoryNames(), filesBefore);
}
