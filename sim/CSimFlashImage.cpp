/*
 * Keeps sparse flash contents as a map from start address to bytes and turns them into a binary
 * dump or S-record text. Write is where segments are created, and it merges whatever overlaps or
 * touches, so segments stay non-empty, disjoint and separated by gaps. The counting, reading and
 * export methods rely on that.
 */
#include "sim/CSimFlashImage.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "sim/SRecordWriter.h"

namespace {

constexpr uint64_t kMaxBinarySpan = 64u * 1024u * 1024u;  // a binary dump larger than this is refused
constexpr size_t kSRecordDataBytes = 32;                  // data bytes per written S-record


} // namespace

// Adds up the overlap with each segment; because segments are disjoint, no byte counts twice. The
// ends are 64-bit, so a range reaching the top of the 32-bit address space does not wrap.
size_t CSimFlashImage::WrittenIn(uint32_t nAddress, size_t n) const
{
    const uint64_t nStart = nAddress;
    const uint64_t nEnd = nStart + n;
    size_t nWritten = 0;
    for (const auto& [nSegment, bytes] : m_segments) {
        const uint64_t nFrom = std::max<uint64_t>(nStart, nSegment);
        const uint64_t nTo = std::min<uint64_t>(nEnd, static_cast<uint64_t>(nSegment) + bytes.size());
        if (nFrom < nTo) nWritten += static_cast<size_t>(nTo - nFrom);
    }
    return nWritten;
}

void CSimFlashImage::Write(uint32_t nAddress, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) return;
    const uint64_t nEnd = static_cast<uint64_t>(nAddress) + bytes.size();

    // Gather every segment that overlaps or touches [nAddress, nEnd) into one.
    uint64_t nNewStart = nAddress;
    uint64_t nNewEnd = nEnd;
    // upper_bound gives the first segment starting after nAddress. Only the one before it can
    // reach back to nAddress, as segments never touch each other, so one step back is enough.
    auto it = m_segments.upper_bound(nAddress);
    if (it != m_segments.begin()) {
        auto prev = std::prev(it);
        if (prev->first + static_cast<uint64_t>(prev->second.size()) >= nAddress) it = prev;
    }
    auto first = it;
    // Comparing with <= also takes in a segment that merely touches. With 0x100 to 0x10F present,
    // 16 bytes at 0x110 give a single segment from 0x100 to 0x11F.
    while (it != m_segments.end() && it->first <= nEnd) {
        nNewStart = std::min<uint64_t>(nNewStart, it->first);
        nNewEnd = std::max<uint64_t>(nNewEnd, it->first + static_cast<uint64_t>(it->second.size()));
        ++it;
    }
    std::vector<uint8_t> merged(static_cast<size_t>(nNewEnd - nNewStart), kErased);
    for (auto seg = first; seg != it; ++seg) {
        std::copy(seg->second.begin(), seg->second.end(), merged.begin() + static_cast<ptrdiff_t>(seg->first - nNewStart));
    }
    // Copied after the old segments so that the new bytes win where they overlap.
    std::copy(bytes.begin(), bytes.end(), merged.begin() + static_cast<ptrdiff_t>(nAddress - nNewStart));
    m_segments.erase(first, it);
    m_segments.emplace(static_cast<uint32_t>(nNewStart), std::move(merged));
}

uint8_t CSimFlashImage::ReadByte(uint32_t nAddress) const
{
    auto it = m_segments.upper_bound(nAddress);
    if (it == m_segments.begin()) return kErased;
    --it;
    const uint64_t nOffset = static_cast<uint64_t>(nAddress) - it->first;
    return nOffset < it->second.size() ? it->second[static_cast<size_t>(nOffset)] : kErased;
}

std::vector<uint8_t> CSimFlashImage::Read(uint32_t nAddress, size_t n) const
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = ReadByte(static_cast<uint32_t>(nAddress + i));
    return bytes;
}

size_t CSimFlashImage::ByteCount() const
{
    size_t n = 0;
    for (const auto& seg : m_segments) n += seg.second.size();
    return n;
}

bool CSimFlashImage::ToBinary(std::vector<uint8_t>& bytes, uint32_t& nBase, std::string& strError) const
{
    bytes.clear();
    nBase = 0;
    if (m_segments.empty()) return true;
    nBase = m_segments.begin()->first;
    const auto& last = *m_segments.rbegin();
    // The span includes the gaps, so two single bytes far apart can exceed the limit although
    // ByteCount is 2.
    const uint64_t nSpan = static_cast<uint64_t>(last.first) + last.second.size() - nBase;
    if (nSpan > kMaxBinarySpan) {
        strError = "the flash image spans more than 64 MiB; write it as S-records instead";
        return false;
    }
    bytes.assign(static_cast<size_t>(nSpan), kErased);
    for (const auto& [nStart, data] : m_segments) {
        std::copy(data.begin(), data.end(), bytes.begin() + static_cast<ptrdiff_t>(nStart - nBase));
    }
    return true;
}

std::string CSimFlashImage::ToSRecords() const
{
    uint64_t nHighest = m_entry.value_or(0);
    for (const auto& [nStart, data] : m_segments) {
        // The last address of a segment is its start plus size minus one; this relies on no
        // segment being empty.
        nHighest = std::max<uint64_t>(nHighest, nStart + static_cast<uint64_t>(data.size()) - 1);
    }
    // The entry address counts too, as the end record carries it in the same width. A highest
    // address of 0x12345 needs 3 bytes, which gives S2 data records and an S8 end record.
    const int nAddressBytes = nHighest <= 0xFFFF ? 2 : nHighest <= 0xFFFFFF ? 3 : 4;
    const int nDataType = nAddressBytes - 1;       // S1, S2, S3
    const int nEndType = 11 - nAddressBytes;       // S9, S8, S7
    static const uint8_t kHeader[] = {'f', 'l', 'a', 's', 'h'};
    std::string strOut = SRecordLine(0, 0, 2, kHeader, sizeof kHeader, 0, "\n");
    for (const auto& [nStart, data] : m_segments) {
        for (size_t i = 0; i < data.size(); i += kSRecordDataBytes) {
            const size_t n = std::min(kSRecordDataBytes, data.size() - i);
            strOut += SRecordLine(nDataType, static_cast<uint32_t>(nStart + i), nAddressBytes, &data[i], n, 0, "\n");
        }
    }
    return strOut + SRecordLine(nEndType, m_entry.value_or(0), nAddressBytes, nullptr, 0, 0, "\n");
}
