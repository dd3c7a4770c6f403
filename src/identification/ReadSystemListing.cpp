/*
 * Sends the listing command, then takes one line at a time through a fixed path: the reader fills
 * the buffer, CompactLine reduces its blanks, and ExamineListingLine matches it against the three
 * entry patterns. Results gather in one SystemListingEntries, which the other two functions turn
 * into a message or into session fields. The patterns expect single blanks, so compaction has to
 * come before matching.
 */
#include "identification/ReadSystemListing.h"

#include <cstdio>
#include <cstring>

#include "session/CFirmliftApp.h"
#include "dialogue/InstrumentPrompt.h"
#include "identification/CBoundedLineReader.h"
#include "identification/CListingExtent.h"
#include "identification/CompactLine.h"
#include "identification/ListingScan.h"
#include "identification/SystemListing.h"
#include "serial/CSerial.h"

namespace {

constexpr const char* kSerialMark = kSerialNumberMark;
constexpr const char* kSerialPattern = "Instrument S/N: %d";
constexpr const char* kBootMark = "Actual:";
constexpr const char* kBootPattern = "Boot Code Ver: Required: %d.%02d Actual: %d.%02d";

constexpr const char* kListingUnreadable =
    "Unable to upgrade firmware.\nInstaller could not read output\nfrom the PS0 command.\n%01d%01d%01d\n";

// Guards the narrowing to uint8_t: without it a listed 300 would be stored as 44.
bool IsVersionPart(int32_t n) { return n >= 0 && n <= kVersionPartMax; }

// The three entries of one compacted listing line; only the members named are written.
void ExamineListingLine(const char* pszLine, SystemListingEntries& entries)
{
    int32_t n[4] = {};
    if (LineContains(pszLine, kSerialMark)) {
        const ListingScan scan = ScanListingLine(pszLine, kSerialPattern, n, 4);
        // Once set, bUnreadable is not cleared by a later good line, so IsComplete() stays false
        // for this listing.
        entries.bUnreadable |= scan.bOverflow;
        if (scan.nFields == 1) {
            entries.nSerialNumber = n[0];
            entries.bSerialFound = true;
        }
    }
    if (LineContains(pszLine, kBootMark)) {
        const ListingScan scan = ScanListingLine(pszLine, kBootPattern, n, 4);
        entries.bUnreadable |= scan.bOverflow;
        // The pattern yields four numbers, the required version first: "Required: 1.13 Actual:
        // 1.16" stores 1 and 16 from n[2] and n[3].
        if (scan.nFields == 4 && !(IsVersionPart(n[2]) && IsVersionPart(n[3]))) entries.bUnreadable = true;
        else if (scan.nFields == 4) {
            entries.nBootMajor = static_cast<uint8_t>(n[2]);
            entries.nBootMinor = static_cast<uint8_t>(n[3]);
            entries.bBootFound = true;
        }
    }
    if (LineContains(pszLine, kFirmwareMark)) {
        const ListingScan scan = ScanListingLine(pszLine, kFirmwarePattern, n, 4);
        entries.bUnreadable |= scan.bOverflow;
        // Three fields are the two version numbers plus the word after them; a line cut off behind
        // the version gives fewer and is ignored.
        if (scan.nFields == 3 && !(IsVersionPart(n[0]) && IsVersionPart(n[1]))) entries.bUnreadable = true;
        else if (scan.nFields == 3) {
            entries.nFirmwareMajor = static_cast<uint8_t>(n[0]);
            entries.nFirmwareMinor = static_cast<uint8_t>(n[1]);
            entries.bFirmwareFound = true;
        }
    }
}

} // namespace

SystemListingEntries ReadSystemListing(CSerial& serial)
{
    SystemListingEntries entries;
    serial.WriteString(kSystemListingCommand);
    CBoundedLineReader reader(serial, kMaxListingLines, kListingTimeLimitMs);
    CListingExtent extent;
    char szLine[kListingLineSize];
    while (reader.ReadLine(szLine, kListingLineSize)) {
        CompactLine(szLine, kListingLineSize);
        ExamineListingLine(szLine, entries);
        // The end is tested after the line has been examined, so an entry on the last line still
        // counts.
        if (extent.EndsWith(szLine, IsSystemListingLine(szLine), reader.HeardNothing())) break;
    }
    return entries;
}

std::string ListingUnreadableText(const SystemListingEntries& entries)
{
    char sz[256];
    // With only the boot code missing, the message ends in 101.
    std::snprintf(sz, sizeof sz, kListingUnreadable, entries.bSerialFound ? 1 : 0, entries.bBootFound ? 1 : 0,
                  entries.bFirmwareFound ? 1 : 0);
    return sz;
}

// The serial number is not copied here, though ApplyUpgradeRules reads it from the session.
void StoreListedVersions(const SystemListingEntries& entries, CFirmliftApp& app)
{
    if (entries.bBootFound) {
        app.m_nUnitBootMajor = entries.nBootMajor;
        app.m_nUnitBootMinor = entries.nBootMinor;
    }
    if (entries.bFirmwareFound) {
        app.m_nUnitMajor = entries.nFirmwareMajor;
        app.m_nUnitMinor = entries.nFirmwareMinor;
    }
}
