#include "engine/SummariseFirmwareImage.h"

#include <algorithm>

#include "engine/CDownloadRecord.h"
#include "engine/CImageReader.h"
#include "engine/CheckFirmwareImage.h"
#include "platform/Sha256.h"

namespace {

// Address bytes of the data record types: S1 two, S2 three, S3 four; other types carry no data.
size_t AddressBytes(int nType)
{
    switch (nType) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    default: return 0;
    }
}

// Counts one record into the summary: its data bytes and the addresses they go to.
void AddRecord(const CDownloadRecord& record, FirmwareImageSummary& summary)
{
    const size_t nAddressBytes = AddressBytes(record.Type());
    // The count covers the address, the data and the checksum.
    if (nAddressBytes == 0 || record.Count() <= nAddressBytes + 1) return;
    const size_t nData = record.Count() - nAddressBytes - 1;
    uint64_t nAddress = 0;
    for (size_t i = 0; i < nAddressBytes; ++i) nAddress = nAddress << 8 | record.Bytes()[3 + i];
    const uint64_t nLast = nAddress + nData - 1;
    summary.nLowest = summary.nDataRecords == 0 ? nAddress : std::min(summary.nLowest, nAddress);
    summary.nHighest = summary.nDataRecords == 0 ? nLast : std::max(summary.nHighest, nLast);
    summary.nDataBytes += nData;
    ++summary.nDataRecords;
}

} // namespace

FirmwareImageSummary SummariseFirmwareImage(const std::string& strPath)
{
    FirmwareImageSummary summary;

    // 1. The image whole, with the start-up check's message when it cannot be loaded.
    const FirmwareImageCheck check = CheckFirmwareImage(strPath);
    if (!check.strFault.empty()) {
        summary.strFault = check.strFault;
        return summary;
    }

    // 2. Record by record up to the end record, as the download sends them.
    CImageReader reader;
    if (!reader.Open(strPath)) {
        summary.strFault = "The firmware image " + strPath + " cannot be opened any more.";
        return summary;
    }
    summary.nFileBytes = reader.Length();
    CDownloadRecord record;
    do {
        if (!reader.ReadNextRecord(record)) {
            summary.strFault = "The firmware image " + strPath + " changed while it was read.";
            return summary;
        }
        ++summary.nRecords;
        AddRecord(record, summary);
    } while (!record.EndsDownload());
    reader.Close();

    // 3. The digest of the whole file, naming exactly this image.
    summary.strSha256 = FileSha256Hex(strPath);
    if (summary.strSha256.empty()) summary.strFault = "The firmware image " + strPath + " cannot be read.";
    return summary;
}
