#include "engine/CParameterBlockSearch.h"

#include <algorithm>
#include <cstring>

#include "engine/CalibrationBackupFormat.h"

namespace {

// Bytes of a page that are not blocks: 0xFF ends the page's blocks, 0x00 and 0xAA are filler.
constexpr uint8_t kEndOfBlocks = 0xFF;
constexpr uint8_t kFillerZero = 0x00;
constexpr uint8_t kFillerAA = 0xAA;

// Beam Data (slot 0) starts with a 34-byte header that is not saved: its data begin at 35.
constexpr size_t kBeamDataSlot = 0;
constexpr size_t kBeamHeaderBytes = 34;

// The pages in search order, each with the page that follows it and its activity line.
struct SearchPage {
    uint32_t nBase;
    uint32_t nNextBase;
    const char* pszSearching;
};
constexpr SearchPage kSearchPages[] = {
    {0x0000, 0x1000, "Searching Parameter Block.\n"},
    {0x1000, 0x0100, "Searching Critical Parameter Block.\n"},
    {0x0100, 0x1100, "Searching Alternate Parameter Block.\n"},
    {0x1100, 0x1100, "Searching Alternate Critical Parameter Block.\n"},
};

const SearchPage* FindPage(uint32_t nBase)
{
    for (const SearchPage& page : kSearchPages) {
        if (page.nBase == nBase) return &page;
    }
    return nullptr;
}

// The table row of the block a tag marks.
size_t RowOfTag(uint8_t byTag)
{
    for (size_t nRow = 0; nRow < kNvramBlockCount; ++nRow) {
        if (kNvramBlocks[nRow].byTag == byTag) return nRow;
    }
    return kNvramBlockCount;
}

} // namespace

void CParameterBlockSearch::Reset()
{
    std::memset(m_offsets, 0, sizeof m_offsets);
    std::memset(m_found, 0, sizeof m_found);
}

uint32_t CParameterBlockSearch::ScanMemoryPage(const uint8_t (&page)[kMemoryPageSize], uint32_t nBase)
{
    std::memset(m_offsets, 0, sizeof m_offsets);
    // Every byte is compared, those inside blocks too; an offset of 0 means "none", so a tag in
    // the page's very first byte is never saved.
    for (size_t nOffset = 0; nOffset < kMemoryPageSize; ++nOffset) {
        const uint8_t b = page[nOffset];
        if (b == kEndOfBlocks) break;
        if (b == kFillerZero || b == kFillerAA) continue;
        const uint8_t* pSlot = std::find(std::begin(kSearchTags), std::end(kSearchTags), b);
        if (pSlot == std::end(kSearchTags)) continue;
        const size_t nRow = RowOfTag(b);
        if (nRow >= kNvramBlockCount || m_found[nRow]) continue;
        m_found[nRow] = true;
        m_offsets[pSlot - std::begin(kSearchTags)] = static_cast<uint8_t>(nOffset);
    }
    const SearchPage* pPage = FindPage(nBase);
    return pPage != nullptr ? pPage->nNextBase : kSearchPages[3].nBase;
}

std::string CParameterBlockSearch::MissingRequiredText() const
{
    std::string strText;
    for (size_t nRow = 0; nRow < kNvramBlockCount; ++nRow) {
        if (kNvramBlocks[nRow].bRequired && !m_found[nRow]) {
            strText += std::string(kNvramBlocks[nRow].pszName) + " not found.\n";
        }
    }
    return strText;
}

const char* CParameterBlockSearch::SearchingText(uint32_t nBase)
{
    const SearchPage* pPage = FindPage(nBase);
    return pPage != nullptr ? pPage->pszSearching : "";
}

bool CParameterBlockSearch::AppendFoundBlock(size_t nSlot, const uint8_t (&dump)[kMemoryPageSize],
                                             std::vector<uint8_t>& file)
{
    if (nSlot >= kSearchSlots) return false;
    // The length follows from the first byte; 0xFF gives none.
    size_t n = static_cast<uint8_t>(0xFF - dump[0]);
    if (n == 0) return false;
    size_t nFrom = 1;
    if (nSlot == kBeamDataSlot) {
        // A first byte above 221 leaves no room for the header: not Beam Data as kept.
        if (n < kBeamHeaderBytes) return false;
        n -= kBeamHeaderBytes;
        nFrom += kBeamHeaderBytes;
    }
    // 255 - byte + 1 never passes the 256-byte dump; kept as a guard all the same.
    n = std::min(n, kMemoryPageSize - nFrom);
    AppendCalibrationRecord(file, static_cast<uint8_t>(nSlot + 1), dump + nFrom, n);
    return true;
}
