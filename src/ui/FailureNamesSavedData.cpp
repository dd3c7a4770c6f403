#include "ui/FailureNamesSavedData.h"

#include "engine/SavedDataKept.h"
#include "session/CFirmliftApp.h"

std::string FailureNamingSavedData(const std::string& strText)
{
    if (CFirmliftApp::Current() == nullptr || strText.find(kSavedDataKeptHeading) != std::string::npos) return strText;
    const std::string strKept = SavedDataKeptText();
    if (strKept.empty()) return strText;
    std::string strNamed = strText;
    while (!strNamed.empty() && strNamed.back() == '\n') strNamed.pop_back();
    return strNamed + "\n\n" + strKept;
}
