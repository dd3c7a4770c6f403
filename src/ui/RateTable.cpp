/*
 * Maps indexes to rates and back, falling back to 9600 both ways.
 */
#include "ui/RateTable.h"

int32_t RateAtIndex(int nIndex)
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= kRateTableSize) return kRateTable[kFallbackRateIndex];
    return kRateTable[nIndex];
}

int IndexOfRate(int32_t nRate)
{
    for (size_t i = 0; i < kRateTableSize; ++i) {
        if (kRateTable[i] == nRate) return static_cast<int>(i);
    }
    return kFallbackRateIndex;
}

int ListSelectionOfRate(int32_t nRate)
{
    // 600 has index 8, so it gives -1; an unknown rate gives 4, which selects 9600.
    const int nIndex = IndexOfRate(nRate);
    return nIndex < kVisibleRates ? nIndex : -1;
}
