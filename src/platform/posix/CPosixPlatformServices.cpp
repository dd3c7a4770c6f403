#include "platform/posix/CPosixPlatformServices.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ProfileReader.h"
#include "platform/posix/PosixPrivateFile.h"

extern char** environ;

namespace {

// Longest working-directory path taken; a longer one is not worth following.
constexpr size_t kMaxWorkingDirBytes = 64u * 1024u;

// The environment value when it is an absolute path; empty otherwise.
std::string AbsoluteFromEnvironment(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    if (pszValue == nullptr || pszValue[0] != '/') return std::string();
    return pszValue;
}

std::string HomeDirectory()
{
    std::string strHome = AbsoluteFromEnvironment("HOME");
    if (!strHome.empty()) return strHome;
    const struct passwd* pEntry = getpwuid(getuid());
    if (pEntry != nullptr && pEntry->pw_dir != nullptr && pEntry->pw_dir[0] == '/') return pEntry->pw_dir;
    return std::string();
}

std::string WithoutTrailingSlashes(std::string strPath)
{
    while (strPath.size() > 1 && strPath.back() == '/') strPath.pop_back();
    return strPath;
}

// Creates every missing directory on the way to strDir (not strDir itself) with mode 0700.
void MakeParents(const std::string& strDir)
{
    for (size_t nSlash = strDir.find('/', 1); nSlash != std::string::npos; nSlash = strDir.find('/', nSlash + 1)) {
        const std::string strPart = strDir.substr(0, nSlash);
        if (mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

} // namespace

std::string CPosixPlatformServices::ReadProfileString(const std::string& strSection, const std::string& strKey,
                                                      const std::string& strDefault, const std::string& strPath,
                                                      size_t nMaxChars)
{
    return CProfileReader::ReadString(strSection, strKey, strDefault, strPath, nMaxChars);
}

int CPosixPlatformServices::ReadProfileInt(const std::string& strSection, const std::string& strKey, int nDefault,
                                           const std::string& strPath)
{
    return CProfileReader::ReadInt(strSection, strKey, nDefault, strPath);
}

std::string CPosixPlatformServices::GetWorkingDirectory()
{
    std::string strBuffer(256, '\0');
    while (strBuffer.size() <= kMaxWorkingDirBytes) {
        if (getcwd(strBuffer.data(), strBuffer.size()) != nullptr) {
            strBuffer.resize(std::strlen(strBuffer.c_str()));
            return WithoutTrailingSlashes(strBuffer);
        }
        if (errno != ERANGE) break;
        strBuffer.resize(strBuffer.size() * 2);
    }
    return ".";
}

bool CPosixPlatformServices::MakePrivateDirectory(const std::string& strDir)
{
    if (strDir.empty()) return false;
    MakeParents(strDir);
    if (mkdir(strDir.c_str(), 0700) != 0 && errno != EEXIST) return false;

    // Check and repair through a descriptor of the directory itself, so that nothing can be
    // swapped in between the check and the repair; O_NOFOLLOW refuses a symbolic link.
    const int fd = open(strDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool bOk = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
    if (bOk && (st.st_mode & 07777) != 0700) bOk = fchmod(fd, 0700) == 0;
    close(fd);
    return bOk;
}

std::string CPosixPlatformServices::GetTempDirectory()
{
    std::vector<std::string> candidates;
    const std::string strState = AbsoluteFromEnvironment("XDG_STATE_HOME");
    if (!strState.empty()) candidates.push_back(WithoutTrailingSlashes(strState) + "/" + kStateDirName);
    const std::string strHome = HomeDirectory();
    if (!strHome.empty()) candidates.push_back(WithoutTrailingSlashes(strHome) + "/.local/state/" + kStateDirName);
    candidates.push_back(std::string("/var/tmp/") + kStateDirName + "-" + std::to_string(geteuid()));

    for (const std::string& strDir : candidates) {
        if (MakePrivateDirectory(strDir)) return strDir + "/";
    }
    const std::string strWorking = GetWorkingDirectory();
    return strWorking == "/" ? strWorking : strWorking + "/";
}

std::string CPosixPlatformServices::GetDataDirectory()
{
    // The archive is kept for years: the user's data folder, never a folder the system clears.
    std::string strBase = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (strBase.empty()) {
        const std::string strHome = HomeDirectory();
        if (strHome.empty()) return std::string();
        strBase = WithoutTrailingSlashes(strHome) + "/.local/share";
    }
    const std::string strDir = WithoutTrailingSlashes(strBase) + "/" + kStateDirName;
    return MakePrivateDirectory(strDir) ? strDir : std::string();
}

ProgramVersionInfo CPosixPlatformServices::GetOwnVersion()
{
    ProgramVersionInfo info;
    info.bFound = true;
    info.dwProductVersionMS = (static_cast<uint32_t>(FIRMLIFT_VERSION_MAJOR) << 16) |
                              static_cast<uint32_t>(FIRMLIFT_VERSION_MINOR);
    info.dwProductVersionLS = static_cast<uint32_t>(FIRMLIFT_VERSION_PATCH) << 16;
    info.strProductName = FIRMLIFT_PRODUCT_NAME;
    return info;
}

// Viewers started without waiting are collected on a later call, so none lingers as a zombie;
// only our own children are waited for, never another part of the process's.
void CPosixPlatformServices::ReapViewers()
{
    std::vector<pid_t> running;
    for (pid_t pid : m_runningViewers) {
        int nStatus = 0;
        if (waitpid(pid, &nStatus, WNOHANG) == 0) running.push_back(pid);
    }
    m_runningViewers.swap(running);
}

bool CPosixPlatformServices::Spawn(const std::vector<std::string>& argv, bool bWait)
{
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& strArg : argv) args.push_back(const_cast<char*>(strArg.c_str()));
    args.push_back(nullptr);

    // A viewer reads its keys from the terminal; when the program's input is a script, the
    // viewer must not eat the lines meant for the program's prompts.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (isatty(STDIN_FILENO) != 1) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    pid_t pid = 0;
    const int nSpawn = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawn != 0) return false;
    if (!bWait) {
        m_runningViewers.push_back(pid);
        return true;
    }

    int nStatus = 0;
    while (waitpid(pid, &nStatus, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // A program that could not be executed after all ends with status 127.
    return !(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 127);
}

std::vector<std::string> CPosixPlatformServices::PagerCommand()
{
    // PAGER may carry options ("less -R"): split at blanks, never handed to a shell.
    std::vector<std::string> command;
    const char* pszPager = std::getenv("PAGER");
    if (pszPager == nullptr) return command;
    std::string strWord;
    for (const char* p = pszPager; *p != '\0'; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (!strWord.empty()) command.push_back(strWord);
            strWord.clear();
        } else {
            strWord.push_back(*p);
        }
    }
    if (!strWord.empty()) command.push_back(strWord);
    return command;
}

bool CPosixPlatformServices::ShowReadMe(const std::string& strPath)
{
    ReapViewers();
    // A name beginning with '-' would be taken for an option by the viewer.
    const std::string strFile = (!strPath.empty() && strPath[0] == '-') ? "./" + strPath : strPath;
    if (!m_viewerCommand.empty()) {
        std::vector<std::string> argv = m_viewerCommand;
        argv.push_back(strFile);
        return Spawn(argv, true);
    }
    std::vector<std::string> pager = PagerCommand();
    if (!pager.empty()) {
        pager.push_back(strFile);
        if (Spawn(pager, true)) return true;
    }
    return Spawn({"less", strFile}, true) || Spawn({"more", strFile}, true);
}

bool CPosixPlatformServices::OpenPrivateFileForReading(const std::string& strPath, std::filebuf& file)
{
    return PosixOpenPrivateFileForReading(strPath, file);
}

bool CPosixPlatformServices::CreatePrivateFile(const std::string& strPath, std::filebuf& file)
{
    return PosixCreatePrivateFile(strPath, file);
}

bool CPosixPlatformServices::OpenPrivateFileForAppending(const std::string& strPath, std::filebuf& file)
{
    return PosixOpenPrivateFileForAppending(strPath, file);
}

bool CPosixPlatformServices::SyncFileToDisk(const std::string& strPath)
{
    // 1. The file's own bytes: fsync through any descriptor of it reaches its data.
    const int fd = open(strPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool bSynced = fsync(fd) == 0;
    const int nError = errno;
    close(fd);
    if (!bSynced) {
        errno = nError;
        return false;
    }

    // 2. Its directory, which holds the entry that names it.
    const std::string::size_type nSlash = strPath.find_last_of('/');
    const std::string strDir = nSlash == std::string::npos ? "." : nSlash == 0 ? "/" : strPath.substr(0, nSlash);
    const int fdDir = open(strDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDir < 0) return false;
    bSynced = fsync(fdDir) == 0;
    close(fdDir);
    return bSynced;
}
