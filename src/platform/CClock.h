#pragma once
// Time as the logic sees it: monotonic milliseconds and a sleep. Every time-out, every wait of
// the port classes and every pause of the command exchange goes through a CClock, so that tests
// run in virtual time.

#include <cstdint>

class CClock {
public:
    virtual ~CClock() = default;

    // Milliseconds since an arbitrary origin; never goes backwards.
    virtual uint64_t NowMs() = 0;

    // Blocks for ms milliseconds (a virtual clock jumps forward instead).
    virtual void Sleep(uint32_t ms) = 0;
};
