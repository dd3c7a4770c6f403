/*
 * Hands a status line to the active page; the kind check must precede the static_cast, which
 * itself verifies nothing.
 */
#include "ui/ConfigurationStatus.h"

#include "ui/CFirmliftDlg.h"
#include "ui/CSplashDlg.h"

void KeepConfigurationStatus(CFirmliftDlg& sheet, const std::string& strText)
{
    CWizardPage* pPage = sheet.ActivePage();
    if (pPage != nullptr && pPage->Kind() == PAGE_CONFIGURATION) static_cast<CSplashDlg*>(pPage)->SetStatusText(strText);
}
