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
constexpr const char* kNotRestored = "The ADCP could not be set back to the serial settings it was connected at (";
constexpr const char* kNoAnswer = "): it did not answer.\nIt last answered at: ";
constexpr const char* kRefused = "): it did not accept the change.\nIts serial settings are still: ";
constexpr const char* kNotKept = "): it did not confirm keeping them.\nIts serial settings are now: ";
constexpr const char* kAfterSwitchOn = "; after it is switched off and on again: ";

// The wake-up report is the instrument's: its banner, also one with an error line. A reply
// without the maker's name may be the boot firmware or noise, and is not sent commands.
bool IsAwake(int nCheck, const std::string& strReport)
{
    return nCheck == RESPONSE_OK || (nCheck == RESPONSE_ERROR_MESSAGE && NamesMaker(strReport));
}

} // namespace

bool RestoreSerialParameters(const CInstrumentConnection& connection)
{
    CFirmliftApp& app = TheApp();
    const AnsweredSettings& answered = app.m_answered;

    // Nothing to do when the instrument was never connected, when it last answered on another
    // port (no command goes to a port the user did not connect on), or when it last answered
    // at the settings the user connected at.
    if (!connection.HasConnectedSettings() || !answered.IsKnown()) return true;
    const SerialSettings& target = connection.GetConnectedSettings();
    if (answered.strPort != target.strPort) return true;
    if (target.nBaudRate == answered.nBaudRate && target.nParity == answered.nParity &&
        target.nStopBits == answered.nStopBits) {
        return true;
    }
    const SerialSettings from{answered.strPort, answered.nBaudRate, answered.nParity, 8, answered.nStopBits};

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
                                                        connection.IsConnectedToBootFirmware()));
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
        return true;
    }

    // The instrument is not where the user connected: say where it is.
    SerialSettings reached = target;
    reached.nBaudRate = nTargetRate;
    std::string strText = kNotRestored + SerialSettingsInWords(reached);
    if (!bAwake || !bAccepted) {
        strText += (bAwake ? kRefused : kNoAnswer) + SerialSettingsInWords(from) + ".";
    } else {
        // It moved but may not have stored the new settings: it takes its stored ones again
        // at its next start.
        strText += kNotKept + SerialSettingsInWords(reached) + kAfterSwitchOn + SerialSettingsInWords(from) + ".";
    }
    CRuntime::UserInterface().ShowError(strText);
    return false;
}
