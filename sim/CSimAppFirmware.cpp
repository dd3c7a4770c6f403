#include "sim/CSimAppFirmware.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "sim/CSimHost.h"
#include "sim/SimLineDigits.h"
#include "sim/SimListings.h"

namespace {

constexpr const char* kPrompt = "\r\n>";
constexpr const char* kUnknownCommand = "\r\nERR 010 unknown command\r\n>";
constexpr const char* kBadParameter = "\r\nERR 002 parameter out of range\r\n>";

// Four integers of a matrix row, blank separated, nothing else on the line.
bool ParseMatrixRow(const std::string& strLine, int32_t* pRow)
{
    const char* p = strLine.c_str();
    for (int i = 0; i < 4; ++i) {
        char* pEnd = nullptr;
        errno = 0;
        const long nValue = std::strtol(p, &pEnd, 10);
        if (pEnd == p || errno == ERANGE || nValue < INT32_MIN || nValue > INT32_MAX) return false;
        pRow[i] = static_cast<int32_t>(nValue);
        p = pEnd;
    }
    while (*p == ' ' || *p == '\t') ++p;
    return *p == '\0';
}

} // namespace

void CSimAppFirmware::Reset()
{
    m_input.Reset();
    m_eDialogue = DIALOGUE_NONE;
    m_nMatrixRow = 0;
}

void CSimAppFirmware::OnByte(uint8_t b)
{
    if (m_input.Feed(b)) OnLine(m_input.Line(), m_input.Overflowed());
}

void CSimAppFirmware::OnLine(const std::string& strLine, bool bOverflowed)
{
    if (!m_host.BeginCommand(strLine)) return;
    if (bOverflowed) {
        m_eDialogue = DIALOGUE_NONE;
        m_host.Reply(kUnknownCommand);
        return;
    }
    if (m_eDialogue == DIALOGUE_NONE) OnCommand(strLine);
    else OnDialogueLine(strLine);
}

void CSimAppFirmware::OnCommand(const std::string& strCommand)
{
    // Commands are taken exactly as written (upper case, "&k" with a small k).
    SimState& state = m_host.State();
    if (strCommand.empty()) {
        m_host.Reply(kPrompt);
    } else if (strCommand == "CB?") {
        m_host.Reply(SimSerialSettingsListing(state.settings));
    } else if (strCommand.rfind("CB", 0) == 0) {
        SerialParameters(strCommand);
    } else if (strCommand == "CK") {
        KeepSettings();
    } else if (strCommand == "CR1" || strCommand == "CR0") {
        // The parameters are written to NVRAM first.
        AnswerClosing(strCommand, strCommand, "", m_host.Options().nNvramWriteMs,
                      strCommand == "CR1" ? "\r\n[Parameters set to FACTORY defaults]\r\n>"
                                          : "\r\n[Parameters set to USER defaults]\r\n>");
    } else if (strCommand == "PS0") {
        m_host.Reply(SimSystemListing(state));
    } else if (strCommand == "PS3") {
        m_host.Reply(SimMatrixListing(state));
    } else if (strCommand == "&M15") {
        m_host.Reply(SimMemoryListing(state));
    } else if (strCommand == "AR") {
        m_eDialogue = DIALOGUE_AR_CONFIRM;
        m_host.Reply("\r\nAre you sure (Y/N)?");
    } else if (strCommand == "AF") {
        m_eDialogue = DIALOGUE_AF_FIRST;
        AnswerClosing("AF", strCommand, "", 0, "\r\nSelect (C/Q) ");
    } else if (strCommand.rfind("&k", 0) == 0) {
        TemperatureOffset(strCommand.substr(2));
    } else if (strCommand == "&V") {
        m_eDialogue = DIALOGUE_MATRIX_ROW;
        m_nMatrixRow = 0;
        m_host.Reply("\r\nEnter the transformation matrix, four rows of four integers\r\nRow 1:");
    } else if (strCommand == "CZ") {
        // Powers down after saying so; the words carry the "D" and then the "N" the program waits for.
        m_host.Reply("\r\n[POWERING DOWN]\r\n");
        m_host.EnterMode(MODE_ASLEEP);
        m_host.Note("powered down");
    } else if (strCommand == "CG") {
        m_host.Reply(kPrompt);
    } else if (strCommand == "ENGRON") {
        m_eDialogue = DIALOGUE_ACCESS_WORD;
        m_host.Reply("\r\nPassword:");
    } else if (strCommand == "@N") {
        EnterBootCode();
    } else {
        m_host.Reply(kUnknownCommand);
    }
}

