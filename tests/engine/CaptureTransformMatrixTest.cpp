// The matrix capture within the configuration run: the file byte for byte, the question about
// a file an interrupted upgrade left, and the refusal when no matrix can be kept.

#include <gtest/gtest.h>

#include "identification/ConfigurationFixture.h"

namespace {

// A left-over file of an earlier program, without the record of its instrument.
constexpr const char* kLeftOverQuestion =
    "A temporary instrument transformation data file from an incomplete upgrade was found.\n"
    "It was saved from the instrument with serial number 4471, on 2026-12-16 05:20 UTC.\n\n"
    "Use this data?\n    Yes if an upgrade just failed.\n    No  for a file with old data.\n";
// The owner file of data saved from the simulated instrument (serial number 4471).
constexpr const char* kOwnerOf4471 = "Serial Number=4471\nSaved=2026-12-16 05:20 UTC\n";
constexpr const char* kOldMatrix =
    "       1        2        3        4\n       5        6        7        8\n"
    "       9       10       11       12\n      13       14       15       16\n";

// A matrix listing with the given rows after the "Q14" line.
std::string MatrixListing(const std::string& strRows)
{
    return "\r\nBeam Width:   3.70 degrees\r\n\r\nInstrument Transformation Matrix (Down):    Q14:\r\n" + strRows +
           "Beam Angle Corrections Are Loaded.\r\n>";
}

// A row: 40 characters of scaled values, then the integers.
std::string Row(const std::string& strIntegers) { return std::string(40, ' ').replace(1, 6, "1.4615") + strIntegers + "\r\n"; }

constexpr const char* kSystemListing =
    "\r\n    Instrument S/N:  4471\r\n    CPU Firmware:  16.30 [0]\r\n"
    "   Boot Code Ver:  Required:  1.12   Actual:  1.12\r\n>";

} // namespace

TEST(CaptureTransformMatrix, FileHoldsFourRowsOfFourRightAlignedValues)
{
    CConfigurationWorld world;
    world.StartSim(SimOptions{});
    ASSERT_EQ(world.Run().strError, "");

    const std::string strFile = world.MatrixFile();
    EXPECT_EQ(strFile, "   23946   -23946        0        0\n"
                       "       0        0   -23946    23946\n"
                       "    4358     4358     4358     4358\n"
                       "   16935    16935   -16935   -16935\n");
    EXPECT_EQ(strFile.size(), 144u);
    // The listing was read to its prompt: nothing of it reaches the upgrade's first exchange.
    EXPECT_EQ(world.m_line.ScheduledCount(), 0u);
}

TEST(CaptureTransformMatrix, WideValueTakesTheWidthItNeeds)
{
    CConfigurationWorld world;
    SimOptions options;
    options.matrix[5] = -12345678;
    world.StartSim(options);
    ASSERT_EQ(world.Run().strError, "");

    const std::string strFile = world.MatrixFile();
    EXPECT_EQ(strFile.substr(36, 37), "       0 -12345678   -23946    23946\n");
    EXPECT_EQ(strFile.size(), 145u);
}

TEST(CaptureTransformMatrix, LeftOverFileIsKeptOnYesAndReplacedOnNo)
{
    for (const bool bYes : {true, false}) {
        SCOPED_TRACE(bYes ? "Yes" : "No");
        CConfigurationWorld world;
        world.m_tempDir.WriteFile("quorva_xform.tmp", kOldMatrix);
        world.m_tempDir.WriteFile("quorva_xform.tmp.id", kOwnerOf4471);
        world.m_ui.ScriptAnswers({bYes});
        SimOptions options;
        world.StartSim(options);
        ASSERT_EQ(world.Run().strError, "");

        EXPECT_EQ(world.m_ui.Questions(), std::vector<std::string>{kLeftOverQuestion});
        EXPECT_TRUE(world.Sent("PS3\n"));
        EXPECT_EQ(world.MatrixFile(), bYes ? kOldMatrix : CConfigurationWorld::ExpectedMatrixFile(options.matrix));
        // A declined file is set aside, never deleted.
        EXPECT_EQ(world.SetAsideFiles().size(), bYes ? 0u : 1u);
    }
}

TEST(CaptureTransformMatrix, NoAnswerToTheLeftOverQuestionEndsAsCancelledWithTheFileKept)
{
    // Ctrl-C or the end of a script at the question: the saved matrix is never replaced by the
    // one just read (which a failed upgrade may already have reset).
    CConfigurationWorld world;
    world.m_tempDir.WriteFile("quorva_xform.tmp", kOldMatrix);
    world.m_tempDir.WriteFile("quorva_xform.tmp.id", kOwnerOf4471);
    world.m_ui.ScriptNoAnswer();
    world.StartSim(SimOptions{});
    EXPECT_TRUE(world.Run().bEnded);
    EXPECT_EQ(world.m_ui.ExitStatus(), EXIT_CANCELLED);
    EXPECT_EQ(world.MatrixFile(), kOldMatrix);
    EXPECT_TRUE(world.SetAsideFiles().empty());
}

