// The working page's stage line and the reason the window cannot be closed during the download.

#include <gtest/gtest.h>

#include "ui/StageText.h"

TEST(StageText, EveryStageHasItsOwnNameAndTheLineCountsWholeSeconds)
{
    std::vector<std::string> names;
    for (RunStage eStage : {STAGE_CONNECT, STAGE_IDENTIFY, STAGE_BACKUP, STAGE_DOWNLOAD, STAGE_RESTORE, STAGE_VERIFY,
                            STAGE_SETTINGS}) {
        const std::string strName = StageTitle(eStage);
        EXPECT_FALSE(strName.empty());
        for (const std::string& strOther : names) EXPECT_NE(strName, strOther);
        names.push_back(strName);
    }
    const struct {
        uint64_t nElapsedMs;
        const char* pszLine;
    } cases[] = {
        {0, "Saving the calibration ... 0 s"},
        {999, "Saving the calibration ... 0 s"},
        {1000, "Saving the calibration ... 1 s"},
        {12500, "Saving the calibration ... 12 s"},
    };
    for (const auto& c : cases) EXPECT_EQ(StageLine(StageTitle(STAGE_BACKUP), c.nElapsedMs), c.pszLine) << c.nElapsedMs;
}

TEST(StageText, DownloadCannotStopSaysTheSecondsLeftAtThePaceSoFar)
{
    const std::string strWhy = "The upgrade cannot be stopped now: a download cut off halfway leaves the ADCP without "
                               "firmware. It ends by itself";
    const struct {
        uint64_t nElapsedMs;
        uint32_t nSent;
        uint32_t nTotal;
        const char* pszEnd;
    } cases[] = {
        {10000, 500, 1000, " in about 10 s."},
        {10000, 750, 1000, " in about 4 s."},     // 3.33 s rounds up
        {10000, 1000, 1000, " in about 0 s."},
        {3000, 0, 1000, "."},                     // no pace before the first bytes
        {3000, 2000, 1000, "."},                  // a position beyond the range gives no estimate
        // A day for one byte of the largest range: no overflow in the estimate.
        {24ull * 3600 * 1000, 1, 0xFFFFFFFFu, " in about 371085174201600 s."},
        // An elapsed time beyond 64-bit products is taken as some 49 days.
        {~0ull, 1, 2, " in about 4294968 s."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadCannotStopText(c.nElapsedMs, c.nSent, c.nTotal), strWhy + c.pszEnd) << c.nSent;
    }
}
