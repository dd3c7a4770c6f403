#pragma once
// The run's hold on its folder of saved data (the platform's temporary directory: the default,
// --temp-dir, or a port's own folder in a run of several ports), taken by each front end before
// the run looks at any saved file and kept until the process ends.

#include <string>

class CSavedDataFolderLock;

// Takes the folder's lock into lock, which holds it for its lifetime. When another run holds
// the folder, the system gives no lock there, or the folder takes no new file (read-only), shows
// why and ends the process with EXIT_BAD_SETUP: no port has been opened and nothing sent.
// strPort: the port the run upgrades, empty when it is chosen later (the wizard).
void HoldSavedDataFolder(CSavedDataFolderLock& lock, const std::string& strPort);
