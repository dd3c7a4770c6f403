#pragma once
// The session log: what one run of the program did, appended to a file (by default
// kFileName in the user's state folder, the folder of the temporary backup files), so that an
// upgrade that went wrong can be followed afterwards exchange by exchange.
//
// A run begins with a blank line and a header ("=== Firmlift 1.00, run started
// 2026-12-16 06:09:22 UTC ==="); every entry after it is one line: the seconds since the run
// began on the program's clock, a kind, and the text.
//   port       a port opened (path and settings), a break, a purge, a close, a failed call
//   format     the version of this format (kFormatVersion), right after the header
//   options    the command line the program was started with
//   sent       bytes handed to a port, escaped ("ENGRON\r"); the access word shows as ********;
//              a download record (it opens with 0x7F) is one line however many line ends it holds
//   received   bytes read from a port, escaped, a line per line of the reply
//   error, message, question, answer, activity, status, progress, quit, program, setup, outcome
//   settings   where the instrument answers at the end of the run
//   command    a line the user typed at a page of the terminal wizard
//   report     what --check printed; ports: what --list-ports printed
// When two ports are open at once, sent and received carry the port's number ("sent#2").
//
// Bounds, so that no run and no file grows without end:
// - an exchange line shows at most kMaxLineBytes bytes, a text at most kMaxTextBytes; the rest
//   is counted in a note;
// - during a bulk transfer (the download) only the first kBulkHeadLines exchange lines are
//   written, and the last kTailLines before the next other entry, with the count left out (how
//   many were sent, received, port events) at the time of the last line left out; the end of a
//   bulk transfer is noted with its count of exchange lines;
//   after kMaxRunExchangeBytes of exchange lines in one run every exchange is treated so;
// - after kMaxRunBytes in one run only errors and the outcome are written, the rest counted;
// - at the start of a run a log beyond kMaxLogBytes keeps only its last whole runs that fit in
//   half of that (SessionLogBound.h).
//
// A log that cannot be opened or written is reported once through the reporter and then left
// alone: the run goes on without it (refusing an upgrade for want of a log would help nobody).
//
// While a CSessionLog lives it is the current one (Current()); log objects nest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "app/SessionLogText.h"

enum ExchangeDirection : int {
    EXCHANGE_SENT,
    EXCHANGE_RECEIVED,
};

class CSessionLog {
public:
    using Reporter = std::function<void(const std::string&)>;

    // The log's name in the user's state folder.
    static constexpr const char* kFileName = "firmlift.log";
    // A log beyond this at the start of a run is shortened to its last whole runs in half of it.
    static constexpr size_t kMaxLogBytes = 1024u * 1024u;
    // Exchange lines written in full per run; beyond it only the last lines before each other
    // entry. Well below half of kMaxLogBytes, so that the last run always survives the bound.
    static constexpr size_t kMaxRunExchangeBytes = 256u * 1024u;
    // Everything one run writes in full, also below half of kMaxLogBytes.
    static constexpr size_t kMaxRunBytes = 448u * 1024u;
    // Bytes of one exchange line shown; a longer reply is cut with a note.
    static constexpr size_t kMaxLineBytes = 240;
    // Bytes of one download record shown: the largest record (a count of 255, mark, type, count),
    // so that every record written is written whole.
    static constexpr size_t kMaxRecordBytes = 258;
    // The first byte of a download record.
    static constexpr uint8_t kRecordStartMark = 0x7F;
    // The version of the format described above, on the line after each run's header; a
    // program reading the log back (a replay) knows by it what it can rely on.
    static constexpr int kFormatVersion = 2;
    // Bytes of one message or question shown.
    static constexpr size_t kMaxTextBytes = 4096;
    // Exchange lines written at the start of a bulk transfer, and kept for the end of one.
    static constexpr size_t kBulkHeadLines = 12;
    static constexpr size_t kTailLines = 12;

    explicit CSessionLog(Reporter report = {});
    ~CSessionLog();
    CSessionLog(const CSessionLog&) = delete;
    CSessionLog& operator=(const CSessionLog&) = delete;

    // The log alive now; null when there is none.
    static CSessionLog* Current() { return s_pCurrent; }

    // kFileName in the platform's temporary directory (the user's state folder on POSIX).
    static std::string DefaultPath();

    // Bounds the file at strPath, opens it for appending (created owner-only, never through a
    // symbolic link) and writes the run's header naming strProgram. False, reported, when it
    // cannot be opened; every later call then does nothing.
    bool Open(const std::string& strPath, const std::string& strProgram);
    bool IsOpen() const { return m_bOpen; }
    // The file's path as it was opened (made absolute).
    const std::string& Path() const { return m_strPath; }

    // A word that must never appear in the log (the engineering access word).
    void AddSecret(const std::string& strWord);

    // Each line written from now on is also handed to echo, without its line end: at level 1
    // the exchange with the instrument (and the port's events), at 2 and more every line.
    void SetEcho(Reporter echo, int nLevel)
    {
        m_echo = std::move(echo);
        m_nEchoLevel = nLevel;
    }

