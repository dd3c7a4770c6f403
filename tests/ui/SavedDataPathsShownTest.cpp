// The folder of the saved data as messages show it: one backslash where the files' paths hold
// two, and nothing else in the text touched.

#include <gtest/gtest.h>

#include "ui/SavedDataPathsShown.h"

TEST(SavedDataPathsShown, TheDoubledBackslashOfTheSessionsFolderIsShownOnce)
{
    const std::string strCal = "C:\\users\\me\\Temp\\\\quorva_flash.tmp";
    const struct {
        const char* pszWhat;   // and the fault it would catch
        std::string strPath;
        std::string strText;
        std::string strShown;
    } cases[] = {
        {"the kept-data list: each use of the folder", strCal,
         "The saved data are kept in:\n    C:\\users\\me\\Temp\\\\quorva_flash.tmp\n"
         "    C:\\users\\me\\Temp\\\\quorva_xform.tmp\n",
         "The saved data are kept in:\n    C:\\users\\me\\Temp\\quorva_flash.tmp\n"
         "    C:\\users\\me\\Temp\\quorva_xform.tmp\n"},
        // A name made from the path (set aside) is in the same folder.
        {"a file set aside beside it", strCal, "Set aside as C:\\users\\me\\Temp\\\\quorva_flash.tmp.1.",
         "Set aside as C:\\users\\me\\Temp\\quorva_flash.tmp.1."},
        // Only the session's folder: a reply or another path with two backslashes stays.
        {"other backslashes stay", strCal, "Reply \\\\ from D:\\data\\\\x and C:\\users\\me\\Temp\\\\",
         "Reply \\\\ from D:\\data\\\\x and C:\\users\\me\\Temp\\"},
        // POSIX paths, or a folder given without the trailing backslash, have nothing to change.
        {"a POSIX path", "/home/me/.local/state/firmlift/quorva_flash.tmp",
         "kept in /home/me/.local/state/firmlift/quorva_flash.tmp", "kept in /home/me/.local/state/firmlift/quorva_flash.tmp"},
        {"a single backslash", "C:\\Temp\\quorva_flash.tmp", "C:\\Temp\\quorva_flash.tmp", "C:\\Temp\\quorva_flash.tmp"},
        // The pair that opens a network path is no doubling; the one before the name is.
        {"a network folder", "\\\\server\\share\\Temp\\\\quorva_flash.tmp",
         "in \\\\server\\share\\Temp\\\\quorva_flash.tmp", "in \\\\server\\share\\Temp\\quorva_flash.tmp"},
        {"a network path without doubling", "\\\\server\\Temp\\quorva_flash.tmp", "in \\\\server\\Temp\\quorva_flash.tmp",
         "in \\\\server\\Temp\\quorva_flash.tmp"},
        {"no path set yet", "", "The upgrade was stopped.\n", "The upgrade was stopped.\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithPathShown(c.strText, c.strPath), c.strShown) << c.pszWhat;
}
