#pragma once
// What the summary of a cancelled run needs, noted as the run goes: whether the connection page
// ended connected and at which settings, where the instrument last answered when the wizard
// ended, and whether download records went out. Each wizard's user interface keeps one and
// tells it what happens; the summary it then builds is the same for the terminal and the
// native wizard.

#include <string>

#include "ui/CancelSummary.h"

class CFirmliftDlg;

class CCancelledRunState {
public:
    // The download bar was shown: records went out, the firmware is (at least partly) replaced.
    void NoteDownloadBegun() { m_run.bDownloadBegun = true; }

    // The wizard ends (or the process ends from inside it): the connection page's settings and
    // where the instrument last answered are taken from the sheet and the session.
    void NoteRunEnd(const CFirmliftDlg& sheet);

    // The summary as things stand now; with bListFiles it ends with where saved data are kept
    // (the session's file paths are set first when the run ended before they were). Empty
    // when no session is running.
    std::string SummaryText(bool bListFiles) const;

private:
    // What is noted as the run goes; the summary adds where the instrument answers now and
    // where saved data are kept.
    CancelledRun m_run;
};
