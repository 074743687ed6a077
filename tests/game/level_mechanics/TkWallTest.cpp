// The brick wall in a running scene: the grid walk and its offsets, the seeded jitter and spawner
// choice, the broken threshold, clearing on deactivation, missing spawners, and the stored layouts.
#include "entity/SpawnerSceneTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "game/level_mechanics/TkWall.h"
#include "game/player/TkPlayerTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds a wall entity with three brick spawners in a running scene and observes it from outside:
// through the values it sends for each brick, the entities its spawners hold, and the journal it
// activates when broken. A test calls AddWall, adjusts the returned settings, then calls
// StartWall, which spawns the entity and attaches the value logs, and only then activates the
// wall. Activation builds the whole grid and deactivation clears it, so the same wall can be built
// again with other settings. The stored layouts and the cell count are tested without a scene.
class TkWallTest : public SpawnerScene
{
protected:
    // A wall entity with three brick spawners of the "Brick" entity (unless one is left out) and
    // a "broken" journal as its broken target.
    qCTkEntityCpntWallSettings* AddWall(bool allSpawners = true)
    {
        auto* brick = new qCEntitySettingsGo;
        brick->SetName("Brick"_qs);
        // The pool size doesn't cap the bricks: the grid test holds 24 at once.
        brick->m_uPoolSize = 4;
        brick->GetSettings().AddCpntSettings(new CJournalCpntSettings("brick"));
        Add(brick);
        m_pWallSpawner = new qCEntitySpawnerGo;
        m_pWallSpawner->SetName("Wall"_qs);
        m_pWall = new qCTkEntityCpntWallSettings;
        TkName(*m_pWall, "wall");
        TkPick(m_pWall->m_oBrokenTarget, "broken");
        m_pWallSpawner->GetSettings().AddCpntSettings(m_pWall);
        m_pWallSpawner->GetSettings().AddCpntSettings(new CJournalCpntSettings("broken"));
        for (u32 i = 0; i < 3; ++i)
        {
            const std::string name = "spawner" + std::to_string(i);
            // Leaving one out means leaving its pick empty. The component "spawner1" is still
            // added below, so what the wall lacks is the reference.
            if (allSpawners || i != 1)
                TkPick(m_pWall->m_aoBrickSpawners[i], name.c_str());
            auto* spawner = new qCEntityCpntEntitySpawnerSettings;
            TkName(*spawner, name.c_str());
            spawner->m_bAutoDeactivate = true;
            spawner->m_oEntitySettingsGo.SetPath("level:Brick"_qs);
            m_pWallSpawner->GetSettings().AddCpntSettings(spawner);
        }
        return m_pWall;
    }
    void StartWall()
    {
        Add(m_pWallSpawner);
        Start();
        ASSERT_NE(m_pWallSpawner->GetEntity(), nullptr);
        // The listeners sit on the live component, so they can be attached only once the entity
        // exists, and they must be there before the wall is activated or the bricks' values go
        // unrecorded.
        Listen(qCTkEntityCpntWall::kBrickOffsetValueId, m_oOffsets);
        Listen(qCTkEntityCpntWall::kBrickDirectionValueId, m_oDirections);
    }
    void Listen(u32 valueId, CTkValueLog& log)
    {
        Wall()->GetValueListeners(valueId)->Append(qCEntityValueListener::FromMember<&CTkValueLog::OnArg>(&log));
    }
    qCTkEntityCpntWall* Wall() const
    {
        return static_cast<qCTkEntityCpntWall*>(
            m_pWallSpawner->GetEntity()->FindCpnt(qCTkEntityCpntWall::GetStaticMetaClass()));
    }
    // Finds the spawner by name and not through the wall's picks, so it also works for the one
    // that AddWall left out.
    qCEntityCpntEntitySpawner* Spawner(u32 i) const
    {
        const std::string name = "spawner" + std::to_string(i);
        const u32 id = qCHashId(qCTStringRef<qChar>(name.c_str())).GetId();
        return static_cast<qCEntityCpntEntitySpawner*>(m_pWallSpawner->GetEntity()->FindCpntByName(&id));
    }
    // How many bricks each spawner holds, as "a b c".
    std::string Held() const
    {
        return std::to_string(Spawner(0)->m_vpSpawnedEntities.GetCount()) + " " +
               std::to_string(Spawner(1)->m_vpSpawnedEntities.GetCount()) + " " +
               std::to_string(Spawner(2)->m_vpSpawnedEntities.GetCount());
    }
    u32 HeldTotal() const
    {
        u32 total = 0;
        for (u32 i = 0; i < 3; ++i)
            total += Spawner(i)->m_vpSpawnedEntities.GetCount();
        return total;
    }
    bool Broken() const
    {
        const u32 id = qCHashId("broken"_qs).GetId();
        return m_pWallSpawner->GetEntity()->FindCpntByName(&id)->IsActive();
    }

