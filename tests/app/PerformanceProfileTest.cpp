/*
 * Exercises the current performance profile and the values that store one entry for each of the
 * thirteen profiles. The first group covers lookup tables, change listeners and the command-line
 * switch; the second sets up values, changes their mode, and saves them to text and loads them
 * back. Files of earlier versions are imitated by editing freshly saved text before loading it.
 * The current profile, the headless flag, the message box presenter and the listener list are
 * global, so tests that change them put them back or empty them.
 */
#include "app/PerformanceProfile.h"
#include "app/PerformanceProfileValue.h"

#include "kernel/system/LogTestSupport.h"
#include "kernel/system/Process.h"
#include "meta/Access.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "meta/Subject.h"
#include "meta/Variant.h"
#include "platform/MessageBox.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Restores the current profile after a test.
struct SProfileGuard
{
    // Read when the guard is constructed, so the guard has to exist before a test first changes
    // the profile.
    u32 m_uSaved = GetPerformanceProfile();
    ~SProfileGuard() { StorePerformanceProfile(m_uSaved); }
};

struct SHeadlessGuard
{
    // The member initialiser runs before the constructor body, so this holds the state from before
    // SetHeadless(true).
    bool m_bSaved = IsHeadless();
    SHeadlessGuard() { SetHeadless(true); }
    ~SHeadlessGuard() { SetHeadless(m_bSaved); }
};

// The meta system is started once, before the first test of the suite, because saving, loading and
// meta class lookups depend on it. GoogleTest builds a new fixture object for each test, so the
// profile is saved and restored around every one of them.
class PerformanceProfileValueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    SProfileGuard m_oProfile;
};

// Writes from index 0 on without checking the array's size, so the list must not be longer than
// m_aValues. With a shorter list the remaining entries keep their values.
template <class V, class T>
void Fill(V& value, std::initializer_list<T> values)
{
    u32 i = 0;
    for (const T& v : values)
        value.m_aValues[i++] = v;
}
} // namespace

TEST(PerformanceProfile, TablesNamesAndPlatforms)
{
    EXPECT_STREQ(GetPerformanceProfileName(5), "PS4_Pro");
    EXPECT_STREQ(GetPerformanceProfileName(12), "XSeries_X");
    // Index 13 is one past the last profile and gives an empty string rather than null. The lookup
    // by name is case-sensitive and answers -1 when nothing matches.
    EXPECT_STREQ(GetPerformanceProfileName(13), "");
    EXPECT_EQ(FindPerformanceProfile("Switch_Docked"), 9);
    EXPECT_EQ(FindPerformanceProfile("ps4_pro"), -1);

    // Tier of each profile, in profile order. Tiers count from 0 but their names from 1, so tier 3
    // is "Tier 4". Profiles 0 to 3 are the first members of tiers 0 to 3, which the propagation
    // test further down relies on.
    const u32 tiers[] = {0, 1, 2, 3, 1, 2, 0, 2, 0, 0, 3, 3, 3};
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        EXPECT_EQ(GetPerformanceProfileTier(p), tiers[p]) << p;
    EXPECT_STREQ(GetPerformanceProfileTierName(3), "Tier 4");
    EXPECT_STREQ(GetPerformanceProfileTierMembers(0).CStr(), "PC_Low / XOne_Classic / Switch_Handheld / Switch_Docked");
    EXPECT_STREQ(GetPerformanceProfileModeName(2), "Individual");
    EXPECT_STREQ(GetPerformanceProfileModeDescription(0).CStr(), "One unique value applied to all profiles");
    EXPECT_STREQ(GetPerformanceProfileModeDescription(1).CStr(),
                 "Few values applied to groups of profiles\n"
                 "- Tier 1 : PC_Low / XOne_Classic / Switch_Handheld / Switch_Docked\n"
                 "- Tier 2 : PC_Medium / PS4_Classic\n"
                 "- Tier 3 : PC_High / PS4_Pro / XOne_Scorpio\n"
                 "- Tier 4 : PC_VeryHigh / PS5_Classic / XSeries_S / XSeries_X");

    // Which platform ids run each profile: 0 to 3 and 11 run the PC ones.
    struct Case
    {
        u32 profile;
        std::vector<u32> platforms;
    };
    // Every listed profile is tried against platform ids 0 to 13, so ids such as 7, 8, 12 and 13,
    // which appear in no row, must be refused too.
    const Case cases[] = {{0, {0, 1, 2, 3, 11}}, {3, {0, 1, 2, 3, 11}}, {4, {4}}, {5, {4}}, {6, {5}}, {7, {5}},
                          {8, {6}},              {9, {6}},              {10, {9}}, {11, {10}}, {12, {10}}};
    for (const Case& c : cases)
        for (u32 platform = 0; platform < 14; ++platform)
        {
            const bool expected = std::find(c.platforms.begin(), c.platforms.end(), platform) != c.platforms.end();
            EXPECT_EQ(IsPerformanceProfileOfPlatform(c.profile, platform), expected) << c.profile << " " << platform;
        }
}

