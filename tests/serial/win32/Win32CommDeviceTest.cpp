// The Win32 serial device beyond the shared contract: its line settings, its port claim, the
// port list, an idle wait that leaves the processor idle, and the message dispatch of a wait.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <windows.h>

#include "session/CRuntime.h"
#include "platform/CSystemClock.h"
#include "platform/win32/DispatchThreadMessages.h"
#include "serial/CSerial.h"
#include "serial/EnumeratePorts.h"
#include "serial/win32/CWin32CommDevice.h"
#include "support/CRecordingUserInterface.h"
#include "support/CSimulatedPort.h"

namespace {

// A port numbered 10 or more, reached through the driver namespace.
constexpr int kWin32PortNumber = 14;
// A port the list can show under wine.
constexpr int kListedPortNumber = 7;

TEST(Win32CommDevice, LineSettingsFillTheControlBlock)
{
    const struct {
        CommLineSettings settings;
        BYTE byParity;
        BYTE byStopBits;
    } cases[] = {
        {{9600, 8, 0, 0}, NOPARITY, ONESTOPBIT},
        {{1200, 8, 1, 0}, ODDPARITY, ONESTOPBIT},
        {{19200, 7, 2, 2}, EVENPARITY, TWOSTOPBITS},
        {{38400, 8, 3, 1}, MARKPARITY, ONE5STOPBITS},
        {{115200, 8, 4, 0}, SPACEPARITY, ONESTOPBIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.nBaudRate);
        // A control block as a driver might hand it over: every flow control on.
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fDsrSensitivity = dcb.fOutX = dcb.fInX = TRUE;
        dcb.fAbortOnError = TRUE;
        dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
        dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
        dcb.XonChar = 0x11;
        dcb.fParity = TRUE;
        CWin32CommDevice::ApplyLineSettings(c.settings, dcb);
        EXPECT_EQ(dcb.BaudRate, static_cast<DWORD>(c.settings.nBaudRate));
        EXPECT_EQ(dcb.ByteSize, c.settings.nByteSize);
        EXPECT_EQ(dcb.Parity, c.byParity);
        EXPECT_EQ(dcb.StopBits, c.byStopBits);
        EXPECT_TRUE(dcb.fBinary);
        EXPECT_FALSE(dcb.fOutxCtsFlow || dcb.fOutxDsrFlow || dcb.fDsrSensitivity || dcb.fOutX || dcb.fInX ||
                     dcb.fAbortOnError);
        EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
        EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
        // What the line does not need stays as the driver had it.
        EXPECT_EQ(dcb.XonChar, 0x11);
        EXPECT_TRUE(dcb.fParity);
    }
}

TEST(Win32CommDevice, OnePortOneClaimWhateverTheSpelling)
{
    EXPECT_EQ(CWin32CommDevice::ClaimName("COM3"), CWin32CommDevice::ClaimName("com3"));
    EXPECT_EQ(CWin32CommDevice::ClaimName("\\\\.\\COM12"), CWin32CommDevice::ClaimName("COM12"));
    EXPECT_NE(CWin32CommDevice::ClaimName("COM1"), CWin32CommDevice::ClaimName("COM12"));
    EXPECT_EQ(CWin32CommDevice::ClaimName("\\\\.\\COM12").find('\\', 6), std::string::npos);
}

TEST(Win32CommDevice, MissingPortFailsWithTheSystemsCodeAndStaysClosed)
{
    CWin32CommDevice device;
    EXPECT_EQ(device.Open(CSerial::MakeDeviceName("COM201")), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(device.IsOpen());
    CommStatus status;
    EXPECT_EQ(device.QueryStatus(status), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(device.WaitForInput(10));
    // The claim went with the failed open: a later open is refused for the same reason only.
    EXPECT_EQ(device.Open(CSerial::MakeDeviceName("COM201")), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
}

class Win32SimulatedPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string strWhyNot;
        if (!CSimulatedPort::Available(strWhyNot)) GTEST_SKIP() << strWhyNot;
        std::string strError;
        ASSERT_TRUE(m_port.Start(strError)) << strError;
    }

    CSimulatedPort m_port{kWin32PortNumber};
};

// The list holds the simulator's port. Wine knows a default configuration only for COM1 to COM9,
// so the port here has a single digit.
TEST(Win32PortList, HoldsThePortsThatOpenInAscendingOrder)
{
    std::string strWhyNot;
    if (!CSimulatedPort::Available(strWhyNot)) GTEST_SKIP() << strWhyNot;
    CSimulatedPort port(kListedPortNumber);
    std::string strError;
    ASSERT_TRUE(port.Start(strError)) << strError;

    const std::vector<SerialPortEntry> ports = EnumeratePorts();
    const auto itFound = std::find_if(ports.begin(), ports.end(), [&port](const SerialPortEntry& entry) {
        return entry.strName == port.PortName();
    });
    EXPECT_NE(itFound, ports.end()) << port.PortName() << " not listed among " << ports.size();
    for (size_t i = 1; i < ports.size(); ++i) {
        EXPECT_LT(std::stoi(ports[i - 1].strName.substr(3)), std::stoi(ports[i].strName.substr(3)));
    }
    EXPECT_LE(ports.size(), kMaxSerialPorts);

    // A port whose device has gone is not listed.
    port.Stop();
    for (const SerialPortEntry& entry : EnumeratePorts()) EXPECT_NE(entry.strName, port.PortName());
}

ULONGLONG ProcessCpu100ns()
{
    FILETIME created{}, exited{}, kernel{}, user{};
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto value = [](const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; };
    return value(kernel) + value(user);
}

// A wait of the port on a quiet line blocks in the system: over 10 s the process uses well under
// a tenth of a processor (a spinning wait would use all of it).
TEST_F(Win32SimulatedPortTest, IdleWaitLeavesTheProcessorIdle)
{
    constexpr unsigned kWaitMs = 10000;
    constexpr ULONGLONG kMaxCpu100ns = 10000000;   // 1 s of processor time
    CSystemClock clock;
    CRecordingUserInterface ui;
    CRuntimeScope scope(&clock, &m_port.Factory(), &ui);
    CSerial serial;
    serial.SetPortName(m_port.PortName());
    ASSERT_EQ(serial.Open(), 1);

    const ULONGLONG nCpuBefore = ProcessCpu100ns();
    const uint64_t tStart = clock.NowMs();
    EXPECT_EQ(serial.WaitForChar('>', kWaitMs), 0);
    const uint64_t nWaited = clock.NowMs() - tStart;
    const ULONGLONG nCpu = ProcessCpu100ns() - nCpuBefore;
    EXPECT_GE(nWaited, kWaitMs);
    EXPECT_LT(nCpu, kMaxCpu100ns) << "processor time " << nCpu / 10000 << " ms over " << nWaited << " ms";
}

// The user interface of a Windows front end: the thread's message dispatch.
class CDispatchingUserInterface : public CRecordingUserInterface {
public:
    bool DispatchPendingEvents() override { return DispatchThreadMessages(); }
};

TEST(Win32MessageDispatch, QuitRequestEndsTheWaitAndStaysQueued)
{
    // Another message is dispatched and gone; the quit request is seen and left in place.
    ::PostThreadMessageA(::GetCurrentThreadId(), WM_APP, 0, 0);
    EXPECT_TRUE(DispatchThreadMessages());
    MSG msg{};
    EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE));

    ::PostQuitMessage(3);
    EXPECT_FALSE(DispatchThreadMessages());
    EXPECT_FALSE(DispatchThreadMessages());
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_TRUE(DispatchThreadMessages());
}

TEST_F(Win32SimulatedPortTest, QuitRequestEndsAPortReadWithMinusTwo)
{
    CSystemClock clock;
    CDispatchingUserInterface ui;
    CRuntimeScope scope(&clock, &m_port.Factory(), &ui);
    CSerial serial;
    serial.SetPortName(m_port.PortName());
    ASSERT_EQ(serial.Open(), 1);

    ::PostQuitMessage(0);
    unsigned char abyBuffer[10];
    EXPECT_EQ(serial.Read(abyBuffer, sizeof abyBuffer), -2);
    MSG msg{};
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

} // namespace