    qCEntitySpawnerGo* m_pWallSpawner = nullptr;
    qCTkEntityCpntWallSettings* m_pWall = nullptr;
    CTkValueLog m_oOffsets;
    CTkValueLog m_oDirections;
};
} // namespace

TEST_F(TkWallTest, TheGridWalksColumnsFastestInTheWallsAxes)
{
    AddWall();
    // Two layers along x, three rows along y and four columns along z make 24 bricks. A brick's
    // number is 12 times its layer plus 4 times its row plus its column.
    m_pWall->m_v3Counts = qCVec3(2.0f, 3.0f, 4.0f);
    m_pWall->m_v3Spacing = qCVec3(1.0f, 0.5f, 0.25f);
    // Without jitter the offsets are exact and can be compared as text.
    m_pWall->m_fJitterMax = 0.0f;
    StartWall();
    Wall()->Activate();
    ASSERT_EQ(m_oOffsets.m_vValues.size(), 24u);
    EXPECT_EQ(HeldTotal(), 24u);
    EXPECT_EQ(m_oOffsets.m_vValues[0], "(0 0 0)");
    EXPECT_EQ(m_oOffsets.m_vValues[1], "(0 0 0.25)");
    EXPECT_EQ(m_oOffsets.m_vValues[4], "(0 0.5 0)");
    EXPECT_EQ(m_oOffsets.m_vValues[12], "(1 0 0)");
    // Brick 23 is layer 1, row 2, column 3: 1 times 1, 2 times 0.5 and 3 times 0.25.
    EXPECT_EQ(m_oOffsets.m_vValues[23], "(1 1 0.75)");
    EXPECT_EQ(m_oDirections.m_vValues[23], "(0 0 1)");
    // Turned half a turn about y: the entity's x and z axes point along world -x and -z.
    Wall()->Deactivate();
    // A frame passes so that the first set of bricks is gone before the wall is built again.
    Frame();
    m_oOffsets.m_vValues.clear();
    m_oDirections.m_vValues.clear();
    m_pWallSpawner->GetEntity()->SetRotation(qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f));
    Wall()->Activate();
    ASSERT_EQ(m_oOffsets.m_vValues.size(), 24u);
    // Brick 13 is layer 1, row 0, column 1, which is (1 0 0.25) in the wall's own axes; the half
    // turn flips x and z.
    EXPECT_EQ(m_oOffsets.m_vValues[13], "(-1 0 -0.25)");
    EXPECT_EQ(m_oDirections.m_vValues[0], "(0 0 -1)");
}

