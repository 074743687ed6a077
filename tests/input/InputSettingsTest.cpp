/*
 * Checks that input settings, vibration states and trigger states survive being recorded and read
 * back, also from records with an older version or another array length. The round-trip helper
 * records one object, can hand the records back so that a test may edit them, and loads them into
 * a second object. Other cases run the start and stop hooks against emptied global settings,
 * replaced hidapi calls and chosen program arguments, and put the settings and calls back
 * afterwards. The last case walks the init hook list and compares callbacks with priorities.
 */
#include "input/InputSettings.h"
#include "input/PadCandidates.h"
#include "input/PadVibration.h"

#include "app/SettingsTestSupport.h"
#include "kernel/system/Process.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class InputSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }
};

// Records the value, then reads it back into read.
template <class T>
bool RoundTrip(T& written, T& read, CRecords* keep = nullptr)
{
    CRecords records;
    CRecordingSaver saver(records);
    if (!written.Serialize(saver))
        return false;
    // The copy is taken before loading, so keep holds what the save produced even when the load
    // then fails.
    if (keep)
        *keep = records;
    CRecordingLoader loader(records);
    return read.Serialize(loader);
}

template <class T>
bool Load(const CRecords& records, T& read)
{
    CRecordingLoader loader(records);
    return read.Serialize(loader);
}
} // namespace

TEST_F(InputSettingsTest, SectionDefaultsTextFormAndOlderVersions)
{
    qIMetaClass* meta = qCInputApplicationSettingsSection::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetLabel().CStr(), "Inputs");
    EXPECT_EQ(qCInputApplicationSettingsSection::kTypeId, 1941651u);

    qCInputApplicationSettingsSection written;
    written.m_sName = "Input"_qs;
    // The members that the older text will lose get the opposite of their defaults: false for the
    // two styles, true for WinEnableSce. A default showing up after the older load therefore
    // cannot have come from this object.
    written.m_bWinEnableHid = written.m_bWinEnableSce = written.m_bSwitchEnableSixAxis = true;
    written.m_bSwitchEnableStyleJoyLeft = written.m_bSwitchEnableStyleJoyRight = false;
    const std::string text = SaveToText(written);
    qCInputApplicationSettingsSection read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_TRUE(read.m_bWinEnableHid && read.m_bWinEnableSce && read.m_bSwitchEnableSixAxis);
    EXPECT_FALSE(read.m_bSwitchEnableStyleJoyLeft || read.m_bSwitchEnableStyleJoyRight);

    // Version 0 holds neither the Switch styles nor WinEnableSce: they keep true, true, false.
    std::string old = text;
    ASSERT_TRUE(SetRecordedVersion(old, "qCInputApplicationSettingsSection", "1.0"));
    for (const char* line : {"b|m_bSwitchEnableStyleJoyLeft=0", "b|m_bSwitchEnableStyleJoyRight=0", "b|m_bWinEnableSce=1"})
    {
        const size_t at = old.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << old;
        const size_t end = old.find('\n', at);
        // end + 1 takes the newline along with the line, so no empty line stays between the
        // remaining records.
        old.erase(at, end + 1 - at);
    }
    qCInputApplicationSettingsSection older;
    ASSERT_TRUE(LoadFromText(old, older)) << old;
    EXPECT_TRUE(older.m_bWinEnableHid);
    EXPECT_TRUE(older.m_bSwitchEnableStyleJoyLeft && older.m_bSwitchEnableStyleJoyRight);
    EXPECT_FALSE(older.m_bWinEnableSce);

    // Apply switches pad detection; Winmm changes nothing.
    qCInputApplicationSettingsSection section;
    section.m_bWinEnableSce = true;
    section.m_bWinEnableWinmm = true;
    section.Apply();
    // m_bWinEnableHid was left at its default, so Apply turns HID detection off while it turns
    // Sony detection on. Both results land in statics of qSPadCandidates, not in the section.
    EXPECT_FALSE(qSPadCandidates::s_bHidEnabled);
    EXPECT_TRUE(qSPadCandidates::s_bSonyEnabled);
}

