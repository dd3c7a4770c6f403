#pragma once
// A millisecond time-out on the program's clock. A limit of 0 means no limit: such a time-out
// never expires. A time-out that was not started has 0 ms elapsed.

#include <cstdint>

class CTimeout {
public:
    explicit CTimeout(int32_t nLimitMs = 0, bool bStartNow = false);
    virtual ~CTimeout() = default;

    void SetTimeout(int32_t nLimitMs) { m_nLimitMs = nLimitMs; }
    int32_t GetTimeout() const { return m_nLimitMs; }
    // Takes the current time as the start.
    void Start();
    bool IsStarted() const { return m_bStarted; }
    // Milliseconds since the start; 0 when not started.
    int32_t Elapsed() const;
    // The limit minus the elapsed time; the largest 32-bit value when there is no limit.
    int32_t Remaining() const;
    bool IsExpired() const { return Remaining() < 1; }

private:
    uint64_t m_nStartMs = 0;
    bool m_bStarted = false;
    int32_t m_nLimitMs = 0;
};
