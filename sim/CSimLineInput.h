#pragma once
// A command line as the instrument's firmware collects it: printable 7-bit characters up to a
// carriage return, or also a line feed where the firmware takes one (each ends a line). Other
// bytes, line noise included, are not taken. A line longer than the buffer is marked as
// overflowed and cut.

#include <cstddef>
#include <cstdint>
#include <string>

class CSimLineInput {
public:
    static constexpr size_t kMaxLine = 256;  // the firmware's command buffer

    explicit CSimLineInput(bool bLineFeedEnds = true) : m_bLineFeedEnds(bLineFeedEnds) {}

    // Takes one byte; true when it ended a line, which Line() then holds without its end.
    bool Feed(uint8_t b);

    const std::string& Line() const { return m_strLine; }
    bool Overflowed() const { return m_bLineOverflowed; }
    void Reset();

private:
    bool m_bLineFeedEnds;
    std::string m_strPartial;
    bool m_bOverflow = false;
    std::string m_strLine;
    bool m_bLineOverflowed = false;
};
