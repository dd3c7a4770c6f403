#pragma once
// Hands out termios devices that look up bare port names ("COM1") in one port directory.

#include <string>

#include "serial/CCommDevice.h"

class CPosixCommDeviceFactory : public CCommDeviceFactory {
public:
    explicit CPosixCommDeviceFactory(std::string strPortDirectory = "/dev");

    std::unique_ptr<CCommDevice> CreateDevice() override;

    const std::string& PortDirectory() const { return m_strPortDirectory; }

private:
    std::string m_strPortDirectory;
};
