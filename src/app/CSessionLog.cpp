#include "app/CSessionLog.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "app/SessionLogBound.h"
#include "engine/SavedDataOwner.h"
#include "platform/CClock.h"
#include "session/CFirmliftApp.h"
#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"
#include "platform/SystemError.h"
#include "ui/CUserInterface.h"
#include "platform/Utf8Path.h"

namespace {

namespace fs = std::filesystem;

// Width of the kind column ("received" and a port number fit).
constexpr size_t kKindWidth = 9;

// The wall-clock time in a run's header.
constexpr const char* kHeaderTimeFormat = "%Y-%m-%d %H:%M:%S UTC";

// What each exit status means, as the outcome line says it.
constexpr struct {
    int nStatus;
    const char* pszText;
} kOutcomes[] = {
    {EXIT_COMPLETED, "completed: the firmware is loaded and the calibration read back equal"},
    {EXIT_FAILED, "failed"},
    {EXIT_USAGE, "usage error"},
    {EXIT_CANCELLED, "cancelled"},
    {EXIT_REFUSED, "refused: the instrument may not take this firmware"},
    {EXIT_BAD_SETUP, "setup.ini or the firmware image cannot be used"},
    {EXIT_COMPLETED_WITHOUT_CALIBRATION, "completed without calibration: the firmware is loaded, its calibration (or part of it) was not written back"},
    {EXIT_DECISION_NEEDED, "a decision about saved data is needed: nothing was changed in the instrument"},
};

// A completed upgrade in which nothing was loaded (the instrument ran the target version and the
// user chose not to load it again).
constexpr const char* kCompletedFirmwareKept =
    "completed: the firmware was at the target version already and the calibration read back equal";

std::string OutcomeText(int nExitStatus)
{
    const CFirmliftApp* pApp = CFirmliftApp::Current();
    if (nExitStatus == EXIT_COMPLETED && pApp != nullptr && pApp->m_runRecord.bFirmwareKept) {
        return std::string(kCompletedFirmwareKept) + " (exit status " + std::to_string(nExitStatus) + ")";
    }
    const auto* pEnd = std::end(kOutcomes);
    const auto* p = std::find_if(std::begin(kOutcomes), pEnd, [&](const auto& o) { return o.nStatus == nExitStatus; });
    return std::string(p != pEnd ? p->pszText : "ended") + " (exit status " + std::to_string(nExitStatus) + ")";
}

// The line end that closes a line of each direction: a command ends with a carriage return (or
// a line feed); a reply line with a line feed, its carriage return before it.
bool EndsLine(ExchangeDirection eDirection, uint8_t by)
{
    return by == '\n' || (eDirection == EXCHANGE_SENT && by == '\r');
}

// Entries written however long the run has been: what went wrong and how the run ended.
bool IsAlwaysWritten(const char* pszKind)
{
    return std::string_view(pszKind) == "error" || std::string_view(pszKind) == "outcome";
}

std::string AbsolutePath(const std::string& strPath)
{
    if (strPath.empty() || PathFromUtf8(strPath).is_absolute()) return strPath;
    CPlatformServices& platform = CRuntime::Platform();
    return platform.GetWorkingDirectory() + platform.PathSeparator() + strPath;
}

// Why the log at strPath could not be opened, dwError being the system's code of the failure.
std::string UnwritableReason(const std::string& strPath, uint32_t dwError)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(PathFromUtf8(strPath), ec);
    if (fs::is_symlink(status)) return "it is a symbolic link, which is never written through";
    if (fs::is_directory(status)) return "it is a folder";
    if (fs::exists(status) && !fs::is_regular_file(status)) return "it is not a plain file";
    const std::string strText = SystemErrorText(dwError);
    if (!strText.empty()) return strText;
    return fs::exists(status) ? "it belongs to another user" : "it cannot be created";
}

} // namespace

CSessionLog* CSessionLog::s_pCurrent = nullptr;

