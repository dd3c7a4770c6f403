#pragma once
// The configuration page's Next, without the window: only Back stays enabled while it runs,
// then GetSystemConfiguration. A refusal is shown with the error icon and ends the process; an
// instrument that needs its compass calibration upgrade first (family 8 at minor 6 or less) is
// told so with the information icon and ends the process as well. When the user asked to quit
// while the instrument was being read, the process ends with EXIT_CANCELLED and no message.
// Returns only when the wizard may go on to the upgrade page. (The page itself hides the
// sheet's Cancel button.)

constexpr const char* kCompassCalibrationMessage =
    "Please run the Compass Calibration Upgrade \nbefore upgrading firmware.\n\n"
    "It is available from Quorva Customer Service.\n";

void RunSystemConfiguration();
