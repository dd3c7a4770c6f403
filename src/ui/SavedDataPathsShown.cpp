#include "ui/SavedDataPathsShown.h"

#include "session/CFirmliftApp.h"

namespace {

constexpr const char* kDoubledBackslash = "\\\\";

} // namespace

std::string WithPathShown(const std::string& strText, const std::string& strPath)
{
    // The pair nearest the file name is the one the session added; a pair at the start opens a
    // network path.
    const size_t nPair = strPath.rfind(kDoubledBackslash);
    if (nPair == std::string::npos || nPair == 0) return strText;
    const std::string strDoubled = strPath.substr(0, nPair + 2);
    const std::string strShown = strPath.substr(0, nPair + 1);
    std::string strResult;
    size_t nFrom = 0;
    for (size_t nAt; (nAt = strText.find(strDoubled, nFrom)) != std::string::npos; nFrom = nAt + strDoubled.size()) {
        strResult.append(strText, nFrom, nAt - nFrom);
        strResult += strShown;
    }
    strResult.append(strText, nFrom, std::string::npos);
    return strResult;
}

std::string WithSavedDataPathsShown(const std::string& strText)
{
    const CFirmliftApp* pApp = CFirmliftApp::Current();
    if (pApp == nullptr) return strText;
    // Both files live in the same folder; a second pass finds nothing more then.
    return WithPathShown(WithPathShown(strText, pApp->m_strCalFilePath), pApp->m_strXformFilePath);
}
