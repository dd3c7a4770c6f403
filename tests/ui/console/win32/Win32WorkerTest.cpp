// The Windows side of a run of several ports: command lines that the system splits back into
// the arguments given, COM names told apart before any port is opened, and a real worker (this
// test program started again) whose arguments arrive whole, whose output comes through its
// pipes, that takes a passed-on Ctrl-C as a quit request, and that is killed when it hangs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "ui/console/CConsoleSignals.h"
#include "ui/console/ConsoleStream.h"
#include "ui/console/WorkerProcess.h"

#include "support/CScratchDirectory.h"
#include "support/CSimulatedPort.h"
#include "ui/console/PortIdentity.h"
#include "ui/console/QuoteCommandLineArgument.h"
#include "ui/console/SeveralPortsPlan.h"

namespace {

// What this program does when started as a worker by the tests below: the variable names its
// part ("echo", "wait-for-quit" or "hang").
constexpr char kPartVariable[] = "FIRMLIFT_TEST_WORKER_PART";
// Arguments after this one are the worker's own, echoed back.
constexpr char kArgumentsFollow[] = "--worker-arguments";
// Longest a test waits for a worker before it counts the worker as lost (real time: a process).
constexpr ULONGLONG kWorkerGuardMs = 20000;
// The exit statuses of the worker's parts.
constexpr int kEchoStatus = 7;
constexpr int kQuitStatus = 3;

// A worker of the tests below, started with the part given, and what it wrote.
class CTestWorker {
public:
    CTestWorker(const char* pszPart, const std::vector<std::string>& args)
    {
        std::vector<std::string> all{"--gtest_filter=Win32WorkerChild.*", kArgumentsFollow};
        all.insert(all.end(), args.begin(), args.end());
        ::SetEnvironmentVariableA(kPartVariable, pszPart);
        std::string strError;
        m_pChannel = StartWorker(OwnProgramPath(nullptr), all, strError);
        ::SetEnvironmentVariableA(kPartVariable, nullptr);
        EXPECT_NE(m_pChannel, nullptr) << strError;
    }

    // Waits until the worker has written the text, or (strText empty) has ended.
    bool WaitFor(const std::string& strText)
    {
        const ULONGLONG tEnd = ::GetTickCount64() + kWorkerGuardMs;
        while (m_pChannel != nullptr && ::GetTickCount64() < tEnd) {
            m_pChannel->ReadAvailable(m_strOutput, m_strErrors);
            if (!strText.empty() && m_strOutput.find(strText) != std::string::npos) return true;
            if (strText.empty() && m_pChannel->HasEnded(m_nExitStatus, m_strHow)) return true;
            WaitForWorkers(250);
        }
        return false;
    }

