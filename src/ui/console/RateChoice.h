#pragma once
// The rate lists on the terminal: the rates a list shows, the one selected marked, and a typed
// rate taken only when the list shows it.

#include <string>

// "115200 57600 ... 1200" with the selected entry in brackets; an index the list does not show
// marks none.
std::string RateListText(int nSelection);

// The list index of a typed rate, or -1 when the list does not show it.
int RateChoiceIndex(const std::string& strTyped);

// The short message for a rate the list does not show.
std::string RateRefusal(const std::string& strTyped);
