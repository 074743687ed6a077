// The progression context's values: maxima by acquired upgrades (0 without root settings), the
// upgrades' side effects and achievement, the all-upgrades flags, the character published once
// per change, the highest level visited, and the completion's six weighted parts; the abilities'
// grants and published rule, the districts' forest care, and what a restored save publishes.
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/hud/TkHud.h"
#include "game/screens/TkHudSettings.h"
#include "game/combat/TkOcumaw.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
class TkProgressionValuesTest : public TkRootStateFixture
{
protected:
    qCTkProgressionSceneContext& Progression() { return *Scene().GetProgressionSceneContext(); }
    const qCEntityValueUnion& Value(i32 id)
    {
        const qCGlobalEntityValue* value = GetGlobalValueContext(&Scene())->FindValue(id);
        EXPECT_NE(value, nullptr) << std::hex << id;
        static const qCEntityValueUnion kNone;
        return value ? value->m_oValue : kNone;
    }
    i32 Inventory() { return Value(0x14ED58F4).GetInt(); }
    f32 Hp() { return Value(0x14ED58F3).GetFloat(); }
    i32 Tank() { return Value(0x14ED58F2).GetInt(); }
};
} // namespace

// Level logic finds every value of the progression from the start, before anything publishes.
TEST_F(TkProgressionValuesTest, TheValuesAreDeclaredWhenTheContextAttaches)
{
    const qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(&Scene());
    ASSERT_NE(values, nullptr);
    for (i32 id : {0x14D1848F, 0x14D1848F + 4, 0x14D184CA + 18, 0x14ED58F2, 0x150E5B18, 0x15245034, 0x14E80726 + 4,
                   0x1534727D, 0x14FCCB2A + 3, 0x15610729 + 3, 0x15610728})
    {
        const qCGlobalEntityValue* value = values->FindValue(id);
        ASSERT_NE(value, nullptr) << std::hex << id;
    }
}

// A new playthrough shows every upgrade as new until the shop has been seen, and a save made before
// that keeps them new.
TEST_F(TkProgressionValuesTest, EveryUpgradeStartsNew)
{
    qCTkPlayerProgressionData record;
    record.Gather(Scene());
    for (u32 u = 0; u < 19; ++u)
    {
        EXPECT_TRUE(Progression().IsUpgradeEnabled(u)) << u;
        EXPECT_FALSE(Progression().IsUpgradeAvailable(u)) << u;
        EXPECT_TRUE(record.m_abUpgradesOffered[u]) << u;
    }
}

TEST_F(TkProgressionValuesTest, MaximaFollowTheAcquiredUpgrades)
{
    Progression().PublishValues();
    EXPECT_EQ(Inventory(), 0) << "no root settings";
    EXPECT_EQ(Hp(), 0.0f);
    EXPECT_EQ(Tank(), 0);

    qCTkRootSettingsGo settings;
    settings.m_aMaxInventoryObjectsUpgrades[1] = 10;
    settings.m_aMaxInventoryObjectsUpgrades[3] = 16;
    settings.m_aMaxHpUpgrades[1] = 9;
    settings.m_aMaxTankLevelUpgrades[2] = 300;
    Scene().SetRootSettings(&settings);
    Progression().PublishValues();
    EXPECT_EQ(Inventory(), 8);
    EXPECT_EQ(Hp(), 6.0f);
    EXPECT_EQ(Tank(), 110);

    // Upgrade 0 alone gives element 1, and opens upgrade 3 as new.
    Progression().ClearNewUpgrades();
    Progression().SetUpgrade(0, true);
    EXPECT_EQ(Inventory(), 10);
    EXPECT_TRUE(Progression().IsUpgradeAvailable(3));
    EXPECT_TRUE(Progression().IsUpgradeEnabled(3));
    EXPECT_TRUE(Value(0x14D184CA).GetBool()) << "upgrade 0 acquired";
    EXPECT_TRUE(Scene().GetAchievementProgression()->IsReached(9));
    Progression().SetUpgrade(3, true);
    EXPECT_EQ(Inventory(), 16);
    Progression().SetUpgrade(17, true);
    EXPECT_EQ(Hp(), 9.0f);
    Progression().SetUpgrade(15, true);
    EXPECT_EQ(Tank(), 300);
    // Upgrade 9 gives Sprint.
    Progression().SetUpgrade(9, true);
    EXPECT_TRUE(Progression().IsAbilityAcquired(2));
    Scene().SetRootSettings(nullptr);
}

