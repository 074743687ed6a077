/*
 * Checks what spawners and sectors send to a recording renderer under their debug draw flags, and
 * how a spawner's persistent data can be read back. Each drawing test builds a scene, starts it,
 * sets flags for a limited scope, draws and counts the recorded boxes and lines. The renderer
 * accumulates, so it is cleared between steps that have drawn something. The last two tests copy
 * persistent values into a raw buffer by name and look up the saved state's member through
 * reflection.
 */
#include "SpawnerSceneTestSupport.h"

#include "entity/Entity.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntTimer.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <cstring>
#include <vector>

namespace
{
using EntityDebugDraw = SpawnerScene;

qSGoDebugDrawParams GreenParams()
{
    qSGoDebugDrawParams params;
    // Pure green makes the source of a colour visible: a full green channel means the caller's
    // colour was used, while a disabled sector shows up as 0.5 grey.
    params.m_uColor = 0xFF00FF00u;
    return params;
}

TEST_F(EntityDebugDraw, SpawnersDrawTheirEntityAndTheLineToTheirSectorUnderTheirFlags)
{
    qCEntitySectorGo* sector = AddSector("S");
    sector->SetPosition(qCVec3(0.0f, 0.0f, 10.0f));
    qCEntitySpawnerGo* spawner = AddSpawner("A", "S");
    spawner->SetPosition(qCVec3(2.0f, 0.0f, 0.0f));
    Start();
    qCTString<qChar> label;
    qIDebugDrawFlags::GetInstance()->GetFlagLabel(qDebugDrawFlagId::EntitySector, label);
    EXPECT_STREQ(label.CStr(), "Entity sector") << "the entity scene context registers its flag";
    spawner->Sc_Spawn();
    ASSERT_NE(spawner->GetEntity(), nullptr);

    CImRecorder renderer;
    {
        // Both flags are forced off, so the test does not depend on their initial state. An entity
        // has already been spawned, so only the flags can be holding the drawing back.
        CDebugDrawFlagScope spawners(qDebugDrawFlagId::EntitySpawner, false);
        CDebugDrawFlagScope sectors(qDebugDrawFlagId::EntitySector, false);
        spawner->DebugDraw(&renderer, GreenParams());
        EXPECT_EQ(renderer.GetCount(), 0u);
    }
    {
        CDebugDrawFlagScope spawners(qDebugDrawFlagId::EntitySpawner, true);
        spawner->DebugDraw(&renderer, GreenParams());
        ASSERT_EQ(renderer.m_vBoxes.size(), 1u);
        // The two flags work independently: the spawner flag gives the box without the line, and
        // the sector flag below gives the line without the box.
        EXPECT_TRUE(renderer.m_vLines.empty());
        EXPECT_EQ(renderer.m_vBoxes[0].m_oParams.m_m4Transform.GetTranslation(), qCVec3(2.0f, 0.0f, 0.0f))
            << "the box of the spawned entity";
        EXPECT_EQ(renderer.m_vBoxes[0].m_oParams.m_oColor.m_fG, 1.0f);
    }
    renderer.Clear();
    {
        CDebugDrawFlagScope sectors(qDebugDrawFlagId::EntitySector, true);
        spawner->DebugDraw(&renderer, GreenParams());
        EXPECT_TRUE(renderer.m_vBoxes.empty());
        ASSERT_EQ(renderer.m_vLines.size(), 1u);
        // The line runs from the spawner's position to that of its sector.
        EXPECT_EQ(renderer.m_vLines[0].m_vPoints, (std::vector<qCVec3>{{2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}}));
    }
    renderer.Clear();
    {
        SCOPED_TRACE("despawned: no entity box");
        CDebugDrawFlagScope spawners(qDebugDrawFlagId::EntitySpawner, true);
        spawner->Sc_Despawn();
        spawner->DebugDraw(&renderer, GreenParams());
        EXPECT_EQ(renderer.GetCount(), 0u);
    }
}

TEST_F(EntityDebugDraw, SectorsDrawTheirShapeAndSpawnersOnlyUnderTheirFlag)
{
    qCEntitySectorGo* sector = AddSector("S");
    sector->m_oExtent = qCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
    qCEntitySpawnerGo* spawner = AddSpawner("A", "S");
    spawner->SetPosition(qCVec3(3.0f, 0.0f, 0.0f));
    Start();
    CImRecorder renderer;
    {
        CDebugDrawFlagScope off(qDebugDrawFlagId::EntitySector, false);
        // Asking for the spawners is not enough; without the sector flag nothing is drawn at all.
        sector->m_bDrawSpawners = true;
        sector->DebugDraw(&renderer, GreenParams());
        EXPECT_EQ(renderer.GetCount(), 0u);
    }
    CDebugDrawFlagScope on(qDebugDrawFlagId::EntitySector, true);
    {
        SCOPED_TRACE("a disabled extent sector with its spawners");
        sector->DebugDraw(&renderer, GreenParams());
        // One box for the spawner and one for the sector's extent. The spawner's box reaches 0.25
        // from its position, so its minimum x is 3 - 0.25 = 2.75.
        ASSERT_EQ(renderer.m_vBoxes.size(), 2u);
        EXPECT_EQ(renderer.m_vBoxes[0].m_oBox.m_v3Min, qCVec3(2.75f, -0.25f, -0.25f)) << "the spawner first";
        EXPECT_EQ(renderer.m_vBoxes[1].m_oBox.m_v3Max, qCVec3(1.0f, 1.0f, 1.0f));
        EXPECT_EQ(renderer.m_vBoxes[1].m_oParams.m_oColor.m_fR, 0.5f) << "disabled sectors are grey";
    }
    renderer.Clear();
    {
        SCOPED_TRACE("an enabled polygon sector");
        sector->m_bDrawSpawners = false;
        // With the line shape the extent box set above is no longer drawn; the outline comes from
        // the polygon's points and the height.
        sector->m_eShape = qCEntitySectorGo::Shape_Line;
        sector->m_fHeight = 2.0f;
        sector->SetEnabled(true, false);
        sector->DebugDraw(&renderer, GreenParams());
        EXPECT_TRUE(renderer.m_vBoxes.empty());
        // Three closed copies of the four corners, then four vertical edges.
        ASSERT_EQ(renderer.m_vLines.size(), 7u);
        // Height 2 reaches both ways from y = 2, giving 4 at the top and 0 at the bottom. The
        // third copy lies at 2.5, just above the points themselves.
        const f32 heights[3] = {4.0f, 0.0f, 2.5f}; // the default square lies at y = 2
        for (u32 copy = 0; copy < 3; ++copy)
        {
            const std::vector<qCVec3>& points = renderer.m_vLines[copy].m_vPoints;
            // Four corners plus the first one repeated, which closes the outline.
            ASSERT_EQ(points.size(), 5u);
            EXPECT_EQ(points.front(), points.back());
            EXPECT_EQ(points[0].m_fY, heights[copy]);
        }
        // The first vertical edge joins the top and bottom copies at the corner (-5, -5).
        EXPECT_EQ(renderer.m_vLines[3].m_vPoints, (std::vector<qCVec3>{{-5.0f, 4.0f, -5.0f}, {-5.0f, 0.0f, -5.0f}}));
        EXPECT_EQ(renderer.m_vLines[0].m_oParams.m_oColor.m_fG, 1.0f);
    }
}

TEST_F(EntityDebugDraw, PersistentValuesAreCopiedByName)
{
    qCEntitySpawnerGo* spawner = AddSpawner("A");
    auto* timer = new qCEntityCpntTimerPersistentData;
    timer->SetName(qCHashId("Clock"_qs));
    timer->m_fTimeLeft = 1.5f;
    timer->m_fLoopDuration = 2.0f;
    timer->m_iLoopIndex = 3;
    timer->m_iLoopCount = -1;
    spawner->AddOverride(timer);
    Start();
    // Two entries: the spawner's own under "A" and the timer override under "Clock".
    ASSERT_EQ(spawner->GetPersistentData().GetCount(), 2u);

    u8 payload[16];
    // The fill pattern tells bytes that were written, even with zero, from bytes left alone.
    std::memset(payload, 0xAB, sizeof(payload));
    // The result is the index of the entry found: 1 for the timer here and 0 for "A" below.
    EXPECT_EQ(spawner->CopyPersistentValue(MakeHashId("Clock"_qs, 0), payload), 1u);
    const u8* bytes = payload;
    f32 timeLeft = 0, loop = 0;
    i32 index = 0, count = 0;
    // The payload is four packed 4-byte fields: time left, loop duration, loop index and loop
    // count. memcpy avoids reading them through a misaligned or wrongly typed pointer.
    std::memcpy(&timeLeft, bytes, 4);
    std::memcpy(&loop, bytes + 4, 4);
    std::memcpy(&index, bytes + 8, 4);
    std::memcpy(&count, bytes + 12, 4);
    EXPECT_EQ(timeLeft, 1.5f);
    EXPECT_EQ(loop, 2.0f);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(count, -1);

    std::memset(payload, 0xAB, sizeof(payload));
    EXPECT_EQ(spawner->CopyPersistentValue(MakeHashId("A"_qs, 0), payload), 0u);
    // All 16 bytes are cleared even though this entry has nothing to copy, so a caller does not
    // see stale data after a hit.
    for (u8 b : payload)
        EXPECT_EQ(b, 0u) << "the base kind has no payload of its own";

    std::memset(payload, 0xAB, sizeof(payload));
    // With two entries, 2 is not a valid index, so a caller can tell a miss by comparing the
    // result with the count.
    EXPECT_EQ(spawner->CopyPersistentValue(MakeHashId("Missing"_qs, 0), payload), 2u) << "a miss answers the count";
    EXPECT_EQ(payload[0], 0xABu) << "and leaves the destination alone";
}

TEST_F(EntityDebugDraw, TheSavedStateReflectsItsPersistentData)
{
    const qIMetaClass* meta = qCEntitySpawnerGoState::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    // Looked up by id and then checked by name, so the test fails if the two no longer belong
    // together.
    const auto* member = static_cast<const qCMetaClass*>(meta)->FindAttributeById<qIMetaAttribute>(0x0D699023u, false);
    ASSERT_NE(member, nullptr);
    EXPECT_STREQ(member->GetName().CStr(), "m_vpPersistentDatas");
    EXPECT_NE(member->GetValueType(), nullptr) << "a reflected vector of persistent data";
}
} // namespace
