#include "sim/SimDefaultNvram.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include "sim/CSimNvram.h"
#include "sim/SimOptions.h"

namespace {

constexpr uint32_t kFirstBlockOffset = 0x01;
constexpr uint32_t kSecondBlockOffset = 0x80;
constexpr size_t kFeatureDataLength = 16;  // numbered block 15
constexpr size_t kSerialBlockLength = 6;   // numbered block 17

// Families whose firmware keeps its feature data as a tagged block in memory.
bool KeepsTaggedFeatureData(int nFamily) { return nFamily == 8 || nFamily == 9; }

// Deterministic calibration-like content over all byte values. Tags of blocks not in
// allowedTags are moved off the tag range; the end mark 0xFF only where bEndMarkAllowed. A few
// fixed places hold the bytes the search must walk over, so that every block has them.
std::vector<uint8_t> Content(size_t n, uint32_t nSeed, const std::vector<uint8_t>& allowedTags, bool bEndMarkAllowed)
{
    auto allowed = [&](uint8_t b) {
        if (b == CSimNvram::kErased) return bEndMarkAllowed;
        if (SimBlockNumberOfTag(b) == 0) return true;
        for (uint8_t byTag : allowedTags) {
            if (b == byTag) return true;
        }
        return false;
    };
    std::vector<uint8_t> bytes(n);
    uint32_t x = nSeed * 2654435761u + 12345u;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
        if (!allowed(b)) b = static_cast<uint8_t>(b ^ 0x40);   // 0x81..0x91 become 0xC1..0xD1, 0xFF 0xBF
    }
    const uint8_t special[] = {CSimNvram::kFillerAA, 0x00, allowedTags.back(), 0xC5, CSimNvram::kErased};
    for (size_t i = 0; i < std::size(special); ++i) {
        const size_t nAt = 3 + 7 * i;
        if (nAt < bytes.size() && allowed(special[i])) bytes[nAt] = special[i];
    }
    return bytes;
}

// One page with a filler byte, two tagged blocks and zero filler up to the second one.
// foundBefore: the tags the program's search has found before this page.
void PutPage(CSimNvram& nvram, uint32_t nBase, uint8_t byFirstFiller, uint8_t byFirstTag, uint8_t bySecondTag,
             uint32_t nSeed, std::vector<uint8_t>& foundBefore)
{
    nvram.WriteMemory(nBase, std::vector<uint8_t>(kSecondBlockOffset, 0x00));
    nvram.WriteMemory(nBase, {byFirstFiller});
    foundBefore.push_back(byFirstTag);
    nvram.PutTaggedBlock(nBase + kFirstBlockOffset, byFirstTag,
                         Content(255u - byFirstTag, nSeed + byFirstTag, foundBefore, false));
    foundBefore.push_back(bySecondTag);
    nvram.PutTaggedBlock(nBase + kSecondBlockOffset, bySecondTag,
                         Content(255u - bySecondTag, nSeed + bySecondTag, foundBefore, true));
}

// Numbered blocks hold any byte.
std::vector<uint8_t> NumberedContent(size_t n, uint32_t nSeed)
{
    std::vector<uint8_t> bytes(n);
    uint32_t x = nSeed * 2654435761u + 12345u;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

} // namespace

void FillDefaultNvram(CSimNvram& nvram, const SimOptions& options)
{
    const uint32_t nSeed = static_cast<uint32_t>(options.nSerialNumber);
    const bool bTaggedFeature = KeepsTaggedFeatureData(options.firmware.nMajor);
    nvram.EraseMemory();
    std::vector<uint8_t> found;
    PutPage(nvram, 0x0000, CSimNvram::kFillerAA, SimBlockTag(1), SimBlockTag(2), nSeed, found);
    PutPage(nvram, 0x1000, 0x00, SimBlockTag(3), SimBlockTag(4), nSeed, found);
    PutPage(nvram, 0x0100, CSimNvram::kFillerAA, SimBlockTag(12), SimBlockTag(13), nSeed, found);
    PutPage(nvram, 0x1100, 0x00, SimBlockTag(14), SimBlockTag(bTaggedFeature ? 15 : 6), nSeed, found);
    if (bTaggedFeature) return;
    nvram.SetNumberedBlock(15, NumberedContent(kFeatureDataLength, nSeed + 15));
    if (options.bBlock17) {
        const uint32_t n = nSeed;
        nvram.SetNumberedBlock(17, {0x00, 0x00, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                    static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    }
}
