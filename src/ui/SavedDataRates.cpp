/*
 * Builds a list of rates from the saved data files and retries a silent instrument at them.
 * ConnectAtSavedDataRates takes the list from SavedDataRates, drops the rate already tried and
 * connects at the others in order, stopping at the first answer. The connection object carries the
 * result: its settings are changed for each trial and put back only when none succeeds.
 */
#include "ui/SavedDataRates.h"

#include <algorithm>

#include "session/CFirmliftApp.h"
#include "dialogue/CInstrumentConnection.h"
#include "session/CQuorvaFile.h"
#include "engine/EnginePort.h"
#include "engine/SavedDataOwner.h"
#include "engine/TemporaryFileStore.h"
#include "identification/TemporaryFilePaths.h"
#include "session/CRuntime.h"

namespace {

// "115200 baud was", "115200 and 9600 baud were".
std::string RatesTried(const std::vector<int32_t>& rates)
{
    // Three rates read "115200, 57600 and 9600 baud were".
    std::string strList;
    for (size_t i = 0; i < rates.size(); ++i) {
        if (i > 0) strList += i + 1 == rates.size() ? " and " : ", ";
        strList += std::to_string(rates[i]);
    }
    return strList + (rates.size() == 1 ? " baud was" : " baud were");
}

} // namespace

std::vector<int32_t> SavedDataRates()
{
    std::vector<int32_t> rates;
    if (CFirmliftApp::Current() == nullptr) return rates;
    CFirmliftApp& app = TheApp();
    // The paths are set by the configuration run; before it they are the same ones.
    if (app.m_strCalFilePath.empty()) {
        if (!CRuntime::HasPlatform()) return rates;
        SetTemporaryFilePaths(app);
    }
    // Set by a file's existence alone, so a file with no usable recorded rate still leads to the
    // base rate being tried.
    bool bKept = false;
    for (const std::string* pPath : {&app.m_strCalFilePath, &app.m_strXformFilePath}) {
        CQuorvaFile probe;
        if (pPath->empty() || !TemporaryFileExists(probe, *pPath)) continue;
        bKept = true;
        const int32_t nRate = ReadSavedDataOwner(*pPath).nBaudRate;
        // Two files that both record 115200 add it once; zero or a negative rate is passed over.
        if (nRate > 0 && std::find(rates.begin(), rates.end(), nRate) == rates.end()) rates.push_back(nRate);
    }
    // The download leaves the instrument at the engine's base rate; the new firmware (or the boot
    // code, when the download was cut off) starts there.
    if (bKept && std::find(rates.begin(), rates.end(), kEngineBaseRate) == rates.end()) rates.push_back(kEngineBaseRate);
    return rates;
}

std::string ConnectAtSavedDataRates(CInstrumentConnection& connection)
{
    if (connection.IsConnected() || connection.HasOpenFailed()) return std::string();
    const SerialSettings chosen = connection.GetSettings();
    std::vector<int32_t> rates = SavedDataRates();
    // When the chosen rate was the only one listed, nothing is left to try and the text stays
    // empty.
    rates.erase(std::remove(rates.begin(), rates.end(), chosen.nBaudRate), rates.end());
    if (rates.empty()) return std::string();

    const std::string strWhy = "Saved data of an interrupted upgrade are kept, so " + RatesTried(rates) + " tried too: ";
    for (const int32_t nRate : rates) {
        SerialSettings trial = chosen;
        trial.nBaudRate = nRate;
        connection.SetSettings(trial);
        if (connection.Connect()) return strWhy + "the ADCP answered at " + std::to_string(nRate) + " baud.";
    }
    // Without this the connection would keep the last trial rate instead of the user's choice.
    connection.SetSettings(chosen);
    return strWhy + "no answer there either.";
}
