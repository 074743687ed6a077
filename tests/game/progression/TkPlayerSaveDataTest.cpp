// Save slots: the progression record's stored form (its range checks and the lowest difficulty),
// the three slot files through the saves manager, a slot whose file cannot be read (kept until
// the overwrite is confirmed), the player profile that names the last slot, and the save menu's summaries.
#include "game/progression/TkPlayerSaveData.h"

#include "app/SettingsTestSupport.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkSaveMenuGs.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/SavesTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// The record written as a save image and read back into out.
bool RoundTrip(qCTkPlayerSaveData& in, qCTkPlayerSaveData& out)
{
    qCMemoryBinaryStream stream;
    if (!WriteSaveImage(&in, stream))
        return false;
    qCTVector<const qIMetaClass*> allowed;
    allowed.Append(qCTkPlayerProgressionData::GetStaticMetaClass());
    return LoadSaveImageSafely(&out, stream.m_Buffer.GetData(), stream.GetSize(), &allowed, nullptr, nullptr,
                               "test save") == SaveResult_Ok;
}

std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class TkSlotsTest : public SavesFolderFixture
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        SavesFolderFixture::SetUp();
        m_pRoot = static_cast<qCTkRootGs*>(qCTkRootGs::GetStaticMetaClass()->Allocate());
        ASSERT_TRUE(qCTkRootGs::GetStaticMetaClass()->Construct(m_pRoot));
        m_oGame.PushState(m_oTime, m_pRoot);
        m_pSaves = m_pRoot->GetScene().GetSavesSceneContext();
        ASSERT_NE(m_pSaves, nullptr);
    }
    void TearDown() override
    {
        m_oGame.PopAllStates(m_oTime);
        SavesFolderFixture::TearDown();
    }

    // A game played: the scene saves only then.
    void Play()
    {
        auto* play = new qCTkPlayGs();
        play->SetScene(&m_pRoot->GetScene());
        m_pRoot->PushChild(play);
        ASSERT_NE(m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()), nullptr);
    }
    void Drain()
    {
        while (m_pSaves->GetQueuedCount() > 0 || m_pSaves->GetCurrentRequest())
            m_pSaves->ProcessRequests();
    }
    // The scene's save, as a forced save request makes it.
    void SceneSave()
    {
        m_pRoot->GetScene().RequestSave(qCTkGameScene::SaveForced);
        m_pRoot->GetScene().PerformPendingSave();
        Drain();
    }

    qCTkGame m_oGame;
    qSTime m_oTime{0.02f, 1.0f};
    qCTkRootGs* m_pRoot = nullptr;
    qCTkSavesSceneContext* m_pSaves = nullptr;
};

int Count(const CLogCapture& log, const char* text)
{
    int count = 0;
    for (const auto& line : log.Lines())
        count += line.m_sText.find(text) != std::string::npos ? 1 : 0;
    return count;
}
} // namespace

// Tools reach both members through the class; the progression record takes a new value, the game
// save (which owns captured scene state) refuses one and keeps what it holds.
TEST(TkPlayerSaveData, BothMembersAreReflectedAndOnlyTheRecordIsAssignable)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCTkPlayerSaveData::GetStaticMetaClass();
    ASSERT_EQ(meta->GetAttributes().GetCount(), 2u);
    const qIMetaAttribute* record = meta->GetAttributes()[0];
    const qIMetaAttribute* save = meta->GetAttributes()[1];
    EXPECT_STREQ(record->GetName().GetData(), "m_oPlayerProgression");
    EXPECT_EQ(record->GetValueType(), qCTkPlayerProgressionData::GetStaticMetaClass());
    EXPECT_STREQ(save->GetName().GetData(), "m_oSceneSaveData");
    EXPECT_EQ(save->GetValueType(), qCGameSave::GetStaticMetaClass());

    qCTkPlayerSaveData data;
    qCVariant read;
    ASSERT_TRUE(save->GetValue(&data, read));
    EXPECT_EQ(read.GetValue(), &data.m_oSceneSaveData);

    qCTkPlayerProgressionData level9;
    level9.m_eCurrentLevel = 9;
    qCVariant value;
    ASSERT_TRUE(value.SetReferenceTo(level9));
    EXPECT_TRUE(record->SetValue(&data, value));
    EXPECT_EQ(data.m_oPlayerProgression.m_eCurrentLevel, 9u);

    data.m_oSceneSaveData.GetLevelPaths().Append(qSResourcePath());
    qCGameSave other;
    ASSERT_TRUE(value.SetReferenceTo(other));
    EXPECT_FALSE(save->SetValue(&data, value));
    EXPECT_EQ(data.m_oSceneSaveData.GetLevelPaths().GetCount(), 1u);
}

