#pragma once
// The maker's name as the application firmware's wake-up banner carries it. Firmware versions
// differ in how they write it ("Quorva" or "QUORVA"); the boot firmware's report never names
// the maker, which is how the two are told apart.

#include <string_view>

inline constexpr std::string_view kMakerNames[] = {"Quorva", "QUORVA"};

// True when the text names the maker in either spelling.
bool NamesMaker(std::string_view text);
