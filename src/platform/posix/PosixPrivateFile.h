#pragma once
// The temporary backup files on a POSIX system (see CPlatformServices). A file is always opened
// through a descriptor taken with O_NOFOLLOW and checked with fstat (a regular file whose owner
// is the user), and the stream is then opened on that same descriptor's /dev/fd entry, so that
// nothing swapped in at the path between the check and the open is ever read or written. Where
// /dev/fd is missing the path is opened again and must still lead to the checked file.
// A new file is created exclusively (O_EXCL, O_NOFOLLOW) with mode 0600 after the old entry has
// been unlinked; unlink never follows a symbolic link.

#include <fstream>
#include <string>

bool PosixOpenPrivateFileForReading(const std::string& strPath, std::filebuf& file);
bool PosixCreatePrivateFile(const std::string& strPath, std::filebuf& file);
// Opens the user's own regular file for appending, or creates it (0600) when nothing is there.
bool PosixOpenPrivateFileForAppending(const std::string& strPath, std::filebuf& file);
