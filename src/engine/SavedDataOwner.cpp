#include "engine/SavedDataOwner.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "dialogue/BuildSerialParameterCommand.h"
#include "session/CQuorvaFile.h"
#include "engine/TemporaryFileStore.h"

namespace {

constexpr const char* kSerialKey = "Serial Number=";
constexpr const char* kSavedKey = "Saved=";
constexpr const char* kRateKey = "Rate=";
constexpr const char* kRateBeforeKey = "Rate Before Upgrade=";
constexpr const char* kParityBeforeKey = "Parity Before Upgrade=";
constexpr const char* kStopBitsBeforeKey = "Stop Bits Before Upgrade=";
constexpr const char* kFirmwareBeforeKey = "Firmware Before Upgrade=";
// A version as the instrument reports it: up to three digits, a dot, two digits ("16.05").
constexpr size_t kMaxVersionChars = 6;
constexpr const char* kSavedAtFormat = "%Y-%m-%d %H:%M UTC";
// An owner file is six short lines; anything longer is not one of ours.
constexpr size_t kMaxOwnerFileBytes = 256;
constexpr size_t kMaxSavedAtChars = 40;
// The longest serial number an owner file holds: nine digits always fit the signed 32 bits it is read into.
constexpr int32_t kMaxOwnerSerialDigits = 9;
constexpr size_t kMaxRateDigits = 6;
// A parity or stop-bits code is one digit.
constexpr size_t kMaxCodeDigits = 1;

bool StartsWith(const std::string& str, const char* pszStart) { return str.rfind(pszStart, 0) == 0; }

// A serial number of digits only, as the owner file writes it; -1 for anything else.
int32_t ParseSerial(const std::string& strDigits)
{
    if (strDigits.empty() || strDigits.size() > static_cast<size_t>(kMaxOwnerSerialDigits)) return -1;
    int32_t n = 0;
    for (const char c : strDigits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A rate the instrument has a digit for, as the owner file writes it; 0 for anything else.
int32_t ParseRate(const std::string& strDigits)
{
    if (strDigits.size() > kMaxRateDigits) return 0;
    const int32_t nRate = ParseSerial(strDigits);
    return nRate > 0 && KnownBaudRateDigit(nRate) ? nRate : 0;
}

// A code of the serial port (parity, stop bits), as the owner file writes it; -1 for anything else.
int32_t ParseCode(const std::string& strDigits)
{
    if (strDigits.size() > kMaxCodeDigits) return -1;
    return ParseSerial(strDigits);
}

// A version of digits around one dot, as the owner file writes it; empty for anything else.
std::string ParseVersion(const std::string& strText)
{
    const size_t nDot = strText.find('.');
    const bool bShape = strText.size() <= kMaxVersionChars && nDot != std::string::npos && nDot > 0 &&
                        nDot + 1 < strText.size() && strText.find('.', nDot + 1) == std::string::npos &&
                        strText.find_first_not_of("0123456789.") == std::string::npos;
    return bShape ? strText : std::string();
}

// A recorded time is shown to the user: printable characters only.
bool IsPrintable(const std::string& str)
{
    for (const char c : str) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    }
    return true;
}

} // namespace

std::string SavedDataOwnerPath(const std::string& strDataPath) { return strDataPath + kOwnerFileSuffix; }

std::string UtcTimeNow(const char* pszFormat)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#ifdef _WIN32
    // The Windows C runtime keeps gmtime's result per thread.
    const std::tm* pUtc = std::gmtime(&t);
    if (pUtc == nullptr) return std::string();
    utc = *pUtc;
#else
    if (gmtime_r(&t, &utc) == nullptr) return std::string();
#endif
    char sz[64];
    if (std::strftime(sz, sizeof sz, pszFormat, &utc) == 0) return std::string();
    return sz;
}

