// Two bodies with collision nodes of radius 1 pushed apart by one post-update phase of 0.1 s:
// shared and full pushes, immovable bodies, priorities, damping, coincident nodes, no passes, no
// "Collision" world, and the stored form. Random crowds against a plain resolution that reads
// every neighbour's component, as the pair test did before it read only the record its agent
// keeps.
#include "navigation/gpn/EntityCpntCollisionGpn.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityLogicTestSupport.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "meta/MetaClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace EntityCpntCollisionGpnTest
{
// Runs the collision step on pairs of bodies with results worked out by hand, then on random
// crowds against a direct resolution, and last checks which settings each stored version keeps.
// Entities are built from settings, placed, entered into the scene and activated before a
// post-update phase moves them. The crowd test builds the same settings into two scenes; the host
// steps one, ResolveCrowdPlainly moves the other, and positions are compared after each frame.
// Collision worlds are created before any body enters.
struct SBody
{
    bool m_bImmovable;
    i32 m_iPriority;
    qCVec3 m_v3At;
};

class CollisionGpn : public EntityLogicTest
{
protected:
    // The entities go first, because they were built on the scene and host that the base fixture
    // provides.
    void TearDown() override
    {
        m_vpBodies.clear();
        EntityLogicTest::TearDown();
    }
    // Fills the settings, then builds, places, enters and activates one entity, in that order, so
    // the body enters the scene at its given place. The returned reference stays valid when more
    // bodies are added, since the vector holds pointers. The single settings entry makes component
    // 0 the collision body.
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
        // The expected answer of HasNeighbourQuery. It is true in each case here; the test without
        // a collision world covers the other answer.
        bool m_bWorld;
        SBody m_oA, m_oB;
        u32 m_uIterations;
        f32 m_fDamping;
        qCVec3 m_v3A, m_v3B;
    };
    // The radii add up to 2, so bodies 1.5 apart overlap by 0.5. With equal priorities A's share
    // is 0.25, held to 0.1 by the push speed over 0.1 s; B then sees a gap of 1.6, and its share
    // of 0.2 is held to 0.1 as well. Damping 0.5 gives 0.25 and not more, because a single full
    // push ends the passes: four passes would have reached 0.46875.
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
    // One world serves all the cases, which is why the bodies are removed after each.
    m_oScene.CreateContext<qCGpnSceneContext>()->AddCollisionWorld(nullptr, 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qCEntityCpntCollisionGpnSettings a, b;
        qCEntity& first = Body(a, c.m_oA, c.m_uIterations, c.m_fDamping);
        qCEntity& second = Body(b, c.m_oB, c.m_uIterations, c.m_fDamping);
        auto* collision = static_cast<qCEntityCpntCollisionGpn*>(first.GetCpnts()[0]);
        EXPECT_EQ(collision->HasNeighbourQuery(), c.m_bWorld);
        // An immovable body takes no part in the step, though others are still pushed away from
        // it.
        EXPECT_EQ(collision->IsInCollisionStep(), !c.m_oA.m_bImmovable);
        m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
        for (auto [entity, expected] : {std::pair{&first, c.m_v3A}, std::pair{&second, c.m_v3B}})
        {
            const qCVec3 at = entity->GetPosition();
            EXPECT_NEAR(at.m_fX, expected.m_fX, 1e-5f);
            EXPECT_NEAR(at.m_fY, expected.m_fY, 1e-5f);
            EXPECT_NEAR(at.m_fZ, expected.m_fZ, 1e-5f);
        }
        // Removes the pair before its settings go out of scope and before the next pair is placed
        // on the same ground.
        m_vpBodies.clear();
    }
}

// The bodies overlap by 0.5 just as in the cases above, but the scene has only the body world, so
// the node gets no partitioning and the phase leaves the first body in place.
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

constexpr i32 kCrowdPriorityId = 0x5C0111D1;

// One scene of the crowd: its bodies in creation order (the step's order for the movable ones).
struct SCrowdScene
{
    // The scene and host are declared before the entities, so they are destroyed after them.
    qIGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCGlobalEntityValueSceneContext* m_pGlobals = nullptr;
    std::vector<std::unique_ptr<qCEntity>> m_vpEntities;
    // Plain pointers to components that belong to the entities above.
    std::vector<qCEntityCpntCollisionGpn*> m_vpBodies;

