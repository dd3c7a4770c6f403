/*
 * Carries one outcome to up to three places: the run's record, the session log and, after some
 * runs, the user. CompareWithBefore sets the settings the restore ended at against those before
 * the upgrade, and its verdict steers the record, the log wording and the user's message. The
 * restore has to come first, because its SettingsRestore is taken here as it stands.
 */
#include "app/ReportFinalSettings.h"

#include <string>

#include "app/CSessionLog.h"
#include "dialogue/SerialSettingsText.h"
#include "session/CFirmliftApp.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

constexpr const char* kAnswersAt = "The ADCP answers at ";
constexpr const char* kAsBefore = ", as before the upgrade.";
constexpr const char* kWhereFound = ", where this run found it.\n";
constexpr const char* kNotRecorded =
    "The serial settings it had before the interrupted upgrade could not be told: its saved data do not record "
    "them (an earlier version of Firmlift saved them, or they came from the calibration archive, which keeps no "
    "serial settings).";
constexpr const char* kUnusable =
    "The serial settings it had before the interrupted upgrade could not be told: those recorded with its saved "
    "data are not settings the ADCP can take.";
constexpr const char* kSetItThere =
    "\nShould the instrument it reports to use other settings, connect Firmlift to the ADCP at these, choose "
    "those on the connection page while connected (the ADCP is moved there and keeps them), then cancel.";

// Compares rate, parity and stop bits but not the port. 9600 before and 115200 now gives
// SETTINGS_BEFORE_OTHER; with no final answer, or an origin that records no settings, the verdict
// is NOT_TOLD.
SettingsBeforeComparison CompareWithBefore(const SettingsRestore& restore, const SettingsBeforeUpgrade& before)
{
    const bool bTold = before.eSource == SETTINGS_SAVED_DATA || (before.eSource == SETTINGS_THIS_RUN && before.line.IsKnown());
    if (!bTold || !restore.bFinalKnown) return SETTINGS_BEFORE_NOT_TOLD;
    const LineSettings final{restore.final.nBaudRate, restore.final.nParity, restore.final.nStopBits};
    return final == before.line ? SETTINGS_BEFORE_SAME : SETTINGS_BEFORE_OTHER;
}

std::string ComparisonWords(SettingsBeforeComparison eComparison)
{
    switch (eComparison) {
    case SETTINGS_BEFORE_SAME: return "as before the upgrade";
    case SETTINGS_BEFORE_OTHER: return "not the settings it had before the upgrade";
    case SETTINGS_BEFORE_NOT_TOLD: break;
    }
    return "its settings before the upgrade are not known";
}

} // namespace

bool ReportFinalSettings(const SettingsRestore& restore, const SettingsBeforeUpgrade& before)
{
    CFirmliftApp& app = TheApp();
    const SettingsBeforeComparison eComparison = CompareWithBefore(restore, before);

    // 1. The run's record.
    RunRecord& record = app.m_runRecord;
    // The verdict is stored even when it is NOT_TOLD, while finalSettings is filled only when the
    // instrument has answered and otherwise stays as it was.
    record.eFinalAsBefore = eComparison;
    if (restore.bFinalKnown) {
        record.finalSettings = {restore.final.strPort, restore.final.nBaudRate, restore.final.nParity, restore.final.nStopBits};
    }

    // 2. The session log.
    if (CSessionLog* pLog = CSessionLog::Current()) {
        pLog->Note("settings", restore.bFinalKnown ? "the ADCP answers at " + SerialSettingsInWords(restore.final) + " (" +
                                                         ComparisonWords(eComparison) + ")"
                                                   : "the ADCP did not answer in this run");
    }

    // 3. The user, after a completed upgrade with saved data of an earlier run whose settings
    //    the restore has reached. A restore that failed has told where the instrument is.
    if (!app.m_bUpgradeCompleted || !before.FromEarlierRun() || !restore.bRestored || !restore.bFinalKnown) {
        // Without saved data of an earlier run the user gets no message here and the restore alone
        // decides the result. Beyond this point bRestored and bFinalKnown are both true.
        return restore.bRestored;
    }
    CUserInterface& ui = CRuntime::UserInterface();
    const std::string strAt = kAnswersAt + LineSettingsInWords(restore.final);
    if (eComparison == SETTINGS_BEFORE_SAME) {
        ui.ShowInformation(strAt + kAsBefore);
        return true;
    }
    // A restore can succeed and still end elsewhere: a saved rate the instrument has no digit for
    // leaves it at 9600, which differs from the saved one. The run then reports an error and
    // returns false.
    if (before.eSource == SETTINGS_SAVED_DATA) {
        SerialSettings had = restore.final;
        had.nBaudRate = before.line.nBaudRate;
        had.nParity = before.line.nParity;
        had.nStopBits = before.line.nStopBits;
        ui.ShowError(strAt + " on " + restore.final.strPort + ", not at " + LineSettingsInWords(had) +
                     " as before the upgrade." + kSetItThere);
        return false;
    }
    // With the final settings known, SETTINGS_SAVED_DATA compares as SAME or OTHER and has
    // returned above. What is left could not be compared, which does not count as a failure.
    ui.ShowInformation(strAt + " on " + restore.final.strPort + kWhereFound +
                       (before.eSource == SETTINGS_UNUSABLE ? kUnusable : kNotRecorded) + kSetItThere);
    return true;
}
