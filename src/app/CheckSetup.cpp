#include "app/CheckSetup.h"

#include <cstdint>
#include <vector>

#include "app/SetupFileForm.h"
#include "platform/ProfileReader.h"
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
constexpr const char* kVersionExpected =
    "the version of the firmware in the image, two whole numbers and one dot between them, such as 16.31";
constexpr const char* kBootVersionExpected =
    "the boot-code version the firmware needs, two whole numbers and one dot between them, such as 1.12";
constexpr const char* kFileExpected = "the name of the firmware image in this folder";
constexpr const char* kRateExpected =
    "the baud rate to connect at, one of 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200";

bool IsVersion(const std::string& strText)
{
    return CSetupText::IsStrictVersion(strText);
}

std::string MissingKey(const std::string& strSetupPath, const char* pszKey, const char* pszExpected)
{
    return "The setup file " + strSetupPath + " has no \"" + pszKey + "\" key in its [" + CFirmliftApp::kSetupSection +
           "] section. Add a line " + pszKey + "=VALUE, the value being " + pszExpected + ".";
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

    // 2. The form of the file: a misspelt section or key, or one given twice, would leave a
    //    value the user never wrote in its place. No [Setup] section is reported alone.
    const SetupFileForm form = ReadSetupFileForm(CProfileReader::LoadFile(strSetupPath), strSetupPath);
    std::vector<std::string> faults = form.faults;
    if (!form.bSetupSection) return faults.front() + "\n\n" + kNothingSent;

    // 3. The values: the target version decides which instruments may take the image; the boot
    //    version is compared with the instrument's (a missing one counts as none required); the
    //    rate must be one the instrument and its boot code take.
    if (!form.Gives(SetupKeys::kKeyVersion)) {
        faults.push_back(MissingKey(strSetupPath, SetupKeys::kKeyVersion, kVersionExpected));
    } else if (!IsVersion(app.m_strVersion)) {
        faults.push_back(ValueFault(strSetupPath, SetupKeys::kKeyVersion, app.m_strVersion, kVersionExpected));
    }
    if (app.m_strBootVersion != SetupKeys::kDefaultBootVersion && !IsVersion(app.m_strBootVersion)) {
        faults.push_back(
            ValueFault(strSetupPath, SetupKeys::kKeyBootVersion, app.m_strBootVersion, kBootVersionExpected));
    }
    if (!KnownBaudRateDigit(app.m_nBaudRate)) {
        faults.push_back(ValueFault(strSetupPath, SetupKeys::kKeyDefaultRate, app.m_strDefaultRate, kRateExpected));
    }

    // 4. The image, whole, as the download will read it. Without a "File" key the fault names
    //    the missing key, not the image name the program would have taken in its place.
    const FirmwareImageCheck image = CheckFirmwareImage(app.m_strFirmwareFile);
    if (!image.strFault.empty() && !form.Gives(SetupKeys::kKeyFile)) {
        faults.push_back(MissingKey(strSetupPath, SetupKeys::kKeyFile, kFileExpected));
    } else if (!image.strFault.empty()) {
        faults.push_back(image.strFault);
    }

    if (faults.empty()) return {};
    std::string strMessage;
    for (const std::string& strFault : faults) strMessage += strFault + "\n\n";
    return strMessage + kNothingSent;
}
