#pragma once
// The firmware download: boot-code entry and the stop-and-wait loading of the image.

#include <string>

// Checks the whole image first (nothing reaches the instrument from a bad image), wakes the
// instrument at the session's rate, moves it to 9600 baud and makes it keep that rate, enters
// its boot code, sets the boot code to the session's rate, starts the loader ("%" when the boot
// code is loaded too, "$" otherwise) and sends every record. Returns only when the whole image
// has been accepted; m_serial is then closed and the progress bar hidden. Every failure shows
// its message and ends the program.
//
// The instrument is left at no parity and one stop bit, as the session records from then on.
// A session rate without a boot-code rate code (outside 1200..115200 of the table) runs the
// download at 9600 and becomes 9600: the instrument is left there, kept.
void DownloadFirmware(const std::string& strImagePath);
