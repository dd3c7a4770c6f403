#include "ui/console/WorkerProcess.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

#include <windows.h>

#include "platform/SystemError.h"
#include "ui/console/QuoteCommandLineArgument.h"
#include "ui/console/win32/ConsoleWake.h"

// How a quit request reaches the workers. Every worker shares the supervisor's console (it is
// started without a console of its own or a detached one), so a console event can reach it. It
// is started in a process group of its own (CREATE_NEW_PROCESS_GROUP), and the system starts
// such a process with Ctrl-C ignored: the Ctrl-C typed on the console reaches the supervisor
// alone, as a terminal's Ctrl-C does on POSIX. The supervisor passes it on once to each worker
// as a Ctrl-Break sent to the worker's group (GenerateConsoleCtrlEvent sends Ctrl-C to no group
// but the caller's own), which the worker's console handler takes as the same quit request.
// Two events reach the workers directly, since the console sends them to every process on it:
// a Ctrl-Break typed on the keyboard and the console window's closing. The worker takes either
// as a quit request; a second request of one run changes nothing.
// A supervisor without a console (started with its output redirected and no console, as under a
// scheduler, or under wine without a terminal) can send no console event: it posts a quit
// message to the worker's main thread instead, which every wait of the worker takes as the
// same quit request (it looks at its thread's messages while it waits).

namespace {

// Bytes read from a pipe at a time.
constexpr DWORD kPipeReadChunk = 4096;
// What a reader holds for the supervisor before it stops reading: the pipe then fills and the
// worker waits on its writes, as with a pipe that nobody reads on POSIX.
constexpr size_t kMaxPendingBytes = 1024u * 1024u;
// The exit code a killed worker ends with (the system's code of a process ended from outside).
constexpr UINT kKilledExitCode = 0xC000013Au;
// Exit codes from here up are the system's codes of an exception that ended the process (an
// access violation is 0xC0000005), not a status the program returned.
constexpr DWORD kFirstExceptionCode = 0xC0000000u;
// The longest path the system gives for a module, in wide characters.
constexpr DWORD kMaxModulePath = 32768;

// Set by every reader when it took text or saw its pipe end; the supervisor's wait blocks on it.
// Auto-reset: a wait that it ends is followed by a look at every worker.
HANDLE ArrivalEvent()
{
    static const HANDLE hArrival = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return hArrival;
}

std::wstring Widen(const std::string& strText, UINT nCodePage)
{
    if (strText.empty()) return std::wstring();
    const int nLength = ::MultiByteToWideChar(nCodePage, 0, strText.data(), static_cast<int>(strText.size()), nullptr, 0);
    if (nLength <= 0) return std::wstring();
    std::wstring strWide(static_cast<size_t>(nLength), L'\0');
    ::MultiByteToWideChar(nCodePage, 0, strText.data(), static_cast<int>(strText.size()), strWide.data(), nLength);
    return strWide;
}

std::string Narrow(const std::wstring& strWide, UINT nCodePage)
{
    if (strWide.empty()) return std::string();
    const int nLength = ::WideCharToMultiByte(nCodePage, 0, strWide.data(), static_cast<int>(strWide.size()), nullptr, 0,
                                              nullptr, nullptr);
    if (nLength <= 0) return std::string();
    std::string strText(static_cast<size_t>(nLength), '\0');
    ::WideCharToMultiByte(nCodePage, 0, strWide.data(), static_cast<int>(strWide.size()), strText.data(), nLength,
                          nullptr, nullptr);
    return strText;
}

void CloseOwnHandle(HANDLE& hHandle)
{
    if (hHandle != nullptr && hHandle != INVALID_HANDLE_VALUE) ::CloseHandle(hHandle);
    hHandle = nullptr;
}

class CWin32WorkerProcess : public CWorkerChannel {
public:
    CWin32WorkerProcess(const PROCESS_INFORMATION& process, HANDLE hOutput, HANDLE hErrors)
        : m_hProcess(process.hProcess), m_dwProcessId(process.dwProcessId), m_dwThreadId(process.dwThreadId)
    {
        ::CloseHandle(process.hThread);
        m_streams[0].hPipe = hOutput;
        m_streams[1].hPipe = hErrors;
        for (Stream& stream : m_streams) stream.reader = std::thread([this, &stream] { ReadPipe(stream); });
    }
    ~CWin32WorkerProcess() override
    {
        if (::WaitForSingleObject(m_hProcess, 0) != WAIT_OBJECT_0) Kill();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bDiscard = true;
        }
        m_drained.notify_all();
        // The worker has ended, so its pipes have closed (it holds their writing ends alone)
        // and each reader returns.
        for (Stream& stream : m_streams) {
            if (stream.reader.joinable()) stream.reader.join();
            CloseOwnHandle(stream.hPipe);
        }
        CloseOwnHandle(m_hProcess);
    }
    CWin32WorkerProcess(const CWin32WorkerProcess&) = delete;
    CWin32WorkerProcess& operator=(const CWin32WorkerProcess&) = delete;