TEST_F(TkWallTest, TheSeedFixesTheJitterAndTheSpawnersChosen)
{
    AddWall();
    m_pWall->m_v3Counts = qCVec3(1.0f, 2.0f, 3.0f);
    m_pWall->m_uSeed = 7;
    StartWall();
    std::vector<std::string> offsets, held;
    for (const u32 seed : {7u, 7u, 8u})
    {
        // The settings are changed on the running wall, and the next activation picks up the new
        // seed. Each activation starts its random sequence afresh, which is why the two runs with
        // 7 agree.
        m_pWall->m_uSeed = seed;
        m_oOffsets.m_vValues.clear();
        Wall()->Activate();
        offsets.push_back(m_oOffsets.Joined());
        held.push_back(Held());
        Wall()->Deactivate();
        Frame();
        EXPECT_EQ(HeldTotal(), 0u) << "deactivation takes every brick away";
    }
    EXPECT_EQ(offsets[0], offsets[1]);
    EXPECT_EQ(held[0], held[1]);
    // The held counts aren't compared for seed 8, because two different seeds can spread six
    // bricks over three spawners in the same way.
    EXPECT_NE(offsets[0], offsets[2]);
    // Seed 7: the state is the seed advanced once, then the first brick draws z, then y.
    u32 state = 7u * 214013u + 2531011u;
    const auto draw = [&state] {
        state = state * 214013u + 2531011u;
        // Takes 15 bits above the low 16, a number from 0 to 32767, scales it to between 0 and 1,
        // and multiplies by the default jitter of 0.2.
        return f32((state >> 16) & 0x7FFF) * 3.0518509e-05f * 0.2f;
    };
    // The order of these two draws matters: z is drawn first although y is printed first. The
    // depth x gets no jitter and stays 0.
    const f32 jz = draw();
    const f32 jy = draw();
    char first[64];
    std::snprintf(first, sizeof(first), "(0 %g %g)", double(jy), double(jz));
    // The joined text holds the offsets of all six bricks, so only its beginning is compared with
    // the first one.
    EXPECT_EQ(offsets[0].substr(0, std::string(first).size()), first);
}

TEST_F(TkWallTest, TheThresholdBreaksTheWallAndDeactivationDisconnectsIt)
{
    AddWall();
    m_pWall->m_v3Counts = qCVec3(1.9f, 1.0f, 7.0f);
    StartWall();
    Wall()->Activate();
    ASSERT_EQ(HeldTotal(), 7u) << "1.9 layers is one";
    // The bricks are gathered up front, because the spawners' lists may change once bricks start
    // to go.
    std::vector<qCEntity*> bricks;
    for (u32 i = 0; i < 3; ++i)
        for (qCEntity* brick : Spawner(i)->m_vpSpawnedEntities)
            bricks.push_back(brick);
    // Each notification stands for one brick breaking, and the wall's count is looked at after the
    // next frame. Four is one short of the default threshold of 5.
    for (u32 i = 0; i < 4; ++i)
        bricks[i]->QueueDeferredNotify();
    Frame();
    EXPECT_EQ(Wall()->GetBrokenCount(), 4u);
    EXPECT_FALSE(Broken());
    bricks[4]->QueueDeferredNotify();
    Frame();
    EXPECT_TRUE(Broken()) << "the fifth";
    Wall()->Deactivate();
    Frame();
    EXPECT_EQ(HeldTotal(), 0u);
    // Two of the seven bricks were still standing and are cleared here. The count stays at 5, so
    // their removal isn't taken for breaking.
    EXPECT_EQ(Wall()->GetBrokenCount(), 5u) << "cleared bricks are not broken ones";
}

