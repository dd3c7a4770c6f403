#include "app/SupportReport.h"

#include <cctype>
#include <cstdio>

#include "app/SessionLogBound.h"
#include "app/SessionLogText.h"

namespace {

// A line of setup.ini that gives the access word, whatever its case and spaces.
bool IsAccessWordLine(const std::string& strLine)
{
    const size_t nEquals = strLine.find('=');
    if (nEquals == std::string::npos) return false;
    std::string strKey;
    for (char ch : strLine.substr(0, nEquals)) {
        if (!std::isspace(static_cast<unsigned char>(ch))) strKey += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return strKey == "accessword";
}

// Every secret word in strText replaced by the mask.
std::string Masked(std::string strText, const std::vector<std::string>& secrets)
{
    for (const std::string& strSecret : secrets) {
        if (strSecret.empty()) continue;
        for (size_t nAt = strText.find(strSecret); nAt != std::string::npos; nAt = strText.find(strSecret, nAt)) {
            strText.replace(nAt, strSecret.size(), kSessionLogMask);
            nAt += std::char_traits<char>::length(kSessionLogMask);
        }
    }
    return strText;
}

// setup.ini with the value of its access word masked, line by line.
std::string MaskedSetup(const std::string& strText, const std::vector<std::string>& secrets)
{
    std::string strOut;
    size_t nFrom = 0;
    while (nFrom < strText.size()) {
        size_t nEnd = strText.find('\n', nFrom);
        if (nEnd == std::string::npos) nEnd = strText.size();
        const std::string strLine = strText.substr(nFrom, nEnd - nFrom);
        strOut += IsAccessWordLine(strLine) ? strLine.substr(0, strLine.find('=') + 1) + kSessionLogMask : Masked(strLine, secrets);
        strOut += '\n';
        nFrom = nEnd + 1;
    }
    return strOut;
}

// The last kSupportReportRuns runs of a log, and how many it holds in all.
std::string LastRuns(const std::string& strLog, size_t& nRuns, size_t& nKept)
{
    std::vector<size_t> starts;
    const std::string strMark = std::string("\n") + kSessionLogRunMark;
    if (strLog.rfind(kSessionLogRunMark, 0) == 0) starts.push_back(0);
    for (size_t nAt = strLog.find(strMark); nAt != std::string::npos; nAt = strLog.find(strMark, nAt + 1)) {
        starts.push_back(nAt + 1);
    }
    nRuns = starts.size();
    nKept = std::min(nRuns, kSupportReportRuns);
    if (nRuns == 0) return strLog;
    return strLog.substr(starts[nRuns - nKept]);
}

std::string Hex(uint64_t n)
{
    char sz[24];
    std::snprintf(sz, sizeof sz, "0x%06llX", static_cast<unsigned long long>(n));
    return sz;
}

} // namespace

std::string BuildSupportReport(const SupportReportInputs& inputs, std::vector<std::string>& listing)
{
    listing.clear();
    std::string strOut = "Firmlift support report\n\n== Program\n" + inputs.strProgram + "\n" + inputs.strSystem + "\n";
    listing.push_back("the program's version and system");

    // 1. setup.ini, its access word masked.
    strOut += "\n== " + inputs.strSetupPath + "\n";
    if (inputs.bSetupFound) {
        strOut += MaskedSetup(inputs.strSetupText, inputs.secrets);
        listing.push_back("setup.ini (its access word masked)");
    } else {
        strOut += "(not found)\n";
    }

    // 2. The image's summary, never the image.
    strOut += "\n== Image " + inputs.strImagePath + "\n";
    if (!inputs.bImageSummarised) {
        strOut += "(not summarised: setup.ini was not found)\n";
    } else if (!inputs.image.strFault.empty()) {
        strOut += "cannot be used: " + inputs.image.strFault + "\n";
        listing.push_back("why the image cannot be used");
    } else {
        strOut += std::to_string(inputs.image.nRecords) + " records (" + std::to_string(inputs.image.nDataRecords) +
                  " with data, " + std::to_string(inputs.image.nDataBytes) + " bytes), addresses " +
                  Hex(inputs.image.nLowest) + " to " + Hex(inputs.image.nHighest) + ", " +
                  std::to_string(inputs.image.nFileBytes) + " bytes of file, SHA-256 " + inputs.image.strSha256 + "\n";
        listing.push_back("the image's summary (records, address range, SHA-256; not the image)");
    }

    // 3. The last runs of the session log.
    strOut += "\n== Session log " + inputs.strLogPath + "\n";
    if (inputs.bLogFound) {
        size_t nRuns = 0, nKept = 0;
        strOut += Masked(LastRuns(inputs.strLogText, nRuns, nKept), inputs.secrets);
        listing.push_back("the session log's last " + std::to_string(nKept) + " of " + std::to_string(nRuns) + " runs");
    } else {
        strOut += "(not found)\n";
    }
    return strOut;
}
