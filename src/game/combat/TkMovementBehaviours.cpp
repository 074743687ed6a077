/*
 * Implements three settings/component pairs: a yaw sweep, a jump and a random point pick. The
 * settings classes serialize value pickers and links, and ResolveLinks binds them to the
 * component's entity before any value is read. From there OnActivate starts the work: the sweep
 * and the jump register a PostUpdate that advances them each frame, while the random pick finishes
 * inside OnActivate. Results go out through listener lists, which GetValueListeners hands out by
 * value id. UnresolveLinks drops the bindings and pointers again, so a component must be resolved
 * anew before it is used.
 */
#include "game/combat/TkMovementBehaviours.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/combat/TkCombatValues.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkPlayerValues.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillRotationPatternSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins RotationSimplePattern"_qs);
    // Serialize passes this meta class to StoredMinor to decide which fields the data holds, so
    // the version set here and the checks there must change together.
    metaClass->SetVersion(qCTkEntityCpntRotationSimplePatternSettings::kVersionMajor,
                          qCTkEntityCpntRotationSimplePatternSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillJumpSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins SpecificBehaviorJump"_qs);
    metaClass->SetVersion(qCTkEntityCpntSpecificBehaviorJumpSettings::kVersionMajor,
                          qCTkEntityCpntSpecificBehaviorJumpSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillRandomPositionSettings(qIMetaClass* meta)
{
    // No version is set, as the matching Serialize has no field that depends on one.
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins RandomPositionAroundEntity"_qs);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Links are optional: an empty one is null and is skipped, so callers need no check of their own.
void ActivateIfLinked(qIEntityCpnt* cpnt)
{
    if (cpnt)
        cpnt->Activate();
}
// (sin a, 0, cos a), the heading of yaw a, at that length.
qCVec3 Heading(f32 a, f32 length)
{
    // Angles are in radians: yaw 0 points along +z and a quarter turn along +x. With length 3, yaw
    // 0 gives (0, 0, 3).
    qCVec3 v(std::sin(a), 0.0f, std::cos(a));
    qCVec3::SetScaledTo(v, v, length);
    return v;
}
} // namespace

// The settings classes delete their copy constructors, hence NoCopy; the components can be copied
// and are registered without it.
Q_META_CLASS_REGISTER(qCTkEntityCpntRotationSimplePatternSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillRotationPatternSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntRotationSimplePattern, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntSpecificBehaviorJumpSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillJumpSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntSpecificBehaviorJump, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntRandomPositionAroundEntitySettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillRandomPositionSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntRandomPositionAroundEntity, qIEntityCpnt, MetaClassOption_None, nullptr)

// Rotation pattern

bool qCTkEntityCpntRotationSimplePatternSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The order of this list is the stored layout. Reordering it would load values into the wrong
    // pickers.
    for (qCEntityCpntValuePicker* picker :
         {&m_oMaxAngleValuePicker, &m_oAngularSpeedValuePicker, &m_oPauseValuePicker, &m_oDistanceValuePicker})
        if (!s.SerializeObject(*picker, ""))
            return false;
    // Data with minor 0 ends after the four values, so the two links keep their defaults. From
    // minor 1 both must read.
    return StoredMinor(s, *s_pMetaClass) < 1 ||
           (s.SerializeObject(m_oActivateOnTurnCpnt, "") && s.SerializeObject(m_oActivateOnPauseEndCpnt, ""));
}

bool qCTkEntityCpntRotationSimplePatternSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base class gets the record only when the rename does not apply.
    return RenameLoadedClass(record, qCTString<qChar>("qCTkEntityCpntSpecificBehaviorGenerateMovingOrientationSettings"),
                             qCTString<qChar>("qCTkEntityCpntRotationSimplePatternSettings")) ||
           qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCTkEntityCpntRotationSimplePatternSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntRotationSimplePattern::s_pMetaClass;
}

void qCTkEntityCpntRotationSimplePatternSettings::LoadResources(qCEntitySettings* owner)
{
    // The base loads first and, in UnloadResources, unloads last, so the pickers' values live
    // within the base's resources.
    qIEntityCpntSettings::LoadResources(owner);
    TkAcquireValues({&m_oMaxAngleValuePicker, &m_oAngularSpeedValuePicker, &m_oPauseValuePicker, &m_oDistanceValuePicker});
}

