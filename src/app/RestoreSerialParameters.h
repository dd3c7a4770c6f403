#pragma once
// The restore after the wizard: when the instrument last answered at settings other than those
// at which the user connected (the upgrade baud-rate selection and the upgrade move it), it is
// brought back to them and sent the session's closing command.

#include "dialogue/SerialSettings.h"
#include "engine/SettingsBeforeUpgrade.h"

class CInstrumentConnection;

// What the restore left.
struct SettingsRestore {
    // Back at the target, or nothing needed doing.
    bool bRestored = true;
    // The settings the instrument was to be brought back to: those before the upgrade after a
    // completed upgrade that took saved data of an earlier run, otherwise the connected ones.
    SerialSettings target;
    // Where the instrument answers now (its last answer in this run when nothing was sent);
    // bFinalKnown is false when it never answered in this run.
    bool bFinalKnown = false;
    SerialSettings final;
};

// Runs only when the connection ended connected at least once and the instrument last answered
// (TheApp().m_answered) on that port at another rate, parity or stop bits; nothing is ever
// sent to a port the user did not connect on, nor to the instrument at settings that were only
// chosen in a list. Then: wake the instrument where it last answered with a break (its banner
// counts, also one with an error line; a reply without the maker's name does not), send the
// serial-parameter command for the connected settings ("B%c\r" when the boot firmware
// answered then), reopen at those settings and send "CK\n"; when that is acknowledged, open
// m_serial there and send the closing command. Uses a command exchange of its own with the
// default reply time-outs. m_serial is left open at the connected settings when the closing
// command was sent (the start-up closes it).
//
// True when the instrument is back at the connected settings, or nothing needed doing. False
// when it stays elsewhere: the user is then told (ShowError) the port, rate, parity and stop
// bits it now has and how to change them, and nothing more is sent.
bool RestoreSerialParameters(const CInstrumentConnection& connection);

// The same, with the settings before the upgrade: after an upgrade that completed with saved
// data of an earlier run whose owner file recorded them (before.eSource SETTINGS_SAVED_DATA),
// the instrument is brought to those instead of the connected settings, on the connected port:
// the connection of this run found it where the interrupted run left it. The boot firmware's
// form of the command is used only while the instrument may still run it (the upgrade did not
// complete).
SettingsRestore RestoreSettingsBeforeUpgrade(const CInstrumentConnection& connection,
                                             const SettingsBeforeUpgrade& before);
