#pragma once
// The operating-system services the program uses beyond the serial port and the clock.

#include <cstdint>
#include <fstream>
#include <string>

// The program's own version: the product version as two 32-bit words (most and least
// significant, each holding two 16-bit parts) and the product name.
struct ProgramVersionInfo {
    bool bFound = false;           // a version could be read at all
    uint32_t dwProductVersionMS = 0;
    uint32_t dwProductVersionLS = 0;
    std::string strProductName;    // empty when there is none
};

class CPlatformServices {
public:
    virtual ~CPlatformServices() = default;

    // Private-profile reading: section and key compared without regard to case, the value
    // trimmed of blanks, at most nMaxChars characters kept. A missing file, section or key
    // gives the default.
    virtual std::string ReadProfileString(const std::string& strSection, const std::string& strKey,
                                          const std::string& strDefault, const std::string& strPath,
                                          size_t nMaxChars = 79) = 0;
    virtual int ReadProfileInt(const std::string& strSection, const std::string& strKey, int nDefault,
                               const std::string& strPath) = 0;

    // The process's current working directory, without a trailing separator.
    virtual std::string GetWorkingDirectory() = 0;

    // The directory for the temporary backup files, ending with a separator. On POSIX a private
    // per-user directory (mode 0700) that survives a reboot: the backup it holds may be an
    // instrument's only calibration.
    virtual std::string GetTempDirectory() = 0;

    // The user's data folder for what outlives every run (the calibration archive), without a
    // trailing separator, made readable by the user alone when it is not there yet (POSIX:
    // $XDG_DATA_HOME/firmlift, else ~/.local/share/firmlift, mode 0700; Windows: the local
    // application data folder). Empty when no such folder can be made.
    virtual std::string GetDataDirectory() = 0;

    // The time of day in seconds since 1970-01-01 UTC: when an archive entry was written.
    virtual int64_t GetUtcSeconds();

    // The separator between a directory and a file name ('\\' on Windows, '/' on POSIX).
    virtual char PathSeparator() const = 0;

    // The program's own version and product name.
    virtual ProgramVersionInfo GetOwnVersion() = 0;

    // Opens the read-me file in the system's text viewer, started with an argument vector and
    // never through a shell. False when it could not be started.
    virtual bool ShowReadMe(const std::string& strPath) = 0;

    // ---- The temporary backup files ---------------------------------------------------------
    // The calibration backup and the matrix backup are opened only through these two (the
    // engine's file class does so for its private open modes). Neither ever reads or writes
    // through a symbolic link or a file that belongs to another user, and a file they create is
    // readable and writable by the user alone. The defaults below are the portable rules (no
    // symbolic link, regular files only); POSIX adds the owner check, mode 0600 and an exclusive
    // create that never follows a link.

    // Opens the file at strPath into file for reading (binary) when it is a regular file of the
    // user's own. False, with file closed, when nothing is there or something else is: a
    // symbolic link, another user's file, a directory, a device or a pipe.
    virtual bool OpenPrivateFileForReading(const std::string& strPath, std::filebuf& file)
    {
        return OpenPrivateFileForReadingPortable(strPath, file);
    }

    // Replaces whatever is at strPath by a new, empty file readable and writable by the user
    // alone, opened into file for writing (binary). What was there is removed first (a symbolic
    // link itself, never what it points to); nothing is ever written through it. False, with file
    // closed, when the old entry cannot be removed or the new file cannot be created.
    virtual bool CreatePrivateFile(const std::string& strPath, std::filebuf& file)
    {
        return CreatePrivateFilePortable(strPath, file);
    }

    // Opens the file at strPath into file for appending (binary), creating it readable and
    // writable by the user alone when nothing is there. False, with file closed, when something
    // else is there (a symbolic link, another user's file, a directory, a device or a pipe:
    // nothing is ever written through or into it) or the file cannot be created.
    virtual bool OpenPrivateFileForAppending(const std::string& strPath, std::filebuf& file)
    {
        return OpenPrivateFileForAppendingPortable(strPath, file);
    }

    // Pushes a closed file's bytes to the disk itself, and its directory entry too, so that a
    // power cut of the PC cannot lose a file written before it. False when the system could not
    // confirm that. The portable default cannot reach the disk and only says whether the file
    // is there.
    virtual bool SyncFileToDisk(const std::string& strPath);

    // The same for a folder: its entries (a file renamed into it) and its own entry in the
    // folder above. The portable default only says whether the folder is there (not a link).
    virtual bool SyncFolderToDisk(const std::string& strPath);

    // The portable rules of the two above, also used when no platform services are installed.
    static bool OpenPrivateFileForReadingPortable(const std::string& strPath, std::filebuf& file);
    static bool CreatePrivateFilePortable(const std::string& strPath, std::filebuf& file);
    static bool OpenPrivateFileForAppendingPortable(const std::string& strPath, std::filebuf& file);
};
