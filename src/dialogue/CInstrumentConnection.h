#pragma once
// The connection logic behind the connection page, without any window: open the chosen port
// at the chosen settings, wake the instrument with a break, tell from the wake-up reply
// whether it answered and whether it runs its application or its boot firmware, confirm the
// settings with the instrument ("CB%c%c%c\r", then "CK\n" to keep them), and move it to other
// settings when the user changes them while connected.
//
// The object owns its command exchange. The port is opened at the start of each operation and
// closed at its end, so no port is held between operations. The session's port m_serial is
// not used; StoreInApplication copies what the later pages need into the session.
//
// Rates the instrument has no digit for (300 and 600 among the page's rates) are sent as the
// digit of 9600, which moves the instrument to 9600 baud. When the instrument accepted such a
// command, the connection follows it: the settings in force become 9600 baud, the port is
// reopened there, and ResultMessage tells the user why the rate changed. The port and the
// instrument thus never end up at different rates without the user being told.
//
// Each operation that ends connected notes its settings in the session
// (CFirmliftApp::m_answered) as the last ones at which the instrument answered. A wake-up alone
// does not: at a wrong rate, noise that ends with ">" passes for a reply without the banner.
//
// A port that cannot be opened gives the wake-up nothing to read (result 1, "The response is
// missing or incomplete"); ResultMessage then adds the port's name and the system's reason.
//
// Everything runs on the calling thread and blocks until the instrument has answered or the
// reply time-outs have passed; all waits go through the program's clock.

#include <cstdint>
#include <functional>
#include <utility>
#include <string>

#include "dialogue/CNautrecSerialCommand.h"
#include "dialogue/SerialSettings.h"
#include "dialogue/StatusLampView.h"

class CInstrumentConnection {
public:
    // How a wake-up with an error message, and the boot firmware, are shown by the lamp:
    // 0 red, 1 green (and for an error reply no message), 2 yellow.
    static constexpr int kLevelRed = 0;
    static constexpr int kLevelGreen = 1;
    static constexpr int kLevelYellow = 2;

    // The boot firmware's wake-up report ends with an asterisk line and the prompt.
    static constexpr const char* kBootFirmwareEnding = "*\r\n>";

    static constexpr const char* kBootFirmwareMessage = "The ADCP is running boot firmware";
    static constexpr const char* kStatusNotConnected = "Set serial parameters and click Connect";
    static constexpr const char* kStatusConnected = "Connected. Change parameters\n     or click Next to continue ";

    // Port empty, 9600 baud, no parity, 8 data bits, one stop bit; not connected; both levels 0.
    CInstrumentConnection();
    virtual ~CInstrumentConnection() = default;
    CInstrumentConnection(const CInstrumentConnection&) = delete;
    CInstrumentConnection& operator=(const CInstrumentConnection&) = delete;

    // Wakes the instrument at the settings in force and confirms them with it. Afterwards:
    // the connection flags and the transcript say what happened; the result code is that of
    // the wake-up check (a failed "CB" or "CK" shows only through the flags and the
    // transcript); with the boot firmware the settings in force have no parity and one stop
    // bit. Returns whether the instrument is connected.
    bool Connect();

    // Adopts the settings the user chose (port, rate, parity, stop bits; the data bits are
    // kept). Same settings: nothing happens. Not connected, or another port: nothing is sent;
    // a connection that was held is dropped and the page returns to its initial status.
    // Connected on the same port: the instrument is moved to the new settings ("CB%c%c%c\r"
    // or the boot firmware's "B%c\r" at the old settings, then "CK\n" at the new ones); the
    // result code is that of the "CB"/"B" reply, and any failed check drops the connection.
    // The new settings stay in force whatever happens.
    void ChangeSettings(const SerialSettings& settings);

    // The line for the page's message box after an operation with result nResult (normally
    // GetResultCode()), with the notes of the last operation (a port that would not open, a
    // rate the instrument cannot take) on lines after it.
    std::string ResultMessage(int nResult) const;

    // The lamp and status line: grey with an empty line while the controls are disabled; red
    // when not connected; green when connected unless the levels turn boot firmware or an
    // error reply yellow (level 2) or red (level 0, which does not drop the connection).
    StatusLampView StatusLamp(bool bControlsEnabled) const;

    // When connected, copies the boot-firmware flag, the port, the baud rate (9600 for the
    // boot firmware, whatever rate answered), the parity and the stop bits into the session
    // (TheApp()); when not, the session keeps what it had. Returns whether connected, which
    // decides whether the wizard may go on.
    bool StoreInApplication() const;

