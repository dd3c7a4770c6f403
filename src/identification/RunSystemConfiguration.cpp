#include "identification/RunSystemConfiguration.h"

#include <string>

#include "app/CFirmliftApp.h"
#include "identification/GetSystemConfiguration.h"
#include "platform/CRuntime.h"
#include "ui/CUserInterface.h"

void RunSystemConfiguration()
{
    CUserInterface& ui = CRuntime::UserInterface();
    // 1. Nothing but Back while the instrument is read.
    ui.SetWizardButtons(WIZB_BACK);

    // 2. to 4. Paths, port and the identification; a refusal ends the program. A quit request
    //    during the run ends it as cancelled: the instrument is not to blame, nothing is shown.
    int nExitStatus = EXIT_FAILED;
    const std::string strRefusal = GetSystemConfiguration(&nExitStatus);
    if (nExitStatus == EXIT_CANCELLED) ui.EndProcess(EXIT_CANCELLED);
    if (!strRefusal.empty()) {
        ui.ShowError(strRefusal);
        ui.EndProcess(nExitStatus);
    }

    // 5. The instrument must have its compass calibration upgraded before its firmware.
    if (TheApp().m_bNeedCompassCal) {
        ui.ShowInformation(kCompassCalibrationMessage);
        ui.EndProcess(EXIT_REFUSED);
    }
}
