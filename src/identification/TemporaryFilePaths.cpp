/*
 * Builds the full paths of both backup files from one directory and one separator and stores them
 * in the session.
 */
#include "identification/TemporaryFilePaths.h"

#include <string>

#include "session/CFirmliftApp.h"
#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"

namespace {

// The POSIX separator; a directory that ends with it needs no second one.
constexpr char kPosixSeparator = '/';

std::string JoinPath(const std::string& strDir, char cSeparator, const char* pszName)
{
    // back() is undefined on an empty string, so emptiness is tested first. With '/' as separator,
    // "/tmp/a/" and "/tmp/a" both lead to "/tmp/a/quorva_flash.tmp".
    const bool bEndsWithSlash = !strDir.empty() && strDir.back() == kPosixSeparator;
    if (cSeparator == kPosixSeparator && bEndsWithSlash) return strDir + pszName;
    return strDir + cSeparator + pszName;
}

} // namespace

void SetTemporaryFilePaths(CFirmliftApp& app)
{
    CPlatformServices& platform = CRuntime::Platform();
    const std::string strDir = platform.GetTempDirectory();
    const char cSeparator = platform.PathSeparator();
    app.m_strCalFilePath = JoinPath(strDir, cSeparator, kCalibrationBackupName);
    app.m_strXformFilePath = JoinPath(strDir, cSeparator, kMatrixBackupName);
}
