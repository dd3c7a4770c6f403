/*
 * Takes an archive command from its arguments to its exit status. RunArchiveMode has the command
 * line parsed and the restore's port checked before it sets up signals, the runtime or the app, so
 * a usage error ends with a message and nothing else done. Listing and history then read the setup
 * file, build an ArchiveReport and print its text and notes on separate streams. A restore instead
 * opens the session log, hands the parsed values to RunArchiveRestore and lets the log end the
 * run. The text and JSON histories mark entries by the same rule.
 */
#include "app/console/ArchiveMode.h"

#include <cstdio>
#include <cstring>

#include "session/CFirmliftApp.h"
#include "app/CSessionLogScope.h"
#include "app/RunArchiveRestore.h"
#include "engine/ArchiveFolder.h"
#include "engine/CCalibrationArchive.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"
#include "ui/console/CCheckUserInterface.h"
#include "ui/console/CConsoleSignals.h"
#include "ui/console/ConsolePlatform.h"
#include "ui/console/SerialDevicePath.h"
#include "ui/console/SupportReportHint.h"
#include "app/console/ReportLogProblem.h"
#include "platform/CJsonWriter.h"

namespace {

constexpr const char* kListOption = "--archive";
constexpr const char* kHistoryOption = "--history";
constexpr const char* kRestoreOption = "--restore";
constexpr const char* kEntryOption = "--entry";
// The longest serial number: a 32-bit number.
constexpr size_t kMaxSerialDigits = 10;

// Takes plain decimal digits only, so a sign, a blank or a letter is refused. On false nSerial
// keeps the value it had.
bool ParseSerial(const std::string& strText, int32_t& nSerial)
{
    // The length limit keeps the sum below from overflowing: ten digits reach at most 9999999999,
    // which an int64_t holds easily. Leading zeros count towards the ten, so "0000000042" gives 42
    // but one more zero is refused.
    if (strText.empty() || strText.size() > kMaxSerialDigits) return false;
    int64_t n = 0;
    for (const char c : strText) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    // Ten digits can still exceed the 32-bit range: "2147483647" passes and "2147483648" is
    // refused here, before the cast could change its value.
    if (n > INT32_MAX) return false;
    nSerial = static_cast<int32_t>(n);
    return true;
}

// The value after an option; a value never begins with "--".
bool TakeNextArgument(int argc, const char* const* argv, int& i, std::string& strValue)
{
    // An empty argument counts as a missing value too. On false neither i nor strValue has
    // changed.
    if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0 || argv[i + 1][0] == '\0') return false;
    // Moves i onto the value, so the caller's own ++i lands on the next option. With "--restore 42
    // --port X", i goes from 1 to 2 here and the loop goes on at 3.
    strValue = argv[++i];
    return true;
}

// How --history marks an entry, by what a restore makes of it.
struct StandingMarkText {
    EntryStanding eStanding;
    const char* pszMark;
};
// Two standings share one mark on purpose of use: a reader of the history only needs to know that
// both take --entry. A new standing needs a row here, or StandingMark reports it as never
// restored.
constexpr StandingMarkText kStandingMarks[] = {
    {STANDING_KNOWN_GOOD, "known good"},
    {STANDING_DIFFERED, "only with --entry"},
    {STANDING_SET_ASIDE, "only with --entry"},
    {STANDING_UNUSABLE, "never restored"},
};
// The newest entry known good: the one --restore takes when no entry is named.
constexpr const char* kRestoredUnnamedMark = "known good, restored without --entry";

// Looks the standing up in kStandingMarks. A value without a row gets the most cautious mark, so
// the history promises no restore for a standing it does not know.
const char* StandingMark(EntryStanding eStanding)
{
    for (const StandingMarkText& mark : kStandingMarks) {
        if (mark.eStanding == eStanding) return mark.pszMark;
    }
    return "never restored";
}

// Puts each note on a line of its own as "firmlift: in WHERE: NOTE". No notes give an empty text,
// so callers can append the result without a check.
std::string NotesText(const std::vector<std::string>& notes, const std::string& strWhere)
{
    std::string strText;
    for (const std::string& strNote : notes) strText += "firmlift: in " + strWhere + ": " + strNote + "\n";
    return strText;
}

} // namespace

