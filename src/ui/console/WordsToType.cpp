#include "ui/console/WordsToType.h"

#include <cctype>
#include <cstring>

namespace {

struct ButtonWord {
    const char* pszButton;   // as the page texts name it
    const char* pszWord;     // what is typed for it on the terminal
};

constexpr ButtonWord kButtonWords[] = {
    {"Next", "next"},       {"Back", "back"},          {"Finish", "finish"},   {"Cancel", "cancel"},
    {"Connect", "connect"}, {"Auto Detect", "detect"}, {"Read Me", "readme"},
};

// The verb in front of a button's name, matched without regard to case.
constexpr const char* kClick = "click ";
constexpr const char* kAlreadyTold = " (type ";

bool MatchesAt(const std::string& str, size_t nAt, const char* psz, bool bIgnoreCase)
{
    const size_t nLength = std::strlen(psz);
    if (str.size() - nAt < nLength) return false;
    for (size_t i = 0; i < nLength; ++i) {
        const unsigned char a = static_cast<unsigned char>(str[nAt + i]);
        const unsigned char b = static_cast<unsigned char>(psz[i]);
        if (bIgnoreCase ? std::tolower(a) != std::tolower(b) : a != b) return false;
    }
    return true;
}

// The button named at nAt, as a whole word; null when none is.
const ButtonWord* ButtonAt(const std::string& str, size_t nAt)
{
    for (const ButtonWord& button : kButtonWords) {
        if (!MatchesAt(str, nAt, button.pszButton, false)) continue;
        const size_t nEnd = nAt + std::strlen(button.pszButton);
        if (nEnd < str.size() && std::isalnum(static_cast<unsigned char>(str[nEnd]))) continue;
        return &button;
    }
    return nullptr;
}

} // namespace

std::string WithWordsToType(const std::string& strText)
{
    std::string strOut;
    size_t nCopied = 0;
    for (size_t nAt = 0; nAt < strText.size(); ++nAt) {
        if (!MatchesAt(strText, nAt, kClick, true)) continue;
        // "click" as a word of its own, not the end of a longer one.
        if (nAt > 0 && std::isalpha(static_cast<unsigned char>(strText[nAt - 1]))) continue;
        const size_t nButton = nAt + std::strlen(kClick);
        const ButtonWord* pButton = ButtonAt(strText, nButton);
        if (pButton == nullptr) continue;
        const size_t nEnd = nButton + std::strlen(pButton->pszButton);
        if (MatchesAt(strText, nEnd, kAlreadyTold, false)) continue;
        strOut.append(strText, nCopied, nEnd - nCopied);
        strOut += std::string(kAlreadyTold) + pButton->pszWord + ")";
        nCopied = nEnd;
    }
    strOut.append(strText, nCopied, std::string::npos);
    return strOut;
}
