/*
 * Tests the closest-hit queries of the physics world interface against a fake world, then how a
 * physics context joins and leaves a scene. The query tests fill the fake world's hit list by hand
 * and read back which hit is chosen and which outputs are written. The context tests add a context
 * to a scene and watch the scene's world pointer, its scaled step list and the debug flag that
 * attaching registers. Steps, records and worlds are locals or members linked by address, so they
 * have to outlive their links.
 */
#include "game_framework/physics/PhysicSceneContext.h"

#include "FakePhysicWorldTestSupport.h"
#include "game_framework/GameScene.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/DebugDrawFlags.h"

#include <gtest/gtest.h>

// A context whose world is its own member, so a test can read the world's counters through the
// context. Clearing m_bHasWorld makes it answer null, as a context without a world would.
class qCTestPhysicContext : public qIPhysicSceneContext
{
    Q_META_CLASS(qCTestPhysicContext, 0x7E5A5E32u)

public:
    qCFakePhysicWorld m_oWorld;
    bool m_bHasWorld = true;
    qIPhysicWorld* GetWorld() override { return m_bHasWorld ? &m_oWorld : nullptr; }
};

Q_META_CLASS_REGISTER(qCTestPhysicContext, qIPhysicSceneContext, MetaClassOption_NoCopy, nullptr)

namespace
{
class PhysicQueriesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    qCFakePhysicWorld m_oWorld;
    qCFakePhysicObject m_aObjects[3];
    // Straight down over 10 units, so a hit at fraction f lies at y = 10 * (1 - f).
    const qCVec3 m_v3From{0, 10, 0}, m_v3To{0, 0, 0};
};

TEST_F(PhysicQueriesTest, ClosestRayKeepsTheFirstOfEqualFractionsAndComputesThePoint)
{
    // The hits are not sorted and two of them share the smallest fraction. Taking just the first
    // hit would give object 0, and letting a later equal hit replace an earlier one would give
    // object 2; only object 1 is right.
    m_oWorld.m_vHits = {{&m_aObjects[0], {1, 0, 0}, 0.7f}, {&m_aObjects[1], {0, 1, 0}, 0.2f}, {&m_aObjects[2], {0, 0, 1}, 0.2f}};
    qCVec3 point, normal;
    qIPhysicObject* object = nullptr;
    ASSERT_TRUE(m_oWorld.RayCastClosest(kPhysicFilterAll, m_v3From, m_v3To, &point, &normal, &object));
    EXPECT_EQ(object, &m_aObjects[1]);
    EXPECT_EQ(normal, qCVec3(0, 1, 0));
    // The hits carry no point, so the query works it out along the ray: fraction 0.2 from y = 10
    // down to 0 gives 8.
    EXPECT_FLOAT_EQ(point.m_fY, 10.0f * 0.8f);
    // Null outputs are allowed.
    EXPECT_TRUE(m_oWorld.RayCastClosestMasked(qSPhysicRayMasks(1, 1), m_v3From, m_v3To, nullptr, nullptr, nullptr));

    m_oWorld.m_vHits.clear();
    // A miss must leave all three outputs alone, so they are first set to values that the query
    // would not produce by itself.
    const qCVec3 untouched{5, 5, 5};
    point = normal = untouched;
    object = &m_aObjects[2];
    EXPECT_FALSE(m_oWorld.RayCastClosest(kPhysicFilterAll, m_v3From, m_v3To, &point, &normal, &object));
    EXPECT_EQ(point, untouched);
    EXPECT_EQ(normal, untouched);
    EXPECT_EQ(object, &m_aObjects[2]);
}

TEST_F(PhysicQueriesTest, ExclusionsApplyToOneQueryAndNestedExcludingQueriesAreRefused)
{
    m_oWorld.m_vHits = {{&m_aObjects[0], {0, 1, 0}, 0.5f}};
    qCTVector<qIPhysicObject*> excluded;
    excluded.Append(&m_aObjects[0]);
    qCVec3 point;
    // The single hit belongs to the excluded object, so nothing is left to report although the ray
    // does meet something.
    EXPECT_FALSE(m_oWorld.RayCastClosestExcluding(qSPhysicRayMasks(~u64(0), ~u64(0)), m_v3From, m_v3To, excluded, &point,
                                                  nullptr, nullptr));
    EXPECT_FALSE(m_oWorld.RayCastClosestExcludingAll(m_v3From, m_v3To, excluded, &point));
    EXPECT_TRUE(m_oWorld.RayCastClosest(kPhysicFilterAll, m_v3From, m_v3To, &point, nullptr, nullptr))
        << "the next plain query is not affected";
    EXPECT_FLOAT_EQ(point.m_fY, 5.0f);

    // A callback that starts a second excluding query: refused and logged, the outer one goes on.
    static bool s_bInnerResult;
    // Starts as true, so a false afterwards can only come from the inner query having run and been
    // refused. It is static because a lambda that captures nothing cannot use an ordinary local,
    // and it is set here again because a static keeps its value when the test is repeated.
    s_bInnerResult = true;
    m_oWorld.m_pfnDuringCast = [](qCFakePhysicWorld* world) {
        // The callback unhooks itself first, so the query it starts cannot call it again and
        // recurse.
        world->m_pfnDuringCast = nullptr;
        qCTVector<qIPhysicObject*> none;
        s_bInnerResult = world->RayCastClosestExcludingAll({0, 1, 0}, {0, 0, 0}, none, nullptr);
    };
    CLogCapture log;
    qCTVector<qIPhysicObject*> nothing;
    EXPECT_TRUE(m_oWorld.RayCastClosestExcludingAll(m_v3From, m_v3To, nothing, &point));
    EXPECT_FALSE(s_bInnerResult);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].m_sText.find("excluding"), std::string::npos);
}

