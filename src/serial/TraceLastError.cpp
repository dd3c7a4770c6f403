/*
 * Brackets the trace output with a save and restore of the last system error.
 */
#include "serial/TraceLastError.h"

#include "platform/SystemError.h"
#include "serial/CIndentedTrace.h"

void TraceLastError(const char* pszMessage)
{
    // Read before any tracing, whose own calls could overwrite it.
    const uint32_t dwError = GetLastSystemError();
    CIndentedTrace trace("TraceLastError");
    trace.Output("%s", pszMessage);
    trace.Output("GetLastError() reports %d - %s", static_cast<int>(dwError), SystemErrorText(dwError).c_str());
    SetLastSystemError(dwError);
}
