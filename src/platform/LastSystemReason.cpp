/*
 * Call it before anything else can replace the thread's last error.
 */
#include "platform/LastSystemReason.h"

#include "platform/SystemError.h"

std::string LastSystemReason(const char* pszFallback)
{
    const std::string strText = SystemErrorText(GetLastSystemError());
    return strText.empty() ? pszFallback : strText;
}
