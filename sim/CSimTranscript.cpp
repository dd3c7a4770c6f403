/*
 * Keeps one ordered list of entries that the Add methods append to and the text methods read
 * without changing. Consecutive received bytes are gathered into one entry, while a sent block, a
 * break or an event makes an entry of its own and ends the gathering. m_bReceiving tells whether
 * the last entry is still open for more bytes, so code that appends another kind of entry must
 * clear it.
 */
#include "sim/CSimTranscript.h"

#include <cstdio>

namespace {

std::string Describe(const CommLineSettings& s)
{
    // Indexed by the parity code 0 to 4; the range test below turns other codes into '?' instead
    // of reading past the table.
    static const char kParity[] = {'N', 'O', 'E', 'M', 'S'};
    char sz[48];
    const char cParity = (s.nParity >= 0 && s.nParity <= 4) ? kParity[s.nParity] : '?';
    std::snprintf(sz, sizeof sz, "%d %d%c%d", s.nBaudRate, s.nByteSize, cParity, s.nStopBits == 2 ? 2 : 1);
    return sz;
}

} // namespace

std::string SimEscapeBytes(const std::vector<uint8_t>& bytes)
{
    std::string strOut;
    char sz[8];
    for (uint8_t b : bytes) {
        // The backslash is doubled so that an escape cannot be mistaken for literal text; a tab
        // has no short form here and comes out as \x09.
        if (b == '\r') strOut += "\\r";
        else if (b == '\n') strOut += "\\n";
        else if (b == '\\') strOut += "\\\\";
        else if (b >= 0x20 && b < 0x7F) strOut += static_cast<char>(b);
        else {
            std::snprintf(sz, sizeof sz, "\\x%02X", b);
            strOut += sz;
        }
    }
    return strOut;
}

void CSimTranscript::AddReceived(uint64_t tMs, uint8_t b, bool bGarbled, const CommLineSettings& settings)
{
    // A change of bGarbled splits the run, so noise and readable bytes never share an entry. An
    // entry keeps the time and settings of its first byte; those of later bytes are not recorded.
    if (!m_bReceiving || m_entries.empty() || m_entries.back().bGarbled != bGarbled) {
        SimTranscriptEntry entry;
        entry.eKind = SimTranscriptEntry::ENTRY_RECEIVED;
        entry.tMs = tMs;
        entry.settings = settings;
        entry.bGarbled = bGarbled;
        m_entries.push_back(entry);
        m_bReceiving = true;
    }
    m_entries.back().bytes.push_back(b);
}

void CSimTranscript::AddSent(uint64_t tMs, const std::string& bytes, const CommLineSettings& settings)
{
    m_bReceiving = false;
    SimTranscriptEntry entry;
    entry.eKind = SimTranscriptEntry::ENTRY_SENT;
    entry.tMs = tMs;
    entry.bytes.assign(bytes.begin(), bytes.end());
    entry.settings = settings;
    m_entries.push_back(entry);
}

void CSimTranscript::AddBreak(uint64_t tStartMs, uint64_t tEndMs)
{
    m_bReceiving = false;
    SimTranscriptEntry entry;
    entry.eKind = SimTranscriptEntry::ENTRY_BREAK;
    entry.tMs = tEndMs;
    // Unsigned subtraction: tEndMs must not be before tStartMs. From 1000 to 1250 the note reads
    // "break of 250 ms", stamped 1250.
    entry.strNote = "break of " + std::to_string(tEndMs - tStartMs) + " ms";
    m_entries.push_back(entry);
}

void CSimTranscript::AddEvent(uint64_t tMs, const std::string& strNote)
{
    m_bReceiving = false;
    SimTranscriptEntry entry;
    entry.eKind = SimTranscriptEntry::ENTRY_EVENT;
    entry.tMs = tMs;
    entry.strNote = strNote;
    m_entries.push_back(entry);
}

std::string CSimTranscript::ReceivedText() const
{
    std::string strOut;
    for (const auto& e : m_entries) {
        if (e.eKind == SimTranscriptEntry::ENTRY_RECEIVED) strOut.append(e.bytes.begin(), e.bytes.end());
    }
    return strOut;
}

std::string CSimTranscript::SentText() const
{
    std::string strOut;
    for (const auto& e : m_entries) {
        if (e.eKind == SimTranscriptEntry::ENTRY_SENT) strOut.append(e.bytes.begin(), e.bytes.end());
    }
    return strOut;
}

std::string CSimTranscript::ToText() const
{
    std::string strOut;
    char szHead[64];
    for (const auto& e : m_entries) {
        std::snprintf(szHead, sizeof szHead, "%10llu ms  ", static_cast<unsigned long long>(e.tMs));
        strOut += szHead;
        switch (e.eKind) {
        case SimTranscriptEntry::ENTRY_RECEIVED:
            strOut += (e.bGarbled ? "<< noise [" : "<< [") + Describe(e.settings) + "] " + SimEscapeBytes(e.bytes);
            break;
        case SimTranscriptEntry::ENTRY_SENT:
            strOut += ">> [" + Describe(e.settings) + "] " + SimEscapeBytes(e.bytes);
            break;
        case SimTranscriptEntry::ENTRY_BREAK:
        case SimTranscriptEntry::ENTRY_EVENT:
            strOut += "-- " + e.strNote;
            break;
        }
        strOut += "\n";
    }
    return strOut;
}
