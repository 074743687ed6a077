// The game's settings objects through the object binary format: the root settings, the in-game
// settings and the player's settings profile round-trip, refuse bad values and check themselves.
#include "game/core/TkGame.h"
#include "game/core/TkInGameSettingsGo.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/progression/TkSettingsProfile.h"

#include "game_framework/CheckReport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

namespace
{
class TkSettingsObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }
};

u32 ErrorCount(const qCCheckReport& report)
{
    return report.GetCount(2);
}
} // namespace

TEST_F(TkSettingsObjectsTest, RootSettingsRoundTripAndCheckTheirWeights)
{
    qCTkRootSettingsGo settings;
    settings.GetLevel(0).m_oLevelRef.Set("Levels"_qs, "Game\\Sample_Player.level.ot"_qs);
    settings.GetLevel(0).m_bCanBeLoaded = true;
    settings.GetLevel(21).m_iCurrencyMax = 7;
    settings.m_uMaxHp = 9;
    settings.m_aMaxInventoryObjectsUpgrades[3] = 21;
    settings.m_fQuestHintInterval = 2.5f;
    qCTkLoadingLevelItemDesc item;
    item.m_sLevelPath.Set("Levels"_qs, "A.level.ot"_qs);
    item.m_rLoadingPic.Set("Textures"_qs, "A.png"_qs);
    settings.m_vLoadingLevels.Append(item);
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&settings, bytes));

    qCTkRootSettingsGo read;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, bytes));
    EXPECT_EQ(read.GetLevel(0).m_oLevelRef, settings.GetLevel(0).m_oLevelRef);
    EXPECT_TRUE(read.GetLevel(0).m_bCanBeLoaded);
    EXPECT_EQ(read.GetLevel(21).m_iCurrencyMax, 7);
    EXPECT_EQ(read.m_uMaxHp, 9u);
    EXPECT_EQ(read.m_aMaxInventoryObjectsUpgrades[3], 21u);
    EXPECT_EQ(read.m_aMaxTankLevelUpgrades[0], 150u);
    EXPECT_FLOAT_EQ(read.m_fQuestHintInterval, 2.5f);
    ASSERT_EQ(read.m_vLoadingLevels.GetCount(), 1u);
    const qCResourceRef key("Levels"_qs, "A.level.ot"_qs);
    EXPECT_EQ(read.FindLoadingPicture(&key).GetName(), "A.png"_qs);
    EXPECT_TRUE(read.FindLoadingPicture(nullptr).IsEmpty());

    // A cut file fails to load.
    bytes.Resize(bytes.GetCount() / 2);
    qCTkRootSettingsGo cut;
    CLogCapture log;
    EXPECT_FALSE(LoadObjectFromBinaryBuffer(&cut, bytes));

    // The default weights add up to exactly 1 in that order; 0.3, 0.3, 0.3, 0.1, 0.1, 0.1 do not.
    qCCheckReport report;
    settings.Check(0, report);
    EXPECT_EQ(ErrorCount(report), 0u);
    settings.m_fCompletionWeightCollectibles = 0.3f;
    settings.m_fCompletionWeightDistricts = 0.1f;
    settings.Check(0, report);
    ASSERT_EQ(ErrorCount(report), 1u);
    EXPECT_NE(std::string(report.GetEntry(0)->m_sMessage.CStr()).find("Total completion sum up to 12"),
              std::string::npos);
}

TEST_F(TkSettingsObjectsTest, InGameSettingsKeepTheirPointersAndDelay)
{
    qCTkInGameSettingsGo settings;
    EXPECT_EQ(settings.GetCharacterPointers().size(), 20u);
    EXPECT_EQ(settings.GetColourPointers().size(), 9u);
    EXPECT_FLOAT_EQ(settings.GetRespawnDelay(), 3.0f);
    settings.GetCharacterPointers()[3]->SetPath("Player Settings"_qs);
    while (settings.GetCharacterPointers().size() < 25)
        settings.GetCharacterPointers().push_back(std::make_unique<qCTkInGameSettingsGo::Pointer>(&settings, 3));
    settings.m_fRespawnDelay = 1.5f;
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&settings, bytes));
    qCTkInGameSettingsGo read;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, bytes));
    EXPECT_EQ(read.GetCharacterPointers().size(), 25u);
    EXPECT_EQ(read.GetCharacterPointers()[3]->GetPath(), "Player Settings"_qs);
    EXPECT_FLOAT_EQ(read.GetRespawnDelay(), 1.5f);
    EXPECT_EQ(read.GetCharacterSettings(3), nullptr) << "unbound";
    EXPECT_EQ(read.GetCharacterSettings(99), nullptr);
}

TEST_F(TkSettingsObjectsTest, TheSettingsProfileRoundTripsRefusesBadMembersAndApplies)
{
    qCTkSettingsProfile profile;
    EXPECT_EQ(profile.m_auKeys[0], u32(qSInputKeyCode::Space));
    EXPECT_EQ(profile.m_auSecondaryKeys[14], u32(qSInputKeyCode::MouseLeft));
    profile.m_uTextLanguage = 1;
    profile.m_bInvertY = true;
    profile.m_fMouseSensitivity = 0.25f;
    profile.m_fVibrationStrength = 0.5f;
    profile.m_auKeys[0] = qSInputKeyCode::Return;
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&profile, bytes));
    qCTkSettingsProfile read;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, bytes));
    EXPECT_EQ(read.m_uTextLanguage, 1u);
    EXPECT_TRUE(read.m_bInvertY);
    EXPECT_FLOAT_EQ(read.m_fMouseSensitivity, 0.25f);
    EXPECT_FLOAT_EQ(read.m_fVibrationStrength, 0.5f);
    EXPECT_EQ(read.m_auKeys[0], u32(qSInputKeyCode::Return));

    qCTkGame game;
    read.Apply(game);
    EXPECT_TRUE(game.m_bInvertRotationY);
    EXPECT_FLOAT_EQ(game.m_fMouseSensitivity, 0.25f);

    // Out of range: the language 34 and a strength of 2 are refused, the members keep their values.
    qCTkSettingsProfile bad;
    bad.m_uTextLanguage = 34;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&bad, bytes));
    qCTkSettingsProfile target;
    CLogCapture log;
    EXPECT_FALSE(LoadObjectFromBinaryBuffer(&target, bytes));
    EXPECT_EQ(target.m_uTextLanguage, qCTkSettingsProfile::kNoLanguage);
    bad.m_uTextLanguage = 0;
    bad.m_fVibrationStrength = 2.0f;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&bad, bytes));
    EXPECT_FALSE(LoadObjectFromBinaryBuffer(&target, bytes));
    EXPECT_FLOAT_EQ(target.m_fVibrationStrength, 1.0f);
}