TEST(TkPlayerSaveData, TheRecordKeepsItsFieldsAndRefusesValuesOutOfRange)
{
    EnsureMetaStarted();
    qCTkPlayerSaveData in;
    qCTkPlayerProgressionData& r = in.m_oPlayerProgression;
    EXPECT_EQ(r.m_eDifficulty, 2u);
    EXPECT_EQ(r.m_eCharacterType, 1u);
    r.m_eCurrentLevel = 14;
    r.m_sCheckpointName = "SamplePlayerWalkway"_qs;
    r.m_eDifficulty = 0;
    r.m_eLowestDifficulty = 2;
    r.m_abUpgrades[18] = true;
    r.m_auLevelHealed[14] = 7;
    r.m_fCompletion = 0.5f;
    r.m_fProgressValue = 3725.9f;
    r.m_uMaxObjective = 12;
    qCTkPlayerSaveData out;
    ASSERT_TRUE(RoundTrip(in, out));
    const qCTkPlayerProgressionData& b = out.m_oPlayerProgression;
    EXPECT_EQ(b.m_eCurrentLevel, 14u);
    EXPECT_STREQ(b.m_sCheckpointName.CStr(), "SamplePlayerWalkway");
    EXPECT_EQ(b.m_eDifficulty, 0u);
    EXPECT_EQ(b.m_eLowestDifficulty, 0u) << "never above the difficulty";
    EXPECT_TRUE(b.m_abUpgrades[18]);
    EXPECT_EQ(b.m_auLevelHealed[14], 7u);
    EXPECT_EQ(b.m_fProgressValue, 3725.9f);
    EXPECT_EQ(b.m_uMaxObjective, 12u);

    const struct
    {
        u32 qCTkPlayerProgressionData::*m_pField;
        u32 m_uValue;
        const char* m_pMember;
    } bad[] = {
        {&qCTkPlayerProgressionData::m_eCurrentLevel, 22, "m_eCurrentLevel"},
        {&qCTkPlayerProgressionData::m_eDifficulty, 3, "m_eDifficulty"},
        {&qCTkPlayerProgressionData::m_uSprayColor, 5, "m_uSprayColor"},
        {&qCTkPlayerProgressionData::m_eCharacterType, 20, "m_eCharacterType"},
    };
    for (const auto& c : bad)
    {
        qCTkPlayerSaveData wrong;
        wrong.m_oPlayerProgression.*c.m_pField = c.m_uValue;
        qCTkPlayerSaveData back;
        CLogCapture log;
        EXPECT_FALSE(RoundTrip(wrong, back)) << c.m_pMember;
        EXPECT_TRUE(log.Contains(c.m_pMember)) << c.m_pMember;
    }
}

// The record's seven enumerations (level, travel level, the two difficulties, spray colour, the
// two character types) are its only signed words, in their order.
TEST(TkPlayerSaveData, TheRecordStoresItsEnumerationsAsSignedWords)
{
    EnsureMetaStarted();
    qCTkPlayerProgressionData r;
    r.m_eCurrentLevel = 14;
    r.m_eMaxTravelLevel = 13;
    r.m_eDifficulty = 1;
    r.m_eLowestDifficulty = 0;
    r.m_uSprayColor = 3;
    r.m_eCharacterType = 17;
    r.m_ePlayerCharacter = 16;
    const std::string text = SaveToText(r);
    std::string signedWords;
    for (size_t at = text.find("\ni|"); at != std::string::npos; at = text.find("\ni|", at + 1))
        signedWords += text.substr(text.find('=', at) + 1, text.find('\n', at + 1) - text.find('=', at) - 1) + " ";
    EXPECT_EQ(signedWords, "14 13 1 0 3 17 16 ") << text;
    qCTkPlayerProgressionData back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    EXPECT_EQ(back.m_eCharacterType, 17u);
    EXPECT_EQ(back.m_eMaxTravelLevel, 13u);
}

