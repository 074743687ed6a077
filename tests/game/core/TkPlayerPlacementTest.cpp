// Placing the player at game start by the level it came from: the per-level point, the Sprint
// point once Sprint is acquired, no move without a previous level, a player that registers late,
// and the stored points of older and longer data.
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkPlayerPlacement.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using qCPlacement = qCTkTpPlayerOnStartDependingOnPreviousLevel;

// A quarter turn about the up axis: the forward axis (0, 0, 1) turns to (1, 0, 0).
const qCQuaternion kQuarterTurn(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));

class TkPlayerPlacementTest : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        for (u32 level : {0u, 9u})
            m_oSettings.GetLevel(level).m_oLevelRef.Set("Levels"_qs, "Game\\Somewhere.level.ot"_qs);
        Scene().SetRootSettings(&m_oSettings);
        m_pRecord = Scene().GetLevelSet().CreateEmptyLevel();
        m_pFrom9 = AddPoint("Spawn_From_9", qCVec3(3.0f, 0.5f, 7.0f), kQuarterTurn);
        m_pSprint = AddPoint("Spawn_Sprint", qCVec3(-4.0f, 0.0f, 1.0f), qCQuaternion());
        m_pPlacement = new qCPlacement();
        m_pPlacement->m_aSpawnPoints[9].SetPath("level:Spawn_From_9"_qs);
        m_pPlacement->m_oSprintSpawnPoint.SetPath("level:Spawn_Sprint"_qs);
        m_pRecord->m_oLevel.AddGameObject(m_pPlacement);
        Push();
    }
    void TearDown() override
    {
        m_pPlayer.reset();
        Scene().SetRootSettings(nullptr);
        TkRootStateFixture::TearDown();
    }
    qCDummyGo* AddPoint(const char* name, const qCVec3& position, const qCQuaternion& rotation)
    {
        auto* point = new qCDummyGo();
        point->SetName(qCTStringRef<qChar>(name));
        point->SetPosition(position);
        point->SetRotation(rotation);
        m_pRecord->m_oLevel.AddGameObject(point);
        return point;
    }
    // Current level 0, entered from `from` (22: none).
    void ComeFrom(u32 from)
    {
        if (from != qCTkGameScene::kNoLevel)
            Scene().RequestLevel(from);
        Scene().RequestLevel(0);
        ASSERT_EQ(Scene().GetPreviousLevel(), from);
    }
    qCEntity& MakePlayer(bool registered = true)
    {
        TkName(m_oPlayerSettings, "player");
        m_pPlayer = std::make_unique<SPlayer>(Scene(), m_oPlayerSettings);
        if (registered)
            Scene().RegisterPlayer(m_pPlayer->Controller());
        return m_pPlayer->m_oEntity;
    }

    struct SPlayer
    {
        SPlayer(qCGameScene& scene, qIEntityCpntSettings& settings) : m_oEntity(&scene)
        {
            qCTVector<qIEntityCpntSettings*> list;
            list.Append(&settings);
            m_oEntity.SetSceneHost(&m_oHost);
            m_oEntity.Build(list);
            m_oEntity.EnterScene();
            m_oEntity.SetPosition(kStart, "test");
        }
        ~SPlayer() { m_oEntity.LeaveScene(); }
        qCTkEntityCpntCharacterController* Controller()
        {
            return static_cast<qCTkEntityCpntCharacterController*>(
                m_oEntity.FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
        }
        CTkPlayerHost m_oHost;
        qCEntity m_oEntity;
    };
    static constexpr qCVec3 kStart{10.0f, 10.0f, 10.0f};

    qCTkRootSettingsGo m_oSettings;
    qCTkEntityCpntCharacterControllerSettings m_oPlayerSettings;
    std::unique_ptr<SPlayer> m_pPlayer;
    qCLevelRecord* m_pRecord = nullptr;
    qCPlacement* m_pPlacement = nullptr;
    qCDummyGo* m_pFrom9 = nullptr;
    qCDummyGo* m_pSprint = nullptr;
};
} // namespace

