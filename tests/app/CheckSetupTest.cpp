// The start-up check of the setup file and the image it names: what it refuses, and whether the
// message names the file, the key and the value, or the image's line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/SetupFileFixture.h"
#include "app/CheckSetup.h"

namespace {

constexpr const char* kNothingSent = "Nothing has been sent to the instrument.";
constexpr const char* kGoodSetup = "[Setup]\nUnit=Keelmark\nVersion=16.31\nBootVersion=1.12\nDefault Rate=9600\n";

class CheckSetupTest : public SetupFileFixture {
protected:
    // The message for these faults, each a paragraph, with SETUP and DIR/ standing for the setup
    // file's path and the working directory with the platform's separator.
    std::string Message(std::vector<std::string> faults) const
    {
        const std::string strDir = m_dir.PathText() + m_platform.PathSeparator();
        std::string strMessage;
        for (std::string& strFault : faults) {
            Replace(strFault, "SETUP", strDir + "setup.ini");
            Replace(strFault, "DIR/", strDir);
            strMessage += strFault + "\n\n";
        }
        return strMessage + kNothingSent;
    }

    static void Replace(std::string& strText, const std::string& strFrom, const std::string& strTo)
    {
        for (size_t at = 0; (at = strText.find(strFrom, at)) != std::string::npos; at += strTo.size()) {
            strText.replace(at, strFrom.size(), strTo);
        }
    }

    std::string Check()
    {
        CFirmliftApp app;
        app.ReadSetupFile();
        return CheckSetup(app);
    }
};

const std::string kVersionFault = "The setup file SETUP gives \"Version\" the value \"";
const std::string kVersionExpected = "\". It must be the version of the firmware in the image, two numbers such as 16.31.";
const std::string kBootFault = "The setup file SETUP gives \"BootVersion\" the value \"";
const std::string kBootExpected = "\". It must be the boot-code version the firmware needs, two numbers such as 1.12.";
const std::string kRateFault = "The setup file SETUP gives \"Default Rate\" the value \"";
const std::string kRateExpected =
    "\". It must be the baud rate to connect at, one of 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200.";

} // namespace

TEST_F(CheckSetupTest, UsableSetupsPass)
{
    for (const char* pszSetup : {kGoodSetup,
                                 "[Setup]\nVersion=50.40\n",   // a missing boot version requires none; 115200
                                 "[Setup]\nVersion=16.3\nBootVersion=x.xx\nDefault Rate=57600\n",
                                 "[Setup]\nVersion=16.31\nDefault Rate=1200\nComm Timeout=fast\n"}) {
        WriteSetup(pszSetup);
        EXPECT_EQ(Check(), "") << pszSetup;
    }
}

TEST_F(CheckSetupTest, MissingSetupFileIsNamedAlone)
{
    // Every value would be a default, the image included: only the missing file is reported.
    EXPECT_EQ(Check(), Message({"The setup file SETUP was not found. Run Firmlift in the folder that holds setup.ini "
                                "and the firmware image it names."}));
}

TEST_F(CheckSetupTest, ValuesTheProgramCannotUseAreNamedWithTheirKey)
{
    const struct {
        const char* pszWhat;
        std::string strSetup;
        std::vector<std::string> faults;
    } cases[] = {
        {"no Version: the default is no version", "[Setup]\nDefault Rate=9600\n",
         {kVersionFault + "xx.xx" + kVersionExpected}},
        {"a version without its minor part", "[Setup]\nVersion=16\n", {kVersionFault + "16" + kVersionExpected}},
        {"a version with a letter in front", "[Setup]\nVersion=v16.31\n", {kVersionFault + "v16.31" + kVersionExpected}},
        {"a boot version that is there but not two numbers", "[Setup]\nVersion=16.31\nBootVersion=1,12\n",
         {kBootFault + "1,12" + kBootExpected}},
        {"a rate the instrument has no code for", "[Setup]\nVersion=16.31\nDefault Rate=14400\n",
         {kRateFault + "14400" + kRateExpected}},
        {"300 baud: the boot code cannot load at it", "[Setup]\nVersion=16.31\nDefault Rate=300\n",
         {kRateFault + "300" + kRateExpected}},
        {"a rate that is not a number", "[Setup]\nVersion=16.31\nDefault Rate=fast\n",
         {kRateFault + "fast" + kRateExpected}},
        {"every fault at once, in the order of the keys",
         "[Setup]\nVersion=xx\nBootVersion=?\nDefault Rate=0\nFile=none.a0\n",
         {kVersionFault + "xx" + kVersionExpected, kBootFault + "?" + kBootExpected, kRateFault + "0" + kRateExpected,
          "The firmware image DIR/none.a0 cannot be opened: it is missing, or it is not a file that can be read."}},
    };
    for (const auto& c : cases) {
        WriteSetup(c.strSetup);
        EXPECT_EQ(Check(), Message(c.faults)) << c.pszWhat;
    }
}

TEST_F(CheckSetupTest, TheImageTheSetupNamesIsCheckedWhole)
{
    WriteSetup(std::string(kGoodSetup) + "File=firmware.hex\n");
    const struct {
        const char* pszWhat;
        std::string strImage;
        std::string strFault;   // after "The firmware image DIR/firmware.hex "
    } cases[] = {
        {"a data digit changed", "S00600004844521B\nS1050000AABC95\nS9030000FC\n",
         "cannot be loaded.\nLine 2: checksum 95 does not match its data (computed 94)."},
        {"no end record", "S00600004844521B\nS1050000AABB95\n",
         "cannot be loaded.\nIt ends after line 2 without an end record (S5, S8 or S9): it would be loaded only in part."},
    };
    for (const auto& c : cases) {
        m_dir.WriteFile("firmware.hex", c.strImage);
        EXPECT_EQ(Check(), Message({"The firmware image DIR/firmware.hex " + c.strFault})) << c.pszWhat;
    }
    m_dir.WriteFile("firmware.hex", kSmallGoodImage);
    EXPECT_EQ(Check(), "");
}