    // Both lists are indexed together and need the same length. The settings are used by pointer,
    // so two scenes built from the same lists share them, and they have to outlive both scenes.
    void Build(const std::vector<std::vector<qIEntityCpntSettings*>>& entities, const std::vector<qCVec3>& at)
    {
        m_pGlobals = m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
        // Declared before any entity is built, so bodies that take their priority from this id
        // find it. It starts at 1.
        m_pGlobals->DeclareValue(kCrowdPriorityId, qCEntityValueUnion(i32(1)), "Crowd priority"_qs, ""_qs);
        m_oScene.CreateContext<qCGpnSceneContext>()->AddCollisionWorld(nullptr, 1.0f);
        for (size_t i = 0; i < entities.size(); ++i)
        {
            m_vpEntities.push_back(std::make_unique<qCEntity>(&m_oScene));
            qCEntity& entity = *m_vpEntities.back();
            entity.SetSceneHost(&m_oHost);
            qCTVector<qIEntityCpntSettings*> list;
            for (qIEntityCpntSettings* settings : entities[i])
                list.Append(settings);
            entity.Build(list);
            entity.SetPositionRaw(at[i], "");
            entity.EnterScene();
            for (qIEntityCpnt* cpnt : entity.GetCpnts())
            {
                cpnt->Activate();
                // Only collision bodies are kept. An entity with two of them adds two entries, and
                // a plain network node adds none.
                if (cpnt->GetMetaClass()->IsKindOf(qCEntityCpntCollisionGpn::s_pMetaClass))
                    m_vpBodies.push_back(static_cast<qCEntityCpntCollisionGpn*>(cpnt));
            }
        }
    }
};

// The resolution pass by pass, every body against every other, each neighbour's mode and
// priority read from its component and settings.
void ResolveCrowdPlainly(SCrowdScene& crowd, f32 elapsed)
{
    // Moves are applied at once, so a body later in the list sees where the earlier ones have
    // gone. The list order therefore matters and has to match the step's.
    for (qCEntityCpntCollisionGpn* body : crowd.m_vpBodies)
    {
        const auto& settings = *static_cast<const qCEntityCpntCollisionGpnSettings*>(body->GetSettings());
        if (settings.m_bImmovable)
            continue;
        // The counter is advanced inside the loop, where the last pass jumps to the end. With 0
        // iterations the body does not move.
        for (u32 i = 0; i < settings.m_uIterations;)
        {
            qCVec3 soft(0.0f, 0.0f, 0.0f), hard(0.0f, 0.0f, 0.0f);
            u32 hardCount = 0;
            const qCGpn& own = body->GetGpn();
            for (qCEntityCpntCollisionGpn* other : crowd.m_vpBodies)
            {
                const qCGpn& node = other->GetGpn();
                // Skips the body itself and also a second body of the same entity.
                if (other->GetEntity() == body->GetEntity())
                    continue;
                const f32 dx = own.m_v3Position.m_fX - node.m_v3Position.m_fX;
                const f32 dz = own.m_v3Position.m_fZ - node.m_v3Position.m_fZ;
                const f32 distance = std::sqrt(dx * dx + dz * dz);
                // Heights are left out of the distance. Bodies that just touch do not count as
                // overlapping.
                if (!(distance < own.m_fRadius + node.m_fRadius))
                    continue;
                const auto& otherSettings = *static_cast<const qCEntityCpntCollisionGpnSettings*>(other->GetSettings());
                f32 factor = 1.0f;
                // Against an immovable body the full overlap applies and priorities are not
                // compared.
                if (!otherSettings.m_bImmovable)
                {
                    // A body is not pushed by one of lower priority. Equal priorities take half
                    // the overlap each, and the lower one takes all of it.
                    if (body->GetPriority() > other->GetPriority())
                        continue;
                    factor = body->GetPriority() == other->GetPriority() ? 0.5f : 1.0f;
                }
                // The limit is on the squared distance, so it stands for about 0.0017 units.
                // Closer than that the direction is unreliable and may divide by zero, so +z is
                // used and the distance counts as 0.
                const bool apart = dx * dx + dz * dz > 3e-6f;
                const qCVec3 u = apart ? qCVec3(dx / distance, 0.0f, dz / distance) : qCVec3(0.0f, 0.0f, 1.0f);
                // Negative while the bodies overlap: at distance 1.5, radii adding up to 2 and
                // factor 0.5 it is -0.25, which gives a push of 0.25 along u.
                const f32 penetration = ((apart ? distance : 0.0f) - (own.m_fRadius + node.m_fRadius)) * factor;
                if (!(penetration < 0.0f))
                    continue;
                // An exact comparison is fine, as the factor is only ever set to 0.5 or 1. Shared
                // pushes are summed apart from full ones because only they are limited by the push
                // speed.
                if (factor == 0.5f)
                    soft = soft + u * -penetration;
                else
                {
                    hard = hard + u * -penetration;
                    ++hardCount;
                }
            }
            hard = hard * settings.m_fDamping;
            // With fewer than two full pushes there is nothing to settle between them, so this
            // pass is the last one.
            const bool last = hardCount < 2;
            i = last ? settings.m_uIterations : i + 1;
            const f32 length = std::sqrt(soft.GetSquaredNorm());
            // The shared push is added in the last pass only, so its speed limit counts once per
            // frame. A sum of 0.25 with 0.1 allowed is scaled by 0.4. The length test also guards
            // the division. If each pass has two or more full pushes, the shared part is not
            // applied at all.
            if (last && soft.GetSquaredNorm() > 3e-6f)
                hard = hard + soft * (std::fmin(elapsed * settings.m_oPushSpeed.m_oDefault.GetFloat(), length) / length);
            if (hard.m_fX != 0.0f || hard.m_fY != 0.0f || hard.m_fZ != 0.0f)
                body->GetEntity()->SetPosition(body->GetEntity()->GetPosition() + hard, "");
        }
    }
}