void qCTkEntityCpntRotationSimplePatternSettings::UnloadResources()
{
    TkReleaseValues({&m_oMaxAngleValuePicker, &m_oAngularSpeedValuePicker, &m_oPauseValuePicker, &m_oDistanceValuePicker});
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntRotationSimplePattern::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // Without settings nothing is bound and both links stay null; the base links are resolved
    // either way.
    const auto* settings = static_cast<const qCTkEntityCpntRotationSimplePatternSettings*>(m_pSettings);
    if (!settings)
        return;
    m_oMaxAngle.Bind(m_pEntity, settings->m_oMaxAngleValuePicker);
    m_oAngularSpeed.Bind(m_pEntity, settings->m_oAngularSpeedValuePicker);
    m_oPause.Bind(m_pEntity, settings->m_oPauseValuePicker);
    m_oDistance.Bind(m_pEntity, settings->m_oDistanceValuePicker);
    m_pTurnCpnt = settings->m_oActivateOnTurnCpnt.Pick(m_pEntity);
    m_pPauseEndCpnt = settings->m_oActivateOnPauseEndCpnt.Pick(m_pEntity);
}

void qCTkEntityCpntRotationSimplePattern::UnresolveLinks()
{
    // Mirror of ResolveLinks. The linked components belong to the entity, so the pointers are
    // dropped and nothing is deleted.
    for (qCEntityCpntValuePickerRt* picker : {&m_oMaxAngle, &m_oAngularSpeed, &m_oPause, &m_oDistance})
        picker->Unbind();
    m_pTurnCpnt = nullptr;
    m_pPauseEndCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntRotationSimplePattern::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // The angle is taken once here and not in PostUpdate, so the sweep stays centred on this yaw
    // even if the entity turns later.
    if (m_pEntity)
        m_fBaseAngle = m_pEntity->GetRotation().GetYaw();
}

void qCTkEntityCpntRotationSimplePattern::OnActivate()
{
    // Offset, direction of travel and pause timer are not reset: a pattern that is activated again
    // goes on from where it stopped.
    m_bStepping = true;
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntRotationSimplePattern::OnDeactivate()
{
    m_bStepping = false;
    UnregisterPostUpdate(kPostUpdatePriority);
}

// Called with the offset already clamped to an end. It reverses the sweep, starts the pause and
// fires the turn link. That link runs before PostUpdate recomputes the direction, so a component
// reading GetDirection from it still gets the previous frame's vector.
void qCTkEntityCpntRotationSimplePattern::Turn()
{
    m_bBackward = !m_bBackward;
    // The pause is read at each turn, so a changed value applies from the next end on. With 0 the
    // sweep reverses in the next frame and the pause-end link is not fired, as the timer never
    // counts down.
    m_fPauseTimer = m_oPause.GetFloat();
    ActivateIfLinked(m_pTurnCpnt);
}

void qCTkEntityCpntRotationSimplePattern::PostUpdate(const qSTime& time)
{
    const f32 dt = time.m_fElapsed;
    // While paused nothing is moved or published, so listeners keep the last values.
    if (m_fPauseTimer > 0.0f)
    {
        m_fPauseTimer -= dt;
        if (m_fPauseTimer <= 0.0f)
            ActivateIfLinked(m_pPauseEndCpnt);
        // Also taken in the frame the pause runs out: the time left over is dropped and the sweep
        // moves again one frame later.
        return;
    }
    const f32 maxAngle = m_oMaxAngle.GetFloat();
    if (!m_bBackward)
    {
        m_fOffset += m_oAngularSpeed.GetFloat() * dt;
        // The clamp makes the sweep end exactly on the limit whatever the frame time. With a limit
        // of 1, offset 0.9 and a step of 0.25, the sum 1.15 becomes 1 and the sweep turns.
        if (m_fOffset > maxAngle)
        {
            m_fOffset = maxAngle;
            Turn();
        }
    }
    else
    {
        m_fOffset -= m_oAngularSpeed.GetFloat() * dt;
        // The way back ends at the base angle, not at minus the limit: the sweep covers base to
        // base + max, to one side only.
        if (m_fOffset < 0.0f)
        {
            m_fOffset = 0.0f;
            Turn();
        }
    }
    // Both members are set before either is published, so a listener that reads the component sees
    // a matching pair. The frame that reaches an end still publishes its clamped heading.
    m_v3Direction = Heading(m_fBaseAngle + m_fOffset, m_oDistance.GetFloat());
    // Without an entity the point is relative to the world origin.
    m_v3Point = (m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f)) + m_v3Direction;
    TkPublish(m_vDirectionListeners, qCEntityValueUnion(m_v3Direction));
    TkPublish(m_vPointListeners, qCEntityValueUnion(m_v3Point));
}