TEST_F(PhysicQueriesTest, SweepClosestReportsTheWorldsPointAndMasksRecordRule)
{
    m_oWorld.m_vHits = {{&m_aObjects[0], {1, 0, 0}, 0.6f}, {&m_aObjects[1], {0, 1, 0}, 0.3f}};
    f32 fraction = 0;
    qCVec3 normal, point;
    qIPhysicObject* object = nullptr;
    ASSERT_TRUE(m_oWorld.SweepObjectClosest(kPhysicFilterAll, &m_aObjects[2], qCMatrix4::Identity, qCMatrix4::Identity,
                                            &fraction, &normal, &object, &point));
    EXPECT_FLOAT_EQ(fraction, 0.3f);
    EXPECT_EQ(object, &m_aObjects[1]);
    // With two identity transforms, interpolating along the sweep would give the origin. The
    // expected (0.3, 0, 0) therefore shows that the point comes from the world's hit and is not
    // computed from the fraction, unlike the ray's.
    EXPECT_EQ(point, qCVec3(0.3f, 0, 0));

    // A bit above the low 32, which would be lost if groups or masks were narrowed to 32 bits on
    // the way.
    const u64 high = u64(1) << 50;
    // The arguments are the groups of which one is enough, the groups that rule an object out, and
    // the bits the object's own mask must share. Group high passes through bit 50 alone; high | 4
    // has that bit too, but bit 2 is excluded and the exclusion wins.
    const qSPhysicRayMasks masks(high | 1, u64(1) << 2, high);
    EXPECT_TRUE(masks.Accepts(high, high));
    EXPECT_FALSE(masks.Accepts(high | 4, high)) << "an excluded group";
    EXPECT_FALSE(masks.Accepts(2, high)) << "no required group";
    EXPECT_FALSE(masks.Accepts(high, 1)) << "mask misses";
    // The form with two arguments excludes no group.
    EXPECT_EQ(qSPhysicRayMasks(1, 2), qSPhysicRayMasks(1, 0, 2));
}

TEST_F(PhysicQueriesTest, AttachObjectCachesKindWorldAndFilter)
{
    qCFakePhysicObject& object = m_aObjects[0];
    EXPECT_EQ(object.GetCachedKind(), qSPhysicObjectKind::Other);
    EXPECT_FALSE(object.IsActive());
    EXPECT_EQ(object.GetScale(), qCVec3(1, 1, 1));
    // The braces give the preset id, the group and the mask; bit 40 again needs the full 64 bits
    // to survive.
    ASSERT_TRUE(qIPhysicWorld::AttachObject(&object, &m_oWorld, {7, u64(1) << 40, 3}));
    EXPECT_EQ(object.GetWorld(), &m_oWorld);
    EXPECT_EQ(object.GetFilter().m_iPresetId, 7);
    EXPECT_EQ(object.GetFilter().m_uGroup, u64(1) << 40);
    qIPhysicWorld::DetachObject(&object);
    EXPECT_EQ(object.GetWorld(), nullptr);

    EXPECT_STREQ(qSPhysicObjectKind::GetDisplayName(0), "Static box");
    EXPECT_STREQ(qSPhysicObjectKind::GetDisplayName(16), "Ghost shapeList");
    // Valid kinds run from 0 to 16; an index on either side gives null and does not read outside
    // the names.
    EXPECT_EQ(qSPhysicObjectKind::GetDisplayName(17), nullptr);
    EXPECT_EQ(qSPhysicObjectKind::GetDisplayName(-1), nullptr);
}

class PhysicSceneContextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Records the order in which steps of the scaled list run.
struct qSStepOrder
{
    std::vector<i32>* order;
    i32 priority;
    void Run(const qSTime&) { order->push_back(priority); }
};

