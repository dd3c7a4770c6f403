#pragma once
// The pseudo-terminal the simulated instrument is served on. The program opens the slave side
// as its serial device; the server reads and writes the master side in packet mode, so that
// the program's receive flush shows up as a control byte among the data.
//
// The server keeps a slave descriptor of its own open for its whole life: the master never sees
// a hang-up between the program's opens, and the program's line settings stay readable after
// it closed the device.

#include <string>

#include "serial/CCommDevice.h"

class CPseudoTerminal {
public:
    CPseudoTerminal() = default;
    ~CPseudoTerminal();
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    // Creates the pair: master non-blocking in packet mode, slave in raw mode at 9600 baud,
    // 8 data bits, no parity, one stop bit. False with a reason when a step fails.
    bool Open(std::string& strError);

    int MasterFd() const { return m_fdMaster; }
    const std::string& SlavePath() const { return m_strSlavePath; }

    // The line settings the program gave the slave last; false when they cannot be read.
    bool ReadLineSettings(CommLineSettings& settings, bool bEvenWhenHidden) const;

private:
    int m_fdMaster = -1;
    int m_fdSlave = -1;
    std::string m_strSlavePath;
};
