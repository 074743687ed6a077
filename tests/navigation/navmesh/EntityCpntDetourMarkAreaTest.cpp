// The entity mark-area component: activation applies the plain flags with the full mask, the
// picked bool then switches the inverted application under the input mask once per change, each
// finished rebuild applies the current inversion again, moves follow the entity without applying,
// unbinding leaves the world, and every stored minor reads back.
#include "navigation/navmesh/EntityCpntDetourMarkArea.h"

#include "OlderMinor.h"
#include "entity/EntityLogicTestSupport.h"
#include "entity/EntitySettings.h"
#include "game_objects/PosRotGo.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRenderer.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/NavFloorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EntityCpntDetourMarkAreaTest
{
constexpr f32 kStep = 0.1f;

// A built floor mesh of four tiles, a scene whose detour context owns the world, and one entity
// with a bool source and a mark component. The mark's value 1 under mask 3 sets bit 0 and clears
// bit 1, so an unmarked 0x3F becomes 0x3D.
class DetourMarkArea : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        ASSERT_TRUE(BuildFloorMesh(m_oMesh, m_aTiles, m_oBuilder));
        m_pContext = m_oScene.CreateContext<qCDetourSceneContext>();
        m_pContext->m_oWorld.AddNavMesh(m_oMesh);
        m_pContext->SetTileTriangleBuilder(&m_oBuilder);
        NameSettings(m_oSettings, "Mark");
        // The whole first tile, so that its polygons lie fully inside.
        m_oSettings.m_oBox = qCBox3(-4.5f, -1.0f, -4.5f, 4.5f, 1.0f, 4.5f);
        // Keeps the box as given: around the entity at (4, 0, 4) it covers -0.5 to 8.5, just more
        // than the first tile's 0 to 8.
        m_oSettings.m_bGrowByAgentRadius = false;
        m_oSettings.m_oValue.Set(0x01);
        m_oSettings.m_oMask.Set(0x03);
        // The input may change only bit 0, although the full mask also covers bit 1. The tests use
        // this difference to tell the two ways of applying apart.
        m_oSettings.m_oInputMask.Set(0x01);
        PickSource(m_oSettings.m_oInput, qCEntityValueUnion::Type_Bool);
    }
    void TearDown() override
    {
        // The base class goes first, so the entity is gone before the mesh leaves the world. The
        // context must still exist after that call.
        EntityLogicTest::TearDown();
        m_pContext->m_oWorld.RemoveNavMesh(m_oMesh);
    }
    // The position is set before the entity enters the scene, so that the mark is bound in its
    // final place. Listening starts after entry but before activation, and so the log catches the
    // first published value.
    qCEntityCpntDetourMarkArea* Spawn()
    {
        Add(m_oSource);
        Add(m_oSettings);
        Build(false);
        m_pEntity->SetPositionRaw(qCVec3(4.0f, 0.0f, 4.0f), "");
        m_pEntity->EnterScene();
        auto* mark = Get<qCEntityCpntDetourMarkArea>("Mark");
        Listen("Mark", qCEntityCpntDetourMarkArea::kInvertedValueId, m_oInverted);
        return mark;
    }
    // The component looks at its input in this phase; a published value has no effect before it.
    void PostUpdate() { m_oHost.RunPhase(EntityPhase_PostUpdate, kStep); }
    // Returns 0 when no polygon is found, so a missing polygon looks the same as one with all
    // flags cleared.
    u8 AreaAt(f32 x, f32 z) const
    {
        u8 area = 0;
        u32 ref = 0;
        return m_pContext->m_oWorld.GetAreaAt(qCVec3(x, 0.0f, z), qCVec3(0.1f, 2.0f, 0.1f), area, ref) ? area : 0;
    }

    CNavFloorBuilder m_oBuilder;
    qCDetourNavMeshByTiles m_oMesh;
    qCDetourMeshTile m_aTiles[4];
    qCDetourSceneContext* m_pContext = nullptr;
    qCEntityCpntDetourMarkAreaSettings m_oSettings;
    CValueLog m_oInverted;
};

