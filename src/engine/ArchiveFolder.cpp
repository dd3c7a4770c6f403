/*
 * Settles which folder holds the calibration archive and tests that it can be written. The command
 * line's folder is kept in one string for the whole process, so it must be set before the path is
 * first asked for.
 */
#include "engine/ArchiveFolder.h"

#include "session/CFirmliftApp.h"
#include "engine/CCalibrationArchive.h"
#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"

namespace {

// The archive's folder inside the user's data folder.
constexpr const char* kArchiveFolderName = "archive";

std::string& ArchiveFolderOption()
{
    static std::string s_strFolder;
    return s_strFolder;
}

} // namespace

void SetArchiveFolderOption(const std::string& strFolder) { ArchiveFolderOption() = strFolder; }

std::string ArchiveFolderFromCommandLine() { return ArchiveFolderOption(); }

std::string ArchiveFolderPath()
{
    if (!ArchiveFolderOption().empty()) return ArchiveFolderOption();
    const CFirmliftApp* pApp = CFirmliftApp::Current();
    if (pApp != nullptr && !pApp->m_strArchiveFolder.empty()) return pApp->m_strArchiveFolder;
    // Platform() is called only after this test; without a platform there is no default folder.
    if (!CRuntime::HasPlatform()) return std::string();
    CPlatformServices& platform = CRuntime::Platform();
    const std::string strData = platform.GetDataDirectory();
    return strData.empty() ? std::string() : strData + platform.PathSeparator() + kArchiveFolderName;
}

std::string CheckArchiveFolder()
{
    const std::string strFolder = ArchiveFolderPath();
    // This reason stands only when no path was found; a failing CheckWritable replaces it.
    std::string strReason = "the user's data folder is not known";
    // kNoSerialNumber makes the check create and probe the archive folder itself, not an
    // instrument's folder inside it.
    if (!strFolder.empty() && CCalibrationArchive(strFolder).CheckWritable(kNoSerialNumber, strReason)) return std::string();
    return "The calibration archive cannot be kept: " + strReason + ".\nName another folder with --archive-dir DIR " +
           "or the setup key \"ArchiveFolder\".\n\nNothing has been sent to the instrument.";
}
