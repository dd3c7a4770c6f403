#include "BenchImage.h"

#include "sim/SRecordWriter.h"

namespace {

constexpr int kDataBytesPerRecord = 32;
constexpr uint32_t kBaseAddress = 0x00100000;
constexpr uint8_t kRecordStartMark = 0x7F;

// Adds one line and its download record.
void AddRecord(BenchImage& image, int nType, const std::vector<uint8_t>& body)
{
    const unsigned nCount = static_cast<unsigned>(body.size()) + 1;
    unsigned nSum = nCount;
    for (uint8_t b : body) nSum += b;
    const uint8_t byChecksum = static_cast<uint8_t>(~nSum);

    // The body begins with the address: the line is written with no address of its own.
    image.strText += SRecordLine(nType, 0, 0, body);

    std::vector<uint8_t> record = {kRecordStartMark, static_cast<uint8_t>(nType), static_cast<uint8_t>(nCount)};
    record.insert(record.end(), body.begin(), body.end());
    record.push_back(byChecksum);
    image.records.push_back(record);
}

std::vector<uint8_t> Address(uint32_t nAddress, int nBytes)
{
    std::vector<uint8_t> bytes;
    for (int i = nBytes - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(nAddress >> (8 * i)));
    return bytes;
}

} // namespace

BenchImage MakeBenchImage(int nDataRecords)
{
    BenchImage image;
    AddRecord(image, 0, {0x00, 0x00, 'B', 'E', 'N', 'C', 'H'});
    uint32_t nSeed = 12345;
    for (int i = 0; i < nDataRecords; ++i) {
        std::vector<uint8_t> body = Address(kBaseAddress + static_cast<uint32_t>(i * kDataBytesPerRecord), 4);
        for (int j = 0; j < kDataBytesPerRecord; ++j) {
            nSeed = nSeed * 1103515245u + 12345u;
            body.push_back(static_cast<uint8_t>(nSeed >> 16));
        }
        AddRecord(image, 3, body);
    }
    AddRecord(image, 5, Address(static_cast<uint32_t>(nDataRecords) & 0xFFFF, 2));
    // The entry address follows the count in the file; the download ends at the count.
    std::vector<uint8_t> entry = Address(kBaseAddress, 4);
    BenchImage tail;
    AddRecord(tail, 7, entry);
    image.strText += tail.strText;
    return image;
}
