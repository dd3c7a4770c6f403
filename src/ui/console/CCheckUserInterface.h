#pragma once
// The user-interface seam while firmlift --check reads the instrument, and while an archive
// mode (--restore) writes a data set back. The check prints its report only at the end, so
// this shows nothing on standard output: a message goes to standard error, a question is
// answered No (saved data are left as they are) and nothing of a page is drawn. Ctrl-C, a
// closed terminal or a request to end is the quit request, which ends the port's waits so that
// the check ends as cancelled.
//
// The waits on the instrument take seconds to tens of seconds, so standard error shows that
// the run goes on: on a terminal a moving indicator with the elapsed time, drawn in place with
// plain characters (NO_COLOR or not); off a terminal each new step line of the activity text,
// and a line every kStillRunningMs without one.

#include <cstdint>
#include <string>

#include "session/CSilentUserInterface.h"
#include "ui/console/CConsoleOutput.h"

class CCheckUserInterface : public CSilentUserInterface {
public:
    // A line at least this often off a terminal; the indicator redraws at most every
    // kRedrawMs on one.
    static constexpr uint64_t kStillRunningMs = 5000;
    static constexpr uint64_t kRedrawMs = 100;

    // Motion on standard error.
    CCheckUserInterface();
    // Motion on the output given (a test's capture).
    explicit CCheckUserInterface(CConsoleOutput& errors);

    // Erases the indicator, before the report goes to standard output on the same screen.
    void EndMotion() { m_errors.EndOpenLine(); }

    void ShowError(const std::string& strText) override;
    void ShowInformation(const std::string& strText) override;
    void SetActivityText(const std::string& strText) override;
    bool DispatchPendingEvents() override;
    [[noreturn]] void EndProcess(int nExitStatus) override;

private:
    void ShowMotion();

    CConsoleOutput m_standardError;
    CConsoleOutput& m_errors;
    std::string m_strShownActivity;   // the activity text as far as it was printed
    bool m_bStarted = false;
    uint64_t m_tStepStart = 0;
    uint64_t m_tLastShown = 0;
    unsigned m_nFrame = 0;
};
