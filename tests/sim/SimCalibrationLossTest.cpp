// Which calibration a completed download resets, by the family the instrument ran before.

#include <gtest/gtest.h>

#include "sim/SimCalibrationLoss.h"

namespace {

// Runs a table of loss modes and version pairs through both reset predicates, so each row fixes
// the block and matrix answers for one download.
TEST(SimCalibrationLossTest, FamiliesThatNeedABackupLoseTheirBlocks)
{
    struct Case {
        SimCalibrationLoss eLoss;
        SimVersion before;
        // Only the block check takes this version: from 8.20, loading 16.31 resets the blocks but
        // loading 8.30 does not.
        SimVersion loaded;
        bool bBlocks;
        bool bMatrix;
    };
    // The 10.10 and 10.11 rows both load 10.20, pinning the minor version at which block loss
    // stops. The LOSS_ALL row repeats the 31.2 to 31.5 download and turns both answers from false
    // to true.
    const Case cases[] = {
        {LOSS_BY_FAMILY, {8, 20}, {16, 31}, true, true},
        {LOSS_BY_FAMILY, {8, 20}, {8, 30}, false, true},    // same layout: no backup needed
        {LOSS_BY_FAMILY, {9, 5}, {0, 0}, true, true},
        {LOSS_BY_FAMILY, {10, 10}, {10, 20}, true, true},
        {LOSS_BY_FAMILY, {10, 11}, {10, 20}, false, true},
        {LOSS_BY_FAMILY, {16, 7}, {16, 31}, true, true},
        {LOSS_BY_FAMILY, {16, 30}, {16, 31}, false, true},
        {LOSS_BY_FAMILY, {31, 2}, {31, 5}, false, false},   // no matrix captured for family 31
        {LOSS_NONE, {16, 3}, {16, 31}, false, false},
        {LOSS_ALL, {31, 2}, {31, 5}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SimDownloadResetsBlocks(c.eLoss, c.before, c.loaded), c.bBlocks) << c.before.nMajor << "." << c.before.nMinor;
        EXPECT_EQ(SimDownloadResetsMatrix(c.eLoss, c.before), c.bMatrix) << c.before.nMajor << "." << c.before.nMinor;
    }
}

} // namespace
