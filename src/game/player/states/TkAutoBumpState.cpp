/*
 * Throws the entity along a parabola that reaches a target point after a set duration. OnActivate
 * reads the target, solves the start velocity and switches the character's own movement off.
 * UpdateState then adds the curve's displacement step by step and returns 1 once the flight is
 * over or a ceiling stops it, and OnDeactivate switches movement back on. ResolveLinks has to
 * supply the physics component and the target value beforehand.
 */
#include "game/player/states/TkAutoBumpState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySceneHost.h"
#include "game/player/TkCharacterPhysic.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
void FillAutoBumpSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - Auto Bump"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStateAutoBumpSettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStateAutoBumpSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateAutoBumpSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillAutoBumpSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateAutoBump, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateAutoBumpSettings::qCTkEntityCpntEnhancedStateAutoBumpSettings()
    : m_oTargetValue(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true)
{
    m_oCharacterPhysicPicker.m_pOwner = this;
    // The picker is restricted to the settings class, while ResolveLinks asks for the matching
    // runtime class, on which its static_cast relies.
    m_oCharacterPhysicPicker.m_pRequiredClass = qCTkEntityCpntCharacterPhysicSettings::s_pMetaClass;
}

bool qCTkEntityCpntEnhancedStateAutoBumpSettings::Serialize(qISerializer& s)
{
    // No version test guards these reads, so their order is the stored format; a field added later
    // would need one to keep older data readable.
    return qCEntityCpntEnhancedStateSettings::Serialize(s) && s.SerializeObject(m_oCharacterPhysicPicker, "") &&
           s.SerializeFloat(m_fDuration, "") && s.SerializeFloat(m_fGravity, "") &&
           s.SerializeObject(m_oTargetValue, "");
}

const qIMetaClass* qCTkEntityCpntEnhancedStateAutoBumpSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateAutoBump::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateAutoBumpSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    m_oCharacterPhysicPicker.m_pOwner = this;
    m_oTargetValue.AcquireValueResources();
}

void qCTkEntityCpntEnhancedStateAutoBumpSettings::UnloadResources()
{
    m_oTargetValue.ReleaseValueResources();
    qCEntityCpntEnhancedStateSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntEnhancedStateAutoBump::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateAutoBumpSettings* settings = GetAutoBumpSettings();
    if (!settings || !m_pEntity)
        return;
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(
        settings->m_oCharacterPhysicPicker.PickOfType(m_pEntity, qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_oTarget.Bind(m_pEntity, settings->m_oTargetValue);
}

void qCTkEntityCpntEnhancedStateAutoBump::UnresolveLinks()
{
    m_pPhysic = nullptr;
    m_oTarget.Unbind();
    qCEntityCpntEnhancedState::UnresolveLinks();
}

void qCTkEntityCpntEnhancedStateAutoBump::BindPersistentData()
{
    qCEntityCpntEnhancedState::BindPersistentData();
    m_fStartTime = m_fFlightTime = 0.0f;
    m_v3Velocity = m_v3Acceleration = qCVec3(0.0f, 0.0f, 0.0f);
}

void qCTkEntityCpntEnhancedStateAutoBump::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    const qCTkEntityCpntEnhancedStateAutoBumpSettings* settings = GetAutoBumpSettings();
    if (!settings || !m_pEntity)
        return;
    // Caps gravity at kLeastPull, replacing a setting above it. The same g feeds the acceleration
    // and the start velocity, so the arc still ends on the target.
    const f32 g = std::min(settings->m_fGravity, kLeastPull);
    m_v3Acceleration = qCVec3(0.0f, g, 0.0f);
    const qCVec3 p = m_pEntity->GetPosition();
    // Read once per activation: a target that moves during the flight does not bend the path.
    const qCVec3& x = m_oTarget.GetValue().GetVec3();
    // The velocity solves x = p + v * t + g * t * t / 2 for v. With g = -10, t = 2 and a target 4
    // above the start, the vertical part is (4 + 20) / 2 = 12, and 12 * 2 - 20 = 4 arrives there.
    const f32 t = settings->m_fDuration;
    // A flight of no time has no velocity: the state ends on its first step where it stands.
    m_v3Velocity = t > 0.0f ? qCVec3((x.m_fX - p.m_fX) / t, (x.m_fY - 0.5f * g * t * t - p.m_fY) / t,
                                     (x.m_fZ - p.m_fZ) / t)
                            : qCVec3(0.0f, 0.0f, 0.0f);
    m_pEntity->SetPosition(p, "");
    if (m_pPhysic)
        m_pPhysic->SetMovementSwitches(false);
    m_fStartTime = m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
    m_fFlightTime = 0.0f;
}

void qCTkEntityCpntEnhancedStateAutoBump::OnDeactivate()
{
    // Undoes the switch-off in OnActivate; without it the character would keep its movement
    // disabled after the bump.
    if (m_pPhysic)
        m_pPhysic->SetMovementSwitches(true);
    qCEntityCpntEnhancedState::OnDeactivate();
}

i32 qCTkEntityCpntEnhancedStateAutoBump::UpdateState(const qSTime& time)
{
    const qCTkEntityCpntEnhancedStateAutoBumpSettings* settings = GetAutoBumpSettings();
    if (!settings || !m_pEntity)
        return 1;
    // A negative duration counts as 0 and ends the state on its first step, in line with the zero
    // velocity OnActivate gives it.
    const f32 duration = std::max(settings->m_fDuration, 0.0f);
    const bool flatCeiling = m_pPhysic && m_pPhysic->GetCeiling().m_oCurrent.m_bFound &&
                             m_pPhysic->GetCeiling().m_oCurrent.m_bFlag;
    // Tested before moving, so hitting such a ceiling ends the flight where the entity is, short
    // of the target.
    if (flatCeiling || m_fFlightTime >= duration)
        return 1;
    // The exact change of the parabola over the frame, the last frame cut at the flight time: the
    // target is reached whatever the frame rate, and a blocked move is not made up for later.
    const f32 from = m_fFlightTime;
    // With a duration of 1 and frames of 0.4, the flight time goes 0.4, 0.8, 1.0, and the third
    // step covers just the last 0.2 of the curve.
    m_fFlightTime = std::min(m_fFlightTime + time.m_fElapsed, duration);
    // Frame times summed fall short of the flight time by rounding: no extra sliver of a frame.
    if (duration - m_fFlightTime < kTimeTolerance)
        m_fFlightTime = duration;
    m_pEntity->SetPosition(m_pEntity->GetPosition() + (Offset(m_fFlightTime) - Offset(from)), "");
    // Ends in the same step that completes the flight, with no idle step after it.
    return m_fFlightTime >= duration ? 1 : 0;
}
