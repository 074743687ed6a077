// Line of sight: occluder outlines of each shape placed by their entity's heading, the scene
// context's listeners, and the traverser component's line-of-sight filter hiding a node behind a
// wall.
#include "navigation/los/LosOccluder.h"

#include "entity/EntityLogicTestSupport.h"
#include "entity/LosSceneContext.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/los/LosFilters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace LosTest
{
// Each row fills a fresh settings object, calls BuildShape and checks only how many edges come
// out, not where they lie. The degenerate rows matter as much as the plain ones: a circle without
// segments, a free shape with fewer than two points and a shape value with no outline must all
// give an empty outline.
TEST(LosOccluderSettings, OutlineOfEachShape)
{
    EnsureMetaStarted();
    struct Case
    {
        const char* name;
        qSLosOccluderShape::EType shape;
        u32 points;
        bool closed;
        // Sets the edge count in the circle rows only. The other rows pass 8 and still expect 4,
        // 2, 3, 1 or 0 edges.
        u32 segments;
        u32 edges;
    };
    // An open free shape of n points has n - 1 edges and a closed one has n, so three points give
    // 2 or 3. Two points are the exception: closing them would only run back along the same edge,
    // so the count stays 1.
    const Case cases[] = {
        {"circle of 8", qSLosOccluderShape::Circle, 0, true, 8, 8},
        {"circle of 0", qSLosOccluderShape::Circle, 0, true, 0, 0},
        {"circle of 1", qSLosOccluderShape::Circle, 0, true, 1, 1},
        {"rectangle", qSLosOccluderShape::Rectangle, 0, true, 8, 4},
        {"open free shape of 3", qSLosOccluderShape::FreeShape, 3, false, 8, 2},
        {"closed free shape of 3", qSLosOccluderShape::FreeShape, 3, true, 8, 3},
        {"two points, closed", qSLosOccluderShape::FreeShape, 2, true, 8, 1},
        {"one point", qSLosOccluderShape::FreeShape, 1, true, 8, 0},
        {"no points", qSLosOccluderShape::FreeShape, 0, true, 8, 0},
        {"unknown shape", qSLosOccluderShape::EType(7), 0, true, 8, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCEntityCpntLosOccluderSettings settings;
        settings.m_eShape = c.shape;
        settings.m_uCircleSegments = c.segments;
        settings.m_bClosed = c.closed;
        // The points lie on the parabola y = x * x, for example (0, 0), (1, 1) and (2, 4), so no
        // two coincide and no three share a line.
        for (u32 i = 0; i < c.points; ++i)
            settings.m_vPoints.Append(qCVec2(f32(i), f32(i * i)));
        // The outline is derived from the fields above, so this has to come after the last of them
        // is set.
        settings.BuildShape();
        EXPECT_EQ(settings.GetOutline().m_vEdges.GetCount(), c.edges);
    }
}

// Three entities take part: the watcher, built by the base fixture from the added settings, and
// the wall and the hero, each made by Spawn. Tests move the last two and ask Seen() what the
// watcher's traverser still returns.
class LineOfSight : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_pGpn = m_oScene.CreateContext<qCGpnSceneContext>();
        m_pGpn->AddBodyWorld();
        m_pLos = m_oScene.CreateContext<qCLosSceneContext>();

        // The watcher at the origin sees every Body node within 20, through its line-of-sight filter.
        NameSettings(m_oEyes, "Eyes");
        // Must match the id given to the hero's node below; the hero is the one Body node spawned
        // here, so Seen() is 0 or 1.
        m_oEyes.m_oCommon.m_oGpnFilter.m_iValue = i32(qCGpnSceneContext::kBodyId);
        auto* around = new qCEntityGpnAroundPositionTraverserSettings();
        around->m_oMaxRadius.m_oDefault.SetFloat(20.0f);
        m_oEyes.AddTraverser(around);
        m_oEyes.AddFilter(new qCEntityGpnLosFilterSettings());
        m_oEyes.LoadResources(nullptr);
        Add(m_oEyes);
        Build();
        Get<qIEntityCpnt>("Eyes")->Activate();

        // A wall 4 wide across +z at z = 5, facing +z.
        NameSettings(m_oWall, "Wall");
        m_oWall.m_eShape = qSLosOccluderShape::Rectangle;
        m_oWall.m_v2RectangleSize = qCVec2(4.0f, 0.2f);
        // The size has to be set first, since the outline is built from it. Spawned at z = 5, the
        // wall covers x from -2 to 2 and z from 4.9 to 5.1.
        m_oWall.BuildShape();
        m_pWall = Spawn(m_oWall, {0.0f, 0.0f, 5.0f});
        NameSettings(m_oBody, "Body");
        m_oBody.m_uGpnId = qCGpnSceneContext::kBodyId;
        m_pHero = Spawn(m_oBody, {0.0f, 0.0f, 10.0f});
    }
    // Both entities were made with pointers to the scene and the host, so they go before the base
    // class tears those down.
    void TearDown() override
    {
        m_pHero.reset();
        m_pWall.reset();
        EntityLogicTest::TearDown();
    }
    // Builds a one-component entity, places it, enters it into the scene and activates the
    // component. The settings need their name before the call, because the component is looked up
    // by that name's id. The caller owns the result.
    std::unique_ptr<qCEntity> Spawn(qIEntityCpntSettings& settings, const qCVec3& at)
    {
        auto entity = std::make_unique<qCEntity>(&m_oScene);
        entity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        entity->Build(list);
        // Placed before it enters the scene, so the entity is never there at the default position.
        entity->SetPositionRaw(at, "");
        entity->EnterScene();
        const u32 id = settings.m_oName.GetId();
        entity->FindCpntByName(&id)->Activate();
        return entity;
    }
    // Runs a new traversal on each call, so the count reflects where the wall and the hero stand
    // at that moment.
    u32 Seen()
    {
        qCTVector<qCGpn*> out;
        Get<qCEntityCpntGpnTraverser>("Eyes")->TraverseGpn(out);
        return out.GetCount();
    }

    qCGpnSceneContext* m_pGpn = nullptr;
    qCLosSceneContext* m_pLos = nullptr;
    qCEntityCpntGpnTraverserSettings m_oEyes;
    qCEntityCpntLosOccluderSettings m_oWall;
    qCEntityCpntGpnSettings m_oBody;
    std::unique_ptr<qCEntity> m_pWall, m_pHero;
};

