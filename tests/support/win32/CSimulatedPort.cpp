#include "support/CSimulatedPort.h"

#include <cstdlib>
#include <fstream>

#include <windows.h>

#include "serial/win32/CWin32CommDeviceFactory.h"

namespace {

// Start-up of the host program and of its link; its end after a signal.
constexpr DWORD kStartMs = 10000;
constexpr DWORD kStopMs = 10000;
// How often the link is looked for while waiting.
constexpr DWORD kPollMs = 10;

std::string Environment(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr ? pszValue : "";
}

// The Windows name of a host path: wine shows the host's root as drive Z:.
std::string HostPathForWindows(const std::string& strHostPath)
{
    std::string strPath = "Z:" + strHostPath;
    for (char& ch : strPath) {
        if (ch == '/') ch = '\\';
    }
    return strPath;
}

// Whether the port's device is there: opened without access, as the port list looks. (The link
// itself cannot be looked at from here: a name ending in "comN" is the port, wherever it is.)
bool PortExists(int nPortNumber)
{
    const std::string strDevice = "\\\\.\\COM" + std::to_string(nPortNumber);
    HANDLE hDevice = ::CreateFileA(strDevice.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hDevice == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(hDevice);
    return true;
}

// Starts a host program; wine runs a program that is not a Windows executable as a host process.
bool StartHostProgram(const std::string& strCommandLine)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string strLine = strCommandLine;
    if (!::CreateProcessA(nullptr, strLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

// Waits until the port exists (or no longer does).
bool WaitFor(int nPortNumber, bool bExists, DWORD dwMs)
{
    const ULONGLONG tEnd = ::GetTickCount64() + dwMs;
    while (PortExists(nPortNumber) != bExists) {
        if (::GetTickCount64() > tEnd) return false;
        ::Sleep(kPollMs);
    }
    return true;
}

} // namespace

struct CSimulatedPort::CState {
    CWin32CommDeviceFactory factory;
    std::string strLink;      // host path of the dosdevices link
    std::string strPidFile;   // host path where the shell leaves the simulator's process id
    bool bRunning = false;
};

CSimulatedPort::CSimulatedPort(int nPortNumber) : m_nPortNumber(nPortNumber), m_pState(std::make_unique<CState>()) {}

CSimulatedPort::~CSimulatedPort() { Stop(); }

bool CSimulatedPort::Available(std::string& strWhyNot)
{
    if (Environment("FIRMLIFT_SIM").empty() || Environment("WINEPREFIX").empty()) {
        strWhyNot = "firmlift-sim is reached only under wine through tests/wine/run.sh";
        return false;
    }
    return true;
}

bool CSimulatedPort::Start(std::string& strError)
{
    if (!Available(strError)) return false;
    const std::string strPrefix = Environment("WINEPREFIX");
    m_pState->strLink = strPrefix + "/dosdevices/com" + std::to_string(m_nPortNumber);
    m_pState->strPidFile = strPrefix + "/firmlift-sim-com" + std::to_string(m_nPortNumber) + ".pid";
    ::DeleteFileA(HostPathForWindows(m_pState->strPidFile).c_str());

    // The shell notes its process id, which the simulator keeps by replacing it.
    const std::string strCommand = "/bin/sh -c \"echo $$ > '" + m_pState->strPidFile + "'; exec '" +
                                   Environment("FIRMLIFT_SIM") + "' --link '" + m_pState->strLink +
                                   "' > /dev/null\"";
    if (!StartHostProgram(strCommand)) {
        strError = "cannot start " + strCommand;
        return false;
    }
    m_pState->bRunning = true;
    if (!WaitFor(m_nPortNumber, true, kStartMs)) {
        strError = "firmlift-sim made no link " + m_pState->strLink;
        return false;
    }
    return true;
}

void CSimulatedPort::Stop()
{
    if (!m_pState->bRunning) return;
    m_pState->bRunning = false;
    std::ifstream pidFile(HostPathForWindows(m_pState->strPidFile));
    long nPid = 0;
    if (!(pidFile >> nPid) || nPid <= 0) return;
    pidFile.close();
    ::DeleteFileA(HostPathForWindows(m_pState->strPidFile).c_str());
    // The simulator removes its link as it ends; that is what the next test waits for.
    if (StartHostProgram("/bin/kill -TERM " + std::to_string(nPid))) WaitFor(m_nPortNumber, false, kStopMs);
}

CCommDeviceFactory& CSimulatedPort::Factory() { return m_pState->factory; }
