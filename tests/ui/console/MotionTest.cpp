// Signs of life while a stage waits on the instrument, in virtual time: off a terminal one line
// per stage and a progress line at least every 5 s; on a terminal a moving indicator with the
// elapsed time, in plain characters when colour is off (NO_COLOR governs colour, not motion).

#include <gtest/gtest.h>

#include <string>

#include "session/CRuntime.h"
#include "sim/CVirtualClock.h"
#include "support/CCapturedOutput.h"
#include "ui/console/BatchOptions.h"
#include "ui/console/CBatchUserInterface.h"
#include "ui/console/CCheckUserInterface.h"

namespace {

size_t Count(const std::string& strText, const std::string& strPart)
{
    size_t nCount = 0;
    for (size_t at = strText.find(strPart); at != std::string::npos; at = strText.find(strPart, at + 1)) ++nCount;
    return nCount;
}

// The user interface's events dispatched every 100 ms for nMs, as the port's waits do.
void WaitOn(CUserInterface& ui, CVirtualClock& clock, uint64_t nMs)
{
    for (uint64_t t = 0; t < nMs; t += 100) {
        ui.DispatchPendingEvents();
        clock.Advance(100);
    }
}

} // namespace

TEST(MotionTest, RunWithoutAPersonSaysEveryFiveSecondsThatAStageStillRuns)
{
    CVirtualClock clock(1000);
    BatchOptions options;
    CCapturedOutput output;
    CCapturedOutput errors;
    CBatchUserInterface ui(options, output.Output(), errors.Output());
    CRuntimeScope scope(&clock, nullptr, &ui);

    // 12 s of restore: its stage line, and a line at 5 and at 10 s; a stage that is over at
    // once has none.
    ui.BeginStage(STAGE_CONNECT);
    WaitOn(ui, clock, 1000);
    ui.BeginStage(STAGE_RESTORE);
    WaitOn(ui, clock, 12000);
    const std::string strErrors = errors.Text();
    EXPECT_EQ(Count(strErrors, "stage: "), 2u) << strErrors;
    EXPECT_EQ(Count(strErrors, "progress: "), 2u) << strErrors;
    EXPECT_NE(strErrors.find("stage: restore\nprogress: restore running, 5 s\nprogress: restore running, 10 s\n"),
              std::string::npos)
        << strErrors;
}

TEST(MotionTest, CheckAndRestoreShowMotionOnATerminalAndLinesOffOne)
{
    const struct {
        const char* pszWhat;
        bool bTerminal;
        bool bColour;
    } cases[] = {
        {"a terminal with colour", true, true},
        {"a terminal with NO_COLOR", true, false},
        {"no terminal", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        CVirtualClock clock(1000);
        CCapturedOutput errors(c.bTerminal, c.bColour);
        CCheckUserInterface ui(errors.Output());
        CRuntimeScope scope(&clock, nullptr, &ui);

        ui.SetActivityText("Restoring the calibration...\n");
        WaitOn(ui, clock, 11000);
        ui.EndMotion();
        const std::string strErrors = errors.Text();

        // The step's line once, whatever the output.
        EXPECT_EQ(Count(strErrors, "Restoring the calibration..."), 1u) << strErrors;
        if (c.bTerminal) {
            // The indicator moves and counts the seconds; without colour no escape sequence.
            EXPECT_NE(strErrors.find("  | working 0:00"), std::string::npos) << strErrors;
            EXPECT_NE(strErrors.find(" working 0:10"), std::string::npos) << strErrors;
            EXPECT_EQ(strErrors.find('\033') != std::string::npos, c.bColour) << strErrors;
            EXPECT_EQ(Count(strErrors, "still working"), 0u);
        } else {
            EXPECT_EQ(strErrors, "Restoring the calibration...\n  still working, 0:05\n  still working, 0:10\n");
        }
    }
}
