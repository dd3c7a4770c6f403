#pragma once
#include "platform/CClock.h"

// The real monotonic clock of the machine.
class CSystemClock : public CClock {
public:
    uint64_t NowMs() override;
    void Sleep(uint32_t ms) override;
};
