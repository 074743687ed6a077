// Moves its entity by integrating forces and impulses: persistent forces, one-frame forces and
// timed impulses that fade out, the velocity clamped per axis, in fixed sub-steps of at most 1/60 s.
// It can also take over the vertical motion of a character: the character's gravity becomes a force
// here and its vertical speed an impulse, both handed back when the carry ends.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/Vector.h"

#include <vector>

class qCTkEntityCpntCharacterPhysic;

class qCTkEntityCpntForceBasedMovementSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntForceBasedMovementSettings, 0x14C0F211u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCTkEntityCpntForceBasedMovement : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntForceBasedMovement, 0x14C0F212u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;
    static constexpr f32 kMaxStep = 0.016666668f;
    static constexpr f32 kNoLimit = 100000.0f;
    // Squared speeds (and impulses) at or below this count as none.
    static constexpr f32 kNegligible = 3e-6f;

    qCTkEntityCpntForceBasedMovement() = default;
    qCTkEntityCpntForceBasedMovement(const qCTkEntityCpntForceBasedMovement& other) : qIEntityCpnt(other) {}

    void BindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void AddForce(const qCVec3& force) { m_v3FrameForce += force; }
    void SetExternalForce(const qCVec3& force) { m_v3ExternalForce = force; }
    // Added to the velocity at once; with a duration it is taken back out linearly over it.
    void AddImpulse(const qCVec3& impulse, f32 duration);
    // The velocity fades to zero over the duration (at once for none).
    void StopOverTime(f32 duration);
    const qCVec3& GetVelocity() const { return m_v3Velocity; }
    void SetVelocity(const qCVec3& velocity) { m_v3Velocity = velocity; }
    void SetMinVelocity(const qCVec3& v) { m_v3MinVelocity = v; }
    void SetMaxVelocity(const qCVec3& v) { m_v3MaxVelocity = v; }
    void ResetMinVelocity() { m_v3MinVelocity = qCVec3(-kNoLimit, -kNoLimit, -kNoLimit); }
    void ResetMaxVelocity() { m_v3MaxVelocity = qCVec3(kNoLimit, kNoLimit, kNoLimit); }
    // The character's gravity (or the given one, when not 0) becomes the carried force and its
    // vertical speed an impulse; only while the character's gravity switch is on, which it clears.
    void TakeOverGravity(qCTkEntityCpntCharacterPhysic* character, f32 gravity);
    // Hands the vertical speed back (never below the character's fall limit); with restore, the
    // character's gravity switch comes on again.
    void ReleaseGravity(qCTkEntityCpntCharacterPhysic* character, bool restoreGravity);
    bool IsCarrying() const { return m_bCarrying; }
    const qCVec3& GetCarriedForce() const { return m_v3CarriedForce; }
    u32 GetTimedImpulseCount() const { return u32(m_vImpulses.size()); }

    // One integration step of length h on the working position.
    void Step(f32 h);
    // Integrates dt in sub-steps; the number of steps run.
    u32 Integrate(f32 dt);

private:
    struct STimedImpulse
    {
        qCVec3 m_v3FadeRate;
        f32 m_fRemaining;
    };
    void Reset();

    qCVec3 m_v3CarriedForce{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3ExternalForce{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3FrameForce{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    std::vector<STimedImpulse> m_vImpulses;
    qCVec3 m_v3MinVelocity{-kNoLimit, -kNoLimit, -kNoLimit};
    qCVec3 m_v3MaxVelocity{kNoLimit, kNoLimit, kNoLimit};
    bool m_bRegistered = false;
    bool m_bCarrying = false;
    qCTkEntityCpntCharacterPhysic* m_pCarried = nullptr;
};
