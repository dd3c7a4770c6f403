#pragma once
// The boot code: entered with "@N", or at power-up when the flash holds no complete
// application. It runs at 9600 baud until "B1".."B8" sets another rate (and comes back to 9600
// after a break). At its prompt ">" it takes line commands: "B%c" (rate), "%" and "$" (start
// the loader, with or without the boot code itself; answered by a line feed), "J020100" (start
// the application firmware); a zero byte right after a carriage return is answered with "X"
// (the boot-firmware probe).
// The loader erases the flash after the line feed of its start (reading nothing meanwhile),
// then takes download records (see CSimRecordDecoder) one at a time: it programs a record into
// the flash image, answers it with a bare line feed or a short refusal, and reads nothing
// before that answer has gone out (stop and wait). It ends with the first record of type 5, 8
// or 9: the boot code answers ">" and starts the new application firmware at the kept line
// settings.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/CSimLineInput.h"
#include "sim/CSimRecordDecoder.h"

class CSimHost;

class CSimBootCode {
public:
    // A record that stops half-way is dropped when the line stays quiet this long.
    static constexpr uint64_t kRecordGapMs = 1000;

    explicit CSimBootCode(CSimHost& host) : m_host(host) {}

    // At the prompt with nothing under way (the loader, if it ran, is abandoned).
    void Reset();

    void OnByte(uint8_t b);

private:
    void OnLine(const std::string& strLine, bool bOverflowed);
    void OnLoaderByte(uint8_t b);
    void OnRecord(SimRecordCheck eCheck);
    void AnswerRecord(SimRecordCheck eCheck, bool bRefuse);
    void ProgramFlash(uint32_t nAddress, const std::vector<uint8_t>& data);
    void FinishDownload();

    CSimHost& m_host;
    CSimLineInput m_input{false};  // the boot code ends its lines with a carriage return only
    CSimRecordDecoder m_decoder;
    bool m_bLoaderCarriesBootCode = false;  // started with "%"
    uint64_t m_tLastRecordByteMs = 0;
    uint8_t m_byPrevious = 0;               // the byte before, for the probe's carriage return
};
