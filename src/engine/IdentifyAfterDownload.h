#pragma once
// An instrument that ran its boot firmware tells its serial number only once the new firmware
// runs: after the download it is found at the session's rate and its system listing ("PS0")
// read. Nothing is written into it before then.

#include "identification/ReadSystemListing.h"

// The listing of the new firmware: its serial number (bSerialFound false when the instrument
// did not answer or named none) and its family. Leaves m_serial open at the session's rate, the
// instrument at its command prompt.
SystemListingEntries ReadListingAfterDownload();
