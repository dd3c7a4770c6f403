/*
 * Decides which extra steps an upgrade needs by running the instrument's family through a fixed
 * table of rules. Each row pairs a family with a condition on the target version, the instrument's
 * version or its boot code, and names the session flag to set when that condition holds. The
 * family is the major version the instrument reported, so the version and boot code fields of the
 * session must be filled in before the rules are applied. Flags are only ever set here, never
 * cleared.
 */
#include "identification/FamilyRules.h"

#include "session/CFirmliftApp.h"

namespace {

// When a rule sets its flag.
enum RuleCondition {
    RULE_NOTHING,                          // a known family that needs nothing
    RULE_ALWAYS,
    RULE_TARGET_MAJOR_AT_LEAST,            // m_nVersionMajor >= n
    RULE_TARGET_MINOR_AT_LEAST,            // m_nVersionMinor >= n
    RULE_UNIT_MINOR_AT_MOST,               // m_nUnitMinor <= n
    RULE_UNIT_MINOR_BELOW,                 // m_nUnitMinor < n
    RULE_BOOT_DIFFERS,                     // the instrument's boot code is not the required one
    RULE_TARGET_MINOR_AT_LEAST_AND_BOOT_DIFFERS,
};

using SessionFlag = int32_t CFirmliftApp::*;

// One row sets at most one flag; a family that needs several has several rows, judged
// independently. nThreshold is ignored by the conditions that compare no version number.
struct FamilyRule {
    uint8_t nFamily;
    RuleCondition eCondition;
    int nThreshold;
    SessionFlag pFlag;   // null for RULE_NOTHING
};

constexpr SessionFlag kSaveCalibration = &CFirmliftApp::m_bSaveCalibration;
constexpr SessionFlag kSaveCalibrationAlt = &CFirmliftApp::m_bSaveCalibrationAlt;
constexpr SessionFlag kLoadBootCode = &CFirmliftApp::m_bLoadBootCode;
constexpr SessionFlag kNeedCompassCal = &CFirmliftApp::m_bNeedCompassCal;
constexpr SessionFlag kSendAfSequence = &CFirmliftApp::m_bSendAfSequence;

// For family 8 at minor 6 with target major 10, all three rows hold; at minor 15 with target major
// 9, only kLoadBootCode is set. "At most" includes the threshold and "below" does not: family 16
// sets kSaveCalibrationAlt at minor 7 but not at 8.
constexpr FamilyRule kFamilyRules[] = {
    {8, RULE_TARGET_MAJOR_AT_LEAST, 10, kSaveCalibration},
    {8, RULE_UNIT_MINOR_AT_MOST, 22, kLoadBootCode},
    {8, RULE_UNIT_MINOR_AT_MOST, 6, kNeedCompassCal},

    {9, RULE_TARGET_MAJOR_AT_LEAST, 10, kSaveCalibration},
    {9, RULE_UNIT_MINOR_AT_MOST, 9, kLoadBootCode},
    {9, RULE_TARGET_MINOR_AT_LEAST, 21, kSendAfSequence},

    {10, RULE_UNIT_MINOR_AT_MOST, 10, kSaveCalibrationAlt},
    {10, RULE_ALWAYS, 0, kSendAfSequence},

    {11, RULE_NOTHING, 0, nullptr},
    {19, RULE_NOTHING, 0, nullptr},
    {30, RULE_NOTHING, 0, nullptr},
    {31, RULE_NOTHING, 0, nullptr},
    {40, RULE_NOTHING, 0, nullptr},
    {41, RULE_NOTHING, 0, nullptr},

    {16, RULE_UNIT_MINOR_BELOW, 8, kSaveCalibrationAlt},
    {16, RULE_BOOT_DIFFERS, 0, kLoadBootCode},

    {43, RULE_TARGET_MINOR_AT_LEAST_AND_BOOT_DIFFERS, 40, kLoadBootCode},

    {50, RULE_BOOT_DIFFERS, 0, kLoadBootCode},
    {50, RULE_TARGET_MINOR_AT_LEAST, 38, kSendAfSequence},
    {51, RULE_BOOT_DIFFERS, 0, kLoadBootCode},
    {51, RULE_TARGET_MINOR_AT_LEAST, 38, kSendAfSequence},
    {52, RULE_BOOT_DIFFERS, 0, kLoadBootCode},
    {52, RULE_TARGET_MINOR_AT_LEAST, 38, kSendAfSequence},

    {53, RULE_BOOT_DIFFERS, 0, kLoadBootCode},
    {53, RULE_TARGET_MINOR_AT_LEAST, 21, kSendAfSequence},
};

// The boot code the new firmware requires (setup file) against the one the instrument reported.
bool BootDiffers(const CFirmliftApp& app)
{
    // Any inequality counts, in either direction: a boot code newer than the required one differs
    // just as an older one does.
    return app.m_nBootMajor != app.m_nUnitBootMajor || app.m_nBootMinor != app.m_nUnitBootMinor;
}

bool Holds(const FamilyRule& rule, const CFirmliftApp& app)
{
    switch (rule.eCondition) {
    case RULE_NOTHING: return false;
    case RULE_ALWAYS: return true;
    case RULE_TARGET_MAJOR_AT_LEAST: return app.m_nVersionMajor >= rule.nThreshold;
    case RULE_TARGET_MINOR_AT_LEAST: return app.m_nVersionMinor >= rule.nThreshold;
    case RULE_UNIT_MINOR_AT_MOST: return app.m_nUnitMinor <= rule.nThreshold;
    case RULE_UNIT_MINOR_BELOW: return app.m_nUnitMinor < rule.nThreshold;
    case RULE_BOOT_DIFFERS: return BootDiffers(app);
    case RULE_TARGET_MINOR_AT_LEAST_AND_BOOT_DIFFERS:
        // Both parts must hold: for family 43 a target minor of 39 gives false whatever the boot
        // code is.
        return app.m_nVersionMinor >= rule.nThreshold && BootDiffers(app);
    }
    return false;
}

} // namespace

// Returns whether the family is in the table, which is separate from whether any flag was set:
// family 11 returns true and sets nothing, while an unlisted family returns false and leaves the
// flags as they were.
bool ApplyFamilyRules(CFirmliftApp& app)
{
    bool bKnown = false;
    for (const FamilyRule& rule : kFamilyRules) {
        // The loop goes on after a match, since later rows may belong to the same family.
        if (rule.nFamily != app.m_nUnitMajor) continue;
        bKnown = true;
        // The null test protects the write through the member pointer, as rows that need nothing
        // carry no flag. A condition that fails leaves its flag alone, so a value set earlier
        // stays.
        if (rule.pFlag != nullptr && Holds(rule, app)) app.*rule.pFlag = 1;
    }
    return bKnown;
}
