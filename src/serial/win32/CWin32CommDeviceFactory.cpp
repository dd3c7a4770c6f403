/*
 * Gives each caller a new CWin32CommDevice of its own to keep.
 */
#include "serial/win32/CWin32CommDeviceFactory.h"

#include "serial/win32/CWin32CommDevice.h"

std::unique_ptr<CCommDevice> CWin32CommDeviceFactory::CreateDevice() { return std::make_unique<CWin32CommDevice>(); }
