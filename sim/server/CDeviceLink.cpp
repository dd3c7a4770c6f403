/*
 * Publishes a target path under a symbolic link and takes that link away again. Create drops the
 * link this object held before, clears any symbolic link at the new path, then links and records
 * path and target. Remove relies on that record, and an empty m_strLinkPath means nothing is held.
 */
#include "sim/server/CDeviceLink.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The target a symbolic link names; empty when the path is no symbolic link.
std::string ReadLinkTarget(const std::string& strPath)
{
    char buffer[4096];
    const ssize_t n = readlink(strPath.c_str(), buffer, sizeof buffer);
    // readlink cuts a long target without notice, so a result that fills the buffer may be
    // incomplete and counts as no link.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

} // namespace

bool CDeviceLink::Create(const std::string& strLinkPath, const std::string& strTarget, std::string& strError)
{
    Remove();
    if (strLinkPath.empty()) {
        strError = "--link needs a path";
        return false;
    }
    struct stat st {};
    // lstat examines the link itself, so a link whose target is gone is still found.
    if (lstat(strLinkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            strError = strLinkPath + ": exists and is not a symbolic link; not replaced";
            return false;
        }
        if (unlink(strLinkPath.c_str()) != 0 && errno != ENOENT) {
            strError = strLinkPath + ": " + std::strerror(errno);
            return false;
        }
    } else if (errno != ENOENT) {
        strError = strLinkPath + ": " + std::strerror(errno);
        return false;
    }
    // symlink() never replaces: if something appeared at the path meanwhile, it fails.
    if (symlink(strTarget.c_str(), strLinkPath.c_str()) != 0) {
        strError = strLinkPath + ": " + std::strerror(errno);
        return false;
    }
    // Recorded only after success, so a failed Create leaves nothing for Remove to delete.
    m_strLinkPath = strLinkPath;
    m_strTarget = strTarget;
    return true;
}

void CDeviceLink::Remove()
{
    if (m_strLinkPath.empty()) return;
    // A link that now points elsewhere is left in place.
    if (ReadLinkTarget(m_strLinkPath) == m_strTarget) unlink(m_strLinkPath.c_str());
    m_strLinkPath.clear();
    m_strTarget.clear();
}
