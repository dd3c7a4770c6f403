#include "engine/ReadMemoryPage.h"

#include <cstdio>
#include <cstring>

#include "engine/EnginePort.h"
#include "engine/InstrumentExchange.h"
#include "engine/NvramReplyParsing.h"

namespace {

constexpr int kPageLines = 16;           // 16 lines of 16 values make a page
constexpr char kAddressPrompt = ':';

} // namespace

bool ReadMemoryPage(uint32_t nAddress, uint8_t (&page)[kMemoryPageSize])
{
    std::memset(page, 0, sizeof page);

    // 1. The read command and the page's address; the instrument echoes the address line.
    SendToInstrument("G");
    WaitForInstrument(kAddressPrompt);
    char szAddress[8];
    std::snprintf(szAddress, sizeof szAddress, "%04X\r", static_cast<unsigned>(nAddress & 0xFFFF));
    SendToInstrument(szAddress);
    WaitForInstrument(kReplyLineEnd);

    // 2. Sixteen lines of sixteen values; every one must come whole.
    bool bWhole = true;
    char szLine[kReplyLineMax];
    for (int nLine = 0; nLine < kPageLines; ++nLine) {
        uint8_t values[kPageLineValues] = {};
        if (ReadReplyLine(szLine, kReplyLineMax) == nullptr || !ParseMemoryPageLine(szLine, values)) {
            bWhole = false;
            continue;
        }
        std::memcpy(page + nLine * kPageLineValues, values, kPageLineValues);
    }

    // 3. The line that ends the reply.
    ReadReplyLine(szLine, kReplyLineMax);
    return bWhole;
}
