#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dialogue/PortOpenFailureText.h"
#include "serial/posix/CPosixCommDevice.h"
#include "support/CScratchDirectory.h"
#include "support/posix/CTestPseudoTerminal.h"

namespace {

// An error code the C library has no text for.
constexpr int kCodeWithoutText = 99999;

// The user a test drops to when it runs as root, where file permissions do not bite.
constexpr uid_t kUnprivilegedUserId = 65534;

std::string DeviceGroupName(gid_t gid)
{
    const group* pGroup = getgrgid(gid);
    return pGroup != nullptr && pGroup->gr_name != nullptr ? pGroup->gr_name : std::string();
}

// The message the connection shows for each open error: the system's text kept word for word,
// the group hint for a refusal of access alone.
TEST(PortOpenFailureText, KeepsTheSystemsTextAndAddsTheGroupHintForAccessAlone)
{
    CScratchDirectory scratch;
    const std::string strDevice = (scratch.Path() / "ttyFAKE").string();
    { FILE* pFile = std::fopen(strDevice.c_str(), "w"); ASSERT_NE(pFile, nullptr); std::fclose(pFile); }
    struct stat st {};
    ASSERT_EQ(stat(strDevice.c_str(), &st), 0);
    const std::string strOwnGroup = DeviceGroupName(st.st_gid);

    struct AccessHintCase {
        int nError;
        std::string strPath;
        bool bHint;
        std::string strGroup;   // the group the hint names
    };
    const AccessHintCase cases[] = {
        {EACCES, strDevice, true, strOwnGroup == "root" || strOwnGroup.empty() ? "dialout" : strOwnGroup},
        {EPERM, strDevice, true, strOwnGroup == "root" || strOwnGroup.empty() ? "dialout" : strOwnGroup},
        {EACCES, (scratch.Path() / "gone").string(), true, "dialout"},   // the group cannot be told
        {ENOENT, strDevice, false, ""},
        {EBUSY, strDevice, false, ""},
        {ENOTTY, strDevice, false, ""},
        {kCodeWithoutText, strDevice, false, ""},   // no text of the system's: the sentence ends
    };
    for (const AccessHintCase& c : cases) {
        SCOPED_TRACE("error " + std::to_string(c.nError) + " on " + c.strPath);
        const std::string strText = PortOpenFailureText(c.strPath, static_cast<uint32_t>(c.nError));
        const std::string strFirst = strText.substr(0, strText.find('\n'));
        const std::string strReason = c.nError == kCodeWithoutText ? "." : std::string(": ") + std::strerror(c.nError);
        EXPECT_EQ(strFirst, "The port " + c.strPath + " could not be opened" + strReason);
        if (!c.bHint) {
            EXPECT_EQ(strText, strFirst);
            continue;
        }
        const std::string strHint = strText.substr(strFirst.size() + 1);
        EXPECT_EQ(strHint.find('\n'), std::string::npos) << strHint;
        EXPECT_NE(strHint.find("sudo usermod -aG " + c.strGroup + " $USER"), std::string::npos) << strHint;
        EXPECT_NE(strHint.find("log out and in again"), std::string::npos) << strHint;
    }
}

// A real refusal: a pseudo-terminal made unreadable (chmod 000) is opened by a user who may not
// open it. Root may open anything, so as root the open runs in a child that has dropped to
// nobody; the message must carry the system's "Permission denied" and the hint naming the
// device's own group.
TEST(PortOpenFailureText, ARealRefusalNamesTheDevicesGroup)
{
    CTestPseudoTerminal pty;
    ASSERT_TRUE(pty.Ready());
    ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0), 0);
    struct stat st {};
    ASSERT_EQ(stat(pty.SlavePath().c_str(), &st), 0);
    const std::string strGroup = DeviceGroupName(st.st_gid);

    int fds[2] = {-1, -1};
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        // The child: no permission may bite for root, so it becomes nobody first.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedUserId) != 0 || setuid(kUnprivilegedUserId) != 0)) _exit(2);
        CPosixCommDevice device("/dev");
        const uint32_t dwError = device.Open(pty.SlavePath());
        const std::string strText = dwError == 0 ? std::string() : PortOpenFailureText(pty.SlavePath(), dwError);
        const ssize_t nWritten = write(fds[1], strText.data(), strText.size());
        _exit(nWritten == static_cast<ssize_t>(strText.size()) ? 0 : 3);
    }
    close(fds[1]);
    std::string strText;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) strText.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    if (WEXITSTATUS(nStatus) == 2) GTEST_SKIP() << "could not drop to an unprivileged user";
    ASSERT_EQ(WEXITSTATUS(nStatus), 0);

    EXPECT_NE(strText.find("The port " + pty.SlavePath() + " could not be opened: " + std::strerror(EACCES)),
              std::string::npos) << strText;
    const std::string strNamed = strGroup.empty() || strGroup == "root" ? "dialout" : strGroup;
    EXPECT_NE(strText.find("\nYour user may not open " + pty.SlavePath()), std::string::npos) << strText;
    EXPECT_NE(strText.find("sudo usermod -aG " + strNamed + " $USER"), std::string::npos) << strText;
}

} // namespace
