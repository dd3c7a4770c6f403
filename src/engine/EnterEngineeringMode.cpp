#include "engine/EnterEngineeringMode.h"

#include <optional>
#include <string>

#include "session/CFirmliftApp.h"
#include "dialogue/BuildSerialParameterCommand.h"
#include "engine/EnginePort.h"
#include "engine/InstrumentExchange.h"

namespace {

// The instrument sometimes misses a command right after waking; each is tried this often.
constexpr int kPromptTries = 5;

constexpr char kPasswordPrompt = ':';

// Finds the prompt with the given text, draining what came before each try.
bool TryForPrompt(const std::string& strText, bool bNoteSettings)
{
    CFirmliftApp& app = TheApp();
    for (int nTry = 0; nTry < kPromptTries; ++nTry) {
        app.m_serial.FlushInput();
        SendToInstrument(strText);
        if (bNoteSettings) RecordFixedLineSettings();
        if (WaitForInstrument(kInstrumentPrompt)) return true;
    }
    return false;
}

} // namespace

void SendEngineeringEntry(char cSelector)
{
    CFirmliftApp& app = TheApp();
    SendToInstrument("ENGRON\r");
    WaitForInstrument(kPasswordPrompt);
    SendToInstrument(app.m_strAccessWord + "\r");
    WaitForInstrument(kInstrumentPrompt);
    SendToInstrument(std::string("@") + cSelector + "\r");
    WaitForInstrument(kSubModePrompt);
}

bool EnterEngineeringMode(char cSelector)
{
    CFirmliftApp& app = TheApp();
    // The instrument knows eight rates; for any other there is no command to send.
    const std::optional<char> cRateDigit = KnownBaudRateDigit(app.m_nBaudRate);
    if (!cRateDigit) return false;

    // 1. At the command prompt.
    app.m_serial.FlushInput();
    SendToInstrument("\n");
    WaitForInstrument(kInstrumentPrompt);

    // 2. The session's rate at no parity and one stop bit: the engineering mode is entered at
    //    settings the engine knows, whatever the user's settings were.
    const std::string strRateCommand = std::string("CB") + *cRateDigit + "11\n";
    if (!TryForPrompt(strRateCommand, true)) return false;

    // 3. Reopen the port at those settings and find the prompt there.
    ReopenEnginePort(app.m_nBaudRate);
    if (!TryForPrompt("\n\n", false)) return false;

    // 4. Engineering mode and the sub-mode of the selector.
    app.m_serial.FlushInput();
    SendEngineeringEntry(cSelector);
    return true;
}
