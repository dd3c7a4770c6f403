#include "identification/IsUpgradeCompatible.h"

#include <array>

#include "identification/ProductTable.h"

namespace {

constexpr size_t kRows = ProductTable.size();
using CompatibilityMatrix = std::array<std::array<bool, kRows>, kRows>;

// Loads across families beyond a family's own firmware: instrument family, target family.
struct CrossFamilyLoad {
    uint8_t nInstrumentFamily;
    uint8_t nTargetFamily;
};
constexpr CrossFamilyLoad kCrossFamilyLoads[] = {
    {8, 16},
    {9, 53},
    {16, 50},
    {16, 51},
    {16, 52},
};

// True on the diagonal (every family takes its own firmware) except for the end row, and in
// the cells of the cross-family loads; false everywhere else.
constexpr CompatibilityMatrix BuildMatrix()
{
    CompatibilityMatrix matrix{};
    for (size_t i = 0; i + 1 < kRows; ++i) matrix[i][i] = true;
    for (const CrossFamilyLoad& load : kCrossFamilyLoads) {
        matrix[*FindProductRow(load.nInstrumentFamily)][*FindProductRow(load.nTargetFamily)] = true;
    }
    return matrix;
}

constexpr CompatibilityMatrix kCompatibilityMatrix = BuildMatrix();

static_assert(kCompatibilityMatrix[0][4], "8 takes 16");
static_assert(!kCompatibilityMatrix[4][0], "16 does not take 8");
static_assert(!kCompatibilityMatrix[kRows - 1][kRows - 1], "the end row is compatible with nothing");

} // namespace

bool IsUpgradeCompatible(uint8_t nInstrumentFamily, uint8_t nTargetFamily)
{
    const std::optional<size_t> nRow = FindProductRow(nInstrumentFamily);
    const std::optional<size_t> nColumn = FindProductRow(nTargetFamily);
    if (!nRow || !nColumn) return false;
    return kCompatibilityMatrix[*nRow][*nColumn];
}