// The hit points of each health upgrade, whether acquired or not.
TEST_F(TkProgressionValuesTest, EachHealthUpgradeGivesItsOwnHitPoints)
{
    EXPECT_EQ(Progression().GetHealthValue(16), 0u) << "no root settings";
    qCTkRootSettingsGo settings;
    settings.m_aMaxHpUpgrades[1] = 9;
    settings.m_aMaxHpUpgrades[2] = 12;
    Scene().SetRootSettings(&settings);
    const std::pair<u32, u32> cases[] = {{15, 0}, {16, 8}, {17, 9}, {18, 12}, {19, 0}};
    for (const auto& [upgrade, hp] : cases)
        EXPECT_EQ(Progression().GetHealthValue(upgrade), hp) << upgrade;
    Scene().SetRootSettings(nullptr);
}

// The tank values are the four upgrade values of the upgrades 0 to 3; the inventory's last value is
// the third of the upgrades 13 to 15.
TEST_F(TkProgressionValuesTest, TankValuesAndTheLastInventoryValueByPosition)
{
    EXPECT_EQ(Progression().GetTankValue(0), 0u) << "no root settings";
    EXPECT_EQ(Progression().GetInventoryValueMax(), 0u);
    qCTkRootSettingsGo settings;
    settings.m_aMaxInventoryObjectsUpgrades[1] = 10;
    settings.m_aMaxInventoryObjectsUpgrades[2] = 12;
    settings.m_aMaxInventoryObjectsUpgrades[3] = 16;
    settings.m_aMaxTankLevelUpgrades[2] = 300;
    Scene().SetRootSettings(&settings);
    const std::pair<u32, u32> cases[] = {{0, 13}, {1, 10}, {2, 12}, {3, 16}, {4, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& [index, value] : cases)
        EXPECT_EQ(Progression().GetTankValue(index), value) << index;
    EXPECT_EQ(Progression().GetInventoryValueMax(), 300u);
    Scene().SetRootSettings(nullptr);
}

TEST_F(TkProgressionValuesTest, AllUpgradesFlagsNeedAcquiredToMatchAvailable)
{
    Progression().PublishValues();
    EXPECT_FALSE(Value(0x15245024).GetBool()) << "none acquired";
    Progression().MakeUpgradeAvailable(5);
    Progression().SetUpgrade(5, true);
    EXPECT_TRUE(Value(0x15245024).GetBool());
    EXPECT_FALSE(Value(0x15245034).GetBool()) << "not all 19";
    Progression().MakeUpgradeAvailable(6);
    Progression().PublishValues();
    EXPECT_FALSE(Value(0x15245024).GetBool()) << "one available but not acquired";
}

TEST_F(TkProgressionValuesTest, TheCharacterIsPublishedOncePerChange)
{
    // A Float from its declaration on.
    EXPECT_EQ(Value(0x15610728).GetType(), qCEntityValueUnion::Type_Float);
    EXPECT_EQ(Value(0x15610728).GetFloat(), 0.0f);
    Progression().PublishValues();
    CTkValueLog told;
    GetGlobalValueContext(&Scene())
        ->FindValue(0x15610728)
        ->m_vListeners.Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&told));
    Progression().SetCurrentCharacter(2);
    Progression().SetCurrentCharacter(2);
    EXPECT_EQ(told.Joined(), "2");
    EXPECT_TRUE(Value(0x15610729 + 2).GetBool());
    EXPECT_FALSE(Value(0x15610729).GetBool());
    EXPECT_EQ(Value(0x15610728).GetType(), qCEntityValueUnion::Type_Float);
    EXPECT_EQ(Value(0x15610728).GetFloat(), 2.0f);
}

TEST_F(TkProgressionValuesTest, TheMaximumAndTheCompletion)
{
    Progression().SetHighestLevelVisited(4);
    Progression().RaiseMaximum(3);
    EXPECT_FALSE(Scene().IsSaveRequested());
    Progression().RaiseMaximum(7);
    EXPECT_EQ(Progression().GetHighestLevelVisited(), 7);
    EXPECT_TRUE(Scene().IsSaveRequested());

    // Only the districts' part weighs here; an unlock publishes its district and the completion
    // follows at once.
    qCTkRootSettingsGo settings;
    settings.m_fCompletionWeightLevels = settings.m_fCompletionWeightVillageZones = 0.0f;
    Scene().SetRootSettings(&settings);
    Progression().UnlockVillageDistrict(0);
    Progression().UnlockVillageDistrict(2);
    EXPECT_FLOAT_EQ(Progression().GetCompletion(), 2 * 0.25f * 0.05f);
    for (i32 d = 0; d < 4; ++d)
        EXPECT_EQ(Value(0x14FCCB2A + d).GetBool(), d == 0 || d == 2) << d;
    Progression().SetVillageDistrictUnlocked(2, false);
    Progression().PublishValues();
    EXPECT_FALSE(Value(0x14FCCB2A + 2).GetBool());
    Progression().UnlockVillageDistrict(2);
    EXPECT_FALSE(Scene().GetAchievementProgression()->IsReached(18));
    settings.m_fCompletionWeightDistricts = 2.0f;
    Progression().UpdateCompletion();
    EXPECT_TRUE(Scene().GetAchievementProgression()->IsReached(18)) << "complete";
    Scene().SetRootSettings(nullptr);
}

