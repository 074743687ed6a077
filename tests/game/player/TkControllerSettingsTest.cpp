// The controller's stored settings: the base controller's four layouts and the character
// controller's thirty-nine, their legacy fields (the character type and the camera distances that
// moved to the base part), the refused character types and the trigger effects; and the movement
// input's guard.
#include "app/SettingsTestSupport.h"
#include "game/player/TkCharacterController.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using Settings = qCTkEntityCpntCharacterControllerSettings;

void Name(qCEntityCpntPicker& picker, const char* name)
{
    picker.m_oMainId.SetNameString(qCTString<qChar>(name));
}

u32 Id(const char* name)
{
    return qCHashId(qCTStringRef<qChar>(name)).GetId();
}

void Fill(Settings& s)
{
    s.m_eCharacterType = 7;
    s.m_fCameraHideDistance = 1.1f;
    s.m_fCameraFadeTime = 0.7f;
    s.m_fCameraFadeDistance = 2.9f;
    Name(s.m_oMainStateMachinePicker, "main");
    Name(s.m_oCharacterPhysicPicker, "physic");
    Name(s.m_oHittablePicker, "hittable");
    Name(s.m_oSwitchOnCpntPicker, "on");
    Name(s.m_oSwitchOffCpntPicker, "off");
    s.m_fAuxValue = 0.3f;
    s.m_v2AuxRange = qCVec2(-1.0f, 4.0f);
    s.m_fLowHealthRatio = 0.2f;
    s.m_fLeanFactor = 2.0f;
    s.m_uCombatThresholdC = 4;
    s.m_fSlopeGraceTime = 0.25f;
    s.m_fStuckJumpDistance = 0.75f;
    s.m_aoTriggerEffects[5].m_uKind = 0x0102;
    s.m_aoTriggerEffects[5].m_auEffect[8] = 0x11;
    s.m_aoTriggerEffects[5].m_bEnabled = true;
}

std::string SaveAt(Settings& s, u32 minor)
{
    const qIMetaClass* classes[] = {Settings::GetStaticMetaClass()};
    const CMetaOlderVersions older(classes, 1, minor);
    return SaveToText(s);
}

// Each field comes back from the layout that stores it; the camera distances of layouts up to 36
// come from the fields those kept after the base part (0 where a layout has none).
TEST(TkControllerSettings, EveryStoredLayoutReadsBack)
{
    EnsureMetaStarted();
    const Settings d;
    for (u32 minor = 0; minor <= Settings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        Settings written;
        Fill(written);
        const std::string text = SaveAt(written, minor);
        Settings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        const auto from = [minor](u32 v) { return minor >= v; };
        EXPECT_EQ(read.m_eCharacterType, 7u);
        EXPECT_EQ(read.m_fCameraFadeTime, 0.7f);
        EXPECT_EQ(read.m_fCameraHideDistance, minor > 36 ? 1.1f : from(34) ? 1.1f : 0.0f);
        EXPECT_EQ(read.m_fCameraFadeDistance, minor > 36 ? 2.9f : from(35) ? 2.9f : 0.0f);
        EXPECT_EQ(read.m_oMainStateMachinePicker.m_oMainId.GetId(), from(2) ? Id("main") : d.m_oMainStateMachinePicker.m_oMainId.GetId());
        EXPECT_EQ(read.m_oCharacterPhysicPicker.m_oMainId.GetId(), from(4) ? Id("physic") : d.m_oCharacterPhysicPicker.m_oMainId.GetId());
        EXPECT_EQ(read.m_fAuxValue, from(4) ? 0.3f : d.m_fAuxValue);
        EXPECT_EQ(read.m_v2AuxRange.m_fY, from(4) ? 4.0f : d.m_v2AuxRange.m_fY);
        EXPECT_EQ(read.m_oHittablePicker.m_oMainId.GetId(), from(6) ? Id("hittable") : d.m_oHittablePicker.m_oMainId.GetId());
        EXPECT_EQ(read.m_fLowHealthRatio, from(15) ? 0.2f : d.m_fLowHealthRatio);
        EXPECT_EQ(read.m_fLeanFactor, from(23) ? 2.0f : d.m_fLeanFactor);
        EXPECT_EQ(read.m_uCombatThresholdC, from(25) ? 4u : d.m_uCombatThresholdC);
        EXPECT_EQ(read.m_fSlopeGraceTime, from(27) ? 0.25f : d.m_fSlopeGraceTime);
        EXPECT_EQ(read.m_fStuckJumpDistance, from(32) ? 0.75f : d.m_fStuckJumpDistance);
        EXPECT_EQ(read.m_oSwitchOnCpntPicker.m_oMainId.GetId(), from(36) ? Id("on") : d.m_oSwitchOnCpntPicker.m_oMainId.GetId());
        EXPECT_EQ(read.m_oSwitchOffCpntPicker.m_oMainId.GetId(), from(38) ? Id("off") : d.m_oSwitchOffCpntPicker.m_oMainId.GetId());
        const auto& effect = read.m_aoTriggerEffects[5];
        EXPECT_EQ(effect.m_uKind, from(39) ? 0x0102 : 6);
        EXPECT_EQ(effect.m_auEffect[8], from(39) ? 0x11 : 0x80);
        EXPECT_EQ(effect.m_bEnabled, from(39));
    }
}

