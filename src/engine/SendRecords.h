#pragma once
// The stop-and-wait download of the image's records to the boot code's loader.

#include "engine/CDownloadRecord.h"
#include "engine/CImageReader.h"

// Sends the record already in record and every record after it up to the first record of type
// 5, 8 or 9, each only after the boot code has accepted the one before, and drives the progress
// bar in bytes of the image. Returns only on success: a bad line or a refused record ends the
// program with its message.
void SendRecords(CImageReader& image, CDownloadRecord& record);
