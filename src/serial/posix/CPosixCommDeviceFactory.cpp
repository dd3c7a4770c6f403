/*
 * Makes a separate termios device per call, each given the port directory fixed at construction.
 */
#include "serial/posix/CPosixCommDeviceFactory.h"

#include <utility>

#include "serial/posix/CPosixCommDevice.h"

CPosixCommDeviceFactory::CPosixCommDeviceFactory(std::string strPortDirectory)
    : m_strPortDirectory(std::move(strPortDirectory))
{
}

std::unique_ptr<CCommDevice> CPosixCommDeviceFactory::CreateDevice()
{
    // Passed by value, so the device can outlive this factory.
    return std::make_unique<CPosixCommDevice>(m_strPortDirectory);
}
