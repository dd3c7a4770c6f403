#pragma once
// How CIOSerial opens its port. Parity and stop-bits codes as the session keeps them:
// parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two.

#include <cstdint>

struct SerialOpenParams {
    const char* pszPortName = nullptr;   // zero-terminated port name
    int32_t nBaudRate = 0;
    int32_t nParity = 0;
    int32_t nStopBits = 0;
    int32_t nDataBits = 0;
    int32_t nInQueue = 0;    // receive buffer size asked of the driver, in bytes
    int32_t nOutQueue = 0;   // transmit buffer size, in bytes; also bounds one write
};
