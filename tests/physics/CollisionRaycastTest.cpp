/*
 * Runs the collision raycast components against a small physics world with one floor and one wall.
 * Spawn builds an entity around a single component; the tests then activate it and drive it with a
 * step of the host or with a move of the entity. Results are read from published values, from the
 * activation of another component, or from the position the entity ends up at. Expected numbers
 * follow from the floor's top at y = 0 and the wall's face at x = 5. A separate test checks the
 * editor category through the meta registry.
 */
#include "physics/CollisionRaycast.h"

#include "PhysicGameObjectsTestSupport.h"
#include "entity/Entity.h"
#include "entity/EntityTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Records what the listeners receive in order of arrival, so index 0 is the cast made at
// activation. Listeners hold its address, so it has to outlive the entity they are attached to.
struct CPublished
{
    std::vector<qCVec3> positions, normals;
    std::vector<bool> hits;
    void OnPosition(const qCEntityValueUnionArg& v) { positions.push_back(v.GetVec3()); }
    void OnNormal(const qCEntityValueUnionArg& v) { normals.push_back(v.GetVec3()); }
    void OnHit(const qCEntityValueUnionArg& v) { hits.push_back(v.GetBool()); }
};

// A floor whose top is y = 0 and a wall whose face is x = 5.
class CollisionRaycastTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qSPhysicPlacement floor, wall;
        // The boxes are given by centre and half extents: -0.5 + 0.5 puts the floor's top at 0,
        // and 5.5 - 0.5 puts the wall's face at 5.
        floor.m_mTransform.SetTranslation(qCVec3(0, -0.5f, 0));
        wall.m_mTransform.SetTranslation(qCVec3(5.5f, 0, 0));
        m_vpBoxes.push_back(m_oScene.World().CreateStaticBox(kPhysicFilterAll, {10, 0.5f, 10}, floor));
        m_vpBoxes.push_back(m_oScene.World().CreateStaticBox(kPhysicFilterAll, {0.5f, 5, 5}, wall));
        for (qIStaticBox* box : m_vpBoxes)
            box->SetActive(true);
    }
    void TearDown() override
    {
        // The entity goes first, while the boxes and the scene it was built in still exist.
        m_pEntity.reset();
        for (qIStaticBox* box : m_vpBoxes)
            m_oScene.World().DestroyStaticBox(box);
    }
    // Replaces the current entity with one that has a single component and returns that component.
    // The pointer is valid until m_pEntity is reset, and C must match the settings, as the cast is
    // unchecked.
    template <class C>
    C* Spawn(qIEntityCpntSettings& settings, const qCVec3& at)
    {
        m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        m_pEntity->Build(list);
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->EnterScene();
        // The component is looked up by the address of its settings, so this has to be the same
        // object that was passed to Build.
        return static_cast<C*>(m_pEntity->FindCpntBySettings(&settings));
    }

    CPhysicsScene m_oScene;
    CTestEntityHost m_oHost;
    std::vector<qIStaticBox*> m_vpBoxes;
    std::unique_ptr<qCEntity> m_pEntity;
};

void PlaceAt(qCEntity3dLocatorSettings& locator, const qCVec3& p)
{
    // A fixed world position makes the ray's ends independent of where the entity stands.
    locator.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldPositionValue;
    locator.m_oPositionValue.m_oDefault.SetVec3(p);
}

