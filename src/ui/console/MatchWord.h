#pragma once
// How the terminal wizard recognises a typed word among the words a prompt offers: without
// regard to case, the whole word or any prefix of it that fits no other word. A word typed in
// full wins over longer words it is a prefix of.

#include <string>
#include <vector>

struct WordMatch {
    int nIndex = -1;                       // the word found; -1 when none
    std::vector<std::string> candidates;   // the words the input fits (several: ambiguous)
};

WordMatch MatchWord(const std::string& strTyped, const std::vector<std::string>& words);

// The line split at blanks and tabs into words.
std::vector<std::string> SplitWords(const std::string& strLine);

// The text in lower case (ASCII).
std::string LowerCase(std::string strText);
