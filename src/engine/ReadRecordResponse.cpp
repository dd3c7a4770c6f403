#include "engine/ReadRecordResponse.h"

#include <cstring>

#include "session/CFirmliftApp.h"

namespace {

// The boot code accepts a record with a bare line feed.
constexpr char kRecordAccepted = '\n';
// The longest answer kept; a refusal is a short text.
constexpr unsigned kMaxResponseChars = kRecordResponseBufferSize - 1;
// The boot code writes the record to flash before it answers: it gets twice the usual time.
constexpr unsigned kFlashWriteTimeoutFactor = 2;
constexpr const char* kNoResponseText = "Response Timeout";

} // namespace

bool ReadRecordResponse(char (&szResponse)[kRecordResponseBufferSize])
{
    CFirmliftApp& app = TheApp();
    const int nLast = app.m_serial.ReadUntil(kRecordAccepted, szResponse, kMaxResponseChars,
                                             kFlashWriteTimeoutFactor * app.CommTimeoutMs());
    if (nLast == -1) {
        std::strcpy(szResponse, kNoResponseText);
        return false;
    }
    return szResponse[0] == kRecordAccepted;
}
