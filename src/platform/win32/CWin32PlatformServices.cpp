#include "platform/win32/CWin32PlatformServices.h"

#include <cwchar>
#include <vector>

#include <windows.h>

#include "platform/win32/WideText.h"

namespace {

// The longest path the wide calls take (a long-path-aware program may meet one beyond 260).
constexpr DWORD kMaxWidePath = 32767;

// A version resource is a few kilobytes; a larger one is not ours to read.
constexpr DWORD kMaxVersionResourceBytes = 64u * 1024u;

// The viewer of the read-me file, in the Windows directory.
constexpr wchar_t kViewerName[] = L"\\notepad.exe";

// A path the system gives through a call that fills a buffer and says how long the text is:
// the buffer grows to the length asked for, up to the longest path.
template <typename Fill>
std::wstring FilledPath(Fill fill)
{
    std::wstring strPath(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD dwLength = fill(strPath.data(), static_cast<DWORD>(strPath.size()));
        if (dwLength == 0) return std::wstring();
        if (dwLength < strPath.size()) return strPath.substr(0, dwLength);
        if (strPath.size() > kMaxWidePath) return std::wstring();
        strPath.assign(static_cast<size_t>(dwLength) + 1, L'\0');
    }
}

} // namespace

std::string CWin32PlatformServices::ReadProfileString(const std::string& strSection, const std::string& strKey,
                                                      const std::string& strDefault, const std::string& strPath,
                                                      size_t nMaxChars)
{
    std::vector<wchar_t> buffer(nMaxChars + 1, L'\0');
    const DWORD dwLength = ::GetPrivateProfileStringW(
        WideFromUtf8(strSection).c_str(), WideFromUtf8(strKey).c_str(), WideFromUtf8(strDefault).c_str(),
        buffer.data(), static_cast<DWORD>(buffer.size()), WideFromUtf8(strPath).c_str());
    return Utf8FromWide(std::wstring(buffer.data(), dwLength < buffer.size() ? dwLength : buffer.size() - 1));
}

int CWin32PlatformServices::ReadProfileInt(const std::string& strSection, const std::string& strKey, int nDefault,
                                           const std::string& strPath)
{
    return static_cast<int>(::GetPrivateProfileIntW(WideFromUtf8(strSection).c_str(), WideFromUtf8(strKey).c_str(),
                                                    nDefault, WideFromUtf8(strPath).c_str()));
}

std::string CWin32PlatformServices::GetWorkingDirectory()
{
    const std::wstring strDir =
        FilledPath([](wchar_t* pBuffer, DWORD dwSize) { return ::GetCurrentDirectoryW(dwSize, pBuffer); });
    return strDir.empty() ? "." : Utf8FromWide(strDir);
}

std::string CWin32PlatformServices::GetTempDirectory()
{
    const std::wstring strDir =
        FilledPath([](wchar_t* pBuffer, DWORD dwSize) { return ::GetTempPathW(dwSize, pBuffer); });
    return strDir.empty() ? GetWorkingDirectory() + "\\" : Utf8FromWide(strDir);
}