// Compares whole arguments, so "--archive-dir" does not count as "--archive". The place of the
// argument does not matter, even right after another option; this agrees with TakeNextArgument,
// which never takes a word beginning with "--" as a value.
bool IsArchiveCommandLine(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* pszOption : {kListOption, kHistoryOption, kRestoreOption}) {
            if (std::strcmp(argv[i], pszOption) == 0) return true;
        }
    }
    return false;
}

// Reads the options in any order in one pass, then checks how they combine. On false, command may
// be partly filled and must not be used.
bool ParseArchiveArguments(int argc, const char* const* argv, ArchiveCommand& command, std::string& strError)
{
    // Clears what an earlier use left in command, so an option that is not given has its default.
    command = ArchiveCommand();
    int nCommands = 0;
    bool bEntry = false;
    bool bLine = false;
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        // Only the words at option positions get here, since TakeNextArgument steps over the
        // values. Two options may therefore have equal values: "--baud 7 --stop 7" is no
        // repetition, but a second "--baud" is.
        for (const std::string& strGiven : given) {
            if (strGiven == strArg) {
                strError = strArg + " is given twice";
                return false;
            }
        }
        if (strArg.rfind("--", 0) == 0) given.push_back(strArg);
        std::string strValue;
        if (strArg == kListOption) {
            command.eKind = ARCHIVE_LIST;
            ++nCommands;
        } else if (strArg == kHistoryOption || strArg == kRestoreOption) {
            command.eKind = strArg == kHistoryOption ? ARCHIVE_HISTORY : ARCHIVE_RESTORE;
            ++nCommands;
            // A negative number gets past the first test and fails the second: "-5" begins with
            // one dash only, so it is taken as the value, and ParseSerial then refuses the dash.
            if (!TakeNextArgument(argc, argv, i, strValue) || !ParseSerial(strValue, command.nSerialNumber)) {
                strError = strArg + " needs the instrument's serial number (digits only)";
                return false;
            }
        } else if (strArg == kEntryOption) {
            if (!TakeNextArgument(argc, argv, i, command.strEntry)) {
                strError = std::string(kEntryOption) + " needs an entry's name (as --history lists it)";
                return false;
            }
            bEntry = true;
        } else {
            // Whatever is left must be a line option with a value. Without a value, the message
            // depends on the word: a bare word is unexpected, and a "--" word is either missing
            // its value or unknown, which ParseLineOption tells by a negative return.
            if (!TakeNextArgument(argc, argv, i, strValue)) {
                strError = strArg.rfind("--", 0) == 0 ? strArg + " needs a value" : "unexpected argument \"" + strArg + "\"";
                if (strArg.rfind("--", 0) == 0 && ParseLineOption(strArg, "", command.line, strError) < 0) {
                    strError = "unknown argument \"" + strArg + "\"";
                }
                return false;
            }
            // Three results are told apart: negative for an option that is not known, zero for a
            // refusal whose message ParseLineOption has left in strError, and positive for an
            // option taken.
            const int nTaken = ParseLineOption(strArg, strValue, command.line, strError);
            if (nTaken < 0) strError = "unknown argument \"" + strArg + "\"";
            if (nTaken <= 0) return false;
            bLine = true;
        }
    }
    // Two different commands, such as --archive with --history, are caught by this count; the same
    // one twice has already been refused in the loop.
    if (nCommands != 1) {
        strError = "--archive, --history and --restore go one at a time";
        return false;
    }
    // This has to wait until the loop is done, because --port may stand before the --restore it
    // belongs to.
    if (command.eKind != ARCHIVE_RESTORE && (bEntry || bLine)) {
        strError = "--entry, --port, --baud, --parity and --stop go with --restore";
        return false;
    }
    if (command.eKind == ARCHIVE_RESTORE && command.line.strPort.empty()) {
        strError = "--restore needs --port: the serial device the instrument is cabled to";
        return false;
    }
    return true;
}

