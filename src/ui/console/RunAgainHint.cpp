#include "ui/console/RunAgainHint.h"

#include <algorithm>
#include <cctype>

#include "ui/console/MatchWord.h"

namespace {

// The ways the engine's messages tell the user to start the program again (compared without
// regard to case).
constexpr const char* kRunAgainPhrases[] = {
    "run firmlift again", "run program again", "run utility again", "re-running this utility", "restart the program",
};

// Where the download leaves the instrument: it keeps 9600 baud until the restore moves it.
constexpr int32_t kDownloadRate = 9600;

} // namespace

std::string RunAgainHint(const std::string& strText, int32_t nUpgradeRate)
{
    const std::string strLower = LowerCase(strText);
    const bool bRunAgain = std::any_of(std::begin(kRunAgainPhrases), std::end(kRunAgainPhrases),
                                       [&](const char* psz) { return strLower.find(psz) != std::string::npos; });
    if (!bRunAgain) return std::string();
    const bool bTwoRates = nUpgradeRate > 0 && nUpgradeRate != kDownloadRate;
    const std::string strRates = bTwoRates ? std::to_string(nUpgradeRate) +
                                                 " baud (the upgrade rate it was told to keep) or at " +
                                                 std::to_string(kDownloadRate) + " baud"
                                           : std::to_string(kDownloadRate) + " baud";
    return "At the next run the ADCP may answer at " + strRates +
           ". While the saved data of this upgrade are kept, connect tries " + (bTwoRates ? "these rates" : "that rate") +
           " too; when it finds nothing, type detect.";
}
