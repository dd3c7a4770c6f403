#include "app/console/ReportMode.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CSessionLog.h"
#include "app/SupportReport.h"
#include "app/console/ArchiveMode.h"
#include "engine/SavedDataOwner.h"
#include "platform/SystemName.h"
#include "platform/Utf8Path.h"
#include "session/CFirmliftApp.h"
#include "session/CRuntime.h"
#include "ui/console/ConsolePlatform.h"

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitNotWritten = 1;
// A file read into the report at most: setup.ini and a session log are far smaller.
constexpr size_t kMaxReadBytes = 4u * 1024u * 1024u;

bool ReadBounded(const std::string& strPath, std::string& strText)
{
    std::ifstream in(PathFromUtf8(strPath), std::ios::binary);
    if (!in) return false;
    strText.assign(kMaxReadBytes, '\0');
    in.read(strText.data(), static_cast<std::streamsize>(kMaxReadBytes));
    strText.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

std::string SystemText()
{
#ifdef _WIN32
    return "built for Windows, running on " + SystemName();
#else
    return "built for a POSIX system, running on " + SystemName();
#endif
}

} // namespace

int RunReportMode(const std::string& strFileGiven, const std::string& strLogPath, const std::string& strSerial)
{
    // 1. The file: the one named, else a new name of this moment's time.
    CRuntimeScope scope(nullptr, nullptr, nullptr, &ConsolePlatformServices());
    std::string strFile = strFileGiven;
    if (strFile.empty()) strFile = "firmlift-report-" + UtcTimeNow("%Y%m%d-%H%M%S") + ".txt";

    // 2. What goes in: version, setup.ini and its image, the session log.
    CFirmliftApp app;
    app.ReadVersionInfo();
    app.ReadSetupFile();
    SupportReportInputs inputs;
    inputs.strProgram = (app.m_strProductName.empty() ? "Firmlift" : app.m_strProductName) + " " + app.m_strFileVersion;
    inputs.strSystem = SystemText();
    inputs.strSetupPath = CFirmliftApp::SetupFilePath();
    inputs.bSetupFound = ReadBounded(inputs.strSetupPath, inputs.strSetupText);
    inputs.strImagePath = app.m_strFirmwareFile;
    if (inputs.bSetupFound) {
        inputs.image = SummariseFirmwareImage(app.m_strFirmwareFile);
        inputs.bImageSummarised = true;
    }
    inputs.strLogPath = strLogPath.empty() ? CSessionLog::DefaultPath() : strLogPath;
    inputs.bLogFound = ReadBounded(inputs.strLogPath, inputs.strLogText);
    inputs.secrets = {app.m_strAccessWord};

    // 3. The instrument: the one named, else the one the log's last run talked to; its upgrades
    //    and archive entries as --history prints them (the setup file may name the archive).
    if (!strSerial.empty()) {
        inputs.bSerialGiven = true;
        inputs.bSerialKnown = true;
        inputs.nSerial = static_cast<int32_t>(std::stoll(strSerial));
    } else if (inputs.bLogFound) {
        inputs.bSerialKnown = LastLoggedSerial(inputs.strLogText, inputs.nSerial);
    }
    if (inputs.bSerialKnown) {
        const ArchiveReport history = ArchiveHistoryText(inputs.nSerial);
        inputs.strArchiveText = history.strText;
        inputs.strArchiveNotes = history.strNotes;
    }
    std::vector<std::string> listing;
    const std::string strReport = BuildSupportReport(inputs, listing);

    // 4. Written into a new file only.
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(PathFromUtf8(strFile), error))) {
        std::fprintf(stderr, "firmlift --report: %s exists already and is left as it is; name another file\n",
                     strFile.c_str());
        return kExitNotWritten;
    }
    std::ofstream out(PathFromUtf8(strFile), std::ios::binary);
    out << strReport;
    out.close();
    if (!out) {
        std::fprintf(stderr, "firmlift --report: %s cannot be written\n", strFile.c_str());
        return kExitNotWritten;
    }
    std::printf("The support report is %s. It holds:\n", strFile.c_str());
    for (const std::string& strPart : listing) std::printf("- %s\n", strPart.c_str());
    std::printf("No calibration and no access word are in it. Send it to support with a word of what happened.\n");
    return kExitWritten;
}