bool WriteSavedDataOwner(const std::string& strDataPath, int32_t nSerialNumber, std::string& strReason,
                         int32_t nBaudRate, const LineSettings* pSettingsBefore, const std::string& strFirmwareBefore)
{
    std::string strText;
    if (nSerialNumber >= 0) strText += kSerialKey + std::to_string(nSerialNumber) + "\n";
    strText += kSavedKey + UtcTimeNow(kSavedAtFormat) + "\n";
    if (nBaudRate > 0) strText += kRateKey + std::to_string(nBaudRate) + "\n";
    if (pSettingsBefore != nullptr && pSettingsBefore->IsKnown()) {
        strText += kRateBeforeKey + std::to_string(pSettingsBefore->nBaudRate) + "\n";
        strText += kParityBeforeKey + std::to_string(pSettingsBefore->nParity) + "\n";
        strText += kStopBitsBeforeKey + std::to_string(pSettingsBefore->nStopBits) + "\n";
    }
    if (!ParseVersion(strFirmwareBefore).empty()) strText += kFirmwareBeforeKey + strFirmwareBefore + "\n";
    const std::string strPath = SavedDataOwnerPath(strDataPath);
    CQuorvaFile file;
    if (!CreateTemporaryFile(file, PartialFilePath(strPath), strReason)) return false;
    return CommitTemporaryFileAs(file, strPath, std::vector<uint8_t>(strText.begin(), strText.end()), strReason);
}

SavedDataOwner ReadSavedDataOwner(const std::string& strDataPath)
{
    SavedDataOwner owner;
    CQuorvaFile file;
    std::vector<uint8_t> bytes;
    std::string strReason;
    if (!ReadTemporaryFile(file, SavedDataOwnerPath(strDataPath), kMaxOwnerFileBytes, bytes, strReason)) return owner;
    const std::string strText(bytes.begin(), bytes.end());
    // The settings before the upgrade count only whole: all three lines, each a setting the
    // instrument has a command for.
    LineSettings before{-1, -1, -1};
    bool bAnyBefore = false;
    size_t nStart = 0;
    while (nStart < strText.size()) {
        size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = strText.size();
        std::string strLine = strText.substr(nStart, nEnd - nStart);
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        if (StartsWith(strLine, kSerialKey)) owner.nSerialNumber = ParseSerial(strLine.substr(std::string(kSerialKey).size()));
        if (StartsWith(strLine, kSavedKey)) {
            const std::string strAt = strLine.substr(std::string(kSavedKey).size());
            if (strAt.size() <= kMaxSavedAtChars && IsPrintable(strAt)) owner.strSavedAt = strAt;
        }
        if (StartsWith(strLine, kFirmwareBeforeKey)) {
            owner.strFirmwareBefore = ParseVersion(strLine.substr(std::string(kFirmwareBeforeKey).size()));
        }
        if (StartsWith(strLine, kRateKey)) owner.nBaudRate = ParseRate(strLine.substr(std::string(kRateKey).size()));
        if (StartsWith(strLine, kRateBeforeKey)) {
            before.nBaudRate = ParseRate(strLine.substr(std::string(kRateBeforeKey).size()));
            bAnyBefore = true;
        }
        if (StartsWith(strLine, kParityBeforeKey)) {
            before.nParity = ParseCode(strLine.substr(std::string(kParityBeforeKey).size()));
            bAnyBefore = true;
        }
        if (StartsWith(strLine, kStopBitsBeforeKey)) {
            before.nStopBits = ParseCode(strLine.substr(std::string(kStopBitsBeforeKey).size()));
            bAnyBefore = true;
        }
        nStart = nEnd + 1;
    }
    if (IsInstrumentLineSetting(before)) owner.settingsBefore = before;
    else owner.bSettingsBeforeUnusable = bAnyBefore;
    return owner;
}

std::string DescribeSavedDataOwner(const SavedDataOwner& owner)
{
    const std::string strWhose = owner.KnowsSerial() ? "the instrument with serial number " + std::to_string(owner.nSerialNumber)
                                                     : "an instrument whose serial number was not recorded";
    const std::string strWhen = owner.strSavedAt.empty() ? "at a time not recorded" : "on " + owner.strSavedAt;
    return "It was saved from " + strWhose + ", " + strWhen + ".";
}
