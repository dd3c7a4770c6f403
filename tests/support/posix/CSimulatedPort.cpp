/*
 * Joins a simulator process and a device factory through a scratch directory: the simulator is
 * told to place its link there under the port's name, and the factory is given the same directory.
 */
#include "support/CSimulatedPort.h"

#include <csignal>
#include <filesystem>

#include "serial/posix/CPosixCommDeviceFactory.h"
#include "support/posix/CSimServerProcess.h"
#include "support/CScratchDirectory.h"

namespace {

// Start-up of the child, also under the sanitizers.
constexpr int kStartMs = 5000;
// How long the child may take to end after a signal.
constexpr int kStopMs = 5000;

} // namespace

struct CSimulatedPort::CState {
    // The order matters: factory needs the path of dir, and destruction runs backwards, so sim
    // ends before dir is removed.
    CScratchDirectory dir;
    CPosixCommDeviceFactory factory{dir.PathText()};
    CSimServerProcess sim;
};

CSimulatedPort::CSimulatedPort(int nPortNumber) : m_nPortNumber(nPortNumber), m_pState(std::make_unique<CState>()) {}

CSimulatedPort::~CSimulatedPort() { Stop(); }

bool CSimulatedPort::Available(std::string&) { return true; }

bool CSimulatedPort::Start(std::string& strError)
{
    const std::string strLink = m_pState->dir / PortName();
    if (!m_pState->sim.Start(FIRMLIFT_SIM_PATH, {"--link", strLink}, strError)) return false;
    // A printed line is the sign that the simulator is up; its text is not used.
    if (m_pState->sim.ReadFirstLine(kStartMs).empty()) {
        strError = "firmlift-sim printed no device";
        return false;
    }
    return true;
}

void CSimulatedPort::Stop() { m_pState->sim.StopWith(SIGTERM, kStopMs); }

CCommDeviceFactory& CSimulatedPort::Factory() { return m_pState->factory; }
