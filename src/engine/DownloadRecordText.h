#pragma once
// Where a download stopped, in words a support engineer can look up in the image: the record's
// number (the line of the image it was built from), its address and the line as it went out.

#include <cstddef>
#include <string>

#include "engine/CDownloadRecord.h"

// "record 17 of the image (address 0x010200): S2240102000102...": nNumber counts the records
// sent from 1, one per line of the image; the line is the record written back in S-record text.
std::string DownloadRecordText(const CDownloadRecord& record, size_t nNumber);
