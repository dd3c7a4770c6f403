#pragma once
// What the download of a firmware image would load, for the check before an upgrade: the image
// is first checked whole (CheckFirmwareImage), then read once more record by record, as the
// download reads it, up to its end record.

#include <cstddef>
#include <cstdint>
#include <string>

struct FirmwareImageSummary {
    // Empty for a good image; otherwise the whole-image check's message (nothing else is filled).
    std::string strFault;
    size_t nRecords = 0;        // records the download sends, the end record included
    size_t nDataRecords = 0;    // S1, S2 and S3 records that carry at least one data byte
    uint64_t nDataBytes = 0;    // data bytes of those records together
    uint64_t nLowest = 0;       // address of the first data byte of the lowest record
    uint64_t nHighest = 0;      // address of the last data byte of the highest (no data: both 0)
    uint64_t nFileBytes = 0;    // length of the image file
    std::string strSha256;      // SHA-256 of the whole file, 64 lower-case hexadecimal digits
};

FirmwareImageSummary SummariseFirmwareImage(const std::string& strPath);
