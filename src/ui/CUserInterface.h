#pragma once
// What the logic needs of a window. The terminal wizard, the native Windows wizard and the
// recording test double implement it; the connection logic, the configuration run and the
// upgrade engine reach the user only through it.

#include <cstdint>
#include <string>

// How a run ended, as the process's exit status: what a script driving the program reads.
enum ExitStatus : int {
    EXIT_COMPLETED = 0,   // firmware loaded (or kept) and the calibration read back equal
    EXIT_FAILED = 1,      // the upgrade failed; the message says where the calibration is kept
    EXIT_USAGE = 2,       // a wrong argument on the command line
    EXIT_CANCELLED = 3,   // the user stopped the run; every saved file is kept
    EXIT_REFUSED = 4,     // the instrument may not take this firmware (or is a reference unit)
    EXIT_BAD_SETUP = 5,   // setup.ini, the image or the folder of saved data cannot be used, or
                          // another run holds that folder; nothing was sent
    // The firmware is loaded and read back, but no calibration of this instrument was found to
    // write back (boot firmware, nothing saved): the instrument runs with reset NVRAM.
    EXIT_COMPLETED_WITHOUT_CALIBRATION = 6,
    // Saved data wait and nobody said whether to use them (a run without a person given neither
    // --use-saved nor --discard-saved): nothing that changes the instrument was sent.
    EXIT_DECISION_NEEDED = 7,
};

// The answer to a question about saved calibration data. ANSWER_NONE when no answer came (end
// of input, a quit request, a closed terminal or window): the caller keeps every file and ends
// the run as cancelled, since a default must never set saved data aside.
// ANSWER_UNDECIDED when nobody is there to answer and nothing given beforehand answers it (a run
// without a person at the keyboard given no option for it): the caller ends the run as needing
// a decision, before anything more is sent that changes the instrument.
enum QuestionAnswer : int {
    ANSWER_NO = 0,
    ANSWER_YES = 1,
    ANSWER_NONE = 2,
    ANSWER_UNDECIDED = 3,
};

// The stages of a run, in their order: what a front end that reports stages (the run without a
// person at the keyboard) names and times. The engine reports the upgrade's stages, the front
// end the others.
enum RunStage : int {
    STAGE_CONNECT,    // wake the instrument at the connection's settings (or detect them)
    STAGE_IDENTIFY,   // the upgrade rate and the configuration run
    STAGE_BACKUP,     // the calibration saved into its backup file
    STAGE_DOWNLOAD,   // the firmware image loaded through the boot code
    STAGE_RESTORE,    // the saved data written back, the instrument found at the session's rate
    STAGE_VERIFY,     // the read-back compared with what was saved
    STAGE_SETTINGS,   // the instrument back at the settings the user connected at
};

// Wizard button combinations, as the sheet takes them.
enum WizardButtons : int {
    WIZB_NONE = 0,
    WIZB_BACK = 1,
    WIZB_NEXT = 2,
    WIZB_BACK_NEXT = 3,
    WIZB_FINISH = 4,
};

class CUserInterface {
public:
    virtual ~CUserInterface() = default;

    // A message with the error icon and an OK button; returns when the user has seen it.
    virtual void ShowError(const std::string& strText) = 0;

    // A message with the information icon and an OK button.
    virtual void ShowInformation(const std::string& strText) = 0;

    // A yes/no question with the question icon: ANSWER_YES or ANSWER_NO, or ANSWER_NONE when no
    // answer came (end of input, a quit request, a closed window), which the caller takes as a
    // cancel, never as No.
    virtual QuestionAnswer AskYesNo(const std::string& strText) = 0;

    // A yes/no question about saved calibration data (question icon): ANSWER_NONE when the
    // user gave no answer (see QuestionAnswer).
    virtual QuestionAnswer AskAboutSavedData(const std::string& strText) = 0;

    // Whether to load the firmware into an instrument whose calibration nothing saved can bring
    // back (its boot firmware cannot give it, and no saved data of any instrument were found).
    // Only Yes goes on. A run without a person answers it from an option of its own; the default
    // asks it as a question about saved data.
    virtual QuestionAnswer AskToGoOnWithoutCalibration(const std::string& strText) { return AskAboutSavedData(strText); }

    // True when no person answers the questions (a run without a person at the keyboard): data
    // whose instrument is not recorded are then never offered, since nobody can judge them.
    virtual bool IsUnattended() const { return false; }

    // The current activity (several lines); the engine appends to it by reading it back.
    virtual void SetActivityText(const std::string& strText) = 0;
    virtual std::string GetActivityText() = 0;

    // The centred line naming what is being upgraded.
    virtual void SetUnitLine(const std::string& strText) = 0;

    // The page's status line.
    virtual void SetStatusLine(const std::string& strText) = 0;

    // The download progress bar: hidden except while records are being sent.
    virtual void ShowProgress(bool bShow) = 0;
    virtual void SetProgressRange(uint32_t dwMax) = 0;
    virtual void SetProgressPos(uint32_t dwPos) = 0;

    // The wizard's buttons (a WizardButtons combination) and its title.
    virtual void SetWizardButtons(int nButtons) = 0;
    virtual void SetTitle(const std::string& strTitle) = 0;

    // Lets the user interface handle its pending events while a port waits. Returns false when
    // the user has asked to quit; the request stays pending for the program's own loop.
    virtual bool DispatchPendingEvents() = 0;

    // The text a page shows in a box of its own (the connection page's message after a
    // connect or a change of settings). The page draws it itself; this tells a front end that
    // keeps a record of the run. The default does nothing.
    virtual void NotePageMessage(const std::string&) {}

    // A line the user typed at a page of the wizard (a command of the terminal wizard), before
    // it runs. The default does nothing; a record of the run keeps it.
    virtual void NoteTypedCommand(const std::string&) {}

    // The run enters a stage (see RunStage). A front end that does not report stages keeps this
    // default, which does nothing.
    virtual void BeginStage(RunStage) {}

    // Ends the process at once with the given exit status (an ExitStatus), without clean-up:
    // the temporary files stay for the next run. Does not return.
    [[noreturn]] virtual void EndProcess(int nExitStatus) = 0;
};
