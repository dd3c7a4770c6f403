/*
 * Turns command-line words into a SimOptions through one table of options, each row holding a
 * name, its help text and a function that checks the value and stores it. ParseSimArguments walks
 * the whole argument list once per pass, so that options which set several fields at once act
 * before those that refine them, whatever order the user typed. Fault descriptions have a parser
 * of their own, which the "fault" row calls and which other code can call directly. SimModelUsage
 * builds the help from the same table, so a new row appears there without further work. Failures
 * travel up as false, with the reason in strError.
 */
#include "sim/SimArguments.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "sim/CSimServerModel.h"

namespace {

constexpr uint32_t kDefaultGarbageBytes = 16;   // a burst of line noise
constexpr uint32_t kDefaultSlowMs = 2500;       // later than the program's usual 2000 ms wait
constexpr long kMaxMilliseconds = 600000;       // no delay longer than ten minutes
constexpr int kGoldenSerialNumber = 2013;       // one of the two reserved reference units

// Accepts a decimal number only when it fills the whole string and lies in nMin..nMax: "12x" fails
// because strtol stops at the "x". nValue is written even when the result is false, so callers
// pass a local variable and copy it only on success.
bool ParseInt(const std::string& str, long nMin, long nMax, long& nValue)
{
    // Without this test an empty string would count as 0: strtol converts nothing and leaves pEnd
    // at the terminating zero, which looks like a complete number.
    if (str.empty()) return false;
    char* pEnd = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number. The ERANGE test matters where long has 32 bits: 9999999999 is then clamped to
    // 2147483647, which the upper limit of "--serial" would let through.
    errno = 0;
    nValue = std::strtol(str.c_str(), &pEnd, 10);
    return *pEnd == '\0' && errno != ERANGE && nValue >= nMin && nValue <= nMax;
}

// A duration in milliseconds, at most kMaxMilliseconds.
bool ParseMs(const std::string& str, uint32_t& nMs)
{
    // Goes through a local so that nMs keeps its former value, often a default in SimOptions, when
    // the text is refused.
    long n = 0;
    if (!ParseInt(str, 0, kMaxMilliseconds, n)) return false;
    nMs = static_cast<uint32_t>(n);
    return true;
}

// "CMD=MS": a command prefix (not empty) and a duration, added to the list.
bool ParseCommandMs(const std::string& str, std::vector<std::pair<std::string, uint32_t>>& list)
{
    // The last "=" separates the two parts, since a duration can't contain one while a command
    // may: "A=B=50" becomes the prefix "A=B" with 50 ms. A missing duration, as in "CK=", reaches
    // ParseMs as an empty string and is refused there.
    const size_t nEq = str.rfind('=');
    uint32_t nMs = 0;
    if (nEq == std::string::npos || nEq == 0 || !ParseMs(str.substr(nEq + 1), nMs)) return false;
    list.emplace_back(str.substr(0, nEq), nMs);
    return true;
}

// "16.30": major and minor, each 0..255.
bool ParseVersion(const std::string& str, SimVersion& version)
{
    // The parts are two separate integers, not a decimal fraction: "16.3" is minor 3 and "16.30"
    // is minor 30, while "16.08" is minor 8 because ParseInt reads base 10 despite the leading
    // zero. With "1.2.3" the minor part is "2.3", which ParseInt refuses.
    const size_t nDot = str.find('.');
    long nMajor = 0, nMinor = 0;
    if (nDot == std::string::npos || !ParseInt(str.substr(0, nDot), 0, 255, nMajor) ||
        !ParseInt(str.substr(nDot + 1), 0, 255, nMinor)) {
        return false;
    }
    // Reached only when both numbers are good, so a bad text never leaves half a version behind.
    version = {static_cast<int>(nMajor), static_cast<int>(nMinor)};
    return true;
}

// Keeps empty fields, so that callers can count and refuse them: "a::b" gives "a", "" and "b". An
// empty string gives no fields at all, not one empty field, so callers must check before they use
// parts[0].
std::vector<std::string> Split(const std::string& str, char cSep)
{
    std::vector<std::string> parts;
    std::string strPart;
    std::istringstream in(str);
    while (std::getline(in, strPart, cSep)) parts.push_back(strPart);
    // getline reports no field after a final separator, so it is added here. A matrix of 16
    // numbers with a trailing comma thus has 17 parts and is refused, and "silence:CK:" has an
    // empty occurrence field instead of silently taking the default.
    if (!str.empty() && str.back() == cSep) parts.push_back("");
    return parts;
}

using Apply = bool (*)(SimOptions&, const std::string&);

// One option. apply returns false for a value it refuses, and ApplyArguments turns that into the
// message. It is a plain function pointer, which the lambdas below fit only because they capture
// nothing; that also lets the table be constexpr. A switch is called with an empty string.
struct OptionRow {
    const char* szName;     // without the leading "--"
    const char* szValue;    // name of its value in the help; null for a switch
    const char* szHelp;
    Apply apply;
};

// Stores the reason and returns false, so that a caller can report and leave in one return
// statement.
bool Fail(std::string& strError, const std::string& strText)
{
    strError = strText;
    return false;
}

// The order of the rows is the order of the help, and has no effect on the order in which options
// act. A row whose name also appears in PassOf or ApplyArguments ("fast", "boot-required",
// "fault") must be renamed there too, or it loses its special treatment.
constexpr OptionRow kOptions[] = {
    {"family", "N", "firmware family, the major version of the application firmware (default 16)",
     [](SimOptions& o, const std::string& v) {
         // Replaces the major version only and leaves the minor one as it is. This row and
         // "firmware" act in the same pass, so their order on the command line counts: "--firmware
         // 16.05 --family 8" gives 8.05, the reverse order gives 16.05.
         long n = 0;
         if (!ParseInt(v, 0, 255, n)) return false;
         o.firmware.nMajor = static_cast<int>(n);
         return true;
     }},
    {"firmware", "M.mm", "application firmware version (default 16.30)",
     [](SimOptions& o, const std::string& v) { return ParseVersion(v, o.firmware); }},
    {"boot", "M.mm", "boot code version, also the required one unless --boot-required (default 1.12)",
     [](SimOptions& o, const std::string& v) {
         if (!ParseVersion(v, o.boot)) return false;
         // Overwrites the required version each time, which is why "--boot-required" waits for a
         // later pass: "--boot-required 1.10 --boot 1.12" ends with boot code 1.12 and 1.10
         // required.
         o.bootRequired = o.boot;
         return true;
     }},
    {"boot-required", "M.mm", "boot code version the firmware reports as required",
     [](SimOptions& o, const std::string& v) { return ParseVersion(v, o.bootRequired); }},
    {"serial", "N", "instrument serial number (default 4471)",
     [](SimOptions& o, const std::string& v) {
         long n = 0;
         if (!ParseInt(v, 0, 2147483647L, n)) return false;
         o.nSerialNumber = static_cast<int>(n);
         return true;
     }},
    {"golden", nullptr, "a reserved reference unit (\"Golden System\"): serial number 2013",
     [](SimOptions& o, const std::string&) { o.nSerialNumber = kGoldenSerialNumber; return true; }},
    {"no-eeprom", nullptr, "the memory listing names no EEPROM part",
     [](SimOptions& o, const std::string&) { o.bEeprom = false; return true; }},
    {"boot-firmware", nullptr, "start in the boot code, as after an interrupted download",
     [](SimOptions& o, const std::string&) { o.bBootFirmware = true; return true; }},
    {"rate", "BAUD", "application firmware rate, also the kept one: 1200 .. 115200 (default 9600)",
     [](SimOptions& o, const std::string& v) {
         long n = 0;
         static constexpr long kRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
         // The range only weeds out nonsense; the loop below then demands an exact match with a
         // listed rate, so 14400 is refused.
         if (!ParseInt(v, 1, 115200, n)) return false;
         for (long nRate : kRates) {
             if (nRate == n) {
                 o.line.nBaudRate = static_cast<int>(n);
                 return true;
             }
         }
         return false;
     }},
    {"parity", "NAME", "none, odd, even, mark or space (default none)",
     [](SimOptions& o, const std::string& v) {
         // The position in this list is the value stored in nParity, from 0 for none to 4 for
         // space, so the names must keep their order.
         static constexpr const char* kNames[] = {"none", "odd", "even", "mark", "space"};
         for (int i = 0; i < 5; ++i) {
             if (v == kNames[i]) {
                 o.line.nParity = i;
                 return true;
             }
         }
         return false;
     }},
    {"stop", "1|2", "stop bits (default 1)",
     [](SimOptions& o, const std::string& v) {
         if (v != "1" && v != "2") return false;
         // nStopBits holds a code and not a count: 0 stands for one stop bit and 2 for two.
         o.line.nStopBits = v == "2" ? 2 : 0;
         return true;
     }},
    {"access-word", "TEXT", "engineering access word (default MARLINS!)",
     [](SimOptions& o, const std::string& v) {
         if (v.empty()) return false;
         o.strAccessWord = v;
         return true;
     }},
    {"banner", "KIND", "wake-up report: normal, no-maker, error, temp-offset or capitals",
     [](SimOptions& o, const std::string& v) {
         static constexpr std::pair<const char*, SimBanner> kKinds[] = {
             {"normal", BANNER_NORMAL}, {"no-maker", BANNER_NO_MAKER},
             {"error", BANNER_ERROR}, {"temp-offset", BANNER_TEMP_OFFSET},
             {"capitals", BANNER_CAPITALS}};
         for (const auto& [szName, eBanner] : kKinds) {
             if (v == szName) {
                 o.eBanner = eBanner;
                 return true;
             }
         }
         return false;
     }},
    {"nvram", "FILE", "NVRAM content in the text form of --nvram-out",
     [](SimOptions& o, const std::string& v) { o.strNvramFile = v; return !v.empty(); }},
    {"no-block17", nullptr, "the default NVRAM holds no numbered block 17",
     [](SimOptions& o, const std::string&) { o.bBlock17 = false; return true; }},
    {"matrix", "V1,..,V16", "transformation matrix, 16 integers row by row",
     [](SimOptions& o, const std::string& v) {
         const auto parts = Split(v, ',');
         if (parts.size() != 16) return false;
         for (size_t i = 0; i < 16; ++i) {
             long n = 0;
             // The lower limit is written as a subtraction because 2147483648 doesn't fit a 32-bit
             // long, and the minus sign would be applied only after the literal is typed. Elements
             // are stored as they are read, so a bad tenth number leaves the first nine already
             // replaced in options.
             if (!ParseInt(parts[i], -2147483647L - 1, 2147483647L, n)) return false;
             o.matrix[i] = static_cast<int32_t>(n);
         }
         return true;
     }},
    {"loaded-firmware", "M.mm", "firmware version reported after a complete download",
     [](SimOptions& o, const std::string& v) { return ParseVersion(v, o.loadedFirmware); }},
    {"loaded-boot", "M.mm", "boot code version reported after a download that carried the boot code",
     [](SimOptions& o, const std::string& v) { return ParseVersion(v, o.loadedBoot); }},
    {"flash", "BASE:SIZE", "address and size of the program flash, hexadecimal (default 0:4000000); "
                           "record bytes outside it are counted and dropped",
     [](SimOptions& o, const std::string& v) {
         const size_t nColon = v.find(':');
         if (nColon == std::string::npos || nColon == 0 || nColon + 1 == v.size()) return false;
         char* pEnd = nullptr;
         const unsigned long long nBase = std::strtoull(v.c_str(), &pEnd, 16);
         // The conversion of the base must stop exactly at the colon. With "12G:100" it stops at
         // the "G", and the value is refused rather than read as base 12.
         if (pEnd != v.c_str() + nColon) return false;
         const unsigned long long nSize = std::strtoull(v.c_str() + nColon + 1, &pEnd, 16);
         if (*pEnd != '\0' || nSize == 0 || nBase + nSize > 0x100000000ULL) return false;
         o.nFlashBase = static_cast<uint32_t>(nBase);
         o.nFlashSize = static_cast<uint32_t>(nSize);
         return true;
     }},
    {"calibration-loss", "KIND", "what a completed download resets: family (default: the blocks of the families "
                                 "whose upgrade needs a backup, the matrix of those whose matrix is captured), "
                                 "none or all",
     [](SimOptions& o, const std::string& v) {
         static constexpr std::pair<const char*, SimCalibrationLoss> kKinds[] = {
             {"family", LOSS_BY_FAMILY}, {"none", LOSS_NONE}, {"all", LOSS_ALL}};
         for (const auto& [szName, eLoss] : kKinds) {
             if (v == szName) {
                 o.eCalibrationLoss = eLoss;
                 return true;
             }
         }
         return false;
     }},
    {"fast", nullptr, "near-instant timing for quick runs: 2 ms replies, 50 ms wake-up, no wire time, "
                      "no slow operations; other timing options still apply",
     [](SimOptions& o, const std::string&) { SimUseFastTiming(o); return true; }},
    {"reply-delay", "MS", "delay from a command to its reply (default 10)",
     [](SimOptions& o, const std::string& v) { return ParseMs(v, o.nReplyDelayMs); }},
    {"wake-delay", "MS", "delay from the end of a break or a power-up to the wake-up report (default 400)",
     [](SimOptions& o, const std::string& v) { return ParseMs(v, o.nWakeDelayMs); }},
    {"keep-write", "MS", "pause inside the reply to \"CK\" while the settings are written (default 800)",
     [](SimOptions& o, const std::string& v) { return ParseMs(v, o.nKeepWriteMs); }},
    {"nvram-write", "MS", "NVRAM write before the answer to a block write, \"CR1\" or a new matrix "
                          "(default 150)",
     [](SimOptions& o, const std::string& v) { return ParseMs(v, o.nNvramWriteMs); }},
    {"erase", "MS", "flash erase after the loader's line feed, input lost meanwhile (default 1500)",
     [](SimOptions& o, const std::string& v) { return ParseMs(v, o.nLoaderEraseMs); }},
    {"record-program", "MS", "programming of one record before its line feed (default 3)",
     [](SimOptions& o, const std::string& v) { return ParseMs(v, o.nRecordProgramMs); }},
    {"sleep-after", "MS", "the firmware falls asleep after MS without a command; only a break wakes it "
                          "(default never)",
     [](SimOptions& o, const std::string& v) { return ParseMs(v, o.nSleepAfterMs); }},
    {"delay", "CMD=MS", "reply delay of the commands that begin with CMD (repeatable)",
     [](SimOptions& o, const std::string& v) { return ParseCommandMs(v, o.commandDelays); }},
    {"answer-late", "CMD=MS", "echo the closing command that begins with CMD (CR1, CK, &k, AF) at once and send "
                              "its text and prompt MS later, as an independent instrument may; under AF each line "
                              "of its dialogue is answered so, each with a prompt (repeatable)",
     [](SimOptions& o, const std::string& v) { return ParseCommandMs(v, o.lateAnswers); }},
    {"wire-time", nullptr, "bytes take their time on the wire at the line's rate (the default)",
     [](SimOptions& o, const std::string&) { o.bWireTime = true; return true; }},
    {"no-wire-time", nullptr, "bytes arrive all at once with their reply",
     [](SimOptions& o, const std::string&) { o.bWireTime = false; return true; }},
    {"fault", "FAULT", "a scripted fault (repeatable): silence:CMD[:N], garbage:CMD[:N[:BYTES]], "
                      "slow:CMD[:N[:MS]], power-cycle:CMD[:N[:OFFMS]], refuse-record:N, leave-engineering:N, "
                      "and KIND:CMD[:N[:TIMES]] of no-ack, ack-lost, flip, corrupt, long-reply, no-prompt, "
                      "error-reply, drop-out",
     [](SimOptions& o, const std::string& v) {
         SimFault fault;
         // A row can return only true or false, so the reason is dropped here; ApplyArguments
         // parses a refused fault a second time to get it.
         std::string strIgnored;
         if (!ParseSimFault(v, fault, strIgnored)) return false;
         o.faults.push_back(fault);
         return true;
     }},
    {"seed", "N", "seed of the line noise: what the instrument hears of bytes sent at another rate, and "
                  "what the program hears of its replies (other byte counts, now and then a \">\" or a "
                  "line end); the same seed gives the same noise (0 to 4294967295, default 3)",
     [](SimOptions& o, const std::string& v) {
         // strtoull would skip leading blanks and accept a minus sign, wrapping the negative
         // number into a large unsigned one, so the text must start with a digit. ParseInt can't
         // serve here because 4294967295 exceeds a 32-bit long.
         if (v.empty() || v[0] < '0' || v[0] > '9') return false;
         char* pEnd = nullptr;
         errno = 0;
         const unsigned long long n = std::strtoull(v.c_str(), &pEnd, 10);
         if (*pEnd != '\0' || errno == ERANGE || n > 0xFFFFFFFFULL) return false;
         o.nNoiseSeed = static_cast<uint32_t>(n);
         return true;
     }},
    {"state", "FILE", "persistent instrument: read FILE at start when it exists (flash, versions, NVRAM, "
                      "matrix, settings, mode replace the options above) and write it at the end",
     [](SimOptions& o, const std::string& v) { o.strStateFile = v; return !v.empty(); }},
    {"power-off", "MS", "how long a power cycle on demand (SIGUSR1) keeps the instrument off (default 1000)",
     [](SimOptions& o, const std::string& v) { return ParseMs(v, o.nPowerOffMs); }},
    {"flash-out", "FILE", "write the flash image as binary (lowest to highest address, gaps FF)",
     [](SimOptions& o, const std::string& v) { o.strFlashBinaryOut = v; return !v.empty(); }},
    {"flash-srec", "FILE", "write the flash image as S-records",
     [](SimOptions& o, const std::string& v) { o.strFlashSrecOut = v; return !v.empty(); }},
    {"nvram-out", "FILE", "write the NVRAM as text",
     [](SimOptions& o, const std::string& v) { o.strNvramOut = v; return !v.empty(); }},
    {"matrix-out", "FILE", "write the matrix as text",
     [](SimOptions& o, const std::string& v) { o.strMatrixOut = v; return !v.empty(); }},
    {"state-out", "FILE", "write mode, line settings, kept settings, versions and counters",
     [](SimOptions& o, const std::string& v) { o.strStateOut = v; return !v.empty(); }},
    {"transcript-out", "FILE", "write the transcript of both directions",
     [](SimOptions& o, const std::string& v) { o.strTranscriptOut = v; return !v.empty(); }},
};

// Finds a row by its exact name, without abbreviations; null when there is none. The pointer leads
// into the constant table and stays valid for the whole run.
const OptionRow* FindOption(const std::string& strName)
{
    for (const OptionRow& row : kOptions) {
        if (strName == row.szName) return &row;
    }
    return nullptr;
}

} // namespace

