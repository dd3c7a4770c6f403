/*
 * Gives an archive entry its folder name, its "entry.txt" text and its description for the user,
 * and reads the name and the text back. Names and texts both take their dates from ToCivil, so
 * they agree on the time. FormatEntryInfo and ParseEntryInfo share the key constants, so a key
 * changed there no longer matches entries already written. ParseEntryInfo also sets the two data
 * flags, from which, with the kind and the read-back, StandingOf judges the entry; DescribeEntry
 * then picks the words for that standing. The code works on strings and fields alone and keeps no
 * state between calls.
 */
#include "engine/ArchiveEntry.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The keys of "entry.txt", in the order they are written.
constexpr const char* kKeySerial = "serial number";
constexpr const char* kKeyRead = "read at";
constexpr const char* kKeySeconds = "utc seconds";
constexpr const char* kKeyKind = "kind";
constexpr const char* kKeyPort = "port";
constexpr const char* kKeyBefore = "firmware before";
constexpr const char* kKeyAfter = "firmware after";
constexpr const char* kKeyImage = "image sha256";
constexpr const char* kKeyOutcome = "outcome";
constexpr const char* kKeyReadBack = "read-back";
constexpr const char* kKeyCalibrationBytes = "calibration bytes";
constexpr const char* kKeyMatrixBytes = "matrix bytes";
constexpr const char* kNone = "none";

constexpr size_t kStampChars = kEntryStampChars;

struct CivilTime {
    int64_t nYear;
    unsigned nMonth, nDay, nHour, nMinute, nSecond;
};

// Seconds since 1970 as a date and time in UTC (the proleptic Gregorian calendar; no system call,
// so that the same seconds give the same name on every system).
CivilTime ToCivil(int64_t nSeconds)
{
    int64_t nDays = nSeconds / 86400;
    int64_t nRest = nSeconds % 86400;
    // Division rounds toward zero, so a time before 1970 leaves a negative rest. Second -1 becomes
    // day -1 with rest 86399, which is 1969-12-31 23:59:59.
    if (nRest < 0) {
        nRest += 86400;
        --nDays;
    }
    // Days now count from 1 March of year 0. With years starting in March the leap day is the last
    // day of its year and shifts no month after it.
    nDays += 719468;
    // An era is 400 years, or 146097 days. The subtraction makes the division round down for
    // negative days: day -1 falls in era -1 as its day 146096.
    const int64_t nEra = (nDays >= 0 ? nDays : nDays - 146096) / 146097;
    const int64_t nDayOfEra = nDays - nEra * 146097;
    // The three terms take out the leap days before dividing by 365. The last one matters on an
    // era's final day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const int64_t nYearOfEra = (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
    const int64_t nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
    // Months count from March as 0. For 2026-12-16 the day of the era is 9786, the year of the era
    // 26 and the day of the year 290, so the index is 1452 / 153 = 9, the day 290 - 275 + 1 = 16
    // and the month 12.
    const int64_t nMonthIndex = (5 * nDayOfYear + 2) / 153;
    CivilTime t{};
    t.nDay = static_cast<unsigned>(nDayOfYear - (153 * nMonthIndex + 2) / 5 + 1);
    t.nMonth = static_cast<unsigned>(nMonthIndex < 10 ? nMonthIndex + 3 : nMonthIndex - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    t.nYear = nYearOfEra + nEra * 400 + (t.nMonth <= 2 ? 1 : 0);
    t.nHour = static_cast<unsigned>(nRest / 3600);
    t.nMinute = static_cast<unsigned>(nRest / 60 % 60);
    t.nSecond = static_cast<unsigned>(nRest % 60);
    return t;
}

// A value on one line of printable text: anything else (a line end in a port name) becomes '?'.
std::string OneLineValue(const std::string& strValue)
{
    std::string strLine;
    for (const char c : strValue) strLine += c >= ' ' && c <= '~' ? c : '?';
    // An empty value is written as "none", which ParseEntryInfo turns back into an empty string.
    return strLine.empty() ? kNone : strLine;
}

void AddLine(std::string& strText, const char* pszKey, const std::string& strValue)
{
    strText += std::string(pszKey) + ": " + OneLineValue(strValue) + "\n";
}

// A whole decimal number, sign allowed; false for anything else.
bool ToNumber(const std::string& strText, int64_t& nValue)
{
    if (strText.empty() || strText.size() > 19) return false;
    char* pEnd = nullptr;
    const long long n = std::strtoll(strText.c_str(), &pEnd, 10);
    // strtoll stops at the first character it cannot use: "12x" leaves pEnd at the 'x', and a lone
    // "-" leaves it at the start, so both are refused.
    if (pEnd == nullptr || *pEnd != '\0') return false;
    nValue = n;
    return true;
}

// What each restorable entry is, by its standing, its kind and what its read-back found (any
// for nullptr).
struct EntryDescription {
    EntryStanding eStanding;
    const char* pszKind;
    const char* pszReadBack;
    const char* pszText;
};
// The first row that fits is used, so the row with kReadBackDiffers must stay above the nullptr
// row of the same standing, which would otherwise take its entries.
constexpr EntryDescription kEntryDescriptions[] = {
    {STANDING_KNOWN_GOOD, kEntryKindBackup, nullptr, "the calibration read before a download"},
    {STANDING_KNOWN_GOOD, kEntryKindReadBack, kReadBackMatched, "read back after a restore and found equal to what was saved"},
    {STANDING_DIFFERED, kEntryKindReadBack, kReadBackDiffers,
     "a read-back that differed from what was saved: what the instrument held after a restore that went wrong"},
    {STANDING_DIFFERED, kEntryKindReadBack, nullptr, "read back after a restore of an entry that was not known good"},
    {STANDING_SET_ASIDE, kEntryKindSetAside, nullptr,
     "saved data of an earlier upgrade, set aside when they were declined (No or --discard-saved); "
     "no read-back ever compared them with the instrument"},
};

} // namespace

