/*
 * Lists and looks up the first kVisibleRates entries of kRateTable, so an index found here is also
 * the one to mark.
 */
#include "ui/console/RateChoice.h"

#include "ui/RateTable.h"

std::string RateListText(int nSelection)
{
    std::string strText;
    for (int i = 0; i < kVisibleRates; ++i) {
        if (!strText.empty()) strText += ' ';
        const std::string strRate = std::to_string(kRateTable[i]);
        strText += i == nSelection ? "[" + strRate + "]" : strRate;
    }
    return strText;
}

int RateChoiceIndex(const std::string& strTyped)
{
    for (int i = 0; i < kVisibleRates; ++i) {
        // Compared as text: "09600" does not match 9600.
        if (strTyped == std::to_string(kRateTable[i])) return i;
    }
    return -1;
}

std::string RateRefusal(const std::string& strTyped)
{
    // No entry has index -1, so none is bracketed.
    return "\"" + strTyped + "\" is not in the list; choose one of " + RateListText(-1) + ".";
}
