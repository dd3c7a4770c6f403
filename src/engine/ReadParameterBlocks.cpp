/*
 * Walks the parameter memory page by page, with the search object choosing the next page and
 * holding the offsets at which blocks were found. The sub-mode must already be entered.
 */
#include "engine/ReadParameterBlocks.h"

#include "engine/CParameterBlockSearch.h"
#include "engine/EnterEngineeringMode.h"
#include "engine/EnginePort.h"
#include "engine/InstrumentExchange.h"
#include "engine/ReadMemoryPage.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

// A false return skips the leave command, and file may already hold records appended before the
// failure.
bool SearchParameterBlocks(std::vector<uint8_t>& file, bool bShowProgress)
{
    CUserInterface& ui = CRuntime::UserInterface();
    CParameterBlockSearch search;
    search.Reset();
    uint8_t page[kMemoryPageSize];
    uint32_t nNextBase = CParameterBlockSearch::kFirstPageBase;
    uint32_t nBase = 0;
    // Ends once the scan returns the base it was given, after that page's blocks are appended.
    do {
        nBase = nNextBase;
        if (bShowProgress) ui.SetActivityText(CParameterBlockSearch::SearchingText(nBase));
        if (!ReadMemoryPage(nBase, page)) return false;
        nNextBase = search.ScanMemoryPage(page, nBase);
        if (bShowProgress) ui.SetActivityText(ui.GetActivityText() + search.MissingRequiredText());
        for (size_t nSlot = 0; nSlot < kSearchSlots; ++nSlot) {
            const uint8_t nOffset = search.Offset(nSlot);
            if (nOffset == 0) continue;
            uint8_t dump[kMemoryPageSize];
            // A second read starting at the block gets bytes beyond the scanned page: base 0x0100
            // with offset 0xF0 covers 0x01F0 to 0x02EF.
            if (!ReadMemoryPage(nBase + nOffset, dump)) return false;
            CParameterBlockSearch::AppendFoundBlock(nSlot, dump, file);
        }
    } while (nNextBase != nBase);

    // Back to the engineering prompt.
    SendToInstrument(kLeaveSubMode);
    WaitForInstrument(kInstrumentPrompt);
    return true;
}
