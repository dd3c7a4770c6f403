/*
 * Parses the scenario arguments into options and builds the CSimInstrument from them; a parse
 * failure returns null with nothing created.
 */
#include "sim/CSimServerModel.h"

#include "sim/CSimInstrument.h"
#include "sim/SimArguments.h"

std::unique_ptr<CSimServerModel> CreateSimModelFromArguments(const std::vector<std::string>& args, CClock& clock,
                                                             std::string& strError)
{
    SimOptions options;
    if (!ParseSimArguments(args, options, strError)) return nullptr;
    return CSimInstrument::Create(clock, options, strError);
}
