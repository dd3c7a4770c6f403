#include "engine/VersionText.h"

#include <cstdio>

#include "session/CFirmliftApp.h"

std::string VersionText(unsigned nMajor, unsigned nMinor)
{
    char sz[24];
    std::snprintf(sz, sizeof sz, "%u.%02u", nMajor, nMinor);
    return sz;
}

std::string FirmwareOfThisRun(const CFirmliftApp& app)
{
    // The boot firmware reports no application version; nothing reported reads as 0.00.
    if (app.m_bBootCodeMode != 0 || (app.m_nUnitMajor == 0 && app.m_nUnitMinor == 0)) return std::string();
    return VersionText(app.m_nUnitMajor, app.m_nUnitMinor);
}
