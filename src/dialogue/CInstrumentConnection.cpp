#include "dialogue/CInstrumentConnection.h"

#include "session/CFirmliftApp.h"
#include "dialogue/BootFirmwareRate.h"
#include "dialogue/BuildSerialParameterCommand.h"
#include "dialogue/EndsWith.h"
#include "dialogue/PortOpenFailureText.h"
#include "platform/SystemError.h"

namespace {

// The line settings the boot firmware runs at besides its rate.
constexpr int kBootFirmwareParity = 0;
constexpr int kBootFirmwareStopBits = 0;

} // namespace

CInstrumentConnection::CInstrumentConnection() = default;

bool CInstrumentConnection::Connect()
{
    m_strNotes.clear();
    m_bOpenFailed = false;
    m_dwOpenError = 0;

    // 1. Not connected until the instrument has answered and taken its settings.
    m_bConnected = false;

    // 2.-4. Open at the settings in force, wake the instrument with a break, collect the banner.
    OpenAt(m_settings);
    m_command.SendBreak();
    m_command.ReadResponse(ReplyModeWakeup);

    // 5.-6. The reply is the transcript; its wake-up check is the result of the operation.
    m_command.GetResponse(m_strTranscript);
    m_nResult = m_command.ValidateResponse(false);

    // 7. A banner (possibly with an error message) or a reply without the maker's name counts
    //    as an answer; the boot firmware is told by the ending of its report.
    switch (m_nResult) {
    case RESPONSE_OK:
    case RESPONSE_ERROR_MESSAGE:
        m_bConnected = true;
        m_bBootFirmware = false;
        m_bErrorReply = m_nResult == RESPONSE_ERROR_MESSAGE;
        m_bEverConnected = true;
        break;
    case RESPONSE_NO_BANNER:
        m_bConnected = true;
        m_bBootFirmware = EndsWith(m_strTranscript, kBootFirmwareEnding);
        m_bErrorReply = false;
        m_bEverConnected = true;
        break;
    default:
        m_bBootFirmware = false;
        m_bErrorReply = false;
        break;
    }
    StepDone();

    if (m_bConnected) {
        if (m_bBootFirmware) {
            // 8.1 The boot firmware talks with no parity and one stop bit; it is sent nothing.
            m_settings.nParity = kBootFirmwareParity;
            m_settings.nStopBits = kBootFirmwareStopBits;
        } else {
            // 8.2 Confirm the settings in force with the instrument.
            if (SendSerialParameterCommand(false) != RESPONSE_OK) m_bConnected = false;
            StepDone();
        }
        // 8.3 Reopen at the settings in force and make the instrument keep them.
        if (m_bConnected) ReopenAndKeep();
    }
    if (m_bConnected) NoteConnected();

    // 9. No port is held between operations.
    m_command.Close();
    return m_bConnected;
}

void CInstrumentConnection::ChangeSettings(const SerialSettings& settings)
{
    // 1. The settings already in force: nothing to do.
    if (settings.strPort == m_settings.strPort && settings.nBaudRate == m_settings.nBaudRate &&
        settings.nParity == m_settings.nParity && settings.nStopBits == m_settings.nStopBits) {
        return;
    }

    // 2. The new settings are in force from now on, whatever follows; the data bits stay 8.
    const SerialSettings previous = m_settings;
    m_settings.strPort = settings.strPort;
    m_settings.nBaudRate = settings.nBaudRate;
    m_settings.nParity = settings.nParity;
    m_settings.nStopBits = settings.nStopBits;
    m_strNotes.clear();
    m_bOpenFailed = false;
    m_dwOpenError = 0;

    // 3. Not connected, or another port: nothing is sent; a held connection is dropped and the
    //    page goes back to its initial status.
    if (!m_bConnected || settings.strPort != previous.strPort) {
        if (m_bConnected) {
            m_bConnected = false;
            m_bBootFirmware = false;
            m_bErrorReply = false;
            m_strTranscript.clear();
            m_nResult = RESPONSE_OK;
        }
        return;
    }

    // 4. Connected on the same port: move the instrument.
    m_strTranscript.clear();

    // 4.1 The instrument still talks at the old settings; no break is needed while connected.
    OpenAt(previous);

    // 4.2-4.3 The command for the new settings ("B%c\r" for the boot firmware); its check is
    //         the result of the operation.
    m_nResult = SendSerialParameterCommand(m_bBootFirmware);
    if (m_nResult != RESPONSE_OK) m_bConnected = false;
    StepDone();

    // 4.4 Follow the instrument to the new settings and make it keep them.
    if (m_bConnected) ReopenAndKeep();
    if (m_bConnected) NoteConnected();

    // 4.5 The port is closed again: the page holds no port between operations.
    m_command.Close();
}

int CInstrumentConnection::SendSerialParameterCommand(bool bBootFirmware)
{
    m_command.SendCommand(
        BuildSerialParameterCommand(m_settings.nBaudRate, m_settings.nParity, m_settings.nStopBits, bBootFirmware));
    m_command.ReadResponse(ReplyModeNormal);
    AppendReplyToPrompt();
    const int nCheck = m_command.ValidateResponse(true);
    if (nCheck == RESPONSE_OK) FollowInstrumentRate();
    return nCheck;
}