qCEntityValueListeners* qCTkEntityCpntRotationSimplePattern::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    // This id gets a list of its own, so it does not fall through to the base class.
    case kUnusedValueId: return &m_vUnusedListeners;
    case kDirectionValueId: return &m_vDirectionListeners;
    case kPointValueId: return &m_vPointListeners;
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCTkEntityCpntRotationSimplePattern::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    (void)params;
    if (!renderer || !m_pEntity)
        return;
    const qCVec3 at = m_pEntity->GetPosition();
    const f32 distance = m_oDistance.GetFloat();
    const qSImDrawParams white(qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    // White lines mark the two limits of the sweep and the green one the current heading, all at
    // the published distance.
    renderer->DrawLine(at, at + Heading(m_fBaseAngle, distance), white);
    renderer->DrawLine(at, at + Heading(m_fBaseAngle + m_fOffset, distance),
                       qSImDrawParams(qCColor(0.0f, 1.0f, 0.0f, 1.0f)));
    renderer->DrawLine(at, at + Heading(m_fBaseAngle + m_oMaxAngle.GetFloat(), distance), white);
}

// Jump

qCTkEntityCpntSpecificBehaviorJumpSettings::qCTkEntityCpntSpecificBehaviorJumpSettings()
{
    // Restricts the picker to character physics settings, matching the class ResolveLinks asks
    // PickOfType for before its static_cast.
    m_oCharacterPhysicCpnt.m_pRequiredClass = qCTkEntityCpntCharacterPhysicSettings::s_pMetaClass;
}

bool qCTkEntityCpntSpecificBehaviorJumpSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The obsolete picker: written empty, read and dropped.
    qCEntityCpntPicker obsolete(this);
    // The obsolete picker must stay between speed and direction: it takes up its place in the
    // stored data, and without it the direction would be read from the wrong position.
    if (!s.SerializeObject(m_oCharacterPhysicCpnt, "") || !s.SerializeObject(m_oHorizontalSpeedValuePicker, "") ||
        !s.SerializeObject(obsolete, "") || !s.SerializeObject(m_oDirectionValuePicker, ""))
        return false;
    // Later fields were appended by minor version. Data with minor 1 has height and gravity but
    // neither link, and data with minor 0 stops after the direction.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor >= 1 && (!s.SerializeObject(m_oHeightValuePicker, "") || !s.SerializeObject(m_oGravityValuePicker, "")))
        return false;
    if (minor >= 2 && !s.SerializeObject(m_oActivateOnLandingCpnt, ""))
        return false;
    return minor < 3 || s.SerializeObject(m_oActivateOnFallStartCpnt, "");
}

const qIMetaClass* qCTkEntityCpntSpecificBehaviorJumpSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntSpecificBehaviorJump::s_pMetaClass;
}

void qCTkEntityCpntSpecificBehaviorJumpSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    TkAcquireValues({&m_oHorizontalSpeedValuePicker, &m_oDirectionValuePicker, &m_oHeightValuePicker, &m_oGravityValuePicker});
}

