// What a cancelled run says it changed, in both wizards: the terminal prints it, the native
// wizard shows it in a box.

#include <gtest/gtest.h>

#include "ui/CancelSummary.h"

// Feeds CancelSummaryText a table of cancelled runs and compares each text as a whole, line breaks
// included. The rows go from a run that never connected, through runs whose serial settings
// stayed, moved and returned, or moved and stayed, to one whose download had begun. That last row
// shows the download taking precedence: its rate was left raised too, yet the text speaks only of
// firmware and calibration. The list of saved files, where there is one, ends the text in each
// case.
TEST(CancelSummary, SaysWhatWasAndWasNotChanged)
{
    const SerialSettings connected{"/dev/ttyUSB0", 9600, 0, 8, 0};
    // Has the port, rate and codes of `connected` but no data bits, so the rows using it for both
    // answers count as nothing moved.
    const AnsweredSettings atConnected{"/dev/ttyUSB0", 9600, 0, 0};
    const AnsweredSettings atUpgradeRate{"/dev/ttyUSB0", 115200, 0, 0};
    const std::string strFiles = "The saved data are kept in:\n    /tmp/quorva_flash.tmp\n";
    const struct {
        const char* pszWhat;
        // Filled by position: the two answered settings are the upgrade's, then the last. 9600,
        // 115200, 9600 reads "has been set back"; 9600, 115200, 115200 reads "It is left at".
        CancelledRun run;
        const char* pszExpected;
    } cases[] = {
        {"never connected", {false, {}, {}, {}, false, ""}, "Cancelled: nothing was changed in the instrument.\n"},
        {"connected, nothing moved", {true, connected, atConnected, atConnected, false, ""},
         "Cancelled: nothing was changed in the instrument.\n"},
        {"data of an earlier upgrade kept", {true, connected, atConnected, atConnected, false, strFiles},
         "Cancelled: nothing was changed in the instrument.\n"
         "The saved data are kept in:\n    /tmp/quorva_flash.tmp\n"},
        // The upgrade rate was chosen, then the restore after the wizard set it back.
        {"rate raised and set back", {true, connected, atUpgradeRate, atConnected, false, ""},
         "Cancelled: nothing was changed in the instrument's firmware or calibration.\n"
         "It was moved to other serial settings for the upgrade (/dev/ttyUSB0, 115200 baud, no parity, one stop "
         "bit) and has been set back to those it was connected at (/dev/ttyUSB0, 9600 baud, no parity, one stop "
         "bit).\n"},
        // The run ended where no restore follows, or the restore failed.
        {"rate raised and left", {true, connected, atUpgradeRate, atUpgradeRate, false, strFiles},
         "Cancelled: nothing was changed in the instrument's firmware or calibration.\n"
         "It is left at the serial settings where it last answered (/dev/ttyUSB0, 115200 baud, no parity, one stop "
         "bit), not at those it was connected at (/dev/ttyUSB0, 9600 baud, no parity, one stop bit).\n"
         "The saved data are kept in:\n    /tmp/quorva_flash.tmp\n"},
        {"download begun", {true, connected, atUpgradeRate, atUpgradeRate, true, strFiles},
         "Cancelled after the firmware download began: the instrument may run the new firmware without all of its "
         "saved calibration written back. To finish the upgrade, cycle its power, run Firmlift again and answer y "
         "when it offers the saved data.\n"
         "The saved data are kept in:\n    /tmp/quorva_flash.tmp\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(CancelSummaryText(c.run), c.pszExpected) << c.pszWhat;
}
