#include "ui/console/RunAgainHint.h"

#include <algorithm>
#include <cctype>

#include "engine/EnginePort.h"
#include "ui/console/MatchWord.h"

namespace {

// The ways the engine's messages tell the user to start the program again (compared without
// regard to case).
constexpr const char* kRunAgainPhrases[] = {
    "run firmlift again", "run program again", "run utility again", "re-running this utility", "restart the program",
};

} // namespace

std::string RunAgainHint(const std::string& strText, int32_t nUpgradeRate)
{
    const std::string strLower = LowerCase(strText);
    const bool bRunAgain = std::any_of(std::begin(kRunAgainPhrases), std::end(kRunAgainPhrases),
                                       [&](const char* psz) { return strLower.find(psz) != std::string::npos; });
    if (!bRunAgain) return std::string();
    // The download leaves the instrument at the engine's base rate until the restore moves it.
    const bool bTwoRates = nUpgradeRate > 0 && nUpgradeRate != kEngineBaseRate;
    const std::string strRates = bTwoRates ? std::to_string(nUpgradeRate) +
                                                 " baud (the upgrade rate it was told to keep) or at " +
                                                 std::to_string(kEngineBaseRate) + " baud"
                                           : std::to_string(kEngineBaseRate) + " baud";
    return "At the next run the ADCP may answer at " + strRates +
           ". While the saved data of this upgrade are kept, connect tries " + (bTwoRates ? "these rates" : "that rate") +
           " too; when it finds nothing, type detect.";
}