TEST_F(TkSlotsTest, SlotsAreWrittenToTheirFilesAndReadBack)
{
    EXPECT_STREQ(m_pSaves->GetSlotFileName(0).CStr(), "GameSave_1");
    EXPECT_STREQ(m_pSaves->GetSlotFileName(2).CStr(), "GameSave_3");
    m_pSaves->Reload();
    EXPECT_TRUE(m_pSaves->AreSlotsRead());
    for (u32 slot = 0; slot < 3; ++slot)
        EXPECT_FALSE(m_pSaves->IsSlotUsed(slot));

    m_pSaves->GetSaveData(2)->m_oPlayerProgression.m_eCurrentLevel = 5;
    m_pSaves->GetSaveData(2)->m_oPlayerProgression.m_sCheckpointName = "Gate"_qs;
    CLogCapture log;
    ASSERT_TRUE(m_pSaves->Save(SaveTarget_Slot, true, 2));
    while (m_pSaves->GetQueuedCount() > 0 || m_pSaves->GetCurrentRequest())
        m_pSaves->ProcessRequests();
    EXPECT_TRUE(std::filesystem::exists(File("GameSave_3.ob")));
    // The log names the file as the system writes it, to be copied as it stands.
    EXPECT_TRUE(log.Contains("Saves: slot 3 written to " + File("GameSave_3.ob"))) << log.Text();

    m_pSaves->GetSaveData(2)->Reset();
    m_pSaves->Reload();
    EXPECT_TRUE(m_pSaves->IsSlotUsed(2));
    EXPECT_FALSE(m_pSaves->IsSlotUsed(0));
    EXPECT_EQ(m_pSaves->GetSaveData(2)->m_oPlayerProgression.m_eCurrentLevel, 5u);
    EXPECT_STREQ(m_pSaves->GetSaveData(2)->m_oPlayerProgression.m_sCheckpointName.CStr(), "Gate");
}

// The menus' entry points: the settings profile's save queued (run at once by an idle manager); a
// full reload that writes both profiles back.
TEST_F(TkSlotsTest, SaveProfileNowAndReloadAllWriteTheProfiles)
{
    const auto settle = [this] {
        while (m_pSaves->GetQueuedCount() > 0 || m_pSaves->GetCurrentRequest())
            m_pSaves->ProcessRequests();
    };
    m_pSaves->SaveProfileNow();
    settle();
    EXPECT_EQ(m_pSaves->GetSettingsSaveCount(), 1u);
    EXPECT_TRUE(std::filesystem::exists(File("Settings.ob")));
    m_pSaves->ReloadAll();
    settle();
    EXPECT_TRUE(m_pSaves->AreSlotsRead());
    EXPECT_EQ(m_pSaves->GetSettingsSaveCount(), 2u);
    EXPECT_TRUE(std::filesystem::exists(File("PlayerProfile.ob")));
}

// The tutorials already shown go into the slot with the progression and come back from its file:
// a continued save shows none of them again, a slot without them and a new game clear the scene's.
TEST_F(TkSlotsTest, TheTutorialsShownTravelWithTheSlot)
{
    qCTkGameScene& scene = m_pRoot->GetScene();
    m_pSaves->Reload();
    scene.SetTutorialShown(0, true);
    scene.SetTutorialShown(2, true);
    m_pSaves->GetSaveData(1)->m_oPlayerProgression.Gather(scene);
    ASSERT_TRUE(m_pSaves->Save(SaveTarget_Slot, true, 1));
    while (m_pSaves->GetQueuedCount() > 0 || m_pSaves->GetCurrentRequest())
        m_pSaves->ProcessRequests();
    m_pSaves->GetSaveData(1)->Reset();
    m_pSaves->Reload();
    ASSERT_TRUE(m_pSaves->IsSlotUsed(1));
    for (u32 t = 0; t < 4; ++t)
        scene.SetTutorialShown(t, t == 3);
    m_pSaves->GetSaveData(1)->m_oPlayerProgression.Apply(scene);
    for (u32 t = 0; t < 4; ++t)
        EXPECT_EQ(scene.IsTutorialShown(t), t == 0 || t == 2) << t;
    m_pSaves->GetSaveData(0)->m_oPlayerProgression.Apply(scene);
    for (u32 t = 0; t < 4; ++t)
        EXPECT_FALSE(scene.IsTutorialShown(t)) << t;
    scene.SetTutorialShown(1, true);
    scene.ResetCurrentSlot();
    EXPECT_FALSE(scene.IsTutorialShown(1)) << "a new game shows them again";
}