void CountChange(void* count, qC2dEdgeMeshInstance*)
{
    ++*static_cast<u32*>(count);
}

TEST_F(LineOfSight, TheWallHidesTheHeroUntilItStepsAside)
{
    EXPECT_EQ(Seen(), 0u) << "straight behind the wall";
    // The line from the origin to (1.9, 10) crosses z = 5 at x = 0.95, within the wall's half
    // width of 2.
    m_pHero->SetPosition({1.9f, 0.0f, 10.0f}, "");
    EXPECT_EQ(Seen(), 0u) << "the ray still crosses the wall near its end";
    // Here the line crosses z = 5 at x = 3, beyond the wall's end at 2.
    m_pHero->SetPosition({6.0f, 0.0f, 10.0f}, "");
    EXPECT_EQ(Seen(), 1u);
    // On the ground the hero is 3 away, before the wall's near face at 4.9. Its height of 30 must
    // count neither for the occluder nor against the radius of 20.
    m_pHero->SetPosition({0.0f, 30.0f, 3.0f}, "");
    EXPECT_EQ(Seen(), 1u) << "in front of the wall, whatever the height";

    // Turned a quarter, the wall runs along z (x within 0.1, z from 3 to 7): a hero a little
    // aside is seen past it.
    m_pHero->SetPosition({1.0f, 0.0f, 10.0f}, "");
    EXPECT_EQ(Seen(), 0u);
    // A quarter turn about y: the two equal parts are the sine and cosine of 45 degrees. The line
    // to (1, 10) is already at x = 0.3 when it reaches z = 3, so it clears the turned wall.
    m_pWall->SetRotation(qCQuaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    const auto* wall = static_cast<const qCEntityCpntLosOccluder*>(m_pWall->FindCpnt(qCEntityCpntLosOccluder::s_pMetaClass));
    // The bounds are two-dimensional and follow the entity's rotation; their second axis is the
    // world's z.
    const qCBox2& box = wall->GetOutline().m_b2Bounds;
    EXPECT_NEAR(box.m_v2Max.m_fX - box.m_v2Min.m_fX, 0.2f, 1e-4f);
    EXPECT_NEAR(box.m_v2Max.m_fY - box.m_v2Min.m_fY, 4.0f, 1e-4f);
    EXPECT_EQ(Seen(), 1u);

    // Deactivated, the wall leaves the index and the listeners hear of it.
    u32 changes = 0;
    m_pLos->AddOccluderListener(&changes, &CountChange);
    m_pWall->SetRotation(qCQuaternion());
    m_pHero->SetPosition({0.0f, 0.0f, 10.0f}, "");
    EXPECT_EQ(Seen(), 0u);
    const u32 wallId = m_oWall.m_oName.GetId();
    m_pWall->FindCpntByName(&wallId)->Deactivate();
    // The listener was in place before the wall was turned back, so a count of 1 covers both that
    // turn and the deactivation.
    EXPECT_EQ(changes, 1u);
    EXPECT_FALSE(static_cast<const qCEntityCpntLosOccluder*>(m_pWall->FindCpnt(qCEntityCpntLosOccluder::s_pMetaClass))->IsInserted());
    EXPECT_EQ(Seen(), 1u);
    // The listener holds the address of a local variable, and TearDown destroys the wall after
    // this function has returned. Removal takes the same pair of pointer and function as the
    // registration.
    m_pLos->RemoveOccluderListener(&changes, &CountChange);
}
} // namespace LosTest
