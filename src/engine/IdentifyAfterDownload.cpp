#include "engine/IdentifyAfterDownload.h"

#include "session/CFirmliftApp.h"
#include "engine/ReconnectAtSessionRate.h"
#include "identification/ReadSystemListing.h"

int32_t ReadSerialNumberAfterDownload()
{
    CFirmliftApp& app = TheApp();
    // 1. The new firmware at the session's rate, at its prompt; what it said on waking is past.
    ReconnectAtSessionRate();
    app.m_serial.FlushInput();
    // 2. Its listing names the serial number.
    const SystemListingEntries entries = ReadSystemListing(app.m_serial);
    return entries.bSerialFound ? entries.nSerialNumber : -1;
}
