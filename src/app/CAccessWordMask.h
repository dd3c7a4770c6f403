#pragma once
// Follows the bytes sent on one port and tells which of them are the engineering access word:
// everything sent after "ENGRON" and its carriage return up to the next line end, however the
// writes divide it. The session log shows those bytes as a mask, so the word never reaches the
// log even when it is not the one setup.ini gave (the default word, a word typed elsewhere).

#include <cstddef>
#include <cstdint>

class CAccessWordMask {
public:
    // Takes the next byte sent; true when it is part of the access word. The line end that
    // closes the word is not part of it.
    bool IsSecret(uint8_t by);

private:
    // The command that makes the instrument ask for the word, and the last bytes sent (as many
    // as it is long; every byte a download sends passes here, so no string is built).
    static constexpr char kCommand[] = "ENGRON";
    static constexpr size_t kCommandLength = sizeof kCommand - 1;
    char m_achRecent[kCommandLength] = {};
    size_t m_nRecent = 0;
    bool m_bInWord = false;
};
