#pragma once
// The four seams of the program, reachable from anywhere: the clock, the serial device
// factory, the user interface and the platform services. The front end installs the real
// ones at start-up; a test installs its own for the length of a CRuntimeScope.
//
// Until something is installed: the system clock; a device factory whose devices never open;
// a user interface that shows nothing, answers No and ends the process with exit status 0;
// and no platform services (Platform() must not be called before they are installed).

class CClock;
class CCommDeviceFactory;
class CUserInterface;
class CPlatformServices;

class CRuntime {
public:
    static CClock& Clock();
    static CCommDeviceFactory& DeviceFactory();
    static CUserInterface& UserInterface();
    static CPlatformServices& Platform();
    static bool HasPlatform();

private:
    friend class CRuntimeScope;
    static CClock* s_pClock;
    static CCommDeviceFactory* s_pDeviceFactory;
    static CUserInterface* s_pUserInterface;
    static CPlatformServices* s_pPlatform;
};

// Installs the given seams for its lifetime and puts the previous ones back when it ends.
// A null pointer keeps what is installed now. Scopes nest.
class CRuntimeScope {
public:
    CRuntimeScope(CClock* pClock, CCommDeviceFactory* pFactory, CUserInterface* pUserInterface,
                  CPlatformServices* pPlatform = nullptr);
    ~CRuntimeScope();
    CRuntimeScope(const CRuntimeScope&) = delete;
    CRuntimeScope& operator=(const CRuntimeScope&) = delete;

private:
    CClock* m_pOldClock;
    CCommDeviceFactory* m_pOldFactory;
    CUserInterface* m_pOldUserInterface;
    CPlatformServices* m_pOldPlatform;
};
