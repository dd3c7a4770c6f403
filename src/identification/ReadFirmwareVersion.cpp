/*
 * Requests the system listing and takes the firmware version from the line that carries the
 * firmware mark. Without a usable line the result is false and both outputs keep their old values.
 */
#include "identification/ReadFirmwareVersion.h"

#include "identification/CBoundedLineReader.h"
#include "identification/CListingExtent.h"
#include "identification/CompactLine.h"
#include "identification/ListingScan.h"
#include "identification/SystemListing.h"
#include "serial/CSerial.h"

bool ReadFirmwareVersion(CSerial& serial, uint8_t& nMajor, uint8_t& nMinor)
{
    serial.WriteString(kSystemListingCommand);
    CBoundedLineReader reader(serial, kMaxListingLines, kListingTimeLimitMs);
    CListingExtent extent;
    char szLine[kListingLineSize];
    bool bFound = false;
    while (reader.ReadLine(szLine, kListingLineSize)) {
        CompactLine(szLine, kListingLineSize);
        int32_t n[3] = {};
        // The range is checked before the narrowing casts, since 264 would otherwise turn into 8.
        if (LineContains(szLine, kFirmwareMark) &&
            ScanListingLine(szLine, kFirmwarePattern, n, 3).nFields == 3 && n[0] >= 0 && n[0] <= kVersionPartMax &&
            n[1] >= 0 && n[1] <= kVersionPartMax) {
            nMajor = static_cast<uint8_t>(n[0]);
            nMinor = static_cast<uint8_t>(n[1]);
            bFound = true;
        }
        // A match does not end the loop: reading goes on to the listing's end or the reader's
        // limits, and a later match replaces the pair.
        if (extent.EndsWith(szLine, IsSystemListingLine(szLine), reader.HeardNothing())) break;
    }
    return bFound;
}