// A second new game in the same run starts from nothing: the first game's upgrades, unlocks,
// shop marks and character are not carried into it, nor into the new slot's first save.
TEST_F(TkSlotsTest, ANewGameStartsTheProgressionAgain)
{
    qCTkGameScene& scene = m_pRoot->GetScene();
    qCTkProgressionSceneContext* progression = scene.GetProgressionSceneContext();
    ASSERT_NE(progression, nullptr);
    m_pSaves->Reload();
    progression->SetUpgrade(9, true);
    progression->MakeUpgradeAvailable(4);
    progression->ClearNewUpgrades();
    progression->SetAbilityUnlocked(1, true);
    progression->AcquireAbility(1, true);
    progression->UnlockVillageDistrict(2);
    progression->SetSprayColourUnlocked(3, true);
    progression->SetCurrentColour(3);
    progression->SetCurrentCharacter(2);
    progression->SetNpcUnlocked(6, true);
    progression->SetFirstFerrinEncountered();
    progression->SetHighestLevelVisited(7);
    progression->SetHighestValue(12);
    progression->AddToChallengeCounter(1, 4);
    *progression->GetPlayTimeCounter() = 300.0f;

    scene.ResetCurrentSlot();

    for (u32 u = 0; u < 19; ++u)
    {
        EXPECT_FALSE(progression->IsUpgradeAcquired(u)) << u;
        EXPECT_FALSE(progression->IsUpgradeAvailable(u)) << u;
        EXPECT_TRUE(progression->IsUpgradeEnabled(u)) << u << " is new again";
    }
    for (u32 a = 0; a < 5; ++a)
        EXPECT_FALSE(progression->IsAbilityAcquired(a)) << a;
    EXPECT_FALSE(progression->IsVillageDistrictUnlocked(2));
    EXPECT_TRUE(progression->IsSprayColourUnlocked(0));
    EXPECT_FALSE(progression->IsSprayColourUnlocked(3));
    EXPECT_EQ(progression->GetCurrentColour(), 0u);
    EXPECT_EQ(progression->GetCurrentCharacter(), 1u) << "a new game plays character type 1";
    EXPECT_FALSE(progression->IsNpcUnlocked(6));
    EXPECT_FALSE(progression->IsFirstFerrinEncountered());
    EXPECT_EQ(progression->GetHighestLevelVisited(), -1);
    EXPECT_EQ(progression->GetHighestValue(), 0u);
    EXPECT_EQ(progression->GetChallengeCounter(1), 0u);
    EXPECT_EQ(*progression->GetPlayTimeCounter(), 0.0f);

    qCTkPlayerProgressionData& record = m_pSaves->GetSaveData(m_pSaves->GetCurrentSlot())->m_oPlayerProgression;
    record.Gather(scene);
    EXPECT_FALSE(record.m_abUpgrades[9]);
    EXPECT_FALSE(record.m_abUpgradesAvailable[4]);
    EXPECT_TRUE(record.m_abUpgradesOffered[4]);
    EXPECT_FALSE(record.m_abDistrictsUnlocked[2]);
    EXPECT_EQ(record.m_uSprayColor, 0u);
    EXPECT_FALSE(record.m_bFirstFerrinEncountered);
    EXPECT_EQ(record.m_uMaxObjective, 0u);
    EXPECT_EQ(record.m_fProgressValue, 0.0f);
}

// The character played (type 1 at start, written into the slot at once when it changes) and the
// character controlled (0 at start) go to the record and back each under its own field.
TEST_F(TkSlotsTest, TheCharacterTypeAndThePlayerCharacterKeepTheirOwnFields)
{
    qCTkGameScene& scene = m_pRoot->GetScene();
    qCTkProgressionSceneContext* progression = scene.GetProgressionSceneContext();
    ASSERT_NE(progression, nullptr);
    m_pSaves->Reload();
    EXPECT_EQ(progression->GetCurrentCharacter(), 1u);
    EXPECT_EQ(progression->GetSelectedCharacter(), 0u);
    progression->PublishValues();
    const qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(&scene);
    ASSERT_NE(values, nullptr);
    ASSERT_NE(values->FindValue(0x15610729 + 1), nullptr);
    EXPECT_TRUE(values->FindValue(0x15610729 + 1)->m_oValue.GetBool()) << "\"Current Character : Tik Spectel Jouable\"";
    EXPECT_FALSE(values->FindValue(0x15610729)->m_oValue.GetBool());

    qCTkPlayerProgressionData& record = m_pSaves->GetSaveData(m_pSaves->GetCurrentSlot())->m_oPlayerProgression;
    record.Gather(scene);
    EXPECT_EQ(record.m_eCharacterType, 1u);
    EXPECT_EQ(record.m_ePlayerCharacter, 0u);
    progression->SetCurrentCharacter(3);
    EXPECT_EQ(record.m_eCharacterType, 3u) << "written at once";
    EXPECT_EQ(record.m_ePlayerCharacter, 0u);
    progression->SetSelectedCharacter(2);
    record.Gather(scene);
    EXPECT_EQ(record.m_eCharacterType, 3u);
    EXPECT_EQ(record.m_ePlayerCharacter, 2u);

    qCTkPlayerProgressionData other;
    other.m_eCharacterType = 2;
    other.m_ePlayerCharacter = 3;
    other.Apply(scene);
    EXPECT_EQ(progression->GetCurrentCharacter(), 2u);
    EXPECT_EQ(progression->GetSelectedCharacter(), 3u);
}

