#pragma once
// The session log around one run of the program. It opens the log (the given path, or
// CSessionLog::DefaultPath() when it is empty) and writes the run's header and the program's
// version and working directory; then, for its lifetime, it installs a device factory and a
// user interface that log what passes through the seams installed before it and hand every
// call on to them (CLoggingCommDevice, CLoggingUserInterface). Construct it after the front
// end has installed its seams and before the run; EndRun writes the outcome.
//
// A log that cannot be written is reported once through the reporter; the run goes on alike.

#include <string>

#include "app/CLoggingCommDevice.h"
#include "app/CLoggingUserInterface.h"
#include "app/CSessionLog.h"
#include "session/CRuntime.h"

class CSessionLogScope {
public:
    CSessionLogScope(const std::string& strPath, CSessionLog::Reporter report);
    CSessionLogScope(const CSessionLogScope&) = delete;
    CSessionLogScope& operator=(const CSessionLogScope&) = delete;

    // Writes the outcome of the run and closes the log; returns nExitStatus. pszMeaning as for
    // CSessionLog::EndRun.
    int EndRun(int nExitStatus, const char* pszMeaning = nullptr);

    CSessionLog& Log() { return m_log; }

private:
    CSessionLog m_log;
    CLoggingCommDeviceFactory m_factory;
    CLoggingUserInterface m_ui;
    CRuntimeScope m_scope;
};
