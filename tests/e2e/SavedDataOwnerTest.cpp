// Saved calibration reaches its own instrument and no other, between real runs against
// firmlift-sim: an instrument in its boot firmware upgraded where another's data wait never
// receives them, and they stay for their own instrument, which finds them from another port's
// folder; files that do not say whose they are never stand in for the backup an instrument
// gives itself; and an instrument in its boot firmware with nothing saved anywhere is loaded
// only when the run is told to go on without a calibration, and then says so.

#include <filesystem>

#include "e2e/LastJsonLine.h"
#include "e2e/SimE2eFixture.h"
#include "support/JsonField.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCalibrationName = "quorva_flash.tmp";
constexpr const char* kMatrixName = "quorva_xform.tmp";
// A matrix of 4471's own, so that a copy of it in another instrument shows.
constexpr const char* kOwnMatrix = "11,12,13,14,21,22,23,24,31,32,33,34,41,42,43,44";
constexpr const char* kNoBlockWritten = "block-writes: 0\n";

class SavedDataOwnerTest : public SimE2eFixture {
protected:
    // A family-16 instrument that needs its calibration saved, carried over from one simulator
    // run to the next by a state file of its serial number's.
    std::vector<std::string> Instrument(int nSerial, std::vector<std::string> extra = {}) const
    {
        std::vector<std::string> options = kFamily16WithBackup;
        options.insert(options.end(), {"--serial", std::to_string(nSerial), "--state",
                                       StatePath("instrument" + std::to_string(nSerial) + ".txt")});
        options.insert(options.end(), extra.begin(), extra.end());
        return options;
    }

    // NVRAM, matrix and flash of a persistent instrument as it stands, the simulator stopped.
    struct Held {
        std::string strNvram;
        std::string strMatrix;
        std::string strFlash;
        std::string strState;
    };
    Held StopAndRead()
    {
        StopSim();
        return {ReadFile(StatePath("nvram.txt")), ReadFile(StatePath("matrix.txt")), ReadFile(StatePath("flash.bin")),
                ReadFile(StatePath("state.txt"))};
    }

    int RunBatch(std::vector<std::string> args)
    {
        m_process.SeparateErrors(true);
        return Run("", {}, args);
    }
    const std::string& Errors() const { return m_process.Errors(); }

    std::string PortFolder(const std::string& strName) const { return TempDir() + "/ports/" + strName; }

    // The files of a folder (not its owner, lock or log files) that hold exactly these bytes.
    static size_t FilesHolding(const std::string& strFolder, const std::string& strBytes)
    {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(strFolder)) {
            if (entry.is_regular_file() && ReadFile(entry.path().string()) == strBytes) ++n;
        }
        return n;
    }
};

} // namespace

