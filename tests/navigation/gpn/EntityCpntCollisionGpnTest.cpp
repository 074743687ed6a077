// Two bodies with collision nodes of radius 1 pushed apart by one post-update phase of 0.1 s:
// shared and full pushes, immovable bodies, priorities, damping, coincident nodes, no passes, no
// "Collision" world, and the stored form.
#include "navigation/gpn/EntityCpntCollisionGpn.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityLogicTestSupport.h"
#include "meta/MetaClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace EntityCpntCollisionGpnTest
{
struct SBody
{
    bool m_bImmovable;
    i32 m_iPriority;
    qCVec3 m_v3At;
};

class CollisionGpn : public EntityLogicTest
{
protected:
    void TearDown() override
    {
        m_vpBodies.clear();
        EntityLogicTest::TearDown();
    }
    qCEntity& Body(qCEntityCpntCollisionGpnSettings& settings, const SBody& body, u32 iterations, f32 damping)
    {
        settings.m_oRadius.m_oDefault.SetFloat(1.0f);
        settings.m_bImmovable = body.m_bImmovable;
        settings.m_oPriority.m_oDefault = qCEntityValueUnion(body.m_iPriority);
        settings.m_uIterations = iterations;
        settings.m_fDamping = damping;
        m_vpBodies.push_back(std::make_unique<qCEntity>(&m_oScene));
        qCEntity& entity = *m_vpBodies.back();
        entity.SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        entity.Build(list);
        entity.SetPositionRaw(body.m_v3At, "");
        entity.EnterScene();
        entity.GetCpnts()[0]->Activate();
        return entity;
    }
    std::vector<std::unique_ptr<qCEntity>> m_vpBodies;
};

TEST_F(CollisionGpn, PushesPerModeAndPriority)
{
    struct Case
    {
        const char* m_pName;
        bool m_bWorld;
        SBody m_oA, m_oB;
        u32 m_uIterations;
        f32 m_fDamping;
        qCVec3 m_v3A, m_v3B;
    };
    const Case cases[] = {
        {"equal priorities share, at the push speed", true, {false, 0, {0, 0, 0}}, {false, 0, {1.5f, 0, 0}}, 4, 1.0f,
         {-0.1f, 0, 0}, {1.6f, 0, 0}},
        {"against an immovable one: the full overlap", true, {false, 0, {0, 0, 0}}, {true, 0, {1.5f, 0, 0}}, 4, 1.0f,
         {-0.5f, 0, 0}, {1.5f, 0, 0}},
        {"damped", true, {false, 0, {0, 0, 0}}, {true, 0, {1.5f, 0, 0}}, 4, 0.5f, {-0.25f, 0, 0}, {1.5f, 0, 0}},
        {"only the lower priority moves", true, {false, 2, {0, 0, 0}}, {false, 1, {1.5f, 0, 0}}, 4, 1.0f,
         {0, 0, 0}, {2.0f, 0, 0}},
        {"coincident: pushed along +z", true, {false, 0, {0, 0, 0}}, {true, 0, {0, 0, 0}}, 4, 1.0f, {0, 0, 2.0f},
         {0, 0, 0}},
        {"apart on the ground, whatever the heights", true, {false, 0, {0, 0, 0}}, {true, 0, {2.5f, 0.5f, 0}}, 4, 1.0f,
         {0, 0, 0}, {2.5f, 0.5f, 0}},
        {"no pass", true, {false, 0, {0, 0, 0}}, {true, 0, {1.5f, 0, 0}}, 0, 1.0f, {0, 0, 0}, {1.5f, 0, 0}},
    };
    m_oScene.CreateContext<qCGpnSceneContext>()->AddCollisionWorld(nullptr, 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qCEntityCpntCollisionGpnSettings a, b;
        qCEntity& first = Body(a, c.m_oA, c.m_uIterations, c.m_fDamping);
        qCEntity& second = Body(b, c.m_oB, c.m_uIterations, c.m_fDamping);
        auto* collision = static_cast<qCEntityCpntCollisionGpn*>(first.GetCpnts()[0]);
        EXPECT_EQ(collision->HasNeighbourQuery(), c.m_bWorld);
        EXPECT_EQ(collision->IsInCollisionStep(), !c.m_oA.m_bImmovable);
        m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
        for (auto [entity, expected] : {std::pair{&first, c.m_v3A}, std::pair{&second, c.m_v3B}})
        {
            const qCVec3 at = entity->GetPosition();
            EXPECT_NEAR(at.m_fX, expected.m_fX, 1e-5f);
            EXPECT_NEAR(at.m_fY, expected.m_fY, 1e-5f);
            EXPECT_NEAR(at.m_fZ, expected.m_fZ, 1e-5f);
        }
        m_vpBodies.clear();
    }
}

TEST_F(CollisionGpn, WithoutTheCollisionWorldNothingMoves)
{
    m_oScene.CreateContext<qCGpnSceneContext>()->AddBodyWorld();
    qCEntityCpntCollisionGpnSettings a, b;
    qCEntity& first = Body(a, {false, 0, {0, 0, 0}}, 4, 1.0f);
    Body(b, {true, 0, {1.5f, 0, 0}}, 4, 1.0f);
    auto* collision = static_cast<qCEntityCpntCollisionGpn*>(first.GetCpnts()[0]);
    EXPECT_FALSE(collision->HasNeighbourQuery());
    EXPECT_EQ(collision->GetGpn().GetPartitioning(), nullptr);
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
    EXPECT_EQ(first.GetPosition(), qCVec3(0.0f, 0.0f, 0.0f));
}

TEST(CollisionGpnSettings, DefaultsAndPassesFromMinorOne)
{
    EnsureMetaStarted();
    qCEntityCpntCollisionGpnSettings fresh;
    EXPECT_EQ(fresh.m_uGpnId, qCGpnSceneContext::kCollisionId);
    EXPECT_TRUE(fresh.m_bImmovable);
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCEntityCpntCollisionGpnSettings::s_pMetaClass));
    for (u16 minor : {u16(0), u16(1)})
    {
        qCEntityCpntCollisionGpnSettings written;
        written.m_bImmovable = false;
        written.m_oPriority.m_oDefault = qCEntityValueUnion(i32(3));
        written.m_oPushSpeed.m_oDefault.SetFloat(2.0f);
        written.m_uIterations = 0;
        written.m_fDamping = 0.5f;
        meta->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        meta->SetVersion(1, 1);
        qCEntityCpntCollisionGpnSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_FALSE(read.m_bImmovable);
        EXPECT_EQ(read.m_oPriority.m_oDefault.GetInt(), 3);
        EXPECT_EQ(read.m_oPushSpeed.m_oDefault.GetFloat(), 2.0f);
        EXPECT_EQ(read.m_uIterations, minor >= 1 ? 0u : 4u) << "0 passes load";
        EXPECT_EQ(read.m_fDamping, minor >= 1 ? 0.5f : 1.0f);
    }
}
} // namespace EntityCpntCollisionGpnTest
