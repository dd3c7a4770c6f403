#include <string>

#include "app/CFirmliftApp.h"
#include "engine/CCalibrationBackupRun.h"
#include "engine/CParameterBlockSearch.h"
#include "engine/EnginePort.h"
#include "engine/InstrumentExchange.h"
#include "engine/EnterEngineeringMode.h"
#include "engine/ReadMemoryPage.h"
#include "engine/SaveCalibration.h"
#include "platform/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

constexpr int kLineMax = 512;
// The memory listing names its parts; the line of the part that holds the parameters names the
// EEPROM on an instrument that has one. Read no more lines than the listing has (empty lines
// are not counted).
constexpr int kMaxMemoryListingLines = 12;
constexpr const char* kPartMark = "art";
constexpr const char* kEepromMark = "EEPROM";

constexpr char kPrompt = '>';
constexpr char kFlashSelector = 'F';     // the sub-mode that reads parameter memory
constexpr const char* kLeaveSubMode = "X";

bool CheckEepromHardware()
{
    SendToInstrument("\r");
    WaitForInstrument(kPrompt);
    SendToInstrument("&M15\r");
    char szLine[kLineMax] = {};
    for (int nLine = 0; nLine < kMaxMemoryListingLines; ++nLine) {
        ReadReplyLine(szLine, kLineMax);
        if (std::string(szLine).find(kPartMark) != std::string::npos) break;
    }
    return std::string(szLine).find(kEepromMark) != std::string::npos;
}

std::string NoHardwareText()
{
    CFirmliftApp& app = TheApp();
    return "Your " + app.m_strUnit + " does not contain the required hardware to be compatible\n" +
           "Firmware version " + app.m_strVersion + ".  Please contact Quorva Customer Service\n" + "for further help.";
}

// Reads every page in search order and appends the record of each block found, at the page's
// base plus its offset. Ends the backup when a read does not come whole.
void SearchParameterBlocks(CCalibrationBackupRun& run)
{
    CUserInterface& ui = CRuntime::UserInterface();
    CParameterBlockSearch search;
    search.Reset();
    uint8_t page[kMemoryPageSize];
    uint32_t nNextBase = CParameterBlockSearch::kFirstPageBase;
    uint32_t nBase = 0;
    do {
        nBase = nNextBase;
        ui.SetActivityText(CParameterBlockSearch::SearchingText(nBase));
        if (!ReadMemoryPage(nBase, page)) run.Fail(CCalibrationBackupRun::RecoverFailedText());
        nNextBase = search.ScanMemoryPage(page, nBase);
        ui.SetActivityText(ui.GetActivityText() + search.MissingRequiredText());
        for (size_t nSlot = 0; nSlot < kSearchSlots; ++nSlot) {
            const uint8_t nOffset = search.Offset(nSlot);
            if (nOffset == 0) continue;
            uint8_t dump[kMemoryPageSize];
            if (!ReadMemoryPage(nBase + nOffset, dump)) run.Fail(CCalibrationBackupRun::RecoverFailedText());
            CParameterBlockSearch::AppendFoundBlock(nSlot, dump, run.File());
        }
    } while (nNextBase != nBase);

    // Back to the engineering prompt.
    SendToInstrument(kLeaveSubMode);
    WaitForInstrument(kPrompt);
}

} // namespace

void SaveCalibrationByBlockSearch()
{
    // 1. to 3. The backup file (or the one an interrupted upgrade left) and the port.
    CCalibrationBackupRun run;
    if (!run.Begin()) return;

    // 4. Only an instrument with the EEPROM keeps its blocks where the search finds them.
    if (!CheckEepromHardware()) run.Fail(NoHardwareText());

    // 5. Engineering mode, sub-mode "F" (parameter memory).
    if (!EnterEngineeringMode(kFlashSelector)) run.Fail(CCalibrationBackupRun::SetupFailedText());

    // 6. The four pages and the blocks in them.
    SearchParameterBlocks(run);

    // 7. The file on the disk, the port closed.
    run.Commit();
}
