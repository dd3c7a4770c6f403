/*
 * Searches a text for each known spelling, case-sensitively and at any position.
 */
#include "dialogue/MakerName.h"

#include <algorithm>
#include <iterator>

bool NamesMaker(std::string_view text)
{
    return std::any_of(std::begin(kMakerNames), std::end(kMakerNames),
                       [text](std::string_view name) { return text.find(name) != std::string_view::npos; });
}
