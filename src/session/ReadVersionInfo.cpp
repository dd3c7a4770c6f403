#include <cstdio>

#include "session/CFirmliftApp.h"
#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"

namespace {

// The version text of a product version held as a version resource holds it: two 32-bit words,
// each with a high and a low 16-bit part. Trailing zero parts are left out: 1.9.0.0 is "1.09",
// 1.9.2.0 is "1.09.02", 1.9.2.3 is "1.09.02.03".
std::string FormatProductVersion(uint32_t dwMS, uint32_t dwLS)
{
    const int nMajor = static_cast<int>(dwMS >> 16);
    const int nMinor = static_cast<int>(dwMS & 0xFFFFu);
    const int nPatch = static_cast<int>(dwLS >> 16);
    const int nBuild = static_cast<int>(dwLS & 0xFFFFu);
    char szText[64];
    if (dwLS == 0) {
        std::snprintf(szText, sizeof(szText), "%d.%02d", nMajor, nMinor);
    } else if (nBuild != 0) {
        std::snprintf(szText, sizeof(szText), "%d.%02d.%02d.%02d", nMajor, nMinor, nPatch, nBuild);
    } else {
        std::snprintf(szText, sizeof(szText), "%d.%02d.%02d", nMajor, nMinor, nPatch);
    }
    return szText;
}

} // namespace

void CFirmliftApp::ReadVersionInfo()
{
    const ProgramVersionInfo info = CRuntime::Platform().GetOwnVersion();
    if (!info.bFound) return;
    m_strFileVersion = FormatProductVersion(info.dwProductVersionMS, info.dwProductVersionLS);
    if (!info.strProductName.empty()) m_strProductName = info.strProductName;
}

void CFirmliftApp::FormatTitle()
{
    // "Quorva ADCP Firmware Upgrade Utility - %s v%s" with the product name and the version,
    // built by concatenation so that neither text is ever read as a format.
    m_strTitle = std::string(kTitlePrefix) + m_strProductName + kTitleVersionMark + m_strFileVersion;
}
