/*
 * Keeps parameter blocks in two places, a 64 KiB memory image and a map of blocks by number, and
 * turns both into text and back. A read by number takes the map first and walks the pages for a
 * tagged copy only when the map has no entry, so a block in the map hides later changes made
 * directly to memory. WriteBlock updates the map and then the tagged copy, which keeps the two in
 * step. ReadByte and WriteMemory wrap their addresses at 16 bits.
 */
#include "sim/CSimNvram.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The tags by which the firmware marks its parameter blocks in memory, by block number.
struct BlockTag {
    int nNumber;
    uint8_t byTag;
};
constexpr BlockTag kBlockTags[] = {
    {1, 0x81}, {2, 0x82}, {3, 0x83}, {4, 0x85}, {5, 0x91}, {6, 0x88}, {10, 0x89}, {11, 0x8A},
    {12, 0x84}, {13, 0x86}, {14, 0x87}, {15, 0x8B}, {16, 0x8C},
};

// The pages that hold parameter blocks, in the order the firmware looks through them.
constexpr uint32_t kBlockPages[] = {0x0000, 0x1000, 0x0100, 0x1100};
constexpr uint32_t kNvramPageSize = 256;
constexpr uint8_t kFillerZero = 0x00;   // filler between blocks

constexpr int kBeamDataBlock = 1;
constexpr size_t kBeamDataOffset = 35;  // block 1 keeps its data after a 34-byte header
constexpr size_t kMaxBlockLength = 255; // a block's length travels as one byte

// Length that follows a tag byte.
size_t TaggedLength(uint8_t byTag) { return static_cast<size_t>(255 - byTag); }

} // namespace

bool SimParseHexBytes(const std::string& str, std::vector<uint8_t>& bytes)
{
    std::istringstream in(str);
    std::string strByte;
    while (in >> strByte) {
        // Pairs must be separated by blanks, so "0AFF" is refused. Bytes are appended to what the
        // vector already holds, and those read before a bad pair stay in it.
        if (strByte.size() > 2) return false;
        unsigned nValue = 0;
        for (char c : strByte) {
            int nDigit;
            if (c >= '0' && c <= '9') nDigit = c - '0';
            else if (c >= 'A' && c <= 'F') nDigit = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f') nDigit = c - 'a' + 10;
            else return false;
            nValue = nValue * 16 + static_cast<unsigned>(nDigit);
        }
        bytes.push_back(static_cast<uint8_t>(nValue));
    }
    return true;
}

std::string SimHexBytes(const uint8_t* p, size_t n)
{
    std::string strOut;
    // Room for a blank, two digits and the terminating null.
    char szByte[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(szByte, sizeof szByte, "%s%02X", i == 0 ? "" : " ", p[i]);
        strOut += szByte;
    }
    return strOut;
}

uint8_t SimBlockTag(int nNumber)
{
    for (const BlockTag& row : kBlockTags) {
        if (row.nNumber == nNumber) return row.byTag;
    }
    return 0;
}

int SimBlockNumberOfTag(uint8_t byTag)
{
    for (const BlockTag& row : kBlockTags) {
        if (row.byTag == byTag) return row.nNumber;
    }
    return 0;
}

size_t SimBlockDataOffset(int nNumber) { return nNumber == kBeamDataBlock ? kBeamDataOffset : 1; }

CSimNvram::CSimNvram() : m_memory(kMemorySize, kErased) {}

std::vector<uint8_t> CSimNvram::ReadMemory(uint32_t nAddress, size_t n) const
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = ReadByte(nAddress + static_cast<uint32_t>(i));
    return bytes;
}

void CSimNvram::WriteMemory(uint32_t nAddress, const std::vector<uint8_t>& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) m_memory[(nAddress + i) & 0xFFFF] = bytes[i];
}

void CSimNvram::EraseMemory() { m_memory.assign(kMemorySize, kErased); }

void CSimNvram::PutTaggedBlock(uint32_t nAddress, uint8_t byTag, const std::vector<uint8_t>& content)
{
    m_memory[nAddress & 0xFFFF] = byTag;
    WriteMemory(nAddress + 1, content);
}

