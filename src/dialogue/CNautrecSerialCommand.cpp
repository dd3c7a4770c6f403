/*
 * Serves one exchange at a time over a single reply buffer. Sending writes to the device and
 * leaves that buffer alone; ReadResponse picks a pair of time-outs and lets CollectResponse empty
 * the buffer and refill it byte by byte. ValidateResponse and the getters then look at what was
 * gathered, so a reply must be checked and fetched before the next collection erases it.
 * ReadAvailable is the exception: it adds to the reply already held.
 */
#include "dialogue/CNautrecSerialCommand.h"

#include <algorithm>
#include <cstring>

#include "dialogue/CTimeout.h"
#include "dialogue/MakerName.h"
#include "dialogue/WakeUpBreak.h"
#include "platform/CClock.h"
#include "session/CRuntime.h"

namespace {

// The instrument's error replies carry one of these.
constexpr std::string_view kErrorMarks[] = {"Err", "ERR"};
// Replies to commands are 7-bit text.
constexpr unsigned char kLastTextByte = 127;

// The parameter type fixes the number of marks at two; a third entry in kErrorMarks compiles only
// once this type changes too.
bool ContainsAny(std::string_view text, const std::string_view (&marks)[2])
{
    return std::any_of(std::begin(marks), std::end(marks),
                       [text](std::string_view mark) { return text.find(mark) != std::string_view::npos; });
}

// Length of a zero-terminated text, looking at no more than nMax characters.
size_t BoundedLength(const char* pszText, size_t nMax)
{
    // Without a terminator the result is nMax itself, which Send relies on to recognise a text
    // that is too long.
    size_t n = 0;
    while (n < nMax && pszText[n] != '\0') ++n;
    return n;
}

// Copies text into a buffer of nSize bytes, terminated; the count copied.
int CopyTerminated(std::string_view text, char* pBuffer, size_t nSize)
{
    if (pBuffer == nullptr || nSize == 0) return 0;
    // One byte is kept for the terminator: "abcdef" into 4 bytes becomes "abc" and the result is
    // 3.
    const size_t n = std::min(text.size(), nSize - 1);
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (n > 0) std::memcpy(pBuffer, text.data(), n);
    pBuffer[n] = '\0';
    return static_cast<int>(n);
}

} // namespace

// The parameters point into this object's own name buffer, so a copied object would point into the
// other one's.
CNautrecSerialCommand::CNautrecSerialCommand() { m_openParams.pszPortName = m_szPortName; }

CNautrecSerialCommand::~CNautrecSerialCommand() = default;

void CNautrecSerialCommand::Open(const std::string& strPort, int nBaudRate, int nParity, int nStopBits)
{
    // copy() adds no terminator. Zeroing all 26 bytes first ends a 25-character name properly and
    // removes the rest of a longer earlier name.
    std::memset(m_szPortName, 0, sizeof m_szPortName);
    strPort.copy(m_szPortName, kPortNameMax);
    m_openParams.pszPortName = m_szPortName;
    m_openParams.nBaudRate = nBaudRate;
    m_openParams.nParity = nParity;
    m_openParams.nStopBits = nStopBits;
    m_openParams.nDataBits = kDataBits;
    m_openParams.nInQueue = kQueueSize;
    m_openParams.nOutQueue = kQueueSize;
    m_device.Open(m_openParams);
}

void CNautrecSerialCommand::Close() { m_device.Close(0); }

int CNautrecSerialCommand::SendBreak()
{
    CSerialNRSC* pPort = m_device.Port();
    // A missing port gives 0 without attempting the break.
    return pPort != nullptr && pPort->SendBreak(kWakeUpBreakMs) ? 1 : 0;
}

int CNautrecSerialCommand::Send(const char* pszText, int nLength)
{
    if (pszText == nullptr || nLength < 0) return 0;
    // The search stops at 1024 characters, a length the next check refuses, so nothing beyond that
    // is read from a text without a terminator.
    const size_t n = nLength == 0 ? BoundedLength(pszText, kQueueSize) : static_cast<size_t>(nLength);
    if (n > static_cast<size_t>(kMaxCommandLength)) return 0;
    m_device.Write(pszText, static_cast<uint32_t>(n));
    return 1;
}

