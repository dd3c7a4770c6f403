#include "app/SupportReport.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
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

// The log's runs, each from its first line; what comes before the first run (the end of a run
// the log's bound cut) is left out. A log without any run is one piece.
std::vector<std::string> SplitRuns(const std::string& strLog)
{
    std::vector<size_t> starts;
    const std::string strMark = std::string("\n") + kSessionLogRunMark;
    if (strLog.rfind(kSessionLogRunMark, 0) == 0) starts.push_back(0);
    for (size_t nAt = strLog.find(strMark); nAt != std::string::npos; nAt = strLog.find(strMark, nAt + 1)) {
        starts.push_back(nAt + 1);
    }
    if (starts.empty()) return {strLog};
    std::vector<std::string> runs;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t nEnd = i + 1 < starts.size() ? starts[i + 1] : strLog.size();
        runs.push_back(strLog.substr(starts[i], nEnd - starts[i]));
    }
    return runs;
}

// A received line of the log: "    12.345 received  TEXT", the kind padded to its column.
constexpr const char* kReceivedColumn = " received  ";
// How the instrument's system listing gives its serial number.
constexpr const char* kSerialLabel = "S/N:";
// The longest serial number: a 32-bit number.
constexpr size_t kMaxSerialDigits = 10;

// What a run received, the texts of its received lines in order as one stream.
std::string ReceivedStream(const std::string& strRun)
{
    const size_t nColumn = std::char_traits<char>::length(kReceivedColumn);
    std::string strOut;
    size_t nFrom = 0;
    while (nFrom < strRun.size()) {
        size_t nEnd = strRun.find('\n', nFrom);
        if (nEnd == std::string::npos) nEnd = strRun.size();
        const size_t nTime = strRun.find_first_not_of(' ', nFrom);
        const size_t nAfterTime = nTime < nEnd ? strRun.find_first_not_of("0123456789.", nTime) : std::string::npos;
        if (nAfterTime != std::string::npos && nAfterTime > nTime && nAfterTime + nColumn <= nEnd &&
            strRun.compare(nAfterTime, nColumn, kReceivedColumn) == 0) {
            strOut.append(strRun, nAfterTime + nColumn, nEnd - nAfterTime - nColumn);
        }
        nFrom = nEnd + 1;
    }
    return strOut;
}

// The serial numbers a stream of received text gives, in order; a number too long for one is
// passed over.
std::vector<int32_t> SerialsIn(const std::string& strReceived)
{
    std::vector<int32_t> serials;
    const size_t nLabel = std::char_traits<char>::length(kSerialLabel);
    for (size_t nAt = strReceived.find(kSerialLabel); nAt != std::string::npos; nAt = strReceived.find(kSerialLabel, nAt + 1)) {
        size_t nDigit = nAt + nLabel;
        while (nDigit < strReceived.size() && strReceived[nDigit] == ' ') ++nDigit;
        size_t nDigits = 0;
        uint64_t nValue = 0;
        while (nDigit + nDigits < strReceived.size() && std::isdigit(static_cast<unsigned char>(strReceived[nDigit + nDigits])) &&
               nDigits <= kMaxSerialDigits) {
            nValue = nValue * 10 + static_cast<uint64_t>(strReceived[nDigit + nDigits] - '0');
            ++nDigits;
        }
        if (nDigits == 0 || nDigits > kMaxSerialDigits || nValue > INT32_MAX) continue;
        serials.push_back(static_cast<int32_t>(nValue));
    }
    return serials;
}

std::string Hex(uint64_t n)
{
    char sz[24];
    std::snprintf(sz, sizeof sz, "0x%06llX", static_cast<unsigned long long>(n));
    return sz;
}

} // namespace

bool RunNamesSerial(const std::string& strRun, int32_t nSerial)
{
    const std::vector<int32_t> serials = SerialsIn(ReceivedStream(strRun));
    return std::find(serials.begin(), serials.end(), nSerial) != serials.end();
}

bool LastLoggedSerial(const std::string& strLog, int32_t& nSerial)
{
    const std::vector<std::string> runs = SplitRuns(strLog);
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const std::vector<int32_t> serials = SerialsIn(ReceivedStream(*it));
        if (serials.empty()) continue;
        nSerial = serials.back();
        return true;
    }
    return false;
}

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

    // 3. The last runs of the session log, or of one instrument's runs.
    const std::string strSerial = std::to_string(inputs.nSerial);
    strOut += "\n== Session log " + inputs.strLogPath + (inputs.bSerialGiven ? ", runs of serial number " + strSerial : "") + "\n";
    if (inputs.bLogFound) {
        std::vector<std::string> runs = SplitRuns(inputs.strLogText);
        const size_t nInLog = runs.size();
        if (inputs.bSerialGiven) {
            std::erase_if(runs, [&inputs](const std::string& strRun) { return !RunNamesSerial(strRun, inputs.nSerial); });
        }
        const size_t nRuns = runs.size();
        const size_t nKept = std::min(nRuns, kSupportReportRuns);
        for (size_t i = nRuns - nKept; i < nRuns; ++i) strOut += Masked(runs[i], inputs.secrets);
        if (!inputs.bSerialGiven) {
            listing.push_back("the session log's last " + std::to_string(nKept) + " of " + std::to_string(nRuns) + " runs");
        } else if (nRuns == 0) {
            strOut += "(none of its " + std::to_string(nInLog) + " runs talked to serial number " + strSerial + ")\n";
        } else {
            listing.push_back("the session log's last " + std::to_string(nKept) + " of " + std::to_string(nRuns) +
                              " runs of serial number " + strSerial);
        }
    } else {
        strOut += "(not found)\n";
    }

    // 4. The instrument's upgrade log and archive entries: when and what, no calibration.
    if (!inputs.bSerialKnown) {
        strOut += "\n== Archive\n(no instrument: the session log names no serial number; give --serial)\n";
        return strOut;
    }
    strOut += "\n== Archive of serial number " + strSerial + "\n";
    strOut += Masked(inputs.strArchiveText + inputs.strArchiveNotes, inputs.secrets);
    if (!inputs.strArchiveText.empty()) {
        listing.push_back("the archive's upgrade log and entries of serial number " + strSerial + " (no calibration)");
    } else if (inputs.strArchiveNotes.empty()) {
        strOut += "(nothing archived)\n";
    }
    return strOut;
}
