/*
 * Covers the crowd agent settings and the crowd that uses them. The settings are written to a
 * value tape and read back, then edited by label through reflection to show the limits on each
 * value. The crowd test first creates a crowd in a world with no current mesh, where calls do
 * nothing, then one on a built floor, where a single agent is added, sent to a target, stepped and
 * removed. The world's current mesh has to be set before CreateCrowd for the crowd to be
 * initialised.
 */
#include "navigation/navmesh/DetourCrowd.h"

#include "maths/ValueTapeTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/Variant.h"
#include "navigation/navmesh/DetourNavMesh.h"
#include "navigation/navmesh/DetourNavMeshConfig.h"
#include "navigation/navmesh/DetourWorld.h"
#include "navigation/navmesh/NavFloorTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The value tape with the two bytes of the settings recorded as unsigned values.
class CByteTape : public CValueTape
{
public:
    bool SerializeUChar(u8& v, const char* label) override
    {
        // The byte travels as a u32 so that it lands on the tape as an unsigned item. If the tape
        // fails, v keeps its old value.
        u32 wide = v;
        if (!SerializeUInt(wide, label))
            return false;
        v = u8(wide);
        return true;
    }
};

qIMetaField* FieldLabelled(const char* label)
{
    for (qIMetaProperty* p : qCDetourCrowdAgentSettings::GetStaticMetaClass()->GetProperties())
        if (ToStdString(p->GetLabel()) == label)
            return p;
    return nullptr;
}

bool SetThroughReflection(qCDetourCrowdAgentSettings& settings, const char* label, f32 value)
{
    // An unknown label gives false, so a misspelt or renamed label fails the caller's assertion
    // instead of leaving the defaults in place unnoticed.
    qIMetaField* field = FieldLabelled(label);
    if (!field)
        return false;
    qCVariant v;
    v.Attach(&value, GetMetaType<f32>(), false);
    return field->SetValueConstrained(&settings, v);
}

} // namespace

TEST(DetourCrowdAgentSettings, DefaultsAreStoredAsSevenFloatsAndTwoBytes)
{
    EnsureMetaStarted();
    qCDetourCrowdAgentSettings settings;
    CByteTape tape;
    ASSERT_TRUE(settings.Serialize(tape));
    ASSERT_EQ(tape.m_aItems.size(), 9u);
    // Stored order, which differs from the reflected order: item 3 is the maximum speed, the one
    // patched to 4.0 below.
    const float floats[] = {1.0f, 2.0f, 8.0f, 3.5f, 5.0f, 30.0f, 2.0f};
    for (u32 i = 0; i < 7; ++i)
        EXPECT_EQ(tape.m_aItems[i].AsFloat(), floats[i]) << tape.m_aItems[i].m_sLabel;
    EXPECT_EQ(tape.m_aItems[7].m_uBits, 0u);
    EXPECT_EQ(tape.m_aItems[8].m_uBits, 3u);

    // Read back into other values; a failing step fails the whole.
    tape.m_aItems[3].m_uBits = 0x40800000u; // 4.0f
    tape.Rewind();
    qCDetourCrowdAgentSettings read;
    ASSERT_TRUE(read.Serialize(tape));
    EXPECT_EQ(read.GetSpeedMax(), 4.0f);
    tape.Rewind();
    // Stopping this late in the nine items shows that Serialize also reports a failure after most
    // values have been read.
    tape.m_iFailAt = 8;
    EXPECT_FALSE(read.Serialize(tape));
}

TEST(DetourCrowdAgentSettings, ReflectionListsAndBoundsTheEditedParameters)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCDetourCrowdAgentSettings::GetStaticMetaClass();
    EXPECT_EQ(meta->GetTypeId(), 0x000017B4u);
    EXPECT_EQ(ToStdString(meta->GetLabel()), "Detour crowd agent settings");
    std::vector<std::string> labels;
    for (const qIMetaProperty* p : meta->GetProperties())
        labels.push_back(ToStdString(p->GetLabel()));
    // Six of the nine stored values are reflected, and the order of the list is checked too.
    EXPECT_EQ(labels, (std::vector<std::string>{"Maximum acceleration", "Maximum speed", "Radius",
                                                "Collision query range", "Path optimization range",
                                                "Separation weight"}));

    // Values out of range are clamped, not refused: a radius of 20 is stored as 10 and a radius of
    // 0 as 0.01. The rows with 500 and 50 are inside their limits and pass unchanged.
    const struct
    {
        const char* label;
        f32 written, stored;
    } cases[] = {
        {"Radius", 20.0f, 10.0f},
        {"Radius", 0.0f, 0.01f},
        {"Maximum acceleration", 150.0f, 100.0f},
        {"Maximum speed", 60.0f, 50.0f},
        {"Collision query range", 0.0f, 0.01f},
        {"Collision query range", 500.0f, 500.0f},
        {"Path optimization range", 50.0f, 50.0f},
        {"Separation weight", -1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        qCDetourCrowdAgentSettings s;
        ASSERT_TRUE(SetThroughReflection(s, c.label, c.written)) << c.label;
        // This array, the names and the defaults below must keep the same order, since they are
        // compared by index.
        const f32 values[] = {s.GetRadius(), s.GetAccelerationMax(), s.GetSpeedMax(), s.GetCollisionQueryRange(),
                              s.GetPathOptimizationRange(), s.GetSeparationWeight()};
        const char* names[] = {"Radius", "Maximum acceleration", "Maximum speed", "Collision query range",
                               "Path optimization range", "Separation weight"};
        const qCDetourCrowdAgentSettings d;
        const f32 defaults[] = {d.GetRadius(), d.GetAccelerationMax(), d.GetSpeedMax(), d.GetCollisionQueryRange(),
                                d.GetPathOptimizationRange(), d.GetSeparationWeight()};
        // Every value is checked, not just the edited one, so a label bound to the wrong field
        // shows up. For "Maximum speed" written as 60, the speed must be 50 and the other five
        // must equal a fresh object's values.
        for (u32 i = 0; i < 6; ++i)
            EXPECT_EQ(values[i], std::string(names[i]) == c.label ? c.stored : defaults[i])
                << c.label << " " << c.written << " -> " << names[i];
    }
}

