/*
 * Turns the player around when the wanted direction points far enough away from the facing.
 * CanEnter measures the angle between the two and stores it, OnActivate records the starting
 * rotation, and UpdateState waits, brakes, then rotates the entity along a curve scaled by the
 * stored angle. A reversal must therefore have been found by CanEnter before the state is
 * activated. Direction and speed come from values bound in ResolveLinks, or from the settings'
 * defaults while unbound.
 */
#include "game/player/states/TkTurnAroundState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkPlayerValues.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillTurnAroundSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - Turn Around"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntEnhancedStateTurnAroundSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

f32 Yaw(const qCVec3& v)
{
    // Yaw is 0 along +Z and grows towards +X. Without Z the sign of X picks -90 or +90 degrees; a
    // zero vector also yields +90, so callers must check the length themselves.
    if (std::fabs(v.m_fZ) < 1e-6f)
        return v.m_fX < 0.0f ? -kPi / 2.0f : kPi / 2.0f;
    return WrapAngle(std::atan2(v.m_fX, v.m_fZ));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateTurnAroundSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillTurnAroundSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateTurnAround, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateTurnAroundSettings::qCTkEntityCpntEnhancedStateTurnAroundSettings()
    : m_oDirectionValuePicker(this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true),
      m_oSpeedValuePicker(this, TkFloatValue(1.0f), true)
{
    m_oTurnCurve.ResetToOne();
}

bool qCTkEntityCpntEnhancedStateTurnAroundSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s) || !s.SerializeObject(m_oDirectionValuePicker, ""))
        return false;
    // Each group is read only if the stored minor version reaches the one that added it; otherwise
    // its fields keep their values. Minor 4, for example, stops after m_fMinSpeed. The order is
    // the stored layout, so a new field goes at the end behind a higher minor, with kVersionMinor
    // raised to match.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return (v < 1 || (s.SerializeFloat(m_fBrakeDuration, "") && s.SerializeFloat(m_fTurnDuration, ""))) &&
           (v < 2 || s.SerializeObject(m_oSpeedValuePicker, "")) && (v < 4 || s.SerializeFloat(m_fMinSpeed, "")) &&
           (v < 5 || (s.SerializeFloat(m_fStartDelay, "") && s.SerializeFloat(m_fSecondDelay, ""))) &&
           (v < 6 || s.SerializeFloat(m_fMinDirectionLength, "")) && (v < 7 || m_oTurnCurve.Serialize(s)) &&
           (v < 8 || s.SerializeFloat(m_fMinAngle, ""));
}

const qIMetaClass* qCTkEntityCpntEnhancedStateTurnAroundSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateTurnAround::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateTurnAroundSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    m_oDirectionValuePicker.AcquireValueResources();
    m_oSpeedValuePicker.AcquireValueResources();
}