// Random crowds: radii, modes, priorities (some from a global value changed between frames),
// passes and damping; an entity with two bodies, which never push each other; a plain network
// node in the collision world, which is no body. The step and the plain resolution end at the
// same places, frame after frame.
TEST(CollisionGpnCrowd, SameAsReadingEveryNeighbourComponent)
{
    EnsureMetaStarted();
    for (u32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(seed);
        // A fixed seed makes a failure repeatable. All values are drawn before the scenes are
        // built, so both scenes get the same crowd.
        std::mt19937 random(seed);
        auto uniform = [&](f32 lo, f32 hi) { return std::uniform_real_distribution<f32>(lo, hi)(random); };
        // From 37 bodies for seed 1 to 72 for seed 6.
        const u32 count = 30 + seed * 7;
        std::vector<std::unique_ptr<qCEntityCpntCollisionGpnSettings>> settings;
        std::vector<std::vector<qIEntityCpntSettings*>> entities;
        std::vector<qCVec3> at;
        for (u32 i = 0; i < count; ++i)
        {
            auto& body = *settings.emplace_back(std::make_unique<qCEntityCpntCollisionGpnSettings>());
            body.m_oRadius.m_oDefault.SetFloat(uniform(0.3f, 1.2f));
            body.m_bImmovable = random() % 5 == 0;
            body.m_oPriority.m_oDefault = qCEntityValueUnion(i32(random() % 3));
            // About one body in four takes its priority from the global value in place of its own
            // default.
            if (random() % 4 == 0)
                body.m_oPriority.SetGlobalSource(kCrowdPriorityId);
            body.m_oPushSpeed.m_oDefault.SetFloat(uniform(0.5f, 3.0f));
            // From 0 to 4, so some bodies make no pass at all.
            body.m_uIterations = random() % 5;
            body.m_fDamping = uniform(0.5f, 1.0f);
            entities.push_back({&body});
            // Packed so that most bodies overlap several others; one in ten on another one.
            at.push_back(random() % 10 == 0 && i > 0 ? at[random() % i]
                                                     : qCVec3(uniform(0.0f, 8.0f), uniform(-1.0f, 1.0f), uniform(0.0f, 8.0f)));
        }
        // Gives entity 0 a second body. Its settings are the very object that entity 1 uses, not a
        // copy.
        entities[0].push_back(settings[1].get());
        qCEntityCpntGpnSettings plain;
        // Puts the plain node in the collision world, exactly on top of entity 2, where it would
        // disturb the result if the step took it for a body.
        plain.m_uGpnId = qCGpnSceneContext::kCollisionId;
        entities.push_back({&plain});
        at.push_back(at[2]);

        SCrowdScene stepped, plainly;
        stepped.Build(entities, at);
        plainly.Build(entities, at);
        // One body per settings object plus the second one of entity 0; the plain node is not
        // counted.
        ASSERT_EQ(stepped.m_vpBodies.size(), count + 1);
        for (u32 frame = 0; frame < 4; ++frame)
        {
            // Changed in both scenes between frames, so the step has to notice that the priority
            // dropped from 1 to 0 and not keep an older value.
            if (frame == 2)
                for (SCrowdScene* crowd : {&stepped, &plainly})
                    crowd->m_pGlobals->SetValue(kCrowdPriorityId, qCEntityValueUnion(i32(0)));
            // Only this scene's host runs the phase; the other scene is moved by the plain
            // resolution alone.
            stepped.m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
            ResolveCrowdPlainly(plainly, 0.1f);
            for (size_t i = 0; i < stepped.m_vpEntities.size(); ++i)
            {
                const qCVec3 a = stepped.m_vpEntities[i]->GetPosition(), b = plainly.m_vpEntities[i]->GetPosition();
                ASSERT_NEAR(a.m_fX, b.m_fX, 1e-4f) << "frame " << frame << ", entity " << i;
                ASSERT_NEAR(a.m_fY, b.m_fY, 1e-4f) << "frame " << frame << ", entity " << i;
                ASSERT_NEAR(a.m_fZ, b.m_fZ, 1e-4f) << "frame " << frame << ", entity " << i;
            }
        }
        // Guards against two scenes that agree merely because nothing moved. The plain node is
        // left out.
        bool moved = false;
        for (size_t i = 0; i < count; ++i)
            moved = moved || !(stepped.m_vpEntities[i]->GetPosition() == at[i]);
        EXPECT_TRUE(moved);
    }
}

