/*
 * Spawns one child process per target and returns without waiting for them. For each target the
 * arguments and environment are built as strings, viewed through pointer arrays, and passed to
 * posix_spawn with the redirections and signal mask. Process ids are appended in target order, so
 * with pids empty at the start pids[i] belongs to targets[i]. The caller has to reap them.
 */
#include "StartUpgrades.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

// The environment of one run: the bench's own, with the folders of saved data and of the
// session log in the run's home, and no colour.
std::vector<std::string> RunEnvironment(const UpgradeTarget& target)
{
    // The trailing '=' makes the prefix test match whole names: NO_COLOR=1 is dropped, NO_COLORS=1
    // is kept. Dropping inherited entries avoids duplicates beside those added below.
    static const std::string kReplaced[] = {"XDG_STATE_HOME=", "XDG_DATA_HOME=", "NO_COLOR="};
    std::vector<std::string> env;
    for (char** p = environ; *p != nullptr; ++p) {
        const std::string strEntry = *p;
        bool bReplaced = false;
        for (const std::string& strName : kReplaced) bReplaced = bReplaced || strEntry.rfind(strName, 0) == 0;
        if (!bReplaced) env.push_back(strEntry);
    }
    env.push_back("XDG_STATE_HOME=" + target.strHomeDir + "/state");
    env.push_back("XDG_DATA_HOME=" + target.strHomeDir + "/data");
    env.push_back("NO_COLOR=1");
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    // These point into the caller's strings, which must stay alive and unchanged while the array
    // is used.
    for (std::string& s : strings) pointers.push_back(s.data());
    // The null pointer marks the end of the array, as argv and envp require.
    pointers.push_back(nullptr);
    return pointers;
}

// Starts one run; its id, or -1 with a reason.
pid_t StartOne(const std::string& strFirmlift, const UpgradeTarget& target, std::string& strError)
{
    std::vector<std::string> args{strFirmlift, "--port", target.strPort, "--setup", target.strSetupDir, "--json"};
    std::vector<std::string> env = RunEnvironment(target);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, target.strOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // File actions run in the order added, so standard output is already the file here. Sharing
    // one open file, and so one offset, keeps the two streams from overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The bench holds SIGCHLD blocked while it waits for the runs; a run starts with none blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without this flag the mask set above is ignored and the child inherits the blocked SIGCHLD.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    // The path is used as given, with no PATH search. Failure comes back as an error number, not
    // through errno.
    const int nResult = posix_spawn(&pid, strFirmlift.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (nResult != 0) {
        strError = strFirmlift + ": " + std::strerror(nResult);
        return -1;
    }
    return pid;
}

} // namespace

bool StartUpgrades(const std::string& strFirmlift, const std::vector<UpgradeTarget>& targets,
                   std::vector<pid_t>& pids, std::string& strError)
{
    for (const UpgradeTarget& target : targets) {
        const pid_t pid = StartOne(strFirmlift, target, strError);
        // Stops at the first failure; runs already started keep going and stay in pids.
        if (pid < 0) return false;
        pids.push_back(pid);
    }
    return true;
}
