#pragma once
// The search for tagged parameter blocks in the instrument's parameter memory: the four
// 256-byte pages are read in the order 0x0000 (parameter block), 0x1000 (critical), 0x0100
// (alternate), 0x1100 (alternate critical); each byte of a page is compared with the tag list
// of NvramBlockTable.h, and the first occurrence of each block's tag over all pages is the copy
// that is saved. Holds the found flags and the offsets of the blocks found in the current page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/NvramBlockTable.h"

constexpr size_t kMemoryPageSize = 256;

class CParameterBlockSearch {
public:
    // The first page searched.
    static constexpr uint32_t kFirstPageBase = 0x0000;

    // A new search: no block found yet. Every search starts with this, so a second backup in
    // the same run finds the blocks again.
    void Reset();

    // Fills the block offsets from a page (0 = the block is not in this page), marks the blocks
    // found and returns the base of the next page; the base of the last page for the last page.
    uint32_t ScanMemoryPage(const uint8_t (&page)[kMemoryPageSize], uint32_t nBase);

    // The offset in the current page of the block in a search slot; 0 when none.
    uint8_t Offset(size_t nSlot) const { return nSlot < kSearchSlots ? m_offsets[nSlot] : 0; }

    // "%s not found.\n" for every required block not found so far, in table order.
    std::string MissingRequiredText() const;

    // The activity line for the page at a base ("Searching ... Parameter Block.\n").
    static const char* SearchingText(uint32_t nBase);

    // Appends the record of the block in a slot, from the dump read at its address (its first
    // byte is normally the tag, which gives the length: 255 - tag). Nothing is appended when
    // the length is 0. Beam Data keeps its data after a 34-byte header the firmware rebuilds;
    // a dump too short for that header gives no record. False when nothing was appended.
    static bool AppendFoundBlock(size_t nSlot, const uint8_t (&dump)[kMemoryPageSize], std::vector<uint8_t>& file);

private:
    uint8_t m_offsets[kSearchSlots] = {};
    bool m_found[kNvramBlockCount] = {};   // by table row
};
