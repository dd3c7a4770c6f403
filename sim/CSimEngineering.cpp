/*
 * Answers the engineering dialogue one byte at a time: the current state decides whether a byte
 * joins a line, acts at once as a key, or belongs to a binary block write. A key at the sub-prompt
 * selects the next state, and the page, block and write handlers return to the sub-prompt when
 * they finish, on success or error. A block write spans many calls, so its number, data and sum
 * are held in members until the last byte arrives. Replies, pauses and mode changes go through the
 * host, whose state also holds the NVRAM that is read and written here.
 */
#include "sim/CSimEngineering.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "sim/CSimHost.h"

namespace {

constexpr const char* kEngineeringPrompt = "\r\n>";
constexpr const char* kSubPrompt = "\r\n%";
constexpr size_t kPageSize = 256;   // bytes of one "G" page
constexpr size_t kPageRow = 16;     // bytes per line of a page

constexpr size_t kAddressDigits = 4;      // "G" takes an address of exactly four digits
constexpr size_t kMaxNumberDigits = 2;    // "R" takes a block number of one or two digits

// A hexadecimal number of nMinDigits to nMaxDigits digits, nothing else.
bool ParseHex(const std::string& str, size_t nMinDigits, size_t nMaxDigits, uint32_t& nValue)
{
    // Both callers ask for at least one digit and at most four, so an empty line is refused and
    // the conversion cannot overflow. On failure nValue keeps its old value.
    if (str.size() < nMinDigits || str.size() > nMaxDigits) return false;
    for (char c : str) {
        // Checking each character keeps out what strtoul would accept by itself: blanks, signs and
        // a "0x" prefix. The cast is needed because isxdigit is undefined for a negative char.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    nValue = static_cast<uint32_t>(std::strtoul(str.c_str(), nullptr, 16));
    return true;
}

} // namespace

// The number input is not cleared here because the "G" and "R" keys clear it before they use it.
void CSimEngineering::Reset()
{
    m_eState = STATE_PROMPT;
    m_input.Reset();
    m_writeData.clear();
    m_writeSum.clear();
}

void CSimEngineering::OnByte(uint8_t b)
{
    switch (m_eState) {
    case STATE_PROMPT:
        if (m_input.Feed(b)) OnPromptLine(m_input.Line(), m_input.Overflowed());
        break;
    case STATE_SUB_KEYS:
        OnSubKey(b);
        break;
    case STATE_PAGE_ADDRESS:
        if (m_numberInput.Feed(b)) OnPageAddress(m_numberInput.Line());
        break;
    case STATE_BLOCK_NUMBER:
        if (m_numberInput.Feed(b)) OnBlockNumber(m_numberInput.Line());
        break;
    case STATE_WRITE_NUMBER:
    case STATE_WRITE_DATA:
    case STATE_WRITE_SUM:
        OnWriteByte(b);
        break;
    }
}

void CSimEngineering::OnPromptLine(const std::string& strLine, bool bOverflowed)
{
    // When the host declines the command, the line is dropped with no reply and no change of
    // state; the keys below follow the same rule.
    if (!m_host.BeginCommand(strLine)) return;
    if (bOverflowed) {
        m_host.Reply("\r\nERR 010 unknown command\r\n>");
    } else if (strLine.empty()) {
        m_host.Reply(kEngineeringPrompt);
    } else if (strLine == "@N") {
        m_host.Reply(kEngineeringPrompt);
        m_host.EnterMode(MODE_BOOT_CODE);
        m_host.SetLineSettings(kSimBootCodeSettings);
    } else if (strLine == "@E" || strLine == "@F") {
        // Kept for OnSubKey, which compares it with 'E' and 'F' to decide which keys count.
        m_cSubMode = strLine[1];
        m_eState = STATE_SUB_KEYS;
        m_host.EnterMode(MODE_ENGINEERING_SUB);
        m_host.Note(std::string("engineering sub-mode ") + strLine[1]);
        m_host.Reply(kSubPrompt);
    } else if (strLine == "ENGROFF") {
        m_host.EnterMode(MODE_APPLICATION);
        m_host.Reply("\r\n>");
    } else {
        m_host.Reply("\r\nERR 010 unknown command\r\n>");
    }
}

void CSimEngineering::OnSubKey(uint8_t b)
{
    // The memory page belongs to sub-mode "F", the numbered blocks to sub-mode "E".
    const char cKey = static_cast<char>(b);
    // A key of the other sub-mode is dropped before BeginCommand, so the host does not see it as a
    // command.
    if ((cKey == 'G' && m_cSubMode != 'F') || ((cKey == 'R' || cKey == 'W' || cKey == 'Y') && m_cSubMode != 'E')) {
        m_host.Note(std::string("key ") + cKey + " ignored in sub-mode " + m_cSubMode);
        return;
    }
    switch (cKey) {
    case 'G':
        if (!m_host.BeginCommand("G")) return;
        m_numberInput.Reset();
        m_eState = STATE_PAGE_ADDRESS;
        m_host.Reply("\r\nAddress:");
        break;
    case 'R':
        if (!m_host.BeginCommand("R")) return;
        m_numberInput.Reset();
        m_eState = STATE_BLOCK_NUMBER;
        m_host.Reply("\r\nBlock:");
        break;
    case 'W':
        if (!m_host.BeginCommand("W")) return;
        m_eState = STATE_WRITE_NUMBER;
        m_host.Reply("\r\nWrite NVRAM block\r\n");
        break;
    case 'X':
        if (!m_host.BeginCommand("X")) return;
        m_eState = STATE_PROMPT;
        m_input.Reset();
        m_host.EnterMode(MODE_ENGINEERING);
        m_host.Reply(kEngineeringPrompt);
        break;
    case 'Y':
        if (!m_host.BeginCommand("Y")) return;
        m_host.Reply(kSubPrompt);
        break;
    case '\r':
        if (!m_host.BeginCommand("\r")) return;
        m_host.Reply(kSubPrompt);
        break;
    default:
        break;  // other keys (line feeds, noise) do nothing in the sub-mode
    }
}

void CSimEngineering::OnPageAddress(const std::string& strLine)
{
    // The address line is echoed, then 16 lines of 16 bytes, then a line with the page's sum.
    m_eState = STATE_SUB_KEYS;
    std::string strOut = strLine + "\r\n";
    uint32_t nAddress = 0;
    if (!ParseHex(strLine, kAddressDigits, kAddressDigits, nAddress)) {
        m_host.Reply(strOut + "ERROR bad address" + kSubPrompt);
        return;
    }
    const std::vector<uint8_t> page = m_host.State().nvram.ReadMemory(nAddress & 0xFFFF, kPageSize);
    unsigned nSum = 0;
    char szByte[8];
    for (size_t nRow = 0; nRow < kPageSize; nRow += kPageRow) {
        for (size_t i = 0; i < kPageRow; ++i) {
            nSum += page[nRow + i];
            // The widest text is a blank and two digits, four bytes with the terminator.
            std::snprintf(szByte, sizeof szByte, i == 0 ? "%02X" : " %02X", page[nRow + i]);
            strOut += szByte;
        }
        strOut += "\r\n";
    }
    // The largest sum is 256 times 255, which is FF00, so four digits hold it.
    std::snprintf(szByte, sizeof szByte, "%04X", nSum & 0xFFFF);
    m_host.Reply(strOut + "SUM " + szByte + "\r\n%");
}

void CSimEngineering::OnBlockNumber(const std::string& strLine)
{
    // The number line is echoed, then a line naming the block (or "ERROR"), then its bytes as
    // hexadecimal pairs.
    m_eState = STATE_SUB_KEYS;
    std::string strOut = strLine + "\r\n";
    uint32_t nNumber = 0;
    // The number is read as hexadecimal but reported in decimal: "1A" selects block 26 and is
    // answered with "Block 26".
    const bool bNumber = ParseHex(strLine, 1, kMaxNumberDigits, nNumber);
    // A malformed number and an absent block both end up as an empty result and share one error
    // answer.
    const auto block = bNumber ? m_host.State().nvram.ReadBlock(static_cast<int>(nNumber)) : std::nullopt;
    if (!block) {
        m_host.Reply(strOut + "ERROR block not present" + kSubPrompt);
        return;
    }
    strOut += "Block " + std::to_string(nNumber) + ", " + std::to_string(block->size()) + " bytes\r\n";
    char szByte[4];
    for (uint8_t b : *block) {
        std::snprintf(szByte, sizeof szByte, "%02X", b);
        strOut += szByte;
    }
    m_host.Reply(strOut + "\r\n%");
}

void CSimEngineering::OnWriteByte(uint8_t b)
{
    const uint64_t tNow = m_host.NowMs();
    // The block number itself has no time limit, as the stored time may still be that of an
    // earlier write. The stored time can also lie ahead of now, so it is compared first; otherwise
    // the unsigned difference would wrap to a huge gap. With a last byte at 1000 ms, one at 1500
    // still belongs to the write and one at 1501 abandons it.
    if (m_eState != STATE_WRITE_NUMBER && tNow > m_tLastWriteByteMs && tNow - m_tLastWriteByteMs > kBlockWriteGapMs) {
        // The program stopped sending: the write is abandoned and this byte is a key again.
        m_host.Note("block write abandoned after " + std::to_string(m_writeData.size()) + " data bytes");
        m_eState = STATE_SUB_KEYS;
        OnSubKey(b);
        return;
    }
    m_tLastWriteByteMs = tNow;
    switch (m_eState) {
    case STATE_WRITE_NUMBER: {
        // The number is one raw byte, not digits: 0x0A means block 10.
        m_nWriteNumber = b;
        const auto nLength = m_host.State().nvram.BlockLength(m_nWriteNumber);
        if (!nLength) {
            // An unknown block gets no reply, only a note, and the next byte is a key again.
            m_host.Note("no block " + std::to_string(m_nWriteNumber) + " to write");
            m_eState = STATE_SUB_KEYS;
            return;
        }
        m_nWriteLength = *nLength;
        m_writeData.clear();
        m_writeSum.clear();
        // An empty block must skip the data state, where the length is compared only after a byte
        // is added: a size of 1 would never equal 0.
        m_eState = m_nWriteLength == 0 ? STATE_WRITE_SUM : STATE_WRITE_DATA;
        m_host.Reply(std::string(1, static_cast<char>(kAck)));
        // The firmware reads the data only after its acknowledge: bytes that come before are lost.
        m_host.DeafUntilRepliesDone();
        // The gap is counted from the end of the acknowledge, so the time it takes to go out does
        // not use up the allowed silence.
        m_tLastWriteByteMs = std::max(tNow, m_host.RepliesDoneMs());
        break;
    }
    case STATE_WRITE_DATA:
        m_writeData.push_back(b);
        if (m_writeData.size() == m_nWriteLength) m_eState = STATE_WRITE_SUM;
        break;
    case STATE_WRITE_SUM:
        m_writeSum.push_back(b);
        if (m_writeSum.size() == 2) FinishWrite();
        break;
    default:
        break;
    }
}

void CSimEngineering::FinishWrite()
{
    m_eState = STATE_SUB_KEYS;
    unsigned nSum = 0;
    for (uint8_t b : m_writeData) nSum += b;
    const unsigned nSent = (static_cast<unsigned>(m_writeSum[0]) << 8) | m_writeSum[1];
    // Only the low 16 bits of the data's sum count, and the block number is not part of it. Data
    // F0 20 add up to 0110, so the bytes 01 10 must follow. On a mismatch the NVRAM stays
    // unchanged and no acknowledge is sent.
    if ((nSum & 0xFFFF) != nSent) {
        m_host.Note("block " + std::to_string(m_nWriteNumber) + " not written: wrong sum");
        return;
    }
    SimState& state = m_host.State();
    state.nvram.WriteBlock(m_nWriteNumber, m_writeData);
    ++state.nBlockWritesAccepted;
    m_host.Note("block " + std::to_string(m_nWriteNumber) + " written");
    m_host.Busy(m_host.Options().nNvramWriteMs);  // the acknowledge follows the NVRAM write
    m_host.Reply(std::string(1, static_cast<char>(kAck)));
    m_host.BlockWriteAccepted();
}
