// The next step a failed connection ends with, for each cause, in the wizard's words and in
// those of a run without a person: a port name that names no device, a port another program
// holds, a silent instrument, an instrument at other line settings. All in virtual time on the
// simulated line.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "dialogue/ConnectionFixture.h"
#include "ui/ConnectNextStep.h"

namespace {

class ConnectNextStepTest : public ConnectionFixture {};

enum Instrument { INSTRUMENT_NONE, INSTRUMENT_AT_9600 };

// The system's codes for a failed open: no such device, a device another program holds, and
// a refusal of another kind.
#ifdef _WIN32
constexpr uint32_t kNoSuchDevice = 2;     // ERROR_FILE_NOT_FOUND
constexpr uint32_t kDeviceInUse = 5;      // ERROR_ACCESS_DENIED: a COM port opens for one program
constexpr uint32_t kOtherRefusal = 31;    // ERROR_GEN_FAILURE
#else
constexpr uint32_t kNoSuchDevice = ENOENT;
constexpr uint32_t kDeviceInUse = EBUSY;
constexpr uint32_t kOtherRefusal = EACCES;
#endif

} // namespace

TEST_F(ConnectNextStepTest, EachCauseEndsWithItsNextStep)
{
    const struct {
        const char* pszWhat;
        Instrument eInstrument;
        uint32_t dwOpenError;   // 0: the port opens
        std::string strWizard;
        std::string strBatch;
    } cases[] = {
        {"connected: nothing to add", INSTRUMENT_AT_9600, 0, "", ""},
        {"no such device", INSTRUMENT_AT_9600, kNoSuchDevice,
         "No device has that name. Choose a port from the list, or check the name typed.",
         "No device has that name. Run firmlift --list-ports to see the ports there are."},
        {"a port held for another program (another run)", INSTRUMENT_AT_9600, kDeviceInUse,
         "Another program holds the port for itself, most likely another run of Firmlift. One program at a time can "
         "use a port: let that one end (another Firmlift's session log names its port and its last step), or close "
         "it, then click Connect again.",
         "Another program holds the port for itself, most likely another run of Firmlift. One program at a time can "
         "use a port: let that one end (another Firmlift's session log names its port and its last step), or close "
         "it, then run again."},
        {"a port refused for another reason: the system's text says it all", INSTRUMENT_AT_9600, kOtherRefusal, "", ""},
        {"silence: power and cable, then the settings", INSTRUMENT_NONE, 0,
         "Check that the ADCP has power and that its cable is in COM1, then click Connect again.\n"
         "If its rate, parity or stop bits are not known, click Auto Detect.",
         "Check that the ADCP has power and that its cable is in COM1, then run again.\n"
         "If its rate, parity or stop bits are not known, run again with --detect."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // A silent instrument: one that is powered off for longer than the wake-up waits.
        StartInstrument(At(9600));
        if (c.eInstrument == INSTRUMENT_NONE) m_pSim->PowerCycleFor(60000);
        m_line.SetOpenError(c.dwOpenError);
        CInstrumentConnection connection;
        connection.SetWakeupTimeouts(kCommTimeoutMs, kCommTimeoutMs);
        connection.ChangeSettings(Settings(9600));
        connection.Connect();
        EXPECT_EQ(ConnectNextStep(connection, kWizardNextStepWords), c.strWizard);
        EXPECT_EQ(ConnectNextStep(connection, kBatchNextStepWords), c.strBatch);
        EXPECT_EQ(ConnectNextStep(connection, kBatchNextStepWords).find("click"), std::string::npos);
    }
}

TEST_F(ConnectNextStepTest, RepliesAtOtherSettingsPointToTheDetection)
{
    // The instrument runs at 57600: at 9600 what comes back is not its reply, or nothing.
    StartInstrument(At(57600));
    CInstrumentConnection connection;
    connection.SetWakeupTimeouts(kCommTimeoutMs, kCommTimeoutMs);
    connection.ChangeSettings(Settings(9600));
    EXPECT_FALSE(connection.Connect());
    const std::string strBatch = ConnectNextStep(connection, kBatchNextStepWords);
    EXPECT_NE(strBatch.find("If its rate, parity or stop bits are not known, run again with --detect."),
              std::string::npos)
        << strBatch;
    EXPECT_NE(ConnectNextStep(connection, kWizardNextStepWords).find("click Auto Detect."), std::string::npos);
}
