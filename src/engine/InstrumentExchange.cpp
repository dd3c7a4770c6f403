/*
 * Works on the one session's serial port and "Comm Timeout", which the functions fetch through
 * TheApp, so callers pass neither.
 */
#include "engine/InstrumentExchange.h"

#include <algorithm>

#include "engine/ClosingCommands.h"
#include "session/CFirmliftApp.h"

bool SendToInstrument(const std::string& strText)
{
    return TheApp().m_serial.WriteString(strText) == static_cast<int>(strText.size());
}

bool WaitForInstrument(char c)
{
    CFirmliftApp& app = TheApp();
    return app.m_serial.WaitForChar(c, app.CommTimeoutMs()) == 1;
}

unsigned ReplyTimeoutMs(const std::string& strCommand)
{
    const unsigned nCommTimeoutMs = TheApp().CommTimeoutMs();
    if (strCommand != kKeepSettings) return nCommTimeoutMs;
    // The larger value wins, so a longer session timeout is not cut short.
    return std::max(nCommTimeoutMs, kKeepSettingsReplyMs);
}

namespace {

bool IsBlankLine(const char* psz)
{
    for (; *psz != '\0'; ++psz) {
        if (*psz != '\r' && *psz != ' ' && *psz != '\t') return false;
    }
    return true;
}

} // namespace

char* ReadReplyLine(char* pBuffer, int nMax)
{
    CFirmliftApp& app = TheApp();
    char* pLine = app.m_serial.ReadLine(pBuffer, nMax);
    // Up to nine lines are read: after eight blank ones the next is returned as it is, even if
    // blank too.
    for (int nBlank = 0; pLine != nullptr && IsBlankLine(pLine) && nBlank < kMaxBlankReplyLines; ++nBlank) {
        pLine = app.m_serial.ReadLine(pBuffer, nMax);
    }
    return pLine;
}
