#pragma once
// What the setup file gave the session, into the current session log (when there is one):
// the target unit and firmware version, the boot-code version, the image with its SHA-256
// (exactly which file was loaded), the rate and the reply time-out. The engineering access
// word is never written; it becomes a secret word of the log, masked wherever it would appear.

class CFirmliftApp;

void NoteSetupInSessionLog(const CFirmliftApp& app);