// The record's switches, flags and counters that only a saved game keeps go into the progression
// and come back from it: the fast-travel switch (the progression's blocked flag), the four misc
// flags, story flag B and the four misc counters.
TEST_F(TkSlotsTest, TheFlagsAndCountersKeptUnchangedGoThroughTheProgression)
{
    qCTkGameScene& scene = m_pRoot->GetScene();
    qCTkProgressionSceneContext* progression = scene.GetProgressionSceneContext();
    ASSERT_NE(progression, nullptr);
    m_pSaves->Reload();
    qCTkPlayerProgressionData loaded;
    loaded.m_bFastTravelAllowed = true;
    loaded.m_abMiscFlags[1] = loaded.m_abMiscFlags[3] = true;
    loaded.m_bStoryFlagB = true;
    const u32 counters[4] = {1, 20, 300, 4000};
    for (u32 i = 0; i < 4; ++i)
        loaded.m_auMiscCounters[i] = counters[i];
    loaded.Apply(scene);
    EXPECT_TRUE(progression->IsFastTravelBlocked());

    qCTkPlayerProgressionData saved;
    saved.Gather(scene);
    EXPECT_TRUE(saved.m_bFastTravelAllowed);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(saved.m_abMiscFlags[i], i == 1 || i == 3) << i;
        EXPECT_EQ(saved.m_auMiscCounters[i], counters[i]) << i;
    }
    EXPECT_TRUE(saved.m_bStoryFlagB);

    // A new game starts them again.
    progression->Reset();
    saved.Gather(scene);
    EXPECT_FALSE(saved.m_bFastTravelAllowed);
    EXPECT_FALSE(saved.m_abMiscFlags[1]);
    EXPECT_FALSE(saved.m_bStoryFlagB);
    EXPECT_EQ(saved.m_auMiscCounters[3], 0u);
}

// Continuing a second slot in the same run leaves nothing of the first: neither what its record
// sets only when true or only raises, nor what the record does not hold.
TEST_F(TkSlotsTest, ContinuingAnotherSlotKeepsNothingOfTheFirst)
{
    qCTkGameScene& scene = m_pRoot->GetScene();
    qCTkProgressionSceneContext* progression = scene.GetProgressionSceneContext();
    ASSERT_NE(progression, nullptr);
    m_pSaves->Reload();
    qCTkPlayerProgressionData& first = m_pSaves->GetSaveData(0)->m_oPlayerProgression;
    first.m_abAbilities[1] = true;
    first.m_abUpgrades[9] = first.m_abUpgradesAvailable[9] = true;
    first.m_abDistrictsUnlocked[2] = true;
    first.m_abPnjUnlocked[2] = true;
    first.m_bFirstFerrinEncountered = true;
    first.m_eMaxTravelLevel = 7;
    first.m_uMaxObjective = 12;
    first.m_eCharacterType = 3;
    first.m_ePlayerCharacter = 2;
    first.m_bFastTravelAllowed = true;

    // What the restore does once the level is there: the slot's record applied.
    scene.SelectSaveSlot(0);
    scene.ContinueFromSlot();
    first.Apply(scene);
    ASSERT_TRUE(progression->IsFirstFerrinEncountered());
    ASSERT_EQ(progression->GetHighestLevelVisited(), 7);
    ASSERT_TRUE(progression->IsFastTravelBlocked());
    // Kept by the run, not by the record.
    progression->SetCharacterUnlocked(2, true);
    progression->SetSprayColourUnlocked(3, true);

    scene.SelectSaveSlot(1);
    scene.ContinueFromSlot();
    m_pSaves->GetSaveData(1)->m_oPlayerProgression.Apply(scene);

    EXPECT_FALSE(progression->IsAbilityAcquired(1));
    EXPECT_FALSE(progression->IsUpgradeAcquired(9));
    EXPECT_FALSE(progression->IsUpgradeAvailable(9));
    EXPECT_FALSE(progression->IsVillageDistrictUnlocked(2));
    EXPECT_FALSE(progression->IsNpcUnlocked(6));
    EXPECT_FALSE(progression->IsFirstFerrinEncountered());
    EXPECT_EQ(progression->GetHighestLevelVisited(), 0) << "the second slot's own highest level";
    EXPECT_EQ(progression->GetHighestValue(), 0u);
    EXPECT_EQ(progression->GetCurrentCharacter(), 1u);
    EXPECT_EQ(progression->GetSelectedCharacter(), 0u);
    EXPECT_FALSE(progression->IsCharacterUnlocked(2));
    EXPECT_FALSE(progression->IsFastTravelBlocked());
    EXPECT_FALSE(progression->IsSprayColourUnlocked(3));
}

