// Several instruments upgraded at once, each firmlift-sim on a pseudo-terminal of its own: one
// of the four loses its power in the middle of the download. The other three complete and
// verify, the fourth ends with its calibration saved in its port's own folder, and the table,
// the combined JSON result and the exit status say so. A second run on the same ports with
// --use-saved finds that port's own files and brings its calibration back.

#include <algorithm>
#include <filesystem>

#include "e2e/SimE2eFixture.h"
#include "platform/JsonReader.h"
#include "support/JsonField.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kInstruments = 4;
// The instrument that loses its power during the download.
constexpr size_t kPowerCycled = 2;
// Serial numbers 4481 to 4484, so that each row names its own instrument.
constexpr int kFirstSerial = 4481;

class SeveralPortsTest : public SimE2eFixture {
protected:
    std::string Link(size_t i) const { return WorkDir() + "/ttyADCP" + std::to_string(i); }
    std::string SimState(size_t i, const std::string& strName) const
    {
        return m_dir / ("sim" + std::to_string(i) + "-" + strName);
    }

    std::vector<std::string> SimOptions(size_t i, bool bFault) const
    {
        std::vector<std::string> options{"--fast", "--firmware", "16.05", "--loaded-firmware", "16.31", "--serial",
                                         std::to_string(kFirstSerial + static_cast<int>(i))};
        if (bFault) options.insert(options.end(), {"--fault", "power-cycle:RECORD:20"});
        // The state file carries each instrument over from one simulator run to the next.
        options.insert(options.end(), {"--link", Link(i), "--state", SimState(i, "state.txt"), "--flash-out",
                                       SimState(i, "flash.bin"), "--nvram-out", SimState(i, "nvram.txt")});
        return options;
    }

    void StartSims(bool bFault)
    {
        for (size_t i = 0; i < kInstruments; ++i) {
            m_sims[i] = std::make_unique<CSimServerProcess>();
            std::string strError;
            ASSERT_TRUE(m_sims[i]->Start(FIRMLIFT_SIM_PATH, SimOptions(i, bFault && i == kPowerCycled), strError))
                << strError;
            ASSERT_FALSE(m_sims[i]->ReadFirstLine(10000).empty());
        }
    }
    void StopSims()
    {
        for (auto& pSim : m_sims) {
            if (pSim) {
                EXPECT_EQ(pSim->StopWith(SIGTERM, 10000), 0);
            }
            pSim.reset();
        }
    }

    int RunAll(std::vector<std::string> extra)
    {
        std::vector<std::string> args;
        for (size_t i = 0; i < kInstruments; ++i) args.insert(args.end(), {"--port", Link(i)});
        args.insert(args.end(), extra.begin(), extra.end());
        m_process.SeparateErrors(true);
        return Run("", {}, args);
    }

    JsonValue Result() const
    {
        std::string strText = Output();
        while (!strText.empty() && strText.back() == '\n') strText.pop_back();
        const std::string strLine = strText.substr(strText.find_last_of('\n') + 1);
        JsonValue result;
        std::string strError;
        EXPECT_TRUE(ParseJson(strLine, result, strError)) << strError << "\n" << strLine;
        return result;
    }

    std::unique_ptr<CSimServerProcess> m_sims[kInstruments];
};

} // namespace