    // An entry of the given kind; a text of several lines is written as several, indented.
    void Note(const char* pszKind, const std::string& strText);

    // A number for a new port; its lines carry it while another port is open too.
    int NewPort() { return ++m_nLastPort; }
    // Something that happened on a port (opened, settings, break, close, a failed call).
    // bOpen tells whether the port is open afterwards.
    void PortEvent(int nPort, const std::string& strText, bool bOpen);
    // Bytes that passed on a port; bSecret for bytes of the access word.
    void Exchange(int nPort, ExchangeDirection eDirection, const uint8_t* pData, size_t n, bool bSecret = false);

    // A bulk transfer begins (true) or ends (false); see the bounds above.
    void SetBulkTransfer(bool bBulk);

    // The run's outcome by its exit status; the log is closed afterwards. Once only. A run that
    // is no upgrade (the check, the port list) says in pszMeaning what its status means.
    void EndRun(int nExitStatus, const char* pszMeaning = nullptr);

private:
    // An exchange line being gathered: bytes of one port in one direction.
    struct PendingLine {
        bool bActive = false;
        int nPort = 0;
        ExchangeDirection eDirection = EXCHANGE_SENT;
        uint64_t tStart = 0;
        std::string strRaw;                 // at most kMaxLineBytes
        std::vector<MaskedRange> secret;    // bytes of strRaw that are the access word
        size_t nCut = 0;                    // bytes beyond strRaw
        bool bContent = false;              // holds more than line ends
        bool bRecord = false;               // a download record: it ends at its length, not a line end

        // The bytes shown of this line at most.
        size_t Limit() const { return bRecord ? kMaxRecordBytes : kMaxLineBytes; }
        // The bytes of this line still to come when it is a download record whose count has
        // come; 0 when the record is whole; SIZE_MAX while its count has not come yet.
        size_t RecordBytesDue() const;

        // Bytes of the line, kept up to kMaxLineBytes and counted beyond; bSecretBytes marks
        // them as the access word.
        void Append(const uint8_t* pData, size_t n, bool bSecretBytes);
        // Empty again, keeping the room of its buffers for the next line.
        void Reset();
    };

    // An exchange line not written when it ended (a bulk transfer, a run's share of exchange
    // lines spent), kept as it came: only the last kTailLines are ever written, so a line is
    // put in the log's form when it is written, not before. A port event is kept as its text.
    struct HeldLine {
        PendingLine line;            // the bytes, when line.bActive
        bool bNumbered = false;      // another port was open: the kind carries the port's number
        size_t nSecrets = 0;         // the secret words known when the line ended
        std::string strText;         // the whole entry, when !line.bActive
        uint64_t tTime = 0;          // when it happened (ms since the run began)
    };

    uint64_t Elapsed() const;
    std::string LineStart(uint64_t tMs, const std::string& strKind) const;
    void AppendBytes(int nPort, ExchangeDirection eDirection, const uint8_t* pData, size_t n, bool bSecret);
    void FlushPending();
    // The exchange line in the log's form: its time, kind and escaped bytes, the secret words
    // among the first nSecrets masked.
    std::string FormatExchangeLine(const PendingLine& line, bool bNumbered, size_t nSecrets) const;
    // Counts an exchange line and tells whether it is written now (true) or held back.
    bool TakeExchangeLine();
    // The slot of a line held back; the oldest held line makes room, counted as left out.
    HeldLine& HoldBack();
    void WriteExchangeLine(const std::string& strLine);
    void SettleTail();
    void WriteLine(const std::string& strLine);
    void Fail(const std::string& strWhat);
    void Close();

    static CSessionLog* s_pCurrent;
    CSessionLog* m_pPrevious;

    Reporter m_report;
    Reporter m_echo;
    int m_nEchoLevel = 0;
    std::filebuf m_file;
    bool m_bOpen = false;
    bool m_bEnded = false;
    std::string m_strPath;
    uint64_t m_tStart = 0;
    std::vector<std::string> m_secrets;

    PendingLine m_pending;
    int m_nLastPort = 0;
    std::vector<int> m_openPorts;

    bool m_bBulk = false;
    size_t m_nBulkLines = 0;             // exchange lines since the bulk transfer began
    size_t m_nRunExchangeBytes = 0;      // exchange lines written in this run
    size_t m_nRunBytes = 0;              // everything written in this run
    size_t m_nEntriesLeftOut = 0;        // entries not written since the run's share was full
    // The last exchange lines not written, oldest first from m_nTailFirst: a ring whose
    // buffers are used again line after line.
    std::array<HeldLine, kTailLines> m_tail;
    size_t m_nTailFirst = 0;
    size_t m_nTailCount = 0;
    size_t m_nLeftOut = 0;               // exchange lines neither written nor in m_tail
    size_t m_nLeftOutSent = 0;           // of them, lines sent
    size_t m_nLeftOutReceived = 0;       // of them, lines received
    uint64_t m_tLastLeftOut = 0;         // the time of the last of them
};