    // ---- Accessors ------------------------------------------------------------------------
    const SerialSettings& GetSettings() const { return m_settings; }
    bool IsConnected() const { return m_bConnected; }
    bool IsBootFirmware() const { return m_bBootFirmware; }
    bool HasErrorReply() const { return m_bErrorReply; }
    // A wake-up has been answered at least once since the program started; never cleared.
    bool IsEverConnected() const { return m_bEverConnected; }
    // The settings of the last operation that ended connected (a Connect, or a change of
    // settings the instrument confirmed), and whether the boot firmware answered then: where
    // the user connected. Settings chosen later without connecting do not replace them.
    // HasConnectedSettings is false until an operation has ended connected.
    bool HasConnectedSettings() const { return m_bHasConnectedSettings; }
    const SerialSettings& GetConnectedSettings() const { return m_connectedSettings; }
    bool IsConnectedToBootFirmware() const { return m_bConnectedToBootFirmware; }
    // The instrument's replies during the last operation.
    const std::string& GetTranscript() const { return m_strTranscript; }
    // The ResponseStatus of the last operation (see Connect and ChangeSettings).
    int GetResultCode() const { return m_nResult; }
    // The port could not be opened in the last operation: no setting could have answered.
    bool HasOpenFailed() const { return m_bOpenFailed; }
    // The system's code for the failed open (0 when the port opened).
    uint32_t OpenError() const { return m_dwOpenError; }

    // ---- Setters for start-up -------------------------------------------------------------
    void SetBaudRate(int nBaudRate) { m_settings.nBaudRate = nBaudRate; }
    // Takes settings as those in force without sending anything (the detection's result,
    // which the page then connects at).
    void SetSettings(const SerialSettings& settings) { m_settings = settings; }
    void SetErrorReplyLevel(int nLevel) { m_nErrorReplyLevel = nLevel; }
    void SetBootFirmwareLevel(int nLevel) { m_nBootFirmwareLevel = nLevel; }
    // First-character and next-character time-outs of the three reply modes, in ms.
    void SetNormalTimeouts(int nFirstMs, int nNextMs) { m_command.SetNormalTimeouts(nFirstMs, nNextMs); }
    void SetSlowTimeouts(int nFirstMs, int nNextMs) { m_command.SetSlowTimeouts(nFirstMs, nNextMs); }
    void SetWakeupTimeouts(int nFirstMs, int nNextMs) { m_command.SetWakeupTimeouts(nFirstMs, nNextMs); }

    // Called after each step of Connect and ChangeSettings (wake-up, "CB", "CK") with the
    // transcript so far, so that a page can show the replies as they come. May be empty.
    void SetStepObserver(std::function<void(const std::string&)> onStep) { m_onStep = std::move(onStep); }

private:
    // Opens the port of m_command at settings; notes the system's reason when it fails.
    void OpenAt(const SerialSettings& settings);
    // Sends the serial-parameter command for the settings in force (old settings on the line)
    // and checks the reply; the check's code.
    int SendSerialParameterCommand(bool bBootFirmware);
    // After an accepted serial-parameter command: the rate the instrument now runs at becomes
    // the rate in force (see the class comment).
    void FollowInstrumentRate();
    // Reopens at the settings in force and, for the application firmware, sends the keep
    // command and checks its reply; a failed check drops the connection.
    void ReopenAndKeep();
    // An operation ended connected: the settings in force are where the instrument answers
    // (noted in the session, TheApp()) and where the user connected.
    void NoteConnected();
    void AppendReplyToPrompt();
    void AddNote(const std::string& strNote);
    void StepDone();

    SerialSettings m_settings;
    bool m_bConnected = false;
    bool m_bBootFirmware = false;
    bool m_bErrorReply = false;
    bool m_bEverConnected = false;
    bool m_bHasConnectedSettings = false;
    SerialSettings m_connectedSettings;
    bool m_bConnectedToBootFirmware = false;
    int m_nErrorReplyLevel = kLevelRed;
    int m_nBootFirmwareLevel = kLevelRed;
    std::string m_strTranscript;
    int m_nResult = RESPONSE_OK;
    std::string m_strNotes;   // lines ResultMessage adds, for the last operation
    bool m_bOpenFailed = false;   // the port would not open in the last operation
    uint32_t m_dwOpenError = 0;   // and the system's code for why
    std::function<void(const std::string&)> m_onStep;
    CNautrecSerialCommand m_command;
};
