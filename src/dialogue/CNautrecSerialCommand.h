#pragma once
// The instrument's command dialogue: open a port, wake the instrument with a line break, send
// commands, collect each reply up to and past its prompt within fixed time-outs, and check it.
//
// The conventions of the dialogue: a command is ASCII text carrying its own line end and is
// sent unchanged; the instrument ends every complete reply with its prompt (InstrumentPrompt.h);
// a reply that contains "Err" or "ERR" is an error message; replies to commands are 7-bit text;
// the wake-up break (WakeUpBreak.h) wakes the instrument, which answers with a banner naming the
// maker and the prompt.
//
// Nothing here shows a message or reports a device failure: a port that did not open or a
// write the device refused shows up as an empty reply, which ValidateResponse reports.
// A collection blocks the calling thread for up to its time-outs, pausing between polls.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogue/InstrumentPrompt.h"
#include "dialogue/ReplyMode.h"
#include "dialogue/ResponseStatus.h"
#include "serial/CIOSerial.h"
#include "serial/SerialOpenParams.h"

class CNautrecSerialCommand {
public:
    // The reply buffer holds this many characters and a terminator.
    static constexpr int kReplyCapacity = 1024;
    // A collection stops at this many characters; a reply this long is abnormal.
    static constexpr int kCollectLimit = 1023;
    // Receive and transmit buffers asked of the driver; a write must leave a byte free, so the
    // longest command is one character shorter.
    static constexpr int kQueueSize = 1024;
    static constexpr int kMaxCommandLength = kQueueSize - 1;
    // Characters of a port name that are kept.
    static constexpr int kPortNameMax = 25;
    // How long the collection goes on after a prompt, for text the instrument sends after it.
    static constexpr int kAfterPromptMs = 100;
    static constexpr int kDataBits = 8;

    // Reply-mode time-outs: first byte, then between bytes.
    static constexpr int kNormalFirstMs = 1000;   // a command's reply starts within a second
    static constexpr int kNormalNextMs = 100;     // and flows without gaps
    static constexpr int kSlowFirstMs = 1000;     // "CK\n" after a settings change: the
    static constexpr int kSlowNextMs = 1500;      // instrument writes its memory between bytes
    static constexpr int kWakeupFirstMs = 3000;   // the banner after a break takes a while to
    static constexpr int kWakeupNextMs = 2000;    // start and comes with pauses
    // Pauses after an empty poll: before the reply starts, and once bytes have come.
    static constexpr int kIdleSleepBeforeMs = 50;
    static constexpr int kIdleSleepAfterMs = 5;

    CNautrecSerialCommand();
    virtual ~CNautrecSerialCommand();
    CNautrecSerialCommand(const CNautrecSerialCommand&) = delete;
    CNautrecSerialCommand& operator=(const CNautrecSerialCommand&) = delete;

    // The reply up to and including its first prompt, terminated, into a buffer of nSize bytes
    // (1025 hold any reply); the length copied, 0 and an empty text when there is no prompt.
    virtual int GetReplyToPrompt(char* pBuffer, size_t nSize);
    virtual int GetReplyToPrompt(std::string& strReply);
    // The whole reply, terminated, into a buffer of nSize bytes; the length copied.
    virtual int GetResponse(char* pBuffer, size_t nSize);
    virtual int GetResponse(std::string& strReply);

    // Opens the port (at most 25 characters of its name kept) at the given rate, parity code
    // and stop-bits code, 8 data bits, 1024-byte buffers. An open port is closed first.
    void Open(const std::string& strPort, int nBaudRate, int nParity, int nStopBits);
    void Close();
    bool IsOpen() { return m_device.IsOpen() != 0; }

    // The wake-up break (kWakeUpBreakMs); 1 when sent, 0 when the purge or the break failed.
    int SendBreak();
    // Sends nLength characters of pszText (0: up to its terminator). 1 when handed to the
    // device, 0 when the text has 1024 characters or more (nothing is sent).
    int Send(const char* pszText, int nLength = 0);
    // As Send, for a string.
    int SendCommand(const std::string& strCommand);

    // Collects a reply with the time-outs of the mode (any unknown mode as normal).
    void ReadResponse(ReplyMode eMode, bool bStopAtPrompt = false);
    // Collects a reply: the first byte within nFirstMs, each next one within nNextMs, and
    // after each prompt 100 ms more (unless bStopAtPrompt ends the collection there). Ends at
    // 1023 characters. A time-out of 0 does not expire.
    void CollectResponse(int nFirstMs, int nNextMs, bool bStopAtPrompt);
    // Adds what has arrived to the reply without waiting: 0 it now ends with the prompt,
    // 1 nothing arrived, 3 characters arrived without a prompt, 5 the reply buffer is full.
    int ReadAvailable();
    void ClearResponse();

    // Checks the reply of the last collection, as a command reply or as the wake-up banner.
    ResponseStatus ValidateResponse(bool bCommandReply) const;
    static std::string GetStatusText(int nStatus) { return ::GetStatusText(nStatus); }

    void SetNormalTimeouts(int nFirstMs, int nNextMs);
    void SetSlowTimeouts(int nFirstMs, int nNextMs);
    void SetWakeupTimeouts(int nFirstMs, int nNextMs);

    int GetResponseLength() const { return m_nResponseLength; }

private:
    std::string_view Reply() const;
    std::string_view Prompt() const;
    bool EndsWithPrompt() const;
    // Adds one byte to the reply; the caller keeps the reply within its capacity.
    void Append(uint8_t byValue);

    int m_nNormalFirstMs = kNormalFirstMs;
    int m_nNormalNextMs = kNormalNextMs;
    int m_nSlowFirstMs = kSlowFirstMs;
    int m_nSlowNextMs = kSlowNextMs;
    int m_nWakeupFirstMs = kWakeupFirstMs;
    int m_nWakeupNextMs = kWakeupNextMs;
    int m_nIdleSleepBefore = kIdleSleepBeforeMs;
    int m_nIdleSleepAfter = kIdleSleepAfterMs;
    SerialOpenParams m_openParams;
    char m_szPortName[kPortNameMax + 1] = {};
    CIOSerial m_device;
    char m_szPrompt[kReplyCapacity] = {kInstrumentPrompt};
    int m_nResponseLength = 0;
    char m_szResponse[kReplyCapacity + 1] = {};
};
