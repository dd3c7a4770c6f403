#pragma once
// An abstract I/O device with a recorded error code, texts for the codes and a one-byte
// push-back. A device kind fills in the operations it supports; what it leaves answers 0.
//
// Error codes are 32-bit: 0 none; below IO_ERR_FIRST the operating system's codes (the serial
// port's own codes among them, see SerialErrors.h); from IO_ERR_FIRST the device layer's.
// The recorded code is guarded by a re-entrant lock, so one error operation may call another.
// It is kept until TakeError or GetAndClearError takes it.
//
// The virtual operations keep the order of the device's operation table; the Reserved ones
// hold slots that nothing calls.

#include <cstdint>
#include <string>

#include "serial/CDeviceLock.h"
#include "serial/ErrorTextEntry.h"

enum DeviceKind : int32_t {
    DEVICE_KIND_PLAIN = 1,
    DEVICE_KIND_SERIAL = 2,
};

class CIODevice {
public:
    explicit CIODevice(int32_t nDeviceKind = DEVICE_KIND_PLAIN) : m_nDeviceKind(nDeviceKind) {}
    virtual ~CIODevice() = default;                                       // slot 0
    CIODevice(const CIODevice&) = delete;
    CIODevice& operator=(const CIODevice&) = delete;

    // Opens the device with parameters of its kind; 1 when open, 0 otherwise.
    virtual int Open(const void* pParams);                                // slot 1
    // Closes the device; the argument is not used. 1 when closed without error, 0 otherwise.
    virtual int Close(int nUnused);                                       // slot 2
    virtual int IsOpen();                                                 // slot 3
    virtual int Reserved4();                                              // slot 4
    virtual int Reserved5();                                              // slot 5
    virtual int Reserved6();                                              // slot 6
    virtual int Reserved7(int nUnused);                                   // slot 7
    virtual int Reserved8(int nUnused);                                   // slot 8
    // Read of one byte; 1 when a byte came, 0 otherwise.
    virtual int ReadByte(uint8_t* pByte);                                 // slot 9
    // Reads at most nCount bytes into pBuffer; the count read. Here: the pushed-back byte.
    virtual int Read(void* pBuffer, int32_t nCount);                      // slot 10
    // Pushes one byte back for the next Read; 1, or 0 when one is already pushed back.
    virtual int PushBack(uint8_t byValue);                                // slot 11
    virtual int WriteByte(const uint8_t* pByte);                          // slot 12
    // Writes nCount bytes; nCount when written, 0 otherwise.
    virtual int Write(const void* pData, uint32_t nCount);                // slot 13
    virtual int Reserved14();                                             // slot 14
    virtual int Reserved15();                                             // slot 15

    virtual uint32_t GetError();                                          // slot 16
    // The recorded code; 0 is recorded in its place.
    virtual uint32_t TakeError();                                         // slot 17
    // The text of the recorded code: the system's text below IO_ERR_FIRST (empty when the
    // system has none), the device table's text from there on.
    virtual void GetErrorText(std::string& strText);                      // slot 18
    virtual void SetError(uint32_t dwCode);                               // slot 19
    // Records the thread's last system error when it is not 0.
    virtual void SetErrorFromSystem();                                    // slot 20
    // The text of the recorded code in a table ending with IO_TABLE_END; "Unrecognized error
    // code" when the table has no row for it.
    virtual void LookupErrorText(std::string& strText, const ErrorTextEntry* pTable);  // slot 21
    // GetError then TakeError under one hold of the lock; the code.
    virtual uint32_t GetAndClearError();                                  // slot 22
    // Records the code only when none is recorded; 1 when recorded, 0 otherwise.
    virtual int SetErrorIfClear(uint32_t dwCode);                         // slot 23

protected:
    int32_t m_nDeviceKind;
    uint32_t m_nError = 0;
    CDeviceLock m_lock;
    uint8_t m_chPushBack = 0;
    int32_t m_nPushBack = 0;   // pushed-back bytes held: 0 or 1
};
