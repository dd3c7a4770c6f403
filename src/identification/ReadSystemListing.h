#pragma once
// The system listing ("PS0") read for the configuration run: the serial number, the boot code
// and the firmware version, each from the compacted line that carries it (SystemListing.h).
// Nothing is sent but "PS0"; the session is written only by StoreListedVersions.

#include <cstdint>
#include <string>

class CFirmliftApp;
class CSerial;

struct SystemListingEntries {
    bool bSerialFound = false;
    bool bBootFound = false;
    bool bFirmwareFound = false;
    int32_t nSerialNumber = -1;
    uint8_t nBootMajor = 0;       // the boot code's "Actual" version
    uint8_t nBootMinor = 0;
    uint8_t nFirmwareMajor = 0;   // "CPU Firmware": the major version is the family
    uint8_t nFirmwareMinor = 0;
    bool bUnreadable = false;     // an entry held a number no int or version part can hold

    // The listing named the boot code and the firmware, all readable: enough to decide. The
    // serial number is not required.
    bool IsComplete() const { return bBootFound && bFirmwareFound && !bUnreadable; }
};

// Sends "PS0" on the open port and reads the listing up to the line with its prompt, within the
// listing's limits of lines and time; what an earlier reply still sends before the listing,
// its prompt included, is passed over (CListingExtent.h). A later line that carries an entry
// again replaces it.
SystemListingEntries ReadSystemListing(CSerial& serial);

// The configuration run's message for a listing that is not complete: the three found-flags
// (serial number, boot code, firmware) as digits at its end.
std::string ListingUnreadableText(const SystemListingEntries& entries);

// The versions the listing gave, into the session: the boot code's into m_nUnitBootMajor and
// m_nUnitBootMinor, the firmware's into m_nUnitMajor and m_nUnitMinor; each only when found.
void StoreListedVersions(const SystemListingEntries& entries, CFirmliftApp& app);
