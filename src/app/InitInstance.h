#pragma once
// The program's start-up sequence: reads the setup file into the session, composes the title,
// builds the wizard with its pages (the export notice only for the controlled target families),
// runs it through the front end, brings the instrument back to the settings the user connected
// at, and closes the port. The current CFirmliftApp holds the session. Returns 0, the exit
// status of the process.

class CWizardFrontEnd;

int InitInstance(CWizardFrontEnd& frontEnd);
