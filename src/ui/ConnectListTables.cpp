/*
 * Converts between list entries and serial codes. Parity needs a table because the orders differ:
 * entry 1 (Even) gives code 2, and code 2 gives entry 1.
 */
#include "ui/ConnectListTables.h"

int32_t ParityCodeOfEntry(int nEntry)
{
    if (nEntry < 0 || nEntry >= kParityEntries) return 0;
    return kParityCodeOfEntry[nEntry];
}

int ParityEntryOfCode(int32_t nCode)
{
    for (int i = 0; i < kParityEntries; ++i) {
        if (kParityCodeOfEntry[i] == nCode) return i;
    }
    return 0;
}

int32_t StopBitsCodeOfEntry(int nEntry) { return nEntry == 1 ? 2 : 0; }

int StopBitsEntryOfCode(int32_t nCode) { return nCode == 2 ? 1 : 0; }

int DataBitsEntryOfValue(int32_t nDataBits) { return nDataBits == 7 ? 1 : 0; }