void CSimAppFirmware::OnDialogueLine(const std::string& strLine)
{
    SimState& state = m_host.State();
    const Dialogue eDialogue = m_eDialogue;
    m_eDialogue = DIALOGUE_NONE;
    switch (eDialogue) {
    case DIALOGUE_NONE:
        break;
    case DIALOGUE_ACCESS_WORD:
        if (strLine == state.strAccessWord) {
            m_host.EnterMode(MODE_ENGINEERING);
            m_host.Reply("\r\nEngineering mode\r\n>");
        } else {
            m_host.Reply("\r\nERR 007 access denied\r\n>");
        }
        break;
    case DIALOGUE_AR_CONFIRM:
        m_host.Reply(strLine == "Y" ? "\r\nDone\r\n>" : "\r\nCancelled\r\n>");
        break;
    case DIALOGUE_AF_FIRST:
        // Only the choices the question offers; anything else cancels the dialogue.
        if (strLine != "C" && strLine != "Q") {
            AnswerClosing("AF", strLine, "", 0, kBadParameter);
            break;
        }
        m_eDialogue = DIALOGUE_AF_SECOND;
        AnswerClosing("AF", strLine, "", 0, "\r\nSelect (B/N) ");
        break;
    case DIALOGUE_AF_SECOND:
        AnswerClosing("AF", strLine, "", 0, strLine == "B" || strLine == "N" ? kPrompt : kBadParameter);
        break;
    case DIALOGUE_MATRIX_ROW:
        if (strLine.empty()) {  // a stray line end between rows is passed over
            m_eDialogue = DIALOGUE_MATRIX_ROW;
            break;
        }
        if (!ParseMatrixRow(strLine, &m_pendingMatrix[static_cast<size_t>(m_nMatrixRow) * 4])) {
            m_host.Reply("\r\nERR 003 a row holds four integers\r\n>");
            break;
        }
        ++m_nMatrixRow;
        if (m_nMatrixRow < 4) {
            m_eDialogue = DIALOGUE_MATRIX_ROW;
            m_host.Reply("\r\nRow " + std::to_string(m_nMatrixRow + 1) + ":");
        } else {
            m_eDialogue = DIALOGUE_MATRIX_SAVE;
            m_host.Reply("\r\nSave the new matrix (yes/no)?");
        }
        break;
    case DIALOGUE_MATRIX_SAVE:
        if (strLine == "yes") {
            state.matrix = m_pendingMatrix;
            m_host.Busy(m_host.Options().nNvramWriteMs);
            m_host.Note("matrix stored");
            m_host.Reply("\r\nMatrix saved\r\n>");
        } else {
            m_host.Reply("\r\nMatrix not changed\r\n>");
        }
        break;
    }
}

void CSimAppFirmware::SerialParameters(const std::string& strCommand)
{
    // "CB" and three digits: rate, parity, stop bits. The reply goes out at the old settings;
    // then the firmware switches.
    const auto nRate = strCommand.size() == 5 ? SimBaudRateFromDigit(strCommand[2]) : std::nullopt;
    const auto nParity = strCommand.size() == 5 ? SimParityFromDigit(strCommand[3]) : std::nullopt;
    const auto nStop = strCommand.size() == 5 ? SimStopBitsFromDigit(strCommand[4]) : std::nullopt;
    if (!nRate || !nParity || !nStop) {
        m_host.Reply(kBadParameter);
        return;
    }
    m_host.Reply(kPrompt);
    m_host.SetLineSettings(CommLineSettings{*nRate, 8, *nParity, *nStop});
}

void CSimAppFirmware::KeepSettings()
{
    SimState& state = m_host.State();
    state.kept = state.settings;
    m_host.Note("settings kept");
    // The line end goes out at once; the rest only after the settings are written to NVRAM, a
    // pause longer than a normal reply's gap between characters.
    AnswerClosing("CK", "CK", "\r\n", m_host.Options().nKeepWriteMs, "[Parameters saved as USER defaults]\r\n>");
}

void CSimAppFirmware::TemperatureOffset(const std::string& strLine)
{
    SimState& state = m_host.State();
    const char* p = strLine.c_str();
    char* pEnd = nullptr;
    std::strtod(p, &pEnd);
    if (pEnd == p) {
        AnswerClosing("&k", "&k" + strLine, "", 0, kBadParameter);
        return;
    }
    // A new offset clears the failed temperature-offset test of the wake-up report.
    state.strTempOffset = strLine.substr(strLine.find_first_not_of(' '));
    state.bTempOffsetFailed = false;
    AnswerClosing("&k", "&k" + strLine, "", 0, kPrompt);
}

void CSimAppFirmware::AnswerClosing(const std::string& strKey, const std::string& strLine, const std::string& strFirst,
                                    uint32_t nBusyMs, const std::string& strRest)
{
    const SimOptions& options = m_host.Options();
    const auto it = std::find_if(options.lateAnswers.begin(), options.lateAnswers.end(), [&](const auto& entry) {
        return !entry.first.empty() && strKey.compare(0, entry.first.size(), entry.first) == 0;
    });
    if (it == options.lateAnswers.end()) {
        if (!strFirst.empty()) m_host.Reply(strFirst);
        if (nBusyMs > 0) m_host.Busy(nBusyMs);
        m_host.Reply(strRest);
        return;
    }
    // The line comes back as it was typed; the answer follows the work and the delay, and each
    // line ends with a prompt of its own, a question included.
    m_host.Reply(strLine + "\r\n");
    m_host.Busy(nBusyMs + it->second);
    std::string strLate = strRest.rfind("\r\n", 0) == 0 ? strRest.substr(2) : strRest;
    if (strLate.empty() || strLate.back() != '>') strLate += kPrompt;
    m_host.Reply(strLate);
}

void CSimAppFirmware::EnterBootCode()
{
    // Acknowledged at the firmware's settings; the boot code then runs at its own.
    m_host.Reply(kPrompt);
    m_host.EnterMode(MODE_BOOT_CODE);
    m_host.SetLineSettings(kSimBootCodeSettings);
}