// A character type beyond the twenty fails the read, in the base part and in the legacy field.
TEST(TkControllerSettings, ACharacterTypeBeyondTheTwentyIsRefused)
{
    EnsureMetaStarted();
    for (u32 minor : {39u, 10u})
    {
        SCOPED_TRACE(minor);
        Settings written;
        Fill(written);
        std::string text = SaveAt(written, minor);
        // The base part's own first value, or at 10 the legacy field alone.
        ASSERT_TRUE(ReplaceOnce(text, minor == 10 ? "i|=7\n" : "u|=7\n", minor == 10 ? "i|=20\n" : "u|=20\n")) << text;
        Settings read;
        EXPECT_FALSE(LoadFromText(text, read)) << text;
        // The refused value is never taken: the default, or at 10 what the base part read.
        EXPECT_EQ(read.m_eCharacterType, minor == 10 ? 7u : 14u);
    }
    EXPECT_STREQ(qCTkEntityCpntBaseControllerSettings::GetCharacterTypeLabel(14), "Tik Normal");
    EXPECT_STREQ(qCTkEntityCpntBaseControllerSettings::GetCharacterTypeLabel(20), "");
}

// A movement input that is not finite counts as none and is logged once.
TEST(TkControllerSettings, ANonFiniteMoveIsNone)
{
    const f32 nan = std::nanf(""), inf = INFINITY;
    bool logged = false;
    for (const qCVec3& move : {qCVec3(nan, 0.0f, 1.0f), qCVec3(0.0f, inf, 0.0f), qCVec3(0.0f, 0.0f, -inf)})
    {
        const qCVec3 out = qCTkEntityCpntCharacterController::FiniteMoveOrZero(move, logged);
        EXPECT_EQ(out.GetSquaredNorm(), 0.0f);
        EXPECT_TRUE(logged);
    }
    const qCVec3 fine = qCTkEntityCpntCharacterController::FiniteMoveOrZero(qCVec3(0.5f, 0.0f, -0.5f), logged);
    EXPECT_EQ(fine.m_fX, 0.5f);
}
} // namespace

// Files from before the base controller settings existed chain the controller straight to the
// settings base: they still load, the base part keeping its defaults and the legacy character
// type moving into it.
TEST(TkControllerSettings, FilesWithoutTheBasePartLoad)
{
    EnsureMetaStarted();
    Settings written;
    Fill(written);
    const u32 baseId = qCTkEntityCpntBaseControllerSettings::kTypeId;
    const u32 settingsBaseId = qIEntityCpntSettings::kTypeId;
    std::string text;
    {
        // A controller of layout 10 over the base part's first, empty layout.
        const qIMetaClass* controller[] = {Settings::GetStaticMetaClass()};
        const qIMetaClass* base[] = {qCTkEntityCpntBaseControllerSettings::GetStaticMetaClass()};
        const CMetaOlderVersions olderController(controller, 1, 10);
        const CMetaOlderVersions olderBase(base, 1, 0);
        text = SaveToText(written);
    }
    // Drop the base class's record and chain the controller to the settings base.
    const std::string parent = "<[" + std::to_string(baseId) + "]";
    const size_t link = text.find(parent);
    ASSERT_NE(link, std::string::npos) << text;
    text.replace(link, parent.size(), "<[" + std::to_string(settingsBaseId) + "]");
    const size_t record = text.find("qCTkEntityCpntBaseControllerSettings[");
    ASSERT_NE(record, std::string::npos) << text;
    const size_t lineStart = text.rfind('\n', record) + 1;
    text.erase(lineStart, text.find('\n', record) + 1 - lineStart);
    const size_t count = text.find("*Classes=");
    ASSERT_NE(count, std::string::npos);
    const size_t countEnd = text.find('\n', count);
    const u32 classes = u32(std::stoul(text.substr(count + 9, countEnd - count - 9)));
    text.replace(count + 9, countEnd - count - 9, std::to_string(classes - 1));
    Settings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_eCharacterType, 7u);
    EXPECT_EQ(read.m_fCameraFadeTime, Settings().m_fCameraFadeTime);
    EXPECT_EQ(read.m_oMainStateMachinePicker.m_oMainId.GetId(), Id("main"));
    EXPECT_EQ(read.m_fAuxValue, 0.3f);
}