void CInstrumentConnection::FollowInstrumentRate()
{
    const int nInstrumentRate = InstrumentRateAfterCommand(m_settings.nBaudRate);
    if (nInstrumentRate == m_settings.nBaudRate) return;
    AddNote("The ADCP cannot run at " + std::to_string(m_settings.nBaudRate) + " baud; it now runs at " +
            std::to_string(nInstrumentRate) + " baud");
    m_settings.nBaudRate = nInstrumentRate;
}

void CInstrumentConnection::ReopenAndKeep()
{
    m_command.Close();
    OpenAt(m_settings);
    if (m_bBootFirmware) return;   // the boot firmware has no keep command
    m_command.Send(kKeepSettingsCommand);
    m_command.ReadResponse(ReplyModeSlow);
    AppendReplyToPrompt();
    if (m_command.ValidateResponse(true) != RESPONSE_OK) m_bConnected = false;
    StepDone();
}

void CInstrumentConnection::OpenAt(const SerialSettings& settings)
{
    m_command.Open(settings.strPort, settings.nBaudRate, settings.nParity, settings.nStopBits);
    if (m_command.IsOpen()) return;
    m_bOpenFailed = true;
    // The reason is taken at once, before another call replaces the system's last error.
    m_dwOpenError = GetLastSystemError();
    AddNote(PortOpenFailureText(settings.strPort, m_dwOpenError));
}

void CInstrumentConnection::NoteConnected()
{
    TheApp().m_answered = {m_settings.strPort, m_settings.nBaudRate, m_settings.nParity, m_settings.nStopBits};
    m_bHasConnectedSettings = true;
    m_connectedSettings = m_settings;
    m_bConnectedToBootFirmware = m_bBootFirmware;
}

void CInstrumentConnection::AppendReplyToPrompt()
{
    std::string strReply;
    m_command.GetReplyToPrompt(strReply);
    m_strTranscript += strReply;
}

void CInstrumentConnection::AddNote(const std::string& strNote)
{
    if (m_strNotes.find(strNote) != std::string::npos) return;   // one port failing twice is one note
    if (!m_strNotes.empty()) m_strNotes += '\n';
    m_strNotes += strNote;
}

void CInstrumentConnection::StepDone()
{
    if (m_onStep) m_onStep(m_strTranscript);
}

std::string CInstrumentConnection::ResultMessage(int nResult) const
{
    std::string strMessage;
    switch (nResult) {
    case RESPONSE_OK:
    case RESPONSE_NO_BANNER:
        strMessage = m_bBootFirmware ? kBootFirmwareMessage : CNautrecSerialCommand::GetStatusText(nResult);
        break;
    case RESPONSE_ERROR_MESSAGE:
        if (m_nErrorReplyLevel != kLevelGreen) strMessage = CNautrecSerialCommand::GetStatusText(nResult);
        break;
    case RESPONSE_MISSING:
        // A port that would not open sent nothing: its note says why, and no reply was missed.
        if (!m_bOpenFailed) strMessage = CNautrecSerialCommand::GetStatusText(nResult);
        break;
    default:
        strMessage = CNautrecSerialCommand::GetStatusText(nResult);
        break;
    }
    if (!m_strNotes.empty()) {
        if (!strMessage.empty()) strMessage += '\n';
        strMessage += m_strNotes;
    }
    return strMessage;
}

StatusLampView CInstrumentConnection::StatusLamp(bool bControlsEnabled) const
{
    if (!bControlsEnabled) return {LampGrey, ""};
    if (!m_bConnected) return {LampRed, kStatusNotConnected};

    // Connected: green, unless the levels mark the boot firmware or an error reply; a later
    // rule overrides an earlier one.
    LampColour eLamp = LampGreen;
    if (m_bBootFirmware && m_nBootFirmwareLevel == kLevelYellow) eLamp = LampYellow;
    if (m_bErrorReply && m_nErrorReplyLevel == kLevelYellow) eLamp = LampYellow;
    if (m_bBootFirmware && m_nBootFirmwareLevel == kLevelRed) eLamp = LampRed;
    if (m_bErrorReply && m_nErrorReplyLevel == kLevelRed) eLamp = LampRed;
    return {eLamp, eLamp == LampRed ? kStatusNotConnected : kStatusConnected};
}

bool CInstrumentConnection::StoreInApplication() const
{
    if (!m_bConnected) return false;
    CFirmliftApp& app = TheApp();
    app.m_bBootCodeMode = m_bBootFirmware ? 1 : 0;
    app.m_strPortName = m_settings.strPort;
    app.m_nBaudRate = m_bBootFirmware ? kBootFirmwareRate : m_settings.nBaudRate;
    app.m_nParity = m_settings.nParity;
    app.m_nStopBits = m_settings.nStopBits;
    return true;
}
