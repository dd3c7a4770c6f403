// The program as a user starts it: arguments, scripted input, the terminal.

#include "e2e/E2eFixture.h"
#include "e2e/SRecordImage.h"

namespace {

// Starts the program as a user would and checks its exit status and what it printed. Tests that
// reach the wizard write setup.ini and the image into the work folder first, because the program
// checks both before its first page. From there a session is either a script handed over whole,
// which ends when its lines run out, or keys typed on a terminal, where each key waits for the
// prompt or page it answers.
constexpr const char* kSetup16 = "[Setup]\nUnit=Keelmark\nVersion=16.31\nBootVersion=1.12\nFile=os.a0\n"
                                 "Default Rate=9600\n";

class ProgramTest : public E2eFixture {
protected:
    // The image setup.ini names (os.a0 in kSetup16, and when it names none).
    void WriteImage() { WriteWorkFile("os.a0", MakeSRecordImage(0x10000, TestFirmwareBytes(256))); }
};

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

    // An unknown option, an extra word after a valid option, a bare file name and an option in the
    // wrong case must each give status 2 and a pointer to --help, not the whole usage text.
    const std::vector<std::vector<std::string>> bad{{"-x"}, {"--help", "more"}, {"setup.ini"}, {"--Version"}};
    for (const auto& args : bad) {
        EXPECT_EQ(Run("", {}, args), 2) << args[0];
        EXPECT_TRUE(OutputHas("firmlift: see firmlift --help")) << args[0];
        EXPECT_FALSE(OutputHas("Usage:")) << args[0];
    }
}

TEST_F(ProgramTest, ScriptEndsAsCancelledAtTheEndOfInput)
{
    WriteWorkFile("setup.ini", kSetup16);
    WriteImage();
    // No line of this script cancels: EXIT_CANCELLED has to come from the input running out, and
    // the wrong commands before that must not end the run.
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
    WriteImage();
    WriteWorkFile("README.TXT", "Release notes of this firmware\n");
    // With cat as the pager the text is shown without waiting for a key. Finding "> cancel" in the
    // output shows that the second script line reached the wizard's prompt and was not swallowed
    // by the pager.
    EXPECT_EQ(Run("readme\ncancel\n", {{"PAGER", "cat"}}), EXIT_CANCELLED);
    EXPECT_TRUE(OutputHas("Release notes of this firmware")) << Output();
    EXPECT_TRUE(OutputHas("> cancel"));
    EXPECT_FALSE(OutputHas("Acoustic Doppler"));
}

TEST_F(ProgramTest, TerminalGetsColourUnlessNoColorAndCtrlCEndsTheWizard)
{
    WriteWorkFile("setup.ini", kSetup16);
    WriteImage();
    for (bool bNoColor : {false, true}) {
        CFirmliftProcess process;
        std::map<std::string, std::string> extras;
        if (bNoColor) extras["NO_COLOR"] = "1";
        ASSERT_TRUE(process.StartOnTerminal(WorkDir(), FirmliftEnvironment(HomeDir(), extras)));
        ASSERT_TRUE(process.WaitFor("> ", 10000)) << process.Output();
        process.Type("next\r");
        ASSERT_TRUE(process.WaitFor("Export License", 10000)) << process.Output();
        ASSERT_TRUE(process.WaitFor("> ", 10000));
        // The byte a terminal sends for Ctrl+C. It is typed only after the second page has
        // appeared, so the wizard is interrupted midway and not while starting.
        process.Type("\x03");
        EXPECT_EQ(process.WaitForExit(10000), EXIT_CANCELLED) << process.Output();
        // One comparison covers both passes: with NO_COLOR there must be no escape character at
        // all, and without it at least one.
        EXPECT_EQ(process.Output().find('\033') == std::string::npos, bNoColor) << process.Output();
    }
}

TEST_F(ProgramTest, ClosedTerminalEndsTheWizardCleanly)
{
    WriteWorkFile("setup.ini", kSetup16);
    WriteImage();
    CFirmliftProcess process;
    ASSERT_TRUE(process.StartOnTerminal(WorkDir(), FirmliftEnvironment(HomeDir())));
    ASSERT_TRUE(process.WaitFor("> ", 10000)) << process.Output();
    process.HangUp();
    EXPECT_EQ(process.WaitForExit(10000), EXIT_CANCELLED);
}

TEST_F(ProgramTest, SetupOrImageThatCannotBeUsedEndsWithStatus5BeforeTheWizard)
{
    std::string strImage = MakeSRecordImage(0x10000, TestFirmwareBytes(256));
    std::string strChanged = strImage;
    const size_t nLine3 = strChanged.find("S2", strChanged.find("S2") + 2);   // the second data line
    // Offset 20 lies past the type (2 characters), count (2) and address (6), so it is the first
    // digit of the sixth data byte. The new digit always differs and is still valid hex, which
    // leaves the checksum as the only fault.
    char& cDigit = strChanged[nLine3 + 20];
    cDigit = cDigit == '0' ? '1' : '0';
    const struct {
        const char* pszWhat;
        const char* pszSetup;   // null: no setup.ini
        std::string strImage;   // empty: no image
        std::string strFault;   // after the working directory and "/"
    } cases[] = {
        {"no setup.ini", nullptr, strImage, "setup.ini was not found."},
        {"no Version: named as missing, not by a value never written", "[Setup]\nFile=os.a0\nDefault Rate=9600\n",
         strImage, "setup.ini has no \"Version\" key in its [Setup] section."},
        {"a digit of the image changed", kSetup16, strChanged, "os.a0 cannot be loaded.\nLine 3: checksum "},
        {"the image ends after a data line", kSetup16, strImage.substr(0, strImage.rfind("S8")),
         "os.a0 cannot be loaded.\nIt ends after line 9 without an end record (S5, S8 or S9)"},
        {"no image", kSetup16, "", "os.a0 cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The cases share one work folder, so files of the case before must go first, or "no
        // setup.ini" and "no image" would find them. Removing a file that is not there is no
        // error.
        std::filesystem::remove(WorkDir() + "/setup.ini");
        std::filesystem::remove(WorkDir() + "/os.a0");
        if (c.pszSetup != nullptr) WriteWorkFile("setup.ini", c.pszSetup);
        if (!c.strImage.empty()) WriteWorkFile("os.a0", c.strImage);
        EXPECT_EQ(Run("next\nnext\n"), EXIT_BAD_SETUP) << Output();
        EXPECT_TRUE(OutputHas(WorkDir() + "/" + c.strFault)) << Output();
        EXPECT_TRUE(OutputHas("Nothing has been sent to the instrument.")) << Output();
        EXPECT_FALSE(OutputHas("Welcome to the Firmlift Upgrade Utility")) << Output();
    }
}