TEST(CollisionGpnSettings, DefaultsAndPassesFromMinorOne)
{
    EnsureMetaStarted();
    qCEntityCpntCollisionGpnSettings fresh;
    EXPECT_EQ(fresh.m_uGpnId, qCGpnSceneContext::kCollisionId);
    EXPECT_TRUE(fresh.m_bImmovable);
    // The version belongs to the meta class, which the static pointer exposes as const, so the
    // cast is needed to change it.
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCEntityCpntCollisionGpnSettings::s_pMetaClass));
    for (u16 minor : {u16(0), u16(1)})
    {
        qCEntityCpntCollisionGpnSettings written;
        written.m_bImmovable = false;
        written.m_oPriority.m_oDefault = qCEntityValueUnion(i32(3));
        written.m_oPushSpeed.m_oDefault.SetFloat(2.0f);
        written.m_uIterations = 0;
        written.m_fDamping = 0.5f;
        // Saved under the older minor version, then set back before loading, so the reader works
        // at version 1.1 in both rounds. Being restored before the assertion, the version is right
        // even when the load fails.
        meta->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        meta->SetVersion(1, 1);
        qCEntityCpntCollisionGpnSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_FALSE(read.m_bImmovable);
        EXPECT_EQ(read.m_oPriority.m_oDefault.GetInt(), 3);
        EXPECT_EQ(read.m_oPushSpeed.m_oDefault.GetFloat(), 2.0f);
        // Minor 0 does not store the passes and damping, so the reader keeps the defaults 4 and 1.
        // From minor 1 a stored 0 is a real value and has to come back as 0.
        EXPECT_EQ(read.m_uIterations, minor >= 1 ? 0u : 4u) << "0 passes load";
        EXPECT_EQ(read.m_fDamping, minor >= 1 ? 0.5f : 1.0f);
    }
}
} // namespace EntityCpntCollisionGpnTest
