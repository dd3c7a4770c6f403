#pragma once
// The upgrade page's work: the whole upgrade, from the calibration backup to the closing
// commands, taken from the session state (TheApp()) and reaching the user only through
// CRuntime::UserInterface().
//
// How a page drives it: when the upgrade page has become the current page and has been drawn,
// the front end calls RunUpgradeSequence() once (it is the page's start and its Next in one).
// The call
//   - hides the progress bar, sets the wizard's title (m_strTitle) and the unit line
//     ("Updating ... with ..."), sets the activity text, and disables the wizard's buttons
//     (WIZB_NONE) for the whole upgrade;
//   - runs the backup, the up-to-date question, the download, the restores, the reconnection
//     and the closing commands, asking its questions with AskYesNo and reporting progress
//     through the activity text and the progress bar;
//   - returns when the wizard is to move on to the finish page (also after the user declined
//     the left-over calibration data).
// A failure shows its message with ShowError and ends the process with EndProcess(status); the call
// then never returns, and the temporary files stay for the next run.
void RunUpgradeSequence();
