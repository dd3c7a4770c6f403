#include "engine/InstrumentExchange.h"

#include "app/CFirmliftApp.h"

bool SendToInstrument(const std::string& strText)
{
    return TheApp().m_serial.WriteString(strText) == static_cast<int>(strText.size());
}

bool WaitForInstrument(char c)
{
    CFirmliftApp& app = TheApp();
    return app.m_serial.WaitForChar(c, app.CommTimeoutMs()) == 1;
}
