#pragma once
// The user-interface seam of a run without a person at the keyboard. Nothing is read: every
// message is printed with the answer taken (OK), every question with the answer the options
// give, and the activity, unit and status lines as they change, on standard output. Standard
// error gets lines a script can read: "stage: NAME" as each stage begins, "progress: download
// N%" at each whole percent (again when a slow download stays 5 s at one), "progress: NAME
// running, N s" when any other stage goes 5 s without a line, "error: ..." for
// each line of an error message and, at the end,
// "outcome: NAME (exit status N)".
//
// Questions: one about saved data is answered Yes with --use-saved and No with --discard-saved
// (the data are then set aside, never deleted); with neither it stays undecided, which stops
// the run as needing a decision, every file kept, and a note says which option to give. Loading
// an instrument whose calibration nothing saved can bring back is answered Yes only with
// --without-calibration. Any other
// question (the firmware is up to date: upgrade anyway?) is answered Yes with --force, else No.
//
// Ctrl-C is the quit request, as in the wizard: the port's waits end, except while the upgrade
// runs (the front end holds the request until it is done).
//
// The end of the run (EndProcess, or ReportEnd from the front end after a normal end) prints
// the outcome line and, with --json, the result (BatchResult.h) as the last line of standard
// output. With --quiet the transcript is left out: standard output holds only that result, or
// without --json one summary line (BatchSummaryLine).

#include <cstdint>
#include <string>
#include <vector>

#include "ui/CUserInterface.h"
#include "ui/console/BatchOptions.h"
#include "ui/console/BatchResult.h"

class CConsoleOutput;
class CFirmliftDlg;

class CBatchUserInterface : public CUserInterface {
public:
    CBatchUserInterface(const BatchOptions& options, CConsoleOutput& output, CConsoleOutput& errors);

    // The sheet that the engine's button and title calls reach while the front end runs it.
    void AttachSheet(CFirmliftDlg* pSheet) { m_pSheet = pSheet; }

    // A line of the transcript on standard output: what the front end does in the user's place.
    void Say(const std::string& strLine);
    // A "progress:" line on standard error.
    void Progress(const std::string& strText);
    // What the result reports beyond the session: the port taken, the image's digest.
    void NotePort(const std::string& strPort) { m_seen.strPort = strPort; }
    void NoteImageSha256(const std::string& strDigest) { m_seen.strImageSha256 = strDigest; }
    void NoteSessionLog(const std::string& strPath) { m_seen.strSessionLog = strPath; }

    // The run has ended with this exit status: the current stage is closed, the outcome line
    // goes to standard error and, with --json, the result to standard output. Once only.
    void ReportEnd(int nExitStatus);

    void ShowError(const std::string& strText) override;
    void ShowInformation(const std::string& strText) override;
    QuestionAnswer AskYesNo(const std::string& strText) override;
    QuestionAnswer AskAboutSavedData(const std::string& strText) override;
    QuestionAnswer AskToGoOnWithoutCalibration(const std::string& strText) override;
    bool IsUnattended() const override { return true; }
    void SetActivityText(const std::string& strText) override;
    std::string GetActivityText() override { return m_strActivity; }
    void SetUnitLine(const std::string& strText) override;
    void SetStatusLine(const std::string& strText) override;
    void ShowProgress(bool bShow) override;
    void SetProgressRange(uint32_t dwMax) override { m_dwProgressMax = dwMax; }
    void SetProgressPos(uint32_t dwPos) override;
    void SetWizardButtons(int nButtons) override;
    void SetTitle(const std::string& strTitle) override;
    bool DispatchPendingEvents() override;
    void BeginStage(RunStage eStage) override;
    [[noreturn]] void EndProcess(int nExitStatus) override;

private:
    // A line of the transcript on standard output (none with --quiet).
    void Transcript(const std::string& strLine);
    // A message or question with the answer taken, in the transcript.
    void ShowAnswered(const std::string& strLabel, const std::string& strText, const std::string& strAnswer);
    void CloseStage();

    const BatchOptions& m_options;
    CConsoleOutput& m_output;
    CConsoleOutput& m_errors;
    CFirmliftDlg* m_pSheet = nullptr;
    BatchObservations m_seen;
    bool m_bStageOpen = false;
    uint64_t m_tStageStart = 0;
    bool m_bEndReported = false;
    bool m_bHeldNoticeShown = false;
    std::string m_strActivity;

    // The download's percentage, reported at each whole step, and again after kProgressRepeatMs
    // without one; any other stage says it still runs after kProgressRepeatMs without a line.
    static constexpr uint64_t kProgressRepeatMs = 5000;
    bool m_bProgressShown = false;
    uint64_t m_tLastProgress = 0;
    uint32_t m_dwProgressMax = 0;
    int m_nLastPercent = -1;
};
