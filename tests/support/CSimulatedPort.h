#pragma once
// firmlift-sim serving the simulated instrument on a serial port that the platform's own device
// opens by its COMn name, for the tests that hold a real device to its contract.
//
// POSIX: the simulator is a child process; COMn is a symbolic link to its pseudo-terminal in a
// scratch port directory, which the device factory looks names up in.
// Windows (under wine): the simulator is started as a host program; COMn is the link
// $WINEPREFIX/dosdevices/comn to its pseudo-terminal, which wine opens as the port. The run
// script names the simulator in FIRMLIFT_SIM (a host path) and the prefix in WINEPREFIX.

#include <memory>
#include <string>

#include "serial/CCommDevice.h"

class CSimulatedPort {
public:
    explicit CSimulatedPort(int nPortNumber);
    ~CSimulatedPort();
    CSimulatedPort(const CSimulatedPort&) = delete;
    CSimulatedPort& operator=(const CSimulatedPort&) = delete;

    // True where a simulator can be started at all (on Windows only under the run script).
    static bool Available(std::string& strWhyNot);

    // Starts the simulator and waits until its port can be opened; false with a reason.
    bool Start(std::string& strError);

    // Ends the simulator (its pseudo-terminal and its link go with it) and waits for it.
    void Stop();

    // The session's name of the port ("COM12").
    std::string PortName() const { return "COM" + std::to_string(m_nPortNumber); }

    // The device factory that opens the port by that name.
    CCommDeviceFactory& Factory();

private:
    struct CState;
    int m_nPortNumber;
    std::unique_ptr<CState> m_pState;
};
