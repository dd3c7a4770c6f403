#pragma once
// The start-up check of what setup.ini gives the session, run after the setup file has been
// read and before any port is opened: the setup file is there, its values are ones the program
// can use, and the firmware image it names is good from its first line to its end record.
// A value the program would otherwise quietly replace (a version that is not two whole numbers
// and one dot, a rate the instrument cannot take, a key misspelt or given twice, a section that
// is not [Setup]) is reported rather than used, so that an upgrade never starts on a setup or an
// image it would have to give up on half way. The check mode and the upgrade both run this one
// check, so what one accepts the other does.

#include <string>

class CFirmliftApp;

// Empty when the session can go on; otherwise the message for the user, naming the setup file
// or the image and every fault found (a missing setup file is reported alone).
std::string CheckSetup(const CFirmliftApp& app);