    void ReadAvailable(std::string& strOutput, std::string& strErrors) override
    {
        PostPendingQuit();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            strOutput += m_streams[0].strPending;
            strErrors += m_streams[1].strPending;
            for (Stream& stream : m_streams) stream.strPending.clear();
        }
        m_drained.notify_all();
    }

    bool HasEnded(int& nExitStatus, std::string& strHow) override
    {
        // Everything written is read first: a reader marks its pipe ended only once the worker
        // has ended too.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const Stream& stream : m_streams) {
                if (!stream.bEnded || !stream.strPending.empty()) return false;
            }
        }
        DWORD dwCode = 0;
        if (!::GetExitCodeProcess(m_hProcess, &dwCode) || dwCode == STILL_ACTIVE) {
            nExitStatus = -1;
            strHow = "its end could not be told";
        } else if (dwCode >= kFirstExceptionCode) {
            char szCode[16];
            std::snprintf(szCode, sizeof szCode, "0x%08lX", static_cast<unsigned long>(dwCode));
            nExitStatus = -1;
            strHow = std::string("exception ") + szCode;
        } else {
            nExitStatus = static_cast<int>(dwCode);
        }
        return true;
    }

    void Interrupt() override
    {
        if (::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, m_dwProcessId)) return;
        m_bQuitToPost = true;
        PostPendingQuit();
    }

    void Kill() override
    {
        if (::WaitForSingleObject(m_hProcess, 0) == WAIT_OBJECT_0) return;
        ::TerminateProcess(m_hProcess, kKilledExitCode);
        ::WaitForSingleObject(m_hProcess, INFINITE);
    }

private:
    // A thread gets its message queue when it first looks at its messages: until then a quit
    // message cannot be posted to it, and it is posted again at each look of the supervisor.
    void PostPendingQuit()
    {
        if (m_bQuitToPost && ::PostThreadMessageW(m_dwThreadId, WM_QUIT, 0, 0)) m_bQuitToPost = false;
    }

    struct Stream {
        HANDLE hPipe = nullptr;
        std::string strPending;   // read and not yet taken by the supervisor
        bool bEnded = false;      // the pipe has closed and the worker has ended
        std::thread reader;
    };

    // A reader's thread: blocks in the system until the worker writes, hands the text to the
    // supervisor and wakes its wait, until the pipe closes.
    void ReadPipe(Stream& stream)
    {
        char buffer[kPipeReadChunk];
        DWORD dwRead = 0;
        // ReadFile fails with ERROR_BROKEN_PIPE once the worker has ended.
        while (::ReadFile(stream.hPipe, buffer, sizeof buffer, &dwRead, nullptr)) {
            if (dwRead == 0) continue;   // a write of nothing
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_drained.wait(lock, [&] { return m_bDiscard || stream.strPending.size() < kMaxPendingBytes; });
                if (!m_bDiscard) stream.strPending.append(buffer, dwRead);
            }
            ::SetEvent(ArrivalEvent());
        }
        // The worker's end follows its pipes' closing at once; the supervisor is woken when
        // both have happened, so that it finds the end without looking again and again.
        ::WaitForSingleObject(m_hProcess, INFINITE);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            stream.bEnded = true;
        }
        ::SetEvent(ArrivalEvent());
    }

    HANDLE m_hProcess;
    DWORD m_dwProcessId;
    DWORD m_dwThreadId;                  // the worker's main thread
    bool m_bQuitToPost = false;          // a quit request waits for the thread's message queue
    std::mutex m_mutex;
    std::condition_variable m_drained;   // the supervisor took what a reader held
    bool m_bDiscard = false;             // the channel goes away: readers keep nothing more
    Stream m_streams[2];                 // standard output, standard error
};

// A pipe whose reading end stays here and whose writing end the worker inherits.
bool MakeWorkerPipe(HANDLE& hRead, HANDLE& hWrite)
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&hRead, &hWrite, &inheritable, 0)) return false;
    return ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0) != 0;
}

// The handles a worker inherits, and those alone: a handle this process made inheritable for
// another purpose (a file the C runtime opened) stays out of the worker.
class CInheritList {
public:
    explicit CInheritList(const HANDLE (&handles)[3])
    {
        for (size_t i = 0; i < 3; ++i) m_handles[i] = handles[i];
        SIZE_T nBytes = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &nBytes);
        if (nBytes > 0) m_pList = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(::HeapAlloc(::GetProcessHeap(), 0, nBytes));
        if (m_pList == nullptr || !::InitializeProcThreadAttributeList(m_pList, 1, 0, &nBytes)) return;
        m_bInitialised = true;
        m_bReady = ::UpdateProcThreadAttribute(m_pList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, m_handles,
                                               sizeof m_handles, nullptr, nullptr) != 0;
    }
    ~CInheritList()
    {
        if (m_bInitialised) ::DeleteProcThreadAttributeList(m_pList);
        if (m_pList != nullptr) ::HeapFree(::GetProcessHeap(), 0, m_pList);
    }
    CInheritList(const CInheritList&) = delete;
    CInheritList& operator=(const CInheritList&) = delete;

    // Null when the system took no list: the worker then inherits every inheritable handle.
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return m_bReady ? m_pList : nullptr; }

