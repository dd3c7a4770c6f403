#pragma once
// The end of a run as far as the instrument's serial settings go: where it answers now, for the
// user, the session log and the run's record (the machine-readable result).
//
// After a completed upgrade that took saved data of an earlier run the user is told where the
// instrument answers: at its settings before the upgrade ("The ADCP answers at 9600 baud, no
// parity, one stop bit, as before the upgrade."), or, when the saved data do not record usable
// settings, where this run found it, that the earlier settings could not be told and how to
// change them. A restore that failed has said so itself. Every run notes the final settings
// in the session log (kind "settings") and in m_runRecord.
//
// False when the instrument does not end where it is to: the restore failed, or after saved
// data of an earlier run it answers at other settings than those before the upgrade. A
// completed run has then not completed plainly.

#include "app/RestoreSerialParameters.h"
#include "engine/SettingsBeforeUpgrade.h"

bool ReportFinalSettings(const SettingsRestore& restore, const SettingsBeforeUpgrade& before);