bool ParseSimFault(const std::string& strFault, SimFault& fault, std::string& strError)
{
    struct KindRow {
        const char* szName;
        SimFault::Kind eKind;
        bool bCommand;        // names a command before its occurrence number
        uint32_t nDefaultParam;
    };
    static constexpr KindRow kKinds[] = {
        {"silence", SimFault::FAULT_SILENCE, true, 0},
        {"garbage", SimFault::FAULT_GARBAGE, true, kDefaultGarbageBytes},
        {"slow", SimFault::FAULT_SLOW, true, kDefaultSlowMs},
        {"power-cycle", SimFault::FAULT_POWER_CYCLE, true, 0},
        {"refuse-record", SimFault::FAULT_REFUSE_RECORD, false, 0},
        {"leave-engineering", SimFault::FAULT_LEAVE_ENGINEERING, false, 0},
        {"no-ack", SimFault::FAULT_NO_ACK, true, 0},
        {"ack-lost", SimFault::FAULT_ACK_LOST, true, 0},
        {"flip", SimFault::FAULT_FLIP, true, 0},
        {"corrupt", SimFault::FAULT_CORRUPT, true, 0},
        {"long-reply", SimFault::FAULT_LONG_REPLY, true, 0},
        {"no-prompt", SimFault::FAULT_NO_PROMPT, true, 0},
        {"error-reply", SimFault::FAULT_ERROR_REPLY, true, 0},
        {"drop-out", SimFault::FAULT_DROP_OUT, true, 0},
    };
    const std::vector<std::string> parts = Split(strFault, ':');
    const KindRow* pKind = nullptr;
    for (const KindRow& row : kKinds) {
        // The test for an empty list covers an empty fault text, for which Split returns no parts.
        if (!parts.empty() && parts[0] == row.szName) pKind = &row;
    }
    if (pKind == nullptr) return Fail(strError, "unknown fault kind in \"" + strFault + "\"");
    // Clears whatever the caller's object held, so fields the text omits have the defaults of
    // SimFault or of the kind. From here on a failure leaves fault partly filled; callers must use
    // it only after true.
    fault = SimFault{};
    fault.eKind = pKind->eKind;
    fault.nParam = pKind->nDefaultParam;
    // Index of the field with the occurrence number: 1 straight after the kind, or 2 when a
    // command stands between them.
    size_t nNext = 1;
    if (pKind->bCommand) {
        if (parts.size() < 2 || parts[1].empty()) return Fail(strError, "fault \"" + strFault + "\" names no command");
        fault.strCommand = parts[1];
        nNext = 2;
    } else if (pKind->eKind == SimFault::FAULT_REFUSE_RECORD) {
        // This kind takes no command in its text but still gets one, the same "RECORD" a user can
        // name in other faults.
        fault.strCommand = "RECORD";
    }
    // Kinds with a command have at most four fields (kind, command, occurrence, parameter), the
    // others two. "refuse-record:5:1" has three and is refused, so the parameter step below is
    // reached only by kinds with a command.
    const size_t nMaxParts = nNext + (pKind->bCommand ? 2 : 1);
    if (parts.size() > nMaxParts) return Fail(strError, "too many fields in fault \"" + strFault + "\"");
    long n = 0;
    if (parts.size() > nNext) {
        if (!ParseInt(parts[nNext], 0, 1000000, n)) return Fail(strError, "bad occurrence in fault \"" + strFault + "\"");
        fault.nOccurrence = static_cast<int>(n);
    } else if (!pKind->bCommand) {
        // A command kind may omit its number and keep the default occurrence, but for
        // "refuse-record" and "leave-engineering" the number is the whole content of the fault.
        return Fail(strError, "fault \"" + strFault + "\" needs a number");
    }
    if (parts.size() > nNext + 1) {
        // The meaning of this field depends on the kind (bytes, milliseconds or repetitions), yet
        // one upper limit serves them all. "garbage:CK:2:40" gets occurrence 2 and parameter 40 in
        // place of the default 16.
        if (!ParseInt(parts[nNext + 1], 0, kMaxMilliseconds, n)) {
            return Fail(strError, "bad third field in fault \"" + strFault + "\"");
        }
        fault.nParam = static_cast<uint32_t>(n);
    }
    return true;
}

