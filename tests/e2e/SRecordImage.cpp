#include "e2e/SRecordImage.h"

#include <cstdio>

namespace {

// One record: type, address of nAddressBytes, data, checksum (ones' complement of the sum of
// the count, address and data bytes).
std::string Record(char cType, uint32_t nAddress, int nAddressBytes, const uint8_t* pData, size_t nData)
{
    const unsigned nCount = static_cast<unsigned>(nAddressBytes + nData + 1);
    unsigned nSum = nCount;
    char szHex[8];
    std::string strLine = std::string("S") + cType;
    std::snprintf(szHex, sizeof(szHex), "%02X", nCount);
    strLine += szHex;
    for (int i = nAddressBytes - 1; i >= 0; --i) {
        const unsigned nByte = (nAddress >> (8 * i)) & 0xFFu;
        nSum += nByte;
        std::snprintf(szHex, sizeof(szHex), "%02X", nByte);
        strLine += szHex;
    }
    for (size_t i = 0; i < nData; ++i) {
        nSum += pData[i];
        std::snprintf(szHex, sizeof(szHex), "%02X", pData[i]);
        strLine += szHex;
    }
    std::snprintf(szHex, sizeof(szHex), "%02X", (~nSum) & 0xFFu);
    return strLine + szHex + "\r\n";
}

} // namespace

std::string MakeSRecordImage(uint32_t nBase, const std::vector<uint8_t>& data)
{
    const uint8_t header[] = {'f', 'i', 'r', 'm', 'w', 'a', 'r', 'e'};
    std::string strImage = Record('0', 0, 2, header, sizeof(header));
    for (size_t nOffset = 0; nOffset < data.size(); nOffset += 32) {
        const size_t n = std::min<size_t>(32, data.size() - nOffset);
        strImage += Record('2', nBase + static_cast<uint32_t>(nOffset), 3, data.data() + nOffset, n);
    }
    return strImage + Record('8', nBase, 3, nullptr, 0);
}

std::vector<uint8_t> TestFirmwareBytes(size_t nCount)
{
    std::vector<uint8_t> bytes(nCount);
    uint32_t nState = 12345;
    for (uint8_t& b : bytes) {
        nState = nState * 1103515245u + 12345u;
        b = static_cast<uint8_t>(nState >> 16);
    }
    return bytes;
}
