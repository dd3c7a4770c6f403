// The terminal wizard's handling of a quit request around the upgrade page.

#include <gtest/gtest.h>

#include <cstdio>

#include "ui/CFirmliftDlg.h"
#include "ui/CWizardPage.h"
#include "ui/console/CConsoleInput.h"
#include "ui/console/CConsoleOutput.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/CConsoleUserInterface.h"
#include "ui/console/CConsoleWizard.h"
#include "support/CScriptPipe.h"

namespace {

// A page drawn without texts of its own. Its Next stands for the configuration run; the
// upgrade page starts its work from the message it posts to itself, as the real one does.
class CStubPage : public CWizardPage {
public:
    CStubPage(PageKind eKind, bool bPosts) : m_eKind(eKind), m_bPosts(bPosts) {}
    PageKind Kind() const override { return m_eKind; }
    void OnSetActive(CFirmliftDlg& sheet) override
    {
        sheet.SetWizardButtons(WIZB_NEXT);
        if (m_bPosts) sheet.PostToPage();
    }
    void OnPostedMessage(CFirmliftDlg& sheet) override
    {
        ++m_nStarted;
        sheet.PressNext();
    }
    bool OnWizardNext(CFirmliftDlg&) override
    {
        if (m_bQuitDuringNext) CConsoleSignals::NoteRequest(false);   // Ctrl-C while Next runs
        return true;
    }

    bool m_bQuitDuringNext = false;
    int m_nStarted = 0;

private:
    PageKind m_eKind;
    bool m_bPosts;
};

struct WizardCase {
    const char* pszName;
    bool bQuitBeforeUpgrade;
    int nUpgradeStarts;
    CFirmliftDlg::SheetResult eResult;
};

} // namespace

TEST(ConsoleWizard, CtrlCBeforeTheUpgradePageEndsTheWizardWithoutStartingTheUpgrade)
{
    const WizardCase cases[] = {
        // Ctrl-C during the configuration run (the Next that leads to the upgrade page): the
        // upgrade never starts, and the wizard ends as cancelled (so the rate is restored).
        {"quit during the configuration run", true, 0, CFirmliftDlg::SHEET_CANCEL},
        // No request: the upgrade starts by itself and the script's end then cancels the wizard.
        {"no quit", false, 1, CFirmliftDlg::SHEET_CANCEL},
    };
    for (const WizardCase& c : cases) {
        CScriptPipe script("next\n");
        CConsoleInput input(script.ReadEnd());
        FILE* pFile = std::tmpfile();
        ASSERT_NE(pFile, nullptr);
        CConsoleOutput output(fileno(pFile), false, false);
        CConsoleUserInterface ui(input, output);
        CConsoleWizard wizard(ui, input, output);

        CStubPage configuration(PAGE_UPGRADE, false);
        configuration.m_bQuitDuringNext = c.bQuitBeforeUpgrade;
        CStubPage upgrade(PAGE_UPGRADE, true);
        CStubPage finish(PAGE_UPGRADE, false);
        CFirmliftDlg sheet;
        sheet.AddPage(&configuration);
        sheet.AddPage(&upgrade);
        sheet.AddPage(&finish);

        wizard.RunModal(sheet);
        CConsoleSignals::ClearRequests();
        std::fclose(pFile);

        EXPECT_EQ(upgrade.m_nStarted, c.nUpgradeStarts) << c.pszName;
        EXPECT_EQ(sheet.Result(), c.eResult) << c.pszName;
    }
}
