// The console program's help names the command it was started by.

#include <gtest/gtest.h>

#include "app/console/ProgramName.h"

// Derives the command's name from argv[0] and puts it into the help text. ProgramBaseName cuts the
// folder at either kind of slash and an .exe ending in any case, and falls back to "firmlift" when
// no name is left. WithProgramName then replaces the command word with such a name.
TEST(ProgramName, BaseNameOfArgv0WithoutFolderOrExeSuffix)
{
    const struct {
        const char* pszArgv0;
        const char* pszName;
    } cases[] = {
        {"firmlift", "firmlift"},
        {"/usr/local/bin/firmlift", "firmlift"},
        {"C:\\Tools\\Firmlift\\firmlift-console.exe", "firmlift-console"},
        {"Z:/release/firmlift-console.EXE", "firmlift-console"},
        {"firmlift-console", "firmlift-console"},
        {".exe", ".exe"},          // nothing before the suffix: kept as it stands
        {"C:\\Tools\\", "firmlift"},
        {"", "firmlift"},
        {nullptr, "firmlift"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramBaseName(c.pszArgv0), c.pszName) << (c.pszArgv0 ? c.pszArgv0 : "null");
}

// A word is renamed when a blank or the end of the text follows. The dot in firmlift.log, the dash
// in firmlift-sim and the capital in Firmlift each prevent it.
TEST(ProgramName, OnlyTheCommandWordIsRenamed)
{
    const std::string strHelp = "Usage: firmlift [--log FILE] [--help | --version]\n"
                                "       firmlift --list-ports\n"
                                "Firmlift keeps firmlift.log; firmlift-sim is the simulated instrument.\n"
                                "firmlift";
    EXPECT_EQ(WithProgramName(strHelp, "firmlift-console"),
              "Usage: firmlift-console [--log FILE] [--help | --version]\n"
              "       firmlift-console --list-ports\n"
              "Firmlift keeps firmlift.log; firmlift-sim is the simulated instrument.\n"
              "firmlift-console");
    EXPECT_EQ(WithProgramName(strHelp, "firmlift"), strHelp);
}
