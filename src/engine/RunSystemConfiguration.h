#pragma once
// The configuration page's Next, without the window: only Back stays enabled while it runs,
// then GetSystemConfiguration. True when the wizard may go on to the upgrade page. False when
// the wizard is to end there: a refusal, shown with the error icon (m_nEndStatus says which
// kind: EXIT_REFUSED or EXIT_FAILED); an instrument that needs its compass calibration upgrade
// first (family 8 at minor 6 or less), told with the information icon (EXIT_REFUSED); or, with
// no message and nothing more sent, a quit request while the instrument was being read. The
// page then ends the wizard, whose end still brings the instrument back to the settings the
// user connected at. (The page itself hides the sheet's Cancel button.)

constexpr const char* kCompassCalibrationMessage =
    "Please run the Compass Calibration Upgrade \nbefore upgrading firmware.\n\n"
    "It is available from Quorva Customer Service.\n";

//
// pBefore (may be null): the settings before the upgrade (SettingsBeforeUpgrade.h), recorded
// with the matrix file, or taken from a left-over one the user keeps.

#include "engine/SettingsBeforeUpgrade.h"

bool RunSystemConfiguration(SettingsBeforeUpgrade* pBefore = nullptr);
