#include "ui/console/QuoteCommandLineArgument.h"

namespace {

// The characters that split a command line into arguments, and the quote.
template <class TChar>
bool NeedsQuotes(const std::basic_string<TChar>& strArg)
{
    if (strArg.empty()) return true;
    for (const TChar c : strArg) {
        if (c == TChar(' ') || c == TChar('\t') || c == TChar('\n') || c == TChar('\v') || c == TChar('"')) return true;
    }
    return false;
}

template <class TChar>
std::basic_string<TChar> Quote(const std::basic_string<TChar>& strArg)
{
    if (!NeedsQuotes(strArg)) return strArg;
    std::basic_string<TChar> strQuoted(1, TChar('"'));
    size_t nBackslashes = 0;
    for (const TChar c : strArg) {
        if (c == TChar('\\')) {
            ++nBackslashes;
            continue;
        }
        // Backslashes before a quote escape it and themselves; before anything else they stand.
        if (c == TChar('"')) nBackslashes = 2 * nBackslashes + 1;
        strQuoted.append(nBackslashes, TChar('\\'));
        strQuoted += c;
        nBackslashes = 0;
    }
    // Trailing backslashes come before the closing quote: doubled, so that it still closes.
    strQuoted.append(2 * nBackslashes, TChar('\\'));
    strQuoted += TChar('"');
    return strQuoted;
}

} // namespace

std::string QuoteCommandLineArgument(const std::string& strArg) { return Quote(strArg); }

std::wstring QuoteCommandLineArgument(const std::wstring& strArg) { return Quote(strArg); }
