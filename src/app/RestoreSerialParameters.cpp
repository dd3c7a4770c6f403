#include "app/RestoreSerialParameters.h"

#include <string>

#include "session/CFirmliftApp.h"
#include "dialogue/BuildSerialParameterCommand.h"
#include "dialogue/CInstrumentConnection.h"
#include "dialogue/CNautrecSerialCommand.h"
#include "dialogue/MakerName.h"
#include "dialogue/SerialSettingsText.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

// What the user is told when the instrument stays elsewhere: where it was to go, why it did
// not, and the settings it now has.
constexpr const char* kNotRestored = "The ADCP could not be set back to the serial settings ";
constexpr const char* kConnectedAt = "it was connected at (";
constexpr const char* kHadBefore = "it had before the upgrade (";
constexpr const char* kNoAnswer = "): it did not answer.\nIt last answered at: ";
constexpr const char* kRefused = "): it did not accept the change.\nIts serial settings are still: ";
constexpr const char* kNotKept = "): it did not confirm keeping them.\nIts serial settings are now: ";
constexpr const char* kAfterSwitchOn = "; after it is switched off and on again: ";
// How the user moves it there afterwards: the connection page moves a connected instrument to
// the settings chosen and makes it keep them.
constexpr const char* kHowToChange =
    "\nTo set it to TARGET: connect Firmlift to it at the settings it has, then choose TARGET on the connection "
    "page while connected; the ADCP is moved there and keeps them.";

// The hint with the target settings in it.
std::string HowToChange(const SerialSettings& target)
{
    std::string strText = kHowToChange;
    const std::string strMark = "TARGET";
    const std::string strWords = LineSettingsInWords(target);
    for (size_t n = strText.find(strMark); n != std::string::npos; n = strText.find(strMark, n + strWords.size())) {
        strText.replace(n, strMark.size(), strWords);
    }
    return strText;
}

SerialSettings SettingsOf(const AnsweredSettings& answered)
{
    return SerialSettings{answered.strPort, answered.nBaudRate, answered.nParity, 8, answered.nStopBits};
}

// The wake-up report is the instrument's: its banner, also one with an error line. A reply
// without the maker's name may be the boot firmware or noise, and is not sent commands.
bool IsAwake(int nCheck, const std::string& strReport)
{
    return nCheck == RESPONSE_OK || (nCheck == RESPONSE_ERROR_MESSAGE && NamesMaker(strReport));
}

} // namespace

bool RestoreSerialParameters(const CInstrumentConnection& connection)
{
    return RestoreSettingsBeforeUpgrade(connection, SettingsBeforeUpgrade{}).bRestored;
}

SettingsRestore RestoreSettingsBeforeUpgrade(const CInstrumentConnection& connection, const SettingsBeforeUpgrade& before)
{
    CFirmliftApp& app = TheApp();
    const AnsweredSettings answered = app.m_answered;
    SettingsRestore result;
    result.bFinalKnown = answered.IsKnown();
    result.final = SettingsOf(answered);

    // Nothing to do when the instrument was never connected, when it last answered on another
    // port (no command goes to a port the user did not connect on), or when it last answered
    // at the settings it is to have.
    if (!connection.HasConnectedSettings() || !answered.IsKnown()) return result;
    SerialSettings target = connection.GetConnectedSettings();
    // After a completed upgrade with saved data of an earlier run: the settings the user had.
    const bool bBefore = app.m_bUpgradeCompleted && before.eSource == SETTINGS_SAVED_DATA && before.line.IsKnown();
    if (bBefore) {
        target.nBaudRate = before.line.nBaudRate;
        target.nParity = before.line.nParity;
        target.nStopBits = before.line.nStopBits;
    }
    result.target = target;
    if (answered.strPort != target.strPort) return result;
    if (target.nBaudRate == answered.nBaudRate && target.nParity == answered.nParity &&
        target.nStopBits == answered.nStopBits) {
        return result;
    }
    const SerialSettings from = SettingsOf(answered);
    // The boot firmware's form only while the instrument may still run it.
    const bool bBootForm = connection.IsConnectedToBootFirmware() && !(bBefore || app.m_bUpgradeCompleted);

    // 1. The session's port must not hold the line while the command exchange talks.
    app.m_serial.Close();

    // 2.-3. Wake the instrument where it last answered.
    CNautrecSerialCommand command;
    command.Open(target.strPort, from.nBaudRate, from.nParity, from.nStopBits);
    command.SendBreak();
    command.ReadResponse(ReplyModeWakeup);
    std::string strReport;
    command.GetResponse(strReport);
    const bool bAwake = IsAwake(command.ValidateResponse(false), strReport);

    bool bAccepted = false;
    bool bKept = false;
    // A rate the instrument has no digit for moves it to 9600; follow it there.
    const int nTargetRate = InstrumentRateAfterCommand(target.nBaudRate);
    if (bAwake) {
        // 4. Move it to the connection's settings. Whether the keep command at the new
        //    settings is acknowledged decides; this reply only tells the user why not.
        command.SendCommand(BuildSerialParameterCommand(target.nBaudRate, target.nParity, target.nStopBits,
                                                        bBootForm));
        command.ReadResponse(ReplyModeNormal);
        bAccepted = command.ValidateResponse(true) == RESPONSE_OK;

        // 5. Follow it to the new settings and make it keep them.
        command.Close();
        command.Open(target.strPort, nTargetRate, target.nParity, target.nStopBits);
        command.Send(kKeepSettingsCommand);
        command.ReadResponse(ReplyModeSlow);
        bKept = command.ValidateResponse(true) == RESPONSE_OK;
    }

    // 6. The command channel of the move is closed, whatever the instrument answered.
    command.Close();

    // 7. The closing command goes out on the session's port at the restored settings.
    if (bAwake && bKept) {
        app.m_serial.SetPortName(target.strPort);
        app.m_serial.SetBaudRate(nTargetRate);
        app.m_serial.SetParity(target.nParity);
        app.m_serial.SetStopBits(target.nStopBits);
        app.m_serial.Open();
        app.SendClosingCommand();
        // It answers there now.
        app.m_answered = {target.strPort, nTargetRate, target.nParity, target.nStopBits};
        result.final = SettingsOf(app.m_answered);
        return result;
    }

    // The instrument is not where the user connected: say where it is.
    SerialSettings reached = target;
    reached.nBaudRate = nTargetRate;
    std::string strText = kNotRestored + std::string(bBefore ? kHadBefore : kConnectedAt) + SerialSettingsInWords(reached);
    if (!bAwake || !bAccepted) {
        strText += (bAwake ? kRefused : kNoAnswer) + SerialSettingsInWords(from) + ".";
    } else {
        // It moved but may not have stored the new settings: it takes its stored ones again
        // at its next start.
        strText += kNotKept + SerialSettingsInWords(reached) + kAfterSwitchOn + SerialSettingsInWords(from) + ".";
        result.final = reached;
    }
    CRuntime::UserInterface().ShowError(strText + HowToChange(reached));
    result.bRestored = false;
    return result;
}
