#pragma once
#include "platform/CClock.h"

// A clock that stands still until the program sleeps or waits for input that is not due yet;
// then it jumps forward. A whole upgrade with all its time-outs runs in milliseconds, and a
// test can assert exact durations.
class CVirtualClock : public CClock {
public:
    explicit CVirtualClock(uint64_t nStartMs = 0) : m_nNowMs(nStartMs) {}

    uint64_t NowMs() override { return m_nNowMs; }
    void Sleep(uint32_t ms) override { m_nNowMs += ms; }

    void Advance(uint64_t ms) { m_nNowMs += ms; }

private:
    uint64_t m_nNowMs;
};
