#pragma once
// One download record: the binary form of one S-record line as the boot code's loader takes it.
//
//   offset 0        0x7F, the record start mark
//   offset 1        the record type (the digit after "S")
//   offset 2        the byte count n of the line (address, data and checksum)
//   offset 3..1+n   the address and data bytes, in the order of the line
//   offset 2+n      the checksum: one's complement of the low byte of the sum of offsets 2..1+n
//
// The record is n + 3 bytes long. The buffer holds the largest count a line can carry (255),
// so no count can run past it.

#include <cstddef>
#include <cstdint>

class CDownloadRecord {
public:
    // The mark that opens every record on the line.
    static constexpr uint8_t kStartMark = 0x7F;
    // Mark, type and count before the address; the checksum after the data.
    static constexpr size_t kOverheadBytes = 3;
    static constexpr size_t kMaxCount = 255;
    static constexpr size_t kMaxBytes = kMaxCount + kOverheadBytes;

    const uint8_t* Bytes() const { return m_abyRecord; }
    uint8_t* Bytes() { return m_abyRecord; }
    int Type() const { return m_abyRecord[1]; }
    size_t Count() const { return m_abyRecord[2]; }
    size_t Size() const { return Count() + kOverheadBytes; }

    // Records of type 5, 8 and 9 end the download: nothing after the first of them is sent.
    bool EndsDownload() const { return Type() == 5 || Type() == 8 || Type() == 9; }

private:
    uint8_t m_abyRecord[kMaxBytes] = {};
};
