#pragma once
// Where the instrument last answered on its port in this run: the port and the line settings
// at which its wake-up report came back, or at which it confirmed a change of settings. Every
// part of the program that finds the instrument or moves it notes them (the connection page,
// the detection, the upgrade baud-rate selection, the upgrade page), so that the restore after
// the wizard starts from settings the instrument really used, never from settings that were
// only chosen in a list.

#include <cstdint>
#include <string>

struct AnsweredSettings {
    std::string strPort;      // empty: the instrument has not answered in this run
    int32_t nBaudRate = 0;
    int32_t nParity = 0;      // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int32_t nStopBits = 0;    // 0 one, 2 two

    bool IsKnown() const { return !strPort.empty(); }
    bool operator==(const AnsweredSettings&) const = default;
};
