// The physic volume of an entity: while active the entity owns a dynamic body built from its
// settings, placed by a local matrix; each frame's last phase moves the entity to where the
// simulation put the body, and impulses sent to the entity push the body.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/physics/PhysicWorld.h"
#include "maths/Box.h"
#include "maths/ExtentUnion.h"
#include "maths/Matrix.h"

class qCEntityCpntPhysicVolumeSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntPhysicVolumeSettings, 277748646u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCEntityCpntPhysicVolumeSettings() = default;

    // Positional by stored minor version; up to 3 an old node locator (from 2) stands where the
    // local matrix is now and gives it its offset.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 600; }
    bool GetDefaultActive() const override { return true; }

    f32 m_fMass = 1.0f;
    f32 m_fFriction = 0.5f;
    f32 m_fRestitution = 0.0f;
    f32 m_fLinearDamping = 0.0f;
    f32 m_fAngularDamping = 0.5f;
    bool m_bStartAsleep = false;
    qCPhysicFilter m_oFilter{-1, 0, 0};
    qCExtentUnion m_oShape;
    qCMatrix4 m_mLocal = qCMatrix4::Identity;
    bool m_abLockRotation[3] = {false, false, false};
};

class qCEntityCpntPhysicVolume : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntPhysicVolume, 277748644u)

public:
    static constexpr i32 kLastPriority = 1000;

    qCEntityCpntPhysicVolume() = default;
    // The copy has no body.
    qCEntityCpntPhysicVolume(const qCEntityCpntPhysicVolume& other) : qIEntityCpnt(other) {}
    ~qCEntityCpntPhysicVolume() override;

    void LastUpdate(const qSTime& time) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    qIDynamicBody* GetBody() const { return m_pBody; }
    // The body's box in the entity's frame; all zero without a body.
    qCBox3 GetLocalBounds() const;
    void DestroyBody();
    void SetGroupBit(u32 bit, bool on);
    void SetMaskBit(u32 bit, bool on);
    // Applied (without preset) when it differs from the body's.
    void SetFilter(const qCPhysicFilter& filter);
    const qCEntityCpntPhysicVolumeSettings* GetVolumeSettings() const
    {
        return static_cast<const qCEntityCpntPhysicVolumeSettings*>(m_pSettings);
    }

private:
    void PlaceBody();
    void _OnImpulse(const qCVec3& impulse, const qCVec3& point);
    void _OnEnabled(bool enabled);
    void Listen(bool on);

    qIDynamicBody* m_pBody = nullptr;
    bool m_bLastJoined = false;
};
