#include "ui/CWelcomeDlg.h"

#include "ui/CFirmliftDlg.h"
#include "ui/ShowReadMeFile.h"

void CWelcomeDlg::SetUnitAndVersion(const std::string& strUnit, const std::string& strVersion)
{
    m_strUnit = strUnit;
    m_strVersion = strVersion;
}

void CWelcomeDlg::OnSetActive(CFirmliftDlg& sheet)
{
    // 1. Only Next leads on from the first page.
    sheet.SetWizardButtons(WIZB_NEXT);
    // 2. The firmware this program carries.
    m_strDescription = m_strUnit + " Firmware Version " + m_strVersion;
    // 3. What the user does before going on.
    m_strInstructions = "Please turn on the " + m_strUnit + " \nand connect the serial cable to your PC \n";
}

void CWelcomeDlg::ShowReadMe() { ShowReadMeFile(kReadMeFileName); }