TEST(PerformanceProfile, VSyncChoicesAreAReflectedEnumeration)
{
    EnsureMetaStarted();
    // The cast gives null if the registered type is not an enumeration, and the assertion then
    // ends the test before the pointer is used.
    const auto* vsync = dynamic_cast<const qCEnumMetaClass*>(qSTMetaTypeOf<qSVSync::EType>::Get());
    ASSERT_NE(vsync, nullptr);
    EXPECT_STREQ(vsync->GetName().CStr(), "qSVSync");
    EXPECT_STREQ(vsync->GetLabel().CStr(), "V-sync");
    const char* names[] = {"None", "60 FPS", "30 FPS", "20 FPS"};
    ASSERT_EQ(vsync->GetValueCount(), 4u);
    for (u32 v = 0; v < 4; ++v)
    {
        EXPECT_EQ(vsync->GetValueAt(v)->GetValue(), v);
        EXPECT_STREQ(vsync->GetValueAt(v)->GetName().CStr(), names[v]);
        EXPECT_STREQ(vsync->GetValueAt(v)->GetLabel().CStr(), names[v]);
    }
}

TEST(PerformanceProfile, ListenersAreToldOfRealChangesInOrder)
{
    SProfileGuard guard;
    std::vector<std::pair<int, u32>> calls;
    // The lambda captures nothing, so it converts to a plain function pointer, and the vector
    // arrives through the context argument. The number pushed first tells which of the two
    // callbacks ran.
    auto first = [](void* context, u32 profile) {
        static_cast<std::vector<std::pair<int, u32>>*>(context)->push_back({1, profile});
    };
    auto second = [](void* context, u32 profile) {
        static_cast<std::vector<std::pair<int, u32>>*>(context)->push_back({2, profile});
    };
    const u32 before = GetPerformanceProfileListenerCount();
    // Makes 1 the current profile before any listener is added, so that setting 1 again below is
    // no change.
    StorePerformanceProfile(1);
    AddPerformanceProfileListener(&calls, first);
    AddPerformanceProfileListener(&calls, second);
    // The same context and function may be registered twice; both entries are kept and both are
    // called.
    AddPerformanceProfileListener(&calls, first);

    SetPerformanceProfile(1); // already current: nobody is told
    EXPECT_TRUE(calls.empty());
    SetPerformanceProfile(5);
    EXPECT_EQ(calls, (std::vector<std::pair<int, u32>>{{1, 5}, {2, 5}, {1, 5}}));
    EXPECT_EQ(GetPerformanceProfile(), 5u);

    // The first equal pair goes; the others keep their order.
    calls.clear();
    // The list goes from first, second, first to second, first. The next change therefore reports
    // 2 before 1, which shows that the earlier of the two equal entries was removed.
    RemovePerformanceProfileListener(&calls, first);
    RemovePerformanceProfileListener(nullptr, second); // another context: nothing removed
    SetPerformanceProfile(2);
    EXPECT_EQ(calls, (std::vector<std::pair<int, u32>>{{2, 2}, {1, 2}}));
    RemovePerformanceProfileListener(&calls, first);
    RemovePerformanceProfileListener(&calls, second);
    EXPECT_EQ(GetPerformanceProfileListenerCount(), before);

    // The hook's stop call forgets every listener.
    AddPerformanceProfileListener(&calls, first);
    // Unlike the removals above, which return to the count found at the start, this brings the
    // count to 0.
    SelectPerformanceProfileHook(false);
    EXPECT_EQ(GetPerformanceProfileListenerCount(), 0u);
    calls.clear();
    SetPerformanceProfile(3);
    EXPECT_TRUE(calls.empty());
}

