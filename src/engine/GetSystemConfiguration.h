#pragma once
// Identifies the connected instrument and decides whether the firmware named in the setup file
// may be loaded into it: the heart of the configuration page's Next (RunSystemConfiguration).
//
// It first sets the two temporary-file paths and prepares m_serial at the session's settings
// (9600 when the instrument was found in its boot firmware), then wakes the instrument with a
// break, recognises the boot firmware by its answer to a probe, otherwise lists the system
// configuration with "PS0", refuses the reserved reference units and any instrument the
// compatibility matrix or its family's rules do not allow, records in the session what the
// upgrade has to do, and for families of kind 1 captures the transformation matrix.
//
// The work flags the family rules set (both backups, the closing "AF" sequence, the compass
// check) start cleared on every run, so that an instrument identified on an earlier pass does
// not leave its needs to the next one. m_bLoadBootCode keeps what the setup file asked for.
//
// The boot firmware is recognised only by its own answer to the probe: an "X" with nothing
// around it but line ends and the prompt. An application firmware banner names the maker in
// either spelling ("Quorva", "QUORVA") and is never probed.
//
// Returns the empty text on success, otherwise the message to show; m_serial is closed in
// either case. With a message, *pnExitStatus (when given) tells what kind of end it is:
// EXIT_REFUSED when the instrument may not take this firmware (a reference unit, an
// incompatible or unknown family), EXIT_FAILED when it could not be read at all,
// EXIT_CANCELLED when the user asked to quit while the run waited for the instrument (the
// waits end early then, so nothing read after the request is judged, and nothing more is sent).

// pBefore (may be null): the settings before the upgrade, passed to the matrix capture
// (CaptureTransformMatrix.h).

#include <string>

#include "engine/SettingsBeforeUpgrade.h"

std::string GetSystemConfiguration(int* pnExitStatus = nullptr, SettingsBeforeUpgrade* pBefore = nullptr);
