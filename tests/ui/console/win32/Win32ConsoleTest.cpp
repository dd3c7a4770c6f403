// The terminal wizard's Windows pieces: quit requests and thread messages reaching a waiting
// read and the port's waits, and port names typed at the connection page.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <thread>

#include <windows.h>

#include "support/CScratchDirectory.h"
#include "support/CSimulatedPort.h"
#include "ui/console/CConsoleInput.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/CConsoleUserInterface.h"
#include "ui/console/SerialDevicePath.h"

namespace {

// A pipe whose writing end stays open: a read waits until the test writes or something wakes it.
class COpenPipe {
public:
    COpenPipe() { EXPECT_EQ(_pipe(m_fds, 4096, _O_BINARY), 0); }
    ~COpenPipe()
    {
        _close(m_fds[1]);
        _close(m_fds[0]);
    }
    int ReadEnd() const { return m_fds[0]; }
    void Write(const std::string& strText) { _write(m_fds[1], strText.data(), static_cast<unsigned>(strText.size())); }

private:
    int m_fds[2] = {-1, -1};
};

// Longest a read may wait here before the test counts the wake-up as lost.
constexpr int kGuardMs = 10000;

TEST(Win32ConsoleInput, QuitRequestFromAnotherThreadEndsAWaitingReadAndAHeldOneDoesNot)
{
    COpenPipe pipe;
    {
        CConsoleInput input(pipe.ReadEnd());
        EXPECT_FALSE(input.IsTerminal());
        std::string strLine;

        // 1. The control handler runs on a thread of its own: its request ends the read.
        std::thread handler([] { CConsoleSignals::NoteRequest(false); });
        EXPECT_EQ(input.ReadLine(strLine, kGuardMs), INPUT_QUIT);
        handler.join();
        CConsoleSignals::ClearRequests();

        // 2. Held during the upgrade: the request is counted and the read goes on to its line.
        CConsoleSignals::HoldQuit(true);
        std::thread heldHandler([&pipe] {
            CConsoleSignals::NoteRequest(false);
            pipe.Write("y\r\n");
        });
        EXPECT_EQ(input.ReadLine(strLine, kGuardMs), INPUT_LINE);
        heldHandler.join();
        EXPECT_EQ(strLine, "y");
        EXPECT_EQ(CConsoleSignals::HeldRequests(), 1);
        CConsoleSignals::HoldQuit(false);
        EXPECT_TRUE(CConsoleSignals::QuitRequested());
        CConsoleSignals::ClearRequests();

        // 3. Nothing pending: the wait runs out.
        EXPECT_EQ(input.ReadLine(strLine, 50), INPUT_TIMEOUT);
    }
}

TEST(Win32ConsoleUserInterface, QuitMessageEndsThePortsWaitsAndStaysQueued)
{
    COpenPipe pipe;
    CConsoleInput input(pipe.ReadEnd());
    FILE* pFile = std::tmpfile();
    ASSERT_NE(pFile, nullptr);
    CConsoleOutput output(_fileno(pFile), false, false);
    CConsoleUserInterface ui(input, output);

    EXPECT_TRUE(ui.DispatchPendingEvents());
    ::PostQuitMessage(3);
    EXPECT_FALSE(ui.DispatchPendingEvents());
    MSG msg{};
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));   // left for the program's loop
    EXPECT_EQ(msg.wParam, 3u);
    CConsoleSignals::ClearRequests();
    EXPECT_TRUE(ui.DispatchPendingEvents());
    std::fclose(pFile);
}

TEST(Win32SerialDevicePath, PortNamesAreCheckedBeforeTheyAreTaken)
{
    CScratchDirectory dir;
    const std::string strFile = dir.WriteFile("plain.txt", "not a device\n");
    const struct {
        std::string strPath;
        const char* pszReason;   // nullptr: taken
    } cases[] = {
        {"COM201", "COM201: "},
        {"\\\\.\\COM201", "\\\\.\\COM201: "},
        {strFile, " is not a serial device."},
        {dir.PathText(), " is not a serial device."},
        {"plain.txt", "plain.txt is not a serial device."},   // a bare name is a file here, no device
    };
    char szOld[MAX_PATH + 1] = {};
    ASSERT_NE(::GetCurrentDirectoryA(sizeof szOld, szOld), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryA(dir.PathText().c_str()));
    for (const auto& c : cases) {
        std::string strReason;
        EXPECT_FALSE(IsSerialDevicePath(c.strPath, strReason)) << c.strPath;
        EXPECT_NE(strReason.find(c.pszReason), std::string::npos) << c.strPath << ": " << strReason;
    }
    ::SetCurrentDirectoryA(szOld);

    // The simulator's port, by its name and in the device namespace.
    std::string strWhyNot;
    if (!CSimulatedPort::Available(strWhyNot)) GTEST_SKIP() << strWhyNot;
    CSimulatedPort port(7);
    ASSERT_TRUE(port.Start(strWhyNot)) << strWhyNot;
    for (const std::string& strName : {port.PortName(), "\\\\.\\" + port.PortName()}) {
        std::string strReason;
        EXPECT_TRUE(IsSerialDevicePath(strName, strReason)) << strName << ": " << strReason;
    }
    EXPECT_EQ(ResolveDevicePath("\\\\.\\COM7"), "\\\\.\\COM7");
}

} // namespace
