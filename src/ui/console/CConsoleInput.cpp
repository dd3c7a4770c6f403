/*
 * Turns the bytes of a descriptor into lines, with a deadline and a quit request able to end the
 * wait. ReadLine and PeekLine both call Fill, which reads until the buffer holds a line feed or
 * the input ends, and then TakeLine, which erases the line only for ReadLine. Bytes beyond the
 * first line stay buffered for later calls, so a script read in one chunk still gives one line per
 * prompt. WaitForQuit leaves that buffer alone.
 */
#include "ui/console/CConsoleInput.h"

#include <algorithm>
#include <chrono>

#include "ui/console/CConsoleSignals.h"
#include "ui/console/ConsoleStream.h"

namespace {

// Bytes taken from the descriptor at a time.
constexpr size_t kDescriptorReadChunk = 4096;

// A steady clock keeps deadlines right when the system time is changed.
int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

CConsoleInput::CConsoleInput(int fd) : m_fd(fd), m_bTerminal(ConsoleIsTerminal(fd)) {}

CConsoleInput::~CConsoleInput() { ConsoleReleaseInput(m_fd); }

bool CConsoleInput::HasWholeLine() const { return m_strBuffer.find('\n') != std::string::npos; }

InputResult CConsoleInput::Fill(int nTimeoutMs)
{
    const int64_t tEnd = nTimeoutMs < 0 ? -1 : SteadyMs() + nTimeoutMs;
    while (!HasWholeLine() && !m_bEnd) {
        // Checked on every pass, because a quit request wakes the wait below without bringing any
        // bytes.
        if (CConsoleSignals::QuitRequested()) return INPUT_QUIT;
        int nWait = -1;
        if (tEnd >= 0) {
            const int64_t nLeft = tEnd - SteadyMs();
            if (nLeft <= 0) return INPUT_TIMEOUT;
            nWait = static_cast<int>(nLeft);
        }
        const ConsoleWaitResult eWait = ConsoleWaitForInput(m_fd, nWait);
        if (eWait == CONSOLE_FAILED) {
            // A failed wait counts as the end of input; m_bEnd is never cleared, so later calls do
            // not wait again.
            m_bEnd = true;
            break;
        }
        if (eWait != CONSOLE_READY) continue;

        char buffer[kDescriptorReadChunk];
        const long n = ConsoleReadBytes(m_fd, buffer, sizeof(buffer));
        if (n < 0) continue;
        if (n == 0) {
            m_bEnd = true;   // end of the script, Ctrl-D or Ctrl-Z, or a terminal that went away
            break;
        }
        for (long i = 0; i < n; ++i) {
            const char c = buffer[i];
            // The flag is a member because an over-long line can span several chunks or calls.
            if (m_bDropping) {
                if (c != '\n') continue;
                m_bDropping = false;
            }
            if (c != '\n') {
                // Characters of the line after the last line feed in the buffer.
                const size_t nLineStart = m_strBuffer.rfind('\n');
                const size_t nLen = nLineStart == std::string::npos ? m_strBuffer.size()
                                                                    : m_strBuffer.size() - nLineStart - 1;
                // Of 1030 characters, 1024 are kept and 6 dropped; the line feed is still stored,
                // so the next line stays separate.
                if (nLen >= kMaxLineChars) {
                    m_bDropping = true;
                    continue;
                }
            }
            m_strBuffer.push_back(c);
        }
    }
    // A quit also wins over a line already buffered, for which the loop above never ran.
    if (CConsoleSignals::QuitRequested()) return INPUT_QUIT;
    // Text left without a line feed at the end of input is still delivered as the last line;
    // INPUT_END follows once it is taken.
    if (HasWholeLine() || !m_strBuffer.empty()) return INPUT_LINE;
    return INPUT_END;
}

std::string CConsoleInput::TakeLine(bool bConsume)
{
    const size_t nEnd = m_strBuffer.find('\n');
    std::string strLine = m_strBuffer.substr(0, nEnd);
    // From "baud 9600\r\nnext\n" this leaves "next\n"; without a line feed the whole buffer goes.
    if (bConsume) m_strBuffer.erase(0, nEnd == std::string::npos ? m_strBuffer.size() : nEnd + 1);
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    return strLine;
}

InputResult CConsoleInput::ReadLine(std::string& strLine, int nTimeoutMs)
{
    const InputResult eResult = Fill(nTimeoutMs);
    if (eResult == INPUT_LINE) strLine = TakeLine(true);
    return eResult;
}

InputResult CConsoleInput::PeekLine(std::string& strLine, int nTimeoutMs)
{
    const InputResult eResult = Fill(nTimeoutMs);
    if (eResult == INPUT_LINE) strLine = TakeLine(false);
    return eResult;
}

InputResult CConsoleInput::WaitForQuit(int nTimeoutMs)
{
    // A negative time means no wait here, whereas in Fill it means no limit.
    const int64_t tEnd = SteadyMs() + std::max(nTimeoutMs, 0);
    for (;;) {
        if (CConsoleSignals::QuitRequested()) return INPUT_QUIT;
        const int64_t nLeft = tEnd - SteadyMs();
        if (nLeft <= 0) return INPUT_TIMEOUT;
        ConsoleWaitForWake(static_cast<int>(nLeft));
    }
}
