#pragma once
// The program's start-up sequence: reads the setup file into the session and checks it and the
// firmware image it names, and that the calibration archive's folder takes files (a fault shows its message and ends the process with EXIT_BAD_SETUP
// before any port is opened), composes the title, builds the wizard with its pages (the export
// notice only for the controlled target families), runs it through the front end, brings the
// instrument back to the settings the user connected at, and closes the port. The current CFirmliftApp holds the session. Returns the exit status
// of the process (an ExitStatus): EXIT_COMPLETED only when the upgrade ran to its end with the
// calibration read back equal, otherwise EXIT_CANCELLED when the wizard was cancelled and
// EXIT_FAILED when it was finished without a completed upgrade.

class CWizardFrontEnd;

int InitInstance(CWizardFrontEnd& frontEnd);
