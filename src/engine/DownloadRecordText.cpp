#include "engine/DownloadRecordText.h"

#include <cstdio>

namespace {

// Bytes of address a record of each type carries (S0 to S9); a type outside them has none.
size_t AddressBytes(int nType)
{
    switch (nType) {
    case 0: case 1: case 5: case 9: return 2;
    case 2: case 8: return 3;
    case 3: case 7: return 4;
    default: return 0;
    }
}

} // namespace

std::string DownloadRecordText(const CDownloadRecord& record, size_t nNumber)
{
    // 1. The address, most significant byte first, as the line gives it.
    const uint8_t* pBytes = record.Bytes();
    const size_t nAddressBytes = AddressBytes(record.Type());
    unsigned long nAddress = 0;
    for (size_t i = 0; i < nAddressBytes && i + 1 < record.Count(); ++i) nAddress = (nAddress << 8) | pBytes[3 + i];

    // 2. The line: "S", the type digit, then count, address, data and checksum in hexadecimal.
    std::string strLine = "S";
    strLine += static_cast<char>(record.Type() <= 9 ? '0' + record.Type() : '?');
    char sz[64];
    for (size_t i = 2; i < record.Size(); ++i) {
        std::snprintf(sz, sizeof sz, "%02X", static_cast<unsigned>(pBytes[i]));
        strLine += sz;
    }
    std::snprintf(sz, sizeof sz, "(address 0x%0*lX)", static_cast<int>(2 * (nAddressBytes == 0 ? 1 : nAddressBytes)), nAddress);
    return "record " + std::to_string(nNumber) + " of the image " + sz + ": " + strLine;
}
