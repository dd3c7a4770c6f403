#pragma once
// The configuration run's identification without anything that changes the instrument or the
// saved data, for the check before an upgrade: the session port opened at the session's
// settings (m_strPortName, m_nBaudRate, m_nParity, m_nStopBits), the break, the wake-up report,
// the boot-firmware probe when the report does not name the maker, the system listing ("PS0"),
// and the configuration run's rules (reference units, compatibility matrix, family rules, the
// compass calibration). No serial-parameter or keep command, no engineering mode, no matrix
// listing; no file is claimed, set aside, read or written.
//
// The session gets what the configuration run would give it: m_bBootCodeMode, the versions,
// m_nSerialNumber, m_strModelName and the work flags. The port is closed afterwards.

#include <string>

struct InstrumentIdentity {
    // EXIT_COMPLETED: the instrument may take the firmware; EXIT_REFUSED: it may not;
    // EXIT_FAILED: it could not be read; EXIT_CANCELLED: the user asked to quit meanwhile.
    int nExitStatus = 0;
    // For any other status than EXIT_COMPLETED, the message: the configuration run's own for a
    // refusal or a listing it could not read.
    std::string strMessage;
    bool bBootFirmware = false;   // the boot firmware answered the probe: nothing was listed
    bool bListed = false;         // the listing named the firmware and the boot code
};

InstrumentIdentity ReadInstrumentIdentity();