TEST(DetourCrowd, WalksAgentsOnTheCurrentMeshOnly)
{
    EnsureMetaStarted();
    qCDetourWorld world;
    qCDetourCrowdAgentSettings settings;

    // No current mesh: the crowd exists, holds nothing and is never stepped.
    qCDetourCrowd* idle = world.CreateCrowd(&settings);
    EXPECT_TRUE(world.HasCrowds());
    EXPECT_FALSE(idle->IsInitialised());
    EXPECT_EQ(idle->m_uAgentCapacity, 128u);
    // Without a mesh the handle comes back with index -1, and the calls made through it below must
    // be harmless.
    qSDetourCrowdAgentHandle none = idle->AddAgent(qCVec3(4, 0, 4));
    EXPECT_EQ(none.m_iIndex, -1);
    EXPECT_EQ(none.GetAgent(), nullptr);
    EXPECT_FALSE(none.RequestMoveTarget(qCVec3(8, 0, 8)));
    idle->Update(0.1f);
    none.RemoveAgent();
    EXPECT_EQ(none.m_pCrowd, nullptr);
    EXPECT_EQ(none.m_iIndex, -1);
    world.DestroyCrowd(idle);
    EXPECT_FALSE(world.HasCrowds());

    qCDetourNavMesh mesh;
    ASSERT_TRUE(BuildSingleFloor(mesh, 16.0f));
    world.m_pCurrentNavMesh = &mesh;
    settings.SetRadius(0.5f);
    qCDetourCrowd* crowd = world.CreateCrowd(&settings);
    ASSERT_TRUE(crowd->IsInitialised());
    // Detour's getAgentCount returns the size of the agent pool, not the number of active agents,
    // so it is 128 before any agent is added.
    EXPECT_EQ(crowd->GetDetourCrowd().getAgentCount(), 128);
    // One row per avoidance quality, in the order divisions, rings, depth.
    const u8 presets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (i32 i = 0; i < 4; ++i)
    {
        const dtObstacleAvoidanceParams* p = crowd->GetDetourCrowd().getObstacleAvoidanceParams(i);
        EXPECT_EQ(p->velBias, 0.5f);
        EXPECT_EQ(p->adaptiveDivs, presets[i][0]);
        EXPECT_EQ(p->adaptiveRings, presets[i][1]);
        EXPECT_EQ(p->adaptiveDepth, presets[i][2]);
    }

    qSDetourCrowdAgentHandle walker = crowd->AddAgent(qCVec3(2, 0, 2));
    ASSERT_NE(walker.GetAgent(), nullptr);
    EXPECT_EQ(walker.GetAgent()->params.maxSpeed, 3.5f);
    // Type 3 selects the last row of the table above, {7, 3, 3}.
    EXPECT_EQ(walker.GetAgent()->params.obstacleAvoidanceType, 3);
    EXPECT_FALSE(walker.RequestMoveTarget(qCVec3(40, 0, 40))) << "no polygon within 5 m";
    ASSERT_TRUE(walker.RequestMoveTarget(qCVec3(12, 0, 12)));
    // The refusal clears the handle's flag but does not cancel the first request: the agent still
    // walks to (12, 12) below.
    EXPECT_FALSE(walker.RequestMoveTarget(qCVec3(12, 0, 12))) << "a second request clears the first flag";
    EXPECT_FALSE(walker.m_bTargetRequested);
    // Sixty steps of 0.1 s make 6 s. The way from (2, 2) to (12, 12) is about 14.1 m, or some 4 s
    // at 3.5 m/s, which leaves time to speed up and slow down.
    for (u32 i = 0; i < 60; ++i)
        crowd->Update(0.1f);
    const f32* at = walker.GetAgent()->npos;
    EXPECT_NEAR(at[0], 12.0f, 0.5f);
    EXPECT_NEAR(at[2], 12.0f, 0.5f);

    walker.RemoveAgent();
    EXPECT_EQ(walker.m_iIndex, -1);
    // The first agent added took slot 0, so that slot must be free again.
    EXPECT_FALSE(crowd->GetDetourCrowd().getAgent(0)->active);
    world.DestroyCrowd(crowd);
    // The mesh is declared after the world and is destroyed before it, so the world must not keep
    // the pointer.
    world.m_pCurrentNavMesh = nullptr;
}
