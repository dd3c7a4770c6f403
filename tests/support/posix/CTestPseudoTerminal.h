#pragma once
// A pseudo-terminal for tests: the test holds the master side, the code under test opens the
// slave by its path.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class CTestPseudoTerminal {
public:
    CTestPseudoTerminal()
    {
        m_nMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_nMaster < 0 || grantpt(m_nMaster) != 0 || unlockpt(m_nMaster) != 0) return;
        char szName[128] = {};
        if (ptsname_r(m_nMaster, szName, sizeof szName) == 0) m_strSlave = szName;
    }
    ~CTestPseudoTerminal() { CloseMaster(); }
    CTestPseudoTerminal(const CTestPseudoTerminal&) = delete;
    CTestPseudoTerminal& operator=(const CTestPseudoTerminal&) = delete;

    // The far end hangs up.
    void CloseMaster()
    {
        if (m_nMaster >= 0) close(m_nMaster);
        m_nMaster = -1;
    }

    bool Ready() const { return m_nMaster >= 0 && !m_strSlave.empty(); }
    int Master() const { return m_nMaster; }
    const std::string& SlavePath() const { return m_strSlave; }

    void Send(std::string_view text) const
    {
        ASSERT_EQ(write(m_nMaster, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // What the slave sent, until the line has been quiet for nQuietMs.
    std::string Receive(int nQuietMs = 50) const
    {
        std::string strText;
        pollfd descriptor{m_nMaster, POLLIN, 0};
        while (poll(&descriptor, 1, nQuietMs) > 0 && (descriptor.revents & POLLIN) != 0) {
            char buf[256];
            const ssize_t n = read(m_nMaster, buf, sizeof buf);
            if (n <= 0) break;
            strText.append(buf, static_cast<size_t>(n));
        }
        return strText;
    }

    termios Attributes() const
    {
        termios attributes{};
        tcgetattr(m_nMaster, &attributes);
        return attributes;
    }

private:
    int m_nMaster = -1;
    std::string m_strSlave;
};
