#include "sim/CLoopbackLine.h"

#include "sim/LoopbackErrors.h"
#include "platform/CClock.h"

namespace {

// The longest frame on the line: start bit, 8 data bits, parity bit, two stop bits.
constexpr uint64_t kLongestFrameBits = 12;

} // namespace

CLoopbackLine::CLoopbackLine(CClock& clock) : m_clock(clock) {}

void CLoopbackLine::Deliver(uint64_t tAtMs, const uint8_t* pData, size_t n, const CommLineSettings* pSentAt)
{
    for (size_t i = 0; i < n; ++i) {
        InboundByte b{pData[i], pSentAt != nullptr, pSentAt != nullptr ? *pSentAt : CommLineSettings{}};
        // Bytes mostly come in time order: placed from the end, after every byte due at the same
        // time, they keep their delivery order without a search of the whole queue.
        m_inbound.emplace_hint(m_inbound.end(), tAtMs, b);
    }
}

void CLoopbackLine::Deliver(uint64_t tAtMs, std::string_view text, const CommLineSettings* pSentAt)
{
    Deliver(tAtMs, reinterpret_cast<const uint8_t*>(text.data()), text.size(), pSentAt);
}

void CLoopbackLine::DeliverSpaced(uint64_t tAtMs, std::string_view text, uint32_t nGapMs,
                                  const CommLineSettings* pSentAt)
{
    for (size_t i = 0; i < text.size(); ++i) {
        Deliver(tAtMs + i * nGapMs, text.substr(i, 1), pSentAt);
    }
}

void CLoopbackLine::CancelAfter(uint64_t tMs)
{
    m_inbound.erase(m_inbound.upper_bound(tMs), m_inbound.end());
}

uint8_t CLoopbackLine::Garble(uint8_t b)
{
    // A fixed scramble into the upper half of the byte range: at the right rate a byte keeps its
    // place, and its error is never mistaken for a prompt, a line end or any other 7-bit text.
    return static_cast<uint8_t>(0x80 | ((b * 0x9D + 0x35) & 0x7F));
}

bool CLoopbackLine::ReadsAlike(const CommLineSettings& sentAt, const CommLineSettings& readAt)
{
    return sentAt.nBaudRate == readAt.nBaudRate && sentAt.nByteSize == readAt.nByteSize &&
           sentAt.nParity == readAt.nParity;
}

std::vector<uint8_t> CLoopbackLine::Written() const
{
    std::vector<uint8_t> all;
    for (const LineEvent& ev : m_events) {
        if (ev.eKind == LineEvent::LINE_WRITE) all.insert(all.end(), ev.data.begin(), ev.data.end());
    }
    return all;
}

std::string CLoopbackLine::WrittenText() const
{
    std::vector<uint8_t> all = Written();
    return std::string(all.begin(), all.end());
}

size_t CLoopbackLine::PendingCount()
{
    HearDueBytes();
    return m_received.size();
}

std::optional<uint64_t> CLoopbackLine::NextArrivalMs() const
{
    if (!m_received.empty()) return m_clock.NowMs();
    if (m_inbound.empty()) return std::nullopt;
    return m_inbound.begin()->first;
}

void CLoopbackLine::HearDueBytes()
{
    const uint64_t now = m_clock.NowMs();
    std::vector<uint8_t> heard;
    while (!m_inbound.empty() && m_inbound.begin()->first <= now) {
        const uint64_t tArrivalMs = m_inbound.begin()->first;
        const InboundByte b = m_inbound.begin()->second;
        m_inbound.erase(m_inbound.begin());
        if (!b.bHasSettings || b.sentAt.nBaudRate == m_settings.nBaudRate) {
            // At the sender's rate a byte is a byte: as sent, or with a parity or framing error.
            EndHeardBurst();
            m_received.push_back(!b.bHasSettings || ReadsAlike(b.sentAt, m_settings) ? b.byValue : Garble(b.byValue));
            continue;
        }
        // At another rate the device hears the waveform; a pause on the wire ends the burst.
        if (m_receiver.IsInBurst() && !FollowsLastHeard(tArrivalMs, b.sentAt)) EndHeardBurst();
        heard.clear();
        m_receiver.Feed(&b.byValue, 1, b.sentAt, m_settings, heard);
        TakeNoise(heard);
        m_tLastHeardMs = tArrivalMs;
        m_lastHeardSentAt = b.sentAt;
    }
    // A frame the receiver is still in ends now unless the burst goes on with the next byte.
    if (m_receiver.IsInBurst()) {
        const bool bGoesOn = !m_inbound.empty() && m_inbound.begin()->second.bHasSettings &&
                             FollowsLastHeard(m_inbound.begin()->first, m_inbound.begin()->second.sentAt);
        if (!bGoesOn) EndHeardBurst();
    }
}

