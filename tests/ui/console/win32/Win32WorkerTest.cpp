// The Windows side of a run of several ports: command lines that the system splits back into
// the arguments given, and COM names told apart before any port is opened.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "support/CScratchDirectory.h"
#include "support/CSimulatedPort.h"
#include "ui/console/PortIdentity.h"
#include "ui/console/QuoteCommandLineArgument.h"
#include "ui/console/SeveralPortsPlan.h"

namespace {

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

} // namespace
