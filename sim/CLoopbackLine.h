#pragma once
// One serial line between the program's device and a far end: a test that scripts the bytes
// to deliver, or the simulated instrument. The program's side is a CLoopbackDevice opened on
// the line; everything it does (opens, settings, writes, purges, breaks) is recorded with the
// time of the line's clock.
//
// Bytes travel with the line settings they were sent at and are taken off the line by the
// device at its settings of the moment they arrive:
// - at the same rate with another parity or number of data bits, each byte arrives as one byte
//   of garbage above 0x7F (a parity or framing error on every byte);
// - at another rate, the device hears the sender's waveform (CRateMismatchReceiver): another
//   number of bytes, seeded values, now and then a prompt, a line end or a zero byte;
// - the stop bits need not agree: a receiver checks only the first.
// Bytes that arrive close enough to follow each other on the wire are heard as one burst.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serial/CCommDevice.h"
#include "sim/CRateMismatchReceiver.h"

class CClock;
class CLoopbackLine;

// The far end of a line is told what the program sends, when it sends it.
class CLineFarEnd {
public:
    virtual ~CLineFarEnd() = default;

    // The program wrote bytes at time tMs, at its device's settings sentAt.
    virtual void OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n,
                           const CommLineSettings& sentAt) = 0;

    // The program put the line into break at tStartMs (a far end that listens hears nothing
    // until the break ends).
    virtual void OnBreakStart(CLoopbackLine& line, uint64_t tStartMs) { (void)line; (void)tStartMs; }

    // The program held the line in break from tStartMs to tEndMs.
    virtual void OnBreak(CLoopbackLine& line, uint64_t tStartMs, uint64_t tEndMs) = 0;
};

// What the program did on the line, in order.
struct LineEvent {
    enum Kind { LINE_OPEN, LINE_CONFIGURE, LINE_CLOSE, LINE_WRITE, LINE_PURGE, LINE_BREAK };
    Kind eKind;
    uint64_t tMs;                 // when it happened (for a break, when it ended)
    std::vector<uint8_t> data;    // LINE_WRITE: the bytes
    CommLineSettings settings;    // LINE_CONFIGURE, LINE_WRITE: the device's settings
    uint64_t tBreakStartMs = 0;   // LINE_BREAK: when the break began
};

class CLoopbackLine {
public:
    explicit CLoopbackLine(CClock& clock);

    CClock& Clock() { return m_clock; }
    void SetFarEnd(CLineFarEnd* pFarEnd) { m_pFarEnd = pFarEnd; }

    // ---- The far end's side ------------------------------------------------------------

    // Bytes that reach the program's receive queue at tAtMs. Without settings they are read
    // as sent whatever the device's settings are (a scripted test); with settings they are
    // garbage to a device configured otherwise.
    // Bytes at the same time, or each following the last within its wire time, are one burst.
    void Deliver(uint64_t tAtMs, const uint8_t* pData, size_t n, const CommLineSettings* pSentAt = nullptr);
    void Deliver(uint64_t tAtMs, std::string_view text, const CommLineSettings* pSentAt = nullptr);

    // The bytes of text one after another, the first at tAtMs and each next nGapMs later.
    void DeliverSpaced(uint64_t tAtMs, std::string_view text, uint32_t nGapMs,
                       const CommLineSettings* pSentAt = nullptr);

    // The far end stops sending at tMs (its power fails): bytes it scheduled for later never come.
    void CancelAfter(uint64_t tMs);

    // Seeds what the device hears from bytes sent at another rate (the same seed, the same bytes).
    void SeedNoise(uint64_t nSeed) { m_receiver.Seed(nSeed); }

    // The garbage a byte becomes when it is read at the same rate with another parity or number
    // of data bits than it was sent at.
    static uint8_t Garble(uint8_t b);

    // Whether a byte sent at sentAt is read as sent by a receiver at readAt: rate, data bits and
    // parity must agree. A receiver checks only the first stop bit, so one or two stop bits on
    // either side read alike (a second stop bit is idle line to the receiver).
    static bool ReadsAlike(const CommLineSettings& sentAt, const CommLineSettings& readAt);

    // ---- What the program did --------------------------------------------------------------

    const std::vector<LineEvent>& Events() const { return m_events; }
    std::vector<uint8_t> Written() const;   // every byte written, in order
    std::string WrittenText() const;         // the same as text
    void ClearEvents() { m_events.clear(); }

