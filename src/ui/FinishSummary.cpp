#include "ui/FinishSummary.h"

#include "ui/CUserInterface.h"

namespace {

// "A, B and C".
std::string Enumeration(const std::vector<std::string>& names)
{
    std::string strText;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) strText += i + 1 == names.size() ? " and " : ", ";
        strText += names[i];
    }
    return strText;
}

// What the read-back compared and found as saved.
std::string VerifiedLine(const RunRecord& record)
{
    std::string strLine = "Verified: firmware " + record.strFirmwareAfter;
    if (!record.verifiedBlocks.empty()) {
        strLine += record.verifiedBlocks.size() == 1 ? "; parameter block " : "; parameter blocks ";
        strLine += Enumeration(record.verifiedBlocks);
    }
    if (record.bMatrixVerified) strLine += "; the transformation matrix";
    return strLine + (record.verifiedBlocks.empty() && !record.bMatrixVerified ? " read back.\n" : " read back as saved.\n");
}

} // namespace

std::string FinishSummaryText(const FinishOutcome& outcome, const RunRecord& record)
{
    std::string strText;
    switch (outcome.nExitStatus) {
    case EXIT_COMPLETED:
    case EXIT_COMPLETED_WITHOUT_CALIBRATION:
        // 1. What the read-back found; a run without it says nothing it cannot stand by.
        if (record.bVerified) strText += VerifiedLine(record);
        if (outcome.nExitStatus == EXIT_COMPLETED_WITHOUT_CALIBRATION) {
            strText += "No saved calibration";
            if (outcome.nSerialNumber >= 0) strText += " of serial number " + std::to_string(outcome.nSerialNumber);
            strText += " was written back for part of it: the " + outcome.strUnit +
                       " runs the new firmware with that part of its NVRAM calibration reset. Restore it from the "
                       "instrument's calibration records before deployment.\n";
        }
        break;
    default:
        // 2. What ended the run, as it was shown, and what to do about it.
        strText += outcome.strFailure;
        if (!strText.empty() && strText.back() != '\n') strText += '\n';
        if (outcome.nExitStatus == EXIT_FAILED) {
            strText += "Leave the " + outcome.strUnit + " powered and connected, and run Firmlift again.\n";
        }
        break;
    }
    // 3. Where the run's exchanges are written down, for support (unless the message said so).
    if (!record.strSessionLogPath.empty() && outcome.strFailure.find(record.strSessionLogPath) == std::string::npos) {
        strText += "Session log: " + record.strSessionLogPath + "\n";
    }
    return strText;
}
