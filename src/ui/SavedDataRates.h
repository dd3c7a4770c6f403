#pragma once
// Where to look for the instrument of an interrupted upgrade. Such an instrument often answers
// neither at the rate the user connected at before nor at the one chosen now: it keeps the
// upgrade rate it was told to keep on the configuration page (recorded with the saved data),
// or 9600 baud, where the download makes it keep its rate. While saved data of an upgrade are
// kept, a connect that finds nothing tries those rates too before it gives up.

#include <cstdint>
#include <string>
#include <vector>

class CInstrumentConnection;

// The rates to try while saved data are kept (the calibration backup or the matrix file): the
// rate recorded with each, then 9600; each once. Empty when no saved data are kept.
std::vector<int32_t> SavedDataRates();

// After a Connect that found nothing on a port that opened: tries each rate of SavedDataRates
// other than the one just tried, at the same port, parity and stop bits, until the instrument
// answers. The connection then stands at the rate that answered, or, when none did, at the
// settings it had. Returns the lines for the page's message box about what was tried (empty
// when nothing was).
std::string ConnectAtSavedDataRates(CInstrumentConnection& connection);
