#include "engine/IdentifyAfterDownload.h"

#include "session/CFirmliftApp.h"
#include "engine/ReconnectAtSessionRate.h"

SystemListingEntries ReadListingAfterDownload()
{
    CFirmliftApp& app = TheApp();
    // 1. The new firmware at the session's rate, at its prompt; what it said on waking is past.
    ReconnectAtSessionRate();
    app.m_serial.FlushInput();
    // 2. Its listing names the serial number and the family.
    return ReadSystemListing(app.m_serial);
}