private:
    HANDLE m_handles[3] = {};
    LPPROC_THREAD_ATTRIBUTE_LIST m_pList = nullptr;
    bool m_bInitialised = false;
    bool m_bReady = false;
};

} // namespace

// The path comes from the system in wide characters and is handed on in UTF-8, so that a folder
// name outside the ANSI code page survives; StartWorker reads it back as UTF-8.
std::string OwnProgramPath(const char* pszArgv0)
{
    std::wstring strPath(MAX_PATH, L'\0');
    for (;;) {
        const DWORD dwLength = ::GetModuleFileNameW(nullptr, strPath.data(), static_cast<DWORD>(strPath.size()));
        if (dwLength == 0) break;
        if (dwLength < strPath.size()) {
            strPath.resize(dwLength);
            return Narrow(strPath, CP_UTF8);
        }
        if (strPath.size() >= kMaxModulePath) break;
        strPath.resize(strPath.size() * 2);
    }
    return pszArgv0 != nullptr ? pszArgv0 : "firmlift-console.exe";
}

// The arguments are UTF-8, as main took them from the wide command line, and reach the worker's
// main the same way.
std::unique_ptr<CWorkerChannel> StartWorker(const std::string& strProgram, const std::vector<std::string>& args,
                                            std::string& strError)
{
    // 1. Standard output and standard error each a pipe, standard input empty (the null device).
    HANDLE hOutputRead = nullptr;
    HANDLE hOutputWrite = nullptr;
    HANDLE hErrorsRead = nullptr;
    HANDLE hErrorsWrite = nullptr;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE hInput = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                  0, nullptr);
    const bool bPipes = hInput != INVALID_HANDLE_VALUE && MakeWorkerPipe(hOutputRead, hOutputWrite) &&
                        MakeWorkerPipe(hErrorsRead, hErrorsWrite);
    const auto closeAll = [&] {
        for (HANDLE* pHandle : {&hInput, &hOutputRead, &hOutputWrite, &hErrorsRead, &hErrorsWrite}) CloseOwnHandle(*pHandle);
    };
    if (!bPipes) {
        strError = "no pipe for the worker: " + SystemErrorText(::GetLastError());
        closeAll();
        return nullptr;
    }

    // 2. This program again, by its full path (no search, no shell), each argument quoted so
    //    that the worker's C runtime splits the command line back into the same vector. The
    //    program's own name is split by simpler rules (no escapes: up to the closing quote); a
    //    path holds no quote and does not end in a backslash, so the one quoting serves both.
    const std::wstring strWideProgram = Widen(strProgram, CP_UTF8);
    std::wstring strCommandLine = QuoteCommandLineArgument(strWideProgram);
    for (const std::string& strArg : args) strCommandLine += L' ' + QuoteCommandLineArgument(Widen(strArg, CP_UTF8));

    // 3. Started on this console, in a process group of its own (see the top of this file).
    const HANDLE inherited[3] = {hInput, hOutputWrite, hErrorsWrite};
    CInheritList inheritList(inherited);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = hInput;
    startup.StartupInfo.hStdOutput = hOutputWrite;
    startup.StartupInfo.hStdError = hErrorsWrite;
    startup.lpAttributeList = inheritList.List();
    DWORD dwFlags = CREATE_NEW_PROCESS_GROUP;
    if (startup.lpAttributeList != nullptr) dwFlags |= EXTENDED_STARTUPINFO_PRESENT;
    PROCESS_INFORMATION process{};
    const BOOL bStarted = ::CreateProcessW(strWideProgram.c_str(), strCommandLine.data(), nullptr, nullptr, TRUE,
                                           dwFlags, nullptr, nullptr, &startup.StartupInfo, &process);
    const DWORD dwStartError = ::GetLastError();
    // The worker holds the writing ends now: this process lets go of its own, so that the pipes
    // close when the worker ends.
    CloseOwnHandle(hInput);
    CloseOwnHandle(hOutputWrite);
    CloseOwnHandle(hErrorsWrite);
    if (!bStarted) {
        strError = "the worker " + strProgram + " could not be started: " + SystemErrorText(dwStartError);
        closeAll();
        return nullptr;
    }
    return std::make_unique<CWin32WorkerProcess>(process, hOutputRead, hErrorsRead);
}

void WaitForWorkers(uint32_t ms)
{
    // Ends early when a reader took text or saw its worker end, or a quit request came.
    const HANDLE hArrival = ArrivalEvent();
    const int nWaitMs = static_cast<int>(std::min<uint32_t>(ms, INT32_MAX));
    ConsoleWaitForHandles(hArrival != nullptr ? &hArrival : nullptr, hArrival != nullptr ? 1 : 0, nWaitMs);
}
