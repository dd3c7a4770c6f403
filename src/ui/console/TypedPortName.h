#pragma once
// A serial port typed by name (the connection page's "port PATH", the --port option), checked
// and made the name the connection keeps.

#include <string>

// True with the name in strPort when the typed name can be a serial port; strMessage is then
// empty, or tells that a long path was taken as the device it leads to. False with the reason
// in strMessage when it cannot be a serial port, or when even the device it leads to has a
// longer name than the command channel keeps.
bool TakeTypedPort(const std::string& strTyped, std::string& strPort, std::string& strMessage);