std::string CWin32PlatformServices::GetDataDirectory()
{
    // The local application data folder, as the system names it for this user.
    const std::wstring strBase = FilledPath(
        [](wchar_t* pBuffer, DWORD dwSize) { return ::GetEnvironmentVariableW(L"LOCALAPPDATA", pBuffer, dwSize); });
    if (strBase.empty()) return std::string();
    const std::wstring strDir = strBase + L"\\Firmlift";
    if (!::CreateDirectoryW(strDir.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    const DWORD dwAttributes = ::GetFileAttributesW(strDir.c_str());
    const bool bFolder = dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                         (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    return bFolder ? Utf8FromWide(strDir) : std::string();
}

ProgramVersionInfo CWin32PlatformServices::ReadVersionResource(const std::string& strPath)
{
    ProgramVersionInfo info;

    // 1. The whole version resource of the file.
    DWORD dwHandle = 0;
    const std::wstring strWidePath = WideFromUtf8(strPath);
    const DWORD dwSize = ::GetFileVersionInfoSizeW(strWidePath.c_str(), &dwHandle);
    if (dwSize == 0 || dwSize > kMaxVersionResourceBytes) return info;
    std::vector<unsigned char> resource(dwSize);
    if (!::GetFileVersionInfoW(strWidePath.c_str(), 0, dwSize, resource.data())) return info;

    // 2. The product version from its fixed part.
    void* pValue = nullptr;
    UINT nLength = 0;
    if (!::VerQueryValueW(resource.data(), L"\\", &pValue, &nLength) || nLength < sizeof(VS_FIXEDFILEINFO)) {
        return info;
    }
    const auto* pFixed = static_cast<const VS_FIXEDFILEINFO*>(pValue);
    info.bFound = true;
    info.dwProductVersionMS = pFixed->dwProductVersionMS;
    info.dwProductVersionLS = pFixed->dwProductVersionLS;

    // 3. "ProductName" in the first language and code page the resource names.
    if (!::VerQueryValueW(resource.data(), L"\\VarFileInfo\\Translation", &pValue, &nLength) ||
        nLength < 2 * sizeof(WORD)) {
        return info;
    }
    const auto* pTranslation = static_cast<const WORD*>(pValue);
    wchar_t szQuery[64];
    std::swprintf(szQuery, sizeof szQuery / sizeof szQuery[0], L"\\StringFileInfo\\%04x%04x\\ProductName",
                  pTranslation[0], pTranslation[1]);
    if (::VerQueryValueW(resource.data(), szQuery, &pValue, &nLength) && nLength > 0) {
        const wchar_t* pszName = static_cast<const wchar_t*>(pValue);
        // The length counts the terminating zero in characters; the text is bounded by it either way.
        std::wstring strName(pszName, nLength);
        strName.resize(strName.find(L'\0') == std::wstring::npos ? strName.size() : strName.find(L'\0'));
        info.strProductName = Utf8FromWide(strName);
    }
    return info;
}

ProgramVersionInfo CWin32PlatformServices::GetOwnVersion()
{
    // The call fills the whole buffer when the name is cut; the buffer grows until it is not.
    std::wstring strModule(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD dwLength = ::GetModuleFileNameW(nullptr, strModule.data(), static_cast<DWORD>(strModule.size()));
        if (dwLength == 0) return ProgramVersionInfo{};
        if (dwLength < strModule.size()) return ReadVersionResource(Utf8FromWide(strModule.substr(0, dwLength)));
        if (strModule.size() > kMaxWidePath) return ProgramVersionInfo{};
        strModule.assign(strModule.size() * 2, L'\0');
    }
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
    wchar_t szWindows[MAX_PATH + 1] = {};
    const UINT nLength = ::GetWindowsDirectoryW(szWindows, MAX_PATH);
    if (nLength == 0 || nLength >= MAX_PATH) return false;
    const std::wstring strViewer = std::wstring(szWindows, nLength) + kViewerName;

    // 2. Started on a quoted command line and left running, as a desktop opens a document.
    std::wstring strCommandLine = WideFromUtf8(ViewerCommandLine(Utf8FromWide(strViewer), strPath));
    if (strCommandLine.empty()) return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(strViewer.c_str(), strCommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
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
    const std::wstring strWidePath = WideFromUtf8(strPath);
    const DWORD dwAttributes = ::GetFileAttributesW(strWidePath.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES ||
        (dwAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return false;
    }

    // 2. Its buffers flushed through a handle that may write (the call requires one).
    HANDLE hFile = ::CreateFileW(strWidePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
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
    const std::wstring strWidePath = WideFromUtf8(strPath);
    const DWORD dwAttributes = ::GetFileAttributesW(strWidePath.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (dwAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    // A folder opens only with backup semantics; flushing it needs a handle that may write.
    HANDLE hFolder = ::CreateFileW(strWidePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (hFolder == INVALID_HANDLE_VALUE) return true;
    ::FlushFileBuffers(hFolder);
    ::CloseHandle(hFolder);
    return true;
}
