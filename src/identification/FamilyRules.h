#pragma once
// The per-family rules of the configuration run: what the upgrade of an instrument of a given
// firmware family has to do besides loading the firmware. A rule only ever sets flags of the
// session; a flag already set stays set.

#include <cstdint>

class CFirmliftApp;

// Applies the rules of the instrument's family (m_nUnitMajor) to the session. False when the
// family has no rules at all (an unknown family; nothing is set then).
bool ApplyFamilyRules(CFirmliftApp& app);
