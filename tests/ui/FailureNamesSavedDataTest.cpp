// A failure names the saved calibration's files unless the message already lists them; with no
// file there, or no session, the message stays as it is.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/SavedDataKept.h"
#include "session/CFirmliftApp.h"
#include "session/CRuntime.h"
#include "session/CSilentUserInterface.h"
#include "support/CScratchDirectory.h"
#include "support/CTestPlatformServices.h"
#include "ui/FailureNamesSavedData.h"

TEST(FailureNamesSavedDataTest, TheFilesAreNamedOnceAndOnlyWhenThere)
{
    EXPECT_EQ(FailureNamingSavedData("Upgrade aborted"), "Upgrade aborted");   // no session

    CTestPlatformServices platform;
    CRuntimeScope scope(nullptr, nullptr, nullptr, &platform);
    CScratchDirectory dir;
    CFirmliftApp app;
    app.m_strCalFilePath = dir.PathText() + "/quorva_flash.tmp";
    app.m_strXformFilePath = dir.PathText() + "/quorva_xform.tmp";
    EXPECT_EQ(FailureNamingSavedData("Upgrade aborted\n"), "Upgrade aborted\n");   // nothing saved

    std::ofstream(app.m_strCalFilePath) << "15 0102\n";
    // The files, then the step that writes them back.
    const std::string strKept = std::string(kSavedDataKeptHeading) + "    " + app.m_strCalFilePath + "\n" +
                                "Cycle the ADCP's power, run Firmlift again and answer y when it offers these saved "
                                "data.\n";
    const struct {
        const char* pszMessage;
        std::string strShown;
    } cases[] = {
        {"Invalid response received from ADCP:\nResponse Timeout\n\nUpgrade aborted\n",
         "Invalid response received from ADCP:\nResponse Timeout\n\nUpgrade aborted\n\n" + strKept},
        // Another "kept in" is no list of the saved files.
        {"The calibration cannot be kept in the archive: disk full.",
         "The calibration cannot be kept in the archive: disk full.\n\n" + strKept},
    };
    for (const auto& c : cases) EXPECT_EQ(FailureNamingSavedData(c.pszMessage), c.strShown) << c.pszMessage;

    const std::string strListed = "The matrix may not have been restored.\n" + SavedDataKeptText() + "Run again.";
    EXPECT_EQ(FailureNamingSavedData(strListed), strListed);

    // Without a person to answer, the next run is told by its option.
    class CUnattended : public CSilentUserInterface {
    public:
        bool IsUnattended() const override { return true; }
    } unattended;
    CRuntimeScope unattendedScope(nullptr, nullptr, &unattended);
    EXPECT_EQ(FailureNamingSavedData("Upgrade aborted"),
              "Upgrade aborted\n\n" + SavedDataKeptText() +
                  "Cycle the ADCP's power and run again with --use-saved: the run writes these saved data back.\n");
}