int CNautrecSerialCommand::SendCommand(const std::string& strCommand)
{
    if (strCommand.size() > static_cast<size_t>(kMaxCommandLength)) return 0;
    char szWork[kQueueSize] = {};
    strCommand.copy(szWork, kMaxCommandLength);
    m_device.Write(szWork, static_cast<uint32_t>(strCommand.size()));
    return 1;
}

void CNautrecSerialCommand::ReadResponse(ReplyMode eMode, bool bStopAtPrompt)
{
    switch (eMode) {
    case ReplyModeSlow:
        CollectResponse(m_nSlowFirstMs, m_nSlowNextMs, bStopAtPrompt);
        break;
    case ReplyModeWakeup:
        CollectResponse(m_nWakeupFirstMs, m_nWakeupNextMs, bStopAtPrompt);
        break;
    default:
        CollectResponse(m_nNormalFirstMs, m_nNormalNextMs, bStopAtPrompt);
        break;
    }
}

void CNautrecSerialCommand::CollectResponse(int nFirstMs, int nNextMs, bool bStopAtPrompt)
{
    // 1. Empty the reply; until it starts, pause longer between polls.
    ClearResponse();
    int nIdleSleep = m_nIdleSleepBefore;

    // 2. The first byte has nFirstMs to come.
    CTimeout timer(nFirstMs, true);
    for (;;) {
        // 3. Poll for one byte of what has arrived.
        uint8_t byValue = 0;
        // Reading single bytes lets the prompt be tested after each one, before any later text
        // hides it from EndsWithPrompt.
        if (m_device.Read(&byValue, 1) == 1) {
            // 4. After a prompt, wait a little for anything the instrument adds; after any
            //    other byte, wait the next-byte time for the rest of the reply.
            Append(byValue);
            if (EndsWithPrompt()) {
                // Whatever follows the prompt stays unread in the device here.
                if (bStopAtPrompt) return;
                timer.SetTimeout(kAfterPromptMs);
            } else {
                timer.SetTimeout(nNextMs);
            }
            nIdleSleep = m_nIdleSleepAfter;
            // SetTimeout changes only the limit, so the clock has to restart as well: with a
            // prompt arriving at 900 ms, the 100 ms limit would otherwise have run out already.
            timer.Start();
        } else if (nIdleSleep > 0) {
            // 5. Nothing yet: pause before the next poll.
            CRuntime::Clock().Sleep(static_cast<uint32_t>(nIdleSleep));
        }
        // 6. A reply this long is abnormal; no reply goes on for ever.
        if (m_nResponseLength >= kCollectLimit || timer.IsExpired()) return;
    }
}

// The result describes this call, not the whole reply: when nothing new arrives it is 1, even if
// the reply already ends with the prompt.
int CNautrecSerialCommand::ReadAvailable()
{
    int nResult = 1;
    for (;;) {
        // Testing for room before reading means no byte is taken from the device that could not be
        // stored.
        if (m_nResponseLength >= kReplyCapacity) return 5;
        uint8_t byValue = 0;
        if (m_device.Read(&byValue, 1) != 1) return nResult;
        Append(byValue);
        if (EndsWithPrompt()) return 0;
        nResult = 3;
    }
}

void CNautrecSerialCommand::ClearResponse()
{
    m_nResponseLength = 0;
    std::memset(m_szResponse, 0, sizeof m_szResponse);
}

void CNautrecSerialCommand::Append(uint8_t byValue)
{
    if (m_nResponseLength >= kReplyCapacity) return;
    m_szResponse[m_nResponseLength++] = static_cast<char>(byValue);
    // At a full 1024 characters this writes index 1024, the extra last byte of the buffer.
    m_szResponse[m_nResponseLength] = '\0';
}

