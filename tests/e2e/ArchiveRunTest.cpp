// The calibration archive end to end against firmlift-sim: an upgrade leaves its entries and its
// log line, --archive and --history show them, and --restore writes an entry back into an
// instrument that lost its calibration. (The refusal of another instrument is tested in-process.)

#include <cstdio>
#include <filesystem>

#include "e2e/LastJsonLine.h"
#include "e2e/SimE2eFixture.h"
#include "platform/JsonReader.h"
#include "support/JsonField.h"

namespace {

namespace fs = std::filesystem;

class ArchiveRunTest : public SimE2eFixture {
protected:
    int RunFirmlift(std::vector<std::string> args)
    {
        m_process.SeparateErrors(true);
        return Run("", {}, args);
    }
    const std::string& Errors() const { return m_process.Errors(); }
    std::string ArchiveDir() const { return HomeDir() + "/.local/share/firmlift/archive"; }
};

// The simulator's NVRAM text with every byte of its numbered blocks ("block N: XX XX ...") zero.
std::string WithBlocksZeroed(const std::string& strNvram)
{
    std::string strText;
    size_t nStart = 0;
    while (nStart < strNvram.size()) {
        size_t nEnd = strNvram.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strNvram.size();
        std::string strLine = strNvram.substr(nStart, nEnd - nStart);
        const size_t nColon = strLine.find(':');
        if (strLine.rfind("block ", 0) == 0 && nColon != std::string::npos) {
            for (size_t i = nColon + 1; i < strLine.size(); ++i) {
                if (strLine[i] != ' ') strLine[i] = '0';
            }
        }
        strText += strLine + "\n";
        nStart = nEnd + 1;
    }
    return strText;
}

} // namespace

TEST_F(ArchiveRunTest, UpgradeIsArchivedListedAndItsCalibrationRestoredIntoTheInstrumentThatLostIt)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(2000));
    StartSim(kFamily16WithBackup);
    ASSERT_EQ(RunFirmlift({"--port", PortPath()}), EXIT_COMPLETED) << Output() << Errors();
    StopSim();
    const std::string strNvram = ReadFile(StatePath("nvram.txt"));
    const std::string strMatrix = ReadFile(StatePath("matrix.txt"));

    // The archive in the user's data folder: what --archive and --history show of it.
    ASSERT_EQ(RunFirmlift({"--archive"}), EXIT_COMPLETED) << Errors();
    EXPECT_NE(Output().find("Calibration archive: " + ArchiveDir()), std::string::npos) << Output();
    EXPECT_NE(Output().find("serial number 4471: 2 entries, 1 run in its log"), std::string::npos) << Output();
    ASSERT_EQ(RunFirmlift({"--history", "4471"}), EXIT_COMPLETED) << Errors();
    EXPECT_NE(Output().find("  upgrade  firmware 16.05 -> 16.31  image "), std::string::npos) << Output();
    EXPECT_NE(Output().find("  completed  read-back matched\n"), std::string::npos) << Output();
    EXPECT_EQ(RunFirmlift({"--history", "5120"}), EXIT_FAILED);
    EXPECT_NE(Errors().find("holds nothing of serial number 5120"), std::string::npos) << Errors();
    // The same history for a script: one JSON line, the restore's choice marked.
    ASSERT_EQ(RunFirmlift({"--history=4471", "--json"}), EXIT_COMPLETED) << Errors();
    const JsonValue history = LastJsonLine(Output());
    EXPECT_EQ(Output().find('\n'), Output().size() - 1) << Output();
    EXPECT_EQ(JsonField(history, "serial_number").nValue, 4471);
    ASSERT_EQ(JsonField(history, "upgrades").items.size(), 1u) << Output();
    EXPECT_NE(JsonField(history, "upgrades").items[0].strValue.find("firmware 16.05 -> 16.31"), std::string::npos);
    const JsonValue& entries = JsonField(history, "entries");
    ASSERT_EQ(entries.items.size(), 2u) << Output();
    EXPECT_EQ(JsonField(entries.items[1], "standing").strValue, "known good, restored without --entry") << Output();
    EXPECT_EQ(RunFirmlift({"--history", "5120", "--json"}), EXIT_FAILED);
    EXPECT_NE(Errors().find("holds nothing of serial number 5120"), std::string::npos) << Errors();

    // The instrument later, with its calibration and matrix lost (every byte of its numbered
    // blocks zero, a matrix of zeros): the newest entry goes back.
    WriteWorkFile("lost-nvram.txt", WithBlocksZeroed(strNvram));
    StartSim({"--fast", "--firmware", "16.31", "--nvram", WorkDir() + "/lost-nvram.txt", "--matrix",
              "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"});
    ASSERT_EQ(RunFirmlift({"--restore", "4471", "--port", PortPath()}), EXIT_COMPLETED) << Output() << Errors();
    EXPECT_NE(Output().find("was restored and read back equal"), std::string::npos) << Output();
    StopSim();
    EXPECT_EQ(ReadFile(StatePath("nvram.txt")), strNvram);
    EXPECT_EQ(ReadFile(StatePath("matrix.txt")), strMatrix);
    ASSERT_EQ(RunFirmlift({"--history", "4471"}), EXIT_COMPLETED) << Errors();
    EXPECT_NE(Output().find("  restore of "), std::string::npos) << Output();
}

