/*
 * Formats one S-record line; the vector form hands its data to the pointer form, which builds the
 * text and the checksum.
 */
#include "sim/SRecordWriter.h"

#include <cstdio>

std::string SRecordLine(int nType, uint32_t nAddress, int nAddressBytes, const uint8_t* pData, size_t nData,
                        int nChecksumError, const char* pszLineEnd)
{
    // The count covers address, data and the checksum byte, and fits its two digits only up to
    // 255.
    const unsigned nCount = static_cast<unsigned>(nAddressBytes) + static_cast<unsigned>(nData) + 1;
    char sz[8];
    std::snprintf(sz, sizeof sz, "S%X%02X", static_cast<unsigned>(nType) & 0xFu, nCount & 0xFFu);
    std::string strLine = sz;
    unsigned nSum = nCount;
    auto hex = [&](uint8_t by) {
        std::snprintf(sz, sizeof sz, "%02X", by);
        strLine += sz;
        nSum += by;
    };
    for (int i = nAddressBytes - 1; i >= 0; --i) hex(static_cast<uint8_t>(nAddress >> (8 * i)));
    for (size_t i = 0; i < nData; ++i) hex(pData[i]);
    // Complement of the sum's low byte: type 9, address 0 in two bytes and no data give S9030000FC
    // when nChecksumError is 0.
    std::snprintf(sz, sizeof sz, "%02X", static_cast<uint8_t>(~nSum + static_cast<unsigned>(nChecksumError)));
    return strLine + sz + pszLineEnd;
}

std::string SRecordLine(int nType, uint32_t nAddress, int nAddressBytes, const std::vector<uint8_t>& data,
                        int nChecksumError, const char* pszLineEnd)
{
    return SRecordLine(nType, nAddress, nAddressBytes, data.data(), data.size(), nChecksumError, pszLineEnd);
}