bool CLoopbackLine::FollowsLastHeard(uint64_t tMs, const CommLineSettings& sentAt) const
{
    if (!(sentAt == m_lastHeardSentAt) || sentAt.nBaudRate <= 0) return false;
    // Bytes reach the queue at whole milliseconds: a byte that follows on the wire arrives at
    // most one byte time, rounded up, and a millisecond after the one before.
    const uint64_t nByteMs = (kLongestFrameBits * 1000 + static_cast<uint64_t>(sentAt.nBaudRate) - 1) /
                             static_cast<uint64_t>(sentAt.nBaudRate);
    return tMs <= m_tLastHeardMs + nByteMs + 1;
}

void CLoopbackLine::EndHeardBurst()
{
    if (!m_receiver.IsInBurst()) return;
    std::vector<uint8_t> heard;
    m_receiver.EndOfBurst(heard);
    TakeNoise(heard);
}

void CLoopbackLine::TakeNoise(const std::vector<uint8_t>& heard)
{
    for (uint8_t b : heard) {
        m_received.push_back(b);
        ++m_noiseHeard.nBytes;
        if (b == '>') ++m_noiseHeard.nPrompts;
        if (b == '\r' || b == '\n') ++m_noiseHeard.nLineEnds;
        if (b == 0) ++m_noiseHeard.nZeros;
    }
}

void CLoopbackLine::DiscardDueBytes()
{
    const uint64_t now = m_clock.NowMs();
    while (!m_inbound.empty() && m_inbound.begin()->first <= now) m_inbound.erase(m_inbound.begin());
    m_received.clear();
    m_receiver.Reset();
}

uint32_t CLoopbackLine::DeviceOpen()
{
    if (m_dwOpenError != 0) return m_dwOpenError;
    if (m_bOpen) return kLoopbackErrBusy;
    m_bOpen = true;
    m_events.push_back({LineEvent::LINE_OPEN, m_clock.NowMs(), {}, m_settings});
    return 0;
}

uint32_t CLoopbackLine::DeviceConfigure(const CommLineSettings& settings, uint32_t dwInQueue, uint32_t dwOutQueue)
{
    if (!m_bOpen) return kLoopbackErrNotOpen;
    if (m_dwConfigureError != 0) return m_dwConfigureError;
    if (!IsValidSettings(settings)) return kLoopbackErrInvalid;
    // What arrived so far was heard at the old settings.
    HearDueBytes();
    EndHeardBurst();
    m_settings = settings;
    m_dwInQueue = dwInQueue;
    m_dwOutQueue = dwOutQueue;
    m_events.push_back({LineEvent::LINE_CONFIGURE, m_clock.NowMs(), {}, m_settings});
    return 0;
}

uint32_t CLoopbackLine::DeviceConfigureLate(const CommLineSettings& settings)
{
    if (!m_bOpen) return kLoopbackErrNotOpen;
    if (!IsValidSettings(settings)) return kLoopbackErrInvalid;
    m_settings = settings;
    m_events.push_back({LineEvent::LINE_CONFIGURE, m_clock.NowMs(), {}, m_settings});
    return 0;
}

