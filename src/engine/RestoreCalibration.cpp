#include "engine/RestoreCalibration.h"

#include <string>
#include <vector>

#include "session/CFirmliftApp.h"
#include "engine/CalibrationBackupFormat.h"
#include "engine/ClosingCommands.h"
#include "engine/EndWithError.h"
#include "engine/EnginePort.h"
#include "engine/EnterEngineeringMode.h"
#include "engine/EnterBootCode.h"
#include "engine/InstrumentExchange.h"
#include "engine/LeftOverCalibration.h"
#include "engine/NvramBlockTable.h"
#include "engine/ReconnectAtSessionRate.h"
#include "engine/SavedDataKept.h"
#include "engine/WriteBlock.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

// A block the instrument does not take is tried this often before it is given up.
constexpr int kWriteAttempts = 3;
// The engineering sub-mode is asked for this often before the writes begin regardless.
constexpr int kEntryTries = 3;

constexpr char kBlockSelector = 'E';          // the sub-mode that writes numbered blocks
constexpr const char* kAllowWrites = "Y";     // answered with "%": block writes go ahead
constexpr const char* kLeaveEngineering = "ENGROFF\r";
// The boot code's jump into the application firmware, which starts again at 9600.
constexpr const char* kStartApplication = "J020100\r";
// After the closing configuration commands (ClosingCommands.h), "AR" asks for a confirmation
// (ending with "?") that "Y" gives.
constexpr const char* kAskReset = "AR\r";
constexpr char kQuestionMark = '?';
constexpr const char* kConfirm = "Y\r";

// 4. The file, read whole before anything is sent: a damaged file is never half written.
std::vector<CalibrationRecord> ReadBackupOrEnd()
{
    CFirmliftApp& app = TheApp();
    if (!app.m_calFile.Open(app.m_strCalFilePath, CQuorvaFile::kOpenPrivateReadExclusive)) {
        EndWithError("Error opening " + app.m_strCalFilePath + ". Aborting Restoration.\n" + "Please run utility again.");
    }
    app.m_calFile.Close();
    std::vector<CalibrationRecord> records;
    std::string strReason;
    if (!ReadCalibrationBackup(records, strReason)) {
        EndWithError("The calibration backup file " + app.m_strCalFilePath + " cannot be used: " + strReason +
                     ".\nNothing has been written to the " + app.m_strUnit +
                     "'s NVRAM and the file is left as it is.\nPlease contact Quorva Customer Service.");
    }
    return records;
}

// 5.4. and 5.5. One block, up to three times; the calibration is lost without a required one.
void WriteRecordOrEnd(const NvramBlock& block, const CalibrationRecord& record)
{
    for (int nAttempt = 0; nAttempt < kWriteAttempts; ++nAttempt) {
        if (WriteBlock(block, record.data.data(), record.data.size())) return;
    }
    // A block the calibration can do without is named and the restore goes on; the read-back
    // after the upgrade finds out whether the instrument holds it, and the backup stays until then.
    if (!block.bRequired) {
        CUserInterface& ui = CRuntime::UserInterface();
        ui.SetActivityText(ui.GetActivityText() + "    " + block.pszName + " could not be restored to NVRAM.\n");
        return;
    }
    EndWithError(std::string("An error occured trying to restore ") + block.pszName + " to the NVRAM\n" +
                 "Please attempt to restore the calibration data\n" + "again, by re-running this utility.\n" +
                 SavedDataKeptText());
}

// 5.6. and 5.7. Still in the sub-mode after a block? A carriage return answers "%" there. The
// instrument may drop out of engineering mode after a write: then it is woken with a break and
// taken back into the sub-mode (without the "Y", which it needs only once).
void StayInSubModeOrEnd()
{
    CFirmliftApp& app = TheApp();
    SendToInstrument("\r");
    if (WaitForInstrument(kSubModePrompt)) return;
    app.m_serial.SendBreak(kWakeUpBreakMs);
    if (!WaitForInstrument(kInstrumentPrompt)) {
        EndWithError("The " + app.m_strUnit + " is not responding.  Please\n" + "cycle the power, and restart the program.");
    }
    SendEngineeringEntry(kBlockSelector);
}

} // namespace

void RestoreCalibration(std::vector<CalibrationRecord>* pRestored)
{
    CFirmliftApp& app = TheApp();
    CUserInterface& ui = CRuntime::UserInterface();

    // 1. The heading of the restore.
    ui.SetActivityText("Restoring Calibration Information to " + app.m_strUnit + "\n");

    // 4. (first) The backup file, whole, before the instrument is touched.
    const std::vector<CalibrationRecord> records = ReadBackupOrEnd();
    if (pRestored != nullptr) *pRestored = records;

    // 2. The instrument at the session's rate.
    ReconnectAtSessionRate();

    // 3. Engineering mode, sub-mode "E", writes allowed. An instrument that missed the entry
    //    (it reached it while the instrument was still waking from the break) is woken again
    //    and asked once more; without the sub-mode no block could be written.
    for (int nTry = 0; nTry < kEntryTries; ++nTry) {
        if (nTry > 0) {
            app.m_serial.SendBreak(kWakeUpBreakMs);
            WaitForInstrument(kInstrumentPrompt);
        }
        SendEngineeringEntry(kBlockSelector);
        SendToInstrument(kAllowWrites);
        if (WaitForInstrument(kSubModePrompt)) break;
    }

    // 5. Every record, in file order.
    for (const CalibrationRecord& record : records) {
        const NvramBlock* pBlock = FindNvramBlock(record.nNumber);
        if (pBlock == nullptr) continue;   // the file was checked: never the case
        WriteRecordOrEnd(*pBlock, record);
        StayInSubModeOrEnd();
    }

    // 6. Out of engineering mode and into the boot code.
    SendToInstrument(kLeaveSubMode);
    WaitForInstrument(kInstrumentPrompt);
    SendToInstrument(kLeaveEngineering);
    WaitForInstrument(kInstrumentPrompt);
    SendToInstrument(kEnterBootCode);
    WaitForInstrument(kInstrumentPrompt);

    // 7. The boot code runs at 9600, no parity: wake it there and let it start the application.
    OpenBootCodePort();
    app.m_serial.SendBreak(kWakeUpBreakMs);
    SendToInstrument("\r");
    WaitForInstrument(kInstrumentPrompt);
    SendToInstrument(kStartApplication);
    WaitForInstrument(kInstrumentPrompt);

    // 8. The application comes up at 9600: back to the session's rate.
    app.m_serial.Close();
    ReconnectAtSessionRate();

    // 9. The closing configuration.
    for (const char* pszCommand : kClosingCommands) {
        SendToInstrument(pszCommand);
        WaitForInstrument(kInstrumentPrompt);
    }
    SendToInstrument(kAskReset);
    WaitForInstrument(kQuestionMark);
    SendToInstrument(kConfirm);
    WaitForInstrument(kInstrumentPrompt);

    // 10. and 11. The session's closing command; the file is closed already.
    app.SendClosingCommand();
    app.m_calFile.Close();
}
