#include "sim/SimCalibrationLoss.h"

#include <map>
#include <vector>

#include "sim/SimState.h"

namespace {

constexpr uint8_t kFactoryByte = 0x00;          // a reset block holds zeros after its tag
constexpr int kFirstNewLayoutMajor = 10;        // families 8 and 9 change their block layout from 10 on

// The families whose matrix the program captures before an upgrade (kind 1 of its product table).
constexpr int kMatrixFamilies[] = {8, 9, 10, 11, 16, 19, 30, 43, 50, 51, 52, 53};

// The blocks a family keeps as tagged blocks in parameter memory (read by the block search):
// every kept byte back to its factory value; tags, lengths and the header the firmware rebuilds
// itself (before the Beam Data) stay.
void ResetTaggedBlocks(CSimNvram& nvram)
{
    for (int nNumber = 1; nNumber <= 255; ++nNumber) {
        const uint8_t byTag = SimBlockTag(nNumber);
        if (byTag == 0) continue;
        if (const auto address = nvram.FindTaggedBlock(byTag)) {
            const size_t nOffset = SimBlockDataOffset(nNumber);
            nvram.WriteMemory(*address + static_cast<uint32_t>(nOffset),
                              std::vector<uint8_t>(static_cast<size_t>(255 - byTag) + 1 - nOffset, kFactoryByte));
        }
        if (auto numbered = nvram.NumberedBlock(nNumber)) {
            nvram.SetNumberedBlock(nNumber, std::vector<uint8_t>(numbered->size(), kFactoryByte));
        }
    }
}

// The blocks a family keeps by number (read one by one): back to factory values.
void ResetNumberedBlocks(CSimNvram& nvram)
{
    for (const auto& [nNumber, data] : std::map<int, std::vector<uint8_t>>(nvram.NumberedBlocks())) {
        nvram.SetNumberedBlock(nNumber, std::vector<uint8_t>(data.size(), kFactoryByte));
    }
}

// Whether the family keeps its calibration by number (10, 16) rather than tagged in memory.
bool KeepsNumberedBlocks(int nFamily) { return nFamily == 10 || nFamily == 16; }

} // namespace

const std::array<int32_t, 16> kSimNominalMatrix{
    23952, -23952, 0, 0,
    0, 0, -23952, 23952,
    4359, 4359, 4359, 4359,
    16936, 16936, -16936, -16936,
};

bool SimDownloadResetsBlocks(SimCalibrationLoss eLoss, SimVersion before, SimVersion loaded)
{
    if (eLoss != LOSS_BY_FAMILY) return eLoss == LOSS_ALL;
    switch (before.nMajor) {
    case 8:
    case 9: return loaded.nMajor == 0 || loaded.nMajor >= kFirstNewLayoutMajor;
    case 10: return before.nMinor <= 10;
    case 16: return before.nMinor < 8;
    default: return false;
    }
}

bool SimDownloadResetsMatrix(SimCalibrationLoss eLoss, SimVersion before)
{
    if (eLoss != LOSS_BY_FAMILY) return eLoss == LOSS_ALL;
    for (int nFamily : kMatrixFamilies) {
        if (nFamily == before.nMajor) return true;
    }
    return false;
}

const char* SimLoseCalibration(SimState& state, SimCalibrationLoss eLoss, SimVersion before, SimVersion loaded)
{
    const bool bBlocks = SimDownloadResetsBlocks(eLoss, before, loaded);
    const bool bMatrix = SimDownloadResetsMatrix(eLoss, before);
    if (bBlocks && KeepsNumberedBlocks(before.nMajor)) ResetNumberedBlocks(state.nvram);
    else if (bBlocks) ResetTaggedBlocks(state.nvram);
    if (bMatrix) state.matrix = kSimNominalMatrix;
    if (bBlocks && bMatrix) return "parameter blocks and matrix reset";
    if (bBlocks) return "parameter blocks reset";
    if (bMatrix) return "matrix reset";
    return "";
}
