// The start-up check of the setup file and the image it names: what it refuses, and whether the
// message names the file, the key and the value, or the image's line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "session/SetupFileFixture.h"
#include "app/CheckSetup.h"

namespace {

// Message() puts this sentence last, so it closes each expected refusal, while a setup that passes
// yields an empty string without it.
constexpr const char* kNothingSent = "Nothing has been sent to the instrument.";
// Holds no File key and ends in a newline, so a test can append "File=...\n" and the new line
// still falls inside [Setup].
constexpr const char* kGoodSetup = "[Setup]\nUnit=Keelmark\nVersion=16.31\nBootVersion=1.12\nDefault Rate=9600\n";

// A case writes setup.ini, calls Check() and compares the whole text with Message(). The
// comparison is exact, so an extra fault, a missing one or a different order fails the test just
// as a changed word does.
class CheckSetupTest : public SetupFileFixture {
protected:
    // The message for these faults, each a paragraph, with SETUP and DIR/ standing for the setup
    // file's path and the working directory with the platform's separator.
    std::string Message(std::vector<std::string> faults) const
    {
        // Ends in the separator because it replaces "DIR/" with its slash: "DIR/none.a0" becomes
        // the directory, the platform's separator and "none.a0".
        const std::string strDir = m_dir.PathText() + m_platform.PathSeparator();
        std::string strMessage;
        for (std::string& strFault : faults) {
            // The search is case-sensitive, so "[Setup]" and "setup.ini" in the fault texts stay
            // as they are. The faults were passed by value, so the case tables keep their
            // placeholders.
            Replace(strFault, "SETUP", strDir + "setup.ini");
            Replace(strFault, "DIR/", strDir);
            // The blank line follows the last fault too: faults A and B give "A\n\nB\n\n" and then
            // the closing sentence.
            strMessage += strFault + "\n\n";
        }
        return strMessage + kNothingSent;
    }

    // Replaces each occurrence in place. strFrom must not be empty, since an empty text is found
    // at every position and the loop would not end.
    static void Replace(std::string& strText, const std::string& strFrom, const std::string& strTo)
    {
        // The search resumes behind the inserted text. Resuming at the match would loop forever if
        // the working directory's own path contained "SETUP".
        for (size_t at = 0; (at = strText.find(strFrom, at)) != std::string::npos; at += strTo.size()) {
            strText.replace(at, strFrom.size(), strTo);
        }
    }

    // Builds a new application object for each call, so values read from one case's setup cannot
    // stand in for keys the next case leaves out. The file has to be read before CheckSetup, which
    // judges what the application holds.
    std::string Check()
    {
        CFirmliftApp app;
        app.ReadSetupFile();
        return CheckSetup(app);
    }
};

// The fault texts come in pairs around the value: this half ends with the opening quote and the
// next begins with the closing one, so kVersionFault + "16" + kVersionExpected quotes the value
// exactly as written.
const std::string kVersionFault = "The setup file SETUP gives \"Version\" the value \"";
const std::string kVersionExpected =
    "\". It must be the version of the firmware in the image, two whole numbers and one dot between them, such as 16.31.";
const std::string kBootFault = "The setup file SETUP gives \"BootVersion\" the value \"";
const std::string kBootExpected =
    "\". It must be the boot-code version the firmware needs, two whole numbers and one dot between them, such as 1.12.";
// Quotes no value, as there is none to show. It is also expected beside the misspelt "Verison",
// which does not count as a Version.
const std::string kNoVersion =
    "The setup file SETUP has no \"Version\" key in its [Setup] section. Add a line Version=VALUE, the value being the "
    "version of the firmware in the image, two whole numbers and one dot between them, such as 16.31.";
const std::string kRateFault = "The setup file SETUP gives \"Default Rate\" the value \"";
const std::string kRateExpected =
    "\". It must be the baud rate to connect at, one of 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200.";

} // namespace

TEST_F(CheckSetupTest, UsableSetupsPass)
{
    // Each setup sits at an edge of what is accepted: a one-digit minor part, "x.xx" as a boot
    // version, a time-out that is no number, CRLF line ends, spaces around "=", a lower-case key
    // in a section other than [Setup], the largest major part 255, and a last line without a
    // newline.
    for (const char* pszSetup : {kGoodSetup,
                                 "[Setup]\nVersion=50.40\n",   // a missing boot version requires none; 115200
                                 "[Setup]\nVersion=16.3\nBootVersion=x.xx\nDefault Rate=57600\n",
                                 "[Setup]\nVersion=16.31\nDefault Rate=1200\nComm Timeout=fast\n",
                                 "; shipped with the image\n\n[Setup]\r\nVersion = 16.31\r\nFile=os.a0\r\n[Notes]\nversion=x\n",
                                 "[Setup]\nVersion=255.99\nBootVersion=0.0"}) {
        WriteSetup(pszSetup);
        EXPECT_EQ(Check(), "") << pszSetup;
    }
}

