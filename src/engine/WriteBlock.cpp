#include "engine/WriteBlock.h"

#include <string>

#include "session/CFirmliftApp.h"
#include "engine/EnterEngineeringMode.h"
#include "engine/InstrumentExchange.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

namespace {

constexpr const char* kWriteCommand = "W";
// The instrument takes the block number and the block's sum with this byte.
constexpr char kAck = 0x06;
// Carriage returns that end an exchange the instrument gave up, back to its "%" prompt.
constexpr const char* kAbandonWrite = "\r\r\r\r";

bool SendByte(uint8_t byValue) { return TheApp().m_serial.Write(&byValue, 1) == 1; }

bool AbandonWrite()
{
    SendToInstrument(kAbandonWrite);
    WaitForInstrument(kSubModePrompt);
    TheApp().m_serial.FlushInput();
    return false;
}

} // namespace

bool WriteBlock(const NvramBlock& block, const uint8_t* pData, size_t n)
{
    CFirmliftApp& app = TheApp();
    CUserInterface& ui = CRuntime::UserInterface();

    // 1. The activity text as it stands, for the line this block adds.
    const std::string strKept = ui.GetActivityText();

    // 2. The write command; the instrument answers with a line.
    SendToInstrument(kWriteCommand);
    WaitForInstrument(kReplyLineEnd);
    app.m_serial.FlushInput();

    // 3. The block number, acknowledged.
    SendByte(block.nNumber);
    if (!WaitForInstrument(kAck)) return AbandonWrite();

    // 4. and 5. The data, one byte at a time, and their sum, acknowledged.
    uint16_t wSum = 0;
    for (size_t i = 0; i < n; ++i) {
        SendByte(pData[i]);
        wSum = static_cast<uint16_t>(wSum + pData[i]);
    }
    SendByte(static_cast<uint8_t>(wSum >> 8));
    SendByte(static_cast<uint8_t>(wSum & 0xFF));
    if (!WaitForInstrument(kAck)) return AbandonWrite();

    // 6. One more line under the restore's heading.
    ui.SetActivityText(strKept + "    " + block.pszName + " restored to NVRAM.\n");
    return true;
}
