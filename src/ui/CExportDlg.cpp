#include "ui/CExportDlg.h"

#include "ui/CFirmliftDlg.h"

namespace {

// Target families whose firmware falls under the export control.
constexpr uint8_t kControlledFamilies[] = {8, 9, 16, 51};

} // namespace

bool CExportDlg::IsShownFor(uint8_t nTargetMajor)
{
    for (uint8_t nFamily : kControlledFamilies) {
        if (nFamily == nTargetMajor) return true;
    }
    return false;
}

void CExportDlg::OnSetActive(CFirmliftDlg& sheet)
{
    m_strNotice = kNotice;
    // Only Next is enabled here; Back keeps what the previous page left.
    sheet.EnableNext(true);
}
