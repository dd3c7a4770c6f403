/*
 * Compares words in lower case and gathers those the typed text begins; an exact match ends the
 * search at once, while a prefix gives an index when it fits a single word.
 */
#include "ui/console/MatchWord.h"

#include <cctype>

std::string LowerCase(std::string strText)
{
    // std::tolower is undefined for negative values, which a plain char above 127 can be.
    for (char& c : strText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return strText;
}

WordMatch MatchWord(const std::string& strTyped, const std::vector<std::string>& words)
{
    WordMatch match;
    const std::string strLower = LowerCase(strTyped);
    // An empty text is a prefix of every word and would make them all candidates.
    if (strLower.empty()) return match;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string strWord = LowerCase(words[i]);
        if (strWord == strLower) {
            match.nIndex = static_cast<int>(i);
            // Replaces longer words gathered earlier, so that "port" is not ambiguous beside
            // "ports".
            match.candidates = {words[i]};
            return match;
        }
        if (strWord.compare(0, strLower.size(), strLower) == 0) match.candidates.push_back(words[i]);
    }
    if (match.candidates.size() == 1) {
        for (size_t i = 0; i < words.size(); ++i) {
            if (words[i] == match.candidates[0]) match.nIndex = static_cast<int>(i);
        }
    }
    return match;
}

std::vector<std::string> SplitWords(const std::string& strLine)
{
    std::vector<std::string> words;
    std::string strWord;
    for (char c : strLine) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!strWord.empty()) words.push_back(strWord);
            strWord.clear();
        } else {
            strWord.push_back(c);
        }
    }
    if (!strWord.empty()) words.push_back(strWord);
    return words;
}
