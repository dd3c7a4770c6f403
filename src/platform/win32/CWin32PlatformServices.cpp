#include "platform/win32/CWin32PlatformServices.h"

#include <cstdio>
#include <vector>

#include <windows.h>

namespace {

// The program's own file name: the version read takes a path of at most 260 characters.
constexpr DWORD kMaxModulePath = MAX_PATH;

// A version resource is a few kilobytes; a larger one is not ours to read.
constexpr DWORD kMaxVersionResourceBytes = 64u * 1024u;

// The viewer of the read-me file, in the Windows directory.
constexpr char kViewerName[] = "\\notepad.exe";

} // namespace

std::string CWin32PlatformServices::ReadProfileString(const std::string& strSection, const std::string& strKey,
                                                      const std::string& strDefault, const std::string& strPath,
                                                      size_t nMaxChars)
{
    std::vector<char> buffer(nMaxChars + 1, '\0');
    const DWORD dwLength = ::GetPrivateProfileStringA(strSection.c_str(), strKey.c_str(), strDefault.c_str(),
                                                      buffer.data(), static_cast<DWORD>(buffer.size()),
                                                      strPath.c_str());
    return std::string(buffer.data(), dwLength < buffer.size() ? dwLength : buffer.size() - 1);
}

int CWin32PlatformServices::ReadProfileInt(const std::string& strSection, const std::string& strKey, int nDefault,
                                           const std::string& strPath)
{
    return static_cast<int>(::GetPrivateProfileIntA(strSection.c_str(), strKey.c_str(), nDefault, strPath.c_str()));
}

std::string CWin32PlatformServices::GetWorkingDirectory()
{
    const DWORD dwNeeded = ::GetCurrentDirectoryA(0, nullptr);
    if (dwNeeded == 0) return ".";
    std::vector<char> buffer(dwNeeded + 1, '\0');
    const DWORD dwLength = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (dwLength == 0 || dwLength >= buffer.size()) return ".";
    return std::string(buffer.data(), dwLength);
}

std::string CWin32PlatformServices::GetTempDirectory()
{
    char szPath[MAX_PATH + 1] = {};
    const DWORD dwLength = ::GetTempPathA(sizeof szPath, szPath);
    if (dwLength == 0 || dwLength >= sizeof szPath) return GetWorkingDirectory() + "\\";
    return std::string(szPath, dwLength);
}