TEST_F(TkPlayerPlacementTest, ThePointOfThePreviousLevelPlacesThePlayer)
{
    ASSERT_EQ(m_pPlacement->m_aSpawnPoints[9].GetTarget(), m_pFrom9) << "bound on entering the scene";
    qCEntity& player = MakePlayer();

    // No previous level: the player stays.
    ComeFrom(qCTkGameScene::kNoLevel);
    m_pPlacement->OnGameStart();
    EXPECT_EQ(player.GetPosition(), kStart);

    ComeFrom(9);
    CLogCapture log;
    m_pPlacement->OnGameStart();
    EXPECT_EQ(player.GetPosition(), qCVec3(3.0f, 0.5f, 7.0f));
    EXPECT_EQ(Scene().GetRespawnPosition(), qCVec3(3.0f, 0.5f, 7.0f)) << "the respawn point too";
    const qCVec3 forward = player.GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(forward.m_fX, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.m_fZ, 0.0f, 1e-5f);
    EXPECT_TRUE(log.Contains({"Game: level 0 entered from level 9, player placed at Spawn_From_9", "3.00"}));

    // Sprint acquired: the Sprint point wins whatever the previous level.
    Scene().GetProgressionSceneContext()->AcquireAbility(2, true);
    m_pPlacement->OnGameStart();
    EXPECT_EQ(player.GetPosition(), qCVec3(-4.0f, 0.0f, 1.0f));
}

TEST_F(TkPlayerPlacementTest, APlayerRegisteringAfterTheStartIsPlacedOnce)
{
    ComeFrom(9);
    const u32 listeners = Scene().GetPlayerRegisteredListeners().GetCount();
    m_pPlacement->OnGameStart();
    m_pPlacement->OnGameStart();
    EXPECT_EQ(Scene().GetPlayerRegisteredListeners().GetCount(), listeners + 1) << "one listener waits";
    EXPECT_TRUE(m_pPlacement->IsWaitingForPlayer());

    qCEntity& player = MakePlayer();
    EXPECT_EQ(player.GetPosition(), qCVec3(3.0f, 0.5f, 7.0f));
    EXPECT_EQ(Scene().GetPlayerRegisteredListeners().GetCount(), listeners) << "the listener left";
    EXPECT_FALSE(m_pPlacement->IsWaitingForPlayer());
}

namespace
{
// The position of the stored array's length among the records (their count when there is none).
size_t FindArrayLength(const CRecords& records)
{
    size_t at = 0;
    while (at < records.size() && records[at].m_sLabel != "Array.Length")
        ++at;
    return at;
}
} // namespace

TEST_F(TkPlayerPlacementTest, StoredPointsOfOlderAndLongerData)
{
    qCPlacement stored;
    stored.m_aSpawnPoints[21].SetPath("level:Last"_qs);
    stored.m_oSprintSpawnPoint.SetPath("level:Sprint"_qs);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&stored, "Root"));

    // Version 1.0: no Sprint point (its i32 version and path are the last two records).
    CRecords old(records.begin(), records.end() - 2);
    CRecordingLoader oldLoader(old);
    oldLoader.m_FileVersions[qCPlacement::kTypeId] = {1, 0};
    qCPlacement fromOld;
    ASSERT_TRUE(oldLoader.SerializeRoot(&fromOld, "Root"));
    EXPECT_EQ(fromOld.m_aSpawnPoints[21].GetPath(), qCTString<qChar>("level:Last"));
    EXPECT_TRUE(fromOld.m_oSprintSpawnPoint.IsUnset());

    // 25 stored points: the first 22 are kept, the rest read and dropped, the Sprint point still read.
    CRecords longer = records;
    const size_t length = FindArrayLength(longer);
    ASSERT_LT(length, longer.size());
    longer[length].m_uValue = 25;
    CRecords extra(longer.end() - 4, longer.end() - 2); // one pointer: its version and its path
    for (int i = 0; i < 3; ++i)
        longer.insert(longer.end() - 2, extra.begin(), extra.end());
    CRecordingLoader longLoader(longer);
    qCPlacement fromLonger;
    ASSERT_TRUE(longLoader.SerializeRoot(&fromLonger, "Root"));
    EXPECT_EQ(fromLonger.m_aSpawnPoints[21].GetPath(), qCTString<qChar>("level:Last"));
    EXPECT_EQ(fromLonger.m_oSprintSpawnPoint.GetPath(), qCTString<qChar>("level:Sprint"));
}

