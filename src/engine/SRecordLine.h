#pragma once
// One line of a Motorola S-record image turned into a download record, with every check the
// line must pass before it may reach the instrument.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/CDownloadRecord.h"

// What is wrong with a line, if anything; the first fault found, from the start of the line.
enum SRecordFault {
    SRECORD_OK,
    SRECORD_NO_S,                // empty, or not beginning with "S": not an S-record line
    SRECORD_NO_COUNT,            // ends before its type digit and two count digits
    SRECORD_NOT_HEX,             // a character where a hexadecimal digit belongs
    SRECORD_COUNT_MISMATCH,      // the count is 0 or does not cover the rest of the line exactly
    SRECORD_CHECKSUM_MISMATCH,   // the line's checksum is not the one of its count, address and data
};

// The outcome of one line, with what a message needs to point at the fault.
struct SRecordLineCheck {
    SRecordFault eFault = SRECORD_OK;
    size_t nColumn = 0;            // SRECORD_NOT_HEX: position of the character, 0 for the "S"
    char cFound = 0;               // SRECORD_NOT_HEX: that character
    unsigned nCount = 0;           // SRECORD_COUNT_MISMATCH: the count the line gives
    size_t nDigitsAfterCount = 0;  // SRECORD_COUNT_MISMATCH: hexadecimal places after the count
    uint8_t byLineChecksum = 0;    // SRECORD_CHECKSUM_MISMATCH: the checksum the line carries
    uint8_t byComputedChecksum = 0;// SRECORD_CHECKSUM_MISMATCH: the checksum of its data

    bool IsGood() const { return eFault == SRECORD_OK; }
};

// Fills record from one line of the image (its line feed, and a carriage return before it, are
// allowed at the end). Good only for a well-formed line: "S", one hexadecimal type digit, a
// two-digit byte count, then exactly count pairs of hexadecimal digits (either case) of which
// the last is the line's checksum, and that checksum must be the one's complement of the low
// byte of the sum of the count, address and data. The record then ends with the line's own
// checksum: nothing goes to the instrument with a checksum the image did not carry. After a
// fault the record is not to be sent (it may hold part of the line).
SRecordLineCheck ParseSRecordLine(std::string_view line, CDownloadRecord& record);
