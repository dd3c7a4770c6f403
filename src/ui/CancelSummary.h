#pragma once
// What a wizard tells the user when a run ends as cancelled: what was and was not changed in the
// instrument, at which serial settings it is left, and where saved data are kept. The terminal
// prints it; the native wizard shows it in a box with the information icon.

#include <string>

#include "session/AnsweredSettings.h"
#include "dialogue/SerialSettings.h"

struct CancelledRun {
    // The instrument answered on the connection page, at these settings.
    bool bConnected = false;
    SerialSettings connected;
    // Where it last answered when the wizard (or the upgrade) ended, and where it last answered
    // after the restore of the serial settings that follows the wizard (the same when none ran).
    AnsweredSettings answeredAtEnd;
    AnsweredSettings answeredNow;
    // Download records were sent: the firmware was (at least partly) replaced.
    bool bDownloadBegun = false;
    // "The saved data are kept in: ..." (SavedDataKeptText), or empty.
    std::string strKeptFiles;
};

// The lines of the summary, each ended by a line feed.
std::string CancelSummaryText(const CancelledRun& run);
