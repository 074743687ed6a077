/*
 * Once per post-update, the forces gathered since the last one are summed with the persistent ones
 * into a single frame force, and sub-steps turn that into velocity and then into a new entity
 * position. Impulses change the velocity directly; their timed records only take it out again
 * during the steps. No mass is involved, so forces act as accelerations. Activation and
 * deactivation both reset this state, so forces, velocity and limits have to be set while the
 * component is active.
 */
#include "game/level_mechanics/TkForceBasedMovement.h"

#include "entity/Entity.h"
#include "game/player/TkCharacterPhysic.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillForceBasedMovementSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins ForceBasedMovement"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntForceBasedMovementSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

bool IsZero(const qCVec3& v)
{
    return v.m_fX == 0.0f && v.m_fY == 0.0f && v.m_fZ == 0.0f;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntForceBasedMovementSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillForceBasedMovementSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntForceBasedMovement, qIEntityCpnt, MetaClassOption_None, nullptr)

const qIMetaClass* qCTkEntityCpntForceBasedMovementSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntForceBasedMovement::s_pMetaClass;
}

void qCTkEntityCpntForceBasedMovement::Reset()
{
    m_v3Velocity = m_v3CarriedForce = m_v3ExternalForce = m_v3FrameForce = qCVec3(0.0f, 0.0f, 0.0f);
    m_vImpulses.clear();
    ResetMinVelocity();
    ResetMaxVelocity();
}

void qCTkEntityCpntForceBasedMovement::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    Reset();
}

void qCTkEntityCpntForceBasedMovement::OnActivate()
{
    m_bRegistered = true;
    RegisterPostUpdate(kPostUpdatePriority);
    Reset();
}

void qCTkEntityCpntForceBasedMovement::OnDeactivate()
{
    if (m_bRegistered)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bRegistered = false;
    Reset();
    // Forgotten without its gravity back: whoever ends the carry hands it back.
    m_pCarried = nullptr;
    m_bCarrying = false;
}

void qCTkEntityCpntForceBasedMovement::AddImpulse(const qCVec3& impulse, f32 duration)
{
    // The squared length is compared: an impulse of length 0.001 (1e-6) is ignored, one of 0.002
    // (4e-6) counts.
    if (IsZero(impulse) || impulse.GetSquaredNorm() <= kNegligible)
        return;
    m_v3Velocity += impulse;
    // An impulse of 6 over 0.5 s is stored as a fade rate of 12 per second, of which Step
    // subtracts 12 * h.
    if (duration > 0.0f)
        m_vImpulses.push_back({impulse * (1.0f / duration), duration});
}

void qCTkEntityCpntForceBasedMovement::StopOverTime(f32 duration)
{
    // The new record fades the whole current velocity, which still holds what the old records
    // would remove; keeping them would subtract that part twice.
    m_vImpulses.clear();
    if (duration > 0.0f && !IsZero(m_v3Velocity))
        m_vImpulses.push_back({m_v3Velocity * (1.0f / duration), duration});
    else
        m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
}

void qCTkEntityCpntForceBasedMovement::TakeOverGravity(qCTkEntityCpntCharacterPhysic* character, f32 gravity)
{
    // A switch that is already off ends the call here, so repeated calls do not add the vertical
    // speed again.
    if (!character || !character->GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity))
        return;
    const f32 speed = std::fabs(character->GetGravity()) > 0.01f ? character->GetVerticalSpeed()
                                                                  : character->GetAverageVelocity().m_fY;
    AddImpulse(qCVec3(0.0f, speed, 0.0f), 0.0f);
    m_v3CarriedForce = qCVec3(0.0f, gravity != 0.0f ? gravity : character->GetGravity(), 0.0f);
    character->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, false);
    m_pCarried = character;
    m_bCarrying = true;
}

