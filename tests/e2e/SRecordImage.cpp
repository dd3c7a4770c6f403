/*
 * Builds S-record text from a base address and bytes, and makes those bytes with a fixed-seed
 * generator, so every call gives the same ones.
 */
#include "e2e/SRecordImage.h"

#include <algorithm>

#include "sim/SRecordWriter.h"

std::string MakeSRecordImage(uint32_t nBase, const std::vector<uint8_t>& data)
{
    const uint8_t header[] = {'f', 'i', 'r', 'm', 'w', 'a', 'r', 'e'};
    std::string strImage = SRecordLine(0, 0, 2, header, sizeof(header));
    for (size_t nOffset = 0; nOffset < data.size(); nOffset += 32) {
        // 100 bytes give records of 32, 32, 32 and 4; empty data leaves just the header and end
        // records.
        const size_t n = std::min<size_t>(32, data.size() - nOffset);
        strImage += SRecordLine(2, nBase + static_cast<uint32_t>(nOffset), 3, data.data() + nOffset, n);
    }
    return strImage + SRecordLine(8, nBase, 3, nullptr, 0);
}

std::vector<uint8_t> TestFirmwareBytes(size_t nCount)
{
    std::vector<uint8_t> bytes(nCount);
    uint32_t nState = 12345;
    for (uint8_t& b : bytes) {
        nState = nState * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the lowest bits of such a generator repeat after a few steps.
        b = static_cast<uint8_t>(nState >> 16);
    }
    return bytes;
}