// Gives one line for each instrument, with its number of entries and of logged runs. An archive
// without instruments is no failure: the text says so and the status stays 0.
ArchiveReport ArchiveListText()
{
    ArchiveReport report;
    const CCalibrationArchive archive(ArchiveFolderPath());
    const ArchiveListing instruments = archive.ListInstruments();
    report.strNotes = NotesText(instruments.notes, archive.Folder());
    report.strText = "Calibration archive: " + archive.Folder() + "\n";
    if (instruments.names.empty()) report.strText += "No instrument has been archived yet.\n";
    for (const std::string& strSerial : instruments.names) {
        const int32_t nSerial = static_cast<int32_t>(std::stol(strSerial));
        const size_t nEntries = archive.ListEntries(nSerial).names.size();
        ArchiveListing log;
        std::string strReason;
        archive.ReadUpgradeLog(nSerial, log, strReason);
        // The last run is cut at the first double blank of its log line, so "A  B" shows as "A". A
        // line without a double blank is shown whole, because find then gives npos.
        report.strText += "serial number " + strSerial + ": " + std::to_string(nEntries) +
                          (nEntries == 1 ? " entry, " : " entries, ") + std::to_string(log.names.size()) +
                          (log.names.size() == 1 ? " run" : " runs") + " in its log" +
                          (log.names.empty() ? std::string() : "; last: " + log.names.back().substr(0, log.names.back().find("  "))) +
                          "\n";
    }
    return report;
}

// Collects the checked entries and the upgrade log, which are independent: either one alone is
// enough for a history.
ArchiveReport ArchiveHistoryText(int32_t nSerialNumber)
{
    ArchiveReport report;
    const CCalibrationArchive archive(ArchiveFolderPath());
    const std::string strFolder = archive.InstrumentFolder(nSerialNumber);
    const CheckedListing entries = archive.CheckEntries(nSerialNumber);
    ArchiveListing log;
    std::string strReason;
    // An unreadable log only adds a note; the entries are still listed.
    if (!archive.ReadUpgradeLog(nSerialNumber, log, strReason)) report.strNotes += "firmlift: " + strReason + "\n";
    report.strNotes += NotesText(entries.notes, strFolder) + NotesText(log.notes, strFolder);
    // With neither entries nor runs, strText stays empty, so standard output gets nothing and the
    // reason goes out with the notes.
    if (entries.entries.empty() && log.names.empty()) {
        report.strNotes += "firmlift: the archive " + archive.Folder() + " holds nothing of serial number " +
                           std::to_string(nSerialNumber) + "\n";
        report.nExitStatus = EXIT_FAILED;
        return report;
    }
    report.strText = "Upgrades of serial number " + std::to_string(nSerialNumber) + " (" + strFolder + "):\n";
    for (const std::string& strLine : log.names) report.strText += strLine + "\n";
    if (log.names.empty()) report.strText += "none logged\n";

    // Each entry with what a restore makes of it: the newest known good is the one restored
    // without --entry.
    const std::string strSerial = std::to_string(nSerialNumber);
    report.strText += "Archive entries, oldest first (firmlift --restore " + strSerial +
                      " --port PORT restores the one marked \"" + kRestoredUnnamedMark + "\"; --entry NAME names another):\n";
    std::string strNewestGood;
    // Relies on the entries coming oldest first: each known good one replaces the one before. For
    // A known good, B differed, C known good and D set aside, C is left, so A gets the plain
    // "known good" mark.
    for (const CheckedEntry& item : entries.entries) {
        if (item.eStanding == STANDING_KNOWN_GOOD) strNewestGood = item.strName;
    }
    for (const CheckedEntry& item : entries.entries) {
        const char* pszMark = item.strName == strNewestGood ? kRestoredUnnamedMark : StandingMark(item.eStanding);
        report.strText += item.strName + "  " + pszMark + ": " + item.strWhat + "\n";
    }
    if (entries.entries.empty()) report.strText += "none\n";
    return report;
}

