#pragma once
// The export-control notice, shown for the target families whose firmware is controlled.

#include <cstdint>
#include <string>

#include "ui/CWizardPage.h"

class CExportDlg : public CWizardPage {
public:
    // Eight lines, each padded with blanks to 66 characters and ended by a line feed.
    static constexpr const char* kNotice =
        "Acoustic Doppler Current Profilers, with this version of firmware \n"
        "installed, are controlled under 'Category 6 - Sensors and Lasers' \n"
        "section 6A001 of the Commerce Control. List (CCL) by the U.S.     \n"
        "Department of Commerce. These products are controlled and require \n"
        "an U.S. Department of Commerce Export License for shipment into   \n"
        "certain countries. For any sale, resale, export, or re-export of  \n"
        "these Goods, both Seller and Buyer must comply with all applicable\n"
        "U.S. export licensing requirements.                               \n";

    // Whether the sheet carries the notice for this target major version (8, 9, 16 or 51).
    static bool IsShownFor(uint8_t nTargetMajor);

    PageKind Kind() const override { return PAGE_EXPORT; }
    void OnSetActive(CFirmliftDlg& sheet) override;

    // Control 1031.
    const std::string& Notice() const { return m_strNotice; }

private:
    std::string m_strNotice;
};
