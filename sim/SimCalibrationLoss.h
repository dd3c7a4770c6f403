#pragma once
// What the new application firmware does to the calibration on its first start after a
// download: the families whose upgrade needs a backup of the parameter blocks find them reset
// to factory values, and the families whose transformation matrix the program captures find
// it reset to the nominal matrix. The program's restore is what brings them back.

#include <array>
#include <cstdint>

#include "sim/SimOptions.h"

struct SimState;

// The nominal transformation matrix of a 20-degree four-beam head in Q14, which the new
// firmware starts with when it does not keep the calibrated one.
extern const std::array<int32_t, 16> kSimNominalMatrix;

// Whether a download into an instrument of this firmware (before the download) resets the
// parameter blocks, and whether it resets the matrix. loaded is the firmware the download
// carries (a major of 0 when unknown).
bool SimDownloadResetsBlocks(SimCalibrationLoss eLoss, SimVersion before, SimVersion loaded);
bool SimDownloadResetsMatrix(SimCalibrationLoss eLoss, SimVersion before);

// Applies the loss to the state of an instrument that ran firmware before; returns what was
// lost, for the transcript ("" when nothing).
const char* SimLoseCalibration(SimState& state, SimCalibrationLoss eLoss, SimVersion before, SimVersion loaded);