namespace {

// Options that set what others refine go first: "--fast" before the single timings, and
// "--boot-required" after "--boot" (which also sets the required boot version).
int PassOf(const std::string& strName)
{
    if (strName == "fast") return 0;
    if (strName == "boot-required") return 2;
    return 1;
}
// Must be one more than the highest number PassOf returns; options of a pass that is never run
// would be checked for their form but silently not applied.
constexpr int kPasses = 3;

// Checks the form of the whole list in each pass but applies only the options of pass nPass.
// Within a pass the order of the arguments holds, so the later of two equal options wins, while
// "delay", "answer-late" and "fault" add up. On false, options may already hold the changes made
// before the bad argument.
bool ApplyArguments(const std::vector<std::string>& args, SimOptions& options, int nPass, std::string& strError)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& strArg = args[i];
        if (strArg.rfind("--", 0) != 0) return Fail(strError, "unexpected argument \"" + strArg + "\"");
        const size_t nEq = strArg.find('=');
        // Cuts at the first "=", so the value may contain more of them: "--delay=CK=500" gives the
        // name "delay" and the value "CK=500". In "--fault=silence:CK:2" the "=" is at index 7, so
        // the name is the 5 characters from index 2.
        const std::string strName = strArg.substr(2, nEq == std::string::npos ? std::string::npos : nEq - 2);
        const OptionRow* pRow = FindOption(strName);
        if (pRow == nullptr) return Fail(strError, "unknown option \"--" + strName + "\"");
        std::string strValue;
        if (pRow->szValue == nullptr) {
            if (nEq != std::string::npos) return Fail(strError, "option \"--" + strName + "\" takes no value");
        } else if (nEq != std::string::npos) {
            strValue = strArg.substr(nEq + 1);
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, so a value may begin with a minus
            // sign, as the first number of a matrix can.
            strValue = args[++i];
        } else {
            return Fail(strError, "option \"--" + strName + "\" needs a value");
        }
        // Comes after the value has been taken, not before: otherwise a pass that skips "--family
        // 8" would meet the "8" as an argument of its own and refuse it.
        if (PassOf(pRow->szName) != nPass) continue;
        if (!pRow->apply(options, strValue)) {
            if (strName == "fault") {
                SimFault fault;
                // Runs the failed parse again for its precise reason, such as a missing command,
                // instead of the general message below.
                ParseSimFault(strValue, fault, strError);
                return false;
            }
            return Fail(strError, "bad value \"" + strValue + "\" for \"--" + strName + "\"");
        }
    }
    return true;
}

} // namespace

