#pragma once
// Everything the simulated instrument received and sent, with the time and the line settings,
// and the events between (breaks, mode changes, power cycles, faults).

#include <cstdint>
#include <string>
#include <vector>

#include "serial/CCommDevice.h"

struct SimTranscriptEntry {
    enum Kind {
        ENTRY_RECEIVED,  // bytes from the program, as the instrument read them
        ENTRY_SENT,      // bytes the instrument sent
        ENTRY_BREAK,     // the program held the line in break (tMs: when it ended)
        ENTRY_EVENT,     // something the instrument did (strNote)
    };
    Kind eKind = ENTRY_EVENT;
    uint64_t tMs = 0;
    std::vector<uint8_t> bytes;
    CommLineSettings settings;   // the instrument's settings at the time
    bool bGarbled = false;       // received at other settings than the instrument's: line noise
    std::string strNote;
};

class CSimTranscript {
public:
    void AddReceived(uint64_t tMs, uint8_t b, bool bGarbled, const CommLineSettings& settings);
    void AddSent(uint64_t tMs, const std::string& bytes, const CommLineSettings& settings);
    void AddBreak(uint64_t tStartMs, uint64_t tEndMs);
    void AddEvent(uint64_t tMs, const std::string& strNote);

    // Ends the current run of received bytes, so that the next byte starts a new entry.
    void EndReceivedRun() { m_bReceiving = false; }

    const std::vector<SimTranscriptEntry>& Entries() const { return m_entries; }
    void Clear() { m_entries.clear(); m_bReceiving = false; }

    // All bytes of one direction, in order (received: as read, garbage included).
    std::string ReceivedText() const;
    std::string SentText() const;

    // One line per entry: time, direction, settings and the bytes with C escapes.
    std::string ToText() const;

private:
    std::vector<SimTranscriptEntry> m_entries;
    bool m_bReceiving = false;
};

// Bytes as printable text: control and high bytes as \r, \n, \xNN.
std::string SimEscapeBytes(const std::vector<uint8_t>& bytes);