std::string_view CNautrecSerialCommand::Reply() const
{
    // The stored length sets the end, so a zero byte received from the line does not cut the reply
    // short.
    return std::string_view(m_szResponse, static_cast<size_t>(m_nResponseLength));
}

std::string_view CNautrecSerialCommand::Prompt() const
{
    return std::string_view(m_szPrompt, BoundedLength(m_szPrompt, sizeof m_szPrompt));
}

bool CNautrecSerialCommand::EndsWithPrompt() const
{
    const std::string_view prompt = Prompt();
    const std::string_view reply = Reply();
    // An empty prompt would match every reply, so it counts as not found.
    if (prompt.empty() || reply.size() < prompt.size()) return false;
    return reply.substr(reply.size() - prompt.size()) == prompt;
}

// The order of the checks decides which code wins when several apply; the later ones can assume a
// reply that is neither empty nor overlong.
ResponseStatus CNautrecSerialCommand::ValidateResponse(bool bCommandReply) const
{
    const std::string_view reply = Reply();
    if (reply.empty()) return RESPONSE_MISSING;
    // The cast matters where char is signed: byte 200 would compare as -56 and pass for text.
    if (bCommandReply &&
        std::any_of(reply.begin(), reply.end(), [](char c) { return static_cast<unsigned char>(c) > kLastTextByte; })) {
        return RESPONSE_NOT_PRINTABLE;
    }
    // Tested before the prompt, so 1023 characters count as too long even when the last one is
    // ">".
    if (m_nResponseLength >= kCollectLimit) return RESPONSE_TOO_LONG;
    // An error reply counts as one even when it ends with the prompt.
    if (ContainsAny(reply, kErrorMarks)) return RESPONSE_ERROR_MESSAGE;
    if (!EndsWithPrompt()) return RESPONSE_NO_PROMPT;
    if (!bCommandReply && !NamesMaker(reply)) return RESPONSE_NO_BANNER;
    return RESPONSE_OK;
}

int CNautrecSerialCommand::GetReplyToPrompt(char* pBuffer, size_t nSize)
{
    const std::string_view reply = Reply();
    // Searching for an empty prompt would succeed at position 0, hence the separate case. The
    // first prompt counts, not the last: "ab>cd>" yields "ab>", length 3.
    const size_t nPrompt = Prompt().empty() ? std::string_view::npos : reply.find(Prompt());
    if (nPrompt == std::string_view::npos) return CopyTerminated(std::string_view(), pBuffer, nSize);
    // Through the first character of the prompt.
    return CopyTerminated(reply.substr(0, nPrompt + 1), pBuffer, nSize);
}

int CNautrecSerialCommand::GetReplyToPrompt(std::string& strReply)
{
    const std::string_view reply = Reply();
    const size_t nPrompt = Prompt().empty() ? std::string_view::npos : reply.find(Prompt());
    strReply = nPrompt == std::string_view::npos ? std::string() : std::string(reply.substr(0, nPrompt + 1));
    return static_cast<int>(strReply.size());
}

int CNautrecSerialCommand::GetResponse(char* pBuffer, size_t nSize) { return CopyTerminated(Reply(), pBuffer, nSize); }

int CNautrecSerialCommand::GetResponse(std::string& strReply)
{
    strReply.assign(Reply());
    return m_nResponseLength;
}

// New values apply from the next ReadResponse; a collection that is running keeps those it was
// given.
void CNautrecSerialCommand::SetNormalTimeouts(int nFirstMs, int nNextMs)
{
    m_nNormalFirstMs = nFirstMs;
    m_nNormalNextMs = nNextMs;
}

void CNautrecSerialCommand::SetSlowTimeouts(int nFirstMs, int nNextMs)
{
    m_nSlowFirstMs = nFirstMs;
    m_nSlowNextMs = nNextMs;
}

void CNautrecSerialCommand::SetWakeupTimeouts(int nFirstMs, int nNextMs)
{
    m_nWakeupFirstMs = nFirstMs;
    m_nWakeupNextMs = nNextMs;
}