TEST_F(TkProgressionValuesTest, TheCompletionSumsItsSixWeightedParts)
{
    // Every level has 2 batches to cleanse and 2 currency pieces: 30 pieces in all.
    qCTkRootSettingsGo settings;
    for (u32 level = 0; level < qCTkProgressionSceneContext::kCareLevels; ++level)
    {
        settings.GetLevel(level).m_iCorruptionBatchMax = 2;
        settings.GetLevel(level).m_iCurrencyMax = 2;
    }
    Scene().SetRootSettings(&settings);
    qCTkProgressionSceneContext& p = Progression();
    p.UpdateCompletion();
    // Nothing done: no level cared for leaves the levels' part at 0, not below.
    EXPECT_FLOAT_EQ(p.GetLevelsCompletion(), 0.0f);
    // The districts keep no maxima: all four read cared for.
    EXPECT_FLOAT_EQ(p.GetCompletion(), 4 * 0.25f * 0.1f);

    for (u32 level : {0u, 1u, 8u})
        for (u32 batch = 0; batch < 2; ++batch)
            p.AddCleansedBatch(level);
    // Pieces count in the levels they were found in, each chapter in its three levels.
    qCTkCollectibleSceneContext& pieces = *Scene().GetCollectibleSceneContext();
    for (u32 i = 0; i < 3; ++i)
    {
        pieces.AddHardCurrencyPiece(0, 1);
        pieces.AddHardCurrencyPiece(4, 13);
    }
    pieces.AddHardCurrencyPiece(1, 1); // not a level of chapter 1: not counted
    p.UnlockVillageDistrict(3);
    p.SetUpgrade(5, true); // the one upgrade the completion leaves out
    p.SetUpgrade(0, true);
    p.SetUpgrade(18, true);
    p.UpdateCompletion();
    EXPECT_FLOAT_EQ(p.GetQuestsCompletion(), 0.0f) << "no quest in the scene";
    EXPECT_FLOAT_EQ(p.GetCollectiblesCompletion(), 6.0f / 30.0f * 0.15f);
    EXPECT_FLOAT_EQ(p.GetLevelsCompletion(), 2.0f / 14.0f * 0.3f) << "three levels cared for, one left out";
    EXPECT_FLOAT_EQ(p.GetVillageZonesCompletion(), 4 * 0.25f * 0.1f);
    EXPECT_FLOAT_EQ(p.GetDistrictsCompletion(), 0.25f * 0.05f);
    EXPECT_FLOAT_EQ(p.GetUpgradesCompletion(), 2.0f / 18.0f * 0.1f);
    EXPECT_NEAR(p.GetCompletion(), 0.03f + 0.3f / 7 + 0.1f + 0.0125f + 0.1f / 9, 1e-6f);
    EXPECT_FALSE(Scene().GetAchievementProgression()->IsReached(18));

    // Everything done but the quests and the left-out upgrade, with the quests' weight moved to
    // the districts: complete.
    for (u32 level = 0; level < qCTkProgressionSceneContext::kCareLevels; ++level)
        for (u32 batch = 0; batch < 2; ++batch)
            p.AddCleansedBatch(level);
    for (u32 level = 0; level < qCTkProgressionSceneContext::kCareLevels; ++level)
        for (u32 i = 0; i < 2; ++i)
            pieces.AddHardCurrencyPiece(level / 3, level);
    for (u32 district = 0; district < 4; ++district)
        p.UnlockVillageDistrict(district);
    for (u32 upgrade = 0; upgrade < qCTkProgressionSceneContext::kUpgradeCount; ++upgrade)
        p.SetUpgrade(upgrade, upgrade != 5);
    settings.m_fCompletionWeightDistricts += settings.m_fCompletionWeightQuests;
    settings.m_fCompletionWeightQuests = 0.0f;
    p.UpdateCompletion();
    EXPECT_FLOAT_EQ(p.GetLevelsCompletion(), 0.3f);
    EXPECT_FLOAT_EQ(p.GetUpgradesCompletion(), 0.1f);
    EXPECT_GE(p.GetCompletion(), 1.0f);
    EXPECT_TRUE(Scene().GetAchievementProgression()->IsReached(18));
    Scene().SetRootSettings(nullptr);
}