// The per-level points are plain pointers pointed at the object (class: any game object); the
// Sprint point is bound to it as a pointer to a dummy. Points missing from shorter data are
// emptied and stay bound.
TEST_F(TkPlayerPlacementTest, SpawnPointsAreBoundWithoutReinitialisingAndShorterDataEmptiesTheRest)
{
    qCPlacement stored;
    const qIGoPtrOwner* owner = &stored;
    for (const qIGoPtr* point : {&stored.m_aSpawnPoints[0], &stored.m_aSpawnPoints[21]})
    {
        EXPECT_EQ(point->GetOwner(), owner);
        EXPECT_EQ(point->GetTargetClass(), qCGameObject::GetStaticMetaClass());
    }
    EXPECT_EQ(stored.m_oSprintSpawnPoint.GetOwner(), owner);
    EXPECT_EQ(stored.m_oSprintSpawnPoint.GetTargetClass(), qCDummyGo::GetStaticMetaClass());
    stored.m_aSpawnPoints[19].SetPath("level:Nineteen"_qs);
    qCTString<qChar> label;
    stored.m_aSpawnPoints[19].GetLabel(label);
    EXPECT_STREQ(label.CStr(), "level:Nineteen(qCGameObject)");

    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&stored, "Root"));
    // 20 stored points: elements 20 and 21 (version and path each) go before the Sprint point.
    const size_t length = FindArrayLength(records);
    ASSERT_LT(length, records.size());
    records[length].m_uValue = 20;
    records.erase(records.end() - 6, records.end() - 2);
    CRecordingLoader loader(records);
    qCPlacement shorter;
    shorter.m_aSpawnPoints[20].SetPath("level:Old20"_qs);
    shorter.m_aSpawnPoints[21].SetPath("level:Old21"_qs);
    ASSERT_TRUE(loader.SerializeRoot(&shorter, "Root"));
    EXPECT_EQ(shorter.m_aSpawnPoints[19].GetPath(), qCTString<qChar>("level:Nineteen"));
    for (u32 i : {20u, 21u})
    {
        EXPECT_TRUE(shorter.m_aSpawnPoints[i].GetPath().IsEmpty()) << i;
        EXPECT_EQ(shorter.m_aSpawnPoints[i].GetOwner(), static_cast<const qIGoPtrOwner*>(&shorter)) << i;
    }
}

// The player's controller registers with the game scene while it is active, so that a level
// joining later finds the player to place.
class CPointDrawing : public qCImRenderer
{
public:
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& params) override
    {
        m_vLines.push_back({a, b});
        m_vColours.push_back(params.m_oColor);
    }
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32 headSize, const qSImDrawParams&) override
    {
        m_vArrows.push_back({from, to});
        m_vHeads.push_back(headSize);
    }
    std::vector<std::pair<qCVec3, qCVec3>> m_vLines, m_vArrows;
    std::vector<qCColor> m_vColours;
    std::vector<f32> m_vHeads;
};

// Each bound point: a magenta line 100 up and an arrow along its forward axis, whatever the view
// asks for; the flag alone turns the drawing off.
TEST_F(TkPlayerPlacementTest, EachBoundPointDrawsItsUpLineAndForwardArrow)
{
    CPointDrawing drawing;
    m_pPlacement->DebugDraw(&drawing, qSGoDebugDrawParams());
    ASSERT_EQ(drawing.m_vLines.size(), 2u) << "point 9, then the Sprint point";
    ASSERT_EQ(drawing.m_vArrows.size(), 2u);
    EXPECT_EQ(drawing.m_vLines[0].first, qCVec3(3.0f, 0.5f, 7.0f));
    EXPECT_EQ(drawing.m_vLines[0].second, qCVec3(3.0f, 100.5f, 7.0f));
    EXPECT_EQ(drawing.m_vColours[0], qCColor(1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_NEAR(drawing.m_vArrows[0].second.m_fX, 4.0f, 1e-5f);
    EXPECT_NEAR(drawing.m_vArrows[0].second.m_fY, 0.5f, 1e-5f);
    EXPECT_NEAR(drawing.m_vArrows[0].second.m_fZ, 7.0f, 1e-5f);
    EXPECT_FLOAT_EQ(drawing.m_vHeads[0], 0.3f);
    EXPECT_EQ(drawing.m_vArrows[1].second, qCVec3(-4.0f, 0.0f, 2.0f));
    m_pPlacement->m_bDebugDraw = false;
    CPointDrawing none;
    m_pPlacement->DebugDraw(&none, qSGoDebugDrawParams());
    EXPECT_TRUE(none.m_vLines.empty());
}

TEST_F(TkPlayerPlacementTest, AnActiveControllerIsTheScenesPlayer)
{
    MakePlayer(false);
    qCTkEntityCpntCharacterController* controller = m_pPlayer->Controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(Scene().GetPlayer(), nullptr);
    controller->Activate();
    EXPECT_EQ(Scene().GetPlayer(), controller);
    controller->Deactivate();
    EXPECT_EQ(Scene().GetPlayer(), nullptr);
}
