// The advisory file lock on Windows: LockFileEx on a handle of our own.

#include "platform/CFileLock.h"

#include <windows.h>

#include "platform/SystemError.h"

namespace {

// The one byte that is locked: far beyond any content the holder writes (a line), so that a run
// that is refused can still read the file, and below 2 GiB, where every file system takes a lock.
constexpr DWORD kLockedByteOffset = 0x7FFFFFFF;
constexpr DWORD kLockedByteCount = 1;

// Every other opener may read, write and delete alike: the lock alone decides who holds it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The program's narrow paths are UTF-8, as its other file calls take them; text that is not
// UTF-8 gives no path at all.
std::wstring WidePath(const std::string& strPath)
{
    if (strPath.empty()) return std::wstring();
    const int nBytes = static_cast<int>(strPath.size());
    const int nLength = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strPath.data(), nBytes, nullptr, 0);
    if (nLength <= 0) return std::wstring();
    std::wstring strWide(static_cast<size_t>(nLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strPath.data(), nBytes, strWide.data(), nLength);
    return strWide;
}

// Opens the entry itself (a link or junction is opened as what it is, never followed).
HANDLE OpenEntry(const std::string& strPath, DWORD dwAccess, DWORD dwDisposition)
{
    const std::wstring strWide = WidePath(strPath);
    if (strWide.empty()) {
        ::SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    return ::CreateFileW(strWide.c_str(), dwAccess, kShareAll, nullptr, dwDisposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// A plain file: no directory, no link or junction.
bool IsPlainFile(HANDLE hFile)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(hFile, &info)) return false;
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

std::string LastErrorText()
{
    const uint32_t dwError = GetLastSystemError();
    const std::string strText = SystemErrorText(dwError);
    return strText.empty() ? "system error " + std::to_string(dwError) : strText;
}

} // namespace

CFileLock::LockResult CFileLock::Lock(const std::string& strPath, std::string& strReason)
{
    Unlock();

    // 1. The file itself, created when missing.
    HANDLE hFile = OpenEntry(strPath, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (hFile == INVALID_HANDLE_VALUE) {
        strReason = LastErrorText();
        return FILE_LOCK_FAILED;
    }

    // 2. A plain file: a lock on a link or a folder would mean nothing.
    if (!IsPlainFile(hFile)) {
        strReason = "the lock file is no plain file (a folder or a link stands in its place)";
        ::CloseHandle(hFile);
        return FILE_LOCK_FAILED;
    }

    // 3. The lock, without waiting: a lock violation means another holder; any other error is
    //    a system that gives no lock here, never a go-ahead.
    OVERLAPPED where{};
    where.Offset = kLockedByteOffset;
    if (!::LockFileEx(hFile, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, kLockedByteCount, 0, &where)) {
        const DWORD dwError = ::GetLastError();
        if (dwError == ERROR_LOCK_VIOLATION || dwError == ERROR_SHARING_VIOLATION) {
            ::CloseHandle(hFile);
            return FILE_LOCK_BUSY;
        }
        strReason = LastErrorText();
        ::CloseHandle(hFile);
        return FILE_LOCK_FAILED;
    }
    m_nHandle = reinterpret_cast<intptr_t>(hFile);
    return FILE_LOCK_TAKEN;
}

bool CFileLock::WriteContent(const std::string& strText, std::string& strReason)
{
    if (!IsHeld()) {
        strReason = "no lock is held";
        return false;
    }
    HANDLE hFile = reinterpret_cast<HANDLE>(m_nHandle);
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(hFile, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(hFile)) {
        strReason = LastErrorText();
        return false;
    }
    size_t nDone = 0;
    while (nDone < strText.size()) {
        DWORD dwWritten = 0;
        const DWORD dwChunk = static_cast<DWORD>(strText.size() - nDone);
        if (!::WriteFile(hFile, strText.data() + nDone, dwChunk, &dwWritten, nullptr) || dwWritten == 0) {
            strReason = LastErrorText();
            return false;
        }
        nDone += dwWritten;
    }
    return true;
}

void CFileLock::Unlock()
{
    if (!IsHeld()) return;
    ::CloseHandle(reinterpret_cast<HANDLE>(m_nHandle));
    m_nHandle = kNoHandle;
}

std::string CFileLock::ReadContent(const std::string& strPath, size_t nMaxBytes)
{
    HANDLE hFile = OpenEntry(strPath, GENERIC_READ, OPEN_EXISTING);
    if (hFile == INVALID_HANDLE_VALUE) return std::string();
    std::string strText;
    if (IsPlainFile(hFile)) {
        strText.resize(nMaxBytes);
        size_t nDone = 0;
        while (nDone < nMaxBytes) {
            DWORD dwRead = 0;
            if (!::ReadFile(hFile, strText.data() + nDone, static_cast<DWORD>(nMaxBytes - nDone), &dwRead, nullptr) ||
                dwRead == 0) {
                break;
            }
            nDone += dwRead;
        }
        strText.resize(nDone);
    }
    ::CloseHandle(hFile);
    return strText;
}
