#include "platform/SystemName.h"

#include <sys/utsname.h>

std::string SystemName()
{
    // uname fills fixed arrays, each ended by a zero byte.
    struct utsname names {};
    if (::uname(&names) != 0) return "an unknown POSIX system (uname failed)";
    return std::string(names.sysname) + " " + names.release + " " + names.version + " " + names.machine;
}
