#include "engine/ReconnectAtSessionRate.h"

#include <optional>
#include <string>

#include "session/CFirmliftApp.h"
#include "dialogue/BuildSerialParameterCommand.h"
#include "engine/ClosingCommands.h"
#include "engine/EnginePort.h"

namespace {

// The serial-parameter command for the session's rate, no parity, one stop bit: "CB" + digit + "11".
constexpr const char* kSerialParameterCommand = "CB";
constexpr const char* kNoParityOneStopBit = "11\r";

bool WakeUp()
{
    CFirmliftApp& app = TheApp();
    app.m_serial.SendBreak(kWakeUpBreakMs);
    return app.m_serial.WaitForChar(kInstrumentPrompt, app.CommTimeoutMs()) == 1;
}

} // namespace

void ReconnectAtSessionRate()
{
    CFirmliftApp& app = TheApp();

    // 1. and 2. After a download the instrument comes back at 9600, the rate it was made to keep:
    //    look for it there first.
    ReopenEnginePort(kEngineBaseRate);
    if (WakeUp()) {
        const std::optional<char> cDigit = KnownBaudRateDigit(app.m_nBaudRate);
        if (!cDigit) {
            // 3. A session rate the instrument has no code for: it stays at 9600, and so does the
            //    session, so the port and the instrument agree.
            app.m_nBaudRate = kEngineBaseRate;
            return;
        }
        // 3. Move it to the session's rate (no parity, one stop bit), follow it, make it keep
        //    that rate and wake it there.
        SendAndWaitForPrompt(kSerialParameterCommand + std::string(1, *cDigit) + kNoParityOneStopBit);
        RecordFixedLineSettings();
        ReopenEnginePort(app.m_nBaudRate);
        SendAndWaitForPrompt(kKeepSettings);
        WakeUp();
        return;
    }

    // 4. Not at 9600: it is still at the session's rate.
    ReopenEnginePort(app.m_nBaudRate);
    WakeUp();
}
