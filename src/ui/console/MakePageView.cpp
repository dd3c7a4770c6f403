/*
 * Picks the view by the kind the page reports and casts the page to match without a check, so
 * Kind() must agree with the object's real class.
 */
#include "ui/console/MakePageView.h"

#include "ui/CConnectDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/CWizardPage.h"
#include "ui/console/CConsoleConnectView.h"
#include "ui/console/CConsoleSplashView.h"
#include "ui/console/CConsoleTextPageView.h"

std::unique_ptr<CConsolePageView> MakePageView(CWizardPage& page, CFirmliftDlg& sheet, CConsoleInput& input,
                                               CConsoleOutput& output)
{
    switch (page.Kind()) {
    case PAGE_CONNECT:
        return std::make_unique<CConsoleConnectView>(static_cast<CConnectDlg&>(page), input, output);
    case PAGE_CONFIGURATION:
        return std::make_unique<CConsoleSplashView>(static_cast<CSplashDlg&>(page), sheet);
    // Listed so that the switch names these kinds; they leave it for the text view below.
    case PAGE_WELCOME:
    case PAGE_EXPORT:
    case PAGE_FINISH:
    case PAGE_UPGRADE:
        break;
    }
    return std::make_unique<CConsoleTextPageView>(page);
}
