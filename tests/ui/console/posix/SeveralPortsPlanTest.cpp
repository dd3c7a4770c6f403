// The command line of a run of several ports: the ports split from the options they share,
// each worker's own command line and folder, and everything refused before any port is opened
// (a port given twice under any of its names above all). The character devices /dev/null,
// /dev/zero and /dev/full stand in for serial ports: nothing here opens one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/CScratchDirectory.h"
#include "ui/console/SeveralPortsPlan.h"

namespace {

bool Plan(std::vector<std::string> args, SeveralPortsPlan& plan, std::string& strError)
{
    args.insert(args.begin(), "firmlift");
    std::vector<const char*> argv;
    for (const std::string& strArg : args) argv.push_back(strArg.c_str());
    return PlanSeveralPorts(static_cast<int>(argv.size()), argv.data(), plan, strError);
}

} // namespace

TEST(SeveralPortsPlan, PortsAreSplitFromTheSharedOptionsAndEachWorkerGetsItsOwnFolder)
{
    // A link the user names a port by names its folder: the device behind it may change.
    CScratchDirectory dir;
    const std::string strLink = dir / "ttyADCP";
    std::filesystem::create_symlink("/dev/full", strLink);
    SeveralPortsPlan plan;
    std::string strError;
    ASSERT_TRUE(Plan({"--baud", "19200", "--port", "/dev/null", "--json", "--port=/dev/zero", "--use-saved",
                      "--port", strLink},
                     plan, strError))
        << strError;

    ASSERT_EQ(plan.ports.size(), 3u);
    EXPECT_EQ(plan.ports[0].strTyped, "/dev/null");
    EXPECT_EQ(plan.ports[1].strTyped, "/dev/zero");
    EXPECT_EQ(plan.ports[0].strFolder, "null");
    EXPECT_EQ(plan.ports[2].strFolder, PortFolderName(strLink));
    EXPECT_EQ(plan.ports[2].strFolder.find('/'), std::string::npos);
    EXPECT_TRUE(plan.bJson);
    EXPECT_EQ(plan.sharedArgs, (std::vector<std::string>{"--baud", "19200", "--use-saved"}));
    EXPECT_EQ(plan.shared.eSavedData, SAVED_DATA_TAKE);

    // Each worker: the shared options, its port, --json, its folder; a named log becomes one per port.
    EXPECT_EQ(WorkerArguments(plan, plan.ports[1], "/state/ports/zero", "run.log"),
              (std::vector<std::string>{"--baud", "19200", "--use-saved", "--port", "/dev/zero", "--json",
                                        "--temp-dir", "/state/ports/zero", "--log", "run.log.zero"}));
    EXPECT_EQ(WorkerArguments(plan, plan.ports[0], "/state/ports/null", ""),
              (std::vector<std::string>{"--baud", "19200", "--use-saved", "--port", "/dev/null", "--json",
                                        "--temp-dir", "/state/ports/null"}));
}

TEST(SeveralPortsPlan, WrongCommandLinesAreRefusedBeforeAnyPortIsOpened)
{
    CScratchDirectory dir;
    const std::string strLink = dir / "ttyADCP";
    std::filesystem::create_symlink("/dev/null", strLink);
    const std::string strFile = dir.WriteFile("notes.txt", "not a port\n");
    std::vector<std::string> manyPorts;
    for (size_t i = 0; i <= kMaxPortsAtOnce; ++i) manyPorts.insert(manyPorts.end(), {"--port", "/dev/null"});

    const struct {
        const char* pszWhat;
        std::vector<std::string> args;
        std::string strExpected;   // in the message
    } kCases[] = {
        {"one path twice", {"--port", "/dev/null", "--port", "/dev/zero", "--port", "/dev/null"},
         "the same port is given twice: /dev/null"},
        {"a link and the device it leads to", {"--port", strLink, "--port", "/dev/null"},
         "the same port is given twice: " + strLink + " and /dev/null are both /dev/null"},
        {"a port without its device", {"--port", "/dev/null", "--port"}, "--port needs a value"},
        {"one folder for every port", {"--port", "/dev/null", "--port", "/dev/zero", "--temp-dir", "/tmp/x"},
         "--temp-dir goes with one port only"},
        {"a shared option that is wrong", {"--port", "/dev/null", "--port", "/dev/zero", "--baud", "1234"},
         "--baud \"1234\": the rate must be one of"},
        {"a file that is no port", {"--port", "/dev/null", "--port", strFile}, strFile + " is not a serial device"},
        {"more ports than a run takes", manyPorts, "too many ports"},
    };
    for (const auto& test : kCases) {
        SeveralPortsPlan plan;
        std::string strError;
        EXPECT_FALSE(Plan(test.args, plan, strError)) << test.pszWhat;
        EXPECT_NE(strError.find(test.strExpected), std::string::npos) << test.pszWhat << ": " << strError;
    }
}

TEST(SeveralPortsPlan, FolderNamesStayInsideTheirParentAndNeverCoincide)
{
    const struct {
        const char* pszStableName;
        const char* pszFolder;
    } kCases[] = {
        {"ttyUSB0", "ttyUSB0"},
        {"usb-FTDI_FT232R_USB_UART_A10K-if00-port0", "usb-FTDI_FT232R_USB_UART_A10K-if00-port0"},
        {"pts/3", "pts+3"},
        {"a+b", "a%2Bb"},              // not the folder of "a/b"
        {"..", "%2E."},                // never the parent folder
        {".hidden", "%2Ehidden"},
        {"COM 5%", "COM%205%25"},
        {"COM5", "COM%35"},            // a Windows device's name opens the device, not a folder
        {"com0.x", "com%30.x"},
        {"NUL", "NU%4C"},
        {"null", "null"},              // /dev/null: no device name of Windows
        {"COM12", "COM12"},
        {"LPT", "LPT"},
    };
    for (const auto& test : kCases) EXPECT_EQ(PortFolderName(test.pszStableName), test.pszFolder) << test.pszStableName;
    // A name too long for a folder keeps its end, which tells ports apart.
    const std::string strLong = std::string(300, 'a') + "ttyUSB7";
    EXPECT_EQ(PortFolderName(strLong), strLong.substr(strLong.size() - kMaxPortFolderName));
}
