// The download as the program meets a line: the real termios device and the system clock,
// firmlift-sim on a pseudo-terminal at the far end. The instrument connected at odd parity:
// the port must follow it to no parity after "CB411", and the flash it writes out at the end
// must hold the image.

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../EngineFixture.h"
#include "session/CFirmliftApp.h"
#include "engine/DownloadFirmware.h"
#include "engine/ReconnectAtSessionRate.h"
#include "session/CRuntime.h"
#include "platform/CSystemClock.h"
#include "serial/posix/CPosixCommDeviceFactory.h"
#include "support/posix/CSimServerProcess.h"
#include "support/CRecordingUserInterface.h"
#include "support/CScratchDirectory.h"
#include "support/ReadWholeFile.h"

namespace {

constexpr int kChildStartMs = 5000;   // start-up of the child, also under the sanitizers
constexpr int kChildStopMs = 5000;    // the child writes its state and ends after a signal

TEST(DownloadOverPty, LoadsTheImageAndReconnectsAtTheSessionRate)
{
    CSystemClock clock;
    CPosixCommDeviceFactory factory;
    CRecordingUserInterface ui;
    CRuntimeScope scope(&clock, &factory, &ui);
    CScratchDirectory dir;

    // An image of S2 lines of 32 bytes, an S0 header and an S8 end record.
    std::vector<uint8_t> data;
    std::string strImage = SRecordLine(0, 0, 2, {'F', 'W'});
    const uint32_t nBase = 0x040000;
    for (uint32_t i = 0; i < 100; ++i) {
        std::vector<uint8_t> line;
        for (uint32_t j = 0; j < 32; ++j) line.push_back(static_cast<uint8_t>(i * 7 + j * 13));
        strImage += SRecordLine(2, nBase + 32 * i, 3, line);
        data.insert(data.end(), line.begin(), line.end());
    }
    strImage += SRecordLine(8, nBase, 3, {});

    CSimServerProcess sim;
    std::string strError;
    const std::string strFlash = dir / "flash.bin";
    const std::string strState = dir / "state.txt";
    ASSERT_TRUE(sim.Start(FIRMLIFT_SIM_PATH,
                          {"--rate", "57600", "--parity", "odd", "--flash-out", strFlash, "--state-out", strState},
                          strError))
        << strError;
    const std::string strDevice = sim.ReadFirstLine(kChildStartMs);
    ASSERT_FALSE(strDevice.empty());

    CFirmliftApp app;
    app.m_serial.SetPortName(strDevice);
    app.m_nBaudRate = 57600;
    app.m_nParity = 1;
    app.m_nCommTimeout = 1000;
    bool bEnded = false;
    try {
        DownloadFirmware(dir.WriteFile("os.a0", strImage));
        ReconnectAtSessionRate();
    } catch (const CProcessEnded&) {
        bEnded = true;
    }
    ASSERT_FALSE(bEnded) << ui.Errors().front();
    EXPECT_TRUE(app.m_serial.IsOpen());
    EXPECT_EQ(app.m_nParity, 0);
    app.m_serial.Close();

    ASSERT_EQ(sim.StopWith(SIGTERM, kChildStopMs), 0);
    EXPECT_EQ(ReadWholeFileBytes(strFlash), data);
    const std::string strStateText = ReadWholeFile(strState);
    EXPECT_NE(strStateText.find("mode: application\nline: 57600 8N1\nkept: 57600 8N1\n"), std::string::npos)
        << strStateText;
}

} // namespace
