#include "support/CTestPlatformServices.h"

#include "platform/ProfileReader.h"

std::string CTestPlatformServices::ReadProfileString(const std::string& strSection, const std::string& strKey,
                                                     const std::string& strDefault, const std::string& strPath,
                                                     size_t nMaxChars)
{
    m_profilePaths.push_back(strPath);
    return CProfileReader::ReadString(strSection, strKey, strDefault, strPath, nMaxChars);
}

int CTestPlatformServices::ReadProfileInt(const std::string& strSection, const std::string& strKey, int nDefault,
                                          const std::string& strPath)
{
    m_profilePaths.push_back(strPath);
    return CProfileReader::ReadInt(strSection, strKey, nDefault, strPath);
}

bool CTestPlatformServices::ShowReadMe(const std::string& strPath)
{
    m_readMeRequests.push_back(strPath);
    return m_bReadMeStarts;
}
