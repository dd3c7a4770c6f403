#pragma once
// The platform-services test double: a working directory and a temporary directory of the
// test's choosing (normally inside a CScratchDirectory), a version to report, and a record of
// the read-me requests. Setup files are read with the real profile reader of the platform (the
// portable one on POSIX, GetPrivateProfileString on Windows), so a test writes a real setup.ini
// into its working directory.

#include <string>
#include <vector>

#include "platform/CPlatformServices.h"

class CTestPlatformServices : public CPlatformServices {
public:
    std::string ReadProfileString(const std::string& strSection, const std::string& strKey,
                                  const std::string& strDefault, const std::string& strPath,
                                  size_t nMaxChars = 79) override;
    int ReadProfileInt(const std::string& strSection, const std::string& strKey, int nDefault,
                       const std::string& strPath) override;
    std::string GetWorkingDirectory() override { return m_strWorkingDirectory; }
    std::string GetTempDirectory() override { return m_strTempDirectory; }
    // The data folder: m_strDataDirectory, or a folder "data" in the temporary directory when
    // none is set, so that no test ever writes into the user's own.
    std::string GetDataDirectory() override;
    // m_nUtcSeconds when set (not 0), otherwise the time of day.
    int64_t GetUtcSeconds() override;
#ifdef _WIN32
    char PathSeparator() const override { return '\\'; }
#else
    char PathSeparator() const override { return '/'; }
#endif
    ProgramVersionInfo GetOwnVersion() override { return m_version; }
    bool ShowReadMe(const std::string& strPath) override;
    // The temporary backup files by the rules of the system the tests run on (POSIX: owner
    // check, mode 0600, never through a link).
    bool OpenPrivateFileForReading(const std::string& strPath, std::filebuf& file) override;
    bool CreatePrivateFile(const std::string& strPath, std::filebuf& file) override;
    bool OpenPrivateFileForAppending(const std::string& strPath, std::filebuf& file) override;

    std::string m_strWorkingDirectory = ".";
    std::string m_strTempDirectory = "./";
    std::string m_strDataDirectory;
    int64_t m_nUtcSeconds = 0;
    ProgramVersionInfo m_version;
    bool m_bReadMeStarts = true;               // what ShowReadMe answers
    std::vector<std::string> m_readMeRequests;  // every path ShowReadMe was given
    std::vector<std::string> m_profilePaths;    // every path a profile read was given
};
