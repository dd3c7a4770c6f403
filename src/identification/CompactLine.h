#pragma once
// Tidies a line received from the instrument before it is scanned: the characters at positions
// 0 to nSize - 2 are taken up to a carriage return, a line feed or the end of the text; blanks
// (spaces only) before the first other character are dropped and every run of blanks is cut to
// its first blank. The result is written from the start of the buffer and ended with a zero.
// So "    CPU Firmware:  16.30 [0]" becomes "CPU Firmware: 16.30 [0]"; a single blank at the
// end of a line stays. Nothing happens when nSize is below 1.

void CompactLine(char* pBuffer, int nSize);