void qCTkEntityCpntSpecificBehaviorJumpSettings::UnloadResources()
{
    TkReleaseValues({&m_oHorizontalSpeedValuePicker, &m_oDirectionValuePicker, &m_oHeightValuePicker, &m_oGravityValuePicker});
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntSpecificBehaviorJump::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntSpecificBehaviorJumpSettings*>(m_pSettings);
    if (!settings)
        return;
    // PickOfType is given the component's meta class, which is what the static_cast relies on.
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(
        settings->m_oCharacterPhysicCpnt.PickOfType(m_pEntity, qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_oHorizontalSpeed.Bind(m_pEntity, settings->m_oHorizontalSpeedValuePicker);
    m_oHeight.Bind(m_pEntity, settings->m_oHeightValuePicker);
    m_oGravity.Bind(m_pEntity, settings->m_oGravityValuePicker);
    m_oDirection.Bind(m_pEntity, settings->m_oDirectionValuePicker);
    m_pLandingCpnt = settings->m_oActivateOnLandingCpnt.Pick(m_pEntity);
    m_pFallStartCpnt = settings->m_oActivateOnFallStartCpnt.Pick(m_pEntity);
}

void qCTkEntityCpntSpecificBehaviorJump::UnresolveLinks()
{
    // Unbinding comes before the base call, and the physics pointer is cleared with the links, so
    // a later OnDeactivate skips the gravity switch.
    for (qCEntityCpntValuePickerRt* picker : {&m_oHorizontalSpeed, &m_oHeight, &m_oGravity, &m_oDirection})
        picker->Unbind();
    m_pPhysic = nullptr;
    m_pLandingCpnt = nullptr;
    m_pFallStartCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntSpecificBehaviorJump::OnActivate()
{
    m_bStepping = true;
    RegisterPostUpdate(kPostUpdatePriority);
    const qCVec3 direction = m_oDirection.GetValue().GetVec3();
    // Only the horizontal heading of the direction counts; its vertical part is thrown away before
    // the length is tested.
    m_v3Velocity = qCVec3(direction.m_fX, 0.0f, direction.m_fZ);
    const f32 gravity = m_oGravity.GetFloat();
    // Take-off needs a usable heading and a downward gravity. The test is on the squared length,
    // so headings shorter than about 0.0017 are refused, as is a gravity of 0 or more, for which
    // the arc would have no peak.
    if (m_v3Velocity.m_fX * m_v3Velocity.m_fX + m_v3Velocity.m_fZ * m_v3Velocity.m_fZ > 3e-6f && gravity < 0.0f)
    {
        // The length must be set while y is still 0; afterwards the vertical speed would count
        // towards it. Direction (3, 0, 4) at speed 10 gives (6, 0, 8).
        m_v3Velocity.SetLength(m_oHorizontalSpeed.GetFloat());
        // A negative height has no arc: the take-off speed is then 0.
        m_v3Velocity.m_fY = std::sqrt(std::max(0.0f, gravity * -2.0f * m_oHeight.GetFloat()));
        if (m_pPhysic)
            m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, false);
        TkPublish(m_vFallDistanceListeners, TkFloatValue(0.0f));
        return;
    }
    // Reached when the jump is refused: no gravity was switched off and no fall distance is
    // published.
    Deactivate();
}

void qCTkEntityCpntSpecificBehaviorJump::OnDeactivate()
{
    // Covers every way the jump can end, landing or an outside stop, so the physics does not stay
    // without gravity.
    if (m_pPhysic)
        m_pPhysic->SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, true);
    m_bStepping = false;
    UnregisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntSpecificBehaviorJump::PostUpdate(const qSTime& time)
{
    const f32 dt = time.m_fElapsed;
    const f32 previous = m_v3Velocity.m_fY;
    // Speed is updated before the move, so the real peak lies slightly under the height value.
    // With gravity -10 and height 5 the take-off speed is 10; at steps of 0.1 the rises 0.9, 0.8
    // and so on add up to 4.5.
    m_v3Velocity.m_fY = previous + m_oGravity.GetFloat() * dt;
    const qCVec3 displacement = m_v3Velocity * dt;
    if (m_pEntity && (displacement.m_fX != 0.0f || displacement.m_fY != 0.0f || displacement.m_fZ != 0.0f))
        m_pEntity->SetPosition(m_pEntity->GetPosition() + displacement, "");
    if (m_pPhysic && m_pPhysic->HasGroundContact())
    {
        // Contact can still be reported in the first frames after take-off. While the move is
        // level or upward it is not a landing, and the jump goes on.
        if (!(displacement.m_fY < 0.0f))
            return;
        ActivateIfLinked(m_pLandingCpnt);
        // No return follows, so the drop of the landing frame is still added to the fall distance
        // below and published.
        Deactivate();
    }
    if (displacement.m_fY < 0.0f)
    {
        // True in the one frame where the vertical speed passes from level or rising to falling.
        // The test includes 0 so that a jump with no take-off speed starts its fall in the first
        // frame.
        if (previous >= 0.0f)
        {
            ActivateIfLinked(m_pFallStartCpnt);
            m_fFallDistance = 0.0f;
        }
        // Counted positive downward and from the peak, not from the take-off point.
        m_fFallDistance += -displacement.m_fY;
        TkPublish(m_vFallDistanceListeners, TkFloatValue(m_fFallDistance));
    }
}

qCEntityValueListeners* qCTkEntityCpntSpecificBehaviorJump::GetValueListeners(u32 valueId)
{
    return valueId == kFallDistanceValueId ? &m_vFallDistanceListeners : qIEntityCpnt::GetValueListeners(valueId);
}

// Random position

bool qCTkEntityCpntRandomPositionAroundEntitySettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oDistanceValuePicker, "") &&
           s.SerializeObject(m_oOnCircleValuePicker, "");
}

