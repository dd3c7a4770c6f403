#include "engine/CCalibrationBackupRun.h"
#include "engine/EnterEngineeringMode.h"
#include "engine/ReadParameterBlocks.h"
#include "engine/SaveCalibration.h"

void SaveCalibrationByBlockRead(SettingsBeforeUpgrade* pBefore)
{
    // 1. to 3. The backup file (or the one an interrupted upgrade left) and the port.
    CCalibrationBackupRun run(pBefore);
    if (!run.Begin()) return;

    // 4. Engineering mode, sub-mode "E" (numbered blocks).
    if (!EnterEngineeringMode(kNumberedBlockSelector)) run.Fail(CCalibrationBackupRun::SetupFailedText());

    // 5. Blocks 15 and 17.
    if (!ReadNumberedBlocks(run.File())) run.Fail(CCalibrationBackupRun::RecoverFailedText());

    // 6. The file on the disk, the port closed.
    run.Commit();
}
