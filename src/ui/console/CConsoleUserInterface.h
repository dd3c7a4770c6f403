#pragma once
// The user-interface seam on a terminal. Boxes print their text and wait for Enter; questions
// wait for y, yes, n or no. The activity text, the unit line and the status line are printed as
// they change; the download is an in-place bar with percentage, records per second and time
// left on a terminal, or a line every 10% otherwise. At the end of input a box takes OK and a
// question No; so does a pending quit request.
//
// Texts are wrapped to the terminal's width (CConsoleOutput). Page texts and messages that tell
// the user to click a button say which word to type; a message that says to run the program
// again says at which rates the instrument may then answer. While the configuration run or the
// upgrade waits for the instrument, a terminal shows a moving indicator under the step line
// (never in scripted output; with NO_COLOR in plain characters), and off a terminal a line
// every few seconds says the step still runs.
//
// Ctrl-C is the quit request: DispatchPendingEvents then returns false so that the port's waits
// end. While the upgrade runs (HoldQuit) the request is only noted: the first Ctrl-C prints a
// notice, later ones are ignored, and the wizard ends once the upgrade is done, with the
// upgrade's own outcome. A question waits for the person: Ctrl-C answers it as no answer, held or
// not.

#include <cstdint>
#include <string>

#include "ui/CCancelledRunState.h"
#include "ui/CUserInterface.h"

class CConsoleInput;
class CConsoleOutput;
class CFirmliftDlg;

class CConsoleUserInterface : public CUserInterface {
public:
    static constexpr const char* kPressEnter = "Press Enter to continue > ";
    static constexpr const char* kYesNoPrompt = "(y/n) > ";
    static constexpr const char* kHeldNotice =
        "Interrupt noted: the upgrade runs on to its end (stopping it halfway could leave the "
        "instrument without firmware) and the run ends there, with the upgrade's own outcome; a "
        "question on the way is taken as not answered, which stops the run keeping every file.";
    // A quit request took effect once the upgrade had completed: the run ends with that outcome.
    static constexpr const char* kQuitAfterCompletion =
        "Interrupted: the upgrade had completed before the interrupt took effect; the run ends here as completed.";

    CConsoleUserInterface(CConsoleInput& input, CConsoleOutput& output);

    // The sheet that the engine's button and title calls reach while the wizard runs. When the
    // wizard detaches it, what the report of a cancelled run needs is noted from it.
    void AttachSheet(CFirmliftDlg* pSheet);

    // Prints what a cancelled run changed in the instrument and what it did not, and with
    // bListFiles where saved data are kept (see ui/CancelSummary.h). Called at the end of a run
    // that ends as cancelled; EndProcess calls it for a cancelled end of its own.
    void ReportCancelledRun(bool bListFiles);
    // The line that ends the advice of a run that failed (SupportReportHint.h); nothing otherwise.
    void ReportRunEnd(int nExitStatus);

    // Reads the answer to a prompt already printed: echoes a scripted line so that the output
    // reads as a dialogue. False at the end of input or on a quit request.
    bool ReadAnswer(std::string& strLine);

    void ShowError(const std::string& strText) override;
    void ShowInformation(const std::string& strText) override;
    QuestionAnswer AskYesNo(const std::string& strText) override;
    QuestionAnswer AskAboutSavedData(const std::string& strText) override;
    void SetActivityText(const std::string& strText) override;
    std::string GetActivityText() override { return m_strActivity; }
    void SetUnitLine(const std::string& strText) override;
    void SetStatusLine(const std::string& strText) override;
    void ShowProgress(bool bShow) override;
    void SetProgressRange(uint32_t dwMax) override;
    void SetProgressPos(uint32_t dwPos) override;
    void SetWizardButtons(int nButtons) override;
    void SetTitle(const std::string& strTitle) override;
    bool DispatchPendingEvents() override;
    [[noreturn]] void EndProcess(int nExitStatus) override;

private:
    void ShowBox(const std::string& strLabel, const std::string& strText);
    // The question and its answer read (see AskAboutSavedData).
    QuestionAnswer ReadYesNo(const std::string& strText);
    // The label of a box or question, then its text.
    void WriteLabelled(const std::string& strLabel, const std::string& strText);
    void DrawProgress(bool bForce);
    // Prints a text with the words to type for the buttons it names, then WriteHintAfter.
    void WriteMessageText(const std::string& strText);
    // After a text that says to run the program again: the line on where the instrument may
    // then answer (RunAgainHint.h).
    void WriteHintAfter(const std::string& strText);
    // A step line was printed (or the user answered): the indicator counts from now.
    void NoteStep();
    void DrawActivityIndicator();

    CConsoleInput& m_input;
    CConsoleOutput& m_output;
    CFirmliftDlg* m_pSheet = nullptr;
    std::string m_strActivity;
    bool m_bActivityLineEndAdded = false;   // the last activity text printed got its line end here
    bool m_bHeldNoticeShown = false;

    // The download bar.
    bool m_bProgressShown = false;
    uint32_t m_dwProgressMax = 0;
    uint32_t m_dwProgressPos = 0;
    uint32_t m_dwRecords = 0;          // progress steps since the bar was shown: one per record
    uint64_t m_tProgressStart = 0;
    uint64_t m_tLastDrawn = 0;
    int m_nLastTenth = 0;              // last 10% step printed as a line

    // The moving indicator.
    uint64_t m_tStepStart = 0;         // when the step line it stands under was printed
    uint64_t m_tIndicatorDrawn = 0;
    unsigned m_nIndicatorFrame = 0;

    // What the report of a cancelled run needs.
    CCancelledRunState m_cancelledRun;
};