// The first Continue of a run: the HUD refreshed as the level was applied still read an empty
// purse; once the slot's record is applied (here past the restore's wait, with no player) the HUD
// shows the slot's coins.
TEST_F(TkSlotsTest, TheHudShowsTheContinuedSlotsCollectibles)
{
    qCTkGameScene& scene = m_pRoot->GetScene();
    m_pSaves->Reload();
    m_pSaves->GetSaveData(0)->m_oPlayerProgression.m_uMoney = 7;
    scene.SelectSaveSlot(0);
    scene.ContinueFromSlot();
    CLogCapture log;
    scene.Update(qSTime{qCTkGameScene::kRestoreWait + 1.0f, 10.0f});
    const auto& lines = log.Lines();
    const auto continued = std::find_if(lines.begin(), lines.end(), [](const CLogCapture::SLine& line) {
        return line.m_sText.find("Game: slot 1 continued at the level's start") != std::string::npos;
    });
    ASSERT_NE(continued, lines.end()) << log.Text();
    EXPECT_NE(std::find_if(continued, lines.end(),
                           [](const CLogCapture::SLine& line) {
                               return line.m_sText.find("Game: HUD refreshed for no level: hard currency 0 of 0, soft currency 7") !=
                                      std::string::npos;
                           }),
              lines.end())
        << log.Text();
}

TEST_F(TkSlotsTest, AnUnreadableSlotShowsEmptyAndIsKeptUntilTheOverwriteIsConfirmed)
{
    {
        std::ofstream broken(File("GameSave_1.ob"), std::ios::binary);
        broken << "not a save";
    }
    const std::string before = Contents(File("GameSave_1.ob"));
    CLogCapture log;
    m_pSaves->Reload();
    EXPECT_FALSE(m_pSaves->IsSlotUsed(0));
    EXPECT_TRUE(m_pSaves->IsSlotUnreadable(0));
    EXPECT_TRUE(log.Contains("Saves: slot 1 (")) << "names the file";
    EXPECT_TRUE(log.Contains("GameSave_1.ob) could not be read"));

    EXPECT_FALSE(m_pSaves->Save(SaveTarget_Slot, true, 0));
    EXPECT_TRUE(log.Contains("no overwrite was confirmed"));
    EXPECT_EQ(Contents(File("GameSave_1.ob")), before);

    m_pSaves->ConfirmOverwrite(0);
    ASSERT_TRUE(m_pSaves->Save(SaveTarget_Slot, true, 0));
    while (m_pSaves->GetQueuedCount() > 0 || m_pSaves->GetCurrentRequest())
        m_pSaves->ProcessRequests();
    EXPECT_NE(Contents(File("GameSave_1.ob")), before);
    m_pSaves->Reload();
    EXPECT_TRUE(m_pSaves->IsSlotUsed(0));
}

TEST(TkSaveMenu, SummariesShowTimeCompletionAndDifficulty)
{
    EnsureMetaStarted();
    const struct
    {
        f32 m_fSeconds;
        f32 m_fCompletion;
        u32 m_uDifficulty;
        const char* m_pHours;
        const char* m_pMinutes;
        const char* m_pCompletion;
        bool m_bDifficulty;
    } cases[] = {
        {3725.9f, 0.999f, 0, "1", "2", "99 %", true},
        {59.9f, 1.0f, 2, "0", "0", "100 %", true},
        {0.0f, 0.0f, 3, "0", "0", "0 %", false},
    };
    for (const auto& c : cases)
    {
        qCTkPlayerProgressionData record;
        record.m_fProgressValue = c.m_fSeconds;
        record.m_fCompletion = c.m_fCompletion;
        record.m_eDifficulty = c.m_uDifficulty;
        const qCTkSaveMenuGs::SSummary s = qCTkSaveMenuGs::Summarise(record, 1, nullptr);
        const std::string time(s.m_sTime.CStr());
        // "<hours> <unit> <minutes> <unit>"
        EXPECT_EQ(time.substr(0, time.find(' ')), c.m_pHours) << time;
        const size_t second = time.find(' ', time.find(' ') + 1) + 1;
        EXPECT_EQ(time.substr(second, time.find(' ', second) - second), c.m_pMinutes) << time;
        EXPECT_STREQ(s.m_sCompletion.CStr(), c.m_pCompletion);
        EXPECT_EQ(!s.m_sDifficulty.IsEmpty(), c.m_bDifficulty) << c.m_uDifficulty;
    }
}