CSessionLog::CSessionLog(Reporter report) : m_pPrevious(s_pCurrent), m_report(std::move(report))
{
    s_pCurrent = this;
}

CSessionLog::~CSessionLog()
{
    Close();
    s_pCurrent = m_pPrevious;
}

std::string CSessionLog::DefaultPath() { return CRuntime::Platform().GetTempDirectory() + kFileName; }

bool CSessionLog::Open(const std::string& strPath, const std::string& strProgram)
{
    if (m_bOpen || m_bEnded) return m_bOpen;
    m_strPath = AbsolutePath(strPath);

    // 1. Within its bound; a log that cannot be shortened is still written on.
    std::string strReason;
    if (!BoundSessionLog(m_strPath, kMaxLogBytes, strReason) && m_report) {
        m_report("the session log " + m_strPath + " cannot be shortened (" + strReason + "); it is written on as it is.");
    }

    // 2. Open for appending, owner-only, never through a link.
    SetLastSystemError(0);
    if (!CRuntime::Platform().OpenPrivateFileForAppending(m_strPath, m_file)) {
        const uint32_t dwError = GetLastSystemError();
        m_bEnded = true;
        if (m_report) {
            m_report("the session log " + m_strPath + " cannot be written (" + UnwritableReason(m_strPath, dwError) +
                     "); the run goes on without it.");
        }
        return false;
    }
    m_bOpen = true;
    m_tStart = CRuntime::Clock().NowMs();

    // 3. The header, after a blank line: a run's first line always begins a line; then the
    //    version of the format, for whoever reads the log back.
    WriteLine(std::string("\n") + kSessionLogRunMark + strProgram + ", run started " + UtcTimeNow(kHeaderTimeFormat) +
              " ===\n");
    WriteLine(LineStart(0, "format") + "session log " + std::to_string(kFormatVersion) + "\n");
    return m_bOpen;
}

void CSessionLog::AddSecret(const std::string& strWord)
{
    if (strWord.empty() || std::find(m_secrets.begin(), m_secrets.end(), strWord) != m_secrets.end()) return;
    m_secrets.push_back(strWord);
}

uint64_t CSessionLog::Elapsed() const
{
    const uint64_t tNow = CRuntime::Clock().NowMs();
    return tNow > m_tStart ? tNow - m_tStart : 0;
}

std::string CSessionLog::LineStart(uint64_t tMs, const std::string& strKind) const
{
    std::string strLine = FormatLogTime(tMs) + " " + strKind;
    strLine.append(strKind.size() < kKindWidth ? kKindWidth - strKind.size() : 0, ' ');
    return strLine + " ";
}