namespace
{
// An ability is usable only once acquired, while abilities are not disabled and no lock is held;
// locks count, and a release without one changes nothing.
TEST(TkProgressionAbilities, UsableWhenAcquiredEnabledAndUnlocked)
{
    qCTkProgressionSceneContext progression;
    EXPECT_FALSE(progression.IsAbilityUsable(qSTkAbilities::Fly));
    progression.AcquireAbility(qSTkAbilities::Fly, true);
    EXPECT_TRUE(progression.IsAbilityUsable(qSTkAbilities::Fly));
    EXPECT_FALSE(progression.IsAbilityUsable(qSTkAbilities::Sprint));
    EXPECT_FALSE(progression.IsAbilityUsable(qSTkAbilities::Count));
    progression.UnlockAbilities();
    progression.LockAbilities();
    progression.LockAbilities();
    progression.UnlockAbilities();
    EXPECT_FALSE(progression.IsAbilityUsable(qSTkAbilities::Fly));
    progression.UnlockAbilities();
    EXPECT_TRUE(progression.IsAbilityUsable(qSTkAbilities::Fly));
    progression.SetAbilitiesDisabled(true);
    EXPECT_FALSE(progression.IsAbilityUsable(qSTkAbilities::Fly));
}
} // namespace

TEST_F(TkProgressionValuesTest, ForestCareCountsBatchesAndChallengeCountersStayAtOrAboveZero)
{
    qCTkRootSettingsGo settings;
    settings.GetLevel(3).m_iCorruptionBatchMax = 4;
    Scene().SetRootSettings(&settings);
    const struct
    {
        u32 m_uLevel;
        u32 m_uBatches;
        f32 m_fRatio;
        bool m_bSave;
    } cases[] = {
        {3, 1, 0.25f, false},
        {3, 3, 1.0f, true},
        // A level with no batch to cleanse is cared for at the first one.
        {5, 1, 1.0f, true},
    };
    for (const auto& c : cases)
    {
        Scene().PerformPendingSave();
        for (u32 i = 0; i < c.m_uBatches; ++i)
            Progression().AddCleansedBatch(c.m_uLevel);
        EXPECT_FLOAT_EQ(Progression().GetLevelForestCare(c.m_uLevel), c.m_fRatio) << c.m_uLevel;
        EXPECT_EQ(Scene().IsSaveRequested(), c.m_bSave) << c.m_uLevel;
    }
    EXPECT_EQ(Progression().GetCleansedBatches(3), 4u);
    // Past the playable levels nothing is counted; 15 to 18 read the districts.
    Progression().AddCleansedBatch(15);
    EXPECT_EQ(Progression().GetCleansedBatches(15), 0u);
    Scene().SetRootSettings(nullptr);

    Progression().AddToChallengeCounter(1, 3);
    Progression().AddToChallengeCounter(1, -5);
    EXPECT_EQ(Progression().GetChallengeCounter(1), 0u);
    for (u32 c = 0; c < qCTkProgressionSceneContext::kChallengeCount; ++c)
        Progression().SetChallengeCounter(c, 10);
    Progression().AddToChallengeCounter(0, -1);
    EXPECT_FALSE(Scene().GetAchievementProgression()->IsReached(25)) << "a negative step checks nothing";
    Progression().AddToChallengeCounter(0, 1);
    EXPECT_TRUE(Scene().GetAchievementProgression()->IsReached(25));
}