TEST_F(TkSlotsTest, TheProfileKeepsTheLastSlotChosenAndABrokenOneIsNotWrittenOver)
{
    qCTkGameScene& scene = m_pRoot->GetScene();
    CLogCapture log;
    Play();
    scene.SelectSaveSlot(1);
    SceneSave();
    EXPECT_TRUE(std::filesystem::exists(File("PlayerProfile.ob"))) << log.Text();
    // Unchanged, it is not written again.
    SceneSave();
    EXPECT_EQ(Count(log, "Saves: GameSave_2 written"), 2) << log.Text();
    EXPECT_EQ(Count(log, "Saves: profile written to"), 1) << log.Text();

    m_pSaves->SetCurrentSlot(0);
    m_pSaves->Reload();
    EXPECT_EQ(m_pSaves->GetCurrentSlot(), 1u);
    EXPECT_TRUE(m_pSaves->IsSlotUsed(1));
    EXPECT_TRUE(log.Contains("PlayerProfile.ob, last slot 2"));

    // A slot number past the three reads as the first slot.
    m_pSaves->GetPlayerProfile()->SetLastSlot(7);
    SceneSave();
    m_pSaves->Reload();
    EXPECT_EQ(m_pSaves->GetCurrentSlot(), 0u);
    EXPECT_TRUE(log.Contains("names slot 8, outside the 3 slots"));

    // The file broken, its backup whole: the backup is read, and the log says so.
    {
        std::ofstream broken(File("PlayerProfile.ob"), std::ios::binary);
        broken << "not a profile";
    }
    log.Clear();
    m_pSaves->Reload();
    EXPECT_FALSE(m_pSaves->IsProfileUnreadable());
    EXPECT_TRUE(log.Contains("PlayerProfile.ob could not be read: its backup copy was read instead")) << log.Text();
    EXPECT_FALSE(log.Contains("profile read from")) << log.Text();

    // The file and its backup copy both broken.
    for (const char* name : {"PlayerProfile.ob", "PlayerProfile.BACKUP.ob"})
    {
        std::ofstream broken(File(name), std::ios::binary);
        broken << "not a profile";
    }
    const std::string before = Contents(File("PlayerProfile.ob"));
    m_pSaves->SetCurrentSlot(2);
    m_pSaves->Reload();
    EXPECT_TRUE(m_pSaves->IsProfileUnreadable());
    EXPECT_EQ(m_pSaves->GetCurrentSlot(), 2u) << "left as it was";
    EXPECT_TRUE(log.Contains("PlayerProfile.ob could not be read"));
    scene.SelectSaveSlot(0);
    SceneSave();
    EXPECT_EQ(Contents(File("PlayerProfile.ob")), before);
    EXPECT_TRUE(log.Contains("the profile is not written"));
}

// Slot files by index, one write for two requests of the same slot, and the reset of every player
// datum.
TEST_F(TkSlotsTest, SlotNamesOneWriteForTwoRequestsAndTheReset)
{
    EXPECT_STREQ(m_pSaves->GetSlotFileName(0).CStr(), "GameSave_1");
    EXPECT_STREQ(m_pSaves->GetSlotFileName(2).CStr(), "GameSave_3");
    qCTkGameScene& scene = m_pRoot->GetScene();
    Play();
    scene.SelectSaveSlot(0);
    CLogCapture log;
    // Two reasons in one frame: the scene performs one save.
    scene.RequestSave(qCTkGameScene::SaveCollectibles);
    scene.RequestSave(qCTkGameScene::SaveForced);
    scene.PerformPendingSave();
    EXPECT_FALSE(scene.IsSaveRequested());
    while (m_pSaves->GetQueuedCount() > 0 || m_pSaves->GetCurrentRequest())
        m_pSaves->ProcessRequests();
    int written = 0;
    for (const auto& line : log.Lines())
        written += line.m_sText.find("Saves: GameSave_1 written") != std::string::npos ? 1 : 0;
    EXPECT_EQ(written, 1) << log.Text();

    qCTkPlayerProgressionData& record = m_pSaves->GetSaveData(1)->m_oPlayerProgression;
    record.m_eCurrentLevel = 7;
    record.m_eDifficulty = 0;
    qCTkPlayerProfile* profile = m_pSaves->GetPlayerProfile();
    profile->m_oAchievements.Unlock(2);
    profile->m_auProfileWords[1] = 4;
    m_pSaves->GetSettingsProfile().m_bVibration = false;
    scene.ResetSaveSlots();
    EXPECT_EQ(record.m_eCurrentLevel, 0u);
    EXPECT_EQ(record.m_eDifficulty, 2u);
    EXPECT_FALSE(profile->m_oAchievements.IsReached(2));
    EXPECT_EQ(profile->m_uLastSlot, 0u);
    EXPECT_EQ(profile->m_auProfileWords[1], 0u);
    EXPECT_TRUE(m_pSaves->GetSettingsProfile().m_bVibration);
}

