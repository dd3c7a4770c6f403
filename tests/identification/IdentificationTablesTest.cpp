// The rules of identification held against their tables: the compatibility matrix cell by
// cell, the family rules at their thresholds, the line compaction and the listing scans.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "session/CFirmliftApp.h"
#include "identification/CompactLine.h"
#include "identification/FamilyRules.h"
#include "identification/IsUpgradeCompatible.h"
#include "identification/ListingScan.h"
#include "identification/ProductTable.h"

// Tries all 65536 pairs a byte can form, so a pair allowed by mistake shows up as surely as one
// that is missing.
TEST(IsUpgradeCompatible, OwnFamilyAndFiveCrossLoadsOnly)
{
    // The pairs have a direction: 8 may take 16, but 16 to 8 is expected to be refused.
    const std::set<std::pair<int, int>> crossLoads = {{8, 16}, {9, 53}, {16, 50}, {16, 51}, {16, 52}};
    int nTrue = 0;
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            // Tests whether a row was found, not its index, so a family in row 0 counts as known
            // too.
            const bool bKnown = FindProductRow(static_cast<uint8_t>(a)) && FindProductRow(static_cast<uint8_t>(b));
            // Family 0 needs its own exclusion: it has a row, so without it the pair 0 -> 0 would
            // count as a family taking its own firmware.
            const bool bExpected = bKnown && a != 0 && (a == b || crossLoads.count({a, b}) == 1);
            ASSERT_EQ(IsUpgradeCompatible(static_cast<uint8_t>(a), static_cast<uint8_t>(b)), bExpected) << a << " -> " << b;
            nTrue += bExpected ? 1 : 0;
        }
    }
    // Guards the expectation itself. If a family dropped out of the table, both sides of the
    // comparison above would turn false and still agree; only this count, 15 named families plus 5
    // cross-loads, would show the loss.
    EXPECT_EQ(nTrue, 15 + 5);
    // The end row is found by family 0, has no name and takes nothing.
    ASSERT_TRUE(FindProductRow(0));
    EXPECT_EQ(*FindProductRow(0), 15u);
    EXPECT_STREQ(ProductTable[15].pszModel, "");
}

// Many rows differ from a neighbour in one condition, to pin a threshold from both sides. Family
// 43 with a differing boot code asks for the boot load at target 43.40 but not at 43.39, and at
// 43.40 with equal boot codes it does not either.
TEST(FamilyRules, FlagsAtTheThresholds)
{
    // One bit per flag lets a single comparison catch a flag that is set needlessly as well as one
    // that is missing: SAVE | BOOT | COMPASS is 1 + 4 + 16 = 21. UNKNOWN stands for a false
    // return, which comes with no flag set.
    enum : unsigned { SAVE = 1, ALT = 2, BOOT = 4, AF = 8, COMPASS = 16, UNKNOWN = 32 };
    const struct {
        int nUnitMajor, nUnitMinor, nTargetMajor, nTargetMinor;
        bool bBootDiffers;
        unsigned nFlags;
    } cases[] = {
        {8, 22, 9, 0, false, BOOT},
        {8, 23, 10, 0, false, SAVE},
        {8, 6, 16, 31, false, SAVE | BOOT | COMPASS},
        {8, 7, 16, 31, true, SAVE | BOOT},
        {9, 9, 9, 21, false, BOOT | AF},
        {9, 10, 53, 20, true, SAVE},
        {10, 10, 10, 0, false, ALT | AF},
        {10, 11, 10, 0, true, AF},
        {16, 7, 16, 0, false, ALT},
        {16, 8, 16, 0, true, BOOT},
        {43, 0, 43, 40, true, BOOT},
        {43, 0, 43, 39, true, 0},
        {43, 0, 43, 40, false, 0},
        {50, 0, 50, 38, false, AF},
        {51, 0, 51, 37, true, BOOT},
        {52, 0, 52, 38, true, BOOT | AF},
        {53, 0, 53, 21, false, AF},
        {53, 0, 53, 20, true, BOOT},
        {11, 0, 11, 0, true, 0},
        {19, 0, 19, 0, true, 0},
        {30, 0, 30, 0, true, 0},
        {31, 0, 31, 0, true, 0},
        {40, 0, 40, 0, true, 0},
        {41, 0, 41, 0, true, 0},
        {12, 0, 16, 31, true, UNKNOWN},
        {0, 0, 16, 31, true, UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nUnitMajor << "." << c.nUnitMinor << " -> " << c.nTargetMajor << "."
                                        << c.nTargetMinor << (c.bBootDiffers ? " boot differs" : ""));
        // A fresh object for each row, because flags left set by one row would show up in the
        // next.
        CFirmliftApp app;
        app.m_nUnitMajor = static_cast<uint8_t>(c.nUnitMajor);
        app.m_nUnitMinor = static_cast<uint8_t>(c.nUnitMinor);
        app.m_nVersionMajor = static_cast<uint8_t>(c.nTargetMajor);
        app.m_nVersionMinor = static_cast<uint8_t>(c.nTargetMinor);
        app.m_nBootMajor = 1;
        app.m_nBootMinor = 12;
        app.m_nUnitBootMajor = 1;
        // The target's boot code is 1.12, so a unit at 1.11 differs in the minor number alone.
        app.m_nUnitBootMinor = c.bBootDiffers ? 11 : 12;
        const bool bKnown = ApplyFamilyRules(app);
        const unsigned nFlags = (app.m_bSaveCalibration ? SAVE : 0u) | (app.m_bSaveCalibrationAlt ? ALT : 0u) |
                                (app.m_bLoadBootCode ? BOOT : 0u) | (app.m_bSendAfSequence ? AF : 0u) |
                                (app.m_bNeedCompassCal ? COMPASS : 0u) | (bKnown ? 0u : UNKNOWN);
        EXPECT_EQ(nFlags, c.nFlags);
    }

    // A rule never clears a flag.
    CFirmliftApp app;
    // Family 31 sets no flag of its own, as its row above shows, so the two flags found afterwards
    // can only be the ones set here.
    app.m_nUnitMajor = 31;
    app.m_bLoadBootCode = 1;
    app.m_bSendAfSequence = 1;
    EXPECT_TRUE(ApplyFamilyRules(app));
    EXPECT_EQ(app.m_bLoadBootCode, 1);
    EXPECT_EQ(app.m_bSendAfSequence, 1);
}

