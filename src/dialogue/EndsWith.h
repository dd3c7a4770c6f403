#pragma once
// Whether a text ends with another: the boot firmware's banner ending, an unfinished entry's
// suffix, the owner file's suffix.

#include <string_view>

inline bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
