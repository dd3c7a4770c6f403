#pragma once
// An end-to-end run against firmlift-sim on a pseudo-terminal: the simulator is started with a
// scenario and a link in the working directory, the program's scripts name that link as the
// port, and the simulator's final state (flash, NVRAM, matrix, settings) is read after it has
// been stopped.

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/E2eFixture.h"
#include "e2e/SRecordImage.h"
#include "support/posix/CSimServerProcess.h"
#include "support/ReadWholeFile.h"

// A family-16 instrument whose firmware is old enough that its calibration must be saved
// before the download and written back after it (a download resets it); the download brings
// 16.31, the version setup.ini names.
inline const std::vector<std::string> kFamily16WithBackup{"--fast", "--firmware", "16.05", "--loaded-firmware",
                                                          "16.31"};

class SimE2eFixture : public E2eFixture {
protected:
    // Where the image is loaded in the simulated flash.
    static constexpr uint32_t kImageBase = 0x10000;

    std::string PortPath() const { return WorkDir() + "/ttyADCP"; }
    std::string StatePath(const std::string& strName) const { return m_dir / ("sim-" + strName); }

    // Starts the simulator with these scenario options (timing near-instant unless asked).
    void StartSim(std::vector<std::string> options)
    {
        options.insert(options.end(), {"--link", PortPath(), "--flash-out", StatePath("flash.bin"), "--nvram-out",
                                       StatePath("nvram.txt"), "--matrix-out", StatePath("matrix.txt"),
                                       "--state-out", StatePath("state.txt")});
        m_pSim = std::make_unique<CSimServerProcess>();
        std::string strError;
        ASSERT_TRUE(m_pSim->Start(FIRMLIFT_SIM_PATH, options, strError)) << strError;
        ASSERT_FALSE(m_pSim->ReadFirstLine(10000).empty());
    }

    // Stops the simulator; its final state is then in the state files.
    void StopSim()
    {
        if (m_pSim) {
            EXPECT_EQ(m_pSim->StopWith(SIGTERM, 10000), 0);
        }
        m_pSim.reset();
    }

    // A setup file for a family-16 target and the image it names. The simulator answers at
    // once (--fast), so a short "Comm Timeout" keeps the waits that must time out short.
    void WriteSetupAndImage(const std::string& strVersion, const std::vector<uint8_t>& firmware,
                            const std::string& strDefaultRate = "9600")
    {
        WriteWorkFile("setup.ini", "[Setup]\nUnit=Keelmark\nVersion=" + strVersion +
                                       "\nBootVersion=1.12\nFile=firmware.hex\nDefault Rate=" + strDefaultRate +
                                       "\nComm Timeout=400\n");
        WriteWorkFile("firmware.hex", MakeSRecordImage(kImageBase, firmware));
        WriteWorkFile("README.TXT", "Firmware release notes\n");
    }

    static std::string ReadFile(const std::string& strPath) { return ReadWholeFile(strPath); }
    static std::string FlashAsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    // The script from the welcome page to the connection page's port (with the export notice).
    std::string ToConnectionPage() const { return "next\nnext\nport " + PortPath() + "\n"; }

    std::unique_ptr<CSimServerProcess> m_pSim;
};