TEST_F(SeveralPortsTest, FourAtOnceOnePowerCycledTheOthersCompleteAndItsCalibrationIsKept)
{
    const std::vector<uint8_t> firmware = TestFirmwareBytes(2000);
    WriteSetupAndImage("16.31", firmware);
    // What each instrument holds before: its own NVRAM (its serial number is in it).
    std::string nvramBefore[kInstruments];
    StartSims(false);
    StopSims();
    for (size_t i = 0; i < kInstruments; ++i) nvramBefore[i] = ReadFile(SimState(i, "nvram.txt"));

    // 1. One run, four workers: failed, because one instrument lost its power.
    StartSims(true);
    ASSERT_EQ(RunAll({"--json"}), EXIT_FAILED) << Output() << m_process.Errors();
    const JsonValue result = Result();
    EXPECT_EQ(JsonField(result, "outcome").strValue, "failed");
    EXPECT_EQ(JsonField(result, "exit_status").nValue, EXIT_FAILED);
    const JsonValue& rows = JsonField(result, "instruments");
    ASSERT_EQ(rows.items.size(), kInstruments);
    std::vector<std::string> folders;
    for (size_t i = 0; i < kInstruments; ++i) {
        const JsonValue& row = rows.items[i];
        const JsonValue& own = JsonField(row, "result");
        EXPECT_EQ(JsonField(row, "port").strValue, Link(i));
        EXPECT_EQ(JsonField(row, "worker").strValue, "exited");
        EXPECT_EQ(JsonField(own, "serial_number").nValue, kFirstSerial + static_cast<int>(i));
        folders.push_back(JsonField(row, "saved_data_folder").strValue);
        EXPECT_EQ(folders.back().rfind(TempDir() + "/ports/", 0), 0u) << folders.back();
        if (i == kPowerCycled) {
            EXPECT_EQ(JsonField(row, "exit_status").nValue, EXIT_FAILED);
            EXPECT_EQ(JsonField(own, "stopped_in").strValue, "download");
            EXPECT_EQ(JsonField(own, "saved_data").Strings(),
                      (std::vector<std::string>{folders.back() + "/quorva_flash.tmp", folders.back() + "/quorva_xform.tmp"}));
        } else {
            EXPECT_EQ(JsonField(row, "exit_status").nValue, EXIT_COMPLETED) << i;
            EXPECT_TRUE(JsonField(JsonField(own, "verified"), "firmware").bValue) << i;
            EXPECT_TRUE(JsonField(JsonField(own, "verified"), "matrix").bValue) << i;
            EXPECT_EQ(JsonField(own, "saved_data").items.size(), 0u) << i;
        }
    }
    // Each port its own folder; nothing under the plain names a run of one port uses.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(std::unique(folders.begin(), folders.end()), folders.end());
    EXPECT_FALSE(fs::exists(TempDir() + "/quorva_flash.tmp"));
    // The saved data name their own instrument.
    const std::string strOwner = ReadFile(JsonField(rows.items[kPowerCycled], "saved_data_folder").strValue + "/quorva_flash.tmp.id");
    EXPECT_NE(strOwner.find(std::to_string(kFirstSerial + static_cast<int>(kPowerCycled))), std::string::npos) << strOwner;
    // The table and the lines on standard error (no terminal: plain lines per port).
    EXPECT_TRUE(OutputHas("port ")) << Output();
    EXPECT_TRUE(OutputHas(Link(kPowerCycled) + ": failed in download")) << Output();
    EXPECT_NE(m_process.Errors().find(Link(0) + ": stage: download"), std::string::npos) << m_process.Errors();
    EXPECT_NE(m_process.Errors().find("outcome: failed (exit status 1)"), std::string::npos) << m_process.Errors();
    StopSims();
    for (size_t i = 0; i < kInstruments; ++i) {
        if (i == kPowerCycled) continue;
        EXPECT_EQ(ReadFile(SimState(i, "flash.bin")), std::string(firmware.begin(), firmware.end())) << i;
        EXPECT_EQ(ReadFile(SimState(i, "nvram.txt")), nvramBefore[i]) << i;
    }

    // 2. Again on the same ports with --use-saved: the power-cycled instrument's port finds its
    //    own saved data and gets its calibration back; every port now completes.
    StartSims(false);
    ASSERT_EQ(RunAll({"--use-saved", "--json"}), EXIT_COMPLETED) << Output() << m_process.Errors();
    EXPECT_EQ(JsonField(Result(), "outcome").strValue, "completed");
    StopSims();
    EXPECT_EQ(ReadFile(SimState(kPowerCycled, "flash.bin")), std::string(firmware.begin(), firmware.end()));
    EXPECT_EQ(ReadFile(SimState(kPowerCycled, "nvram.txt")), nvramBefore[kPowerCycled]);
    EXPECT_FALSE(fs::exists(JsonField(rows.items[kPowerCycled], "saved_data_folder").strValue + "/quorva_flash.tmp"));
}
