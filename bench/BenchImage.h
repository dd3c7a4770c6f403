#pragma once
// The benchmark's firmware image: an S0 header, S3 lines of 32 data bytes (download records of
// 40 bytes, 3.5 ms each on the wire at 115200 baud), then an S5 record count and an S7 entry.

#include <cstdint>
#include <string>
#include <vector>

struct BenchImage {
    std::string strText;                        // the S-record file
    std::vector<std::vector<uint8_t>> records;  // the download records, header to S5
};

BenchImage MakeBenchImage(int nDataRecords);
