#include "platform/SystemName.h"

#include <windows.h>

namespace {

// The version as the kernel gives it: GetVersionEx answers what the program's manifest
// declares, not the system it runs on.
using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);

const char* ProcessorName(WORD wArchitecture)
{
    switch (wArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64: return "x64";
    case PROCESSOR_ARCHITECTURE_INTEL: return "x86";
    case PROCESSOR_ARCHITECTURE_ARM: return "ARM";
    case 12: return "ARM64";   // PROCESSOR_ARCHITECTURE_ARM64, absent from older headers
    default: return "an unknown processor";
    }
}

} // namespace

std::string SystemName()
{
    std::string strVersion = "Windows (version unknown)";
    const HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    void* pAddress = hNtdll == nullptr ? nullptr : reinterpret_cast<void*>(::GetProcAddress(hNtdll, "RtlGetVersion"));
    if (pAddress != nullptr) {
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        if (reinterpret_cast<RtlGetVersionFunction>(pAddress)(&info) == 0) {
            strVersion = "Windows " + std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) +
                         " build " + std::to_string(info.dwBuildNumber);
        }
    }
    // The processor the system runs on, not the one the program was built for (WOW64).
    SYSTEM_INFO system{};
    ::GetNativeSystemInfo(&system);
    return strVersion + " " + ProcessorName(system.wProcessorArchitecture);
}
