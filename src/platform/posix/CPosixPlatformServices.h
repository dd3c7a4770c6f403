#pragma once
// The platform services on a POSIX system.
//
// - Setup file: the portable profile reader (CProfileReader).
// - Working directory: getcwd; "." when it cannot be told (the directory was removed, or its
//   path is absurdly long), so that names built on it still resolve relative to it.
// - Temporary directory: a private per-user directory that survives a reboot, because the
//   calibration backup it holds may be an instrument's only copy. The first usable one of
//     $XDG_STATE_HOME/firmlift      (only when XDG_STATE_HOME is an absolute path)
//     $HOME/.local/state/firmlift   (HOME from the environment, else the password database)
//     /var/tmp/firmlift-<uid>       (kept across reboots, unlike /tmp)
//   is created with mode 0700 when missing. An existing one must be a real directory (not a
//   symbolic link) owned by the user; group or other access on it is removed. One that fails
//   these checks is skipped. When none is usable the working directory is used, the folder the
//   program and its image were started from. The result ends with '/'.
// - Own version: compiled in from the build's project version, laid out as a version resource
//   would hold it: MS = major << 16 | minor, LS = patch << 16.
// - Temporary backup files: opened through a checked descriptor and created owner-only (0600),
//   never through a symbolic link or another user's file (PosixPrivateFile.h); made durable
//   with fsync of the file and of its directory.
// - Read-me viewer: the user's pager on the terminal: PAGER (split at blanks, so it may carry
//   options), else "less", else "more", with the file name as the last argument. Started with
//   posix_spawnp and an argument vector, never through a shell; the call returns when the user
//   leaves the pager. When standard input is not a terminal (a script), the pager reads
//   /dev/null instead, so it cannot take the script's lines.

#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/CPlatformServices.h"

class CPosixPlatformServices : public CPlatformServices {
public:
    // Name of the per-user directory under the state directory.
    static constexpr const char* kStateDirName = "firmlift";

    std::string ReadProfileString(const std::string& strSection, const std::string& strKey,
                                  const std::string& strDefault, const std::string& strPath,
                                  size_t nMaxChars = 79) override;
    int ReadProfileInt(const std::string& strSection, const std::string& strKey, int nDefault,
                       const std::string& strPath) override;
    std::string GetWorkingDirectory() override;
    std::string GetTempDirectory() override;
    std::string GetDataDirectory() override;
    char PathSeparator() const override { return '/'; }
    ProgramVersionInfo GetOwnVersion() override;
    bool ShowReadMe(const std::string& strPath) override;
    bool OpenPrivateFileForReading(const std::string& strPath, std::filebuf& file) override;
    bool CreatePrivateFile(const std::string& strPath, std::filebuf& file) override;
    bool OpenPrivateFileForAppending(const std::string& strPath, std::filebuf& file) override;
    // fsync of the file (opened without following a link), then of its directory.
    bool SyncFileToDisk(const std::string& strPath) override;
    // fsync reaches a folder through a descriptor of it as it reaches a file.
    bool SyncFolderToDisk(const std::string& strPath) override { return SyncFileToDisk(strPath); }

    // Replaces the viewer choice: ShowReadMe then runs this program with these leading
    // arguments and the file name last, and waits for it. For tests and unusual desktops.
    void SetViewerCommand(std::vector<std::string> command) { m_viewerCommand = std::move(command); }

    // Makes strDir a private directory of the user: creates it (mode 0700) when missing,
    // removes group and other access from an existing one. False when it cannot be created or is
    // not a directory of the user's own (a symbolic link, another user's directory, a file).
    static bool MakePrivateDirectory(const std::string& strDir);

private:
    // Starts argv[0] (looked up in PATH) with argv; waits for it to end when bWait.
    bool Spawn(const std::vector<std::string>& argv, bool bWait);
    // The words of PAGER; empty when it is not set.
    static std::vector<std::string> PagerCommand();
    void ReapViewers();

    std::vector<std::string> m_viewerCommand;
    std::vector<pid_t> m_runningViewers;   // viewers started without waiting, not yet collected
};
