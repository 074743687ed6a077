// The motion fixture of the player's moving states: an entity with the character physic in a
// Bullet world whose floor's top is y = 0, and the frame rates every state runs at.
#pragma once

#include "TkPlayerTestSupport.h"
#include "entity/EntityCpntEnhancedState.h"

#include "game/player/TkCharacterPhysic.h"
#include "physics/BulletWorld.h"
#include "physics/CollisionVolume.h"

using Physic = qCTkEntityCpntCharacterPhysic;
using PhysicSettings = qCTkEntityCpntCharacterPhysicSettings;

inline qSPhysicPlacement At(f32 x, f32 y, f32 z)
{
    qSPhysicPlacement placement;
    placement.m_mTransform.m_af[3][0] = x;
    placement.m_mTransform.m_af[3][1] = y;
    placement.m_mTransform.m_af[3][2] = z;
    return placement;
}

// An entity with the character physic in a Bullet world whose floor's top is y = 0; frames move
// the entity first (as the states and the simple move do), then run the entity phases.
class TkCharacterMotionTest : public TkPlayerEntityTest
{
protected:
    static constexpr u64 kBodyGroup = u64(1) << 10;
    // The course's own group, so that detection probes of other groups pass through it.
    static constexpr u64 kCourseGroup = u64(1) << 12;

    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        m_oScene.SetPhysicWorld(&m_oWorld);
        Box({20, 0.5f, 20}, At(0, -0.5f, 0));
        TkName(m_oPhysic, "physic");
        TkName(m_oVolume, "body");
        m_oPhysic.m_eMode = qETkCharacterPhysicMode::Sweep;
        m_oPhysic.m_oPhysicFilter = qCPhysicFilter(-1, u64(1) << 11, ~kBodyGroup);
        TkPick(m_oPhysic.m_oCollisionVolumePicker, "body");
        m_oVolume.m_oFilter = qCPhysicFilter(-1, kBodyGroup, ~u64(0));
        m_oVolume.m_oShape = qCExtentUnion::MakeCapsule(0.3f, 1.0f);
        m_oVolume.m_oRadius.m_oDefault.SetFloat(0.3f);
        // The entity stands at the capsule's lowest point.
        m_oVolume.m_oLocator.m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(0.8f);
    }
    void TearDown() override
    {
        TkPlayerEntityTest::TearDown();
        m_oWorld.DestroyRemainingObjects();
    }
    void Box(const qCVec3& half, const qSPhysicPlacement& at)
    {
        qIStaticBox* box = m_oWorld.CreateStaticBox(qCPhysicFilter(-1, kCourseGroup, ~u64(0)), half, at);
        box->SetActive(true);
    }
    void BuildAt(const qCVec3& at)
    {
        Build();
        m_pEntity->SetPosition(at, "test");
        // The states are the machine's to switch.
        for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
            if (!cpnt->IsActive() && !cpnt->GetMetaClass()->IsKindOf(qCEntityCpntEnhancedState::GetStaticMetaClass()))
                cpnt->Activate();
    }
    Physic* Phys() const { return Get<Physic>("physic"); }
    void Frame(f32 dt, const qCVec3& velocity = qCVec3(0.0f, 0.0f, 0.0f))
    {
        m_oHost.m_fSceneTime += dt;
        if (velocity.GetSquaredNorm() > 0.0f)
            m_pEntity->SetPosition(m_pEntity->GetPosition() + velocity * dt, "test");
        m_oHost.RunPhase(EntityPhase_Step, dt);
        m_oHost.RunPhase(EntityPhase_PostUpdate, dt);
    }
    // The capsule's lowest point.
    f32 Bottom() const { return m_pEntity->GetPosition().m_fY; }

    qCBulletWorld m_oWorld;
    PhysicSettings m_oPhysic;
    qCEntityCpntCollisionVolumeSettings m_oVolume;
};

inline constexpr f32 kRates[] = {30.0f, 60.0f, 144.0f};
