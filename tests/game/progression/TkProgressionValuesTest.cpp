// The progression context's values: maxima by acquired upgrades (0 without root settings), the
// upgrades' side effects and achievement, the all-upgrades flags, the character published once
// per change, the highest level visited, and the completion's six weighted parts.
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkProgressionContexts.h"

#include <gtest/gtest.h>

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

    // Upgrade 0 alone gives element 1, and opens upgrade 3.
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
