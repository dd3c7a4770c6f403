/*
 * Adds the saved data's paths and the next step to a failure text that lacks them.
 */
#include "ui/FailureNamesSavedData.h"

#include "engine/SavedDataKept.h"
#include "session/CFirmliftApp.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

std::string FailureNamingSavedData(const std::string& strText)
{
    if (CFirmliftApp::Current() == nullptr || strText.find(kSavedDataKeptHeading) != std::string::npos) return strText;
    const std::string strKept = SavedDataKeptText();
    if (strKept.empty()) return strText;
    // Trailing line feeds go first, so exactly one blank line follows the message: "Failed.\n"
    // becomes "Failed.", then two line feeds.
    std::string strNamed = strText;
    while (!strNamed.empty() && strNamed.back() == '\n') strNamed.pop_back();
    const bool bUnattended = CRuntime::UserInterface().IsUnattended();
    return strNamed + "\n\n" + strKept + (bUnattended ? kSavedDataNextStepUnattended : kSavedDataNextStepPerson) + "\n";
}
