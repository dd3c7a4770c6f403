#pragma once
// The wizard sheet without a window: the pages in order, the current page, the state of the
// sheet's own buttons (Back, Next, Finish, Cancel, Help) and its title, and how the wizard
// ended. A front end draws it and calls Next, Back, Finish and Cancel for the user; pages call
// the button setters and EndAsCancelled. The framework's default behaviour is kept: Next goes to
// the following page (after the page's OnWizardNext agreed), Back to the previous one, Finish
// and Cancel close the wizard.

#include <string>
#include <vector>

#include "ui/CUserInterface.h"
#include "ui/CWizardPage.h"

class CFirmliftDlg {
public:
    // The caption the sheet is created with, before start-up gives it the title.
    static constexpr const char* kInitialCaption = "Firmlift Utility";

    enum SheetResult : int {
        SHEET_RUNNING = 0,
        SHEET_FINISH,
        SHEET_CANCEL,
    };

    // Why a button cannot be pressed now; BUTTON_OK when it can.
    enum ButtonRefusal : int {
        BUTTON_OK = 0,
        BUTTON_DISABLED,
        BUTTON_HIDDEN,
    };

    CFirmliftDlg();
    CFirmliftDlg(const CFirmliftDlg&) = delete;
    CFirmliftDlg& operator=(const CFirmliftDlg&) = delete;

    // Pages are owned by the caller and outlive the sheet's run.
    void AddPage(CWizardPage* pPage) { m_pages.push_back(pPage); }
    size_t PageCount() const { return m_pages.size(); }
    const std::vector<CWizardPage*>& Pages() const { return m_pages; }

    // Shows the first page. The wizard then runs until Result() is no longer SHEET_RUNNING.
    void Start();
    CWizardPage* ActivePage() const;
    SheetResult Result() const { return m_eResult; }
    bool IsRunning() const { return m_eResult == SHEET_RUNNING; }

    // What the pages and the engine set.
    void SetTitle(const std::string& strTitle) { m_strTitle = strTitle; }
    const std::string& Title() const { return m_strTitle; }
    void SetWizardButtons(int nButtons);   // a WizardButtons combination
    int WizardButtons() const { return m_nButtons; }
    void EnableNext(bool bEnable) { m_bNextEnabled = bEnable; }
    void ShowCancel(bool bShow) { m_bCancelShown = bShow; }
    void ShowHelp(bool bShow) { m_bHelpShown = bShow; }
    bool IsCancelShown() const { return m_bCancelShown; }
    bool IsHelpShown() const { return m_bHelpShown; }
    bool IsBackEnabled() const { return m_bBackEnabled; }
    bool IsNextEnabled() const { return m_bNextEnabled && !m_bFinishShown; }
    bool IsFinishShown() const { return m_bFinishShown; }

    // A page posts its message to itself; the front end delivers it once the page is drawn.
    void PostToPage() { m_bMessagePosted = true; }
    bool DeliverPostedMessage();   // true when a message was delivered

    // Whether the user may press a button now.
    ButtonRefusal CanBack() const;
    ButtonRefusal CanNext() const;
    ButtonRefusal CanFinish() const;
    ButtonRefusal CanCancel() const;

    // The user's buttons; each does nothing when the button cannot be pressed.
    void Back();
    void Next();
    void Finish();
    void Cancel();

    // Next pressed by a page itself, as the framework's programmatic press: the page's
    // OnWizardNext runs whatever the state of the button.
    void PressNext();

    // The last page made current whatever the buttons allow: a front end shows there the
    // outcome of a run that ended inside a page's handler.
    void ShowLastPage()
    {
        if (!m_pages.empty()) Activate(m_pages.size() - 1);
    }

    // A page ends the wizard as if Cancel had been pressed.
    void EndAsCancelled() { m_eResult = SHEET_CANCEL; }

private:
    void Activate(size_t nIndex);
    void GoOn();

    std::vector<CWizardPage*> m_pages;
    size_t m_nActive = 0;
    SheetResult m_eResult = SHEET_RUNNING;
    std::string m_strTitle = kInitialCaption;
    int m_nButtons = WIZB_NONE;
    bool m_bBackEnabled = false;
    bool m_bNextEnabled = false;
    bool m_bFinishShown = false;
    bool m_bCancelShown = true;
    bool m_bHelpShown = true;
    bool m_bMessagePosted = false;
};
