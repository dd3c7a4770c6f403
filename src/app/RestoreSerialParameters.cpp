#include "app/RestoreSerialParameters.h"

#include "app/CFirmliftApp.h"
#include "dialogue/BuildSerialParameterCommand.h"
#include "dialogue/CInstrumentConnection.h"
#include "dialogue/CNautrecSerialCommand.h"

void RestoreSerialParameters(const CInstrumentConnection& connection)
{
    CFirmliftApp& app = TheApp();
    const SerialSettings& target = connection.GetSettings();

    // Nothing to do when no connection was ever made or the instrument is where the user left it.
    if (!connection.IsEverConnected()) return;
    if (target.nBaudRate == app.m_nBaudRate && target.nParity == app.m_nParity &&
        target.nStopBits == app.m_nStopBits) {
        return;
    }

    // 1. The session's port must not hold the line while the command exchange talks.
    app.m_serial.Close();

    // 2.-3. Wake the instrument where the session left it; only a banner naming the maker
    //       counts as awake here.
    CNautrecSerialCommand command;
    command.Open(target.strPort, app.m_nBaudRate, app.m_nParity, app.m_nStopBits);
    command.SendBreak();
    command.ReadResponse(ReplyModeWakeup);
    const bool bAwake = command.ValidateResponse(false) == RESPONSE_OK;

    bool bKept = false;
    // A rate the instrument has no digit for moves it to 9600; follow it there.
    const int nTargetRate = InstrumentRateAfterCommand(target.nBaudRate);
    if (bAwake) {
        // 4. Move it to the connection's settings; the reply is read but not judged, since the
        //    keep command at the new settings tells whether the move worked.
        command.SendCommand(BuildSerialParameterCommand(target.nBaudRate, target.nParity, target.nStopBits,
                                                        connection.IsBootFirmware()));
        command.ReadResponse(ReplyModeNormal);
        command.ValidateResponse(true);

        // 5. Follow it to the new settings and make it keep them.
        command.Close();
        command.Open(target.strPort, nTargetRate, target.nParity, target.nStopBits);
        command.Send(kKeepSettingsCommand);
        command.ReadResponse(ReplyModeSlow);
        bKept = command.ValidateResponse(true) == RESPONSE_OK;
    }

    // 6.
    command.Close();

    // 7. The closing command goes out on the session's port at the restored settings.
    if (bAwake && bKept) {
        app.m_serial.SetPortName(target.strPort);
        app.m_serial.SetBaudRate(nTargetRate);
        app.m_serial.SetParity(target.nParity);
        app.m_serial.SetStopBits(target.nStopBits);
        app.m_serial.Open();
        app.SendClosingCommand();
    }
}
