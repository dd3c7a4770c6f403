#pragma once
// A command exchange opened on the loopback line "COM1" at 9600 baud, in virtual time.

#include <string>
#include <string_view>

#include "dialogue/CNautrecSerialCommand.h"
#include "platform/SystemError.h"
#include "support/LoopbackFixture.h"

class CommandFixture : public LoopbackFixture {
protected:
    CommandFixture()
    {
        SetLastSystemError(0);
        m_command.Open("COM1", 9600, 0, 0);
    }

    // Makes text the collected reply, without waiting: the bytes arrive now and are taken in
    // with ReadAvailable until nothing more comes or the reply buffer is full.
    void LoadReply(std::string_view text)
    {
        m_command.ClearResponse();
        m_line.Deliver(Now(), text);
        for (int nResult = 0; nResult != 1 && nResult != 5;) nResult = m_command.ReadAvailable();
    }

    std::string Response()
    {
        std::string strReply;
        m_command.GetResponse(strReply);
        return strReply;
    }

    CNautrecSerialCommand m_command;
};
