/*
 * Finds a rate by exact match: 9600 gives '4', 9601 gives 0.
 */
#include "engine/EngineRates.h"

char EngineRateDigit(int32_t nBaudRate)
{
    for (const EngineRate& rate : kEngineRates) {
        if (rate.nBaudRate == nBaudRate) return rate.cDigit;
    }
    return 0;
}