TEST(PerformanceProfile, UnknownSwitchNameIsReportedAndTheDefaultKept)
{
    SProfileGuard guard;
    qSApplicationArgs* previous = qSApplicationArgs::GetInstance();
    {
        // Lives in a block of its own, so that it is gone before the previous instance is set
        // again at the end of the test.
        qSApplicationArgs args;
        const char* argv[] = {"-perfprof=PS4_PRO"};
        // The array holds the switch alone, with no program name in front of it, hence the count
        // of 1.
        args.Set(1, argv);
        CLogCapture log;
        // Profile 7 is stored first so that the default seen afterwards must have been set by the
        // hook and not left from before.
        StorePerformanceProfile(7);
        SelectPerformanceProfileHook(true);
        EXPECT_EQ(GetPerformanceProfile(), kDefaultPerformanceProfile);
        // The warning has to name both the rejected switch and the profile used in its place. The
        // name fails only by its case, PS4_PRO against PS4_Pro.
        EXPECT_TRUE(log.Contains({"-perfprof=PS4_PRO", "PC_Medium"}, qSLogLevel::Warn)) << log.Text();

        const char* good[] = {"-perfprof=PS4_Pro"};
        args.Set(1, good);
        // Drops the first warning, so the check for an empty log covers only the accepted name.
        log.Clear();
        SelectPerformanceProfileHook(true);
        EXPECT_EQ(GetPerformanceProfile(), 5u);
        EXPECT_TRUE(log.Lines().empty()) << log.Text();
    }
    if (previous)
        previous->SetInstance();
}

TEST_F(PerformanceProfileValueTest, GetFollowsTheCurrentProfileAndSetAllKeepsTheMode)
{
    qCUIntPerformanceProfileValue value;
    // Each entry is 100 plus its profile index, so the result of Get shows which entry was read:
    // 107 under profile 7, 100 under profile 0.
    for (u32 i = 0; i < kPerformanceProfileCount; ++i)
        value.m_aValues[i] = 100 + i;
    value.m_eMode = qSPerformanceProfileMode::Individual;
    StorePerformanceProfile(7);
    EXPECT_EQ(value.Get(), 107u);
    SetPerformanceProfile(0);
    EXPECT_EQ(value.Get(), 100u);
    value.SetAll(3);
    EXPECT_EQ(value.m_eMode, qSPerformanceProfileMode::Individual);
    EXPECT_EQ(value.m_aValues[12], 3u);

    qCVSyncPerformanceProfileValue vsync(qSVSync::Fps60);
    qCTString<qChar> text;
    vsync.FormatCurrentValue(text);
    // The text of an enumeration value is its name followed by its number in brackets. GetName(4)
    // is one past the last choice and returns the name of the count entry.
    EXPECT_STREQ(text.CStr(), "60 FPS(1)");
    EXPECT_STREQ(qSVSync::GetName(4), "_Count");

    // Editors reach the same text through the class's string format access.
    qIMetaClass* meta = qCFloatPerformanceProfileValue::GetStaticMetaClass();
    auto* access = FindAccess<qIStringFormatAccess>(meta, meta->GetDefaultAspect());
    ASSERT_NE(access, nullptr);
    qCFloatPerformanceProfileValue floats(0.5f);
    qCVariant variant;
    // The variant refers to floats instead of holding its own value, so floats must outlive the
    // subject built from it.
    variant.SetReference(&floats, meta);
    text.Clear();
    access->Format(qCSubject(variant, nullptr, 0), text, qCTStringRef<qChar>());
    EXPECT_STREQ(text.CStr(), "0.5");
}

