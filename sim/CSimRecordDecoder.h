#pragma once
// The boot code's loader reading one download record off the line: the start mark 0x7F, the
// record type, the byte count n, then n bytes (address and data, then the checksum, the one's
// complement of the low byte of the sum of count, address and data). The address takes 2, 3
// or 4 bytes as the type says (S0/S1/S5/S9: 2, S2/S6/S8: 3, S3/S7: 4).

#include <cstddef>
#include <cstdint>
#include <vector>

struct SimDownloadRecord {
    int nType = 0;
    uint32_t nAddress = 0;
    std::vector<uint8_t> data;
};

enum SimRecordCheck {
    RECORD_PENDING,        // more bytes are needed
    RECORD_ACCEPTED,       // a whole record with a good checksum (see Record())
    RECORD_BAD_CHECKSUM,   // a whole record whose checksum does not match
    RECORD_MALFORMED,      // a type without an address size, or a count too small for the address
};

class CSimRecordDecoder {
public:
    static constexpr uint8_t kStartMark = 0x7F;  // begins every download record

    void Reset() { m_eState = STATE_IDLE; m_body.clear(); }
    bool InRecord() const { return m_eState != STATE_IDLE; }

    // Takes the next byte of the loader's input. Outside a record only the start mark counts
    // (anything else is RECORD_PENDING and ignored); after a whole record the decoder is idle
    // again.
    SimRecordCheck Feed(uint8_t b);

    // The last record accepted.
    const SimDownloadRecord& Record() const { return m_record; }

    // Bytes of address a record of this type carries; 0 for a type the loader does not know.
    static int AddressBytes(int nType);

private:
    SimRecordCheck Finish();

    enum State { STATE_IDLE, STATE_TYPE, STATE_COUNT, STATE_BODY };
    State m_eState = STATE_IDLE;
    int m_nType = 0;
    size_t m_nCount = 0;
    std::vector<uint8_t> m_body;
    SimDownloadRecord m_record;
};