std::string CWin32PlatformServices::GetDataDirectory()
{
    // The local application data folder, as the system names it for this user.
    char szBase[MAX_PATH + 1] = {};
    const DWORD dwLength = ::GetEnvironmentVariableA("LOCALAPPDATA", szBase, sizeof szBase);
    if (dwLength == 0 || dwLength >= sizeof szBase) return std::string();
    const std::string strDir = std::string(szBase, dwLength) + "\\Firmlift";
    if (!::CreateDirectoryA(strDir.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    const DWORD dwAttributes = ::GetFileAttributesA(strDir.c_str());
    const bool bFolder = dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                         (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    return bFolder ? strDir : std::string();
}

ProgramVersionInfo CWin32PlatformServices::ReadVersionResource(const std::string& strPath)
{
    ProgramVersionInfo info;

    // 1. The whole version resource of the file.
    DWORD dwHandle = 0;
    const DWORD dwSize = ::GetFileVersionInfoSizeA(strPath.c_str(), &dwHandle);
    if (dwSize == 0 || dwSize > kMaxVersionResourceBytes) return info;
    std::vector<unsigned char> resource(dwSize);
    if (!::GetFileVersionInfoA(strPath.c_str(), 0, dwSize, resource.data())) return info;

    // 2. The product version from its fixed part.
    void* pValue = nullptr;
    UINT nLength = 0;
    if (!::VerQueryValueA(resource.data(), "\\", &pValue, &nLength) || nLength < sizeof(VS_FIXEDFILEINFO)) {
        return info;
    }
    const auto* pFixed = static_cast<const VS_FIXEDFILEINFO*>(pValue);
    info.bFound = true;
    info.dwProductVersionMS = pFixed->dwProductVersionMS;
    info.dwProductVersionLS = pFixed->dwProductVersionLS;

    // 3. "ProductName" in the first language and code page the resource names.
    if (!::VerQueryValueA(resource.data(), "\\VarFileInfo\\Translation", &pValue, &nLength) ||
        nLength < 2 * sizeof(WORD)) {
        return info;
    }
    const auto* pTranslation = static_cast<const WORD*>(pValue);
    char szQuery[64];
    std::snprintf(szQuery, sizeof szQuery, "\\StringFileInfo\\%04x%04x\\ProductName", pTranslation[0],
                  pTranslation[1]);
    if (::VerQueryValueA(resource.data(), szQuery, &pValue, &nLength) && nLength > 0) {
        const char* pszName = static_cast<const char*>(pValue);
        // The length counts the terminating zero; the text is bounded by it either way.
        std::string strName(pszName, nLength);
        strName.resize(strName.find('\0') == std::string::npos ? strName.size() : strName.find('\0'));
        info.strProductName = strName;
    }
    return info;
}

ProgramVersionInfo CWin32PlatformServices::GetOwnVersion()
{
    char szModule[kMaxModulePath + 1] = {};
    const DWORD dwLength = ::GetModuleFileNameA(nullptr, szModule, kMaxModulePath);
    if (dwLength == 0 || dwLength >= kMaxModulePath) return ProgramVersionInfo{};
    return ReadVersionResource(std::string(szModule, dwLength));
}

std::string CWin32PlatformServices::ViewerCommandLine(const std::string& strViewer, const std::string& strFile)
{
    for (const std::string* pText : {&strViewer, &strFile}) {
        if (pText->empty()) return std::string();
        for (char ch : *pText) {
            if (ch == '"' || static_cast<unsigned char>(ch) < 0x20) return std::string();
        }
    }
    return "\"" + strViewer + "\" \"" + strFile + "\"";
}

bool CWin32PlatformServices::ShowReadMe(const std::string& strPath)
{
    // 1. Notepad from the Windows directory, never found through the search path.
    char szWindows[MAX_PATH + 1] = {};
    const UINT nLength = ::GetWindowsDirectoryA(szWindows, MAX_PATH);
    if (nLength == 0 || nLength >= MAX_PATH) return false;
    const std::string strViewer = std::string(szWindows, nLength) + kViewerName;

    // 2. Started on a quoted command line and left running, as a desktop opens a document.
    std::string strCommandLine = ViewerCommandLine(strViewer, strPath);
    if (strCommandLine.empty()) return false;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(strViewer.c_str(), strCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

bool CWin32PlatformServices::SyncFileToDisk(const std::string& strPath)
{
    // 1. A regular file only: a link or other reparse point is not the file that was written.
    const DWORD dwAttributes = ::GetFileAttributesA(strPath.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES ||
        (dwAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return false;
    }

    // 2. Its buffers flushed through a handle that may write (the call requires one).
    HANDLE hFile = ::CreateFileA(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return false;
    const bool bFlushed = ::FlushFileBuffers(hFile) != 0;
    const DWORD dwError = ::GetLastError();
    ::CloseHandle(hFile);
    if (!bFlushed) ::SetLastError(dwError);
    return bFlushed;
}

bool CWin32PlatformServices::SyncFolderToDisk(const std::string& strPath)
{
    const DWORD dwAttributes = ::GetFileAttributesA(strPath.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    // A folder opens only with backup semantics; flushing it needs a handle that may write.
    HANDLE hFolder = ::CreateFileA(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hFolder == INVALID_HANDLE_VALUE) return true;
    ::FlushFileBuffers(hFolder);
    ::CloseHandle(hFolder);
    return true;
}