std::string DescribeEntry(const ArchiveEntry& entry)
{
    const EntryStanding eStanding = StandingOf(entry);
    for (const EntryDescription& description : kEntryDescriptions) {
        if (description.eStanding == eStanding && entry.strKind == description.pszKind &&
            (description.pszReadBack == nullptr || entry.strReadBack == description.pszReadBack)) {
            return description.pszText;
        }
    }
    // Every standing except STANDING_UNUSABLE has a row that fits, so only an unusable entry gets
    // here.
    return std::string();
}

std::string UtcTimeText(int64_t nUtcSeconds)
{
    const CivilTime t = ToCivil(nUtcSeconds);
    char sz[48];
    std::snprintf(sz, sizeof sz, "%04lld-%02u-%02u %02u:%02u:%02u UTC", static_cast<long long>(t.nYear), t.nMonth,
                  t.nDay, t.nHour, t.nMinute, t.nSecond);
    return sz;
}

std::string EntryFolderName(int64_t nUtcSeconds, const std::string& strKind, int nCopy)
{
    const CivilTime t = ToCivil(nUtcSeconds);
    char sz[64];
    // The year is cut to four digits because EntryKindOfName expects the stamp's letters at fixed
    // places.
    std::snprintf(sz, sizeof sz, "%04lld%02u%02uT%02u%02u%02uZ-%s", static_cast<long long>(t.nYear % 10000), t.nMonth,
                  t.nDay, t.nHour, t.nMinute, t.nSecond, strKind.c_str());
    std::string strName = sz;
    // The first copy has no number; the next ones end in "-2", "-3" and so on.
    if (nCopy > 1) {
        strName += '-';
        strName += std::to_string(nCopy);
    }
    return strName;
}

std::string EntryKindOfName(const std::string& strName)
{
    // Beyond the stamp and its '-' there must be at least one character; this also keeps the
    // indexing below inside the name.
    if (strName.size() <= kStampChars + 1) return std::string();
    for (size_t i = 0; i < kStampChars; ++i) {
        const char c = strName[i];
        // Only the shape is tested: a month of 13 passes here. ReadEntry later compares the stamp
        // with the time recorded in "entry.txt".
        const bool bExpected = i == 8 ? c == 'T' : i == 15 ? c == 'Z' : c >= '0' && c <= '9';
        if (!bExpected) return std::string();
    }
    if (strName[kStampChars] != '-') return std::string();
    const std::string strRest = strName.substr(kStampChars + 1);
    for (const char* pszKind : {kEntryKindBackup, kEntryKindReadBack, kEntryKindSetAside}) {
        const std::string strKind = pszKind;
        if (strRest.compare(0, strKind.size(), strKind) != 0) continue;
        // The kind alone, or with the copy number EntryFolderName adds ("-2" to "-999").
        const std::string strCopy = strRest.substr(strKind.size());
        if (strCopy.empty()) return strKind;
        // A '-' and one to three characters, the first not '0'. "backup-old" passes this test and
        // fails the digit test below.
        if (strCopy.size() < 2 || strCopy.size() > 4 || strCopy[0] != '-' || strCopy[1] == '0') continue;
        bool bDigits = true;
        for (size_t i = 1; i < strCopy.size(); ++i) bDigits = bDigits && strCopy[i] >= '0' && strCopy[i] <= '9';
        if (bDigits) return strKind;
    }
    return std::string();
}

bool IsEntryFolderName(const std::string& strName) { return !EntryKindOfName(strName).empty(); }

EntryStanding StandingOf(const ArchiveEntry& entry)
{
    // This comes before the kind, so that a backup without any data does not count as known good.
    if (!entry.bCalibration && !entry.bMatrix) return STANDING_UNUSABLE;
    if (entry.strKind == kEntryKindBackup) return STANDING_KNOWN_GOOD;
    // A read-back is trusted only when it says it matched: an older or damaged record of it is
    // treated as one that differed.
    if (entry.strKind == kEntryKindReadBack) return entry.strReadBack == kReadBackMatched ? STANDING_KNOWN_GOOD : STANDING_DIFFERED;
    if (entry.strKind == kEntryKindSetAside) return STANDING_SET_ASIDE;
    return STANDING_UNUSABLE;
}

