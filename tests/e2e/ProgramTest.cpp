// The program as a user starts it: arguments, scripted input, the terminal.

#include "e2e/E2eFixture.h"

namespace {

constexpr const char* kSetup16 = "[Setup]\nUnit=Keelmark\nVersion=16.31\nBootVersion=1.12\nFile=os.a0\n"
                                 "Default Rate=9600\n";

using ProgramTest = E2eFixture;

} // namespace

TEST_F(ProgramTest, HelpVersionAndUsageErrors)
{
    EXPECT_EQ(Run("", {}, {"--help"}), 0);
    for (const char* pszText : {"next", "back", "cancel", "finish", "readme", "port N | port PATH", "baud RATE",
                                "parity none|even|odd|mark|space", "connect", "detect", "quorva_flash.tmp",
                                ".local/state/firmlift"}) {
        EXPECT_TRUE(OutputHas(pszText)) << pszText;
    }
    EXPECT_EQ(Run("", {}, {"--version"}), 0);
    EXPECT_TRUE(OutputHas("Firmlift 1.")) << Output();

    const std::vector<std::vector<std::string>> bad{{"-x"}, {"--help", "more"}, {"setup.ini"}, {"--Version"}};
    for (const auto& args : bad) {
        EXPECT_EQ(Run("", {}, args), 2) << args[0];
        EXPECT_TRUE(OutputHas("Usage: firmlift")) << args[0];
    }
}

TEST_F(ProgramTest, ScriptEndsAsCancelledAtTheEndOfInput)
{
    WriteWorkFile("setup.ini", kSetup16);
    EXPECT_EQ(Run("\nbogus\nb\nNe\n"), EXIT_CANCELLED);
    EXPECT_TRUE(OutputHas("Welcome to the Firmlift Upgrade Utility ")) << Output();
    EXPECT_TRUE(OutputHas("Keelmark Firmware Version 16.31"));
    EXPECT_TRUE(OutputHas("\nPlease turn on the Keelmark \nand connect the serial cable to your PC \n")) << Output();
    EXPECT_TRUE(OutputHas("Unknown command \"bogus\""));
    EXPECT_TRUE(OutputHas("Back is not available on this page."));
    EXPECT_TRUE(OutputHas("Acoustic Doppler Current Profilers, with this version of firmware \n"));
    EXPECT_EQ(Output().find('\033'), std::string::npos);   // no colour off a terminal
}

TEST_F(ProgramTest, ReadMeGoesThroughThePagerWithoutTakingScriptLines)
{
    WriteWorkFile("setup.ini", "[Setup]\nVersion=50.40\n");   // no export notice
    WriteWorkFile("README.TXT", "Release notes of this firmware\n");
    EXPECT_EQ(Run("readme\ncancel\n", {{"PAGER", "cat"}}), EXIT_CANCELLED);
    EXPECT_TRUE(OutputHas("Release notes of this firmware")) << Output();
    EXPECT_TRUE(OutputHas("> cancel"));
    EXPECT_FALSE(OutputHas("Acoustic Doppler"));
}

TEST_F(ProgramTest, TerminalGetsColourUnlessNoColorAndCtrlCEndsTheWizard)
{
    WriteWorkFile("setup.ini", kSetup16);
    for (bool bNoColor : {false, true}) {
        CFirmliftProcess process;
        std::map<std::string, std::string> extras;
        if (bNoColor) extras["NO_COLOR"] = "1";
        ASSERT_TRUE(process.StartOnTerminal(WorkDir(), FirmliftEnvironment(HomeDir(), extras)));
        ASSERT_TRUE(process.WaitFor("> ", 10000)) << process.Output();
        process.Type("next\r");
        ASSERT_TRUE(process.WaitFor("Export License", 10000)) << process.Output();
        ASSERT_TRUE(process.WaitFor("> ", 10000));
        process.Type("\x03");
        EXPECT_EQ(process.WaitForExit(10000), EXIT_CANCELLED) << process.Output();
        EXPECT_EQ(process.Output().find('\033') == std::string::npos, bNoColor) << process.Output();
    }
}

TEST_F(ProgramTest, ClosedTerminalEndsTheWizardCleanly)
{
    WriteWorkFile("setup.ini", kSetup16);
    CFirmliftProcess process;
    ASSERT_TRUE(process.StartOnTerminal(WorkDir(), FirmliftEnvironment(HomeDir())));
    ASSERT_TRUE(process.WaitFor("> ", 10000)) << process.Output();
    process.HangUp();
    EXPECT_EQ(process.WaitForExit(10000), EXIT_CANCELLED);
}
