#pragma once
// Follows the bytes sent on one port and tells which of them are the engineering access word:
// everything sent after "ENGRON" and its carriage return up to the next line end, however the
// writes divide it. The session log shows those bytes as a mask, so the word never reaches the
// log even when it is not the one setup.ini gave (the default word, a word typed elsewhere).

#include <cstdint>
#include <string>

class CAccessWordMask {
public:
    // Takes the next byte sent; true when it is part of the access word. The line end that
    // closes the word is not part of it.
    bool IsSecret(uint8_t by);

private:
    std::string m_strRecent;   // the last bytes sent, as long as the command is
    bool m_bInWord = false;
};