TEST_F(InputSettingsTest, HooksCreateTheSectionAndHonourDisableHid)
{
    // The global lists are kept here and emptied, so the hook starts without an input section and
    // the count of 1 further down is exact.
    qCApplicationSettings saved(qGlApplicationSettings);
    qGlApplicationSettings.m_vuSectionIds.Clear();
    qGlApplicationSettings.m_vpSections.Clear();
    EXPECT_FALSE(HasInputSection());
    CreateInputSectionHook(true);
    ASSERT_TRUE(HasInputSection());
    auto* section = qGlApplicationSettings.FindSection<qCInputApplicationSettingsSection>();
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->m_sName.CStr(), "Input");
    EXPECT_FALSE(section->m_bWinEnableHid || section->m_bWinEnableSce);
    // A second start finds the existing section and must not add another.
    CreateInputSectionHook(true);
    EXPECT_EQ(qGlApplicationSettings.m_vpSections.GetCount(), 1u);
    // The section made by the hook has to go before the saved lists come back; run after them,
    // this call would act on the saved sections.
    qGlApplicationSettings.DeleteAllSections();
    qGlApplicationSettings.m_vuSectionIds = saved.m_vuSectionIds;
    qGlApplicationSettings.m_vpSections = saved.m_vpSections;

    // "-disablehid" keeps hidapi down and its stop does nothing.
    static u32 s_uInits = 0, s_uExits = 0;
    // Starting from the current table replaces just init and exit and keeps the other calls.
    qSPlatformHidCalls calls = GetPlatformHidCalls();
    calls.m_pInit = [] { ++s_uInits; return 0; };
    calls.m_pExit = [] { ++s_uExits; return 0; };
    SetPlatformHidCalls(&calls);
    qSApplicationArgs* args = qSApplicationArgs::GetInstance();
    ASSERT_NE(args, nullptr);
    const char* withSwitch[] = {"program", "-disablehid"};
    args->Set(2, withSwitch);
    HidLibraryHook(true);
    EXPECT_FALSE(IsHidLibraryStarted());
    // The library was not started, so stopping must not reach m_pExit. The sum of both counters
    // covers the skipped init as well.
    HidLibraryHook(false);
    EXPECT_EQ(s_uInits + s_uExits, 0u);
    const char* without[] = {"program"};
    args->Set(1, without);
    HidLibraryHook(true);
    EXPECT_TRUE(IsHidLibraryStarted());
    HidLibraryHook(false);
    EXPECT_EQ(s_uExits, 1u);
    SetPlatformHidCalls(nullptr);
}

TEST(PadVibration, RequestsResetsAndConstraints)
{
    qCInputPadVibrationState state;
    state.SetXInputState({10, 20});
    state.SetSceState(qCSceInputPadVibrationState{});
    state.m_fDefaultLeft = 1.0f;
    state.Reset();
    EXPECT_FALSE(state.m_bXInputStateSet || state.m_bSceStateSet || state.m_bSwitchStateSet);
    EXPECT_EQ(state.m_fDefaultLeft, 0.0f);

    qCInputPadTriggerVibrationState trigger;
    // A new trigger state holds 6 while a reset one holds 0, so ResetXInputTrigger does not bring
    // back the initial value.
    EXPECT_EQ(trigger.m_oXInputState.m_uValue, 6);
    trigger.SetXInputTrigger(9);
    trigger.ResetXInputTrigger();
    EXPECT_EQ(trigger.m_oXInputState.m_uValue, 0);
    EXPECT_STREQ(qCSceInputPadTriggerValue::GetModeName(3), "Vibration");

    // The Switch band's frequencies are clamped through their reflected attributes.
    EnsureMetaStarted();
    qIMetaClass* meta = qCSwitchInputPadVibrationValue::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    qCSwitchInputPadVibrationValue band;
    const qIMetaField* low = FindMetaFieldByName(meta, "m_fLowBandwidthFrequency"_qs);
    const qIMetaField* high = FindMetaFieldByName(meta, "m_fHighBandwidthFrequency"_qs);
    ASSERT_TRUE(low && high);
    qCVariant given;
    // One value goes to both fields to show that each has its own range: 1500 is cut to 1000 for
    // the low band and passes unchanged for the high band.
    given.Assign(1500.0f);
    low->SetValueConstrained(&band, given);
    high->SetValueConstrained(&band, given);
    EXPECT_EQ(band.m_fLowBandwidthFrequency, 1000.0f);
    EXPECT_EQ(band.m_fHighBandwidthFrequency, 1500.0f);
}