TEST_F(ArchiveRunTest, ArchiveThatCannotBeWrittenStopsTheRunBeforeAnyPortIsOpened)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(2000));
    WriteWorkFile("not-a-folder", "x");
    StartSim(kFamily16WithBackup);
    EXPECT_EQ(RunFirmlift({"--port", PortPath(), "--archive-dir", WorkDir() + "/not-a-folder"}), EXIT_BAD_SETUP)
        << Output() << Errors();
    const std::string strAll = Output() + Errors();
    EXPECT_NE(strAll.find("The calibration archive cannot be kept: " + WorkDir() + "/not-a-folder is not a folder"),
              std::string::npos)
        << strAll;
    EXPECT_EQ(strAll.find("stage: connect"), std::string::npos) << "no port opened";
    StopSim();
    EXPECT_FALSE(fs::exists(TempDir() + "/quorva_flash.tmp"));
}

// The support report after an upgrade: the archive's record of the instrument the log's last run
// talked to (its upgrade log and entries' list), never the bytes of an archived calibration.
TEST_F(ArchiveRunTest, SupportReportHoldsTheInstrumentsArchiveRecordButNoArchivedCalibration)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(2000));
    StartSim(kFamily16WithBackup);
    ASSERT_EQ(RunFirmlift({"--port", PortPath()}), EXIT_COMPLETED) << Output() << Errors();
    StopSim();

    const struct {
        const char* pszWhat;
        std::vector<std::string> args;
        const char* pszArchiveHeading;
    } cases[] = {
        {"the log's last instrument", {"--report", WorkDir() + "/last.txt"}, "== Archive of serial number 4471\n"},
        {"--serial", {"--report", WorkDir() + "/given.txt", "--serial", "4471"}, "== Archive of serial number 4471\n"},
        {"--serial of another", {"--report", WorkDir() + "/other.txt", "--serial", "5120"},
         "== Archive of serial number 5120\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(RunFirmlift(c.args), EXIT_COMPLETED) << c.pszWhat << Output() << Errors();
        const std::string strReport = ReadFile(c.args[1]);
        const size_t nArchive = strReport.find(c.pszArchiveHeading);
        ASSERT_NE(nArchive, std::string::npos) << c.pszWhat << "\n" << strReport;
        const std::string strArchivePart = strReport.substr(nArchive);
        if (std::string(c.pszWhat) == "--serial of another") {
            EXPECT_NE(strArchivePart.find("holds nothing of serial number 5120"), std::string::npos) << strArchivePart;
            EXPECT_NE(strReport.find("(none of its 1 runs talked to serial number 5120)"), std::string::npos) << strReport;
            continue;
        }
        EXPECT_NE(Output().find("the archive's upgrade log and entries of serial number 4471"), std::string::npos)
            << c.pszWhat << Output();
        EXPECT_NE(strArchivePart.find("  upgrade  firmware 16.05 -> 16.31  image "), std::string::npos) << strArchivePart;
        EXPECT_NE(strArchivePart.find("known good, restored without --entry"), std::string::npos) << strArchivePart;
        // No line of an archived file (the parameter blocks, the matrix) is in that part.
        size_t nFiles = 0;
        for (const auto& file : fs::recursive_directory_iterator(ArchiveDir() + "/4471")) {
            if (!file.is_regular_file() || file.path().filename() == "upgrades.log") continue;
            const std::string strFile = ReadFile(file.path().string());
            ++nFiles;
            size_t nFrom = 0;
            while (nFrom < strFile.size()) {
                size_t nEnd = strFile.find('\n', nFrom);
                if (nEnd == std::string::npos) nEnd = strFile.size();
                const std::string strLine = strFile.substr(nFrom, nEnd - nFrom);
                if (strLine.size() >= 16) {
                    EXPECT_EQ(strArchivePart.find(strLine), std::string::npos) << file.path() << ": " << strLine;
                }
                nFrom = nEnd + 1;
            }
        }
        EXPECT_GT(nFiles, 0u);
    }
}
