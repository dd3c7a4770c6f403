/*
 * Turns the loader's bytes into download records: Feed steps through start mark, type, count and
 * body, and Finish checks the body once the count is reached. Only a record that passes is stored,
 * so Record() keeps the last good one through later failures.
 */
#include "sim/CSimRecordDecoder.h"

int CSimRecordDecoder::AddressBytes(int nType)
{
    // By record type 0..9; type 4 is reserved.
    static constexpr int kAddressBytes[] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
    return (nType >= 0 && nType <= 9) ? kAddressBytes[nType] : 0;
}

SimRecordCheck CSimRecordDecoder::Feed(uint8_t b)
{
    switch (m_eState) {
    case STATE_IDLE:
        if (b == kStartMark) m_eState = STATE_TYPE;
        return RECORD_PENDING;
    case STATE_TYPE:
        m_nType = b;
        m_eState = STATE_COUNT;
        return RECORD_PENDING;
    case STATE_COUNT:
        m_nCount = b;
        m_body.clear();
        // Finish needs at least a checksum byte to look at, so a count of 0 ends the record here.
        if (m_nCount == 0) {
            Reset();
            return RECORD_MALFORMED;
        }
        m_eState = STATE_BODY;
        return RECORD_PENDING;
    case STATE_BODY:
        m_body.push_back(b);
        return m_body.size() < m_nCount ? RECORD_PENDING : Finish();
    }
    return RECORD_PENDING;
}

SimRecordCheck CSimRecordDecoder::Finish()
{
    m_eState = STATE_IDLE;
    unsigned nSum = static_cast<unsigned>(m_nCount);
    for (size_t i = 0; i + 1 < m_body.size(); ++i) nSum += m_body[i];
    // The type is not summed: count 3 with address 00 00 sums to 3, so the checksum must be 0xFC.
    if (static_cast<uint8_t>(~nSum) != m_body.back()) return RECORD_BAD_CHECKSUM;

    const size_t nAddressBytes = static_cast<size_t>(AddressBytes(m_nType));
    // The count includes the checksum, so type 1 needs at least 3.
    if (nAddressBytes == 0 || m_nCount < nAddressBytes + 1) return RECORD_MALFORMED;
    uint64_t nAddress = 0;
    for (size_t i = 0; i < nAddressBytes; ++i) nAddress = (nAddress << 8) | m_body[i];
    const size_t nData = m_nCount - 1 - nAddressBytes;
    if (nAddress + nData > 0x100000000ull) return RECORD_MALFORMED;  // data would run past 4 GiB

    m_record.nType = m_nType;
    m_record.nAddress = static_cast<uint32_t>(nAddress);
    m_record.data.assign(m_body.begin() + static_cast<ptrdiff_t>(nAddressBytes), m_body.end() - 1);
    return RECORD_ACCEPTED;
}
