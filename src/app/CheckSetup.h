#pragma once
// The start-up check of what setup.ini gives the session, run after the setup file has been
// read and before any port is opened: the setup file is there, its values are ones the program
// can use, and the firmware image it names is good from its first line to its end record.
// A value the program would otherwise quietly replace (a version that is not two numbers, a
// rate the instrument cannot take) is reported rather than used, so that an upgrade never
// starts on a setup or an image it would have to give up on half way.

#include <string>

class CFirmliftApp;

// Empty when the session can go on; otherwise the message for the user, naming the setup file
// or the image and every fault found (a missing setup file is reported alone).
std::string CheckSetup(const CFirmliftApp& app);
