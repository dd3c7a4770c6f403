#pragma once
// Reads fields out of one line of an instrument listing by a pattern written like the listing
// itself ("CPU Firmware: %d.%02d%s"), as a C scan would, but without its undefined behaviour on
// a number too large for an int: such a number stops the scan and is reported.
//
// Pattern elements:
//   white space   any run of white space in the line, also none
//   %d, %Nd       white space, then a decimal integer with an optional sign, at most N
//                 characters (sign included) when N is given; stored in the next number slot
//   %s            white space, then a word (at least one character that is no white space);
//                 counted, not stored
//   anything else that very character
// The scan stops at the first element the line does not match.

#include <cstddef>
#include <cstdint>

struct ListingScan {
    int nFields = 0;         // fields read, in order, before the scan stopped
    bool bOverflow = false;  // it stopped at a number outside the 32-bit signed range
};

ListingScan ScanListingLine(const char* pszLine, const char* pszPattern, int32_t* pNumbers, size_t nNumbers);