TEST_F(PerformanceProfileValueTest, DataLossTestAndPropagation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    qCFloatPerformanceProfileValue floats(1.0f);
    EXPECT_FALSE(floats.WouldLoseData(qSPerformanceProfileMode::Single));
    // Profile 6 shares tier 0 with profiles 0, 8 and 9, so the NaN is compared in the tier mode as
    // well as in the single mode. The individual mode keeps every entry and has nothing to
    // compare.
    floats.m_aValues[6] = nan;
    EXPECT_TRUE(floats.WouldLoseData(qSPerformanceProfileMode::Single)); // a NaN differs from everything
    EXPECT_TRUE(floats.WouldLoseData(qSPerformanceProfileMode::Tiers));
    EXPECT_FALSE(floats.WouldLoseData(qSPerformanceProfileMode::Individual));

    // Values that agree within each tier lose nothing in the tier mode.
    qCIntPerformanceProfileValue tiers;
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        tiers.m_aValues[p] = i32(GetPerformanceProfileTier(p)) * 10;
    EXPECT_TRUE(tiers.WouldLoseData(qSPerformanceProfileMode::Single));
    EXPECT_FALSE(tiers.WouldLoseData(qSPerformanceProfileMode::Tiers));

    SHeadlessGuard headless; // the question is answered yes
    qCIntPerformanceProfileValue value;
    Fill(value, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    value.m_eMode = qSPerformanceProfileMode::Individual;
    value.SetMode(qSPerformanceProfileMode::Tiers);
    EXPECT_EQ(value.m_eMode, qSPerformanceProfileMode::Tiers);
    // Each tier takes the value of its lowest profile. Those are profiles 0 to 3 with values 0 to
    // 3, so profile 4 in tier 1 goes from 4 to 1 and profile 10 in tier 3 goes from 10 to 3.
    const i32 afterTiers[] = {0, 1, 2, 3, 1, 2, 0, 2, 0, 0, 3, 3, 3};
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        EXPECT_EQ(value.m_aValues[p], afterTiers[p]) << p;

    CLogCapture log;
    // Going to the single mode spreads the value of profile 0, which is 0, over all the others.
    // The log is captured only from here on, so the message must come from this change.
    value.SetMode(qSPerformanceProfileMode::Single);
    EXPECT_TRUE(log.Contains("Changing performance profile mode from Tiers to Single may cause a data loss."))
        << log.Text();
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        EXPECT_EQ(value.m_aValues[p], 0) << p;

    // Nothing to lose: no question.
    log.Clear();
    // All entries are 0 by now, so neither step can lose anything, although the second one goes to
    // a coarser mode.
    value.SetMode(qSPerformanceProfileMode::Individual);
    value.SetMode(qSPerformanceProfileMode::Tiers);
    EXPECT_FALSE(log.Contains("data loss")) << log.Text();
}

TEST_F(PerformanceProfileValueTest, TextRoundTripOfEveryValueClass)
{
    qCBoolPerformanceProfileValue bools(true);
    bools.m_aValues[3] = false;
    bools.m_eMode = qSPerformanceProfileMode::Individual;
    const std::string text = SaveToText(bools);
    ASSERT_FALSE(text.empty());
    // This pins the stored order: the mode, a flag without a name, then the array with its length
    // and entries. The tests of older files cut and replace these exact lines, so a change of
    // layout breaks them too.
    EXPECT_NE(text.find("i|m_eMode=2\nb|(null)=1\n// typeof(_qCArray)\nu|Array.Length=13\nb|Array[0]=1\n// \n//\n"
                        "b|Array[1]=1\n"),
              std::string::npos)
        << text;
    // Starts with every entry false, so each true entry found afterwards was read from the text.
    qCBoolPerformanceProfileValue boolsBack(false);
    ASSERT_TRUE(LoadFromText(text, boolsBack));
    EXPECT_EQ(boolsBack.m_eMode, qSPerformanceProfileMode::Individual);
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        EXPECT_EQ(boolsBack.m_aValues[p], p != 3) << p;

    qCVSyncPerformanceProfileValue vsync(qSVSync::Fps30);
    vsync.m_aValues[12] = qSVSync::Fps20;
    qCVSyncPerformanceProfileValue vsyncBack(qSVSync::None);
    ASSERT_TRUE(LoadFromText(SaveToText(vsync), vsyncBack));
    EXPECT_EQ(vsyncBack.m_aValues[0], qSVSync::Fps30);
    EXPECT_EQ(vsyncBack.m_aValues[12], qSVSync::Fps20);

    qCUIntLightWithDropDownPerformanceValue lights(qCUIntLightWithDropDown(4));
    // Here an entry is a struct and not a plain number. Only profile 2 differs, so profile 12 must
    // come back with the 4 given to the constructor.
    lights.m_aValues[2].m_uCount = 9;
    qCUIntLightWithDropDownPerformanceValue lightsBack;
    const std::string lightText = SaveToText(lights);
    ASSERT_TRUE(LoadFromText(lightText, lightsBack)) << lightText;
    EXPECT_EQ(lightsBack.m_aValues[2].m_uCount, 9u);
    EXPECT_EQ(lightsBack.m_aValues[12].m_uCount, 4u);
    EXPECT_EQ(SaveToText(lightsBack), lightText);
}

TEST_F(PerformanceProfileValueTest, OldFilesAreUpgraded)
{
    // A file of interface version 1.1 stores neither the mode nor the flag: the mode is derived.
    auto asVersion = [](qIPerformanceProfileValue& value, const char* version) {
        // Saves in the current layout, sets the recorded version back and removes the lines that
        // version did not have. The value must be in the individual mode when this is called,
        // because the line searched for is "m_eMode=2".
        std::string text = SaveToText(value);
        EXPECT_TRUE(SetRecordedVersion(text, "qIPerformanceProfileValue", version)) << text;
        // Versions are compared as text, which orders the one-digit parts used here correctly.
        // "1.1" passes both checks and loses the mode and the flag; "1.2" loses only the flag.
        if (std::string(version) < "1.2")
        {
            EXPECT_TRUE(ReplaceOnce(text, "i|m_eMode=2\n", ""));
        }
        if (std::string(version) < "1.5")
        {
            EXPECT_TRUE(ReplaceOnce(text, "b|(null)=1\n", ""));
        }
        return text;
    };
    struct Case
    {
        std::vector<u32> values;
        u32 mode;
    };
    // Loading also copies elder profiles into later ones, and the derived mode survives that. In
    // the second row, profiles 3, 10, 11 and 12 all become 3, so tier 3 still agrees. In the
    // third, profiles 1 and 4 of one tier still hold 2 and 5.
    const Case cases[] = {
        {{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, qSPerformanceProfileMode::Single},
        {{1, 2, 3, 4, 2, 3, 1, 3, 1, 1, 4, 4, 4}, qSPerformanceProfileMode::Tiers},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, qSPerformanceProfileMode::Individual},
    };
    for (const Case& c : cases)
    {
        qCUIntPerformanceProfileValue value;
        for (u32 p = 0; p < kPerformanceProfileCount; ++p)
            value.m_aValues[p] = c.values[p];
        value.m_eMode = qSPerformanceProfileMode::Individual;
        qCUIntPerformanceProfileValue back;
        ASSERT_TRUE(LoadFromText(asVersion(value, "1.1"), back));
        EXPECT_EQ(back.m_eMode, c.mode) << c.values[1];
    }

    // Version 1.2: the profiles added later copy their elders (10 from 5, 11 and 12 from 7, 3 from 2).
    qCIntPerformanceProfileValue value;
    Fill(value, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    value.m_eMode = qSPerformanceProfileMode::Individual;
    qCIntPerformanceProfileValue back;
    ASSERT_TRUE(LoadFromText(asVersion(value, "1.2"), back));
    // The numbers stored for the later profiles are discarded: profile 3 had 3 and becomes 2,
    // profile 10 had 10 and becomes 5. The mode is in the file at this version and is read as it
    // stands.
    const i32 expected[] = {0, 1, 2, 2, 4, 5, 6, 7, 8, 9, 5, 7, 7};
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        EXPECT_EQ(back.m_aValues[p], expected[p]) << p;
    EXPECT_EQ(back.m_eMode, qSPerformanceProfileMode::Individual);

    // Version 1.5 carried thirteen more bools after the flag.
    std::string v15 = SaveToText(value);
    ASSERT_TRUE(SetRecordedVersion(v15, "qIPerformanceProfileValue", "1.5"));
    std::string extra = "// typeof(_qCArray)\nu|Array.Length=13\n";
    for (int i = 0; i < 13; ++i)
        extra += "b|Array[" + std::to_string(i) + "]=1\n";
    // The loader has to read past this array to reach the real one, which has the same length. The
    // values then come back unchanged, so the copying from elder profiles does not apply at
    // version 1.5.
    ASSERT_TRUE(ReplaceOnce(v15, "b|(null)=1\n", "b|(null)=1\n" + extra));
    qCIntPerformanceProfileValue back15;
    ASSERT_TRUE(LoadFromText(v15, back15)) << v15;
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        EXPECT_EQ(back15.m_aValues[p], i32(p)) << p;

    // Older files (without mode) recorded the settings section class as the values' base.
    std::string asSection = asVersion(value, "1.1");
    const std::string interfaceId = std::to_string(qIPerformanceProfileValue::kTypeId);
    const std::string sectionId = std::to_string(0x001DA112u);
    ASSERT_TRUE(ReplaceOnce(asSection, "qIPerformanceProfileValue[" + interfaceId + "]",
                            "qIApplicationSettingsSection[" + sectionId + "]"));
    ASSERT_TRUE(ReplaceOnce(asSection, "<[" + interfaceId + "]", "<[" + sectionId + "]"));
    qCIntPerformanceProfileValue fromSection;
    ASSERT_TRUE(LoadFromText(asSection, fromSection)) << asSection;
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        EXPECT_EQ(fromSection.m_aValues[p], expected[p]) << p;
}

TEST_F(PerformanceProfileValueTest, StoredArraysLongerOrShorterThanThirteen)
{
    qCIntPerformanceProfileValue value;
    Fill(value, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const std::string text = SaveToText(value);

    std::string longer = text;
    ASSERT_TRUE(ReplaceOnce(longer, "u|Array.Length=13\n", "u|Array.Length=15\n"));
    // Entries 13 and 14 have no profile to go to. They are dropped, and entry 12 keeps its own
    // value.
    ASSERT_TRUE(ReplaceOnce(longer, "i|Array[12]=12\n", "i|Array[12]=12\ni|Array[13]=99\ni|Array[14]=98\n"));
    qCIntPerformanceProfileValue fromLonger;
    ASSERT_TRUE(LoadFromText(longer, fromLonger)) << longer;
    EXPECT_EQ(fromLonger.m_aValues[12], 12);

    std::string shorter = text;
    ASSERT_TRUE(ReplaceOnce(shorter, "u|Array.Length=13\n", "u|Array.Length=10\n"));
    for (int i = 10; i < 13; ++i)
        ASSERT_TRUE(ReplaceOnce(shorter, "i|Array[" + std::to_string(i) + "]=" + std::to_string(i) + "\n", ""));
    qCIntPerformanceProfileValue fromShorter;
    // The 50s show what happens to entries the file does not have: profiles 10 to 12 are reset to
    // 0 and do not keep their earlier value.
    Fill(fromShorter, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50});
    ASSERT_TRUE(LoadFromText(shorter, fromShorter)) << shorter;
    EXPECT_EQ(fromShorter.m_aValues[9], 9);
    for (u32 p = 10; p < kPerformanceProfileCount; ++p)
        EXPECT_EQ(fromShorter.m_aValues[p], 0) << p;

    // A count the input cannot back fails instead of reading past it.
    std::string huge = text;
    // 4000000000 still fits in an unsigned 32-bit count, so it parses as a number; the load fails
    // because the text holds only thirteen entries.
    ASSERT_TRUE(ReplaceOnce(huge, "u|Array.Length=13\n", "u|Array.Length=4000000000\n"));
    CLogCapture log;
    qCIntPerformanceProfileValue fromHuge;
    EXPECT_FALSE(LoadFromText(huge, fromHuge));
}

TEST_F(PerformanceProfileValueTest, FlagTablesAndSelectors)
{
    qCFlagSetPerformanceProfileValue table;
    EXPECT_EQ(table.GetMask(), ~u64(0));
    // Entry 5 is switched off for one profile only. The bit in the mask is the index of the entry,
    // so under PS4_Pro bit 5 is cleared and the other 63 stay set.
    table.m_aValues[5].m_eMode = qSPerformanceProfileMode::Individual;
    table.m_aValues[5].m_aValues[qSPerformanceProfile::PS4_Pro] = false;
    const std::string text = SaveToText(table);
    EXPECT_NE(text.find("u|Array.Length=64\n<array>[0]=C"), std::string::npos) << text;
    qCFlagSetPerformanceProfileValue back;
    ASSERT_TRUE(LoadFromText(text, back));
    EXPECT_EQ(SaveToText(back), text);
    // GetMask follows the current profile, so PS4_Pro has to be current for the cleared flag to
    // show.
    StorePerformanceProfile(qSPerformanceProfile::PS4_Pro);
    EXPECT_EQ(back.GetMask(), ~(u64(1) << 5));

    qCPerformanceProfileSelector selector;
    EXPECT_TRUE(selector.IsSelected(12));
    selector.m_uProfileMask = 0x0020;
    std::string selectorText = SaveToText(selector);
    // 65568 is 0x10020, one bit above the sixteen that the mask keeps. Loading drops that bit and
    // leaves 0x0020, which is bit 5, so profile 5 is selected and profile 1 is not.
    ASSERT_TRUE(ReplaceOnce(selectorText, "u|m_uProfileMask=32\n", "u|m_uProfileMask=65568\n")) << selectorText;
    qCPerformanceProfileSelector selectorBack;
    ASSERT_TRUE(LoadFromText(selectorText, selectorBack));
    EXPECT_EQ(selectorBack.m_uProfileMask, 0x0020);
    EXPECT_TRUE(selectorBack.IsSelected(5));
    EXPECT_FALSE(selectorBack.IsSelected(1));

    // Files of the class's former name and former type id.
    std::string renamed = SaveToText(selector);
    const std::string id = "[" + std::to_string(qCPerformanceProfileSelector::kTypeId) + "]";
    ASSERT_TRUE(ReplaceOnce(renamed, "qCPerformanceProfileSelector" + id, "qCPlatformProfileSelector[123]"));
    qCPerformanceProfileSelector fromRenamed;
    EXPECT_TRUE(LoadFromText(renamed, fromRenamed)) << renamed;
    EXPECT_EQ(fromRenamed.m_uProfileMask, 0x0020);
    std::string retyped = SaveToText(selector);
    // The opposite case to the one above: the class name stays current and every occurrence of the
    // id is changed to the former one.
    ASSERT_TRUE(ReplaceAllOf(retyped, id, "[" + std::to_string(0x0EF10027u) + "]") > 0);
    qCPerformanceProfileSelector fromRetyped;
    EXPECT_TRUE(LoadFromText(retyped, fromRetyped)) << retyped;
    EXPECT_EQ(fromRetyped.m_uProfileMask, 0x0020);
}

namespace
{
// The presenter is a plain function without a context argument, so the questions asked and the
// answer to give pass through these two globals. A test clears the list and sets the answer before
// it triggers a question.
std::vector<std::string> gQuestions;
i32 gAnswer = qMessageBoxAnswerNo;

i32 AnswerQuestion(const qSMessageBoxQuestion& question)
{
    gQuestions.push_back(std::string(question.m_pCaption) + "|" + question.m_pYes + "/" + question.m_pNo + "|" +
                         std::to_string(u32(question.m_eIcon)));
    return gAnswer;
}
} // namespace

TEST_F(PerformanceProfileValueTest, DeclinedModeChangeKeepsModeAndValues)
{
    const bool headless = IsHeadless();
    // In headless mode the question is answered yes without being shown, so it has to be off for
    // the presenter to be called.
    SetHeadless(false);
    const qTMessageBoxQuestionPresenter previous = SetMessageBoxQuestionPresenter(&AnswerQuestion);
    gQuestions.clear();

    qCFloatPerformanceProfileValue value;
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        value.m_aValues[p] = float(p) + 0.5f;
    value.m_eMode = qSPerformanceProfileMode::Individual;
    // After No, the mode and all values must stay as they were, with exactly one question asked.
    // After Yes, the value of profile 0, which is 0.5, replaces the 12.5 of profile 12.
    gAnswer = qMessageBoxAnswerNo;
    value.SetMode(qSPerformanceProfileMode::Single);
    EXPECT_EQ(value.m_eMode, qSPerformanceProfileMode::Individual);
    EXPECT_EQ(value.m_aValues[12], 12.5f);
    ASSERT_EQ(gQuestions.size(), 1u);
    EXPECT_EQ(gQuestions[0], "Performance profile mode change|Yes/No|" + std::to_string(u32(qEMessageBoxIcon::Warning)));

    gAnswer = qMessageBoxAnswerYes;
    value.SetMode(qSPerformanceProfileMode::Single);
    EXPECT_EQ(value.m_eMode, qSPerformanceProfileMode::Single);
    EXPECT_EQ(value.m_aValues[12], 0.5f);

    SetMessageBoxQuestionPresenter(previous);
    SetHeadless(headless);
}

// Classes that keep one float value per entry hold them in vectors, stored as embedded objects.
class qCTestFloatValueHolder : public qISerializable
{
    Q_META_CLASS(qCTestFloatValueHolder, 0x7E5A5E03u)

public:
    qCTVector<qCFloatPerformanceProfileValue> m_vValues;
    // The base class part is stored first, and a failure there skips the vector. The leading :: is
    // needed because the member function of the same name hides the free one.
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && ::Serialize(s, m_vValues); }
};

Q_META_CLASS_REGISTER(qCTestFloatValueHolder, qISerializable, MetaClassOption_None, nullptr)

TEST_F(PerformanceProfileValueTest, VectorsOfFloatValues)
{
    EXPECT_NE(GetMetaType<qCTVector<qCFloatPerformanceProfileValue>>(), nullptr);
    qCTestFloatValueHolder holder;
    for (int i = 0; i < 9; ++i) // past the first growth of the vector
        holder.m_vValues.Append(qCFloatPerformanceProfileValue(float(i)));
    // Changes one profile of the last entry, which was added after the vector had grown. Entry 3
    // stays uniform, so its profile 12 must still read 3.0 after loading.
    holder.m_vValues[8].m_aValues[4] = -1.25f;
    holder.m_vValues[8].m_eMode = qSPerformanceProfileMode::Individual;
    const std::string text = SaveToText(holder);
    EXPECT_NE(text.find("u|Vector.Length=9\nVector[0]=C"), std::string::npos) << text;
    qCTestFloatValueHolder back;
    ASSERT_TRUE(LoadFromText(text, back));
    ASSERT_EQ(back.m_vValues.GetCount(), 9u);
    EXPECT_EQ(back.m_vValues[8].m_aValues[4], -1.25f);
    EXPECT_EQ(back.m_vValues[3].m_aValues[12], 3.0f);
    EXPECT_EQ(SaveToText(back), text);
}