TEST(PadVibration, SerialisationVersionsAndArrayLengths)
{
    qCInputPadVibrationState written;
    written.m_fDefaultRight = 0.5f;
    written.SetXInputState({70000 & 0xFFFF, 3});
    written.m_oSwitchState.m_aValues[3].m_fHighBandwidthAmplitude = 0.25f;
    qCInputPadVibrationState read;
    ASSERT_TRUE(RoundTrip(written, read));
    EXPECT_EQ(read.m_fDefaultRight, 0.5f);
    EXPECT_TRUE(read.m_bXInputStateSet);
    EXPECT_EQ(read.m_oXInputState.m_uRightMotorSpeed, 3);
    EXPECT_EQ(read.m_oSwitchState.m_aValues[3].m_fHighBandwidthAmplitude, 0.25f);

    // A Switch array of 6 loads its first four bands; of 2 changes the first two only.
    qCSwitchInputPadVibrationState bands;
    CRecords records;
    ASSERT_TRUE(RoundTrip(bands, bands, &records));
    // Record 0 is the array length and the rest splits evenly over the four bands, so this is the
    // number of records for one band.
    const size_t bandRecords = (records.size() - 1) / 4;
    CRecords six = records, two = records;
    // The length and the number of band records have to change together: 6 is matched by two more
    // copies of the first band, and 2 below by cutting the list after the second band.
    six[0].m_uValue = 6;
    for (u32 i = 0; i < 2; ++i)
        six.insert(six.end(), records.begin() + 1, records.begin() + 1 + bandRecords);
    two[0].m_uValue = 2;
    two.resize(1 + 2 * bandRecords);
    qCSwitchInputPadVibrationState target;
    // 0.75 marks the last band. The recorded amplitude is 0, so a load that reaches band 3 clears
    // the mark and one that stops after band 1 leaves it.
    target.m_aValues[3].m_fLowBandwidthAmplitude = 0.75f;
    EXPECT_TRUE(Load(six, target));
    EXPECT_EQ(target.m_aValues[3].m_fLowBandwidthAmplitude, 0.0f);
    target.m_aValues[3].m_fLowBandwidthAmplitude = 0.75f;
    EXPECT_TRUE(Load(two, target));
    EXPECT_EQ(target.m_aValues[3].m_fLowBandwidthAmplitude, 0.75f);

    // A trigger state of version 0 has no XInput part: the current one stays.
    qCInputPadTriggerVibrationState trigger;
    CRecords triggerRecords;
    ASSERT_TRUE(RoundTrip(trigger, trigger, &triggerRecords));
    // The first record is the version of the trigger state itself; the XInput part at the end
    // carries its own version.
    triggerRecords[0].m_uValue = 0;
    triggerRecords.resize(triggerRecords.size() - 3); // version byte of the XInput part, value, flag
    qCInputPadTriggerVibrationState older;
    older.SetXInputTrigger(44);
    ASSERT_TRUE(Load(triggerRecords, older));
    EXPECT_EQ(older.m_oXInputState.m_uValue, 44);
    EXPECT_TRUE(older.m_bXInputStateSet);
}

TEST(InputHooks, RegisteredAtTheirPriorities)
{
    const qSInitHookList* list = GetInitHookList();
    ASSERT_NE(list, nullptr);
    const struct
    {
        // Callback and priority are compared as a pair, since two of these hooks share priority
        // 3000.
        qInitHookCallback m_pCallback;
        u32 m_uPriority;
    } expected[] = {{&DirectInputHook, 29999}, {&SonyPadLibraryHook, 9999}, {&CreateInputSectionHook, 3200},
                    {&HidLibraryHook, 3000},   {&DoubleClickStorageHook, 3000}, {&PadDescriptionHook, 700}};
    for (const auto& e : expected)
    {
        u32 found = 0;
        // The list ends at the InitHookEnd entry, which must not be counted; the null test also
        // covers an empty list.
        for (const qSInitHook* hook = list->m_pFirst; hook && hook != InitHookEnd(); hook = hook->m_pNext)
            found += hook->m_pCallback == e.m_pCallback && hook->m_uPriority == e.m_uPriority;
        EXPECT_EQ(found, 1u) << e.m_uPriority;
    }
    u32 markers = 0;
    for (const qSInitHook* hook = list->m_pFirst; hook && hook != InitHookEnd(); hook = hook->m_pNext)
        markers += !hook->m_pCallback && (hook->m_uPriority == 10006 || hook->m_uPriority == 9498);
    EXPECT_GE(markers, 2u);
}
