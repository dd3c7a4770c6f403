#include "ui/ConnectNextStep.h"

#include "dialogue/CInstrumentConnection.h"
#include "dialogue/ResponseStatus.h"
#include "platform/DeviceHolders.h"
#include "platform/SystemError.h"

const NextStepWords kWizardNextStepWords = {
    "click Connect again",
    "click Auto Detect",
    "Choose a port from the list, or check the name typed.",
    "Cycle the ADCP's power and click Connect again, or click Auto Detect.",
};

const NextStepWords kBatchNextStepWords = {
    "run again",
    "run again with --detect",
    "Run firmlift --list-ports to see the ports there are.",
    "Cycle the ADCP's power and run again, or run again with --detect.",
};

namespace {

// Replies that came but are not the instrument's at these settings: another rate, parity or
// stop bits garble them; an error message or the boot firmware is an answer of its own.
bool IsGarbledReply(int nResult)
{
    return nResult == RESPONSE_NOT_PRINTABLE || nResult == RESPONSE_NO_PROMPT || nResult == RESPONSE_TOO_LONG ||
           nResult == RESPONSE_NO_BANNER;
}

std::string DetectStep(const NextStepWords& words)
{
    return std::string("If its rate, parity or stop bits are not known, ") + words.pszDetect + ".";
}

} // namespace

std::string ConnectNextStep(const CInstrumentConnection& connection, const NextStepWords& words)
{
    if (connection.IsConnected()) return std::string();
    const std::string& strPort = connection.GetSettings().strPort;

    // 1. The port would not open: no device of that name, or one held for another program.
    if (connection.HasOpenFailed()) {
        const uint32_t dwError = connection.OpenError();
        if (IsNoSuchDeviceError(dwError)) return std::string("No device has that name. ") + words.pszListPorts;
        if (!IsDeviceInUseError(dwError)) return std::string();
        const std::string strHolders = DeviceHoldersText(DeviceHolders(strPort));
        return "Another program holds the port for itself" +
               (strHolders.empty() ? std::string(", most likely another run of Firmlift") : ": " + strHolders) +
               ". One program at a time can use a port: let that one end (another Firmlift's session log "
               "names its port and its last step), or close it, then " +
               words.pszConnectAgain + ".";
    }

    // 2. The port opened, but another program has it open as well and takes the replies.
    const int nResult = connection.GetResultCode();
    if (nResult != RESPONSE_MISSING && !IsGarbledReply(nResult)) return std::string();
    const std::string strHolders = DeviceHoldersText(DeviceHolders(strPort));
    if (!strHolders.empty()) {
        return "The port is open in another program as well: " + strHolders +
               ". It takes the ADCP's replies: close it, then " + words.pszConnectAgain + ".";
    }

    // 3. Silence: power and cable first, then the line settings; garbled replies: the settings.
    if (nResult == RESPONSE_MISSING) {
        return "Check that the ADCP has power and that its cable is in " + strPort + ", then " +
               words.pszConnectAgain + ".\n" + DetectStep(words);
    }
    return "Something answered, but not as the ADCP does at these settings: it may be set to another rate, "
           "parity or stop bits.\n" +
           DetectStep(words);
}
