#include "identification/CompactLine.h"

void CompactLine(char* pBuffer, int nSize)
{
    if (pBuffer == nullptr || nSize < 1) return;
    int nOut = 0;
    bool bSeenText = false;    // a character other than a blank came already
    bool bAfterBlank = false;  // the last character kept is a blank
    for (int i = 0; i <= nSize - 2; ++i) {
        const char c = pBuffer[i];
        if (c == '\r' || c == '\n' || c == '\0') break;
        if (c == ' ') {
            if (!bSeenText || bAfterBlank) continue;
            bAfterBlank = true;
        } else {
            bSeenText = true;
            bAfterBlank = false;
        }
        pBuffer[nOut++] = c;
    }
    pBuffer[nOut] = '\0';
}
