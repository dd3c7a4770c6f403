#pragma once
// What one run did that the session state does not keep otherwise, for a front end that
// reports it afterwards (the machine-readable result): what the read-back found equal to what
// was saved, whether the firmware was loaded, and where saved data were moved aside. The
// upgrade fills it as it goes; nothing in the logic decides anything from it.

#include <string>
#include <vector>

#include "session/AnsweredSettings.h"

// Whether the instrument ends a run at the settings it had before the upgrade.
enum SettingsBeforeComparison : int {
    SETTINGS_BEFORE_NOT_TOLD,   // those settings are not known (saved data of an older version)
    SETTINGS_BEFORE_SAME,
    SETTINGS_BEFORE_OTHER,
};

struct RunRecord {
    // The whole image was downloaded in this run (not kept because it was up to date already,
    // nor cut off).
    bool bFirmwareLoaded = false;
    // The instrument ran the target version already and the user chose not to load it again:
    // nothing was downloaded, only the saved calibration was written back and read back.
    bool bFirmwareKept = false;
    // The read-back after the restore agreed with everything that was saved. Only then are the
    // fields below filled: the firmware version read back, the parameter blocks compared (by
    // their names in the NVRAM block table) and whether the matrix was compared.
    bool bVerified = false;
    std::string strFirmwareAfter;
    std::vector<std::string> verifiedBlocks;
    bool bMatrixVerified = false;
    // Saved data moved aside during this run (declined, unusable, another instrument's): where
    // each file is kept now.
    std::vector<std::string> setAsidePaths;
    // The calibration archive's entries written during this run, each as the path it lies at.
    std::vector<std::string> archiveEntries;
    // Saved data of an earlier run were taken: the application firmware's version before that
    // run and the serial number they were saved from, as their owner file records them (empty,
    // -1: not recorded). The instrument may have neither to tell any more (boot firmware).
    std::string strFirmwareBeforeFirstRun;
    int32_t nSerialOfSavedData = -1;
    // Where the instrument answers at the end of the run, after the restore of its settings
    // (port empty: it never answered), and how that compares with its settings before the
    // upgrade.
    AnsweredSettings finalSettings;
    SettingsBeforeComparison eFinalAsBefore = SETTINGS_BEFORE_NOT_TOLD;
    // Where this run's session log is written (empty: no log), for the wizard's last page.
    std::string strSessionLogPath;
};
