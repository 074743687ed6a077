// The sprint, bump, glide and ground pound settings at every stored layout: each field comes back
// from the layouts that store it and keeps its default in older ones (retired fields read and
// dropped); the four in level files of both formats at every layout, and the level loaders' fuzz
// seeds of them.
#include "TkLevelReadBack.h"
#include "TkPlayerTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntitySpawnerGo.h"
#include "game/player/states/TkBumpState.h"
#include "game/player/states/TkFlyState.h"
#include "game/player/states/TkSplashJumpState.h"
#include "game/player/states/TkSprintState.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>

namespace
{
// Reduces a picker to the id of its main pick, so that a picker read back can be compared with the
// written one by a single number. The tests expect 0 from a picker that was left unset, which is
// why their fallback is 0u.
u32 StatePickedId(const qCEntityCpntPicker& picker)
{
    return picker.m_oMainId.GetId();
}

// Written at each minor of the class and read back: check(read, minor).
template <class S>
void EveryLayout(S& written, const std::function<void(const S&, u32)>& check)
{
    // Done here, before the class is asked for and the first text is saved, so the settings tests
    // built on this helper need no start of their own.
    EnsureMetaStarted();
    // Both ends are included: minor 0 is the barest layout, where most fields must fall back to
    // their defaults, and kVersionMinor is the current one.
    for (u32 minor = 0; minor <= S::kVersionMinor; ++minor)
    {
        // The checks sit in a lambda shared by the whole loop, so a failing line alone would not
        // say which layout was read. The trace adds it, for example 1.7.
        SCOPED_TRACE("1." + std::to_string(minor));
        // Declared outside the inner block because the text has to outlive the version override.
        std::string text;
        {
            const qIMetaClass* classes[] = {S::GetStaticMetaClass()};
            // Lives just for this block: the text is written as layout 1.minor, and the override
            // is gone again before the load below. Reading therefore runs at the current version
            // and has to cope with the older text by itself.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        // A fresh object for each layout, so a field the text lacks shows its constructed default
        // and not a value left over from the previous round.
        S read;
        // A failed load leaves this helper at once, skipping the check and the remaining minors;
        // the text is printed to show what could not be read.
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        check(read, minor);
        // A separate object takes the damaged load, since a failing load may leave it half filled.
        S cut;
        if (minor == S::kVersionMinor)
        {
            // Cutting the text to three quarters, for example 400 characters to 300, takes its end
            // away. The load has to report failure and must not accept the fields it got as a
            // complete object.
            EXPECT_FALSE(LoadFromText(text.substr(0, text.size() * 3 / 4), cut));
        }
    }
}

// Fills w with test values and lets each layout be compared field by field. A written value has to
// differ from the field's default, or both outcomes of a check would look the same. When a layout
// gains a field, set it here and add a check with the minor that introduced it.
TEST(TkSprintStateSettings, EveryStoredLayoutReadsBack)
{
    using S = qCTkEntityCpntEnhancedStateSprintSettings;
    S w;
    // Supplies the expected values for fields a layout lacks, so changing a plain default in the
    // settings class needs no change here.
    const S d;
    w.m_fMaxSprintTime = 2.0f;
    w.m_fSprintSpeed = 12.0f;
    w.m_fAccelerationTime = 0.5f;
    w.m_fDecelerationTime = 0.25f;
    // Still part of the stored layout despite its name, so it is written and compared like the
    // others.
    w.m_fUnusedSpeed = -2.0f;
    w.m_fMinSprintTime = 0.4f;
    w.m_fCooldown = 3.0f;
    TkPick(w.m_oAbilitiesManagerPicker, "energy");
    w.m_uGroundCharge = 30;
    w.m_fChargeGrowth = 3.0f;
    w.m_fChainWindow = 4.0f;
    TkPick(w.m_oWallHitCpntPicker, "wall");
    w.m_fWindUpTime = 0.1f;
    TkPick(w.m_oWindUpCpntPicker, "windup");
    TkPick(w.m_oSprintCpntPicker, "run");
    // Just z is compared below, because x and y are written as 0 and could not be told from the
    // fallback.
    w.m_oDirectionValue.m_oDefault.SetVec3(0.0f, 0.0f, 1.0f);
    w.m_uEnergyPerSecond = 15;
    TkPick(w.m_oTurnCpntPicker, "turn");
    w.m_fWallHitTime = 2.0f;
    w.m_fWallPushSpeed = 4.0f;
    w.m_fWallPushTime = 0.5f;
    // The lambda may capture w and d by reference because the helper calls it before returning and
    // does not keep it.
    EveryLayout<S>(w, [&](const S& r, u32 v) {
        // Picks the expected value: a once the layout has reached minor from, b before that. With
        // at(2, 0.4f, default), minors 0 and 1 expect the default and 2 onwards expect 0.4. Both
        // arguments are evaluated either way, and the u suffixes keep comparisons with u32 fields
        // unsigned.
        const auto at = [v](u32 from, auto a, auto b) { return v >= from ? a : b; };
        EXPECT_EQ(r.m_fMaxSprintTime, at(1, 2.0f, d.m_fMaxSprintTime));
        EXPECT_EQ(r.m_fSprintSpeed, at(1, 12.0f, d.m_fSprintSpeed));
        EXPECT_EQ(r.m_fAccelerationTime, at(1, 0.5f, d.m_fAccelerationTime));
        EXPECT_EQ(r.m_fDecelerationTime, at(1, 0.25f, d.m_fDecelerationTime));
        EXPECT_EQ(r.m_fUnusedSpeed, at(1, -2.0f, d.m_fUnusedSpeed));
        EXPECT_EQ(r.m_fMinSprintTime, at(2, 0.4f, d.m_fMinSprintTime));
        EXPECT_EQ(r.m_fCooldown, at(2, 3.0f, d.m_fCooldown));
        // No check changes its expectation at minor 3, nor at 5, 7 or 15 further down. Those
        // layouts are still run, and the fields around them must come through unchanged.
        EXPECT_EQ(StatePickedId(r.m_oAbilitiesManagerPicker), at(4, StatePickedId(w.m_oAbilitiesManagerPicker), 0u));
        EXPECT_EQ(r.m_uGroundCharge, at(4, 30u, d.m_uGroundCharge));
        EXPECT_EQ(r.m_fChargeGrowth, at(6, 3.0f, d.m_fChargeGrowth));
        EXPECT_EQ(r.m_fChainWindow, at(6, 4.0f, d.m_fChainWindow));
        EXPECT_EQ(StatePickedId(r.m_oWallHitCpntPicker), at(8, StatePickedId(w.m_oWallHitCpntPicker), 0u));
        EXPECT_EQ(r.m_fWindUpTime, at(9, 0.1f, d.m_fWindUpTime));
        EXPECT_EQ(StatePickedId(r.m_oWindUpCpntPicker), at(10, StatePickedId(w.m_oWindUpCpntPicker), 0u));
        EXPECT_EQ(StatePickedId(r.m_oSprintCpntPicker), at(11, StatePickedId(w.m_oSprintCpntPicker), 0u));
        EXPECT_EQ(r.m_oDirectionValue.m_oDefault.GetVec3().m_fZ, at(12, 1.0f, 0.0f));
        EXPECT_EQ(r.m_uEnergyPerSecond, at(13, 15u, d.m_uEnergyPerSecond));
        EXPECT_EQ(StatePickedId(r.m_oTurnCpntPicker), at(14, StatePickedId(w.m_oTurnCpntPicker), 0u));
        EXPECT_EQ(r.m_fWallHitTime, at(16, 2.0f, d.m_fWallHitTime));
        EXPECT_EQ(r.m_fWallPushSpeed, at(17, 4.0f, d.m_fWallPushSpeed));
        EXPECT_EQ(r.m_fWallPushTime, at(17, 0.5f, d.m_fWallPushTime));
        // Left at its default in w, so 100 is expected whether or not a layout stores the field.
        // Changing that default means changing this number.
        EXPECT_EQ(r.m_uAirCharge, 100u);
    });
}

// Most bump settings are value pickers, so the test writes and compares the default value inside
// each one. Their fallbacks are spelled out as literals, such as 1.0 for the duration, and have to
// follow the settings class when its defaults change.
TEST(TkBumpStateSettings, EveryStoredLayoutReadsBack)
{
    using S = qCTkEntityCpntEnhancedStateBumpSettings;
    S w;
    const S d;
    TkPick(w.m_oCharacterPhysicPicker, "physic");
    w.m_oGravityValue.m_oDefault.SetFloat(-20.0f);
    w.m_oOriginValue.m_oDefault.SetVec3(1.0f, 2.0f, 3.0f);
    w.m_oDisplacementValue.m_oDefault.SetVec3(0.0f, 0.0f, 10.0f);
    w.m_oDurationValue.m_oDefault.SetFloat(1.5f);
    w.m_oApexHeightValue.m_oDefault.SetFloat(4.0f);
    w.m_oHorizontalVelocityValue.m_oDefault.SetVec3(2.0f, 0.0f, 0.0f);
    w.m_oTargetedValue.m_oDefault.SetBool(true);
    TkPick(w.m_oSimpleMovePicker, "move");
    TkPick(w.m_oLookAtPicker, "look");
    w.m_fHoldTime = 0.5f;
    w.m_iTargetedStateIndex = 3;
    TkPick(w.m_oStateMachinePicker, "main");
    w.m_oSkipBumperCameraValue.m_oDefault.SetBool(true);
    EveryLayout<S>(w, [&](const S& r, u32 v) {
        const auto at = [v](u32 from, auto a, auto b) { return v >= from ? a : b; };
        // This picker and the gravity below have no starting minor: they are expected back even
        // from layout 1.0.
        EXPECT_EQ(StatePickedId(r.m_oCharacterPhysicPicker), StatePickedId(w.m_oCharacterPhysicPicker));
        EXPECT_EQ(r.m_oGravityValue.m_oDefault.GetFloat(), -20.0f);
        EXPECT_EQ(r.m_oOriginValue.m_oDefault.GetVec3().m_fZ, at(3, 3.0f, 0.0f));
        EXPECT_EQ(r.m_oDisplacementValue.m_oDefault.GetVec3().m_fZ, at(4, 10.0f, 0.0f));
        EXPECT_EQ(r.m_oDurationValue.m_oDefault.GetFloat(), at(5, 1.5f, 1.0f));
        EXPECT_EQ(r.m_oApexHeightValue.m_oDefault.GetFloat(), at(6, 4.0f, 2.0f));
        // The fallback is 1 and not 0 because the default horizontal velocity has an x of 1; the
        // written 2 stays distinct from both.
        EXPECT_EQ(r.m_oHorizontalVelocityValue.m_oDefault.GetVec3().m_fX, at(6, 2.0f, 1.0f));
        // Written as true with a default of false, so the expected value is simply whether the
        // layout has reached the field's minor.
        EXPECT_EQ(r.m_oTargetedValue.m_oDefault.GetBool(), v >= 6);
        EXPECT_EQ(StatePickedId(r.m_oSimpleMovePicker), at(7, StatePickedId(w.m_oSimpleMovePicker), 0u));
        EXPECT_EQ(StatePickedId(r.m_oLookAtPicker), at(8, StatePickedId(w.m_oLookAtPicker), 0u));
        EXPECT_EQ(r.m_fHoldTime, at(9, 0.5f, d.m_fHoldTime));
        // Both values are plain ints here because the index is signed, unlike the ids and charges.
        EXPECT_EQ(r.m_iTargetedStateIndex, at(10, 3, 0));
        EXPECT_EQ(StatePickedId(r.m_oStateMachinePicker), at(10, StatePickedId(w.m_oStateMachinePicker), 0u));
        EXPECT_EQ(r.m_oSkipBumperCameraValue.m_oDefault.GetBool(), v >= 11);
    });
}

// The glide settings mix plain fields, whose fallback comes from d, with value pickers, whose
// fallback is a literal. The last three checks share minor 19, so layout 18 must still give their
// defaults while the first flight speed already reads as 4.
TEST(TkFlyStateSettings, EveryStoredLayoutReadsBack)
{
    using S = qCTkEntityCpntEnhancedStateFlySettings;
    S w;
    const S d;
    w.m_fLowestGlideSpeed = -2.0f;
    w.m_fGlideGravity = -5.0f;
    w.m_oMoveInputValuePicker.m_oDefault.SetVec3(0.0f, 0.0f, 1.0f);
    w.m_fMaxBankAngle = 0.5f;
    w.m_fOrientationFollowRate = 3.0f;
    w.m_fForwardSpeed = 8.0f;
    w.m_v3FlyAxis = qCVec3(0.0f, 0.0f, 1.0f);
    w.m_bStopOnWall = true;
    TkPick(w.m_oAbilitiesManagerPicker, "energy");
    w.m_uEnergyCharge = 20;
    w.m_uEnergyDrainPerSecond = 5;
    w.m_fMinHeight = 3.0f;
    TkPick(w.m_oLowEnergyCpntPicker, "low");
    w.m_oMaxFlightsValuePicker.m_oDefault.SetInt(3);
    w.m_oFirstFlightSpeedValuePicker.m_oDefault.SetFloat(4.0f);
    w.m_oMaxTurnRateValuePicker.m_oDefault.SetFloat(3.0f);
    w.m_oTurnAccelerationValuePicker.m_oDefault.SetFloat(2.0f);
    w.m_oMaxSteerAngleValuePicker.m_oDefault.SetFloat(1.0f);
    EveryLayout<S>(w, [&](const S& r, u32 v) {
        const auto at = [v](u32 from, auto a, auto b) { return v >= from ? a : b; };
        EXPECT_EQ(r.m_fLowestGlideSpeed, at(1, -2.0f, d.m_fLowestGlideSpeed));
        EXPECT_EQ(r.m_fGlideGravity, at(2, -5.0f, d.m_fGlideGravity));
        EXPECT_EQ(r.m_oMoveInputValuePicker.m_oDefault.GetVec3().m_fZ, at(6, 1.0f, 0.0f));
        EXPECT_EQ(r.m_fMaxBankAngle, at(6, 0.5f, d.m_fMaxBankAngle));
        EXPECT_EQ(r.m_fOrientationFollowRate, at(7, 3.0f, d.m_fOrientationFollowRate));
        EXPECT_EQ(r.m_fForwardSpeed, at(7, 8.0f, d.m_fForwardSpeed));
        // z is the component to compare, as the default axis has 0 there and the written one 1.
        EXPECT_EQ(r.m_v3FlyAxis.m_fZ, at(7, 1.0f, 0.0f));
        EXPECT_EQ(r.m_bStopOnWall, v >= 11);
        EXPECT_EQ(StatePickedId(r.m_oAbilitiesManagerPicker), at(12, StatePickedId(w.m_oAbilitiesManagerPicker), 0u));
        EXPECT_EQ(r.m_uEnergyCharge, at(12, 20u, d.m_uEnergyCharge));
        EXPECT_EQ(r.m_uEnergyDrainPerSecond, at(12, 5u, d.m_uEnergyDrainPerSecond));
        EXPECT_EQ(r.m_fMinHeight, at(14, 3.0f, d.m_fMinHeight));
        EXPECT_EQ(StatePickedId(r.m_oLowEnergyCpntPicker), at(16, StatePickedId(w.m_oLowEnergyCpntPicker), 0u));
        EXPECT_EQ(r.m_oMaxFlightsValuePicker.m_oDefault.GetInt(), at(17, 3, 1));
        EXPECT_EQ(r.m_oFirstFlightSpeedValuePicker.m_oDefault.GetFloat(), at(18, 4.0f, 2.0f));
        EXPECT_EQ(r.m_oMaxTurnRateValuePicker.m_oDefault.GetFloat(), at(19, 3.0f, 2.0f));
        EXPECT_EQ(r.m_oTurnAccelerationValuePicker.m_oDefault.GetFloat(), at(19, 2.0f, 1.0f));
        // The fallback is 0.8 times pi in radians, written out to float precision because the
        // comparison is exact.
        EXPECT_EQ(r.m_oMaxSteerAngleValuePicker.m_oDefault.GetFloat(), at(19, 1.0f, 2.5132742f));
    });
}

// The bounce switch, height, gravity and component arrive together at minor 11, so layout 10 must
// show all four at their defaults. The two windows, the apex hold and the impact start component
// follow at 12, 13 and 14.
TEST(TkSplashJumpStateSettings, EveryStoredLayoutReadsBack)
{
    using S = qCTkEntityCpntEnhancedStateSplashJumpSettings;
    S w;
    const S d;
    w.m_fMinHeight = 2.5f;
    w.m_oDiveGravityValuePicker.m_oDefault.SetFloat(-30.0f);
    w.m_uVariant = 2;
    w.m_fImpactDuration = 0.4f;
    TkPick(w.m_oAbilitiesManagerPicker, "energy");
    w.m_uEnergyCharge = 40;
    w.m_oPreDiveDelayValuePicker.m_oDefault.SetFloat(0.3f);
    TkPick(w.m_oPreDiveCpntPicker, "hang");
    TkPick(w.m_oDiveCpntPicker, "dive");
    TkPick(w.m_oImpactCpntPicker, "impact");
    w.m_oBounceEnabledValuePicker.m_oDefault.SetBool(true);
    w.m_oBounceHeightValuePicker.m_oDefault.SetFloat(5.0f);
    w.m_oBounceGravityValuePicker.m_oDefault.SetFloat(-20.0f);
    TkPick(w.m_oBounceCpntPicker, "bounce");
    w.m_oPostImpactWindowValuePicker.m_oDefault.SetFloat(0.5f);
    w.m_oPreImpactWindowValuePicker.m_oDefault.SetFloat(0.4f);
    w.m_oBounceApexHoldValuePicker.m_oDefault.SetFloat(0.3f);
    TkPick(w.m_oImpactStartCpntPicker, "start");
    EveryLayout<S>(w, [&](const S& r, u32 v) {
        const auto at = [v](u32 from, auto a, auto b) { return v >= from ? a : b; };
        EXPECT_EQ(r.m_fMinHeight, at(1, 2.5f, d.m_fMinHeight));
        // The written -30 differs from the fallback of -9.81, so an ignored value cannot pass for
        // a stored one.
        EXPECT_EQ(r.m_oDiveGravityValuePicker.m_oDefault.GetFloat(), at(2, -30.0f, -9.81f));
        EXPECT_EQ(r.m_uVariant, at(3, 2u, 0u));
        EXPECT_EQ(r.m_fImpactDuration, at(4, 0.4f, d.m_fImpactDuration));
        EXPECT_EQ(StatePickedId(r.m_oAbilitiesManagerPicker), at(5, StatePickedId(w.m_oAbilitiesManagerPicker), 0u));
        EXPECT_EQ(r.m_uEnergyCharge, at(5, 40u, d.m_uEnergyCharge));
        EXPECT_EQ(r.m_oPreDiveDelayValuePicker.m_oDefault.GetFloat(), at(7, 0.3f, 0.2f));
        EXPECT_EQ(StatePickedId(r.m_oPreDiveCpntPicker), at(8, StatePickedId(w.m_oPreDiveCpntPicker), 0u));
        EXPECT_EQ(StatePickedId(r.m_oDiveCpntPicker), at(9, StatePickedId(w.m_oDiveCpntPicker), 0u));
        EXPECT_EQ(StatePickedId(r.m_oImpactCpntPicker), at(10, StatePickedId(w.m_oImpactCpntPicker), 0u));
        EXPECT_EQ(r.m_oBounceEnabledValuePicker.m_oDefault.GetBool(), v >= 11);
        EXPECT_EQ(r.m_oBounceHeightValuePicker.m_oDefault.GetFloat(), at(11, 5.0f, 3.0f));
        EXPECT_EQ(r.m_oBounceGravityValuePicker.m_oDefault.GetFloat(), at(11, -20.0f, -38.0f));
        EXPECT_EQ(StatePickedId(r.m_oBounceCpntPicker), at(11, StatePickedId(w.m_oBounceCpntPicker), 0u));
        EXPECT_EQ(r.m_oPostImpactWindowValuePicker.m_oDefault.GetFloat(), at(12, 0.5f, 0.25f));
        EXPECT_EQ(r.m_oPreImpactWindowValuePicker.m_oDefault.GetFloat(), at(13, 0.4f, 0.25f));
        EXPECT_EQ(r.m_oBounceApexHoldValuePicker.m_oDefault.GetFloat(), at(14, 0.3f, 0.1f));
        EXPECT_EQ(StatePickedId(r.m_oImpactStartCpntPicker), at(14, StatePickedId(w.m_oImpactStartCpntPicker), 0u));
    });
}

// The one list shared by the writer and the read-back check, so both agree on the classes and
// their order. A further state class is added here, and kNewestStateMinor has to be raised if that
// class has a higher minor.
const qIMetaClass* const* MoveStateClasses(u32& count)
{
    // A local static is filled on the first call and not at program start, so the callers can
    // start the meta system first. It also keeps the returned pointer valid after the function
    // ends.
    static const qIMetaClass* const classes[] = {
        qCTkEntityCpntEnhancedStateSprintSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateBumpSettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateFlySettings::GetStaticMetaClass(),
        qCTkEntityCpntEnhancedStateSplashJumpSettings::GetStaticMetaClass(),
    };
    count = u32(std::size(classes));
    return classes;
}

// The newest minor among the four.
constexpr u32 kNewestStateMinor = qCTkEntityCpntEnhancedStateFlySettings::kVersionMinor;

// One spawner per class, each at min(minor, its own), in both formats.
void WriteStateLevels(const std::string& base, u32 minor)
{
    u32 count = 0;
    const qIMetaClass* const* classes = MoveStateClasses(count);
    qCGameLevel level;
    for (u32 i = 0; i < count; ++i)
    {
        // Handed to the level by AddGameObject below; nothing here deletes it.
        auto* spawner = new qCEntitySpawnerGo;
        // Named after its settings class, which tells the four spawners apart in the level.
        spawner->SetName(classes[i]->GetName());
        ASSERT_NE(spawner->GetSettings().CreateCpntSettings(classes[i]), nullptr) << classes[i]->GetName().CStr();
        level.AddGameObject(spawner);
    }
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    // Has to stay alive across both writes below, or the binary file would be written at the
    // current layouts instead.
    const CMetaOlderVersions older(classes, count, minor);
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links));
}

