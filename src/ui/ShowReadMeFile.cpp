/*
 * Checks that a read-me file opens before the viewer is given its path; a file that does not open
 * returns false.
 */
#include "ui/ShowReadMeFile.h"

#include <fstream>

#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"
#include "platform/Utf8Path.h"

bool ShowReadMeFile(const std::string& strFileName)
{
    CPlatformServices& platform = CRuntime::Platform();
    const std::string strPath = platform.GetWorkingDirectory() + platform.PathSeparator() + strFileName;
    {
        // The inner scope closes the stream before the viewer starts.
        std::ifstream file(PathFromUtf8(strPath), std::ios::binary);
        if (!file.is_open()) return false;
    }
    return platform.ShowReadMe(strPath);
}