bool CLoopbackLine::IsValidSettings(const CommLineSettings& settings)
{
    return settings.nBaudRate > 0 && settings.nParity >= 0 && settings.nParity <= 4 && settings.nStopBits >= 0 &&
           settings.nStopBits <= 2 && settings.nByteSize >= 5 && settings.nByteSize <= 8;
}

void CLoopbackLine::DeviceClose()
{
    if (!m_bOpen) return;
    if (m_bBreak) DeviceSetBreak(false);
    // Closing the device discards what it received and nobody read, as a driver does.
    DiscardDueBytes();
    m_bOpen = false;
    m_events.push_back({LineEvent::LINE_CLOSE, m_clock.NowMs(), {}, m_settings});
}

uint32_t CLoopbackLine::DeviceStatus(CommStatus& status)
{
    if (!m_bOpen) return kLoopbackErrNotOpen;
    if (m_dwStatusError != 0) return m_dwStatusError;
    status.dwErrors = 0;
    status.dwInQueue = static_cast<uint32_t>(PendingCount());
    status.dwOutQueue = m_dwOutQueueCount;
    return 0;
}

size_t CLoopbackLine::DeviceRead(uint8_t* pBuffer, size_t nMax)
{
    HearDueBytes();
    size_t n = 0;
    for (; n < nMax && !m_received.empty(); ++n) {
        pBuffer[n] = m_received.front();
        m_received.pop_front();
    }
    return n;
}

uint32_t CLoopbackLine::DeviceWrite(const uint8_t* pData, size_t n, size_t& nWritten)
{
    nWritten = 0;
    if (!m_bOpen) return kLoopbackErrNotOpen;
    const size_t nTaken = (m_nWriteLimit != 0 && n > m_nWriteLimit) ? m_nWriteLimit : n;
    const uint64_t now = m_clock.NowMs();
    m_events.push_back({LineEvent::LINE_WRITE, now, std::vector<uint8_t>(pData, pData + nTaken), m_settings});
    nWritten = nTaken;
    if (m_pFarEnd != nullptr && nTaken > 0) m_pFarEnd->OnReceive(*this, now, pData, nTaken, m_settings);
    return 0;
}

uint32_t CLoopbackLine::DevicePurge()
{
    if (!m_bOpen) return kLoopbackErrNotOpen;
    if (m_dwPurgeError != 0) return m_dwPurgeError;
    DiscardDueBytes();
    m_events.push_back({LineEvent::LINE_PURGE, m_clock.NowMs(), {}, m_settings});
    return 0;
}

uint32_t CLoopbackLine::DeviceSetBreak(bool bOn)
{
    if (!m_bOpen) return kLoopbackErrNotOpen;
    if (m_dwBreakError != 0) return m_dwBreakError;
    const uint64_t now = m_clock.NowMs();
    if (bOn) {
        if (!m_bBreak) {
            m_bBreak = true;
            m_tBreakStartMs = now;
            if (m_pFarEnd != nullptr) m_pFarEnd->OnBreakStart(*this, now);
        }
        return 0;
    }
    if (m_bBreak) {
        m_bBreak = false;
        LineEvent ev{LineEvent::LINE_BREAK, now, {}, m_settings};
        ev.tBreakStartMs = m_tBreakStartMs;
        m_events.push_back(ev);
        if (m_pFarEnd != nullptr) m_pFarEnd->OnBreak(*this, m_tBreakStartMs, now);
    }
    return 0;
}

bool CLoopbackLine::DeviceWaitForInput(uint32_t ms)
{
    if (!m_bOpen) return false;
    const uint64_t tEnd = m_clock.NowMs() + ms;
    for (;;) {
        // Bytes heard at a wrong rate may give nothing yet: wait on for the next arrival.
        HearDueBytes();
        if (!m_received.empty()) return true;
        const uint64_t now = m_clock.NowMs();
        if (m_inbound.empty() || m_inbound.begin()->first > tEnd) {
            if (tEnd > now) m_clock.Sleep(static_cast<uint32_t>(tEnd - now));
            return false;
        }
        m_clock.Sleep(static_cast<uint32_t>(m_inbound.begin()->first - now));
    }
}
