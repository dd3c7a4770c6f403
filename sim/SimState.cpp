/*
 * Maps each mode to fixed text; a value outside the enumerators passes the switch and gives
 * "unknown".
 */
#include "sim/SimState.h"

const char* SimModeName(SimMode eMode)
{
    switch (eMode) {
    case MODE_APPLICATION: return "application";
    case MODE_ENGINEERING: return "engineering";
    case MODE_ENGINEERING_SUB: return "engineering-sub";
    case MODE_BOOT_CODE: return "boot-code";
    case MODE_LOADER: return "loader";
    case MODE_ASLEEP: return "asleep";
    }
    return "unknown";
}
