#pragma once
// The platform services of the system with another folder for the temporary backup files (and
// the session log beside them): a worker that upgrades one of several ports at once keeps its
// saved data in a folder of its port's own, so that the files of two ports never meet. Every
// other service, the private-file rules included, is the system's own.

#include <string>

#include "platform/CPlatformServices.h"

class CTempDirectoryOverride : public CPlatformServices {
public:
    // strDir: the folder, which the caller has made private; a separator is added when missing.
    CTempDirectoryOverride(CPlatformServices& system, const std::string& strDir);

    std::string GetTempDirectory() override { return m_strDir; }

    std::string ReadProfileString(const std::string& strSection, const std::string& strKey,
                                  const std::string& strDefault, const std::string& strPath,
                                  size_t nMaxChars = 79) override
    {
        return m_system.ReadProfileString(strSection, strKey, strDefault, strPath, nMaxChars);
    }
    int ReadProfileInt(const std::string& strSection, const std::string& strKey, int nDefault,
                       const std::string& strPath) override
    {
        return m_system.ReadProfileInt(strSection, strKey, nDefault, strPath);
    }
    std::string GetWorkingDirectory() override { return m_system.GetWorkingDirectory(); }
    char PathSeparator() const override { return m_system.PathSeparator(); }
    ProgramVersionInfo GetOwnVersion() override { return m_system.GetOwnVersion(); }
    bool ShowReadMe(const std::string& strPath) override { return m_system.ShowReadMe(strPath); }
    bool OpenPrivateFileForReading(const std::string& strPath, std::filebuf& file) override
    {
        return m_system.OpenPrivateFileForReading(strPath, file);
    }
    bool CreatePrivateFile(const std::string& strPath, std::filebuf& file) override
    {
        return m_system.CreatePrivateFile(strPath, file);
    }
    bool OpenPrivateFileForAppending(const std::string& strPath, std::filebuf& file) override
    {
        return m_system.OpenPrivateFileForAppending(strPath, file);
    }
    bool SyncFileToDisk(const std::string& strPath) override { return m_system.SyncFileToDisk(strPath); }
    bool SyncFolderToDisk(const std::string& strPath) override { return m_system.SyncFolderToDisk(strPath); }
    std::string GetDataDirectory() override { return m_system.GetDataDirectory(); }
    int64_t GetUtcSeconds() override { return m_system.GetUtcSeconds(); }

private:
    CPlatformServices& m_system;
    std::string m_strDir;
};