void qCTkEntityCpntEnhancedStateTurnAroundSettings::UnloadResources()
{
    m_oSpeedValuePicker.ReleaseValueResources();
    m_oDirectionValuePicker.ReleaseValueResources();
    qCEntityCpntEnhancedStateSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

f32 qCTkEntityCpntEnhancedStateTurnAround::YawDifference(const qCVec3& from, const qCVec3& to)
{
    // Wrapping keeps the seam behind the character from looking like a huge turn: from 170 to -170
    // degrees is -340 before wrapping and 20 after.
    return WrapAngle(Yaw(to) - Yaw(from));
}

void qCTkEntityCpntEnhancedStateTurnAround::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateTurnAroundSettings* settings = GetTurnSettings();
    if (!settings || !m_pEntity)
        return;
    m_oDirection.Bind(m_pEntity, settings->m_oDirectionValuePicker);
    m_oSpeed.Bind(m_pEntity, settings->m_oSpeedValuePicker);
    m_pController = static_cast<qCTkEntityCpntCharacterController*>(
        m_pEntity->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
}

void qCTkEntityCpntEnhancedStateTurnAround::UnresolveLinks()
{
    m_oDirection.Unbind();
    m_oSpeed.Unbind();
    m_pController = nullptr;
    qCEntityCpntEnhancedState::UnresolveLinks();
}

bool qCTkEntityCpntEnhancedStateTurnAround::CanEnter() const
{
    const qCTkEntityCpntEnhancedStateTurnAroundSettings* settings = GetTurnSettings();
    if (!settings || !m_pEntity)
        return false;
    // The constructor's default direction is zero, which never counts as a reversal while
    // m_fMinDirectionLength is 0 or more.
    const qCVec3 wanted = m_oDirection.GetSettings() ? m_oDirection.GetValue().GetVec3()
                                                     : settings->m_oDirectionValuePicker.m_oDefault.GetVec3();
    const qCVec3 facing = m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    const f32 e = std::fabs(YawDifference(facing, wanted));
    // m_fMinAngle is in degrees, e in radians. Facing +Z with (1, 0, -1) wanted gives e = 2.36, or
    // 135 degrees, which passes a minimum of 120.
    const bool reversed = e * 57.29578f >= settings->m_fMinAngle &&
                          std::sqrt(wanted.Dot(wanted)) > settings->m_fMinDirectionLength;
    // Stored in radians for UpdateState, even if the ground, speed or base check below then
    // refuses entry.
    if (reversed)
        m_fTurnAngle = e;
    const f32 speed = m_oSpeed.GetSettings() ? m_oSpeed.GetFloat() : settings->m_oSpeedValuePicker.m_oDefault.GetFloat();
    // Without a controller there is no ground to ask about.
    const bool walkable = !m_pController || m_pController->IsOnWalkableGround();
    return qCEntityCpntEnhancedState::CanEnter() && walkable && reversed && settings->m_fMinSpeed <= speed;
}

void qCTkEntityCpntEnhancedStateTurnAround::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    m_fPhaseTime = 0.0f;
    m_iPhase = 0;
    // Each turning update rebuilds the rotation from this one, so rounding errors don't pile up.
    m_qStartRotation = m_pEntity ? m_pEntity->GetRotation() : qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
}

i32 qCTkEntityCpntEnhancedStateTurnAround::UpdateState(const qSTime& time)
{
    const qCTkEntityCpntEnhancedStateTurnAroundSettings* settings = GetTurnSettings();
    if (!settings || !m_pEntity)
        return 1;
    m_fPhaseTime += time.m_fElapsed;
    switch (m_iPhase)
    {
    case 0:
        // The timer restarts at 0 and drops any overshoot: a delay of 0.1 with steps of 0.04 ends
        // at 0.12. Even a zero delay takes one update.
        if (m_fPhaseTime >= settings->m_fStartDelay)
        {
            m_iPhase = 1;
            m_fPhaseTime = 0.0f;
        }
        return 0;
    case 1:
        if (m_fPhaseTime >= settings->m_fBrakeDuration)
        {
            m_iPhase = 2;
            m_fPhaseTime = 0.0f;
        }
        return 0;
    case 2:
    {
        // A zero turn time finishes the turn at once.
        const f32 ratio = settings->m_fTurnDuration > 0.0f ? m_fPhaseTime / settings->m_fTurnDuration : 1.0f;
        const f32 a = settings->m_oTurnCurve.GetPointAt(ratio).m_fY * m_fTurnAngle;
        // A quaternion about Y takes half the angle: at curve height 0.5 and a stored angle of pi,
        // a is pi/2 and the turn is (0, 0.71, 0, 0.71).
        const qCQuaternion turn(0.0f, std::sin(a * 0.5f), 0.0f, std::cos(a * 0.5f));
        qCQuaternion rotation;
        // The turn in the entity's own frame: start x turn.
        rotation.SetProduct(turn, m_qStartRotation);
        m_pEntity->SetRotation(rotation);
        // Tested after the rotation is set, so the finishing update still turns the entity.
        return m_fPhaseTime >= settings->m_fTurnDuration ? 1 : 0;
    }
    default:
        return 1;
    }
}
