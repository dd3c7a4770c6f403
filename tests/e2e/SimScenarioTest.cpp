// The program against the simulated instrument on a pseudo-terminal, driven by scripts.

#include "e2e/SimE2eFixture.h"

namespace {

using SimScenarioTest = SimE2eFixture;

} // namespace

TEST_F(SimScenarioTest, ReferenceUnitIsRefusedWithTheRefusedExitStatus)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    StartSim({"--fast", "--serial", "2013"});
    EXPECT_EQ(Run(ToConnectionPage() + "connect\nnext\nnext\n\n"), EXIT_REFUSED);
    EXPECT_TRUE(OutputHas("Unable to upgrade firmware.\nThis is a Golden System. Do not change it.\n")) << Output();
    EXPECT_TRUE(OutputHas("Getting System Configuration, Please Wait."));
    StopSim();
    EXPECT_EQ(ReadFile(StatePath("flash.bin")), "");   // nothing was loaded
}

TEST_F(SimScenarioTest, DetectionFinds115200AndThePageConnectsThere)
{
    WriteSetupAndImage("16.31", TestFirmwareBytes(256));
    StartSim({"--fast", "--rate", "115200"});
    EXPECT_EQ(Run(ToConnectionPage() + "detect\nback\n"), EXIT_CANCELLED);
    EXPECT_TRUE(OutputHas("Auto Detection in Progress...")) << Output();
    EXPECT_TRUE(OutputHas(", 9600, 8, None, 1")) << Output();
    EXPECT_TRUE(OutputHas("BAUD rate    [115200] 57600"));
    EXPECT_TRUE(OutputHas("Lamp: GREEN")) << Output();
    // The scripted "back" was left for the page prompt after the detection.
    EXPECT_TRUE(OutputHas("> back\n"));

    // A script that ends with "detect" has not pressed Cancel: the search still finds 115200.
    EXPECT_EQ(Run(ToConnectionPage() + "detect\n"), EXIT_CANCELLED);
    EXPECT_TRUE(OutputHas("Found: ")) << Output();
    EXPECT_TRUE(OutputHas("Lamp: GREEN")) << Output();
    EXPECT_FALSE(OutputHas("Detection cancelled."));
    StopSim();
}

TEST_F(SimScenarioTest, BadInputAtTheConnectionPageGetsAShortAnswer)
{
    WriteSetupAndImage("50.40", TestFirmwareBytes(256));   // no export notice
    StartSim({"--fast"});
    WriteWorkFile("plain.txt", "not a device\n");
    EXPECT_EQ(Run("next\nport 999\nport " + WorkDir() + "/plain.txt\nport /no/such/tty\nbaud 14400\nparity weird\n"
                  "stop 3\ndata 7\nconnect\nnext\nfrobnicate\n"),
              EXIT_CANCELLED);
    for (const char* pszText : {"The list has no port 999: ", "plain.txt is not a serial device.", "/no/such/tty: ",
                                "\"14400\" is not in the list", "Type parity and one of", "Type stop 1 or stop 2.",
                                "Only 8 data bits", "Choose a port first", "Next is available once the instrument",
                                "Unknown command \"frobnicate\""}) {
        EXPECT_TRUE(OutputHas(pszText)) << pszText << "\n" << Output();
    }
    StopSim();
}

TEST_F(SimScenarioTest, ClosingCommandsAnsweredLateStillEndInACompletedUpgrade)
{
    // A family-10 instrument that echoes each closing command at once and answers it late: each
    // line of the AF sequence with a prompt of its own, "CR1" and "CK" after a pause longer than
    // the quiet line (within the Comm Timeout, which the connection page's "CK" also has). The
    // read-back hears only its own listing.
    const std::vector<uint8_t> firmware = TestFirmwareBytes(256);
    WriteSetupAndImage("10.20", firmware);
    const std::vector<std::string> options{"--fast", "--firmware", "10.07", "--loaded-firmware", "10.20",
                                           "--answer-late", "AF=0", "--answer-late", "CR1=300", "--answer-late",
                                           "CK=300"};
    StartSim(options);
    StopSim();
    const std::string strNvramBefore = ReadFile(StatePath("nvram.txt"));

    StartSim(options);
    EXPECT_EQ(Run(ToConnectionPage() + "connect\nnext\nnext\nfinish\n"), EXIT_COMPLETED) << Output();
    EXPECT_TRUE(OutputHas("Firmware installation completed")) << Output();
    StopSim();
    EXPECT_EQ(ReadFile(StatePath("flash.bin")), FlashAsText(firmware));
    EXPECT_EQ(ReadFile(StatePath("nvram.txt")), strNvramBefore);
    EXPECT_NE(ReadFile(StatePath("state.txt")).find("firmware: 10.20"), std::string::npos)
        << ReadFile(StatePath("state.txt"));
}
