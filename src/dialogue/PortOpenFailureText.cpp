#include "dialogue/PortOpenFailureText.h"

#include "platform/PortAccessHint.h"
#include "platform/SystemError.h"

std::string PortOpenFailureText(const std::string& strPort, uint32_t dwError)
{
    // 1. The system's text stays word for word: it is what a search or a support call starts from.
    const std::string strReason = SystemErrorText(dwError);
    std::string strText = "The port " + strPort + " could not be opened" + (strReason.empty() ? "." : ": " + strReason);

    // 2. The remedy the system's text does not give.
    const std::string strHint = PortAccessHint(dwError, strPort);
    if (!strHint.empty()) strText += "\n" + strHint;
    return strText;
}
