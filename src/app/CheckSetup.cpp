#include "app/CheckSetup.h"

#include <cstdint>
#include <vector>

#include "session/CFirmliftApp.h"
#include "session/CSetupText.h"
#include "session/SetupKeys.h"
#include "dialogue/BuildSerialParameterCommand.h"
#include "session/CQuorvaFile.h"
#include "engine/CheckFirmwareImage.h"

namespace {

// Closes every refusal: the user must know the instrument is as it was.
constexpr const char* kNothingSent = "Nothing has been sent to the instrument.";

// What a usable value of each checked key looks like, as the message explains it.
constexpr const char* kVersionExpected = "the version of the firmware in the image, two numbers such as 16.31";
constexpr const char* kBootVersionExpected = "the boot-code version the firmware needs, two numbers such as 1.12";
constexpr const char* kRateExpected =
    "the baud rate to connect at, one of 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200";

bool IsVersion(const std::string& strText)
{
    uint8_t nMajor = 0;
    uint8_t nMinor = 0;
    return CSetupText::ScanVersion(strText, nMajor, nMinor);
}

std::string ValueFault(const std::string& strSetupPath, const char* pszKey, const std::string& strValue,
                       const char* pszExpected)
{
    return "The setup file " + strSetupPath + " gives \"" + pszKey + "\" the value \"" + strValue +
           "\". It must be " + pszExpected + ".";
}

bool FileIsThere(const std::string& strPath)
{
    CQuorvaFile file;
    return file.Open(strPath, CQuorvaFile::kOpenReadShared);
}

} // namespace

std::string CheckSetup(const CFirmliftApp& app)
{
    // 1. The setup file itself: without it every value would be a default that names no
    //    firmware the user chose.
    const std::string strSetupPath = CFirmliftApp::SetupFilePath();
    if (!FileIsThere(strSetupPath)) {
        return "The setup file " + strSetupPath + " was not found. Run Firmlift in the folder that holds " +
               CFirmliftApp::kSetupFileName + " and the firmware image it names.\n\n" + kNothingSent;
    }

    // 2. The values: the target version decides which instruments may take the image; the boot
    //    version is compared with the instrument's (a missing one counts as none required); the
    //    rate must be one the instrument and its boot code take.
    std::vector<std::string> faults;
    if (!IsVersion(app.m_strVersion)) {
        faults.push_back(ValueFault(strSetupPath, SetupKeys::kKeyVersion, app.m_strVersion, kVersionExpected));
    }
    if (app.m_strBootVersion != SetupKeys::kDefaultBootVersion && !IsVersion(app.m_strBootVersion)) {
        faults.push_back(
            ValueFault(strSetupPath, SetupKeys::kKeyBootVersion, app.m_strBootVersion, kBootVersionExpected));
    }
    if (!KnownBaudRateDigit(app.m_nBaudRate)) {
        faults.push_back(ValueFault(strSetupPath, SetupKeys::kKeyDefaultRate, app.m_strDefaultRate, kRateExpected));
    }

    // 3. The image, whole, as the download will read it.
    const FirmwareImageCheck image = CheckFirmwareImage(app.m_strFirmwareFile);
    if (!image.strFault.empty()) faults.push_back(image.strFault);

    if (faults.empty()) return {};
    std::string strMessage;
    for (const std::string& strFault : faults) strMessage += strFault + "\n\n";
    return strMessage + kNothingSent;
}
