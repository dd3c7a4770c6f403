/*
 * Switches the shared session port between line settings, and pairs a command with the wait for
 * its prompt.
 */
#include "engine/EnginePort.h"

#include "engine/InstrumentExchange.h"
#include "session/CFirmliftApp.h"

namespace {

// Line-setting codes of the engine's fixed serial-parameter commands.
constexpr int kNoParity = 0;
constexpr int kOneStopBit = 0;

} // namespace

int ReopenEnginePort(int nBaudRate)
{
    CFirmliftApp& app = TheApp();
    app.m_serial.Close();
    app.m_serial.SetBaudRate(nBaudRate);
    // Taken from the session, so after a "CB" command RecordFixedLineSettings must run before this
    // call.
    app.m_serial.SetParity(app.m_nParity);
    app.m_serial.SetStopBits(app.m_nStopBits);
    return app.m_serial.Open();
}

int OpenBootCodePort()
{
    CFirmliftApp& app = TheApp();
    app.m_serial.Close();
    app.m_serial.SetBaudRate(kEngineBaseRate);
    app.m_serial.SetParity(kNoParity);
    app.m_serial.SetStopBits(kOneStopBit);
    return app.m_serial.Open();
}

// Changes the session's record alone; m_serial takes these values at the next ReopenEnginePort.
void RecordFixedLineSettings()
{
    CFirmliftApp& app = TheApp();
    app.m_nParity = kNoParity;
    app.m_nStopBits = kOneStopBit;
}

bool SendAndWaitForPrompt(const std::string& strText)
{
    CFirmliftApp& app = TheApp();
    app.m_serial.WriteString(strText);
    // Any result but 1 counts as no prompt.
    return app.m_serial.WaitForChar(kInstrumentPrompt, ReplyTimeoutMs(strText)) == 1;
}