TEST_F(SavedDataOwnerTest, AnotherInstrumentNeverTakesSavedDataAndTheirOwnFindsThemOnAnotherPort)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(4000);
    WriteSetupAndImage("16.31", firmware);
    StartSim(Instrument(4471, {"--matrix", kOwnMatrix}));
    const Held own4471 = StopAndRead();
    StartSim(Instrument(5000, {"--boot-firmware"}));
    const Held before5000 = StopAndRead();
    ASSERT_NE(own4471.strMatrix, before5000.strMatrix);

    // 1. 4471, on port A, loses its power in the middle of the download; its data wait in A's
    //    folder.
    StartSim(Instrument(4471, {"--fault", "power-cycle:RECORD:40"}));
    ASSERT_EQ(RunBatch({"--port", PortPath(), "--temp-dir", PortFolder("A")}), EXIT_FAILED) << Output() << Errors();
    StopSim();
    const std::string strCalibration = ReadFile(PortFolder("A") + "/" + kCalibrationName);
    const std::string strMatrix = ReadFile(PortFolder("A") + "/" + kMatrixName);
    ASSERT_FALSE(strCalibration.empty());
    ASSERT_FALSE(strMatrix.empty());

    // 2. 5000, in its boot firmware, is upgraded in that same folder with --use-saved. Its serial
    //    number, read after the download, is not 4471's: nothing of 4471's is written into it,
    //    and with nothing of its own anywhere it ends without a calibration, which its outcome
    //    says.
    StartSim(Instrument(5000));
    ASSERT_EQ(RunBatch({"--port", PortPath(), "--temp-dir", PortFolder("A"), "--use-saved", "--json"}),
              EXIT_COMPLETED_WITHOUT_CALIBRATION)
        << Output() << Errors();
    const JsonValue result = LastJsonLine(Output());
    EXPECT_EQ(JsonField(result, "outcome").strValue, "completed-without-calibration");
    EXPECT_EQ(JsonField(result, "serial_number").nValue, 5000);
    EXPECT_TRUE(JsonField(result, "firmware_loaded").bValue);
    EXPECT_EQ(JsonField(JsonField(result, "verified"), "blocks").items.size(), 0u);
    EXPECT_FALSE(JsonField(JsonField(result, "verified"), "matrix").bValue);
    const Held after5000 = StopAndRead();
    EXPECT_EQ(after5000.strFlash, FlashAsText(firmware));
    EXPECT_NE(after5000.strState.find(kNoBlockWritten), std::string::npos) << after5000.strState;
    EXPECT_NE(after5000.strNvram, own4471.strNvram);
    EXPECT_NE(after5000.strMatrix, own4471.strMatrix);
    // 4471's data are still in A's folder, whole, under whatever name they were set aside.
    EXPECT_EQ(FilesHolding(PortFolder("A"), strCalibration), 1u);
    EXPECT_EQ(FilesHolding(PortFolder("A"), strMatrix), 1u);

    // 3. 4471, still in its boot firmware, is cabled to port B: its data are found in A's
    //    folder, brought over, written back and read back.
    StartSim(Instrument(4471));
    ASSERT_EQ(RunBatch({"--port", PortPath(), "--temp-dir", PortFolder("B"), "--use-saved", "--json"}),
              EXIT_COMPLETED)
        << Output() << Errors();
    EXPECT_TRUE(OutputHas("Saved data of serial number 4471 were found (moved from " + PortFolder("A") + ")"))
        << Output();
    const JsonValue recovered = LastJsonLine(Output());
    EXPECT_EQ(JsonField(recovered, "serial_number").nValue, 4471);
    EXPECT_EQ(JsonField(JsonField(recovered, "verified"), "blocks").Strings(),
              (std::vector<std::string>{"Feature Data", "Serial Number"}));
    EXPECT_TRUE(JsonField(JsonField(recovered, "verified"), "matrix").bValue);
    const Held after4471 = StopAndRead();
    EXPECT_EQ(after4471.strFlash, FlashAsText(firmware));
    EXPECT_EQ(after4471.strNvram, own4471.strNvram);
    EXPECT_EQ(after4471.strMatrix, own4471.strMatrix);
    // Restored and read back: no copy left in either folder.
    EXPECT_EQ(FilesHolding(PortFolder("A"), strCalibration), 0u);
    EXPECT_EQ(FilesHolding(PortFolder("B"), strCalibration), 0u);
}

TEST_F(SavedDataOwnerTest, FilesThatNameNoOwnerNeverStandInForTheInstrumentsOwnBackup)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(4000);
    WriteSetupAndImage("16.31", firmware);
    StartSim(Instrument(4471, {"--matrix", kOwnMatrix}));
    const Held own4471 = StopAndRead();

    // Files of 5000 as an earlier version leaves them: the data of a cut upgrade, without the
    // owner files that say whose they are.
    StartSim(Instrument(5000, {"--fault", "power-cycle:RECORD:40"}));
    ASSERT_EQ(RunBatch({"--port", PortPath()}), EXIT_FAILED) << Output() << Errors();
    StopSim();
    const std::string strCalibrationPath = TempDir() + "/" + kCalibrationName;
    const std::string strMatrixPath = TempDir() + "/" + kMatrixName;
    const std::string strCalibration = ReadFile(strCalibrationPath);
    const std::string strMatrix = ReadFile(strMatrixPath);
    ASSERT_FALSE(strCalibration.empty());
    ASSERT_TRUE(fs::remove(strCalibrationPath + ".id"));
    ASSERT_TRUE(fs::remove(strMatrixPath + ".id"));

    // 4471 runs its application firmware and gives its own backup: the files are not used, not
    // even with --use-saved, but set aside whole; 4471 ends with its own calibration. The
    // backup tells whose it is by its Serial Number block, the matrix by nothing.
    StartSim(Instrument(4471));
    ASSERT_EQ(RunBatch({"--port", PortPath(), "--use-saved", "--json"}), EXIT_COMPLETED) << Output() << Errors();
    EXPECT_TRUE(OutputHas("The calibration backup file " + strCalibrationPath +
                          " left by an earlier upgrade cannot be used: the Serial Number block inside it names the "
                          "instrument with serial number 5000, not this one (serial number 4471)."))
        << Output();
    EXPECT_TRUE(OutputHas("The transformation matrix file " + strMatrixPath +
                          " was left by an earlier version of Firmlift, which did not record the instrument it belongs "
                          "to, so it is not used in place of this instrument's own data."))
        << Output();
    const JsonValue result = LastJsonLine(Output());
    EXPECT_EQ(JsonField(result, "outcome").strValue, "completed");
    EXPECT_EQ(JsonField(result, "backup_procedure").strValue, "block-read");
    EXPECT_EQ(JsonField(result, "set_aside").items.size(), 2u);
    const Held after4471 = StopAndRead();
    EXPECT_EQ(after4471.strFlash, FlashAsText(firmware));
    EXPECT_EQ(after4471.strNvram, own4471.strNvram);
    EXPECT_EQ(after4471.strMatrix, own4471.strMatrix);
    EXPECT_EQ(FilesHolding(TempDir(), strCalibration), 1u);
    EXPECT_EQ(FilesHolding(TempDir(), strMatrix), 1u);
    EXPECT_FALSE(fs::exists(strCalibrationPath) || fs::exists(strMatrixPath));
}

