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

namespace {

// The digits of strText from nAt, nCount of them, as a number; -1 when any is not a digit.
int SavedAtDigits(const std::string& strText, size_t nAt, size_t nCount)
{
    if (nAt + nCount > strText.size()) return -1;
    int n = 0;
    for (size_t i = nAt; i < nAt + nCount; ++i) {
        if (strText[i] < '0' || strText[i] > '9') return -1;
        n = n * 10 + (strText[i] - '0');
    }
    return n;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t SavedAtDayNumber(int64_t nYear, unsigned nMonth, unsigned nDay)
{
    nYear -= nMonth <= 2 ? 1 : 0;
    const int64_t nEra = (nYear >= 0 ? nYear : nYear - 399) / 400;
    const unsigned nYearOfEra = static_cast<unsigned>(nYear - nEra * 400);
    const unsigned nMonthFromMarch = nMonth > 2 ? nMonth - 3 : nMonth + 9;
    const unsigned nDayOfYear = (153 * nMonthFromMarch + 2) / 5 + nDay - 1;
    const unsigned nDayOfEra = nYearOfEra * 365 + nYearOfEra / 4 - nYearOfEra / 100 + nDayOfYear;
    return nEra * 146097 + static_cast<int64_t>(nDayOfEra) - 719468;
}

} // namespace

std::string LocalTimeOfSavedAt(const std::string& strSavedAt)
{
    // 1. "YYYY-MM-DD HH:MM UTC" exactly, with plausible fields; anything else as it stands.
    const std::string strForm = "0000-00-00 00:00 UTC";
    if (strSavedAt.size() != strForm.size() || strSavedAt.compare(16, 4, " UTC") != 0 || strSavedAt[4] != '-' ||
        strSavedAt[7] != '-' || strSavedAt[10] != ' ' || strSavedAt[13] != ':') {
        return strSavedAt;
    }
    const int nYear = SavedAtDigits(strSavedAt, 0, 4);
    const int nMonth = SavedAtDigits(strSavedAt, 5, 2);
    const int nDay = SavedAtDigits(strSavedAt, 8, 2);
    const int nHour = SavedAtDigits(strSavedAt, 11, 2);
    const int nMinute = SavedAtDigits(strSavedAt, 14, 2);
    if (nYear < 1970 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 || nHour > 23 || nMinute < 0 ||
        nMinute > 59) {
        return strSavedAt;
    }
    // 2. The moment, then the local clock's reading of it and its zone.
    const int64_t nDays = SavedAtDayNumber(nYear, static_cast<unsigned>(nMonth), static_cast<unsigned>(nDay));
    const int64_t nSeconds = (nDays * 24 + nHour) * 3600 + nMinute * 60;
    const std::time_t t = static_cast<std::time_t>(nSeconds);
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &t) != 0) return strSavedAt;
#else
    if (localtime_r(&t, &local) == nullptr) return strSavedAt;
#endif
    char sz[96];
    if (std::strftime(sz, sizeof sz, "%Y-%m-%d %H:%M %Z", &local) == 0) return strSavedAt;
    const std::string strLocal = sz;
    // 3. A clock that reads UTC's own time shows the recorded time itself, whatever its zone is
    //    called ("GMT", or "Greenwich Standard Time" on Windows).
    if (local.tm_hour == nHour && local.tm_min == nMinute && local.tm_mday == nDay) return strSavedAt;
    return strLocal + " (" + strSavedAt.substr(11) + ")";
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
    const std::string strWhen = owner.strSavedAt.empty() ? "at a time not recorded" : "on " + LocalTimeOfSavedAt(owner.strSavedAt);
    return "It was saved from " + strWhose + ", " + strWhen + ".";
}