// The line is rewritten in place and ends at the first CR or LF. nSize counts the terminator: with
// size 4, "abcdef" keeps positions 0 to 2 and becomes "abc", and with size 1 only the terminator
// fits.
TEST(CompactLine, IndentationGoesAndBlankRunsShrink)
{
    const struct {
        const char* pszIn;
        int nSize;   // 0: the whole buffer
        const char* pszOut;
    } cases[] = {
        {"    CPU Firmware:  16.30 [0]", 0, "CPU Firmware: 16.30 [0]"},
        {"   Boot Code Ver:  Required:  1.12   Actual:  1.12\r\nrest", 0, "Boot Code Ver: Required: 1.12 Actual: 1.12"},
        {"a \r", 0, "a "},                 // one blank at the end stays
        {"a    ", 0, "a "},
        {"\ttab  kept", 0, "\ttab kept"},   // only spaces count as blanks
        {"     ", 0, ""},
        {"line\nnext", 0, "line"},
        {"abcdef", 4, "abc"},             // positions 0 to size - 2 only
        {"abcdef", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszIn);
        char sz[128];
        // Filling with a nonzero byte keeps the rest of the buffer from passing for a terminator.
        std::memset(sz, 'Z', sizeof sz);
        std::strcpy(sz, c.pszIn);
        const int nSize = c.nSize > 0 ? c.nSize : static_cast<int>(sizeof sz);
        CompactLine(sz, nSize);
        EXPECT_STREQ(sz, c.pszOut);
        if (c.nSize > 0) {
            // For "abcdef" with size 4 this is the 'e' at index 4, the first byte outside the
            // given size.
            EXPECT_EQ(sz[nSize], c.pszIn[nSize]);   // nothing beyond the size is touched
        }
    }
}

// nFields counts the word read by %s as well as the numbers, so a full firmware line gives 3. In
// "16.305" the two-character field takes "30" and leaves "5" as the word, while "16.30" alone
// gives 2 fields. An overflowing number is not counted and sets bOverflow, which tells 2147483648,
// one above the 32-bit maximum, from a lone "-" that also gives 0 fields.
TEST(ListingScan, FieldsAsAScanReadsThemAndOverflowReported)
{
    const struct {
        const char* pszLine;
        const char* pszPattern;
        int nFields;
        bool bOverflow;
        // The numbers alone; a word that was read adds to nFields but has no entry here.
        std::vector<int32_t> numbers;
    } cases[] = {
        {"CPU Firmware: 16.30 [0]", "CPU Firmware: %d.%02d%s", 3, false, {16, 30}},
        {"CPU Firmware: 16.3 [0]", "CPU Firmware: %d.%02d%s", 3, false, {16, 3}},
        {"CPU Firmware: 16.305", "CPU Firmware: %d.%02d%s", 3, false, {16, 30}},   // the word is "5"
        {"CPU Firmware: 16.30", "CPU Firmware: %d.%02d%s", 2, false, {16, 30}},
        {"CPU Firmware: 16.30 ", "CPU Firmware: %d.%02d%s", 2, false, {16, 30}},
        {"CPU Firmware:16 .30 x", "CPU Firmware: %d.%02d%s", 1, false, {16}},     // '.' matches only itself
        {"CPU Firmware: -1.-5 x", "CPU Firmware: %d.%02d%s", 3, false, {-1, -5}},
        {"Instrument S/N:4471", "Instrument S/N: %d", 1, false, {4471}},
        {"Instrument S/N: +2147483647", "Instrument S/N: %d", 1, false, {2147483647}},
        {"Instrument S/N: -2147483648", "Instrument S/N: %d", 1, false, {INT32_MIN}},
        {"Instrument S/N: 2147483648", "Instrument S/N: %d", 0, true, {}},
        {"Instrument S/N: -99999999999999999999", "Instrument S/N: %d", 0, true, {}},
        {"Instrument S/N: -", "Instrument S/N: %d", 0, false, {}},
        {"Instrument  S/N: 1", "Instrument S/N: %d", 1, false, {1}},   // a blank matches any run
        {"Boot Code Ver: Required: 1.12 Actual: 1.13", "Boot Code Ver: Required: %d.%02d Actual: %d.%02d", 4, false,
         {1, 12, 1, 13}},
        {"    1   -2  3 4 trailing", "%d %d %d %d", 4, false, {1, -2, 3, 4}},
        {"1 2 3", "%d %d %d %d", 3, false, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLine);
        // Four numbers is the most a pattern here asks for, and the same 4 is passed as the
        // array's size.
        int32_t n[4] = {};
        const ListingScan scan = ScanListingLine(c.pszLine, c.pszPattern, n, 4);
        EXPECT_EQ(scan.nFields, c.nFields);
        EXPECT_EQ(scan.bOverflow, c.bOverflow);
        for (size_t i = 0; i < c.numbers.size(); ++i) EXPECT_EQ(n[i], c.numbers[i]) << i;
    }
}
