#include "platform/CTempDirectoryOverride.h"

CTempDirectoryOverride::CTempDirectoryOverride(CPlatformServices& system, const std::string& strDir)
    : m_system(system), m_strDir(strDir)
{
    const char cSeparator = system.PathSeparator();
    // Windows also takes '/' between folders; either one ends the folder already.
    const bool bEnded = !m_strDir.empty() && (m_strDir.back() == cSeparator || m_strDir.back() == '/');
    if (!bEnded) m_strDir += cSeparator;
}
