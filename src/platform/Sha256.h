#pragma once
// SHA-256 of a byte stream, for naming exactly which firmware image was loaded (the check mode,
// the machine-readable result, the session log).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CSha256 {
public:
    CSha256();

    // Adds n bytes to the digest.
    void Update(const void* pData, size_t n);

    // The digest of everything added, as 64 lower-case hexadecimal digits. The object is spent
    // afterwards (start a new one for another digest).
    std::string FinishHex();

private:
    void Transform(const uint8_t* pBlock);

    std::array<uint32_t, 8> m_state;
    std::array<uint8_t, 64> m_block{};
    size_t m_nBlockBytes = 0;
    uint64_t m_nTotalBytes = 0;
};

// The SHA-256 of a whole file as hexadecimal digits; empty when it cannot be read.
std::string FileSha256Hex(const std::string& strPath);
