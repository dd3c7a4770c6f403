/*
 * Answers the program's platform questions from fields a test sets, and notes some of the calls
 * for the test to inspect. Profile reads log their path and then go to the platform's real reader,
 * while a read-me request is only logged. The class derives from CPlatformServices itself, not
 * from one platform's services, so the private-file methods pick the system's functions at compile
 * time.
 */
#include "support/CTestPlatformServices.h"

#include "platform/ProfileReader.h"
#ifndef _WIN32
#include "platform/posix/PosixPrivateFile.h"
#else
#include "platform/win32/CWin32PlatformServices.h"
#endif

std::string CTestPlatformServices::ReadProfileString(const std::string& strSection, const std::string& strKey,
                                                     const std::string& strDefault, const std::string& strPath,
                                                     size_t nMaxChars)
{
    // Logged before the read, so the list holds the path whatever the read finds, with repeats and
    // in call order.
    m_profilePaths.push_back(strPath);
#ifdef _WIN32
    // On Windows every setup-file case goes through the system's own profile calls.
    return CWin32PlatformServices().ReadProfileString(strSection, strKey, strDefault, strPath, nMaxChars);
#else
    return CProfileReader::ReadString(strSection, strKey, strDefault, strPath, nMaxChars);
#endif
}

int CTestPlatformServices::ReadProfileInt(const std::string& strSection, const std::string& strKey, int nDefault,
                                          const std::string& strPath)
{
    m_profilePaths.push_back(strPath);
#ifdef _WIN32
    return CWin32PlatformServices().ReadProfileInt(strSection, strKey, nDefault, strPath);
#else
    return CProfileReader::ReadInt(strSection, strKey, nDefault, strPath);
#endif
}

std::string CTestPlatformServices::GetDataDirectory()
{
    if (!m_strDataDirectory.empty()) return m_strDataDirectory;
    std::string strDir = m_strTempDirectory;
    // Either separator is accepted and at most one is dropped: "/tmp/t/" and "/tmp/t" both give
    // "/tmp/t/data" on POSIX.
    if (!strDir.empty() && (strDir.back() == '/' || strDir.back() == '\\')) strDir.pop_back();
    return strDir + PathSeparator() + "data";
}

int64_t CTestPlatformServices::GetUtcSeconds()
{
    // 0 means not set, so a test cannot fix the clock at the epoch itself.
    return m_nUtcSeconds != 0 ? m_nUtcSeconds : CPlatformServices::GetUtcSeconds();
}

bool CTestPlatformServices::ShowReadMe(const std::string& strPath)
{
    m_readMeRequests.push_back(strPath);
    return m_bReadMeStarts;
}

bool CTestPlatformServices::OpenPrivateFileForReading(const std::string& strPath, std::filebuf& file)
{
#ifndef _WIN32
    return PosixOpenPrivateFileForReading(strPath, file);
#else
    return OpenPrivateFileForReadingPortable(strPath, file);
#endif
}

bool CTestPlatformServices::CreatePrivateFile(const std::string& strPath, std::filebuf& file)
{
#ifndef _WIN32
    return PosixCreatePrivateFile(strPath, file);
#else
    return CreatePrivateFilePortable(strPath, file);
#endif
}

bool CTestPlatformServices::OpenPrivateFileForAppending(const std::string& strPath, std::filebuf& file)
{
#ifndef _WIN32
    return PosixOpenPrivateFileForAppending(strPath, file);
#else
    return OpenPrivateFileForAppendingPortable(strPath, file);
#endif
}
