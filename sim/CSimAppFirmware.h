#pragma once
// The application firmware at its command prompt ">": line commands ended by a carriage return
// or a line feed, and the short dialogues some of them open (access word of "ENGRON", the
// question of "AR", the two answers of "AF", the four rows and the confirmation of "&V").

#include <array>
#include <cstdint>
#include <string>

#include "sim/CSimLineInput.h"

class CSimHost;

class CSimAppFirmware {
public:
    explicit CSimAppFirmware(CSimHost& host) : m_host(host) {}

    // Forgets a partial line and any dialogue under way (break, power cycle, mode change).
    void Reset();

    void OnByte(uint8_t b);

private:
    enum Dialogue {
        DIALOGUE_NONE,          // at the prompt
        DIALOGUE_ACCESS_WORD,   // after "ENGRON"
        DIALOGUE_AR_CONFIRM,    // after "AR"
        DIALOGUE_AF_FIRST,      // after "AF"
        DIALOGUE_AF_SECOND,
        DIALOGUE_MATRIX_ROW,    // after "&V", rows 1 to 4
        DIALOGUE_MATRIX_SAVE,   // after the fourth row
    };

    void OnLine(const std::string& strLine, bool bOverflowed);
    void OnCommand(const std::string& strCommand);
    void OnDialogueLine(const std::string& strLine);

    // The commands at the prompt that take more than a line of code.
    void SerialParameters(const std::string& strCommand);
    void KeepSettings();
    void TemperatureOffset(const std::string& strLine);
    void EnterBootCode();

    // A closing command's answer: strFirst at once, nBusyMs of work, then strRest. Where the
    // scenario answers the command (named by strKey) late, the line is echoed at once instead,
    // and strRest (without its leading line end, and with a prompt where it has none) follows
    // the work and the scenario's delay.
    void AnswerClosing(const std::string& strKey, const std::string& strLine, const std::string& strFirst,
                       uint32_t nBusyMs, const std::string& strRest);

    CSimHost& m_host;
    CSimLineInput m_input;
    Dialogue m_eDialogue = DIALOGUE_NONE;
    int m_nMatrixRow = 0;
    std::array<int32_t, 16> m_pendingMatrix{};
};
