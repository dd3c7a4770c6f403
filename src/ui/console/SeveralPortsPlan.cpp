#include "ui/console/SeveralPortsPlan.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/ArchiveFolder.h"
#include "ui/console/BatchOptions.h"
#include "ui/console/PortIdentity.h"
#include "ui/console/TypedPortName.h"

namespace {

constexpr const char* kPortOption = "--port";
constexpr const char* kJsonOption = "--json";
constexpr const char* kTempDirOption = "--temp-dir";

bool IsOption(const std::string& strArg, const char* pszName)
{
    return strArg == pszName || strArg.rfind(std::string(pszName) + "=", 0) == 0;
}

// A byte written as %XX in a folder name.
std::string EscapedByte(unsigned char u)
{
    char szEscape[4];
    std::snprintf(szEscape, sizeof szEscape, "%%%02X", u);
    return szEscape;
}

bool PlanUsageError(std::string& strError, const std::string& strText)
{
    strError = strText;
    return false;
}

// The names Windows keeps for its devices in every folder: a file or folder whose name is one
// of them, before the first '.' and in any case, is that device ("ports\COM5" is the port).
constexpr const char* kReservedDeviceNames[] = {"CON", "PRN", "AUX", "NUL"};
constexpr const char* kNumberedDeviceNames[] = {"COM", "LPT"};

bool IsReservedDeviceName(const std::string& strBase)
{
    const auto sameText = [](const std::string& strText, const char* pszName, size_t nLength) {
        for (size_t i = 0; i < nLength; ++i) {
            if (std::toupper(static_cast<unsigned char>(strText[i])) != pszName[i]) return false;
        }
        return true;
    };
    for (const char* pszName : kReservedDeviceNames) {
        if (strBase.size() == 3 && sameText(strBase, pszName, 3)) return true;
    }
    for (const char* pszName : kNumberedDeviceNames) {
        if (strBase.size() == 4 && sameText(strBase, pszName, 3) && std::isdigit(static_cast<unsigned char>(strBase[3]))) {
            return true;
        }
    }
    return false;
}

} // namespace

int CountPortOptions(int argc, const char* const* argv)
{
    int nCount = 0;
    for (int i = 1; i < argc; ++i) {
        if (IsOption(argv[i], kPortOption)) ++nCount;
    }
    return nCount;
}

bool PlanSeveralPorts(int argc, const char* const* argv, SeveralPortsPlan& plan, std::string& strError)
{
    plan = SeveralPortsPlan();
    // 1. The ports out of the command line; --json is the supervisor's, and every worker gets it.
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (IsOption(strArg, kPortOption)) {
            const std::string strValue = BatchOptionValue(argc, argv, i);
            if (strValue.empty()) return PlanUsageError(strError, "--port needs a value: a serial device");
            plan.ports.push_back({strValue, std::string(), std::string()});
        } else if (strArg == kJsonOption) {
            plan.bJson = true;
        } else if (IsOption(strArg, kTempDirOption)) {
            return PlanUsageError(strError, "--temp-dir goes with one port only: with several, each port keeps its "
                                        "saved data in a folder of its own");
        } else {
            plan.sharedArgs.push_back(strArg);
        }
    }
    if (plan.ports.size() > kMaxPortsAtOnce) {
        return PlanUsageError(strError, "too many ports: at most " + std::to_string(kMaxPortsAtOnce) + " at once");
    }

    // 2. The shared options, checked as a run of the first port checks them.
    std::vector<const char*> args{argc > 0 ? argv[0] : "firmlift"};
    for (const std::string& strArg : plan.sharedArgs) args.push_back(strArg.c_str());
    args.push_back(kPortOption);
    args.push_back(plan.ports.empty() ? "" : plan.ports.front().strTyped.c_str());
    if (!ParseBatchArguments(static_cast<int>(args.size()), args.data(), plan.shared, strError)) return false;

    // 3. Each port as --port takes it, and none twice under any of its names.
    std::vector<std::string> identities;
    for (PortWork& port : plan.ports) {
        std::string strNote;
        if (!TakeTypedPort(port.strTyped, port.strPort, strNote)) {
            return PlanUsageError(strError, "--port " + port.strTyped + ": " + strNote);
        }
        const std::string strIdentity = PortIdentity(port.strTyped);
        for (size_t i = 0; i < identities.size(); ++i) {
            if (identities[i] != strIdentity) continue;
            const std::string& strEarlier = plan.ports[i].strTyped;
            return PlanUsageError(strError, "the same port is given twice: " +
                                            (strEarlier == port.strTyped ? strEarlier
                                                                         : strEarlier + " and " + port.strTyped +
                                                                               " are both " + strIdentity));
        }
        identities.push_back(strIdentity);
        port.strFolder = PortFolderName(PortStableName(port.strTyped));
    }
    // Two ports never share a folder (a name cut to its last bytes could meet another).
    for (size_t i = 0; i < plan.ports.size(); ++i) {
        for (size_t j = i + 1; j < plan.ports.size(); ++j) {
            if (plan.ports[i].strFolder != plan.ports[j].strFolder) continue;
            return PlanUsageError(strError, "the ports " + plan.ports[i].strTyped + " and " + plan.ports[j].strTyped +
                                            " would keep their saved data in one folder: name them otherwise");
        }
    }
    return true;
}

std::string PortFolderName(const std::string& strStableName)
{
    std::string strName;
    for (const char c : strStableName) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool bKept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                           u == '-' || (u == '.' && !strName.empty());
        if (bKept) {
            strName += c;
        } else if (u == '/') {
            strName += '+';
        } else {
            strName += EscapedByte(u);
        }
    }
    // A folder name the file systems take: the end, which tells ports apart, is kept.
    if (strName.size() > kMaxPortFolderName) strName.erase(0, strName.size() - kMaxPortFolderName);
    // A Windows device's name would be the device, not a folder: its last letter is escaped as
    // any other byte is, so that the name stays one of its own ("COM5" gives "COM%35").
    const size_t nBase = std::min(strName.find('.'), strName.size());
    if (IsReservedDeviceName(strName.substr(0, nBase))) {
        strName.replace(nBase - 1, 1, EscapedByte(static_cast<unsigned char>(strName[nBase - 1])));
    }
    return strName;
}

std::vector<std::string> WorkerArguments(const SeveralPortsPlan& plan, const PortWork& port,
                                         const std::string& strTempDir, const std::string& strLogPath)
{
    std::vector<std::string> args = plan.sharedArgs;
    args.insert(args.end(), {kPortOption, port.strTyped, kJsonOption, kTempDirOption, strTempDir});
    if (!strLogPath.empty()) args.insert(args.end(), {"--log", strLogPath + "." + port.strFolder});
    // --archive-dir is taken off the command line before the run's own options are read.
    const std::string strArchive = ArchiveFolderFromCommandLine();
    if (!strArchive.empty()) args.insert(args.end(), {"--archive-dir", strArchive});
    return args;
}
