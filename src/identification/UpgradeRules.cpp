#include "identification/UpgradeRules.h"

#include <cstdio>

#include "session/CFirmliftApp.h"
#include "identification/FamilyRules.h"
#include "identification/IsUpgradeCompatible.h"
#include "identification/ProductTable.h"

namespace {

// The reserved reference units: their firmware is never changed.
constexpr int32_t kReferenceUnits[] = {2013, 2867};

constexpr const char* kReferenceUnit = "Unable to upgrade firmware.\nThis is a Golden System. Do not change it.\n";
constexpr const char* kIncompatible =
    "Unable to upgrade firmware from %d.%02d to %d.%02d.\nPlease contact Quorva \nCustomer Service for assistance.";
constexpr const char* kUnknownFamily =
    "Unable to upgrade firmware\nThe ADCP firmware version is %d.%02d\nFirmlift does not recognize this firmware";
constexpr const char* kModelUnknown = " ";
constexpr const char* kModelNotFound = "Not found";

template <typename... Args>
std::string Format(const char* pszFormat, Args... args)
{
    char sz[256];
    std::snprintf(sz, sizeof sz, pszFormat, args...);
    return sz;
}

} // namespace

std::string ApplyUpgradeRules(CFirmliftApp& app)
{
    // 1. The reference units are never changed.
    for (const int32_t nReference : kReferenceUnits) {
        if (app.m_nSerialNumber == nReference) return kReferenceUnit;
    }

    // 2. The target family must suit the instrument's, unless the setup's variation lifts the check.
    if (!IsUpgradeCompatible(app.m_nUnitMajor, app.m_nVersionMajor) && !app.m_bVariation101) {
        return Format(kIncompatible, app.m_nUnitMajor, app.m_nUnitMinor, app.m_nVersionMajor, app.m_nVersionMinor);
    }

    // 3. The model, " " while the family is not in the table.
    app.m_strModelName = std::string(kModelUnknown);
    if (const std::optional<size_t> nRow = FindProductRow(app.m_nUnitMajor)) {
        app.m_strModelName = ProductTable[*nRow].pszModel;
    }

    // 4. What the upgrade of this family needs; a family without rules is not recognised.
    if (!ApplyFamilyRules(app)) {
        app.m_strModelName = kModelNotFound;
        return Format(kUnknownFamily, app.m_nUnitMajor, app.m_nUnitMinor);
    }
    return std::string();
}

bool FamilyCapturesMatrix(uint8_t nFamily)
{
    for (const ProductRow& row : ProductTable) {
        if (row.nFamily == nFamily && row.nKind == kKindCapturesMatrix) return true;
    }
    return false;
}