TEST_F(TkWallTest, AMissingSpawnerBuildsNothingAndSaysSo)
{
    AddWall(false);
    m_pWall->m_v3Counts = qCVec3(1.0f, 1.0f, 2.0f);
    StartWall();
    Wall()->Activate();
    // One empty pick is enough to build nothing at all, even though the other two spawners are
    // usable.
    EXPECT_EQ(HeldTotal(), 0u);
    EXPECT_TRUE(m_oOffsets.m_vValues.empty());
    // Stands in for the renderer and keeps the last text drawn and its place, so the message can
    // be checked without drawing.
    struct CTextRecorder : qCImRenderer
    {
        void DrawText3d(const qCTString<>& text, const qCVec3& position, f32, const qSImDrawParams&) override
        {
            m_sText = text.CStr();
            m_v3At = position;
        }
        std::string m_sText;
        qCVec3 m_v3At;
    } recorder;
    Wall()->DebugDraw(&recorder, nullptr);
    EXPECT_EQ(recorder.m_sText, "Missing brick spawners\nsettings in component");
    // The message floats 2 units up and 2 along z from the entity's position.
    EXPECT_EQ(recorder.m_v3At, m_pWallSpawner->GetEntity()->GetPosition() + qCVec3(0.0f, 2.0f, 2.0f));
}

TEST(TkWallSettings, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkEntityCpntWallSettings::kVersionMinor; ++minor)
    {
        qCTkEntityCpntWallSettings written;
        written.m_v3Counts = qCVec3(3.0f, 2.0f, 1.0f);
        written.m_v3Spacing = qCVec3(0.5f, 0.5f, 0.5f);
        written.m_uBreakThreshold = 2;
        TkPick(written.m_oBrokenTarget, "broken");
        TkPick(written.m_aoBrickSpawners[2], "third");
        written.m_uSeed = 11;
        written.m_fJitterMax = 0.5f;
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntWallSettings::GetStaticMetaClass()};
            // Limited to this block, so that reading happens under the current version.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntWallSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << minor;
        // Counts arrive with minor 1, the threshold and the broken target with 3, the third
        // spawner with 4, the seed and jitter with 5. A minor 4 text thus reads a threshold of 2
        // but a seed of 0 and a jitter of 0.2.
        EXPECT_EQ(read.m_v3Counts.m_fX, minor >= 1 ? 3.0f : 0.0f) << minor;
        EXPECT_EQ(read.m_uBreakThreshold, minor >= 3 ? 2u : 5u) << minor;
        EXPECT_EQ(read.m_oBrokenTarget.m_oMainId.GetId() != 0, minor >= 3) << minor;
        EXPECT_EQ(read.m_aoBrickSpawners[2].m_oMainId.GetId() != 0, minor >= 4) << minor;
        EXPECT_EQ(read.m_uSeed, minor >= 5 ? 11u : 0u) << minor;
        EXPECT_EQ(read.m_fJitterMax, minor >= 5 ? 0.5f : 0.2f) << minor;
    }
}

// A grid of a thousand cells on each axis (a billion bricks) is broken data: nothing is built and the
// error names the wall.
TEST_F(TkWallTest, AGridOfMoreThanAHundredThousandBricksBuildsNothing)
{
    AddWall();
    m_pWall->m_v3Counts = qCVec3(1000.0f, 1000.0f, 1000.0f);
    // The capture begins before the scene starts, so an error from either the start or the
    // activation is caught.
    CLogCapture log;
    StartWall();
    Wall()->Activate();
    EXPECT_TRUE(m_oOffsets.m_vValues.empty());
    EXPECT_EQ(HeldTotal(), 0u);
    EXPECT_TRUE(log.Contains("'wall'")) << log.Text();
}

TEST(TkWallCells, CountsTruncateAndBadOnesBuildNothing)
{
    EXPECT_EQ(qCTkEntityCpntWall::CellCount(1.9f), 1);
    // Negative and not-a-number counts become 0 cells, which makes the whole grid empty.
    EXPECT_EQ(qCTkEntityCpntWall::CellCount(-3.0f), 0);
    EXPECT_EQ(qCTkEntityCpntWall::CellCount(std::nanf("")), 0);
    // A value this large doesn't fit an i32, and converting it directly is undefined in C++, so
    // the result is held at kMaxBricks.
    EXPECT_EQ(qCTkEntityCpntWall::CellCount(1e30f), i32(qCTkEntityCpntWall::kMaxBricks));
}
