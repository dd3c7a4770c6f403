#pragma once
// The firmware image checked whole, with the reader the download uses, before the instrument
// is touched: it opens, it is not larger than any image can be, every line up to the first end
// record (S5, S8 or S9) is a good S-record line with its own checksum right, and that end
// record is there. What follows the end record is never sent and is not read.

#include <cstddef>
#include <string>

struct FirmwareImageCheck {
    // Empty for a good image; otherwise the message for the user, naming the file and, for a
    // fault in a line, the line's number and what is wrong with it.
    std::string strFault;
    // For a good image, the records the download sends, the end record included; 0 otherwise.
    size_t nRecords = 0;
};

FirmwareImageCheck CheckFirmwareImage(const std::string& strPath);
