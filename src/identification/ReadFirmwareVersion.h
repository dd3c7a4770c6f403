#pragma once
// The firmware version the instrument runs, from its system listing ("PS0"): used to confirm
// after an upgrade that the new firmware runs.

#include <cstdint>

class CSerial;

// Sends "PS0" on the open port and reads the listing up to its prompt (within the listing's
// limits); what an earlier reply still sends before the listing, its prompt included, is passed
// over (CListingExtent.h). False when no "CPU Firmware" line with a version came.
bool ReadFirmwareVersion(CSerial& serial, uint8_t& nMajor, uint8_t& nMinor);
