/*
 * Shortens or zeroes a scenario's basic delays; commandDelays, lateAnswers and nSleepAfterMs keep
 * their values.
 */
#include "sim/SimOptions.h"

void SimUseFastTiming(SimOptions& options)
{
    options.nReplyDelayMs = 2;
    options.nWakeDelayMs = 50;
    options.bWireTime = false;
    options.nKeepWriteMs = 0;
    options.nNvramWriteMs = 0;
    options.nLoaderEraseMs = 0;
    options.nRecordProgramMs = 0;
}
