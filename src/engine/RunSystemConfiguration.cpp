#include "engine/RunSystemConfiguration.h"

#include <string>

#include "session/CFirmliftApp.h"
#include "engine/GetSystemConfiguration.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

bool RunSystemConfiguration(SettingsBeforeUpgrade* pBefore)
{
    CUserInterface& ui = CRuntime::UserInterface();
    // 1. Nothing but Back while the instrument is read.
    ui.SetWizardButtons(WIZB_BACK);

    // 2. to 4. Paths, port and the identification; a refusal ends the program. A quit request
    //    during the run cancels the wizard: the instrument is not to blame, nothing is shown,
    //    and the wizard's own end (the restore of the settings the user connected at) follows.
    int nExitStatus = EXIT_FAILED;
    const std::string strRefusal = GetSystemConfiguration(&nExitStatus, pBefore);
    //    A refusal ends the wizard (not the process at once), so that an instrument the
    //    configuration page moved to the upgrade rate is still brought back to the user's settings.
    if (nExitStatus == EXIT_CANCELLED) return false;
    if (!strRefusal.empty()) {
        ui.ShowError(strRefusal);
        TheApp().m_nEndStatus = nExitStatus;
        return false;
    }

    // 5. The instrument must have its compass calibration upgraded before its firmware.
    if (TheApp().m_bNeedCompassCal) {
        ui.ShowInformation(kCompassCalibrationMessage);
        TheApp().m_nEndStatus = EXIT_REFUSED;
        return false;
    }
    return true;
}