// No setup is written here, so the check runs in a directory without setup.ini.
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
        bool bWithoutDefaultImage = false;   // no image under the name taken when "File" is missing
    } cases[] = {
        {"no Version: named as missing, never by a value the user did not write", "[Setup]\nDefault Rate=9600\n",
         {kNoVersion}},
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
        {"a letter after the version", "[Setup]\nVersion=16.3a\n", {kVersionFault + "16.3a" + kVersionExpected}},
        {"three numbers", "[Setup]\nVersion=16.31.2\n", {kVersionFault + "16.31.2" + kVersionExpected}},
        {"three digits after the dot", "[Setup]\nVersion=16.031\n", {kVersionFault + "16.031" + kVersionExpected}},
        {"a comment after the version", "[Setup]\nVersion=16.31 ; new\n",
         {kVersionFault + "16.31 ; new" + kVersionExpected}},
        {"a major part beyond what the instrument reports", "[Setup]\nVersion=256.1\n",
         {kVersionFault + "256.1" + kVersionExpected}},
        {"a signed part", "[Setup]\nVersion=16.-1\n", {kVersionFault + "16.-1" + kVersionExpected}},
        {"a boot version with a letter after it", "[Setup]\nVersion=16.31\nBootVersion=1.12b\n",
         {kBootFault + "1.12b" + kBootExpected}},
        {"a misspelt section is named as written, alone", "[Setpu]\nVersion=16.31\n",
         {"The setup file SETUP has no [Setup] section (it has [Setpu]). The keys must be under a line that reads "
          "[Setup], spelt so."}},
        {"a section in other case", "[setup]\nVersion=16.31\n",
         {"The setup file SETUP has no [Setup] section (it has [setup]). The keys must be under a line that reads "
          "[Setup], spelt so."}},
        {"no section at all", "Version=16.31\n",
         {"The setup file SETUP has no [Setup] section. The keys must be under a line that reads [Setup], spelt so."}},
        {"a misspelt key is named with the one it is close to",
         "[Setup]\nVerison=16.31\n",
         {"The setup file SETUP, line 2, gives the key \"Verison\", which is not one of [Setup]'s keys. Did you mean "
          "\"Version\"?",
          kNoVersion}},
        {"a key far from every known one", "[Setup]\nVersion=16.31\nSpeed=9600\n",
         {"The setup file SETUP, line 3, gives the key \"Speed\", which is not one of [Setup]'s keys."}},
        {"a key in other case", "[Setup]\nversion=16.31\n",
         {"The setup file SETUP, line 2, spells the key \"version\". Write it \"Version\"."}},
        {"a key given twice: which one wins is a guess", "[Setup]\nVersion=16.31\nDefault Rate=9600\nVersion=16.30\n",
         {"The setup file SETUP, line 4, gives \"Version\" again (line 2 gave it first). Give each key once."}},
        {"a second [Setup] section", "[Setup]\nVersion=16.31\n[Setup]\nDefault Rate=9600\n",
         {"The setup file SETUP, line 3, starts a second [Setup] section. Give each key once, in one [Setup] section."}},
        {"a byte-order mark", "\xEF\xBB\xBF[Setup]\nVersion=16.31\n",
         {"The setup file SETUP begins with a byte-order mark (the bytes EF BB BF). Save it as plain text without one."}},
        {"a tab inside a key", "[Setup]\nVersion=16.31\nDefault\tRate=9600\n",
         {"The setup file SETUP, line 3, holds a tab. Use spaces instead.",
          "The setup file SETUP, line 3, gives the key \"Default?Rate\", which is not one of [Setup]'s keys. Did you "
          "mean \"Default Rate\"?"}},
        {"a line that is no key", "[Setup]\nVersion=16.31\nFile firmware.hex\n",
         {"The setup file SETUP, line 3, reads \"File firmware.hex\", which is not KEY=VALUE."}},
        {"no File key and no image under the name taken in its place", "[Setup]\nVersion=16.31\n",
         {"The setup file SETUP has no \"File\" key in its [Setup] section. Add a line File=VALUE, the value being the "
          "name of the firmware image in this folder."},
         true},
        {"every fault at once, in the order of the keys",
         "[Setup]\nVersion=xx\nBootVersion=?\nDefault Rate=0\nFile=none.a0\n",
         {kVersionFault + "xx" + kVersionExpected, kBootFault + "?" + kBootExpected, kRateFault + "0" + kRateExpected,
          "The firmware image DIR/none.a0 cannot be opened: it is missing, or it is not a file that can be read."}},
    };
    for (const auto& c : cases) {
        WriteSetup(c.strSetup);
        // Removed after the setup is written and before the check, so the missing File key has no
        // image to fall back on.
        if (c.bWithoutDefaultImage) std::filesystem::remove(m_dir / kDefaultImageName);
        // A mismatch is recorded without leaving the loop, so the image removed above is still put
        // back.
        EXPECT_EQ(Check(), Message(c.faults)) << c.pszWhat;
        // Without this, a later case that has no File key would report a missing image besides its
        // own fault.
        if (c.bWithoutDefaultImage) m_dir.WriteFile(kDefaultImageName, kSmallGoodImage);
    }
}

// The setup stays the same while the image behind it changes, so each result comes from the image
// alone. In the first case the record bytes 05, 00, 00, AA and BC add up to 16B; the low byte 6B
// inverted is 94, not the 95 written. The second image has correct checksums on both lines and
// fails only for its missing end.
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
    // The same setup passes once the image is whole, which shows that the refusals above did not
    // come from the setup.
    m_dir.WriteFile("firmware.hex", kSmallGoodImage);
    EXPECT_EQ(Check(), "");
}
