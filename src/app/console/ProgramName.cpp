#include "app/console/ProgramName.h"

#include <cctype>
#include <cstring>

namespace {

constexpr const char* kDefaultName = "firmlift";
constexpr const char* kExeSuffix = ".exe";
// argv[0] is looked at up to this length: longer than any path a system starts a program by.
constexpr size_t kMaxArgv0 = 32768;

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.'; }

} // namespace

std::string ProgramBaseName(const char* pszArgv0)
{
    if (pszArgv0 == nullptr) return kDefaultName;
    std::string strName(pszArgv0, strnlen(pszArgv0, kMaxArgv0));
    // 1. The folder, by either separator (Windows takes both).
    const size_t nSlash = strName.find_last_of("/\\");
    if (nSlash != std::string::npos) strName.erase(0, nSlash + 1);
    // 2. The suffix a Windows program is started with, in whatever case it was typed.
    const size_t nSuffix = std::strlen(kExeSuffix);
    if (strName.size() > nSuffix) {
        std::string strEnd = strName.substr(strName.size() - nSuffix);
        for (char& c : strEnd) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (strEnd == kExeSuffix) strName.erase(strName.size() - nSuffix);
    }
    return strName.empty() ? kDefaultName : strName;
}

std::string WithProgramName(const std::string& strText, const std::string& strName)
{
    const std::string strCommand = kDefaultName;
    std::string strOut;
    size_t nAt = 0;
    for (size_t nFound = strText.find(strCommand); nFound != std::string::npos;
         nFound = strText.find(strCommand, nFound + strCommand.size())) {
        const size_t nEnd = nFound + strCommand.size();
        const bool bWordStart = nFound == 0 || !IsWordCharacter(strText[nFound - 1]);
        const bool bWordEnd = nEnd == strText.size() || !IsWordCharacter(strText[nEnd]);
        if (!bWordStart || !bWordEnd) continue;
        strOut += strText.substr(nAt, nFound - nAt) + strName;
        nAt = nEnd;
    }
    return strOut + strText.substr(nAt);
}
