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
//     and the closing configuration commands, asking its questions with AskYesNo (about saved
//     data with AskAboutSavedData) and reporting progress through the activity text and the
//     progress bar;
//   - reads back the firmware version and what was restored (VerifyRestoredData.h); only when
//     all of it equals what was saved are the saved files deleted, m_bUpgradeCompleted set and
//     the session's closing command sent;
//   - returns true when the wizard is to move on to the finish page, false when no answer came
//     to the up-to-date question: the upgrade stopped before the download, m_nEndStatus holds
//     EXIT_CANCELLED, and the wizard ends so that the instrument is set back to its settings.
// A failure shows its message with ShowError and ends the process with EndProcess(status); the call
// then never returns, and the temporary files stay for the next run. A question about saved data
// left unanswered ends the run as cancelled, every file kept.
//
// pBefore (may be null): the settings before the upgrade (SettingsBeforeUpgrade.h), recorded
// with a new backup, or taken from saved data of an earlier run that the user keeps; the
// restore after the wizard then puts the instrument back at them.

#include "engine/SettingsBeforeUpgrade.h"

bool RunUpgradeSequence(SettingsBeforeUpgrade* pBefore = nullptr);