bool qCTkEntityCpntRandomPositionAroundEntitySettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // Tries the former name first; a record the rename does not handle goes to the base class.
    return RenameLoadedClass(record,
                             qCTString<qChar>("qCTkEntityCpntSpecificBehaviorGeneratePositionAroundEntitySettings"),
                             qCTString<qChar>("qCTkEntityCpntRandomPositionAroundEntitySettings")) ||
           qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCTkEntityCpntRandomPositionAroundEntitySettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntRandomPositionAroundEntity::s_pMetaClass;
}

void qCTkEntityCpntRandomPositionAroundEntitySettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    TkAcquireValues({&m_oDistanceValuePicker, &m_oOnCircleValuePicker});
}

void qCTkEntityCpntRandomPositionAroundEntitySettings::UnloadResources()
{
    TkReleaseValues({&m_oDistanceValuePicker, &m_oOnCircleValuePicker});
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntRandomPositionAroundEntity::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntRandomPositionAroundEntitySettings*>(m_pSettings);
    // With no settings the two pickers stay unbound.
    if (!settings)
        return;
    m_oDistance.Bind(m_pEntity, settings->m_oDistanceValuePicker);
    m_oOnCircle.Bind(m_pEntity, settings->m_oOnCircleValuePicker);
}

void qCTkEntityCpntRandomPositionAroundEntity::UnresolveLinks()
{
    m_oDistance.Unbind();
    m_oOnCircle.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntRandomPositionAroundEntity::OnActivate()
{
    // 6.2831855 is a full turn in radians, so the fraction picks a heading all around the entity.
    const f32 angle = qRandFraction1000() * 6.2831855f;
    f32 distance = m_oDistance.GetFloat();
    // Off the circle, the radius itself is scaled by a second fraction: distance 4 and fraction
    // 0.5 give radius 2. Even fractions therefore crowd points towards the centre, as the inner
    // half of the radius covers just a quarter of the disc.
    if (!m_oOnCircle.GetValue().GetBool())
        distance *= qRandFraction1000();
    // The offset is horizontal, so the point keeps the entity's height.
    m_v3Offset = qCVec3(std::cos(angle), 0.0f, std::sin(angle));
    qCVec3::SetScaledTo(m_v3Offset, m_v3Offset, distance);
    m_v3Point = (m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f)) + m_v3Offset;
    // Offset and point are both stored before the first publish, so a listener reading either
    // getter sees this pick.
    TkPublish(m_vOffsetListeners, qCEntityValueUnion(m_v3Offset));
    TkPublish(m_vPointListeners, qCEntityValueUnion(m_v3Point));
}

qCEntityValueListeners* qCTkEntityCpntRandomPositionAroundEntity::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kOffsetValueId: return &m_vOffsetListeners;
    case kPointValueId: return &m_vPointListeners;
    default: return qIEntityCpnt::GetValueListeners(valueId);
    }
}