TEST(CaptureTransformMatrix, LeftOverFileOfAnotherOrUnrecordedInstrumentIsNeverTakenInPlaceOfItsOwn)
{
    // A file of another instrument, or one an earlier version left without its owner: never
    // offered while the instrument's own matrix can be read; set aside (never deleted) and the
    // matrix just read saved in its place.
    const struct {
        const char* pszOwner;
        const char* pszSetAsideAs;
    } cases[] = {{"Serial Number=5000\nSaved=2026-12-16 05:20 UTC\n", "quorva_xform.tmp.sn5000"},
                 {"", "quorva_xform.tmp.kept-"}};
    for (const auto& c : cases) {
        const char* pszOwner = c.pszOwner;
        SCOPED_TRACE(c.pszSetAsideAs);
        CConfigurationWorld world;
        world.m_tempDir.WriteFile("quorva_xform.tmp", kOldMatrix);
        if (*pszOwner != '\0') world.m_tempDir.WriteFile("quorva_xform.tmp.id", pszOwner);
        world.m_ui.ScriptAnswers({true});
        SimOptions options;
        world.StartSim(options);
        ASSERT_EQ(world.Run().strError, "");
        EXPECT_TRUE(world.m_ui.Questions().empty());
        EXPECT_EQ(world.MatrixFile(), CConfigurationWorld::ExpectedMatrixFile(options.matrix));
        const std::vector<std::string> aside = world.m_tempDir.DataNamesStartingWith(c.pszSetAsideAs);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(CConfigurationWorld::ReadFile(world.m_tempDir / aside[0]), kOldMatrix);
    }
}

TEST(CaptureTransformMatrix, RowThatCannotBeReadRefusesTheUpgradeUnlessALeftOverFileIsTaken)
{
    const struct {
        const char* pszName;
        std::string strListing;
    } cases[] = {
        {"three numbers", MatrixListing(Row("1 2 3 4") + Row("1 2 3") + Row("1 2 3 4") + Row("1 2 3 4"))},
        {"row of 40 characters", MatrixListing(Row("1 2 3 4") + std::string(40, ' ') + "\r\n" + Row("1 2 3 4") + Row("1 2 3 4"))},
        {"value beyond 32 bits", MatrixListing(Row("1 2 3 4") + Row("1 2 3 2147483648") + Row("1 2 3 4") + Row("1 2 3 4"))},
        {"listing ends after two rows", MatrixListing(Row("1 2 3 4") + Row("1 2 3 4"))},
        {"no Q14 line", "\r\nBeam Width:   3.70 degrees\r\n>"},
        {"endless listing without Q14", [] {
             std::string str;
             for (int i = 0; i < 100; ++i) str += "Beam Directional Matrix (Down):\r\n";
             return str;
         }()},
    };
    // Without a left-over file; with one the user takes; with one the user declines.
    const struct {
        const char* pszName;
        bool bLeftOver;
        bool bTake;
    } files[] = {{"no file", false, false}, {"left-over file taken", true, true}, {"left-over file declined", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        for (const auto& f : files) {
            SCOPED_TRACE(f.pszName);
            CConfigurationWorld world;
            world.Target("16.31", "1.12");
            world.m_scripted.m_strSystemListing = kSystemListing;
            world.m_scripted.m_strMatrixListing = c.strListing;
            world.StartScripted();
            if (f.bLeftOver) {
                world.m_tempDir.WriteFile("quorva_xform.tmp", kOldMatrix);
                world.m_tempDir.WriteFile("quorva_xform.tmp.id", kOwnerOf4471);
            }
            world.m_ui.ScriptAnswers({f.bTake});
            const uint64_t tStart = world.Now();
            const CConfigurationWorld::RunOutcome outcome = world.Run();

            // The download would reset the matrix: with no matrix to restore, nothing is loaded.
            const bool bGoesOn = f.bLeftOver && f.bTake;
            EXPECT_EQ(outcome.bEnded, !bGoesOn);
            EXPECT_EQ(outcome.strError, bGoesOn ? "" : "Unable to upgrade firmware.\nInstaller could not read the "
                                                       "transformation matrix\nfrom the PS3 command.\n");
            EXPECT_EQ(world.m_ui.Questions(), f.bLeftOver ? std::vector<std::string>{kLeftOverQuestion}
                                                          : std::vector<std::string>{});
            // An older file stays as it was: taken, or set aside when declined.
            EXPECT_EQ(world.MatrixFile(), bGoesOn ? kOldMatrix : "");
            EXPECT_EQ(world.SetAsideFiles().size(), f.bLeftOver && !f.bTake ? 1u : 0u);
            EXPECT_LT(world.Now() - tStart, 60000u);
        }
    }
    // The scripted rows themselves are read when they are whole, also with blank lines before
    // and between them and with bare line feeds as line ends.
    const std::string strRows = Row("1 2 3 4") + Row("-5 6 7 8") + Row("9 10 11 12") + Row("13 14 15 16");
    std::string strLineFeeds = "\r\n" + strRows;
    for (size_t n = strLineFeeds.find("\r\n"); n != std::string::npos; n = strLineFeeds.find("\r\n")) {
        strLineFeeds.replace(n, 2, "\n");
    }
    for (const std::string& strMatrixRows : {strRows, "\r\n" + Row("1 2 3 4") + "\r\n" + Row("-5 6 7 8") +
                                                          Row("9 10 11 12") + "\r\n\r\n" + Row("13 14 15 16"),
                                             strLineFeeds}) {
        CConfigurationWorld world;
        world.m_scripted.m_strSystemListing = kSystemListing;
        world.m_scripted.m_strMatrixListing = MatrixListing(strMatrixRows);
        world.StartScripted();
        ASSERT_EQ(world.Run().strError, "");
        EXPECT_EQ(world.MatrixFile(), "       1        2        3        4\n"
                                      "      -5        6        7        8\n"
                                      "       9       10       11       12\n"
                                      "      13       14       15       16\n")
            << strMatrixRows;
    }
}
