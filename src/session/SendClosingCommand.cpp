#include "session/CFirmliftApp.h"
#include "session/CSetupText.h"

namespace {

// Families whose closing command differs from the general one, by target major version.
constexpr int kFamilyWithoutClosingCommand = 11;
constexpr int kFamilyClosingWithCG = 30;

// The general closing command: the instrument answers with a text holding 'D' and then 'N'.
constexpr const char* kClosingCommandCZ = "CZ\r";
constexpr const char* kClosingCommandCG = "CG\r";
constexpr char kClosingAnswerFirst = 'D';
constexpr char kClosingAnswerSecond = 'N';

} // namespace

void CFirmliftApp::SendClosingCommand()
{
    // The target family is the integer at the start of the version text ("16.31" gives 16).
    const int nTargetMajor = CSetupText::ToInt(m_strVersion);
    if (nTargetMajor == kFamilyWithoutClosingCommand) return;
    if (nTargetMajor == kFamilyClosingWithCG) {
        m_serial.WriteString(kClosingCommandCG);
        return;
    }
    // The answer is awaited so that the instrument has taken the command before the port is
    // closed; whether it came is not used.
    m_serial.WriteString(kClosingCommandCZ);
    m_serial.WaitForChar(kClosingAnswerFirst, CommTimeoutMs());
    m_serial.WaitForChar(kClosingAnswerSecond, CommTimeoutMs());
}
