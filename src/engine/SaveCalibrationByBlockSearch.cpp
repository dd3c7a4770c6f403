#include <string>

#include "session/CFirmliftApp.h"
#include "engine/CCalibrationBackupRun.h"
#include "engine/EnginePort.h"
#include "engine/InstrumentExchange.h"
#include "engine/EnterEngineeringMode.h"
#include "engine/ReadParameterBlocks.h"
#include "engine/SaveCalibration.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

// The memory listing names its parts; the line of the part that holds the parameters names the
// EEPROM on an instrument that has one. Read no more lines than the listing has (empty lines
// are not counted).
constexpr int kMaxMemoryListingLines = 12;
constexpr const char* kPartMark = "art";
constexpr const char* kEepromMark = "EEPROM";

bool CheckEepromHardware()
{
    SendToInstrument("\r");
    WaitForInstrument(kInstrumentPrompt);
    SendToInstrument("&M15\r");
    char szLine[kReplyLineMax] = {};
    for (int nLine = 0; nLine < kMaxMemoryListingLines; ++nLine) {
        ReadReplyLine(szLine, kReplyLineMax);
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

} // namespace

void SaveCalibrationByBlockSearch(SettingsBeforeUpgrade* pBefore)
{
    // 1. to 3. The backup file (or the one an interrupted upgrade left) and the port.
    CCalibrationBackupRun run(pBefore);
    if (!run.Begin()) return;

    // 4. Only an instrument with the EEPROM keeps its blocks where the search finds them.
    if (!CheckEepromHardware()) run.Fail(NoHardwareText());

    // 5. Engineering mode, sub-mode "F" (parameter memory).
    if (!EnterEngineeringMode(kParameterMemorySelector)) run.Fail(CCalibrationBackupRun::SetupFailedText());

    // 6. The four pages and the blocks in them.
    if (!SearchParameterBlocks(run.File(), true)) run.Fail(CCalibrationBackupRun::RecoverFailedText());

    // 7. The file on the disk, the port closed.
    run.Commit();
}
