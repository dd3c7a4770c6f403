#pragma once
// The next step after a connection that failed, for its cause: a port name that names no
// device, a port another program holds for itself, a port shared with another program that
// takes the replies, an instrument that stays silent (power, cable, the line settings), and
// replies that are not the instrument's at these settings. A wizard names its buttons; a run
// without a person names its options.

#include <string>

class CInstrumentConnection;

struct NextStepWords {
    const char* pszConnectAgain;   // how to try the same settings again
    const char* pszDetect;         // how to have the settings found
    const char* pszListPorts;      // how to see the ports there are
    const char* pszAfterSavedRates;   // nothing answered at the rates of an interrupted upgrade either
};

// "click Connect again", "click Auto Detect", the port list on the page.
extern const NextStepWords kWizardNextStepWords;
// "run again", "run again with --detect", firmlift --list-ports.
extern const NextStepWords kBatchNextStepWords;

// Empty when connected, or when the cause has no step to name (an error reply of the
// instrument's own, a port refused for another reason, whose system text says it all).
std::string ConnectNextStep(const CInstrumentConnection& connection, const NextStepWords& words);
