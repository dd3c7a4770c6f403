#include "engine/VersionText.h"

#include <cstdio>

std::string VersionText(unsigned nMajor, unsigned nMinor)
{
    char sz[24];
    std::snprintf(sz, sizeof sz, "%u.%02u", nMajor, nMinor);
    return sz;
}
