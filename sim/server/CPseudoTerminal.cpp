#include "sim/server/CPseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "sim/server/TerminalLineSettings.h"

namespace {

std::string Failed(const char* szStep)
{
    return std::string(szStep) + ": " + std::strerror(errno);
}

} // namespace

CPseudoTerminal::~CPseudoTerminal()
{
    if (m_fdSlave >= 0) close(m_fdSlave);
    if (m_fdMaster >= 0) close(m_fdMaster);
}

bool CPseudoTerminal::Open(std::string& strError)
{
    // 1. The master, and the slave's name.
    m_fdMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_fdMaster < 0) {
        strError = Failed("posix_openpt");
        return false;
    }
    if (fcntl(m_fdMaster, F_SETFD, FD_CLOEXEC) != 0) {
        strError = Failed("fcntl");
        return false;
    }
    if (grantpt(m_fdMaster) != 0 || unlockpt(m_fdMaster) != 0) {
        strError = Failed("grantpt/unlockpt");
        return false;
    }
    const char* szName = ptsname(m_fdMaster);
    if (szName == nullptr) {
        strError = Failed("ptsname");
        return false;
    }
    m_strSlavePath = szName;

    // 2. The server's own slave descriptor, never the controlling terminal of anything.
    m_fdSlave = open(m_strSlavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fdSlave < 0) {
        strError = Failed(m_strSlavePath.c_str());
        return false;
    }

    // 3. Raw mode at the instrument's factory settings until the program sets its own: no echo,
    // no line editing, no translation of carriage returns.
    struct termios tio {};
    if (tcgetattr(m_fdSlave, &tio) != 0) {
        strError = Failed("tcgetattr");
        return false;
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (tcsetattr(m_fdSlave, TCSANOW, &tio) != 0) {
        strError = Failed("tcsetattr");
        return false;
    }

    // 4. Packet mode: the program's receive flush reaches the master as a control byte.
    int nOn = 1;
    if (ioctl(m_fdMaster, TIOCPKT, &nOn) != 0) {
        strError = Failed("TIOCPKT");
        return false;
    }
    const int nFlags = fcntl(m_fdMaster, F_GETFL);
    if (nFlags < 0 || fcntl(m_fdMaster, F_SETFL, nFlags | O_NONBLOCK) != 0) {
        strError = Failed("fcntl");
        return false;
    }
    return true;
}

bool CPseudoTerminal::ReadLineSettings(CommLineSettings& settings, bool bEvenWhenHidden) const
{
    struct termios tio {};
    if (tcgetattr(m_fdSlave, &tio) != 0) return false;
    settings = LineSettingsFromTermios(tio, bEvenWhenHidden);
    return true;
}
