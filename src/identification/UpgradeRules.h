#pragma once
// The rules that decide whether an identified instrument may take the setup's firmware, and
// what its upgrade then has to do: the reserved reference units are never changed, the
// compatibility matrix must allow the target family (unless the setup's "Variation" 101 lifts
// that check), and the instrument's family must have rules (FamilyRules.h), which set the
// session's work flags.
//
// Called once the system listing has put the instrument's versions (m_nUnitMajor, m_nUnitMinor,
// m_nUnitBootMajor, m_nUnitBootMinor) and serial number (m_nSerialNumber) into the session.

#include <cstdint>
#include <string>

class CFirmliftApp;

// Applies the rules in their order. Sets m_strModelName (" " for a family outside the product
// table, "Not found" for a family without rules) and the work flags of the family's rules.
// Returns the empty text when the instrument may be upgraded, otherwise the refusal to show:
// nothing later is judged once a rule refuses.
std::string ApplyUpgradeRules(CFirmliftApp& app);

// The family's transformation matrix is captured before the upgrade (product-table kind 1).
bool FamilyCapturesMatrix(uint8_t nFamily);