// A level cared for counts no further batch (a zone cleared again): no second notification or
// save; a count above the maximum (an older record, or a district healed past its steps) reads
// above 1.
TEST_F(TkProgressionValuesTest, ACaredLevelCountsNoMoreBatches)
{
    qCTkRootSettingsGo settings;
    settings.GetLevel(0).m_iCorruptionBatchMax = 1;
    settings.m_aVillageZoneHealSteps[1] = 2;
    Scene().SetRootSettings(&settings);
    qCTkHudSettingsGo hudSettings;
    hudSettings.m_aLevelCleanNotifications[0].m_sText = "Level 0 clean"_qs;
    qCTkHud& hud = Scene().GetHud();
    hud.SetSettings(&hudSettings);
    Progression().AddCleansedBatch(0);
    EXPECT_EQ(Progression().GetCleansedBatches(0), 1u);
    EXPECT_TRUE(Scene().IsSaveRequested());
    const u32 queued = hud.GetQueuedNotificationCount();
    for (u32 again = 0; again < 2; ++again)
    {
        Scene().PerformPendingSave();
        Progression().AddCleansedBatch(0);
        EXPECT_EQ(Progression().GetCleansedBatches(0), 1u) << again;
        EXPECT_FLOAT_EQ(Progression().GetLevelForestCare(0), 1.0f) << again;
        EXPECT_FALSE(Scene().IsSaveRequested()) << again;
        EXPECT_EQ(hud.GetQueuedNotificationCount(), queued) << again;
    }
    Progression().SetCleansedBatches(0, 3);
    EXPECT_FLOAT_EQ(Progression().GetLevelForestCare(0), 3.0f);
    Progression().SetCleansedBatches(qCTkProgressionSceneContext::kCareLevels + 1, 5);
    EXPECT_FLOAT_EQ(Progression().GetDistrictForestCare(1), 2.5f);
    hud.SetSettings(nullptr);
    Scene().SetRootSettings(nullptr);
}

// Ten flowers in each of the five villages unlock "ACH_TIKLINIZER_RAINBOW" (25); nine in one do not.
TEST_F(TkProgressionValuesTest, TenFlowersInEveryVillageUnlockTheRainbow)
{
    qCTkAchievementProgression* achievements = Scene().GetAchievementProgression();
    ASSERT_NE(achievements, nullptr);
    for (u32 v = 0; v < 5; ++v)
        Progression().AddVillageFlowers(v, v == 3 ? 9 : 10);
    EXPECT_FALSE(Progression().CheckFlowerAchievement());
    EXPECT_FALSE(achievements->IsReached(25));
    Progression().AddVillageFlowers(3, 1);
    EXPECT_TRUE(Progression().CheckFlowerAchievement());
    EXPECT_TRUE(achievements->IsReached(25));
}

// Each ability puts its own upgrades on sale when unlocked; the value follows the flag itself, and
// locking again takes nothing back.
TEST_F(TkProgressionValuesTest, UnlockingAnAbilityPutsItsUpgradesOnSale)
{
    const struct
    {
        u32 m_uAbility;
        std::vector<u32> m_vOnSale;
    } cases[] = {
        {qSTkAbilities::Spray, {7, 8, 13, 16}},
        {qSTkAbilities::Fly, {4, 6}},
        {qSTkAbilities::Sprint, {10, 11, 12}},
        {qSTkAbilities::Vacuum, {0, 1, 2}},
        {qSTkAbilities::MegaHeal, {}},
    };
    Progression().SetCurrentColour(3);
    Progression().ClearNewUpgrades();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_uAbility);
        std::vector<bool> before(qCTkProgressionSceneContext::kUpgradeCount);
        for (u32 u = 0; u < before.size(); ++u)
            before[u] = Progression().IsUpgradeAvailable(u);
        Progression().SetAbilityUnlocked(c.m_uAbility, true);
        EXPECT_TRUE(Value(0x14D1848F + i32(c.m_uAbility)).GetBool());
        for (u32 u = 0; u < before.size(); ++u)
        {
            const bool granted = std::find(c.m_vOnSale.begin(), c.m_vOnSale.end(), u) != c.m_vOnSale.end();
            EXPECT_EQ(Progression().IsUpgradeAvailable(u), before[u] || granted) << u;
            if (granted)
            {
                EXPECT_TRUE(Progression().IsUpgradeEnabled(u)) << u << " is new";
            }
        }
    }
    EXPECT_TRUE(Progression().IsSprayColourUnlocked(0));
    EXPECT_EQ(Progression().GetCurrentColour(), 0u) << "the spray starts on its first colour";
    EXPECT_TRUE(Value(0x14E80726).GetBool());
    Progression().SetAbilityUnlocked(qSTkAbilities::Fly, false);
    EXPECT_FALSE(Progression().IsAbilityAcquired(qSTkAbilities::Fly));
    EXPECT_FALSE(Value(0x14D1848F + 1).GetBool());
    EXPECT_TRUE(Progression().IsUpgradeAvailable(4)) << "nothing taken back";
    // Buying the first sprint upgrade gives the sprint, and with it the sprint's other tiers.
    Progression().SetAbilityUnlocked(qSTkAbilities::Sprint, false);
    Progression().SetUpgrade(9, true);
    EXPECT_TRUE(Value(0x14D1848F + 2).GetBool());
}

