#pragma once
// The platform services on Windows.
//
// Every path and text is UTF-8 in the program and UTF-16 at the system (the wide calls), so that
// folders and user names in any script work on any Windows language.
//
// - Setup file: GetPrivateProfileStringW and GetPrivateProfileIntW (the system's own rules:
//   section and key without regard to case, value trimmed, at most the buffer's length kept).
// - Working directory: GetCurrentDirectoryW; a drive root keeps its backslash ("C:\").
// - Temporary directory: GetTempPathW, ending with a backslash.
// - Own version: the version resource of the program's own executable (GetModuleFileNameW,
//   GetFileVersionInfoW, VerQueryValueW): the fixed part's product version and the
//   "ProductName" text of the first translation.
// - Temporary backup files: pushed to the disk with FlushFileBuffers (the file's data and the
//   metadata that names it), never through a link or other reparse point.
// - Read-me viewer: Notepad from the Windows directory, started with CreateProcessW on a
//   command line that quotes both the program and the file, never through a shell.

#include <string>

#include "platform/CPlatformServices.h"

class CWin32PlatformServices : public CPlatformServices {
public:
    std::string ReadProfileString(const std::string& strSection, const std::string& strKey,
                                  const std::string& strDefault, const std::string& strPath,
                                  size_t nMaxChars = 79) override;
    int ReadProfileInt(const std::string& strSection, const std::string& strKey, int nDefault,
                       const std::string& strPath) override;
    std::string GetWorkingDirectory() override;
    std::string GetTempDirectory() override;
    std::string GetDataDirectory() override;
    char PathSeparator() const override { return '\\'; }
    ProgramVersionInfo GetOwnVersion() override;
    bool ShowReadMe(const std::string& strPath) override;
    bool SyncFileToDisk(const std::string& strPath) override;
    // Flushed where the system lets the user flush a folder; elsewhere the file system's own
    // journal keeps a rename, and a folder that is there counts as pushed to the disk.
    bool SyncFolderToDisk(const std::string& strPath) override;

    // The version resource of the executable file at strPath.
    static ProgramVersionInfo ReadVersionResource(const std::string& strPath);

    // The command line that starts strViewer on strFile, each in double quotes; empty when
    // either holds a double quote or a control character, which no file name may, so that no
    // name can add arguments of its own.
    static std::string ViewerCommandLine(const std::string& strViewer, const std::string& strFile);
};