// Covers the path through whole level files, where settings sit inside spawners. The spawners
// carry untouched default settings, so what is checked is that each class survives; the field
// values are the business of the settings tests above.
TEST(TkMoveStateLevels, EveryLayoutReadsBackInBothFormats)
{
    EnsureMetaStarted();
    const std::string base = ::testing::TempDir() + "Player_States";
    for (u32 minor = 0; minor <= kNewestStateMinor; ++minor)
    {
        // Writes the text and the binary file in one go; the base name stays the same, so each
        // round replaces the files of the round before.
        WriteStateLevels(base, minor);
        for (bool binary : {false, true})
        {
            SCOPED_TRACE(std::string(binary ? "binary 1." : "text 1.") + std::to_string(minor));
            // A new level for each format, so spawners from the text read cannot satisfy the check
            // of the binary one.
            qCGameLevel read;
            ASSERT_TRUE(TkReadLevelBack(read, base, binary));
            u32 count = 0;
            const qIMetaClass* const* classes = MoveStateClasses(count);
            TkExpectSpawnersHoldTheirClasses(read, classes, count);
        }
    }
    // A failed assertion in this test returns earlier and leaves the last pair of files in the
    // temp directory, where they can be inspected.
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Player_States (the current layouts) and Player_States_1_<minor> for every older one.
TEST(TkMoveStateLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Stops here when the variable is unset, because building a std::string from a null pointer
    // below would be undefined.
    ASSERT_NE(dir, nullptr);
    for (u32 minor = 0; minor <= kNewestStateMinor; ++minor)
    {
        // Minor 3 gives Player_States_1_3, to which the writer adds its extension. The newest
        // layout carries no number, so its seed keeps its name when the minor is raised.
        const std::string name = minor == kNewestStateMinor ? "Player_States" : "Player_States_1_" + std::to_string(minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz/" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz/" + name;
        WriteStateLevels(text, minor);
        WriteStateLevels(binary, minor);
        // The writer produces both formats at each base, so each corpus directory gets one file it
        // has no use for: the binary one is removed from the text corpus and the text one from the
        // binary corpus.
        std::remove((text + ".level.ob").c_str());
        std::remove((binary + ".level.ot").c_str());
    }
}
} // namespace