// Published enabled: unlocked, abilities not disabled, and while an eye is held only Vacuum.
TEST_F(TkProgressionValuesTest, AHeldEyeOrDisabledAbilitiesLeaveOnlyTheRuleTrue)
{
    for (u32 a = 0; a < qCTkProgressionSceneContext::kAbilityCount; ++a)
        Progression().SetAbilityUnlocked(a, a != qSTkAbilities::Fly);
    const auto published = [&] {
        std::string bits;
        for (u32 a = 0; a < qCTkProgressionSceneContext::kAbilityCount; ++a)
            bits += Value(0x14D1848F + i32(a)).GetBool() ? '1' : '0';
        return bits;
    };
    EXPECT_EQ(published(), "10111");
    qCTkEntityCpntOcumawEyeManager eye;
    Progression().SetCurrentEyeManager(&eye);
    EXPECT_EQ(published(), "00010");
    Progression().SetCurrentEyeManager(nullptr);
    EXPECT_EQ(published(), "10111");
    Progression().SetAbilitiesDisabled(true);
    EXPECT_EQ(published(), "00000");
    Progression().SetAbilitiesDisabled(false);
    EXPECT_EQ(published(), "10111");
}

// A district's forest care counts the village zone's heal steps against the root settings' count
// for it (cared for at once with none); the counts and healed flags travel with the save.
TEST_F(TkProgressionValuesTest, DistrictsAreCaredForAtTheirHealStepCount)
{
    qCTkRootSettingsGo settings;
    settings.m_aVillageZoneHealSteps[0] = 2;
    settings.m_aVillageZoneHealSteps[2] = 4;
    Scene().SetRootSettings(&settings);
    EXPECT_FLOAT_EQ(Progression().GetDistrictForestCare(0), 0.0f);
    EXPECT_FLOAT_EQ(Progression().GetDistrictForestCare(1), 1.0f) << "no step to take";
    EXPECT_EQ(Progression().HealVillageZone(0), 1u);
    EXPECT_FLOAT_EQ(Progression().GetDistrictForestCare(0), 0.5f);
    EXPECT_EQ(Progression().GetCleansedBatches(15), 1u) << "the first district's count follows the levels'";
    Progression().HealVillageZone(0);
    Progression().HealVillageZone(2);
    EXPECT_FLOAT_EQ(Progression().GetDistrictForestCare(2), 0.25f);
    EXPECT_FALSE(Scene().GetAchievementProgression()->IsReached(16));
    for (int i = 0; i < 3; ++i)
        Progression().HealVillageZone(2);
    EXPECT_TRUE(Scene().GetAchievementProgression()->IsReached(16)) << "every district cared for";
    EXPECT_EQ(Progression().HealVillageZone(4), 0u);
    Progression().SetVillageZoneHealed(2);

    qCTkPlayerProgressionData record;
    record.Gather(Scene());
    EXPECT_EQ(record.m_auDistrictHealed[0], 2u);
    EXPECT_EQ(record.m_auDistrictHealed[2], 4u);
    EXPECT_TRUE(record.m_abDistrictsHealed[3]);
    EXPECT_TRUE(record.m_abDistrictsHealed[1]) << "zone 0 healed at its second step";
    Progression().SetCleansedBatches(17, 0);
    Progression().SetVillageZoneHealed(2, false);
    record.Apply(Scene());
    EXPECT_FLOAT_EQ(Progression().GetDistrictForestCare(2), 1.0f);
    EXPECT_TRUE(Progression().IsVillageZoneHealed(2));
    Scene().SetRootSettings(nullptr);
}

