#pragma once
// A UART listening at one rate to a sender at another. The sender's frames (start bit, data bits
// from the lowest, parity bit, stop bits) make a waveform on the line; the receiver waits for
// the line to fall, checks the start bit in its middle and samples its own frame at its own bit
// time. So a receiver slower than the sender takes fewer bytes than were sent (about
// len * r_rx / r_tx), one faster takes more, mostly zero bytes and runs of ones where a low or
// high bit of the sender lasts several of its bit times; the values are whatever the samples
// give, a prompt or a line end now and then included. Frames with a bad stop bit or parity are
// kept as sampled, as a driver that does not mark line errors hands them on; a frame low from
// start to stop is a break, one zero byte, after which the receiver waits for the line to rise.
//
// What varies between real lines is drawn from a seeded random source: the receiver's clock
// error against the sender (up to 1 %, fixed for the receiver) and where its 16-fold sampling
// clock stands when it sees a start bit. The same seed hears the same bytes.

#include <cstdint>
#include <deque>
#include <vector>

#include "serial/CCommDevice.h"
#include "sim/CSimRandom.h"

class CRateMismatchReceiver {
public:
    explicit CRateMismatchReceiver(uint64_t nSeed = 0) { Seed(nSeed); }

    // Starts over with another seed (and a new clock error); a burst in progress is dropped.
    void Seed(uint64_t nSeed);

    // The sender put these bytes on the line at sentAt, right after the bytes of the previous
    // call when a burst is in progress (otherwise after an idle line). A receiver at readAt
    // appends what it takes to out. A frame that runs past the last byte waits for more bytes
    // or for EndOfBurst. Other settings than the burst's in progress end it first.
    void Feed(const uint8_t* pData, size_t n, const CommLineSettings& sentAt, const CommLineSettings& readAt,
              std::vector<uint8_t>& out);

    // The line falls idle: a frame in progress ends on the idle (high) line, and the next Feed
    // starts a new burst.
    void EndOfBurst(std::vector<uint8_t>& out);

    // Feed and EndOfBurst in one: what the receiver takes from a burst on its own.
    std::vector<uint8_t> Hear(const uint8_t* pData, size_t n, const CommLineSettings& sentAt,
                              const CommLineSettings& readAt);

    // Whether a burst is in progress (bytes fed and the line not yet idle).
    bool IsInBurst() const { return m_bInBurst; }

    // Drops the burst in progress and what the receiver had of a frame (a purged receiver).
    void Reset();

private:
    // A UART finds the start bit with a clock of 16 ticks per bit.
    static constexpr uint64_t kTicksPerBit = 16;
    // Largest clock error between receiver and sender, in parts per million.
    static constexpr int64_t kMaxClockErrorPpm = 10000;
    static constexpr uint64_t kPsPerSecond = 1000000000000ULL;

    // From tPs on the sender holds the line at this level, up to the next entry.
    struct Level {
        uint64_t tPs;
        bool bHigh;
    };

    void AppendFrame(uint8_t byValue);
    void AppendLevel(uint64_t nDurationPs, bool bHigh);
    // The level at tPs (tPs never goes back): 1 high, 0 low, -1 not known yet.
    int LevelAt(uint64_t tPs);
    // The first time after tPs at which the line falls; false when none is known yet.
    bool NextFallAfter(uint64_t tPs, uint64_t& tFallPs) const;
    // Takes frames as far as the line is known; bIdleAfter: the line is high past what is known.
    void Listen(bool bIdleAfter, std::vector<uint8_t>& out);

    CSimRandom m_random;
    int64_t m_nClockErrorPpm = 0;

    bool m_bInBurst = false;
    CommLineSettings m_sentAt;
    CommLineSettings m_readAt;
    uint64_t m_nTxBitPs = 0;
    uint64_t m_nRxBitPs = 0;
    std::deque<Level> m_levels;      // the sender's line from where the receiver stands
    uint64_t m_tKnownEndPs = 0;      // the sender's bits are known up to here
    bool m_bIdleAfter = false;       // the line is idle past the known end

    bool m_bInFrame = false;
    uint64_t m_tFrameStartPs = 0;    // where the receiver saw the start bit begin
    int m_nSample = 0;               // samples of the frame taken so far (0 = the start bit)
    uint32_t m_nBits = 0;            // the data bits sampled so far
    bool m_bFrameHadMark = false;    // a sample of the frame was high (else it is a break)
    bool m_bAfterBreak = false;      // the last frame was a break: wait for the line to rise
    uint64_t m_tHuntPs = 0;          // from here the receiver looks for the next start bit
};
