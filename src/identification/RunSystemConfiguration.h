#pragma once
// The configuration page's Next, without the window: only Back stays enabled while it runs,
// then GetSystemConfiguration. A refusal is shown with the error icon and ends the process; an
// instrument that needs its compass calibration upgrade first (family 8 at minor 6 or less) is
// told so with the information icon and ends the process as well. True when the wizard may go
// on to the upgrade page; false, with no message and nothing more sent, when the user asked to
// quit while the instrument was being read (the page then cancels the wizard, whose end still
// brings the instrument back to the settings the user connected at). (The page itself hides
// the sheet's Cancel button.)

constexpr const char* kCompassCalibrationMessage =
    "Please run the Compass Calibration Upgrade \nbefore upgrading firmware.\n\n"
    "It is available from Quorva Customer Service.\n";

bool RunSystemConfiguration();