    bool IsDeviceOpen() const { return m_bOpen; }
    const CommLineSettings& DeviceSettings() const { return m_settings; }
    uint32_t RequestedInQueue() const { return m_dwInQueue; }
    uint32_t RequestedOutQueue() const { return m_dwOutQueue; }
    size_t PendingCount();                   // bytes due now and not yet read (as the device hears them)
    // Bytes sent and not yet read: due now (as heard) or still on the way (as sent).
    size_t ScheduledCount() const { return m_received.size() + m_inbound.size(); }
    // When the earliest scheduled byte arrives (it may be due already); empty when none is.
    std::optional<uint64_t> NextArrivalMs() const;

    // What the device heard of bytes sent at another rate: how many bytes, and how many of them
    // were a prompt ('>'), a line end (CR or LF) or zero.
    struct NoiseCounts {
        size_t nBytes = 0;
        size_t nPrompts = 0;
        size_t nLineEnds = 0;
        size_t nZeros = 0;
    };
    const NoiseCounts& NoiseHeard() const { return m_noiseHeard; }

    // ---- Test knobs --------------------------------------------------------------------------

    // Bytes the driver reports as still queued for sending (the loopback sends at once).
    void SetOutQueueCount(uint32_t n) { m_dwOutQueueCount = n; }
    // Operations that fail with the given error code (0 makes them succeed again).
    void SetOpenError(uint32_t dwError) { m_dwOpenError = dwError; }
    void SetConfigureError(uint32_t dwError) { m_dwConfigureError = dwError; }
    void SetStatusError(uint32_t dwError) { m_dwStatusError = dwError; }
    void SetBreakError(uint32_t dwError) { m_dwBreakError = dwError; }
    void SetPurgeError(uint32_t dwError) { m_dwPurgeError = dwError; }
    // The driver takes at most this many bytes of a write (a short write); 0 for no limit.
    void SetWriteLimit(size_t n) { m_nWriteLimit = n; }

    // ---- The device's side (CLoopbackDevice) -------------------------------------------------

    uint32_t DeviceOpen();
    uint32_t DeviceConfigure(const CommLineSettings& settings, uint32_t dwInQueue, uint32_t dwOutQueue);
    // Configure for a device whose settings are learnt late (firmlift-sim reads the terminal's
    // settings only when it has bytes to pass on): bytes not yet taken off the line are heard
    // at the new settings, as the program had set them before they arrived.
    uint32_t DeviceConfigureLate(const CommLineSettings& settings);
    void DeviceClose();
    uint32_t DeviceStatus(CommStatus& status);
    size_t DeviceRead(uint8_t* pBuffer, size_t nMax);
    uint32_t DeviceWrite(const uint8_t* pData, size_t n, size_t& nWritten);
    uint32_t DevicePurge();
    uint32_t DeviceSetBreak(bool bOn);
    bool DeviceWaitForInput(uint32_t ms);

private:
    struct InboundByte {
        uint8_t byValue;
        bool bHasSettings;
        CommLineSettings sentAt;
    };

    static bool IsValidSettings(const CommLineSettings& settings);
    // Takes every byte that has arrived off the line at the device's settings.
    void HearDueBytes();
    // Whether a byte arriving at tMs sent at sentAt follows the last byte heard on the wire.
    bool FollowsLastHeard(uint64_t tMs, const CommLineSettings& sentAt) const;
    // Ends the burst the device hears at a wrong rate, taking its last frame.
    void EndHeardBurst();
    // Queues bytes heard at a wrong rate for reading, and counts them.
    void TakeNoise(const std::vector<uint8_t>& heard);
    // Forgets what has arrived and not been read (close, purge).
    void DiscardDueBytes();

    CClock& m_clock;
    CLineFarEnd* m_pFarEnd = nullptr;
    std::multimap<uint64_t, InboundByte> m_inbound;  // by arrival time, in delivery order
    std::deque<uint8_t> m_received;                  // taken off the line, not yet read
    CRateMismatchReceiver m_receiver;                // hears bytes sent at another rate
    uint64_t m_tLastHeardMs = 0;                     // arrival of the last byte it heard
    CommLineSettings m_lastHeardSentAt;              // and that byte's settings
    NoiseCounts m_noiseHeard;
    std::vector<LineEvent> m_events;

    bool m_bOpen = false;
    bool m_bBreak = false;
    uint64_t m_tBreakStartMs = 0;
    CommLineSettings m_settings;
    uint32_t m_dwInQueue = 0;
    uint32_t m_dwOutQueue = 0;

    uint32_t m_dwOutQueueCount = 0;
    uint32_t m_dwOpenError = 0;
    uint32_t m_dwConfigureError = 0;
    uint32_t m_dwStatusError = 0;
    uint32_t m_dwBreakError = 0;
    uint32_t m_dwPurgeError = 0;
    size_t m_nWriteLimit = 0;
};