TEST_F(CollisionRaycastTest, CastsBetweenItsLocatorsAndPublishesTheHit)
{
    struct
    {
        qCVec3 start, end;
        bool oneShot;
        bool hit;
        qCVec3 position, normal;
    } const cases[] = {
        {{1, 5, 0}, {1, -5, 0}, false, true, {1, 0, 0}, {0, 1, 0}},
        {{1, 5, 0}, {1, 1, 0}, false, false, {1, 1, 0}, {0, 1, 0}}, // nothing: towards the start
        {{1, 2, 0}, {1, 2, 0}, true, false, {1, 2, 0}, {0, 0, 1}},  // a point: the fallback normal
    };
    // The first ray crosses the floor at y = 0. The second ends at y = 1, above it, and reports
    // its own end point. The third has no length, so no direction can be derived from it.
    for (const auto& c : cases)
    {
        qCEntityCpntCollisionRaycastSettings settings;
        settings.m_oFilter = kPhysicFilterAll;
        settings.m_bAutoDeactivate = c.oneShot;
        PlaceAt(settings.m_oStart, c.start);
        PlaceAt(settings.m_oEnd, c.end);
        auto* ray = Spawn<qCEntityCpntCollisionRaycast>(settings, {0, 0, 0});
        CPublished heard;
        // The listeners are attached before Activate because the first cast is made during
        // activation and would otherwise go unheard.
        ray->GetValueListeners(qCEntityCpntCollisionRaycast::kHitPositionValueId)
            ->Append(qCEntityValueListener::FromMember<&CPublished::OnPosition>(&heard));
        ray->GetValueListeners(qCEntityCpntCollisionRaycast::kHitNormalValueId)
            ->Append(qCEntityValueListener::FromMember<&CPublished::OnNormal>(&heard));
        ray->GetValueListeners(qCEntityCpntCollisionRaycast::kHitValueId)
            ->Append(qCEntityValueListener::FromMember<&CPublished::OnHit>(&heard));
        ray->Activate();
        m_oHost.RunPhase(EntityPhase_Step, 1.0f / 60.0f);
        m_oHost.Flush();
        const size_t casts = c.oneShot ? 1u : 2u; // at activation, then each step unless one-shot
        // An assertion rather than an expectation, since the lines below index the first entry.
        ASSERT_EQ(heard.hits.size(), casts) << c.start.m_fY;
        EXPECT_EQ(heard.hits[0], c.hit);
        EXPECT_NEAR(heard.positions[0].m_fY, c.position.m_fY, 1e-3f);
        EXPECT_NEAR(heard.normals[0].m_fY, c.normal.m_fY, 1e-3f);
        EXPECT_NEAR(heard.normals[0].m_fZ, c.normal.m_fZ, 1e-3f);
        // An id without a published value yields null, not an empty list.
        EXPECT_EQ(ray->GetValueListeners(0x12345678u), nullptr);
        // Drops the entity before heard, which its listeners point to, goes out of scope.
        m_pEntity.reset();
    }
}

// The ray hits the floor; the component it names ("A", the entity's first) is activated on the
// hit, and an empty picker activates nothing.
TEST_F(CollisionRaycastTest, AHitActivatesTheNamedComponentAndAnEmptyPickerNone)
{
    for (const bool named : {false, true})
    {
        // Serves only as the target to be activated; its own raycast plays no part in the result.
        qCEntityCpntCollisionEntityRaycastSettings first;
        first.m_oName.SetNameString("A"_qs);
        // Has to start inactive, or the check at the end could not tell an activation by the hit
        // from the initial state.
        first.m_bInitiallyActive = false;
        qCEntityCpntCollisionRaycastSettings settings;
        settings.m_oFilter = kPhysicFilterAll;
        PlaceAt(settings.m_oStart, {1, 5, 0});
        PlaceAt(settings.m_oEnd, {1, -5, 0});
        if (named)
            settings.m_oOnHit.m_oMainId.SetNameString("A"_qs);
        // Built by hand because Spawn takes only one settings object and this entity needs two
        // components.
        m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&first);
        list.Append(&settings);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        qIEntityCpnt* a = m_pEntity->FindCpntBySettings(&first);
        ASSERT_FALSE(a->IsActive());
        m_pEntity->FindCpntBySettings(&settings)->Activate();
        m_oHost.RunPhase(EntityPhase_Step, 1.0f / 60.0f);
        m_oHost.Flush();
        EXPECT_EQ(a->IsActive(), named) << (named ? "named" : "empty picker");
        m_pEntity.reset();
    }
}

