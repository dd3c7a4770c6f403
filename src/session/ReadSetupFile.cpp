#include "session/CFirmliftApp.h"
#include "session/CSetupText.h"
#include "session/SetupKeys.h"
#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"

namespace {

// The only "Variation" that matters: it switches the compatibility matrix off.
constexpr const char* kVariationWithoutMatrix = "101";
// "LoadBootCode" asks for the boot code only with this word, in any case.
constexpr const char* kLoadBootCodeYes = "YES";

} // namespace

std::string CFirmliftApp::SetupFilePath()
{
    using namespace SetupKeys;
    CPlatformServices& platform = CRuntime::Platform();
    return platform.GetWorkingDirectory() + platform.PathSeparator() + kSetupFileName;
}

void CFirmliftApp::ReadSetupFile()
{
    using namespace SetupKeys;
    CPlatformServices& platform = CRuntime::Platform();
    const std::string strDir = platform.GetWorkingDirectory();
    const char cSeparator = platform.PathSeparator();
    const std::string strPath = SetupFilePath();
    auto read = [&](const char* pszKey, const char* pszDefault) {
        return platform.ReadProfileString(kSetupSection, pszKey, pszDefault, strPath, kMaxSetupValueChars);
    };

    m_strUnit = read(kKeyUnit, kDefaultUnit);

    // A version that is not two integers leaves both parts 0; the text is kept as read.
    m_strVersion = read(kKeyVersion, kDefaultVersion);
    CSetupText::ScanVersion(m_strVersion, m_nVersionMajor, m_nVersionMinor);
    m_strBootVersion = read(kKeyBootVersion, kDefaultBootVersion);
    CSetupText::ScanVersion(m_strBootVersion, m_nBootMajor, m_nBootMinor);

    m_strFirmwareFile = strDir + cSeparator + read(kKeyFile, kDefaultFile);

    // Flags are only ever set here, never cleared.
    if (CSetupText::ToUpper(read(kKeyVariation, kDefaultVariation)) == kVariationWithoutMatrix) m_bVariation101 = 1;
    if (CSetupText::ToUpper(read(kKeyLoadBootCode, kDefaultLoadBootCode)) == kLoadBootCodeYes) m_bLoadBootCode = 1;

    m_strDefaultRate = read(kKeyDefaultRate, kDefaultDefaultRate);

    // A time-out that is not a positive number of milliseconds counts as missing: with 0 the
    // connection page's reply collections would never end and every wait of the port would
    // fail at once; a negative one would turn into a wait of weeks per character. Text that
    // is not a number reads as 0 and so gets the default as well.
    m_nCommTimeout = platform.ReadProfileInt(kSetupSection, kKeyCommTimeout, kDefaultCommTimeoutMs, strPath);
    if (m_nCommTimeout <= 0) m_nCommTimeout = kDefaultCommTimeoutMs;

    m_nBaudRate = CSetupText::ToInt(m_strDefaultRate);

    // The engineering access word: an empty value would only lock the engine out of the
    // instrument's engineering mode, so it counts as missing.
    m_strAccessWord = read(kKeyAccessWord, kDefaultAccessWord);
    if (m_strAccessWord.empty()) m_strAccessWord = kDefaultAccessWord;

    // The archive's folder, as written (a relative one is taken from the setup folder).
    m_strArchiveFolder = read(kKeyArchiveFolder, "");
}