// Gathers the same data as ArchiveHistoryText, but keeps the notes as a list as well, since they
// go both into the JSON and, with their prefix, into strNotes.
ArchiveReport ArchiveHistoryJson(int32_t nSerialNumber)
{
    ArchiveReport report;
    const CCalibrationArchive archive(ArchiveFolderPath());
    const CheckedListing entries = archive.CheckEntries(nSerialNumber);
    ArchiveListing log;
    std::string strReason;
    std::vector<std::string> notes;
    if (!archive.ReadUpgradeLog(nSerialNumber, log, strReason)) notes.push_back(strReason);
    notes.insert(notes.end(), entries.notes.begin(), entries.notes.end());
    notes.insert(notes.end(), log.notes.begin(), log.notes.end());
    report.strNotes = NotesText(notes, archive.InstrumentFolder(nSerialNumber));
    // Unlike the text form, this does not return early: a script still gets a complete object with
    // empty lists, along with the failure status. The line added here goes to strNotes only, not
    // into the "notes" list.
    if (entries.entries.empty() && log.names.empty()) {
        report.strNotes += "firmlift: the archive " + archive.Folder() + " holds nothing of serial number " +
                           std::to_string(nSerialNumber) + "\n";
        report.nExitStatus = EXIT_FAILED;
    }

    // The newest entry known good is the one a restore without --entry takes.
    std::string strNewestGood;
    // Must choose as ArchiveHistoryText does. If a restore ever picks its default entry
    // differently, both loops have to follow, or the mark names the wrong entry.
    for (const CheckedEntry& item : entries.entries) {
        if (item.eStanding == STANDING_KNOWN_GOOD) strNewestGood = item.strName;
    }
    CJsonWriter json;
    json.BeginObject();
    json.Key("serial_number").Integer(nSerialNumber);
    json.Key("folder").String(archive.InstrumentFolder(nSerialNumber));
    json.Key("upgrades").BeginArray();
    for (const std::string& strLine : log.names) json.String(strLine);
    json.EndArray();
    json.Key("entries").BeginArray();
    for (const CheckedEntry& item : entries.entries) {
        json.BeginObject();
        json.Key("name").String(item.strName);
        json.Key("standing").String(item.strName == strNewestGood ? kRestoredUnnamedMark : StandingMark(item.eStanding));
        json.Key("what").String(item.strWhat);
        json.EndObject();
    }
    json.EndArray();
    json.Key("notes").BeginArray();
    for (const std::string& strNote : notes) json.String(strNote);
    json.EndArray();
    json.EndObject();
    report.strText = json.Text() + "\n";
    return report;
}

int RunArchiveMode(int argc, const char* const* argv, const std::string& strLogPath, bool bJson)
{
    ArchiveCommand command;
    std::string strError;
    if (!ParseArchiveArguments(argc, argv, command, strError)) {
        std::fputs(UsageErrorText(strError).c_str(), stderr);
        return EXIT_USAGE;
    }
    if (command.eKind == ARCHIVE_RESTORE && !IsSerialDevicePath(command.line.strPort, strError)) {
        std::fprintf(stderr, "firmlift: %s\n", strError.c_str());
        return EXIT_USAGE;
    }

    // The order of the next declarations matters: scope is given the address of ui, so ui is
    // declared first and, as locals are destroyed in reverse, outlives it.
    CConsoleSignals::Install();
    CCheckUserInterface ui;
    CRuntimeScope scope(nullptr, &ConsoleDeviceFactory(), &ui, &ConsolePlatformServices());
    CFirmliftApp app;
    if (command.eKind != ARCHIVE_RESTORE) {
        // The setup file may name the archive's folder.
        app.ReadSetupFile();
        // bJson changes the history only; the list of instruments is printed as text either way.
        const ArchiveReport report = command.eKind == ARCHIVE_LIST ? ArchiveListText()
                                     : bJson                       ? ArchiveHistoryJson(command.nSerialNumber)
                                                                   : ArchiveHistoryText(command.nSerialNumber);
        std::fputs(report.strText.c_str(), stdout);
        // Flushed before the notes are written, so the text comes first when both streams go to
        // the same place.
        std::fflush(stdout);
        std::fputs(report.strNotes.c_str(), stderr);
        return report.nExitStatus;
    }

    // The restore talks to the instrument: its exchange goes into the session log as an upgrade's.
    CSessionLogScope sessionLog(strLogPath, ReportLogProblem);
    // The values are matched by position, so their order must stay that of the fields they fill.
    const ArchiveRestoreResult result = RunArchiveRestore({command.nSerialNumber, command.strEntry, command.line.strPort,
                                                           command.line.nBaudRate, command.line.nParity,
                                                           command.line.nStopBits});
    ui.EndMotion();
    if (result.nExitStatus == EXIT_COMPLETED) {
        std::printf("%s\n", result.strMessage.c_str());
    } else {
        std::fprintf(stderr, "firmlift: %s\n", result.strMessage.c_str());
        const std::string strHint = SupportReportHint(result.nExitStatus);
        if (!strHint.empty()) std::fprintf(stderr, "%s\n", strHint.c_str());
    }
    std::fflush(stdout);
    // The exit status is what EndRun returns, so the restore's own status goes through the log
    // before it reaches the caller.
    return sessionLog.EndRun(result.nExitStatus);
}

