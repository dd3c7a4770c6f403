#include "app/SetupFileForm.h"

#include <algorithm>
#include <array>

#include "platform/EqualNoCase.h"
#include "session/CFirmliftApp.h"
#include "session/SetupKeys.h"

namespace {

// Every key the [Setup] section may hold, as the program spells it.
constexpr std::array<const char*, 10> kKnownKeys = {
    SetupKeys::kKeyUnit,        SetupKeys::kKeyVersion,      SetupKeys::kKeyBootVersion,  SetupKeys::kKeyFile,
    SetupKeys::kKeyVariation,   SetupKeys::kKeyLoadBootCode, SetupKeys::kKeyDefaultRate,  SetupKeys::kKeyCommTimeout,
    SetupKeys::kKeyAccessWord,  SetupKeys::kKeyArchiveFolder};

// What the user wrote is quoted up to this many characters: a line can be any length.
constexpr size_t kMaxQuotedChars = 60;
// A written key this many edits or fewer from a known one is offered as its misspelling.
constexpr size_t kMaxSuggestedEdits = 2;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The text as it is quoted in a message: cut, and every byte outside printable ASCII shown as
// "?" so that a stray control character cannot garble the terminal.
std::string Quoted(std::string_view text)
{
    std::string strQuoted;
    for (size_t i = 0; i < text.size() && i < kMaxQuotedChars; ++i) {
        const char c = text[i];
        strQuoted += (c >= ' ' && c <= '~') ? c : '?';
    }
    if (text.size() > kMaxQuotedChars) strQuoted += "...";
    return "\"" + strQuoted + "\"";
}

// The edit distance of two short texts, case ignored (keys are a few characters; a written key
// is cut to kMaxQuotedChars before it gets here).
size_t EditDistance(std::string_view a, std::string_view b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t nDiagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t nAbove = row[j];
            const size_t nSubstitute = nDiagonal + (LowerAscii(a[i - 1]) == LowerAscii(b[j - 1]) ? 0 : 1);
            row[j] = std::min({nAbove + 1, row[j - 1] + 1, nSubstitute});
            nDiagonal = nAbove;
        }
    }
    return row[b.size()];
}

// The known key a written one is closest to, or null when none is close.
const char* NearestKey(std::string_view key)
{
    const char* pszNearest = nullptr;
    size_t nBest = kMaxSuggestedEdits + 1;
    for (const char* pszKnown : kKnownKeys) {
        const size_t nEdits = EditDistance(key.substr(0, kMaxQuotedChars), pszKnown);
        if (nEdits < nBest) {
            nBest = nEdits;
            pszNearest = pszKnown;
        }
    }
    return pszNearest;
}

const char* KnownKeyIgnoringCase(std::string_view key)
{
    for (const char* pszKnown : kKnownKeys) {
        if (EqualNoCase(key, pszKnown)) return pszKnown;
    }
    return nullptr;
}

struct WrittenKey {
    std::string strKey;
    size_t nLine = 0;
};

} // namespace

bool SetupFileForm::Gives(std::string_view key) const
{
    return std::find(keysWritten.begin(), keysWritten.end(), key) != keysWritten.end();
}

SetupFileForm ReadSetupFileForm(std::string_view text, const std::string& strSetupPath)
{
    const std::string strFile = "The setup file " + strSetupPath;
    const std::string strSection = std::string("[") + CFirmliftApp::kSetupSection + "]";
    SetupFileForm form;

    // 1. A byte-order mark: some editors write one; the program reads plain text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        form.faults.push_back(strFile + " begins with a byte-order mark (the bytes EF BB BF). Save it as plain "
                                        "text without one.");
        text.remove_prefix(3);
    }

    // 2. Line by line (LF or CR LF ends a line): the sections, and the keys of [Setup].
    std::vector<std::string> otherSections;
    std::vector<WrittenKey> keys;
    bool bInSetup = false;
    bool bTabReported = false;
    size_t nLine = 0;
    size_t nPos = 0;
    while (nPos < text.size()) {
        size_t nEnd = text.find('\n', nPos);
        if (nEnd == std::string_view::npos) nEnd = text.size();
        std::string_view raw = text.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        ++nLine;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const std::string strAt = strFile + ", line " + std::to_string(nLine) + ", ";

        // A tab looks like spaces on the screen but is not one: "Default<tab>Rate" names no key.
        if (!bTabReported && raw.find('\t') != std::string_view::npos) {
            form.faults.push_back(strAt + "holds a tab. Use spaces instead.");
            bTabReported = true;
        }
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;

        // A section header: only [Setup], spelt so, is read.
        if (line.front() == '[') {
            bInSetup = line == strSection;
            if (bInSetup && form.bSetupSection) {
                form.faults.push_back(strAt + "starts a second " + strSection +
                                      " section. Give each key once, in one " + strSection + " section.");
            } else if (bInSetup) {
                form.bSetupSection = true;
            } else {
                otherSections.emplace_back(line.substr(0, kMaxQuotedChars));
            }
            continue;
        }
        if (!bInSetup) continue;

        // A key of [Setup]: known, spelt as the program spells it, and given once.
        const size_t nEquals = line.find('=');
        if (nEquals == std::string_view::npos) {
            form.faults.push_back(strAt + "reads " + Quoted(line) + ", which is not KEY=VALUE.");
            continue;
        }
        const std::string_view key = Trim(line.substr(0, nEquals));
        const char* pszKnown = KnownKeyIgnoringCase(key);
        if (pszKnown == nullptr) {
            const char* pszNearest = NearestKey(key);
            const std::string strGuess = pszNearest != nullptr ? std::string(" Did you mean \"") + pszNearest + "\"?" : "";
            form.faults.push_back(strAt + "gives the key " + Quoted(key) + ", which is not one of " + strSection +
                                  "'s keys." + strGuess);
            continue;
        }
        if (key != pszKnown) {
            form.faults.push_back(strAt + "spells the key " + Quoted(key) + ". Write it \"" + pszKnown + "\".");
        }
        const auto earlier = std::find_if(keys.begin(), keys.end(),
                                          [pszKnown](const WrittenKey& k) { return k.strKey == pszKnown; });
        if (earlier != keys.end()) {
            form.faults.push_back(strAt + "gives \"" + pszKnown + "\" again (line " + std::to_string(earlier->nLine) +
                                  " gave it first). Give each key once.");
            continue;
        }
        keys.push_back({pszKnown, nLine});
        form.keysWritten.emplace_back(pszKnown);
    }

    // 3. No [Setup] section: named with the sections the file has, and alone, since every
    //    value would be one the user never wrote.
    if (!form.bSetupSection) {
        std::string strFault = strFile + " has no " + strSection + " section";
        if (!otherSections.empty()) {
            strFault += " (it has ";
            for (size_t i = 0; i < otherSections.size(); ++i) {
                strFault += (i == 0 ? "" : ", ") + otherSections[i];
            }
            strFault += ")";
        }
        strFault += ". The keys must be under a line that reads " + strSection + ", spelt so.";
        form.faults = {strFault};
    }
    return form;
}