std::string FormatEntryInfo(const ArchiveEntry& entry)
{
    std::string strText;
    AddLine(strText, kKeySerial, std::to_string(entry.nSerialNumber));
    AddLine(strText, kKeyRead, UtcTimeText(entry.nUtcSeconds));
    // ParseEntryInfo takes the time from this number; the "read at" line above is for people and
    // matches no key there.
    AddLine(strText, kKeySeconds, std::to_string(entry.nUtcSeconds));
    AddLine(strText, kKeyKind, entry.strKind);
    AddLine(strText, kKeyPort, entry.strPort);
    AddLine(strText, kKeyBefore, entry.strFirmwareBefore);
    AddLine(strText, kKeyAfter, entry.strFirmwareAfter);
    AddLine(strText, kKeyImage, entry.strImageSha256);
    AddLine(strText, kKeyOutcome, entry.strOutcome);
    AddLine(strText, kKeyReadBack, entry.strReadBack);
    // The flag decides, not the size: a calibration of no bytes is written as "0", which reads
    // back as present, unlike "none".
    AddLine(strText, kKeyCalibrationBytes, entry.bCalibration ? std::to_string(entry.calibration.size()) : kNone);
    AddLine(strText, kKeyMatrixBytes, entry.bMatrix ? std::to_string(entry.strMatrix.size()) : kNone);
    return strText;
}

// Walks the text line by line. On failure the entry and the sizes may already be partly
// overwritten, and a text field whose line is absent keeps the caller's value, so callers pass a
// fresh entry. When a key is repeated, its last line counts.
bool ParseEntryInfo(const std::string& strText, ArchiveEntry& entry, int64_t& nCalibrationBytes,
                    int64_t& nMatrixBytes, std::string& strReason)
{
    struct TextField {
        const char* pszKey;
        std::string* pValue;
    };
    const TextField textFields[] = {
        {kKeyKind, &entry.strKind},           {kKeyPort, &entry.strPort},
        {kKeyBefore, &entry.strFirmwareBefore}, {kKeyAfter, &entry.strFirmwareAfter},
        {kKeyImage, &entry.strImageSha256},   {kKeyOutcome, &entry.strOutcome},
        {kKeyReadBack, &entry.strReadBack},
    };
    bool bSerial = false;
    bool bSeconds = false;
    bool bCalibration = false;
    bool bMatrix = false;
    size_t nStart = 0;
    while (nStart < strText.size()) {
        const size_t nEnd = strText.find('\n', nStart);
        // FormatEntryInfo ends every line with a line end, so a last line without one means that
        // text is lost.
        if (nEnd == std::string::npos) {
            strReason = "entry.txt ends inside a line (it was cut short)";
            return false;
        }
        const std::string strLine = strText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        // The first ": " splits the line, so a value may contain another. A blank line has none
        // and is refused.
        const size_t nColon = strLine.find(": ");
        if (nColon == std::string::npos) {
            strReason = "entry.txt holds a line that is not \"key: value\"";
            return false;
        }
        const std::string strKey = strLine.substr(0, nColon);
        const std::string strValue = strLine.substr(nColon + 2);
        const bool bNone = strValue == kNone;
        int64_t nNumber = 0;
        if (strKey == kKeySerial) {
            // The range is checked on the 64-bit number, before the cast narrows it. A value
            // outside it is still stored, but bSerial stays false and the parse fails at the end.
            bSerial = ToNumber(strValue, nNumber) && nNumber >= 0 && nNumber <= INT32_MAX;
            entry.nSerialNumber = static_cast<int32_t>(nNumber);
        } else if (strKey == kKeySeconds) {
            bSeconds = ToNumber(strValue, nNumber);
            entry.nUtcSeconds = nNumber;
        } else if (strKey == kKeyCalibrationBytes || strKey == kKeyMatrixBytes) {
            // Negative sizes are refused, so -1 can only come from "none".
            const bool bNumber = !bNone && ToNumber(strValue, nNumber) && nNumber >= 0;
            if (!bNone && !bNumber) {
                strReason = "entry.txt gives no size for " + strKey.substr(0, strKey.find(' '));
                return false;
            }
            (strKey == kKeyCalibrationBytes ? nCalibrationBytes : nMatrixBytes) = bNone ? -1 : nNumber;
            (strKey == kKeyCalibrationBytes ? bCalibration : bMatrix) = true;
        } else {
            // A key that matches no field is passed over without an error.
            for (const TextField& field : textFields) {
                if (strKey == field.pszKey) *field.pValue = bNone ? std::string() : strValue;
            }
        }
    }
    // The flags record that a line was seen, so a size of "none" satisfies this test while a
    // missing size line does not.
    if (!bSerial || !bSeconds || !bCalibration || !bMatrix) {
        strReason = "entry.txt lacks the serial number, the time or the sizes of the data";
        return false;
    }
    entry.bCalibration = nCalibrationBytes >= 0;
    entry.bMatrix = nMatrixBytes >= 0;
    return true;
}
