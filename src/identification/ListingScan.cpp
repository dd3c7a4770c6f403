/*
 * Moves one cursor through the pattern and one through the line, and counts the conversions that
 * matched. White space and literal characters only advance the cursors; ReadNumber supplies the
 * value of a %d. The first mismatch returns the count so far, so a caller has to check nFields
 * before it relies on the number slots.
 */
#include "identification/ListingScan.h"

#include <cstdint>

#include "session/ScanCharacters.h"

namespace {

const char* SkipWhite(const char* p)
{
    while (IsScanWhiteSpace(*p)) ++p;
    return p;
}

enum NumberResult { NUMBER_READ, NUMBER_NONE, NUMBER_OVERFLOW };

// A decimal integer of at most nWidth characters (0: no limit) at p; p moves past it.
NumberResult ReadNumber(const char*& p, int nWidth, int32_t& nValue)
{
    const char* q = p;
    int nLeft = nWidth > 0 ? nWidth : INT32_MAX;
    bool bNegative = false;
    if ((*q == '+' || *q == '-') && nLeft > 0) {
        bNegative = *q == '-';
        ++q;
        --nLeft;
    }
    // The magnitude is gathered below the limit of its sign, so it can never wrap.
    const int64_t nLimit = bNegative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t nMagnitude = 0;
    int nDigits = 0;
    while (nLeft > 0 && IsDecimalDigit(*q)) {
        nMagnitude = nMagnitude * 10 + (*q - '0');
        // Tested after each digit, so the product stays far inside 64 bits: 2147483648 stops here,
        // -2147483648 still passes.
        if (nMagnitude > nLimit) return NUMBER_OVERFLOW;
        ++q;
        --nLeft;
        ++nDigits;
    }
    // A lone sign counts as no number, and p stays in front of it.
    if (nDigits == 0) return NUMBER_NONE;
    nValue = static_cast<int32_t>(bNegative ? -nMagnitude : nMagnitude);
    p = q;
    return NUMBER_READ;
}

} // namespace

ListingScan ScanListingLine(const char* pszLine, const char* pszPattern, int32_t* pNumbers, size_t nNumbers)
{
    ListingScan scan;
    if (pszLine == nullptr || pszPattern == nullptr) return scan;
    const char* p = pszLine;
    size_t nNumber = 0;
    for (const char* f = pszPattern; *f != '\0';) {
        if (IsScanWhiteSpace(*f)) {
            p = SkipWhite(p);
            while (IsScanWhiteSpace(*f)) ++f;
            continue;
        }
        if (*f != '%') {
            // At the end of the line *p is zero and differs from any pattern character, so p never
            // passes the terminator.
            if (*p != *f) return scan;
            ++p;
            ++f;
            continue;
        }

        // A conversion: an optional width, then d or s.
        ++f;
        // "%02d" gives width 2: against "%d.%02d" the line "8.123" yields 8 and 12 and leaves the
        // "3" to the next element.
        int nWidth = 0;
        while (IsDecimalDigit(*f)) nWidth = nWidth * 10 + (*f++ - '0');
        const char cConversion = *f;
        if (cConversion == '\0') return scan;
        ++f;
        p = SkipWhite(p);
        if (cConversion == 'd') {
            int32_t nValue = 0;
            const NumberResult eResult = ReadNumber(p, nWidth, nValue);
            if (eResult == NUMBER_OVERFLOW) scan.bOverflow = true;
            // A number without a free slot ends the scan uncounted.
            if (eResult != NUMBER_READ || nNumber >= nNumbers) return scan;
            pNumbers[nNumber++] = nValue;
        } else if (cConversion == 's') {
            if (*p == '\0') return scan;
            for (int n = 0; *p != '\0' && !IsScanWhiteSpace(*p) && (nWidth == 0 || n < nWidth); ++n) ++p;
        } else {
            return scan;
        }
        ++scan.nFields;
    }
    return scan;
}