// Each mode writes its own record: 0 the player profile, 1 the settings profile, 2 a slot.
TEST_F(TkSlotsTest, EachSaveModeWritesItsOwnRecord)
{
    struct SCase
    {
        u32 m_uMode;
        i32 m_iSlot;
        const char* m_pWritten;
    };
    const SCase cases[] = {
        {0, -1, "Saves: profile written to"},
        {1, -1, "Settings: profile written to"},
        {2, 2, "Saves: GameSave_3 written"},
        {2, -1, "Saves: GameSave_1 written"},
    };
    const char* const all[] = {"Saves: profile written to", "Settings: profile written to", "Saves: GameSave_1 written",
                               "Saves: GameSave_2 written", "Saves: GameSave_3 written"};
    Drain();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pWritten);
        CLogCapture log;
        EXPECT_TRUE(m_pSaves->Save(c.m_uMode, true, c.m_iSlot));
        Drain();
        for (const char* text : all)
            EXPECT_EQ(Count(log, text), text == std::string(c.m_pWritten) ? 1 : 0) << text << "\n" << log.Text();
    }
    CLogCapture log;
    EXPECT_FALSE(m_pSaves->Save(3, true, -1));
    Drain();
    for (const char* text : all)
        EXPECT_EQ(Count(log, text), 0) << text;
}

// The scene saves the game being played only, not a slot chosen in the menus; the slot is written
// first and the changed player profile after it, and only when the slot's write was not refused.
TEST_F(TkSlotsTest, TheSceneSavesOnlyAGamePlayedAndThenAChangedProfile)
{
    qCTkGameScene& scene = m_pRoot->GetScene();
    Drain();
    CLogCapture log;
    scene.SelectSaveSlot(1);
    SceneSave();
    EXPECT_FALSE(scene.IsSaveRequested()) << "dropped, not kept for later";
    EXPECT_FLOAT_EQ(scene.GetCheckpointCooldownLeft(), 20.0f);
    EXPECT_EQ(Count(log, "Saves: GameSave_2 written"), 0) << log.Text();
    EXPECT_EQ(Count(log, "Saves: profile written to"), 0) << log.Text();

    Play();
    scene.SelectSaveSlot(1);
    log.Clear();
    SceneSave();
    EXPECT_EQ(Count(log, "Saves: GameSave_2 written"), 1) << log.Text();
    EXPECT_EQ(Count(log, "Saves: profile written to"), 1) << log.Text();
    EXPECT_LT(log.Text().find("Saves: GameSave_2 written"), log.Text().find("Saves: profile written to"));

    // A slot that could not be read is not written, and the changed profile waits with it.
    for (const char* name : {"GameSave_1.ob", "GameSave_1.BACKUP.ob"})
    {
        std::ofstream broken(File(name), std::ios::binary);
        broken << "not a save";
    }
    m_pSaves->Reload();
    ASSERT_TRUE(m_pSaves->IsSlotUnreadable(0));
    scene.SelectSaveSlot(0);
    ASSERT_TRUE(m_pSaves->GetPlayerProfile()->m_bChanged);
    log.Clear();
    SceneSave();
    EXPECT_TRUE(log.Contains("slot 1 is not written")) << log.Text();
    EXPECT_EQ(Count(log, "Saves: profile written to"), 0) << log.Text();
    EXPECT_TRUE(m_pSaves->GetPlayerProfile()->m_bChanged);
}

// Choosing a slot reads its file again: a game changed in memory since gives way to the one the
// file holds. A profile read selects the slot it names again (the profile marked to be written with
// the next slot save), without counting as the player's choice.
TEST_F(TkSlotsTest, SelectingASlotReadsItsFileAndAProfileReadSelectsItsSlotAgain)
{
    qCTkGameScene& scene = m_pRoot->GetScene();
    m_pSaves->Reload();
    m_pSaves->GetSaveData(1)->m_oPlayerProgression.m_uMoney = 5;
    ASSERT_TRUE(m_pSaves->Save(SaveTarget_Slot, true, 1));
    qCTkPlayerProfile* profile = m_pSaves->GetPlayerProfile();
    ASSERT_NE(profile, nullptr);
    profile->SetLastSlot(1);
    ASSERT_TRUE(m_pSaves->Save(SaveTarget_Profile, true, -1));
    Drain();
    m_pSaves->GetSaveData(1)->m_oPlayerProgression.m_uMoney = 9;

    scene.SelectSaveSlot(1);
    EXPECT_EQ(m_pSaves->GetSaveData(1)->m_oPlayerProgression.m_uMoney, 5u) << "the file's game";
    EXPECT_TRUE(m_pSaves->IsSlotUsed(1));

    m_pSaves->SetCurrentSlot(0);
    scene.DeselectSaveSlot();
    m_pSaves->Reload();
    EXPECT_EQ(m_pSaves->GetCurrentSlot(), 1u);
    EXPECT_EQ(profile->m_uLastSlot, 1u);
    EXPECT_TRUE(profile->m_bChanged) << "selected again after the read";
    EXPECT_FALSE(scene.IsSaveSlotSelected());
}
