#include "app/CSessionLogScope.h"

#include "app/SessionLogCommandLine.h"

#include "session/CFirmliftApp.h"
#include "platform/CPlatformServices.h"

namespace {

// The program's name and version as the title shows them ("Firmlift 1.00").
std::string ProgramText()
{
    // A session object of its own, as --version reads it: the run's session is not made yet.
    CFirmliftApp app;
    app.ReadVersionInfo();
    const std::string strName = app.m_strProductName.empty() ? "Firmlift" : app.m_strProductName;
    return strName + " " + (app.m_strFileVersion.empty() ? "(version unknown)" : app.m_strFileVersion);
}

} // namespace

CSessionLogScope::CSessionLogScope(const std::string& strPath, CSessionLog::Reporter report)
    : m_log(std::move(report)),
      m_factory(CRuntime::DeviceFactory(), m_log),
      m_ui(CRuntime::UserInterface(), m_log),
      m_scope(nullptr, &m_factory, &m_ui)
{
    const std::string strProgram = ProgramText();
    if (!m_log.Open(strPath.empty() ? CSessionLog::DefaultPath() : strPath, strProgram)) return;
    m_log.Note("program", strProgram + ", working directory " + CRuntime::Platform().GetWorkingDirectory());
    m_log.Note("options", SessionLogCommandLine());
}

int CSessionLogScope::EndRun(int nExitStatus, const char* pszMeaning)
{
    m_log.EndRun(nExitStatus, pszMeaning);
    return nExitStatus;
}
