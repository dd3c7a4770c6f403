#include "ui/console/SupportReportHint.h"

#include "ui/CUserInterface.h"

std::string SupportReportHint(int nExitStatus)
{
    // A refusal, a cancel or a usage error says itself what to do; only a failure needs support.
    return nExitStatus == EXIT_FAILED ? std::string(kSupportReportHint) : std::string();
}
