#include <cstdio>
#include <string>

#include "engine/CalibrationBackupFormat.h"
#include "engine/EnterEngineeringMode.h"
#include "engine/InstrumentExchange.h"
#include "engine/NvramBlockTable.h"
#include "engine/NvramReplyParsing.h"
#include "engine/ReadParameterBlocks.h"

namespace {

// A numbered block comes as one line of digit pairs; the line is read with this much room.
constexpr int kBlockLineMax = 65535;
constexpr char kNumberPrompt = ':';
constexpr const char* kAbsentMark = "ERROR";

enum BlockReadResult { BLOCK_READ, BLOCK_ABSENT, BLOCK_BROKEN };

// "R", the number as "%X\r", two lines (the second names "ERROR" for an absent block), then the
// block's line of digit pairs, which must hold exactly n bytes.
BlockReadResult ReadNumberedBlock(uint8_t nNumber, size_t n, std::vector<uint8_t>& file)
{
    std::vector<char> line(kBlockLineMax, '\0');
    char szNumber[8];
    std::snprintf(szNumber, sizeof szNumber, "%X\r", nNumber);
    SendToInstrument("R");
    WaitForInstrument(kNumberPrompt);
    SendToInstrument(szNumber);

    ReadReplyLine(line.data(), kBlockLineMax);
    ReadReplyLine(line.data(), kBlockLineMax);
    if (std::string(line.data()).find(kAbsentMark) != std::string::npos) return BLOCK_ABSENT;

    // A line that ends in silence instead of a line end still counts when all its pairs came.
    ReadReplyLine(line.data(), kBlockLineMax);
    const std::vector<uint8_t> bytes = ParseHexPairs(line.data());
    if (bytes.size() != n) return BLOCK_BROKEN;
    AppendCalibrationRecord(file, nNumber, bytes.data(), bytes.size());
    WaitForInstrument(kSubModePrompt);
    return BLOCK_READ;
}

} // namespace

// Block 15, then block 17 when the instrument has one.
bool ReadNumberedBlocks(std::vector<uint8_t>& file)
{
    if (ReadNumberedBlock(kFeatureDataBlock, kFeatureDataBytes, file) != BLOCK_READ) return false;
    return ReadNumberedBlock(kSerialNumberBlock, kSerialNumberBytes, file) != BLOCK_BROKEN;
}