// Follows one polygon through activation, both input values, a rebuild and deactivation. The
// second tile diagonal to it must stay untouched.
TEST_F(DetourMarkArea, TheInputSwitchesTheInvertedFlagsUnderTheInputMaskOncePerChange)
{
    qCEntityCpntDetourMarkArea* mark = Spawn();
    EXPECT_EQ(m_pContext->m_oWorld.GetAreaMarks().GetCount(), 1u);
    EXPECT_TRUE(mark->m_oMark.m_sName.EndsWith(" [Entity]"_qs));
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3F) << "binding applies nothing";
    mark->Activate();
    // (0x3F & ~0x03) | 0x01 = 0x3D.
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3D) << "plain, full mask";
    EXPECT_EQ(AreaAt(12.0f, 12.0f), 0x3F);
    EXPECT_EQ(m_oInverted.Joined(), "b:0");
    PostUpdate();
    EXPECT_EQ(m_oInverted.Joined(), "b:0") << "an unchanged input applies nothing";

    Source()->Publish(qCEntityValueUnion(true));
    PostUpdate();
    // NOT 1 AND 3F = 3E under mask 3 AND input mask 1: bit 0 cleared, bit 1 left as it was (0).
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3C);
    // A second update with the same input must not publish again, as the log below shows.
    PostUpdate();
    EXPECT_EQ(m_oInverted.Joined(), "b:0 b:1");
    Source()->Publish(qCEntityValueUnion(false));
    PostUpdate();
    // The plain value under the input mask sets bit 0 again: 0x3C | 0x01 = 0x3D.
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3D);
    EXPECT_EQ(m_oInverted.Joined(), "b:0 b:1 b:0");

    // A finished rebuild applies the current inversion again and publishes it.
    Source()->Publish(qCEntityValueUnion(true));
    PostUpdate();
    // Cleared so that what the log holds afterwards comes from the rebuild alone.
    m_oInverted.Clear();
    m_pContext->m_oWorld.QueueRebuildInBox(m_oMesh.m_oLocalBounds);
    m_pContext->m_oWorld.StartRebuild(false);
    m_pContext->m_oWorld.FinishRebuild();
    // Bit 1 is set again because the rebuild brings new polygons, and only the input-mask step is
    // repeated, not the full mask of the activation.
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3E) << "fresh polygons (3F) under the inverted value and input mask";
    EXPECT_EQ(m_oInverted.m_vValues.back(), "b:1");

    // Deactivation stops the input; the mark stays listed.
    mark->Deactivate();
    Source()->Publish(qCEntityValueUnion(false));
    PostUpdate();
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3E);
    EXPECT_EQ(m_pContext->m_oWorld.GetAreaMarks().GetCount(), 1u);
    // Destroying the entity must remove both links to the world, the mark and the rebuild
    // listener; either one left behind would point to a dead component.
    m_pEntity.reset();
    EXPECT_TRUE(m_pContext->m_oWorld.GetAreaMarks().IsEmpty());
    EXPECT_TRUE(m_pContext->m_oWorld.m_vRebuildFinishedListeners.IsEmpty());
}

