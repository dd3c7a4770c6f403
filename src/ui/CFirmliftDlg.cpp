/*
 * Moves the wizard through its pages and records how it ended. User presses pass a button check
 * first, while a page's own press skips it; both then ask the page's handler before moving on.
 * Making a page current lets it set the buttons and post one message, delivered later.
 */
#include "ui/CFirmliftDlg.h"

CFirmliftDlg::CFirmliftDlg() = default;

void CFirmliftDlg::SetWizardButtons(int nButtons)
{
    m_nButtons = nButtons;
    m_bBackEnabled = (nButtons & WIZB_BACK) != 0;
    m_bNextEnabled = (nButtons & WIZB_NEXT) != 0;
    // Finish takes the place of Next.
    m_bFinishShown = (nButtons & WIZB_FINISH) != 0;
}

void CFirmliftDlg::Start()
{
    m_eResult = SHEET_RUNNING;
    if (m_pages.empty()) {
        m_eResult = SHEET_CANCEL;
        return;
    }
    Activate(0);
}

CWizardPage* CFirmliftDlg::ActivePage() const
{
    return m_nActive < m_pages.size() ? m_pages[m_nActive] : nullptr;
}

void CFirmliftDlg::Activate(size_t nIndex)
{
    m_nActive = nIndex;
    // Cleared before the page's handler, which may post anew; a message left by the previous page
    // must not reach this one.
    m_bMessagePosted = false;
    m_pages[nIndex]->OnSetActive(*this);
}

bool CFirmliftDlg::DeliverPostedMessage()
{
    if (!m_bMessagePosted || !IsRunning()) return false;
    // Cleared first because the handler may press Next and activate a page that posts its own
    // message, as the upgrade page does; clearing afterwards would lose that one.
    m_bMessagePosted = false;
    m_pages[m_nActive]->OnPostedMessage(*this);
    return true;
}

CFirmliftDlg::ButtonRefusal CFirmliftDlg::CanBack() const
{
    // Keeps Back's index subtraction from wrapping below zero, even if the page enabled Back.
    if (m_nActive == 0) return BUTTON_DISABLED;
    return m_bBackEnabled ? BUTTON_OK : BUTTON_DISABLED;
}

CFirmliftDlg::ButtonRefusal CFirmliftDlg::CanNext() const
{
    if (m_bFinishShown) return BUTTON_HIDDEN;
    return m_bNextEnabled ? BUTTON_OK : BUTTON_DISABLED;
}

CFirmliftDlg::ButtonRefusal CFirmliftDlg::CanFinish() const
{
    return m_bFinishShown ? BUTTON_OK : BUTTON_HIDDEN;
}

CFirmliftDlg::ButtonRefusal CFirmliftDlg::CanCancel() const
{
    return m_bCancelShown ? BUTTON_OK : BUTTON_HIDDEN;
}

void CFirmliftDlg::Back()
{
    if (!IsRunning() || CanBack() != BUTTON_OK) return;
    Activate(m_nActive - 1);
}

void CFirmliftDlg::Next()
{
    if (!IsRunning() || CanNext() != BUTTON_OK) return;
    PressNext();
}

void CFirmliftDlg::PressNext()
{
    if (!IsRunning()) return;
    // A page that returns false stays current, unless it also ended the wizard.
    if (!m_pages[m_nActive]->OnWizardNext(*this)) return;
    GoOn();
}

void CFirmliftDlg::GoOn()
{
    // A page may have ended the wizard from inside its Next handler.
    if (!IsRunning()) return;
    if (m_nActive + 1 < m_pages.size()) {
        Activate(m_nActive + 1);
    } else {
        m_eResult = SHEET_FINISH;
    }
}

void CFirmliftDlg::Finish()
{
    if (!IsRunning() || CanFinish() != BUTTON_OK) return;
    m_eResult = SHEET_FINISH;
}

void CFirmliftDlg::Cancel()
{
    if (!IsRunning() || CanCancel() != BUTTON_OK) return;
    m_eResult = SHEET_CANCEL;
}
