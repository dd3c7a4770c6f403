#pragma once
// The smallest possible client of the boot code's loader, the floor the program is measured
// against: on a raw blocking terminal, write a record, read until the line feed, next record.

#include <cstdint>
#include <string>
#include <vector>

#include "CBenchUserInterface.h"

struct FloorResult {
    bool bOk = false;
    std::string strError;
    BenchMark start;
    BenchMark end;
    uint64_t nWrites = 0;   // system calls of the timed loop: write()
    uint64_t nReads = 0;    // and read()
};

// Opens strDevice, where firmlift-sim serves an instrument in its boot code at 9600 baud, sets
// the boot code to 115200, starts the loader, then sends every record and times that loop.
FloorResult RunFloorClient(const std::string& strDevice, const std::vector<std::vector<uint8_t>>& records);
