#include "engine/GetSystemConfiguration.h"

#include "session/CFirmliftApp.h"
#include "dialogue/BootFirmwareRate.h"
#include "engine/SetSavedDataAside.h"
#include "engine/CaptureTransformMatrix.h"
#include "identification/InstrumentWakeUp.h"
#include "identification/QuitRequested.h"
#include "identification/ReadSystemListing.h"
#include "identification/TemporaryFilePaths.h"
#include "identification/UpgradeRules.h"
#include "platform/CClock.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

// ---- Messages -------------------------------------------------------------------------------
constexpr const char* kStatusReading = "Getting System Configuration, Please Wait.";
constexpr const char* kLostConnection = "Unable to upgrade firmware\nLost connection to ADCP";
// The matrix could not be saved: the upgrade is refused before anything is changed.
constexpr const char* kMatrixUnreadable =
    "Unable to upgrade firmware.\nInstaller could not read the transformation matrix\nfrom the PS3 command.\n";
// The user asked to quit during the run: not shown as a refusal (see RunSystemConfiguration).
constexpr const char* kConfigurationCancelled = "The system configuration was not read: the user asked to quit.";

// 3. (of the run) The port at the session's settings; a port that does not open makes the
//    break fail.
void PreparePort(CFirmliftApp& app)
{
    CSerial& serial = app.m_serial;
    serial.Close();
    serial.SetPortName(app.m_strPortName);
    serial.SetBaudRate(app.m_bBootCodeMode ? kBootFirmwareRate : app.m_nBaudRate);
    serial.SetParity(app.m_nParity);
    serial.SetByteSize(8);
    serial.SetStopBits(app.m_nStopBits);
    serial.Open();
}

// Data of this instrument set aside while another instrument was upgraded come back under the
// usual names. An instrument that cannot tell its serial number (its boot firmware) claims
// nothing: its own data are looked for once the new firmware tells the number.
void ClaimSavedData(CFirmliftApp& app)
{
    for (const std::string* pPath : {&app.m_strCalFilePath, &app.m_strXformFilePath}) {
        ClaimSetAsideData(*pPath, app.m_nSerialNumber);
    }
}

// Steps 1 to 13 with the port open; the caller closes it. nExitStatus tells what kind of end
// it was: completed, failed (the instrument could not be read), refused or cancelled. After a
// quit request nothing more is sent to the instrument.
std::string IdentifyInstrument(CFirmliftApp& app, int& nExitStatus, SettingsBeforeUpgrade* pBefore)
{
    CSerial& serial = app.m_serial;
    app.m_bSaveCalibration = 0;
    app.m_bSaveCalibrationAlt = 0;
    app.m_bSendAfSequence = 0;
    app.m_bNeedCompassCal = 0;
    app.m_bMatrixCaptured = false;
    app.m_bMatrixFileWritten = false;

    // 1. Tell the user the configuration is being read.
    CRuntime::UserInterface().SetStatusLine(kStatusReading);

    nExitStatus = EXIT_FAILED;
    // 2. and 3. Wake the instrument and give it time to begin its report.
    if (serial.SendBreak(kWakeUpBreakMs) == 0) return kLostConnection;
    CRuntime::Clock().Sleep(kAfterBreakPauseMs);

    // 4. and 5. The report up to its prompt; an instrument that never gets there is lost.
    app.m_nSerialNumber = -1;
    bool bMaker = false;
    const bool bReport = ReadWakeUpReport(serial, bMaker);
    if (bReport) serial.FlushInput();
    if (QuitRequested()) {
        nExitStatus = EXIT_CANCELLED;
        return kConfigurationCancelled;
    }
    if (!bReport) return kLostConnection;

    // 6. Without the maker's banner the instrument may be in its boot firmware: then there is
    //    nothing to list or check, the download goes through the boot code at 9600.
    if (!bMaker) {
        const bool bBootFirmware = ProbeBootFirmware(serial, app.CommTimeoutMs());
        serial.FlushInput();
        if (QuitRequested()) {
            nExitStatus = EXIT_CANCELLED;
            return kConfigurationCancelled;
        }
        if (bBootFirmware) {
            app.m_bBootCodeMode = 1;
            nExitStatus = EXIT_COMPLETED;
            return std::string();
        }
    }

    // 7. and 8. The system listing must name the boot code and the firmware.
    const SystemListingEntries entries = ReadSystemListing(serial);
    StoreListedVersions(entries, app);
    if (QuitRequested()) {
        nExitStatus = EXIT_CANCELLED;
        return kConfigurationCancelled;
    }
    if (!entries.IsComplete()) return ListingUnreadableText(entries);

    app.m_nSerialNumber = entries.bSerialFound ? entries.nSerialNumber : -1;

    // 9. to 12. Reference units, compatibility, model and the family's rules.
    nExitStatus = EXIT_REFUSED;
    const std::string strRefusal = ApplyUpgradeRules(app);
    if (!strRefusal.empty()) return strRefusal;

    ClaimSavedData(app);

    // 13. The transformation matrix, while the port is still open.
    //     Without it the download would lose the matrix for good: the upgrade is refused.
    nExitStatus = EXIT_FAILED;
    const bool bMatrix = !FamilyCapturesMatrix(app.m_nUnitMajor) || CaptureTransformMatrix(pBefore);
    if (QuitRequested()) {
        nExitStatus = EXIT_CANCELLED;
        return kConfigurationCancelled;
    }
    if (!bMatrix) return kMatrixUnreadable;
    app.m_bMatrixCaptured = FamilyCapturesMatrix(app.m_nUnitMajor);
    nExitStatus = EXIT_COMPLETED;
    return std::string();
}

} // namespace

std::string GetSystemConfiguration(int* pnExitStatus, SettingsBeforeUpgrade* pBefore)
{
    CFirmliftApp& app = TheApp();
    // The run's preparation: where the backups go, and the port at the session's settings.
    SetTemporaryFilePaths(app);
    PreparePort(app);

    int nExitStatus = EXIT_FAILED;
    const std::string strResult = IdentifyInstrument(app, nExitStatus, pBefore);
    if (pnExitStatus != nullptr) *pnExitStatus = nExitStatus;
    // 14. The run always leaves the port closed.
    app.m_serial.Close();
    return strResult;
}
