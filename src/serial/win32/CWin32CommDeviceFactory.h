#pragma once
// Hands out Win32 serial devices.

#include "serial/CCommDevice.h"

class CWin32CommDeviceFactory : public CCommDeviceFactory {
public:
    std::unique_ptr<CCommDevice> CreateDevice() override;
};
