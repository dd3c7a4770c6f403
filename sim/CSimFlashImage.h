#pragma once
// The instrument's program flash as the boot code's loader fills it: the data of every
// accepted download record at its address. Kept as contiguous segments; bytes never written
// read as erased flash (0xFF).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CSimFlashImage {
public:
    static constexpr uint8_t kErased = 0xFF;

    void Clear() { m_segments.clear(); m_entry.reset(); }
    bool IsEmpty() const { return m_segments.empty(); }

    // Writes bytes at nAddress, over whatever was there.
    void Write(uint32_t nAddress, const std::vector<uint8_t>& bytes);

    // How many of the n bytes from nAddress have been written already.
    size_t WrittenIn(uint32_t nAddress, size_t n) const;

    // The byte at nAddress (0xFF when never written); n bytes from nAddress.
    uint8_t ReadByte(uint32_t nAddress) const;
    std::vector<uint8_t> Read(uint32_t nAddress, size_t n) const;

    // Contiguous written ranges by start address.
    const std::map<uint32_t, std::vector<uint8_t>>& Segments() const { return m_segments; }
    size_t ByteCount() const;

    // The start address named by the end record of the download, when it had one.
    void SetEntryAddress(uint32_t nAddress) { m_entry = nAddress; }
    std::optional<uint32_t> EntryAddress() const { return m_entry; }

    // The whole image from its lowest to its highest written address, gaps 0xFF. False with a
    // reason when the span is too large to write out.
    bool ToBinary(std::vector<uint8_t>& bytes, uint32_t& nBase, std::string& strError) const;

    // The image as a Motorola S-record text: an S0 header, data records of 32 bytes with the
    // smallest address size that holds every address (S1, S2 or S3) and the matching end record.
    std::string ToSRecords() const;

private:
    std::map<uint32_t, std::vector<uint8_t>> m_segments;
    std::optional<uint32_t> m_entry;
};