void CSessionLog::Note(const char* pszKind, const std::string& strText)
{
    if (!m_bOpen) return;
    FlushPending();
    // A run that has written its share keeps only what tells how it ended.
    if (m_nRunBytes >= kMaxRunBytes && !IsAlwaysWritten(pszKind)) {
        ++m_nEntriesLeftOut;
        return;
    }
    SettleTail();
    if (m_nEntriesLeftOut > 0) {
        WriteLine(LineStart(Elapsed(), "...") + std::to_string(m_nEntriesLeftOut) +
                  " entries left out: this run's share of the log is full\n");
        m_nEntriesLeftOut = 0;
    }

    // 1. Bounded; the secret words masked line by line (a word cut at the bound too).
    const bool bCut = strText.size() > kMaxTextBytes;
    const std::string strShown = bCut ? strText.substr(0, kMaxTextBytes) : strText;
    const std::string strStart = LineStart(Elapsed(), pszKind);
    const std::string strIndent(strStart.size(), ' ');

    // 2. A line of the log per line of the text; a carriage return before a line feed goes.
    std::string strOut;
    size_t nFrom = 0;
    do {
        size_t nEnd = strShown.find('\n', nFrom);
        const bool bLast = nEnd == std::string::npos;
        if (bLast) nEnd = strShown.size();
        std::string_view line(strShown.data() + nFrom, nEnd - nFrom);
        if (!bLast && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        strOut += (nFrom == 0 ? strStart : strIndent) +
                  EscapeForLog(line, FindSecretWords(line, m_secrets, bLast && bCut)) + "\n";
        nFrom = nEnd + 1;
    } while (nFrom < strShown.size());
    if (bCut) strOut += strIndent + "... (" + std::to_string(strText.size() - kMaxTextBytes) + " more bytes)\n";
    WriteLine(strOut);
}

void CSessionLog::PortEvent(int nPort, const std::string& strText, bool bOpen)
{
    if (!m_bOpen) return;
    FlushPending();
    const auto itPort = std::find(m_openPorts.begin(), m_openPorts.end(), nPort);
    if (bOpen && itPort == m_openPorts.end()) m_openPorts.push_back(nPort);
    std::string strKind = "port";
    if (m_openPorts.size() > 1) strKind.append("#").append(std::to_string(nPort));
    if (!bOpen && itPort != m_openPorts.end()) m_openPorts.erase(itPort);
    const std::string_view shown(strText.data(), std::min(strText.size(), kMaxLineBytes));
    std::string strLine =
        LineStart(Elapsed(), strKind) + EscapeForLog(shown, FindSecretWords(shown, m_secrets, true)) + "\n";
    if (TakeExchangeLine()) {
        WriteExchangeLine(strLine);
        return;
    }
    HeldLine& held = HoldBack();
    held.line.Reset();
    held.strText = std::move(strLine);
    held.tTime = Elapsed();
}

void CSessionLog::Exchange(int nPort, ExchangeDirection eDirection, const uint8_t* pData, size_t n, bool bSecret)
{
    if (!m_bOpen || pData == nullptr) return;
    AppendBytes(nPort, eDirection, pData, n, bSecret);
}

void CSessionLog::PendingLine::Append(const uint8_t* pData, size_t n, bool bSecretBytes)
{
    // Only the count of the bytes beyond the bound.
    const size_t nKept = std::min(n, Limit() - std::min(strRaw.size(), Limit()));
    if (bSecretBytes && nKept > 0) {
        const size_t nAt = strRaw.size();
        if (!secret.empty() && secret.back().nTo == nAt) {
            secret.back().nTo = nAt + nKept;
        } else {
            secret.push_back({nAt, nAt + nKept});
        }
    }
    strRaw.append(reinterpret_cast<const char*>(pData), nKept);
    nCut += n - nKept;
}

size_t CSessionLog::PendingLine::RecordBytesDue() const
{
    // Mark, type and count come first; the count covers address, data and checksum.
    constexpr size_t kCountOffset = 2;
    const size_t nHave = strRaw.size() + nCut;
    if (strRaw.size() <= kCountOffset) return SIZE_MAX;
    const size_t nWhole = kCountOffset + 1 + static_cast<uint8_t>(strRaw[kCountOffset]);
    return nWhole > nHave ? nWhole - nHave : 0;
}

void CSessionLog::PendingLine::Reset()
{
    bActive = false;
    strRaw.clear();
    secret.clear();
    nCut = 0;
    bContent = false;
    bRecord = false;
}

void CSessionLog::AppendBytes(int nPort, ExchangeDirection eDirection, const uint8_t* pData, size_t n, bool bSecret)
{
    size_t i = 0;
    while (i < n) {
        // 1. Bytes of another port or direction begin a line of their own.
        if (m_pending.bActive && (m_pending.nPort != nPort || m_pending.eDirection != eDirection)) FlushPending();
        if (!m_pending.bActive) {
            m_pending.bActive = true;
            m_pending.nPort = nPort;
            m_pending.eDirection = eDirection;
            m_pending.tStart = Elapsed();
            m_pending.bRecord = eDirection == EXCHANGE_SENT && pData[i] == kRecordStartMark;
        }

        // 2. A download record is one line whatever bytes it holds: it ends at its length.
        if (m_pending.bRecord) {
            const size_t nDue = m_pending.RecordBytesDue();
            // Before the count has come, the bytes up to it; then the rest of the record.
            const size_t nWant = nDue == SIZE_MAX ? 3 - m_pending.strRaw.size() : nDue;
            const size_t nTake = std::min(n - i, nWant);
            m_pending.bContent = true;
            m_pending.Append(pData + i, nTake, bSecret);
            i += nTake;
            if (m_pending.RecordBytesDue() == 0) FlushPending();
            continue;
        }

        // 3. The bytes before the next line end at once: they are the line's content.
        size_t nEnd = i;
        while (nEnd < n && pData[nEnd] != '\r' && pData[nEnd] != '\n') ++nEnd;
        if (nEnd > i) {
            m_pending.bContent = true;
            m_pending.Append(pData + i, nEnd - i, bSecret);
            i = nEnd;
            if (i == n) break;
        }

        // 4. The line end; it closes a line that holds more than line ends.
        const uint8_t by = pData[i++];
        m_pending.Append(&by, 1, bSecret);
        if (EndsLine(eDirection, by) && m_pending.bContent) FlushPending();
    }
}

void CSessionLog::FlushPending()
{
    if (!m_pending.bActive) return;
    const bool bNumbered = m_openPorts.size() > 1;
    if (TakeExchangeLine()) {
        const std::string strLine = FormatExchangeLine(m_pending, bNumbered, m_secrets.size());
        m_pending.Reset();
        WriteExchangeLine(strLine);
        return;
    }
    // Held back as it came: most lines of a download are never written at all.
    HeldLine& held = HoldBack();
    std::swap(held.line, m_pending);
    held.tTime = held.line.tStart;
    held.bNumbered = bNumbered;
    held.nSecrets = m_secrets.size();
    held.strText.clear();
    m_pending.Reset();
}

std::string CSessionLog::FormatExchangeLine(const PendingLine& line, bool bNumbered, size_t nSecrets) const
{
    std::vector<MaskedRange> masked = line.secret;
    const std::span<const std::string> secrets(m_secrets.data(), std::min(nSecrets, m_secrets.size()));
    const std::vector<MaskedRange> words = FindSecretWords(line.strRaw, secrets, line.nCut > 0);
    masked.insert(masked.end(), words.begin(), words.end());

    std::string strKind = line.eDirection == EXCHANGE_SENT ? "sent" : "received";
    if (bNumbered) strKind.append("#").append(std::to_string(line.nPort));
    std::string strText = LineStart(line.tStart, strKind) + EscapeForLog(line.strRaw, std::move(masked));
    if (line.nCut > 0) strText += " ... (" + std::to_string(line.nCut) + " more bytes)";
    return strText + "\n";
}

bool CSessionLog::TakeExchangeLine()
{
    const bool bQuiet = (m_bBulk && m_nBulkLines >= kBulkHeadLines) || m_nRunExchangeBytes >= kMaxRunExchangeBytes ||
                        m_nRunBytes >= kMaxRunBytes;
    if (m_bBulk) ++m_nBulkLines;
    return !bQuiet;
}

CSessionLog::HeldLine& CSessionLog::HoldBack()
{
    if (m_nTailCount < kTailLines) return m_tail[(m_nTailFirst + m_nTailCount++) % kTailLines];
    HeldLine& oldest = m_tail[m_nTailFirst];
    m_nTailFirst = (m_nTailFirst + 1) % kTailLines;
    ++m_nLeftOut;
    if (oldest.line.bActive) {
        ++(oldest.line.eDirection == EXCHANGE_SENT ? m_nLeftOutSent : m_nLeftOutReceived);
    }
    m_tLastLeftOut = oldest.tTime;
    return oldest;
}

void CSessionLog::WriteExchangeLine(const std::string& strLine)
{
    SettleTail();
    m_nRunExchangeBytes += strLine.size();
    // Every line is echoed at level 2 by WriteLine itself.
    if (m_nEchoLevel == 1 && m_echo) m_echo(strLine.substr(0, strLine.find_last_not_of('\n') + 1));
    WriteLine(strLine);
}

void CSessionLog::SettleTail()
{
    // The count carries the time of the last line it stands for: the lines kept after it are
    // later, and the log's times stay in order.
    if (m_nLeftOut > 0) {
        WriteLine(LineStart(m_tLastLeftOut, "...") + std::to_string(m_nLeftOut) + " exchange lines left out (" +
                  std::to_string(m_nLeftOutSent) + " sent, " + std::to_string(m_nLeftOutReceived) + " received, " +
                  std::to_string(m_nLeftOut - m_nLeftOutSent - m_nLeftOutReceived) + " port events)\n");
    }
    for (size_t i = 0; i < m_nTailCount; ++i) {
        const HeldLine& held = m_tail[(m_nTailFirst + i) % kTailLines];
        WriteLine(held.line.bActive ? FormatExchangeLine(held.line, held.bNumbered, held.nSecrets) : held.strText);
    }
    m_nTailFirst = 0;
    m_nTailCount = 0;
    m_nLeftOut = 0;
    m_nLeftOutSent = 0;
    m_nLeftOutReceived = 0;
}

void CSessionLog::SetBulkTransfer(bool bBulk)
{
    if (!m_bOpen) return;
    FlushPending();
    if (!bBulk) SettleTail();
    // The end of a transfer with its count: a reader knows how many lines it held in all.
    if (!bBulk && m_bBulk && m_nRunBytes < kMaxRunBytes) {
        WriteLine(LineStart(Elapsed(), "transfer") + "ended after " + std::to_string(m_nBulkLines) +
                  " exchange lines\n");
    }
    m_bBulk = bBulk;
    m_nBulkLines = 0;
}

void CSessionLog::EndRun(int nExitStatus, const char* pszMeaning)
{
    if (m_bEnded) return;
    Note("outcome", pszMeaning == nullptr ? OutcomeText(nExitStatus)
                                          : std::string(pszMeaning) + " (exit status " + std::to_string(nExitStatus) + ")");
    m_bEnded = true;
    Close();
}

void CSessionLog::WriteLine(const std::string& strLine)
{
    if (!m_bOpen) return;
    if (m_nEchoLevel >= 2 && m_echo) m_echo(strLine.substr(0, strLine.find_last_not_of('\n') + 1));
    // The port classes read the thread's last error after a device call: the log, written in
    // between, leaves it as it found it.
    const uint32_t dwCallerError = GetLastSystemError();
    SetLastSystemError(0);
    const std::streamsize nSize = static_cast<std::streamsize>(strLine.size());
    m_nRunBytes += strLine.size();
    if (m_file.sputn(strLine.data(), nSize) != nSize || m_file.pubsync() != 0) {
        const std::string strText = SystemErrorText(GetLastSystemError());
        Fail("cannot be written further (" + (strText.empty() ? std::string("the disk may be full") : strText) + ")");
    }
    SetLastSystemError(dwCallerError);
}

void CSessionLog::Fail(const std::string& strWhat)
{
    // Nothing more is written, not even what is pending: the file has failed.
    m_bOpen = false;
    m_file.close();
    if (m_report) m_report("the session log " + m_strPath + " " + strWhat + "; the run goes on without it.");
}

void CSessionLog::Close()
{
    if (!m_bOpen) return;
    FlushPending();
    SettleTail();
    m_bOpen = false;
    if (m_file.close() == nullptr && m_report) {
        m_report("the session log " + m_strPath + " cannot be closed; its last lines may be missing.");
    }
}
