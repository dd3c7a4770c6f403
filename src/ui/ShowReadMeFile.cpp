#include "ui/ShowReadMeFile.h"

#include <fstream>

#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"

bool ShowReadMeFile(const std::string& strFileName)
{
    CPlatformServices& platform = CRuntime::Platform();
    const std::string strPath = platform.GetWorkingDirectory() + platform.PathSeparator() + strFileName;
    {
        std::ifstream file(strPath, std::ios::binary);
        if (!file.is_open()) return false;
    }
    return platform.ShowReadMe(strPath);
}
