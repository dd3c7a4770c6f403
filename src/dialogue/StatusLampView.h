#pragma once
// What the connection page's lamp and status line show.

#include <string>

enum LampColour : int {
    LampGrey = 0,     // an operation is running (the page's controls are disabled)
    LampRed = 1,      // not connected, or connected to what the levels count as a failure
    LampGreen = 2,    // connected
    LampYellow = 3,   // connected, with boot firmware or an error reply the levels mark
};

struct StatusLampView {
    LampColour eLamp = LampGrey;
    std::string strStatusLine;

    bool operator==(const StatusLampView&) const = default;
};
