#pragma once
// The I/O device over a serial port: a CIODevice of the serial kind that owns a CSerialNRSC.
// After every port call the thread's last system error is recorded when it is not 0, so the
// recorded code is the last error any port call left behind until someone takes it.

#include <memory>

#include "serial/CIODevice.h"
#include "serial/CSerialNRSC.h"
#include "serial/SerialOpenParams.h"

class CIOSerial : public CIODevice {
public:
    CIOSerial();
    ~CIOSerial() override;

    // pParams is a SerialOpenParams. An open port is closed first. 1 when open, 0 otherwise.
    int Open(const void* pParams) override;
    int Open(const SerialOpenParams& params);
    // 1 when no error is recorded afterwards, 0 otherwise.
    int Close(int nUnused) override;
    int IsOpen() override;
    // What has already arrived, at most nCount bytes (a pushed-back byte first); never waits.
    int Read(void* pBuffer, int32_t nCount) override;
    int Write(const void* pData, uint32_t nCount) override;
    int Reserved15() override;
    // The serial port's own codes get the serial table's texts; every other code as the base.
    void GetErrorText(std::string& strText) override;

    // The port, for the line break; null when it could not be created.
    CSerialNRSC* Port() { return m_pPort.get(); }

private:
    std::unique_ptr<CSerialNRSC> m_pPort;
};
