/*
 * Computes SHA-256 incrementally. Update gathers bytes of any length into a 64-byte block and
 * hands each full block to Transform, which mixes it into the eight state words; FinishHex pads
 * through the same Update and prints the state. FileSha256Hex feeds a file through these steps in
 * chunks, so memory use does not grow with file size.
 */
#include "platform/Sha256.h"

#include <algorithm>
#include <fstream>

#include "platform/Utf8Path.h"

namespace {

constexpr std::array<uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};
constexpr std::array<uint32_t, 8> kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr size_t kFileChunk = 4096;

// n must be 1 to 31, since shifting a 32-bit value by 32 is undefined.
uint32_t RotateRight(uint32_t x, unsigned n) { return (x >> n) | (x << (32 - n)); }

} // namespace

CSha256::CSha256() : m_state(kInitialState) {}

void CSha256::Transform(const uint8_t* pBlock)
{
    uint32_t w[64];
    for (size_t i = 0; i < 16; ++i) {
        // Words are big-endian whatever the machine: bytes 61 62 63 80 give 0x61626380. The casts
        // come before the shifts because a plain byte would widen to signed int.
        w[i] = static_cast<uint32_t>(pBlock[4 * i]) << 24 | static_cast<uint32_t>(pBlock[4 * i + 1]) << 16 |
               static_cast<uint32_t>(pBlock[4 * i + 2]) << 8 | static_cast<uint32_t>(pBlock[4 * i + 3]);
    }
    for (size_t i = 16; i < 64; ++i) {
        const uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        // Unsigned sums wrap modulo 2^32, which the algorithm relies on here and in the rounds.
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (size_t i = 0; i < 64; ++i) {
        const uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const uint32_t ch = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + ch + kRoundConstants[i] + w[i];
        const uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + maj;
        // The order matters: each variable takes its neighbour's old value before that is
        // overwritten, and e needs d before d becomes c.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the old state, not replacing it, chains this block to all earlier ones.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

void CSha256::Update(const void* pData, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    m_nTotalBytes += n;
    while (n > 0) {
        // At least one byte is taken each time, because a full block is emptied at once. With an
        // empty block, 100 bytes give one Transform and leave 36 waiting.
        const size_t nTake = std::min(n, m_block.size() - m_nBlockBytes);
        std::copy(p, p + nTake, m_block.begin() + static_cast<ptrdiff_t>(m_nBlockBytes));
        m_nBlockBytes += nTake;
        p += nTake;
        n -= nTake;
        if (m_nBlockBytes == m_block.size()) {
            Transform(m_block.data());
            m_nBlockBytes = 0;
        }
    }
}

std::string CSha256::FinishHex()
{
    // The padding: 0x80, zeros up to 56 bytes of the last block, the length in bits (big-endian).
    const uint64_t nBits = m_nTotalBytes * 8;
    // The bit count is fixed before this point because Update counts the padding too. For "abc" it
    // is 24: the mark makes 4 bytes, 52 zeros reach 56. After 60 bytes the zeros run over into a
    // second block.
    const uint8_t byMark = 0x80;
    Update(&byMark, 1);
    const uint8_t byZero = 0;
    while (m_nBlockBytes != 56) Update(&byZero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(nBits >> (56 - 8 * i));
    // These eight bytes fill the block exactly, so Update runs the last Transform before the state
    // is read.
    Update(length, sizeof length);

    static constexpr char kDigits[] = "0123456789abcdef";
    std::string strHex;
    for (const uint32_t word : m_state) {
        for (int nShift = 28; nShift >= 0; nShift -= 4) strHex += kDigits[(word >> nShift) & 0xF];
    }
    return strHex;
}

std::string FileSha256Hex(const std::string& strPath)
{
    std::ifstream file(PathFromUtf8(strPath), std::ios::binary);
    if (!file) return std::string();
    CSha256 digest;
    char buffer[kFileChunk];
    // The last, short read fails but still delivers bytes, so gcount keeps them: 5000 bytes arrive
    // as 4096 and 904.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        digest.Update(buffer, static_cast<size_t>(file.gcount()));
        if (file.eof()) break;
    }
    // A read error gives no digest rather than one of a partial file. An empty file still gets the
    // digest of zero bytes.
    if (file.bad()) return std::string();
    return digest.FinishHex();
}
