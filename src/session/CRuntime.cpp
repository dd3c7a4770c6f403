/*
 * Keeps four process-wide pointers to the services the program calls through, and swaps them for
 * the length of a scope. The accessors follow whichever pointer is current, so a reference fetched
 * before a swap still names the earlier object. Three pointers start at built-in defaults and are
 * followed unchecked; the platform pointer starts null and is tested on each use. None of the
 * pointers owns its object, so an installed object must outlive the scope that installs it.
 */
#include "session/CRuntime.h"

#include <stdexcept>

#include "platform/CPlatformServices.h"
#include "platform/CSystemClock.h"
#include "serial/CCommDevice.h"
#include "session/CSilentUserInterface.h"

namespace {

// Stands in for a serial device until a real factory is installed: it never opens.
class CUnavailableDevice : public CCommDevice {
public:
    // ENOENT and ERROR_FILE_NOT_FOUND share the value 2: "no such device".
    static constexpr uint32_t kErrorNoDevice = 2;

    uint32_t Open(const std::string&) override { return kErrorNoDevice; }
    uint32_t Configure(const CommLineSettings&, uint32_t, uint32_t) override { return kErrorNoDevice; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    uint32_t QueryStatus(CommStatus&) override { return kErrorNoDevice; }
    // The count is zeroed along with the error, so a caller that looks only at nRead sees no
    // bytes.
    uint32_t Read(uint8_t*, size_t, size_t& nRead) override { nRead = 0; return kErrorNoDevice; }
    uint32_t Write(const uint8_t*, size_t, size_t& nWritten) override { nWritten = 0; return kErrorNoDevice; }
    uint32_t PurgeReceive() override { return kErrorNoDevice; }
    uint32_t SetBreak(bool) override { return kErrorNoDevice; }
    bool WaitForInput(uint32_t) override { return false; }
};

class CUnavailableDeviceFactory : public CCommDeviceFactory {
public:
    std::unique_ptr<CCommDevice> CreateDevice() override { return std::make_unique<CUnavailableDevice>(); }
};

CSystemClock g_systemClock;
CUnavailableDeviceFactory g_unavailableFactory;
CSilentUserInterface g_silentUserInterface;

} // namespace

CClock* CRuntime::s_pClock = &g_systemClock;
CCommDeviceFactory* CRuntime::s_pDeviceFactory = &g_unavailableFactory;
CUserInterface* CRuntime::s_pUserInterface = &g_silentUserInterface;
CPlatformServices* CRuntime::s_pPlatform = nullptr;

CClock& CRuntime::Clock() { return *s_pClock; }
CCommDeviceFactory& CRuntime::DeviceFactory() { return *s_pDeviceFactory; }
CUserInterface& CRuntime::UserInterface() { return *s_pUserInterface; }
bool CRuntime::HasPlatform() { return s_pPlatform != nullptr; }

CPlatformServices& CRuntime::Platform()
{
    // CQuorvaFile asks HasPlatform first and falls back to the portable routines; a caller that
    // does not ask gets an exception here instead of a null reference.
    if (s_pPlatform == nullptr) {
        throw std::logic_error("platform services used before the front end installed them");
    }
    return *s_pPlatform;
}

CRuntimeScope::CRuntimeScope(CClock* pClock, CCommDeviceFactory* pFactory, CUserInterface* pUserInterface,
                             CPlatformServices* pPlatform)
    : m_pOldClock(CRuntime::s_pClock),
      m_pOldFactory(CRuntime::s_pDeviceFactory),
      m_pOldUserInterface(CRuntime::s_pUserInterface),
      m_pOldPlatform(CRuntime::s_pPlatform)
{
    if (pClock != nullptr) CRuntime::s_pClock = pClock;
    if (pFactory != nullptr) CRuntime::s_pDeviceFactory = pFactory;
    if (pUserInterface != nullptr) CRuntime::s_pUserInterface = pUserInterface;
    if (pPlatform != nullptr) CRuntime::s_pPlatform = pPlatform;
}

CRuntimeScope::~CRuntimeScope()
{
    // All four go back, even those this scope left alone, so nested scopes must end in reverse
    // order: if the outer ended first, the inner would then put the outer's objects back.
    CRuntime::s_pClock = m_pOldClock;
    CRuntime::s_pDeviceFactory = m_pOldFactory;
    CRuntime::s_pUserInterface = m_pOldUserInterface;
    CRuntime::s_pPlatform = m_pOldPlatform;
}
