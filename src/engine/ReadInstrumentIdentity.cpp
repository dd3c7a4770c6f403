#include "engine/ReadInstrumentIdentity.h"

#include "session/CFirmliftApp.h"
#include "dialogue/BootFirmwareRate.h"
#include "dialogue/PortOpenFailureText.h"
#include "dialogue/SerialSettingsText.h"
#include "identification/InstrumentWakeUp.h"
#include "identification/QuitRequested.h"
#include "identification/ReadSystemListing.h"
#include "engine/RunSystemConfiguration.h"
#include "identification/UpgradeRules.h"
#include "platform/CClock.h"
#include "session/CRuntime.h"
#include "platform/SystemError.h"
#include "ui/CUserInterface.h"

namespace {

constexpr const char* kIdentityCancelled = "The instrument was not read: the user asked to quit.";
// The boot firmware is back at its rate after every break, whatever rate the application used.
constexpr const char* kBootFirmwareHint = " An instrument in its boot firmware answers at 9600 baud only.";

std::string SettingsInWords(const CFirmliftApp& app)
{
    return SerialSettingsInWords({app.m_strPortName, app.m_nBaudRate, app.m_nParity, 8, app.m_nStopBits});
}

// Fills identity with the end and its message; returns it.
InstrumentIdentity& End(InstrumentIdentity& identity, int nExitStatus, const std::string& strMessage)
{
    identity.nExitStatus = nExitStatus;
    identity.strMessage = strMessage;
    return identity;
}

// The steps with the port open; the caller closes it.
InstrumentIdentity Identify(CFirmliftApp& app)
{
    InstrumentIdentity identity;
    CSerial& serial = app.m_serial;
    std::string strNoAnswer = "The instrument did not answer at " + SettingsInWords(app) +
                              ": no wake-up report ending with its prompt came after the break.";
    if (app.m_nBaudRate != kBootFirmwareRate) strNoAnswer += kBootFirmwareHint;

    // 1. Wake the instrument and give it time to begin its report.
    if (serial.SendBreak(kWakeUpBreakMs) == 0) return End(identity, EXIT_FAILED, strNoAnswer);
    CRuntime::Clock().Sleep(kAfterBreakPauseMs);

    // 2. The report up to its prompt.
    bool bMaker = false;
    const bool bReport = ReadWakeUpReport(serial, bMaker);
    if (bReport) serial.FlushInput();
    if (QuitRequested()) return End(identity, EXIT_CANCELLED, kIdentityCancelled);
    if (!bReport) return End(identity, EXIT_FAILED, strNoAnswer);

    // 3. Without the maker's banner the instrument may be in its boot firmware, which has
    //    nothing to list: the upgrade would load it through the boot code.
    if (!bMaker) {
        identity.bBootFirmware = ProbeBootFirmware(serial, app.CommTimeoutMs());
        serial.FlushInput();
        if (QuitRequested()) return End(identity, EXIT_CANCELLED, kIdentityCancelled);
        if (identity.bBootFirmware) {
            app.m_bBootCodeMode = 1;
            return End(identity, EXIT_COMPLETED, std::string());
        }
    }

    // 4. The system listing must name the boot code and the firmware.
    const SystemListingEntries entries = ReadSystemListing(serial);
    StoreListedVersions(entries, app);
    if (QuitRequested()) return End(identity, EXIT_CANCELLED, kIdentityCancelled);
    if (!entries.IsComplete()) return End(identity, EXIT_FAILED, ListingUnreadableText(entries));
    identity.bListed = true;
    app.m_nSerialNumber = entries.bSerialFound ? entries.nSerialNumber : -1;

    // 5. The configuration run's rules, then the compass calibration it asks for first.
    const std::string strRefusal = ApplyUpgradeRules(app);
    if (!strRefusal.empty()) return End(identity, EXIT_REFUSED, strRefusal);
    if (app.m_bNeedCompassCal) return End(identity, EXIT_REFUSED, kCompassCalibrationMessage);
    return End(identity, EXIT_COMPLETED, std::string());
}

} // namespace

InstrumentIdentity ReadInstrumentIdentity()
{
    CFirmliftApp& app = TheApp();
    CSerial& serial = app.m_serial;
    // What an earlier identification in this session found counts for nothing now (as in the
    // configuration run; the boot-code load the setup asked for stays).
    app.m_nSerialNumber = -1;
    app.m_bBootCodeMode = 0;
    app.m_bSaveCalibration = 0;
    app.m_bSaveCalibrationAlt = 0;
    app.m_bSendAfSequence = 0;
    app.m_bNeedCompassCal = 0;

    // The port at the settings given, as the configuration run prepares it.
    serial.Close();
    serial.SetPortName(app.m_strPortName);
    serial.SetBaudRate(app.m_nBaudRate);
    serial.SetParity(app.m_nParity);
    serial.SetByteSize(8);
    serial.SetStopBits(app.m_nStopBits);
    InstrumentIdentity identity;
    if (serial.Open() == 0) {
        // The reason is taken at once, before another call replaces the system's last error.
        identity.strMessage = PortOpenFailureText(app.m_strPortName, GetLastSystemError());
        identity.nExitStatus = EXIT_FAILED;
    } else {
        identity = Identify(app);
    }
    serial.Close();
    return identity;
}
