#include "engine/EnginePort.h"

#include <cstdlib>

#include "app/CFirmliftApp.h"
#include "platform/CRuntime.h"
#include "ui/CUserInterface.h"

bool OpenEnginePortAt(int32_t nBaudRate)
{
    CFirmliftApp& app = TheApp();
    app.m_serial.Close();
    app.m_serial.SetPortName(app.m_strPortName);
    app.m_serial.SetBaudRate(nBaudRate);
    app.m_serial.SetParity(app.m_nParity);
    app.m_serial.SetStopBits(app.m_nStopBits);
    app.m_serial.SetByteSize(8);
    return app.m_serial.Open() == 1;
}

void NoteInstrumentAtNoParityOneStop()
{
    CFirmliftApp& app = TheApp();
    app.m_nParity = 0;
    app.m_nStopBits = 0;
}

bool SendToInstrument(const std::string& strText)
{
    return TheApp().m_serial.WriteString(strText) == static_cast<int>(strText.size());
}

bool WaitForInstrument(char c)
{
    CFirmliftApp& app = TheApp();
    return app.m_serial.WaitForChar(c, app.CommTimeoutMs()) == 1;
}

void EndUpgradeWithError(const std::string& strMessage)
{
    CUserInterface& ui = CRuntime::UserInterface();
    ui.ShowError(strMessage);
    ui.EndProcess();
    // EndProcess does not return; a user interface that broke that promise must not let the
    // engine go on after a failure.
    std::abort();
}
