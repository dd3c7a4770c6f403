#pragma once
// The compatibility matrix: which firmware family may be loaded into an instrument of which
// family. Rows are the instrument's family, columns the target's, both by their row in the
// product table.

#include <cstdint>

// True when firmware of the target family may be loaded into an instrument of the instrument's
// family; false when either family is missing from the product table.
bool IsUpgradeCompatible(uint8_t nInstrumentFamily, uint8_t nTargetFamily);
