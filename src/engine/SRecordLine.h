#pragma once
// One line of a Motorola S-record image turned into a download record, with every check the
// line must pass before it may reach the instrument.

#include <string_view>

#include "engine/CDownloadRecord.h"

// Fills record from one line of the image (its line feed, and a carriage return before it, are
// allowed at the end). True only for a well-formed line: "S", one hexadecimal type digit, a
// two-digit byte count, then exactly count pairs of hexadecimal digits (either case) of which
// the last is the line's checksum. The record's checksum is always computed from the count,
// address and data, whatever the line's own checksum says.
bool ParseSRecordLine(std::string_view line, CDownloadRecord& record);
