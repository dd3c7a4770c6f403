#include "ui/StageText.h"

namespace {

constexpr uint64_t kMsPerSecond = 1000;
// The elapsed time taken into the estimate at most (some 49 days): elapsed times the bytes left
// then stays within 64 bits.
constexpr uint64_t kMaxEstimatedMs = 0xFFFFFFFFu;

} // namespace

const char* StageTitle(RunStage eStage)
{
    switch (eStage) {
    case STAGE_CONNECT: return "Connecting to the ADCP";
    case STAGE_IDENTIFY: return "Reading the ADCP's configuration";
    case STAGE_BACKUP: return "Saving the calibration";
    case STAGE_DOWNLOAD: return "Loading the firmware";
    case STAGE_RESTORE: return "Writing the calibration back";
    case STAGE_VERIFY: return "Reading back the firmware and the calibration";
    case STAGE_SETTINGS: return "Setting the ADCP back to its serial settings";
    }
    return "Working";
}

std::string StageLine(const std::string& strName, uint64_t nElapsedMs)
{
    return strName + " ... " + std::to_string(nElapsedMs / kMsPerSecond) + " s";
}

std::string DownloadCannotStopText(uint64_t nElapsedMs, uint32_t nSent, uint32_t nTotal)
{
    std::string strText = "The upgrade cannot be stopped now: a download cut off halfway leaves the ADCP without "
                          "firmware. It ends by itself";
    if (nSent > 0 && nSent <= nTotal) {
        // The rest at the pace so far, rounded up to whole seconds.
        const uint64_t nElapsed = nElapsedMs < kMaxEstimatedMs ? nElapsedMs : kMaxEstimatedMs;
        const uint64_t nRestMs = nElapsed * (nTotal - nSent) / nSent;
        strText += " in about " + std::to_string((nRestMs + kMsPerSecond - 1) / kMsPerSecond) + " s";
    }
    return strText + ".";
}