// A restored save copies its flags back without their side effects and publishes them; a first
// costume of the second set sends all four back to the default, any other keeps them.
TEST_F(TkProgressionValuesTest, ARestoredSavePublishesItsFlagsWithoutGrantingAgain)
{
    qCTkPlayerProgressionData record;
    record.m_abAbilities[qSTkAbilities::Vacuum] = true;
    record.m_abUpgrades[0] = true;
    record.m_abUpgradesAvailable[0] = true;
    record.m_abDistrictsUnlocked[1] = true;
    record.m_uSprayColor = 2;
    Progression().SetVillageDistrictUnlocked(3, true);
    Progression().MakeUpgradeAvailable(12);
    const struct
    {
        i32 m_aiBefore[4];
        i32 m_aiAfter[4];
    } costumes[] = {
        {{6, 1, 2, 3}, {0, 0, 0, 0}},
        {{3, 5, 7, 8}, {3, 5, 7, 8}},
        {{8, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : costumes)
    {
        for (u32 i = 0; i < 4; ++i)
            Progression().SetCostume(i, c.m_aiBefore[i]);
        record.Apply(Scene());
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(Progression().GetCostume(i), c.m_aiAfter[i]) << c.m_aiBefore[0] << " " << i;
    }
    EXPECT_TRUE(Value(0x14D1848F + 3).GetBool()) << "Vacuum";
    EXPECT_FALSE(Value(0x14D1848F).GetBool()) << "Spray";
    EXPECT_TRUE(Value(0x14D184CA).GetBool()) << "upgrade 0 acquired";
    EXPECT_FALSE(Progression().IsUpgradeAvailable(3)) << "no tier opened by the restore";
    EXPECT_FALSE(Progression().IsUpgradeAvailable(12)) << "the saved flags, not the last game's";
    EXPECT_FALSE(Progression().IsUpgradeAvailable(1)) << "the Vacuum grants are not given again";
    EXPECT_FALSE(Scene().GetAchievementProgression()->IsReached(9));
    EXPECT_TRUE(Value(0x14FCCB2A + 1).GetBool());
    EXPECT_FALSE(Progression().IsVillageDistrictUnlocked(3));
    EXPECT_FALSE(Value(0x14FCCB2A + 3).GetBool());
    EXPECT_EQ(Value(0x1534727D).GetInt(), 2) << "the saved colour";
}

// The villagers unlocked (character types 4 to 19) and the sleepers woken are the slot's: gathered
// into its record and given back by it, the restore waking no achievement.
TEST_F(TkProgressionValuesTest, UnlockedVillagersAndWokenSleepersTravelWithTheSlot)
{
    Progression().SetNpcUnlocked(6, true);
    Progression().SetNpcUnlocked(19, true);
    Progression().SetTrioFlag(1);
    qCTkPlayerProgressionData record;
    record.Gather(Scene());
    for (u32 i = 0; i < 16; ++i)
        EXPECT_EQ(record.m_abPnjUnlocked[i], i == 2 || i == 15) << "entry " << i;
    EXPECT_FALSE(record.m_abSleepersWoken[0]);
    EXPECT_TRUE(record.m_abSleepersWoken[1]);
    EXPECT_FALSE(record.m_abSleepersWoken[2]);

    record.m_abPnjUnlocked[2] = false;
    record.m_abPnjUnlocked[0] = true;
    record.m_abSleepersWoken[0] = false;
    record.m_abSleepersWoken[1] = record.m_abSleepersWoken[2] = true;
    record.Apply(Scene());
    EXPECT_TRUE(Progression().IsNpcUnlocked(4));
    EXPECT_FALSE(Progression().IsNpcUnlocked(6)) << "the slot's, not the last game's";
    EXPECT_TRUE(Progression().IsNpcUnlocked(19));
    EXPECT_FALSE(Scene().GetAchievementProgression()->IsReached(27));
    EXPECT_TRUE(Progression().SetTrioFlag(0)) << "sleepers 1 and 2 came back awake";
}

// The highest objective only grows, each raise asking for a save, and travels with the slot; the
// first Ferrin encounter is published at once; the current level's forest care reads 1 outside
// the playable levels.
TEST_F(TkProgressionValuesTest, TheHighestObjectiveOnlyGrowsAndTravelsWithTheSlot)
{
    Scene().PerformPendingSave();
    Progression().RaiseHighestValue(3);
    EXPECT_TRUE(Scene().IsSaveRequested());
    Scene().PerformPendingSave();
    Progression().RaiseHighestValue(2);
    EXPECT_FALSE(Scene().IsSaveRequested());
    EXPECT_EQ(Progression().GetHighestValue(), 3u);
    qCTkPlayerProgressionData record;
    record.Gather(Scene());
    EXPECT_EQ(record.m_uMaxObjective, 3u);
    record.m_uMaxObjective = 1;
    record.Apply(Scene());
    EXPECT_EQ(Progression().GetHighestValue(), 1u) << "the slot's value";
    EXPECT_FALSE(Scene().IsSaveRequested());

    Progression().SetFirstFerrinEncountered();
    EXPECT_TRUE(Value(0x150E5B18).GetBool());
    EXPECT_FLOAT_EQ(Progression().GetCurrentLevelForestCare(), 1.0f) << "no level";
}

// A level cared for queues its level-clean notification; the last of levels 0 to 14 but 8 also
// queues the clean-all one (levels without batches count as cared for).
TEST_F(TkProgressionValuesTest, CaredLevelsQueueTheirNotificationsAndTheLastOneCleanAll)
{
    qCTkRootSettingsGo settings;
    settings.GetLevel(3).m_iCorruptionBatchMax = 2;
    settings.GetLevel(7).m_iCorruptionBatchMax = 1;
    settings.GetLevel(8).m_iCorruptionBatchMax = 5;
    Scene().SetRootSettings(&settings);
    qCTkHudSettingsGo hudSettings;
    hudSettings.m_aLevelCleanNotifications[3].m_sText = "Level 3 clean"_qs;
    hudSettings.m_aLevelCleanNotifications[7].m_sText = "Level 7 clean"_qs;
    hudSettings.m_oCleanAllNotification[0].m_sText = "All clean"_qs;
    qCTkHud& hud = Scene().GetHud();
    hud.SetSettings(&hudSettings);
    const u32 before = hud.GetQueuedNotificationCount();
    Progression().AddCleansedBatch(3);
    EXPECT_EQ(hud.GetQueuedNotificationCount(), before);
    Progression().AddCleansedBatch(3);
    EXPECT_EQ(hud.GetQueuedNotificationCount(), before + 1) << "level 7 is not cared for yet";
    Progression().AddCleansedBatch(7);
    EXPECT_EQ(hud.GetQueuedNotificationCount(), before + 3) << "level 8 does not count";
    hud.SetSettings(nullptr);
    Scene().SetRootSettings(nullptr);
}

// Setting an upgrade queues its notification on the HUD, acquired or not.
TEST_F(TkProgressionValuesTest, SettingAnUpgradeQueuesItsNotification)
{
    qCTkHudSettingsGo hudSettings;
    hudSettings.m_aUpgradeNotifications[13].m_sText = "Tank 1"_qs;
    qCTkHud& hud = Scene().GetHud();
    hud.SetSettings(&hudSettings);
    const u32 before = hud.GetQueuedNotificationCount();
    Progression().SetUpgrade(13, true);
    EXPECT_EQ(hud.GetQueuedNotificationCount(), before + 1);
    hud.SetSettings(nullptr);
}

// A village sub-zone heals on the step that reaches its count (every step with a count of 0):
// healed flag, its counter notification and a save; every step refreshes the HUD's counters; a
// changed character goes into the slot's data.
TEST_F(TkProgressionValuesTest, AHealedVillageZoneNotifiesAndSavesAndTheCharacterGoesToTheSlot)
{
    qCTkRootSettingsGo settings;
    settings.m_aVillageZoneHealSteps[1] = 2;
    settings.m_aVillageZoneHealSteps[2] = 0;
    Scene().SetRootSettings(&settings);
    qCTkHudSettingsGo hudSettings;
    hudSettings.m_aCounterNotifications[1].m_sText = "Zone 1"_qs;
    hudSettings.m_aCounterNotifications[2].m_sText = "Zone 2"_qs;
    qCTkHud& hud = Scene().GetHud();
    hud.SetSettings(&hudSettings);
    const u32 before = hud.GetQueuedNotificationCount();
    qCTkCollectibleSceneContext* collectibles = Scene().GetCollectibleSceneContext();
    ASSERT_NE(collectibles, nullptr);
    collectibles->AddMoney(7);
    {
        CLogCapture log;
        EXPECT_EQ(Progression().HealVillageZone(1), 1u);
        EXPECT_TRUE(log.Contains("Game: HUD refreshed for no level: hard currency 0 of 0, soft currency 7"))
            << "each step refreshes the counters: " << log.Text();
    }
    EXPECT_FALSE(Progression().IsVillageZoneHealed(1));
    EXPECT_FALSE(Scene().IsSaveRequested());
    EXPECT_EQ(Progression().HealVillageZone(1), 2u);
    EXPECT_TRUE(Progression().IsVillageZoneHealed(1));
    EXPECT_EQ(hud.GetQueuedNotificationCount(), before + 1);
    EXPECT_TRUE(Scene().IsSaveRequested());
    Progression().HealVillageZone(2);
    EXPECT_TRUE(Progression().IsVillageZoneHealed(2));
    EXPECT_EQ(hud.GetQueuedNotificationCount(), before + 2);
    hud.SetSettings(nullptr);
    Scene().SetRootSettings(nullptr);

    qCTkSavesSceneContext* saves = Scene().GetSavesSceneContext();
    ASSERT_NE(saves, nullptr);
    saves->SetCurrentSlot(1);
    Progression().SetCurrentCharacter(6);
    EXPECT_EQ(saves->GetSaveData(1)->m_oPlayerProgression.m_eCharacterType, 6u);
    EXPECT_EQ(saves->GetSaveData(1)->m_oPlayerProgression.m_ePlayerCharacter, 0u) << "the controlled one is not written";
    EXPECT_EQ(saves->GetSaveData(0)->m_oPlayerProgression.m_eCharacterType, 1u);
}