    std::unique_ptr<CWorkerChannel> m_pChannel;
    std::string m_strOutput;
    std::string m_strErrors;
    int m_nExitStatus = -2;
    std::string m_strHow;
};

bool Plan(std::vector<std::string> args, SeveralPortsPlan& plan, std::string& strError)
{
    args.insert(args.begin(), "firmlift-console.exe");
    std::vector<const char*> argv;
    for (const std::string& strArg : args) argv.push_back(strArg.c_str());
    return PlanSeveralPorts(static_cast<int>(argv.size()), argv.data(), plan, strError);
}

TEST(Win32WorkerCommandLine, TheSystemSplitsItBackIntoTheSameArguments)
{
    const std::vector<std::wstring> args{
        L"--port", L"COM5", L"", L"C:\\My Files\\", L"say \"hi\"", L"a\\\\\"b c", L"\\\\", L"\"", L"tab\tend",
    };
    std::wstring strCommandLine = QuoteCommandLineArgument(std::wstring(L"C:\\Program Files\\firmlift-console.exe"));
    for (const std::wstring& strArg : args) strCommandLine += L' ' + QuoteCommandLineArgument(strArg);

    int nCount = 0;
    LPWSTR* pArgs = ::CommandLineToArgvW(strCommandLine.c_str(), &nCount);
    ASSERT_NE(pArgs, nullptr);
    std::vector<std::wstring> split(pArgs + 1, pArgs + nCount);
    const std::wstring strProgram = nCount > 0 ? pArgs[0] : L"";
    ::LocalFree(pArgs);
    EXPECT_EQ(strProgram, L"C:\\Program Files\\firmlift-console.exe");
    EXPECT_EQ(split, args);
}

TEST(Win32SeveralPortsPlan, AComNameInAnyCaseOrTheDeviceNamespaceIsOnePort)
{
    std::string strWhyNot;
    if (!CSimulatedPort::Available(strWhyNot)) GTEST_SKIP() << strWhyNot;
    CSimulatedPort first(8);
    CSimulatedPort second(9);
    ASSERT_TRUE(first.Start(strWhyNot)) << strWhyNot;
    ASSERT_TRUE(second.Start(strWhyNot)) << strWhyNot;

    // Two ports: each its own folder, named by its COM name, and a folder indeed (a folder
    // named COM8 would be the port itself).
    SeveralPortsPlan plan;
    std::string strError;
    ASSERT_TRUE(Plan({"--port", "COM8", "--port", "\\\\.\\com9", "--json"}, plan, strError)) << strError;
    ASSERT_EQ(plan.ports.size(), 2u);
    EXPECT_EQ(plan.ports[0].strFolder, "COM%38");
    EXPECT_EQ(plan.ports[1].strFolder, "COM%39");
    CScratchDirectory dir;
    for (const PortWork& port : plan.ports) {
        const std::string strFolder = dir.PathText() + "\\" + port.strFolder;
        std::string strReason;
        EXPECT_TRUE(MakePrivateFolder(strFolder, strReason)) << strFolder << ": " << strReason;
    }

    // One port under two names: refused before any is opened.
    for (const char* pszOther : {"COM8", "com8", "\\\\.\\COM8", "\\\\.\\com8"}) {
        SeveralPortsPlan twice;
        EXPECT_FALSE(Plan({"--port", "COM8", "--port", pszOther}, twice, strError)) << pszOther;
        EXPECT_NE(strError.find("the same port is given twice"), std::string::npos) << pszOther << ": " << strError;
    }
}

// The worker's side: skipped unless this program was started as a worker.
TEST(Win32WorkerChild, PlaysItsPart)
{
    const char* pszPart = std::getenv(kPartVariable);
    if (pszPart == nullptr) GTEST_SKIP() << "the part of a worker that the tests below start";
    const std::string strPart = pszPart;
    if (strPart == "echo") {
        // The arguments as the C runtime split the command line, one a line between brackets.
        bool bOwn = false;
        for (int i = 1; i < __argc; ++i) {
            if (bOwn) std::printf("argument [%s]\n", __argv[i]);
            bOwn |= std::string(__argv[i]) == kArgumentsFollow;
        }
        std::fputs("on standard error\n", stderr);
        std::fflush(nullptr);
        ::ExitProcess(kEchoStatus);
    }
    if (strPart == "wait-for-quit") {
        CConsoleSignals::Install();
        std::puts("waiting");
        std::fflush(nullptr);
        const ULONGLONG tEnd = ::GetTickCount64() + kWorkerGuardMs;
        while (!CConsoleSignals::QuitRequested() && ::GetTickCount64() < tEnd) ConsoleWaitForWake(1000);
        std::puts(CConsoleSignals::QuitRequested() ? "quit requested" : "no quit request");
        std::fflush(nullptr);
        ::ExitProcess(kQuitStatus);
    }
    if (strPart == "hang") {
        std::puts("hanging");
        std::fflush(nullptr);
        ::Sleep(static_cast<DWORD>(kWorkerGuardMs));
        ::ExitProcess(0);
    }
}

TEST(Win32WorkerProcess, ArgumentsArriveWholeAndOutputAndStatusComeBack)
{
    const std::vector<std::string> args{"", "a b", "say \"hi\"", "C:\\My Dir\\", "tail\\\\", "x\\\"y"};
    CTestWorker worker("echo", args);
    ASSERT_TRUE(worker.WaitFor("")) << worker.m_strOutput;
    EXPECT_EQ(worker.m_nExitStatus, kEchoStatus) << worker.m_strHow;
    std::string strExpected;
    for (const std::string& strArg : args) strExpected += "argument [" + strArg + "]\r\n";
    EXPECT_NE(worker.m_strOutput.find(strExpected), std::string::npos) << worker.m_strOutput;
    EXPECT_NE(worker.m_strErrors.find("on standard error"), std::string::npos) << worker.m_strErrors;
}

TEST(Win32WorkerProcess, PassedOnQuitRequestReachesTheWorkerAndAHungOneIsKilled)
{
    // Ctrl-C passed on: the worker's own handler takes it, and it ends as it chooses.
    CTestWorker waiting("wait-for-quit", {});
    ASSERT_TRUE(waiting.WaitFor("waiting")) << waiting.m_strOutput << waiting.m_strErrors;
    waiting.m_pChannel->Interrupt();
    ASSERT_TRUE(waiting.WaitFor("")) << waiting.m_strOutput;
    EXPECT_NE(waiting.m_strOutput.find("quit requested"), std::string::npos) << waiting.m_strOutput;
    EXPECT_EQ(waiting.m_nExitStatus, kQuitStatus);

    // A worker that hangs is gone once Kill returns, and ends as not by itself.
    CTestWorker hanging("hang", {});
    ASSERT_TRUE(hanging.WaitFor("hanging")) << hanging.m_strOutput << hanging.m_strErrors;
    const ULONGLONG tKill = ::GetTickCount64();
    hanging.m_pChannel->Kill();
    ASSERT_TRUE(hanging.WaitFor(""));
    EXPECT_LT(::GetTickCount64() - tKill, kWorkerGuardMs / 2);
    EXPECT_EQ(hanging.m_nExitStatus, -1);
    EXPECT_NE(hanging.m_strHow.find("exception 0x"), std::string::npos) << hanging.m_strHow;
}

} // namespace