void qCTkEntityCpntForceBasedMovement::ReleaseGravity(qCTkEntityCpntCharacterPhysic* character, bool restoreGravity)
{
    // The first release zeroes the carried force, so a second one changes nothing.
    if (IsZero(m_v3CarriedForce))
        return;
    if (character)
    {
        const qCTkEntityCpntCharacterPhysicSettings* settings = character->GetPhysicSettings();
        const f32 floor = settings ? settings->m_fMaxFallSpeed : m_v3Velocity.m_fY;
        // The whole vertical velocity goes back, whatever produced it. With a limit of -20, a
        // speed of -35 returns as -20 and 5 stays 5; without settings it passes unchanged.
        character->SetVerticalSpeedRaw(std::max(m_v3Velocity.m_fY, floor));
        if (restoreGravity)
            character->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, true);
    }
    m_v3Velocity.m_fY = 0.0f;
    m_v3CarriedForce = qCVec3(0.0f, 0.0f, 0.0f);
    m_pCarried = nullptr;
    m_bCarrying = false;
}

void qCTkEntityCpntForceBasedMovement::Step(f32 h)
{
    m_v3Velocity += m_v3FrameForce * h;
    // Each record applies in every step it begins with time left (0 included), so its last step
    // may fade up to one step more than the impulse; then it is dropped.
    for (STimedImpulse& impulse : m_vImpulses)
    {
        m_v3Velocity -= impulse.m_v3FadeRate * h;
        impulse.m_fRemaining -= h;
    }
    std::erase_if(m_vImpulses, [](const STimedImpulse& impulse) { return impulse.m_fRemaining < 0.0f; });
    // A velocity this small skips the clamp, so a minimum above zero does not set a resting entity
    // in motion. std::clamp needs each minimum to be no greater than its maximum.
    if (m_v3Velocity.GetSquaredNorm() > kNegligible)
    {
        m_v3Velocity.m_fX = std::clamp(m_v3Velocity.m_fX, m_v3MinVelocity.m_fX, m_v3MaxVelocity.m_fX);
        m_v3Velocity.m_fY = std::clamp(m_v3Velocity.m_fY, m_v3MinVelocity.m_fY, m_v3MaxVelocity.m_fY);
        m_v3Velocity.m_fZ = std::clamp(m_v3Velocity.m_fZ, m_v3MinVelocity.m_fZ, m_v3MaxVelocity.m_fZ);
    }
    m_v3Position += m_v3Velocity * h;
}

u32 qCTkEntityCpntForceBasedMovement::Integrate(f32 dt)
{
    u32 steps = 0;
    // A dt of 0.04 runs three steps, two of 1/60 s and one of about 0.0067 s; a dt of zero or less
    // runs none.
    for (f32 remaining = dt; remaining > 0.0f; remaining -= kMaxStep, ++steps)
        Step(std::min(kMaxStep, remaining));
    return steps;
}

void qCTkEntityCpntForceBasedMovement::PostUpdate(const qSTime& time)
{
    // If the gravity switch came back on during the carry, the character is taken over again, this
    // time with its own gravity.
    if (m_bCarrying && m_pCarried && m_pCarried->GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity))
        TakeOverGravity(m_pCarried, 0.0f);
    m_v3FrameForce += m_v3ExternalForce + m_v3CarriedForce;
    const bool timeLeft =
        std::any_of(m_vImpulses.begin(), m_vImpulses.end(), [](const STimedImpulse& i) { return i.m_fRemaining > 0.0f; });
    // Velocity does not coast: with no force and no fade still running it is dropped before the
    // integration.
    if (IsZero(m_v3FrameForce) && !timeLeft)
    {
        m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
        m_vImpulses.clear();
    }
    if (!m_pEntity)
        return;
    m_v3Position = m_pEntity->GetPosition();
    Integrate(time.m_fElapsed);
    m_pEntity->SetPosition(m_v3Position, "ForceBasedMovement");
    // The persistent forces were added into this sum too, so without the reset they would pile up
    // from frame to frame.
    m_v3FrameForce = qCVec3(0.0f, 0.0f, 0.0f);
}