TEST_F(SavedDataOwnerTest, BootFirmwareWithNothingSavedIsLoadedOnlyWhenToldToGoOnWithoutCalibration)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(4000);
    WriteSetupAndImage("16.31", firmware);
    StartSim(Instrument(4471, {"--boot-firmware"}));
    const Held before = StopAndRead();

    // Each of these stops before the download: the flash is as it was, nothing was saved.
    struct Stop {
        const char* pszWhat;
        std::vector<std::string> args;
        std::string strScript;
        int nExit;
    };
    const Stop stops[] = {
        {"without a person, no option", {"--port", PortPath(), "--json"}, "", EXIT_DECISION_NEEDED},
        {"without a person, --use-saved", {"--port", PortPath(), "--use-saved", "--json"}, "", EXIT_DECISION_NEEDED},
        {"the wizard, answered no", {}, ToConnectionPage() + "connect\nnext\nnext\nn\n", EXIT_CANCELLED},
        {"the wizard, its input ended", {}, ToConnectionPage() + "connect\nnext\nnext\n", EXIT_CANCELLED},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.pszWhat);
        StartSim(Instrument(4471));
        const bool bBatch = !stop.args.empty();
        m_process.SeparateErrors(bBatch);
        EXPECT_EQ(Run(stop.strScript, {}, stop.args), stop.nExit) << Output() << Errors();
        const std::string strAll = Output() + (bBatch ? Errors() : std::string());
        EXPECT_NE(strAll.find("no saved calibration of any instrument was found on this computer"), std::string::npos)
            << strAll;
        EXPECT_EQ(strAll.find("Download:"), std::string::npos) << strAll;
        if (bBatch) {
            EXPECT_EQ(JsonField(LastJsonLine(Output()), "outcome").strValue, "decision-needed");
            EXPECT_NE(Errors().find("--without-calibration"), std::string::npos) << Errors();
        }
        const Held after = StopAndRead();
        EXPECT_EQ(after.strFlash, before.strFlash);
        EXPECT_NE(after.strState.find("records-accepted: 0\n"), std::string::npos) << after.strState;
        EXPECT_FALSE(fs::exists(TempDir() + "/" + kCalibrationName));
    }

    // Told to go on: loaded, with its own outcome, never plain success.
    StartSim(Instrument(4471));
    ASSERT_EQ(RunBatch({"--port", PortPath(), "--without-calibration", "--json"}), EXIT_COMPLETED_WITHOUT_CALIBRATION)
        << Output() << Errors();
    const JsonValue result = LastJsonLine(Output());
    EXPECT_EQ(JsonField(result, "outcome").strValue, "completed-without-calibration");
    EXPECT_EQ(JsonField(result, "exit_status").nValue, EXIT_COMPLETED_WITHOUT_CALIBRATION);
    EXPECT_EQ(JsonField(result, "serial_number").nValue, 4471);
    EXPECT_TRUE(JsonField(result, "firmware_loaded").bValue);
    EXPECT_EQ(JsonField(JsonField(result, "verified"), "blocks").items.size(), 0u);
    EXPECT_NE(Errors().find("outcome: completed-without-calibration (exit status 6)"), std::string::npos) << Errors();
    EXPECT_TRUE(OutputHas("No saved calibration of serial number 4471 was written back")) << Output();
    const Held after = StopAndRead();
    EXPECT_EQ(after.strFlash, FlashAsText(firmware));
    EXPECT_NE(after.strState.find(kNoBlockWritten), std::string::npos) << after.strState;
}
