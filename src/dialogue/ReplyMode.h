#pragma once
// How long the command exchange waits for a reply: the first-byte and next-byte time-outs of
// each mode are set on the exchange object.

enum ReplyMode : int {
    ReplyModeNormal = 0,   // commands such as the serial-parameter command
    ReplyModeSlow = 1,     // "CK\n" after a change of serial parameters
    ReplyModeWakeup = 2,   // the wake-up banner after a line break
};
