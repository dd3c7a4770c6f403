#pragma once
// Engineering mode, entered from the application firmware with "ENGRON" and the access word.
// At its prompt ">" it takes line commands ("@F", "@E" to a sub-mode, "@N" to the boot code,
// "ENGROFF" back to the firmware's prompt). In a sub-mode, prompt "%", single keys act at once,
// each in its own sub-mode: in "F" (parameter memory) "G" reads a 256-byte memory page at an
// address of exactly four hexadecimal digits; in "E" (parameter blocks) "R" reads a numbered
// block (one or two digits), "W" writes one in a binary exchange with acknowledges (0x06) and
// "Y" answers "%". Both lines end with a carriage return only. A block's data are read only
// after the acknowledge of its number has gone out (earlier bytes are lost), and the final
// acknowledge follows the NVRAM write. In both sub-modes a carriage return answers "%" and "X"
// returns to the engineering prompt; a key of the other sub-mode does nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/CSimLineInput.h"

class CSimHost;

class CSimEngineering {
public:
    static constexpr uint8_t kAck = 0x06;  // acknowledges a block number and a block's sum

    // A block write in progress is abandoned when the line stays quiet this long between its
    // bytes, counted from the later of the last byte and the acknowledge of the block number
    // (the program gives up waiting for an acknowledge and sends carriage returns).
    static constexpr uint64_t kBlockWriteGapMs = 500;

    explicit CSimEngineering(CSimHost& host) : m_host(host) {}

    // Back at the engineering prompt with nothing under way.
    void Reset();

    void OnByte(uint8_t b);

private:
    enum State {
        STATE_PROMPT,        // line commands at ">"
        STATE_SUB_KEYS,      // single keys at "%"
        STATE_PAGE_ADDRESS,  // "G": the address line
        STATE_BLOCK_NUMBER,  // "R": the number line
        STATE_WRITE_NUMBER,  // "W": the block number byte
        STATE_WRITE_DATA,    // "W": the block's bytes
        STATE_WRITE_SUM,     // "W": the two bytes of the sum, high byte first
    };

    void OnPromptLine(const std::string& strLine, bool bOverflowed);
    void OnSubKey(uint8_t b);
    void OnPageAddress(const std::string& strLine);
    void OnBlockNumber(const std::string& strLine);
    void OnWriteByte(uint8_t b);
    void FinishWrite();

    CSimHost& m_host;
    State m_eState = STATE_PROMPT;
    char m_cSubMode = 0;  // the selector of the sub-mode: 'E' or 'F'
    CSimLineInput m_input;
    CSimLineInput m_numberInput{false};  // the "G" address and the "R" number end with a carriage return
    int m_nWriteNumber = 0;
    size_t m_nWriteLength = 0;
    std::vector<uint8_t> m_writeData;
    std::vector<uint8_t> m_writeSum;
    uint64_t m_tLastWriteByteMs = 0;   // the last byte of the write, or its number's acknowledge
};
