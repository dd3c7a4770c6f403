#include "engine/SendClosingCommands.h"

#include <string>

#include "engine/ClosingCommands.h"
#include "engine/EnginePort.h"
#include "engine/InstrumentExchange.h"
#include "session/CFirmliftApp.h"

namespace {

// Sent as one write for the families that need it after an upgrade: three command lines.
constexpr const char* kAfSequence = "AF\rC\rB\r";
constexpr int kAfSequenceLines = 3;
// Clears a failed temperature-offset test.
constexpr const char* kClearTempOffset = "&k 0.00\r";

// Sends nLines command lines in one write and waits for their replies: the first prompt within
// the reply time-out; after it, each further line's reply only when it has begun by the time
// the line has been quiet for the quiet-line time (an instrument that answers the lines as
// one dialogue owes a single prompt, one that answers each line on its own echoes the next
// line at once).
void SendAndAwaitReplies(const std::string& strCommand, int nLines)
{
    CSerial& serial = TheApp().m_serial;
    const unsigned nTimeoutMs = ReplyTimeoutMs(strCommand);
    if (!SendToInstrument(strCommand)) return;
    if (serial.WaitForChar(kInstrumentPrompt, nTimeoutMs) != 1) return;
    for (int nLine = 1; nLine < nLines; ++nLine) {
        const int nChar = serial.ReadFollowingChar();
        if (nChar < 0) return;
        if (nChar != kInstrumentPrompt && serial.WaitForChar(kInstrumentPrompt, nTimeoutMs) != 1) return;
    }
}

} // namespace

void SendClosingCommands(bool bAfSequence, bool bClearTempOffset)
{
    // 1. Each command after the whole reply to the one before: a reply still arriving would
    //    otherwise be taken for the next command's, and the last one's for the read-back's.
    if (bAfSequence) SendAndAwaitReplies(kAfSequence, kAfSequenceLines);
    if (bClearTempOffset) SendAndAwaitReplies(kClearTempOffset, 1);
    for (const char* pszCommand : kClosingCommands) SendAndAwaitReplies(pszCommand, 1);

    // 2. Whatever the instrument still sends after the last prompt is of no use.
    TheApp().m_serial.FlushInput();
}