TEST_F(PhysicSceneContextTest, AttachPublishesRegistersTheFlagOnceAndStepsAtMinus4900)
{
    // Attaching the context registers its flag here, so the manager is built before the context.
    qCDebugDrawFlagsMgr flags;
    qCGameScene scene;
    std::vector<i32> order;
    // Added out of order on purpose: the list has to sort them, the highest priority running
    // first.
    qSStepOrder records[4] = {{&order, -3000}, {&order, -4800}, {&order, -5000}, {&order, -4900}};
    qCCallScheduleStep steps[4];
    for (u32 i = 0; i < 4; ++i)
    {
        steps[i].SetPriority(records[i].priority);
        // The step calls the record through its address, so neither array may go or move while the
        // steps are linked.
        steps[i].BindMember<&qSStepOrder::Run>(&records[i]);
        scene.GetScaledSteps().AddStep(&steps[i]);
    }

    auto* context = scene.CreateContext<qCTestPhysicContext>();
    EXPECT_EQ(scene.GetPhysicSceneContext(), context);
    EXPECT_EQ(scene.GetPhysicWorld(), &context->m_oWorld);
    EXPECT_EQ(FindPhysicWorld(&scene), &context->m_oWorld);
    ASSERT_NE(flags.FindFlag(0x015060FDu), nullptr);
    EXPECT_STREQ(flags.FindFlag(0x015060FDu)->m_sLabel.CStr(), "Physic");
    EXPECT_STREQ(flags.FindFlag(0x015060FDu)->m_sIcon.CStr(), "Editor\\Icon\\icon_colmesh.png");

    qSTime time;
    time.m_fElapsed = 0.25f;
    scene.GetScaledSteps().Update(time);
    ASSERT_EQ(context->m_oWorld.m_vSteps.size(), 1u);
    EXPECT_FLOAT_EQ(context->m_oWorld.m_vSteps[0], 0.25f);
    // The physics step ran between the -4900 step added earlier and the -5000 one.
    const std::vector<i32> expected = {-3000, -4800, -4900, -5000};
    EXPECT_EQ(order, expected);
    // The step always hands the time to the world; a disabled world decides to stay still itself.
    context->m_oWorld.SetEnabled(false);
    scene.GetScaledSteps().Update(time);
    EXPECT_EQ(context->m_oWorld.m_iStepCalls, 2);
    // The second update reaches the world, which raises the call count to 2, but the disabled
    // world records no further step time.
    EXPECT_EQ(context->m_oWorld.m_vSteps.size(), 1u);
    context->m_oWorld.SetEnabled(true);

    context->OnSceneStart();
    context->OnSceneStop();
    EXPECT_EQ(context->m_oWorld.m_iStarts, 1);
    EXPECT_EQ(context->m_oWorld.m_iStops, 1);

    // Detach and attach again: one step, the relabelled flag kept.
    flags.FindFlag(0x015060FDu)->m_sLabel.Assign("Mine"_qs);
    const u32 count = scene.GetScaledSteps().GetStepCount();
    // Removing a context clears both scene pointers and takes its one step out of the list, but
    // the context itself stays alive and can be added again.
    scene.RemoveContext(context);
    EXPECT_EQ(scene.GetPhysicWorld(), nullptr);
    EXPECT_EQ(scene.GetPhysicSceneContext(), nullptr);
    EXPECT_EQ(scene.GetScaledSteps().GetStepCount(), count - 1);
    scene.AddContext(context);
    EXPECT_EQ(scene.GetScaledSteps().GetStepCount(), count);
    // Attaching for the second time finds the flag already there and must not write the default
    // label over a changed one.
    EXPECT_STREQ(flags.FindFlag(0x015060FDu)->m_sLabel.CStr(), "Mine");
    // The steps are locals declared after the scene and so are destroyed before it; unlinking them
    // first leaves no dead step in its list.
    for (qCCallScheduleStep& step : steps)
        scene.GetScaledSteps().UnlinkStep(&step);
}

TEST_F(PhysicSceneContextTest, AContextWithoutAWorldIsNotAttached)
{
    qCGameScene scene;
    auto* context = new qCTestPhysicContext();
    // Set before the context is added, because attaching is when the world is asked for. The
    // refusal must also leave the step list as it was, since a step without a world would have
    // nothing to advance.
    context->m_bHasWorld = false;
    const u32 count = scene.GetScaledSteps().GetStepCount();
    CLogCapture log;
    scene.AddContext(context);
    EXPECT_EQ(scene.GetPhysicSceneContext(), nullptr);
    EXPECT_EQ(scene.GetScaledSteps().GetStepCount(), count);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines()[0].m_sText.find("no physics world"), std::string::npos);
}
} // namespace
