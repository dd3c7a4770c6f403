#pragma once
// Reads the lines of an instrument's report on the session port, as the port's ReadLine does,
// with a limit on the number of lines and on the time the whole report may take. Without one,
// an instrument that keeps sending (or sends at a wrong rate), or never sends the line awaited,
// would keep the page waiting for ever.
//
// A line is read as CSerial::ReadLine reads it: one leading line feed is dropped; the line ends
// at a carriage return or a line feed (not stored), when the buffer is full (that character is
// lost) or when no character comes within the port's read time-out (once the line has begun,
// within the quiet-line time, see serial/QuietLine.h); in that last case the line counts with
// the characters received so far. The time limit is checked before every character:
// once it has passed, the line ends there and counts as read, and the reader is spent.

#include <cstdint>
#include <cstring>

class CSerial;

class CBoundedLineReader {
public:
    CBoundedLineReader(CSerial& serial, int nMaxLines, uint32_t nTimeLimitMs);

    // Reads the next line into pBuffer (nSize bytes, at least 2), always terminated. False,
    // with nothing read, once nMaxLines lines have been read or the time limit has passed.
    bool ReadLine(char* pBuffer, int nSize);

    // The reader stopped at one of its limits.
    bool IsSpent() const;

    // The last line read ended without a single character having come: the line was silent.
    bool HeardNothing() const { return m_bHeardNothing; }

private:
    bool TimeIsUp() const;

    CSerial& m_serial;
    int m_nLinesLeft;
    uint64_t m_tDeadlineMs;
    bool m_bTimeUp = false;
    bool m_bHeardNothing = false;
};

// Whether a line read holds a text (the prompt, a mark of the listing).
inline bool LineContains(const char* pszLine, const char* pszPart) { return std::strstr(pszLine, pszPart) != nullptr; }
