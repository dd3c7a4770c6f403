#include "app/NoteSetupInSessionLog.h"

#include "session/CFirmliftApp.h"
#include "app/CSessionLog.h"
#include "platform/Sha256.h"
#include "serial/CSerial.h"
#include "serial/QuietLine.h"

void NoteSetupInSessionLog(const CFirmliftApp& app)
{
    CSessionLog* pLog = CSessionLog::Current();
    if (pLog == nullptr) return;
    pLog->AddSecret(app.m_strAccessWord);
    const std::string strSha = FileSha256Hex(app.m_strFirmwareFile);
    pLog->Note("setup", "target " + app.m_strUnit + " " + app.m_strVersion + ", boot code " + app.m_strBootVersion +
                            ", rate " + app.m_strDefaultRate + ", reply time-out " +
                            std::to_string(app.m_nCommTimeout) + " ms");
    pLog->Note("setup", "image " + app.m_strFirmwareFile + ", " +
                            (strSha.empty() ? std::string("cannot be read") : "SHA-256 " + strSha));
    // A shortened quiet line is meant for runs against the simulator: a log of a real upgrade
    // that shows one tells why the drains were short.
    const uint32_t nQuietMs = QuietLineMs(CSerial::kDefaultReadTimeoutMs);
    if (nQuietMs < CSerial::kDefaultReadTimeoutMs) {
        pLog->Note("setup", "quiet line " + std::to_string(nQuietMs) + " ms (" + kQuietLineVariable +
                                "), not the 2000 ms of a real line");
    }
}
