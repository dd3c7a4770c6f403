#pragma once
// The detection dialog without a window: it owns the detection search, starts it with the
// break wake-up at 9600 and is then driven by a 100 ms timer until the settings are found
// (OK) or the user cancels. A front end shows the caption, "Trying:" with the combination
// being tried, and the pass progress.

#include <string>

#include "dialogue/CAutoConnectSearch.h"
#include "dialogue/SerialSettings.h"

class CDlgAutoConnect {
public:
    static constexpr const char* kCaption = "Auto Detection in Progress...";
    static constexpr const char* kTryingLabel = "Trying:";
    // Timer 1001 of the dialog: the search advances on each of its messages.
    static constexpr int kTimerMs = CAutoConnectSearch::kTickMs;

    // The page's port, rate, parity, data bits and stop bits (only the port and data bits count).
    void SetSettings(const SerialSettings& settings) { m_search.SetSettings(settings); }

    // The dialog start: the wake-up at 9600. True when the instrument answered, which ends the
    // dialog at once with OK; false when the search goes on with the timer.
    bool OnInitDialog() { return m_search.StartSearch(); }
    // A timer message: one step of the search; true when found and confirmed (OK).
    bool OnTimer() { return m_search.Tick(); }
    // Cancel: the search ends without a result.
    void OnCancel() { m_search.Cancel(); }

    // Control 376, the combination being tried, and the progress bar (0..180).
    std::string TrialText() const { return m_search.TrialText(); }
    int ProgressPosition() const { return m_search.ProgressPosition(); }
    // The caption with the pass that runs: the bar starts over with each pass.
    std::string Caption() const { return std::string(kCaption) + " (pass " + std::to_string(m_search.PassNumber()) + ")"; }
    static constexpr int ProgressRange() { return CAutoConnectSearch::kTrialsPerPass; }

    // After OK: the settings found.
    const SerialSettings& Result() const { return m_search.GetSettings(); }

private:
    CAutoConnectSearch m_search;
};

// What the connection page needs of a front end to run the detection dialog modally.
class CDetectionFrontEnd {
public:
    virtual ~CDetectionFrontEnd() = default;
    // Runs the dialog until OK (true) or Cancel (false).
    virtual bool RunModal(CDlgAutoConnect& dialog) = 0;
};
