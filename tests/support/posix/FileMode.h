#pragma once
// The permission bits of a file or folder as it stands (a link itself, not what it leads
// to); 0 when it cannot be examined.

#include <sys/stat.h>

#include <string>

inline mode_t FileModeOf(const std::string& strPath)
{
    struct stat st {};
    return lstat(strPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}
