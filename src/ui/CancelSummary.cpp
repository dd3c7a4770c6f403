#include "ui/CancelSummary.h"

#include "dialogue/SerialSettingsText.h"

namespace {

SerialSettings AsSettings(const AnsweredSettings& answered)
{
    return {answered.strPort, answered.nBaudRate, answered.nParity, 8, answered.nStopBits};
}

// The instrument last answered on the port the user connected on, at other line settings.
bool IsElsewhere(const CancelledRun& run, const AnsweredSettings& answered)
{
    if (!run.bConnected || !answered.IsKnown() || answered.strPort != run.connected.strPort) return false;
    return answered.nBaudRate != run.connected.nBaudRate || answered.nParity != run.connected.nParity ||
           answered.nStopBits != run.connected.nStopBits;
}

} // namespace

std::string CancelSummaryText(const CancelledRun& run)
{
    // 1. Once the download has begun the instrument keeps 9600 baud, wherever it last answered
    //    before; the next run finishes the upgrade from the saved data.
    if (run.bDownloadBegun) {
        return "Cancelled after the firmware download began: the instrument may run the new firmware without all of "
               "its saved calibration written back. To finish the upgrade, cycle its power, run Firmlift again and "
               "answer y when it offers the saved data.\n" +
               run.strKeptFiles;
    }

    // 2. Before it, only the serial settings may have changed: moved for the upgrade, then set
    //    back by the restore after the wizard, or left where the instrument last answered.
    const bool bMoved = IsElsewhere(run, run.answeredAtEnd);
    const bool bLeftElsewhere = IsElsewhere(run, run.answeredNow);
    if (!bMoved && !bLeftElsewhere) return "Cancelled: nothing was changed in the instrument.\n" + run.strKeptFiles;
    std::string strText = "Cancelled: nothing was changed in the instrument's firmware or calibration.\n";
    if (bLeftElsewhere) {
        strText += "It is left at the serial settings where it last answered (" +
                   SerialSettingsInWords(AsSettings(run.answeredNow)) + "), not at those it was connected at (" +
                   SerialSettingsInWords(run.connected) + ").\n";
    } else {
        strText += "It was moved to other serial settings for the upgrade (" +
                   SerialSettingsInWords(AsSettings(run.answeredAtEnd)) +
                   ") and has been set back to those it was connected at (" + SerialSettingsInWords(run.connected) +
                   ").\n";
    }

    // 3. The saved data.
    return strText + run.strKeptFiles;
}