// Moving changes only the stored transform, and the polygons keep their flags until Reapply is
// called.
TEST_F(DetourMarkArea, MovesFollowTheEntityWithoutApplying)
{
    qCEntityCpntDetourMarkArea* mark = Spawn();
    mark->Activate();
    m_pEntity->SetPosition(qCVec3(12.0f, 0.0f, 12.0f), "");
    m_pEntity->SetScale(qCVec3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(mark->m_m4Transform.GetTranslation(), qCVec3(12.0f, 0.0f, 12.0f));
    EXPECT_EQ(mark->m_m4Transform.GetRow(0)[0], 2.0f);
    EXPECT_EQ(AreaAt(12.0f, 12.0f), 0x3F) << "placed, not applied";
    mark->Reapply();
    EXPECT_EQ(AreaAt(12.0f, 12.0f), 0x3D);
    mark->QueueRebuild();
    // Scaled by 2 around 12, the box covers 3 to 21 on x and z, which crosses the tile border at 8
    // on both axes.
    EXPECT_EQ(m_pContext->m_oWorld.GetQueuedTiles().GetCount(), 4u) << "the scaled box reaches every tile";
}

// The copy takes over box, priority, flags and place, but not the name or the place in the world's
// list, so it is not a second active mark.
TEST_F(DetourMarkArea, ACopyKeepsTheMarkInItsOwnFrame)
{
    qCEntityCpntDetourMarkArea* mark = Spawn();
    // A priority other than the default shows that the value was really copied.
    mark->m_oMark.m_iPriority = 7;
    const qCEntityCpntDetourMarkArea copy(*mark);
    EXPECT_EQ(copy.m_oMark.m_oBox.m_v3Min, qCVec3(-4.5f, -1.0f, -4.5f));
    EXPECT_EQ(copy.m_oMark.m_oBox.m_v3Max, qCVec3(4.5f, 1.0f, 4.5f));
    EXPECT_EQ(copy.m_oMark.m_iPriority, 7);
    EXPECT_EQ(copy.m_oMark.m_oValue.m_u8Flags, 0x01);
    EXPECT_EQ(copy.m_oMark.m_oMask.m_u8Flags, 0x03);
    EXPECT_FALSE(copy.m_oMark.m_bGrowByAgentRadius);
    EXPECT_TRUE(copy.m_oMark.m_sName.IsEmpty());
    EXPECT_FALSE(copy.m_oMark.IsLinked());
    EXPECT_EQ(copy.m_m4Transform.GetTranslation(), qCVec3(4.0f, 0.0f, 4.0f));
    // The original's frame goes with the original.
    EXPECT_EQ(copy.m_oMark.m_pTransform, &copy.m_m4Transform);
}

// Every box a drawing hands the renderer, with its colour.
class CBoxColours : public qCImRenderer
{
public:
    void DrawBoxMinMax(const qCVec3&, const qCVec3&, const qCMatrix4&, const qSImDrawParams& params) override
    {
        m_vColours.push_back(params.m_oColor);
    }
    std::vector<qCColor> m_vColours;
};

TEST_F(DetourMarkArea, TheMarkIsNamedAfterItsObjectsFolderAndDrawnWithTheViewsOpacity)
{
    qCPosRotGo go;
    go.SetName("Crate"_qs);
    go.SetNote("Props"_qs);
    qCEntitySettings owner;
    owner.SetOwnerGo(&go);
    Add(m_oSource);
    Add(m_oSettings);
    Build(false);
    // The owner is set before the entity enters the scene, since the mark takes its name and owner
    // from it when it is bound.
    m_pEntity->SetEntitySettings(&owner);
    m_pEntity->EnterScene();
    auto* mark = Get<qCEntityCpntDetourMarkArea>("Mark");
    EXPECT_EQ(std::string(mark->m_oMark.m_sName.CStr()), "Props/Crate [Entity]");
    EXPECT_EQ(mark->m_oMark.m_pOwner, static_cast<qIBase*>(&go));

    qSEntityDebugDrawParams params;
    params.m_cColor = qCColor(0.5f, 0.5f, 1.0f, 0.25f);
    // No view flag is set yet, so the component must draw nothing.
    CBoxColours unrequested;
    mark->DebugDraw(&unrequested, &params);
    EXPECT_TRUE(unrequested.m_vColours.empty());
    params.m_abViewFlags[0] = true;
    CBoxColours drawn;
    mark->DebugDraw(&drawn, &params);
    ASSERT_EQ(drawn.m_vColours.size(), 1u);
    // The opacity of the view's colour is carried over to the box.
    EXPECT_EQ(drawn.m_vColours[0].m_fA, 0.25f);
    // The entity belongs to the fixture and would outlive go and owner, which are local to this
    // test, so it is released first.
    m_pEntity.reset();
}

// With the default value and mask even an activated mark leaves the flags alone, yet it is still
// listed in the world.
TEST_F(DetourMarkArea, DefaultSettingsChangeNoPolygon)
{
    const qCEntityCpntDetourMarkAreaSettings defaults;
    EXPECT_TRUE(defaults.GetDefaultActive());
    m_oSettings.m_oMask = defaults.m_oMask;
    m_oSettings.m_oValue = defaults.m_oValue;
    Spawn()->Activate();
    EXPECT_EQ(AreaAt(4.0f, 4.0f), 0x3F);
    EXPECT_EQ(m_pContext->m_oWorld.GetAreaMarks().GetCount(), 1u);
}

// Writes the settings once in each minor format and loads every text with the current reader.
TEST(DetourMarkAreaStored, EveryMinorReadsBack)
{
    EnsureMetaStarted();
    // The stored input mask differs from the full mask, so the check at the end can tell which of
    // the two was read.
    const auto fill = [](qCEntityCpntDetourMarkAreaSettings& s) {
        s.m_oBox = qCBox3(-2.0f, -1.0f, -3.0f, 2.0f, 1.0f, 3.0f);
        s.m_bGrowByAgentRadius = false;
        s.m_oMask.Set(0x0C);
        s.m_oValue.Set(0x04);
        s.m_oInputMask.Set(0x08);
    };
    ExpectByteIdenticalRoundTrips<qCEntityCpntDetourMarkAreaSettings>(fill);
    for (u16 minor = 0; minor <= qCEntityCpntDetourMarkAreaSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCEntityCpntDetourMarkAreaSettings written;
        fill(written);
        std::string text;
        {
            // The older minor applies only within this block, so loading below happens under the
            // normal version.
            const COlderMinor<qCEntityCpntDetourMarkAreaSettings> older(minor);
            text = SaveAsText(written);
        }
        qCEntityCpntDetourMarkAreaSettings r;
        ASSERT_TRUE(LoadFromText(r, text)) << text;
        EXPECT_EQ(r.m_oBox.m_v3Max[2], 3.0f);
        EXPECT_FALSE(r.m_bGrowByAgentRadius);
        EXPECT_EQ(r.m_oValue.m_u8Flags, 0x04);
        // The input mask is stored from minor 4 on; older texts lack it and fall back to the full
        // mask, 0x0C.
        EXPECT_EQ(r.m_oInputMask.m_u8Flags, minor >= 4 ? 0x08 : 0x0C);
    }
}
} // namespace EntityCpntDetourMarkAreaTest