std::optional<uint32_t> CSimNvram::FindTaggedBlock(uint8_t byTag) const
{
    // The firmware knows its own layout: it steps over a whole block at each tag, so bytes
    // inside a block (0xFF and tags included) are never taken for anything.
    for (uint32_t nBase : kBlockPages) {
        uint32_t nOffset = 0;
        while (nOffset < kNvramPageSize) {
            const uint8_t b = ReadByte(nBase + nOffset);
            // The end mark closes this page only; the search goes on in the next one.
            if (b == kErased) break;
            if (b == byTag) return nBase + nOffset;
            const bool bTag = b != kFillerZero && b != kFillerAA && SimBlockNumberOfTag(b) != 0;
            // A known tag moves past its whole block, so 0x81 at offset 0 leads to offset 127;
            // fillers and unknown bytes move on by one.
            nOffset += bTag ? static_cast<uint32_t>(TaggedLength(b)) + 1 : 1;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> CSimNvram::NumberedBlock(int nNumber) const
{
    auto it = m_blocks.find(nNumber);
    if (it == m_blocks.end()) return std::nullopt;
    return it->second;
}

std::optional<std::vector<uint8_t>> CSimNvram::ReadBlock(int nNumber) const
{
    if (auto numbered = NumberedBlock(nNumber)) return numbered;
    const uint8_t byTag = SimBlockTag(nNumber);
    if (byTag == 0) return std::nullopt;
    const auto address = FindTaggedBlock(byTag);
    if (!address) return std::nullopt;
    const size_t nOffset = SimBlockDataOffset(nNumber);
    // The whole block with its tag, less what lies before the data: block 1 gives 126 + 1 - 35 =
    // 92 bytes, block 2 (tag 0x82) gives 125 + 1 - 1 = 125.
    const size_t nLength = TaggedLength(byTag) + 1 - nOffset;
    return ReadMemory(*address + static_cast<uint32_t>(nOffset), nLength);
}

std::optional<size_t> CSimNvram::BlockLength(int nNumber) const
{
    // The current size of a numbered block decides first. Without one the tag alone gives the
    // length, whether or not a tagged copy lies in memory.
    auto it = m_blocks.find(nNumber);
    if (it != m_blocks.end()) return it->second.size();
    const uint8_t byTag = SimBlockTag(nNumber);
    if (byTag == 0) return std::nullopt;
    return TaggedLength(byTag) + 1 - SimBlockDataOffset(nNumber);
}

void CSimNvram::WriteBlock(int nNumber, const std::vector<uint8_t>& data)
{
    m_blocks[nNumber] = data;
    const uint8_t byTag = SimBlockTag(nNumber);
    if (byTag == 0) return;
    const auto address = FindTaggedBlock(byTag);
    const size_t nOffset = SimBlockDataOffset(nNumber);
    // The copy changes only on an exact fit, since longer data would run into whatever follows the
    // block. For block 1 the header bytes before offset 35 stay as they are.
    if (address && data.size() == TaggedLength(byTag) + 1 - nOffset) {
        WriteMemory(*address + static_cast<uint32_t>(nOffset), data);
    }
}

bool CSimNvram::LoadText(const std::string& strText, std::string& strError)
{
    // The old contents go before parsing starts, so after a failure the object holds just the
    // lines taken up to the bad one.
    EraseMemory();
    m_blocks.clear();
    std::istringstream lines(strText);
    std::string strLine;
    int nLine = 0;
    while (std::getline(lines, strLine)) {
        ++nLine;
        // The comment is cut off before the colon is looked for, so a colon inside a comment does
        // not count.
        const size_t nHash = strLine.find('#');
        if (nHash != std::string::npos) strLine.erase(nHash);
        const size_t nColon = strLine.find(':');
        std::istringstream head(strLine.substr(0, nColon == std::string::npos ? strLine.size() : nColon));
        std::string strKind, strWhere;
        if (!(head >> strKind)) continue;  // blank or comment line
        auto fail = [&](const char* szWhat) {
            strError = "NVRAM text line " + std::to_string(nLine) + ": " + szWhat;
            return false;
        };
        if (nColon == std::string::npos || !(head >> strWhere)) return fail("expected \"mem AAAA:\" or \"block N:\"");
        std::vector<uint8_t> bytes;
        if (!SimParseHexBytes(strLine.substr(nColon + 1), bytes)) return fail("bytes must be hexadecimal pairs");
        char* pEnd = nullptr;
        if (strKind == "mem") {
            const unsigned long nAddress = std::strtoul(strWhere.c_str(), &pEnd, 16);
            if (*pEnd != '\0' || strWhere.size() > 4) return fail("address must be 1 to 4 hexadecimal digits");
            // WriteMemory would wrap to address 0, so a row that runs over is refused first: at
            // FFF8, 8 bytes fit and 9 do not.
            if (nAddress + bytes.size() > kMemorySize) return fail("bytes run past the end of memory");
            WriteMemory(static_cast<uint32_t>(nAddress), bytes);
        } else if (strKind == "block") {
            const unsigned long nNumber = std::strtoul(strWhere.c_str(), &pEnd, 10);
            if (*pEnd != '\0' || nNumber < 1 || nNumber > 255) return fail("block number must be 1 to 255");
            if (bytes.size() > kMaxBlockLength) return fail("a block holds at most 255 bytes");
            // A later line for the same number replaces the earlier one; a tagged copy in memory
            // is left alone.
            m_blocks[static_cast<int>(nNumber)] = bytes;
        } else {
            return fail("expected \"mem\" or \"block\"");
        }
    }
    return true;
}

std::string CSimNvram::SaveText() const
{
    constexpr size_t kRow = 16;
    std::string strOut = "# NVRAM of the simulated instrument: memory rows (unlisted rows read FF), numbered blocks\n";
    char szHead[16];
    for (size_t nRow = 0; nRow < kMemorySize; nRow += kRow) {
        bool bErased = true;
        // A row with even one other byte is written whole, its FF bytes included.
        for (size_t i = 0; i < kRow; ++i) bErased = bErased && m_memory[nRow + i] == kErased;
        if (bErased) continue;
        std::snprintf(szHead, sizeof szHead, "mem %04X: ", static_cast<unsigned>(nRow));
        strOut += szHead + SimHexBytes(&m_memory[nRow], kRow) + "\n";
    }
    // The map is sorted by number, so equal contents give equal text.
    for (const auto& [nNumber, data] : m_blocks) {
        strOut += "block " + std::to_string(nNumber) + ": " + SimHexBytes(data.data(), data.size()) + "\n";
    }
    return strOut;
}
