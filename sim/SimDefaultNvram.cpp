#include "sim/SimDefaultNvram.h"

#include <cstdint>
#include <vector>

#include "sim/CSimNvram.h"
#include "sim/SimOptions.h"

namespace {

constexpr uint8_t kFillerAA = 0xAA;   // filler the firmware leaves before a page's first block
constexpr uint32_t kFirstBlockOffset = 0x01;
constexpr uint32_t kSecondBlockOffset = 0x80;
constexpr size_t kFeatureDataLength = 16;  // numbered block 15
constexpr size_t kSerialBlockLength = 6;   // numbered block 17

// Families whose firmware keeps its feature data as a tagged block in memory.
bool KeepsTaggedFeatureData(int nFamily) { return nFamily == 8 || nFamily == 9; }

// Deterministic calibration-like content: 7-bit values from a small generator.
std::vector<uint8_t> Content(size_t n, uint32_t nSeed)
{
    std::vector<uint8_t> bytes(n);
    uint32_t x = nSeed * 2654435761u + 12345u;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>((x >> 16) & 0x7F);
    }
    return bytes;
}

// One page with a filler byte, two tagged blocks and zero filler up to the second one.
void PutPage(CSimNvram& nvram, uint32_t nBase, uint8_t byFirstFiller, uint8_t byFirstTag, uint8_t bySecondTag,
             uint32_t nSeed)
{
    nvram.WriteMemory(nBase, std::vector<uint8_t>(kSecondBlockOffset, 0x00));
    nvram.WriteMemory(nBase, {byFirstFiller});
    nvram.PutTaggedBlock(nBase + kFirstBlockOffset, byFirstTag, Content(255u - byFirstTag, nSeed + byFirstTag));
    nvram.PutTaggedBlock(nBase + kSecondBlockOffset, bySecondTag, Content(255u - bySecondTag, nSeed + bySecondTag));
}

} // namespace

void FillDefaultNvram(CSimNvram& nvram, const SimOptions& options)
{
    const uint32_t nSeed = static_cast<uint32_t>(options.nSerialNumber);
    const bool bTaggedFeature = KeepsTaggedFeatureData(options.firmware.nMajor);
    nvram.EraseMemory();
    PutPage(nvram, 0x0000, kFillerAA, SimBlockTag(1), SimBlockTag(2), nSeed);
    PutPage(nvram, 0x1000, 0x00, SimBlockTag(3), SimBlockTag(4), nSeed);
    PutPage(nvram, 0x0100, kFillerAA, SimBlockTag(12), SimBlockTag(13), nSeed);
    PutPage(nvram, 0x1100, 0x00, SimBlockTag(14), SimBlockTag(bTaggedFeature ? 15 : 6), nSeed);
    if (bTaggedFeature) return;
    nvram.SetNumberedBlock(15, Content(kFeatureDataLength, nSeed + 15));
    if (options.bBlock17) {
        const uint32_t n = nSeed;
        nvram.SetNumberedBlock(17, {0x00, 0x00, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                    static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    }
}