bool ParseSimArguments(const std::vector<std::string>& args, SimOptions& options, std::string& strError)
{
    // Thanks to the passes "--reply-delay 50 --fast" keeps the 50 ms: "fast" sets its timings in
    // pass 0 and the single delay replaces one of them in pass 1.
    for (int nPass = 0; nPass < kPasses; ++nPass) {
        if (!ApplyArguments(args, options, nPass, strError)) return false;
    }
    return true;
}

std::string SimModelUsage()
{
    std::string strOut = "Scenario options of the simulated instrument:\n";
    for (const OptionRow& row : kOptions) {
        std::string strHead = std::string("  --") + row.szName;
        if (row.szValue != nullptr) strHead += std::string(" ") + row.szValue;
        // The help texts start at column 28. A shorter head is padded, so 27 characters still
        // leave one blank; from 28 on nothing would separate the two, and the text moves to an
        // indented line of its own.
        if (strHead.size() < 28) strHead.resize(28, ' ');
        else strHead += "\n" + std::string(28, ' ');
        strOut += strHead + row.szHelp + "\n";
    }
    // Written by hand and not derived from the kind table in ParseSimFault, so a new or changed
    // fault kind must be entered here and in the help of the "fault" row as well.
    strOut += "Commands of a fault: a line as received without its end (\"CB411\", \"CK\", \"PS0\"),\n"
              "a key of the engineering sub-mode (\"G\", \"R\", \"W\", \"X\", \"Y\"), BREAK, PROBE,\n"
              "RECORD, BLOCKnn (the number byte of a write of block nn) or SUMnn (its sum); a\n"
              "command matches every occurrence that begins with it. N counts the occurrences\n"
              "from 1 (default 1); 0 means every occurrence; TIMES occurrences in a row from N.\n"
              "  no-ack      BLOCKnn: no acknowledge of the number; SUMnn: not written, none of the sum\n"
              "  ack-lost    SUMnn: written, but the acknowledge is lost\n"
              "  flip        RECORD or SUMnn: a byte flipped on the line, so the checksum refuses it\n"
              "  corrupt     G: a page line of ten values; R: 15 pairs; PS3: matrix rows of three\n"
              "              numbers; PS0: no firmware version; else a stray character\n"
              "  long-reply  R: 17 pairs\n"
              "  no-prompt   the reply without its final prompt\n"
              "  error-reply an error line instead of the reply; the command is not acted on\n"
              "  drop-out    engineering mode is left as the command arrives (during the backup,\n"
              "              before \"Y\", ...); the command is lost\n"
              "  power-cycle the power fails as the command arrives, off for OFFMS (SUMnn: half\n"
              "              the block written); silence: it falls silent until a power cycle\n";
    return strOut;
}
