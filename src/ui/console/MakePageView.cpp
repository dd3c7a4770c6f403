#include "ui/console/MakePageView.h"

#include "ui/CSplashDlg.h"
#include "ui/CWizardPage.h"
#include "ui/console/CConsoleSplashView.h"
#include "ui/console/CConsoleTextPageView.h"

std::unique_ptr<CConsolePageView> MakePageView(CWizardPage& page, CFirmliftDlg& sheet, CConsoleUserInterface&,
                                               CConsoleOutput&)
{
    switch (page.Kind()) {
    case PAGE_CONFIGURATION:
        return std::make_unique<CConsoleSplashView>(static_cast<CSplashDlg&>(page), sheet);
    case PAGE_WELCOME:
    case PAGE_EXPORT:
    case PAGE_FINISH:
    case PAGE_CONNECT:
    case PAGE_UPGRADE:
        break;
    }
    return std::make_unique<CConsoleTextPageView>(page);
}