// Every class of both components sits in the editor category "Physic".
TEST(CollisionComponentClasses, AreInThePhysicCategory)
{
    for (const char* name :
         {"qCEntityCpntCollisionRaycast", "qCEntityCpntCollisionRaycastSettings", "qCEntityCpntCollisionEntityRaycast",
          "qCEntityCpntCollisionEntityRaycastSettings", "qCEntityCpntCollisionVolumeDetector",
          "qCEntityCpntCollisionVolumeDetectorSettings", "qCEntityCpntCollisionVolumeExtraction",
          "qCEntityCpntCollisionVolumeExtractionSettings", "qCEntityCpntCollisionVolumeFollowLinker",
          "qCEntityCpntCollisionVolumeFollowLinkerSettings"})
    {
        // Needed here because this test has no fixture to start the meta system. It runs once per
        // name, so repeated calls have to be harmless.
        EnsureMetaStarted();
        const qIMetaClass* meta = FindMetaClassByName(name, false);
        ASSERT_NE(meta, nullptr) << name;
        EXPECT_STREQ(GetCategory(meta).GetName().CStr(), "Physic") << name;
    }
}

TEST_F(CollisionRaycastTest, EntityMovesStopInFrontOfTheWorld)
{
    qCEntityCpntCollisionEntityRaycastSettings settings;
    settings.m_oFilter = kPhysicFilterAll;
    // Stops the entity 0.1 short of the surface, which gives x = 5 - 0.1 = 4.9 at the wall.
    settings.m_fBackOff = 0.1f;
    // The ray runs 1 above the entity, but the offset is taken off again when the stopped position
    // is set.
    settings.m_fHeightOffset = 1.0f;
    settings.m_fMinimumMove = 0.5f;
    auto* guard = Spawn<qCEntityCpntCollisionEntityRaycast>(settings, {0, 0.5f, 0});
    guard->Activate();
    // A listener after the guard sees the corrected move.
    struct SLater
    {
        qCVec3 seen;
        void On(const qCVec3&, qCVec3& next) { seen = next; }
    } later;
    // Connected after the guard was activated, so next already holds the corrected position when
    // On copies it.
    m_pEntity->m_oMovedListeners.ConnectMember<&SLater::On>(&later);
    m_pEntity->SetPosition({10, 0.5f, 0}, "");
    EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 4.9f, 1e-4f) << "0.1 before the wall along the move";
    EXPECT_EQ(later.seen, m_pEntity->GetPosition());
    // later is a local, while the entity lives on until TearDown, so the connection must not
    // remain.
    m_pEntity->m_oMovedListeners.RemoveMember<&SLater::On>(&later);
    EXPECT_NEAR(m_pEntity->GetPosition().m_fY, 0.5f, 1e-5f) << "at its own height";

    // Down through the floor's top (the ray runs 1 higher): a move of exactly the minimum is not
    // tested, a longer one is stopped 0.1 above the floor.
    m_pEntity->SetPositionRaw({0, -0.8f, 0}, "");
    // The move is 0.5 long, equal to the minimum. Its ray would go from 0.2 to -0.3 and cross the
    // floor, so arriving at -1.3 shows that no cast was made.
    m_pEntity->SetPosition({0, -1.3f, 0}, "");
    EXPECT_FLOAT_EQ(m_pEntity->GetPosition().m_fY, -1.3f);
    m_pEntity->SetPositionRaw({0, -0.8f, 0}, "");
    // The move is 0.6 long, so the ray from 0.2 to -0.4 is cast and hits at y = 0. Backed off to
    // 0.1 and lowered by the offset of 1, the entity stops at -0.9.
    m_pEntity->SetPosition({0, -1.4f, 0}, "");
    EXPECT_NEAR(m_pEntity->GetPosition().m_fY, -0.9f, 1e-4f);
    guard->Deactivate();
    // This path crosses the wall's face at x = 5 and would be stopped if the guard were still
    // active.
    m_pEntity->SetPosition({10, -0.3f, 0}, "");
    EXPECT_FLOAT_EQ(m_pEntity->GetPosition().m_fX, 10.0f) << "inactive: moves are free";
}
} // namespace
