/*
 * Moves an entity in one of three ways: between two points, in turns about an axis, or along a 3D
 * curve. The settings class reads versioned level data and converts old destinations when
 * resources load; the component binds its pickers in ResolveLinks, then takes its start pose in
 * BindPersistentData, which also registers the per-frame step. PreUpdate hands each frame to the
 * stepper of the chosen mode. The steppers share m_bWaiting, m_bOutbound and the wait timer:
 * Arrive begins a stop, Depart ends it, and OnActivate and OnDeactivate change the same state from
 * outside. A difficulty component of the same entity may scale the travel speed through
 * m_fSpeedFactor.
 */
#include "game/level_mechanics/TkPlatformController.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/quests/TkDifficulty.h"
#include "game_framework/CheckReport.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "maths/ImRenderer.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{

void FillPlatformSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Platform Controller"_qs);
    // Serialize picks its fields by the stored minor version, so a field added there needs a
    // higher kVersionMinor and its own version test.
    metaClass->SetVersion(1, qCTkEntityCpntPlatformControllerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

void FillPlatformMode(qIMetaClass* meta)
{
    using C = qCTkEntityCpntPlatformControllerSettings;
    static const qSMetaEnumValueDesc kValues[] = {
        {C::Mode_BackAndForth, "Go back & Forth", "Go back & Forth"},
        {C::Mode_Rotating, "Rotating", "Rotating"},
        {C::Mode_CurveFollow, "Curve Follow", "Curve Follow"},
    };
    // The last argument is the length of kValues and has to change with the table.
    FillEnumMetaClass(meta, "qCTkEntityCpntPlatformControllerSettings::EMode", "", kValues, 3);
}

// Stops at the first component that fails. The x, y, z order is part of the stored layout.
bool SerializeVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}

// Into (-pi, pi].
f32 WrapStep(f32 angle)
{
    // One correction is enough only while the input is less than a full turn outside the range. A
    // target of 2.0 plus a step of 2.0 gives 4.0, which becomes about -2.283. The upper test is
    // strict and the lower is not, so -pi becomes pi and a half turn has a single form.
    if (angle > kPi)
        return angle - kTwoPi;
    if (angle <= -kPi)
        return angle + kTwoPi;
    return angle;
}

const qCVec3& Axis(i32 index)
{
    static const qCVec3 axes[3] = {qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f)};
    // An index outside 0 to 2 selects the vertical axis instead of reading past the table.
    return axes[index >= 0 && index < 3 ? index : 1];
}

} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntPlatformControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPlatformSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntPlatformController, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_ENUM_REGISTER(qCTkEntityCpntPlatformControllerSettings::EMode, &FillPlatformMode)
Q_META_CLASS_REGISTER(qCPlatformAttachPoint, qCNullClass, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCTkEntityCpntPlatformControllerSettings::qCTkEntityCpntPlatformControllerSettings()
    : m_oSpeed(this, qCEntityValueUnion(1.0f), true), m_oWaitDuration(this, qCEntityValueUnion(2.0f), true),
      m_oFullWaitOnActivation(this, qCEntityValueUnion(true), true),
      m_oReturnWhenInactive(this, qCEntityValueUnion(true), true),
      m_oRotationStep(this, qCEntityValueUnion(1.5707964f), true),
      m_oRotationSpeed(this, qCEntityValueUnion(0.7853982f), true),
      m_oAlternateRotation(this, qCEntityValueUnion(false), true),
      m_oActivationDriven(this, qCEntityValueUnion(false), true)
{
    // The value pickers receive their owner through their constructors; these two entity pickers
    // have it set by hand.
    m_oDepartureTarget.m_pOwner = this;
    m_oArrivalTarget.m_pOwner = this;
    m_oSpeedCurve.ResetToLinear();
}

// Reads or writes the fields in stored order, each group behind the minor version that introduced
// it. The order and the version tests are the file format: moving a field or changing its test
// shifts everything read after it. Minor 8 has no test, so it holds the same fields as minor 7.
bool qCTkEntityCpntPlatformControllerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Before minor 4 the destination was an offset, stored ahead of the speed; from 4 on it is a
    // world position, stored after the curve and its targets.
    if (v < 4)
    {
        // Writing the old layout sends the current destination through the legacy field, so that
        // the slot is filled.
        if (s.IsSaving())
            m_v3LegacyOffset = m_v3Destination;
        if (!SerializeVec3(s, m_v3LegacyOffset))
            return false;
        // The offset can't be converted yet, since the owning game object is not available here.
        // The flag leaves that to LoadResources.
        if (!s.IsSaving())
            m_bLegacy = true;
    }
    if (!s.SerializeObject(m_oSpeed, "") || !s.SerializeObject(m_oWaitDuration, ""))
        return false;
    if (v >= 1)
        for (qCEntityCpntValuePicker* picker : {&m_oFullWaitOnActivation, &m_oReturnWhenInactive, &m_oRotationStep,
                                                &m_oRotationSpeed, &m_oAlternateRotation})
            if (!s.SerializeObject(*picker, ""))
                return false;
    // Short-circuit evaluation does the work here: a field whose version test fails is skipped and
    // keeps its default, and the first failed read ends the chain.
    if ((v >= 2 && !s.SerializeInt(m_eMovementMode, "")) ||
        (v >= 3 && (!m_oCurve.Serialize(s) || !s.SerializeObject(m_oDepartureTarget, "") ||
                    !s.SerializeObject(m_oArrivalTarget, ""))) ||
        (v >= 4 && !SerializeVec3(s, m_v3Destination)) || (v >= 5 && !s.SerializeInt(m_iRotationAxis, "")) ||
        (v >= 6 && !s.SerializeBool(m_bOrientAlongCurve, "")))
        return false;
    if (v >= 7)
    {
        if (!s.SerializeBool(m_bDynamicCollision, ""))
            return false;
        // The number of floats stored is the size of m_afDynamicCollision, so resizing that array
        // changes the format.
        for (f32& parameter : m_afDynamicCollision)
            if (!s.SerializeFloat(parameter, ""))
                return false;
    }
    if ((v >= 9 && (!s.SerializeFloat(m_fStartRatio, "") || !s.SerializeBool(m_bTeleportBack, ""))) ||
        (v >= 10 && !s.SerializeObject(m_oActivationDriven, "")) ||
        (v >= 11 && !s.SerializeBool(m_bFlattenOrientation, "")) ||
        (v >= 12 && (!s.SerializeBool(m_bUseSpeedCurve, "") || !m_oSpeedCurve.Serialize(s))) ||
        (v >= 13 && !s.SerializeBool(m_bTeleportBackWhenInactive, "")))
        return false;
    // Loaded values only are range-checked. A bad mode fails the load; otherwise PreUpdate would
    // treat it as curve following through its default case.
    if (!s.IsSaving())
    {
        if (m_eMovementMode < Mode_BackAndForth || m_eMovementMode > Mode_CurveFollow)
        {
            s.ReportError("platform controller settings: movement mode %d is not one of 0 to 2", m_eMovementMode);
            return false;
        }
        if (m_iRotationAxis < 0 || m_iRotationAxis > 2)
        {
            s.ReportError("platform controller settings: rotation axis %d is not one of 0 to 2", m_iRotationAxis);
            return false;
        }
    }
    return true;
}

const qIMetaClass* qCTkEntityCpntPlatformControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntPlatformController::s_pMetaClass;
}

void qCTkEntityCpntPlatformControllerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The same eight pickers are released in UnloadResources; a new value picker belongs in both
    // lists.
    for (qCEntityCpntValuePicker* picker : {&m_oSpeed, &m_oWaitDuration, &m_oFullWaitOnActivation,
                                            &m_oReturnWhenInactive, &m_oRotationStep, &m_oRotationSpeed,
                                            &m_oAlternateRotation, &m_oActivationDriven})
        picker->AcquireValueResources();
    // Called for its effect on the reference, as the result is dropped. ResolveLinks asks again
    // with the same argument.
    m_oCurve.Get(2);
    if (m_bLegacy)
    {
        // The old destination was an offset from the owning game object.
        const qCGameObject* go = owner ? owner->GetOwnerGo() : nullptr;
        // An offset of (0, 5, 0) on an object at (10, 2, 0) becomes the world position (10, 7, 0).
        // Without an owner the offset is taken as a world position.
        m_v3Destination = m_v3LegacyOffset + (go ? go->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f));
        // Cleared so that a second load does not add the object's position again.
        m_bLegacy = false;
    }
    m_oSpeedCurve.SetRange(qCVec2(0.0f, 1.0f));
}

// Undoes LoadResources in reverse, with the base class last.
void qCTkEntityCpntPlatformControllerSettings::UnloadResources()
{
    m_oCurve.Unresolve();
    for (qCEntityCpntValuePicker* picker : {&m_oSpeed, &m_oWaitDuration, &m_oFullWaitOnActivation,
                                            &m_oReturnWhenInactive, &m_oRotationStep, &m_oRotationSpeed,
                                            &m_oAlternateRotation, &m_oActivationDriven})
        picker->ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// Reports an entity that mixes dynamic and other platform controllers. The message is raised from
// the controllers that are not dynamic, each for itself, so the dynamic ones leave early.
void qCTkEntityCpntPlatformControllerSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    if (pass != 0 || m_bDynamicCollision)
        return;
    qCGameObject* go = owner ? owner->GetOwnerGo() : nullptr;
    auto* spawner = go && go->GetMetaClass()->IsKindOf(qCEntitySpawnerGo::s_pMetaClass)
                        ? static_cast<qCEntitySpawnerGo*>(go)
                        : nullptr;
    // The entity is reached through its spawner; an owner of another kind, or a spawner without an
    // entity, ends the check with no error.
    const qCEntity* entity = spawner ? spawner->GetEntity() : nullptr;
    if (!entity)
        return;
    qCTVector<qIEntityCpnt*> platforms;
    entity->GetCpntsOfType(platforms, qCTkEntityCpntPlatformController::s_pMetaClass);
    u32 dynamic = 0, other = 0;
    for (const qIEntityCpnt* platform : platforms)
    {
        // A controller without settings counts as not dynamic.
        const auto* settings = static_cast<const qCTkEntityCpntPlatformControllerSettings*>(platform->GetSettings());
        (settings && settings->m_bDynamicCollision ? dynamic : other) += 1;
    }
    if (dynamic == 0 || other == 0)
        return;
    qCTString<qChar> path, debugName, message;
    go->GetClassLabel(path);
    path.Append("\\"_qs);
    if (!m_sDescription.IsEmpty())
    {
        path.Append(m_sDescription);
        path.Append("\\"_qs);
    }
    // The path reads class label, description, name, joined by backslashes; an empty description
    // is left out together with its separator.
    path.Append(m_oName.GetNameString());
    go->GetDebugName(debugName);
    FormatText(message,
               "The Platform Controller [{}] on the entity [{}/{}] is not in dynamic collision mode : if at least one "
               "Platform Controller is set in Moving-Board-Dynamic-Collision-Mode, then all Platform Controllers of "
               "the entity must be dynamic too.",
               path, qCGameObject::GetNoteOf(go), debugName);
    report.AddError(message, go);
}

// ---------------------------------------------------------------------------------------------
// Component

qCTkEntityCpntPlatformController::qCTkEntityCpntPlatformController(const qCTkEntityCpntPlatformController& other)
    : qIEntityCpnt(other), m_bWaiting(other.m_bWaiting), m_bOutbound(other.m_bOutbound),
      m_fWaitTimer(other.m_fWaitTimer), m_v3Start(other.m_v3Start), m_v3End(other.m_v3End),
      m_v3Current(other.m_v3Current), m_fProgress(other.m_fProgress), m_qInitialRotation(other.m_qInitialRotation),
      m_fCurrentAngle(other.m_fCurrentAngle), m_fTargetAngle(other.m_fTargetAngle), m_pCurve(other.m_pCurve),
      m_oSpeed(other.m_oSpeed), m_oWaitDuration(other.m_oWaitDuration),
      m_oFullWaitOnActivation(other.m_oFullWaitOnActivation), m_oReturnWhenInactive(other.m_oReturnWhenInactive),
      m_oRotationStep(other.m_oRotationStep), m_oRotationSpeed(other.m_oRotationSpeed),
      m_oAlternateRotation(other.m_oAlternateRotation), m_oActivationDriven(other.m_oActivationDriven),
      m_pDeparture(other.m_pDeparture), m_pArrival(other.m_pArrival), m_pDifficulty(other.m_pDifficulty),
      m_fSpeedFactor(other.m_fSpeedFactor), m_vOwnListeners(other.m_vOwnListeners)
{
}

// Covers a controller destroyed while still linked, whose listener would otherwise keep pointing
// at it. After UnresolveLinks m_pDifficulty is null and nothing is left to remove.
qCTkEntityCpntPlatformController::~qCTkEntityCpntPlatformController()
{
    if (m_pDifficulty)
        if (qCEntityValueListeners* list = m_pDifficulty->GetValueListeners(qCTkEntityCpntDifficultyBasedValue::kValueIdBase))
            list->Remove(qCEntityValueListener::FromMember<&qCTkEntityCpntPlatformController::OnSpeedFactor>(this));
}

// Gives the curve only if it has points and reaches the minimum length, otherwise null. StepCurve
// divides by the curve's length and relies on this test, so use this method rather than m_pCurve.
const qCCurve3dGo* qCTkEntityCpntPlatformController::Curve() const
{
    return m_pCurve && m_pCurve->m_oCurve.GetPointCount() > 0 && m_pCurve->m_oCurve.GetLength() >= kMinCurveLength
               ? m_pCurve
               : nullptr;
}

// Connects the runtime pickers, targets, curve and difficulty component. Without settings nothing
// is bound, which is why the other methods test Settings() first.
void qCTkEntityCpntPlatformController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    auto* settings = const_cast<qCTkEntityCpntPlatformControllerSettings*>(Settings());
    if (!settings)
        return;
    m_oSpeed.Bind(m_pEntity, settings->m_oSpeed);
    m_oWaitDuration.Bind(m_pEntity, settings->m_oWaitDuration);
    m_oFullWaitOnActivation.Bind(m_pEntity, settings->m_oFullWaitOnActivation);
    m_oReturnWhenInactive.Bind(m_pEntity, settings->m_oReturnWhenInactive);
    m_oRotationStep.Bind(m_pEntity, settings->m_oRotationStep);
    m_oRotationSpeed.Bind(m_pEntity, settings->m_oRotationSpeed);
    m_oAlternateRotation.Bind(m_pEntity, settings->m_oAlternateRotation);
    m_oActivationDriven.Bind(m_pEntity, settings->m_oActivationDriven);
    m_pDeparture = settings->m_oDepartureTarget.Pick(m_pEntity);
    m_pArrival = settings->m_oArrivalTarget.Pick(m_pEntity);
    m_pCurve = settings->m_oCurve.Get(2) ? static_cast<qCCurve3dGo*>(settings->m_oCurve.Get(2)) : nullptr;
    // The difficulty component is looked up by this exact name as well as by type. If it is
    // renamed in the level data, the lookup finds nothing and the speed factor stays at 1 on
    // activation.
    const u32 modifierId = qCHashId("Difficulty Speed Modifier"_qs).GetId();
    m_pDifficulty = m_pEntity ? static_cast<qCTkEntityCpntDifficultyBasedValue*>(m_pEntity->FindCpnt(
                                    qCTkEntityCpntDifficultyBasedValue::s_pMetaClass, &modifierId))
                              : nullptr;
    // Changes of the difficulty value arrive through this listener while the links last;
    // OnActivate reads the current value itself.
    if (m_pDifficulty)
        if (qCEntityValueListeners* list = m_pDifficulty->GetValueListeners(qCTkEntityCpntDifficultyBasedValue::kValueIdBase))
            list->Append(qCEntityValueListener::FromMember<&qCTkEntityCpntPlatformController::OnSpeedFactor>(this));
}

void qCTkEntityCpntPlatformController::UnresolveLinks()
{
    for (qCEntityCpntValuePickerRt* picker : {&m_oSpeed, &m_oWaitDuration, &m_oFullWaitOnActivation,
                                              &m_oReturnWhenInactive, &m_oRotationStep, &m_oRotationSpeed,
                                              &m_oAlternateRotation, &m_oActivationDriven})
        picker->Unbind();
    m_pDeparture = m_pArrival = nullptr;
    m_pCurve = nullptr;
    // The listener has to go before the pointer is cleared, as the pointer is the only way back to
    // the list.
    if (m_pDifficulty)
        if (qCEntityValueListeners* list = m_pDifficulty->GetValueListeners(qCTkEntityCpntDifficultyBasedValue::kValueIdBase))
            list->Remove(qCEntityValueListener::FromMember<&qCTkEntityCpntPlatformController::OnSpeedFactor>(this));
    m_pDifficulty = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

// Looks along the curve at the given progress, with world up as the up vector. Flattening drops
// the vertical part, so a direction of (1, 1, 0) is treated as (1, 0, 0) and the platform turns
// without tilting on a slope.
qCQuaternion qCTkEntityCpntPlatformController::CurveRotation(const qCCurve3dGo& curve, f32 progress) const
{
    qCVec3 direction = curve.GetDirection(progress);
    if (Settings()->m_bFlattenOrientation)
        direction.m_fY = 0.0f;
    qCQuaternion rotation;
    rotation.SetLookRotation(direction, qCVec3(0.0f, 1.0f, 0.0f));
    return rotation;
}

// Sets both ends of the path and places the entity at its starting ratio. The order matters: the
// end is aligned to the entity's own position first, and only then may a curve replace the start.
void qCTkEntityCpntPlatformController::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    const qCTkEntityCpntPlatformControllerSettings* settings = Settings();
    if (!m_pEntity || !settings)
        return;
    m_v3Start = m_pEntity->GetPosition();
    m_v3End = settings->m_v3Destination;
    // A lift keeps a purely vertical path.
    if (std::fabs(m_v3End.m_fX - m_v3Start.m_fX) < 0.1f)
        m_v3End.m_fX = m_v3Start.m_fX;
    // Each horizontal axis is aligned separately, for differences under 0.1: with a start at z =
    // 10 and a destination at z = 10.06, the end becomes z = 10.
    if (std::fabs(m_v3End.m_fZ - m_v3Start.m_fZ) < 0.1f)
        m_v3End.m_fZ = m_v3Start.m_fZ;
    // Taken before the entity can be turned along a curve. StepRotating builds its rotations from
    // this one.
    m_qInitialRotation = m_pEntity->GetRotation();
    PublishEntityValue(m_vOwnListeners, qCEntityValueUnionArg::FromBool(false));
    const qCCurve3dGo* curve = Curve();
    if (curve)
    {
        // The curve's first point is the start, whatever the mode.
        m_v3Start = curve->GetPoint(0.0f);
        m_pEntity->Teleport(m_v3Start, m_pEntity->GetRotation());
    }
    m_bStopped = false;
    // The finite test has to come first, because std::clamp returns a NaN unchanged.
    const f32 ratio = std::clamp(std::isfinite(settings->m_fStartRatio) ? settings->m_fStartRatio : 0.0f, 0.0f, 1.0f);
    if (settings->m_eMovementMode == qCTkEntityCpntPlatformControllerSettings::Mode_BackAndForth)
    {
        // With a start at height 0, an end at height 8 and a ratio of 0.25, the platform begins at
        // height 2.
        m_fProgress = ratio;
        m_v3Current = m_v3Start + (m_v3End - m_v3Start) * m_fProgress;
        m_pEntity->Teleport(m_v3Current, m_pEntity->GetRotation());
    }
    else if (settings->m_eMovementMode == qCTkEntityCpntPlatformControllerSettings::Mode_CurveFollow && curve)
    {
        m_fProgress = ratio;
        const qCQuaternion rotation =
            settings->m_bOrientAlongCurve ? CurveRotation(*curve, m_fProgress) : m_pEntity->GetRotation();
        m_pEntity->Teleport(curve->GetPoint(m_fProgress), rotation);
    }
    // Read back after the teleports, since MoveTo measures its next displacement from this value.
    m_v3Current = m_pEntity->GetPosition();
    // Remembers that the update is registered, so UnbindPersistentData unregisters it only after a
    // bind that got this far.
    m_bBound = true;
    RegisterPreUpdate(kPreUpdatePriority);
}

void qCTkEntityCpntPlatformController::UnbindPersistentData()
{
    if (m_bBound)
        UnregisterPreUpdate(kPreUpdatePriority);
    m_bBound = false;
    qIEntityCpnt::UnbindPersistentData();
}

qCEntityValueListeners* qCTkEntityCpntPlatformController::GetValueListeners(u32 valueId)
{
    return valueId == kOwnValueId ? &m_vOwnListeners : qIEntityCpnt::GetValueListeners(valueId);
}

// The curve's polyline, each point coloured by the speed the platform has there, from blue (the
// speed curve's lowest value) to red (its highest).
void qCTkEntityCpntPlatformController::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCTkEntityCpntPlatformControllerSettings* settings = Settings();
    const qCCurve3dGo* curve = Curve();
    // The colours show the speed curve, so nothing is drawn unless the platform follows a curve
    // and uses one.
    if (!renderer || !settings || !curve || !settings->m_bUseSpeedCurve ||
        settings->m_eMovementMode != qCTkEntityCpntPlatformControllerSettings::Mode_CurveFollow)
        return;
    const qCLine3d& line = curve->m_oCurve;
    const u32 count = line.GetPointCount();
    if (count < 2)
        return;
    f32 lowest = 0.0f, highest = 0.0f;
    settings->m_oSpeedCurve.GetValueRange(&lowest, &highest);
    const f32 span = highest - lowest;
    const auto colourAt = [&](u32 index) {
        const f32 speed = settings->m_oSpeedCurve.GetPointAt(line.GetRatioAtPoint(index)).m_fY;
        // With speeds from 1 to 5, a speed of 2 gives t = 0.25, a mostly blue colour. A flat speed
        // curve has no span to divide by and is drawn all blue.
        const f32 t = span > 0.0f ? std::clamp((speed - lowest) / span, 0.0f, 1.0f) : 0.0f;
        return qCColor(t, 0.0f, 1.0f - t, 1.0f);
    };
    const qCVec3* points = line.m_v3Points.GetData();
    // A segment takes the colour of the point it starts from.
    for (u32 i = 0; i + 1 < count; ++i)
        renderer->DrawLine(points[i], points[i + 1], qSImDrawParams(colourAt(i)));
}

// The speed curve is sampled at the current progress, which StepBackAndForth also maintains, so it
// works for straight paths too. A base speed of 2 with a factor of 1.5 gives 3. Settings must
// exist; PreUpdate has tested them before any stepper runs.
f32 qCTkEntityCpntPlatformController::Speed() const
{
    const qCTkEntityCpntPlatformControllerSettings* settings = Settings();
    const f32 base = settings->m_bUseSpeedCurve ? settings->m_oSpeedCurve.GetPointAt(m_fProgress).m_fY
                                                : m_oSpeed.GetValue().GetFloat();
    return base * m_fSpeedFactor;
}

// Applies the change of path position, not the position itself, so a displacement the entity got
// from elsewhere is kept. If the path goes from height 2 to 2.5 while the entity is at 2.1, the
// entity ends at 2.6. A teleport to a path point drops such a difference.
void qCTkEntityCpntPlatformController::MoveTo(const qCVec3& position)
{
    const qCVec3 delta = position - m_v3Current;
    m_v3Current = position;
    m_pEntity->SetPosition(m_pEntity->GetPosition() + delta, "Platform");
}

// The flag is set before the target is activated, so code run by that activation already finds the
// platform waiting. The arrival target is optional.
void qCTkEntityCpntPlatformController::Arrive()
{
    m_bWaiting = true;
    if (m_pArrival)
        m_pArrival->Activate();
}

// Ends the stop but leaves the direction alone; callers change m_bOutbound themselves.
void qCTkEntityCpntPlatformController::Depart()
{
    m_bWaiting = false;
    if (m_pDeparture)
        m_pDeparture->Activate();
}

// True only on the way back: either the return is always a jump, or it is one while the component
// is inactive.
bool qCTkEntityCpntPlatformController::TeleportBackApplies() const
{
    const qCTkEntityCpntPlatformControllerSettings* settings = Settings();
    return !m_bOutbound && (settings->m_bTeleportBack || (settings->m_bTeleportBackWhenInactive && !m_bActive));
}

void qCTkEntityCpntPlatformController::PreUpdate(const qSTime& time)
{
    const qCTkEntityCpntPlatformControllerSettings* settings = Settings();
    if (!settings || !m_pEntity || m_bStopped)
        return;
    const f32 dt = time.m_fElapsed;
    switch (settings->m_eMovementMode)
    {
    case qCTkEntityCpntPlatformControllerSettings::Mode_BackAndForth:
        StepBackAndForth(dt);
        break;
    case qCTkEntityCpntPlatformControllerSettings::Mode_Rotating:
        StepRotating(dt);
        break;
    default:
        StepCurve(dt);
        break;
    }
    // Catches NaN and infinity from speeds, durations or steps. Once m_bStopped is set, PreUpdate
    // returns at its top until BindPersistentData clears it.
    if (!std::isfinite(m_fProgress) || !std::isfinite(m_fCurrentAngle))
    {
        // A value from level data that makes no number: the platform stays where it is.
        qLogWarn("Platform controller '%s': its progress is not a number; the platform stops",
                 settings->m_oName.GetNameString().CStr());
        m_bStopped = true;
    }
}

// Returns true if the platform was at a stop when the frame began, including the frame in which it
// departs, so movement starts one frame later. The timer runs only while active and not driven by
// activation; otherwise the stop lasts until OnActivate or OnDeactivate ends it.
bool qCTkEntityCpntPlatformController::StepWait(f32 dt, bool rotating)
{
    if (!m_bWaiting)
        return false;
    if (m_bActive && !m_oActivationDriven.GetValue().GetBool())
    {
        m_fWaitTimer += dt;
        // With a duration of 2 and frames of 0.5, the platform departs in the fourth frame. Time
        // beyond the duration is not carried over.
        if (m_fWaitTimer >= m_oWaitDuration.GetValue().GetFloat())
        {
            m_fWaitTimer = 0.0f;
            if (rotating)
            {
                // Flipped before the target is computed, so that the new direction decides whether
                // the step is added or subtracted. Without alternation the turns keep going the
                // same way.
                if (m_oAlternateRotation.GetValue().GetBool())
                    m_bOutbound = !m_bOutbound;
                Depart();
                const f32 step = m_oRotationStep.GetValue().GetFloat();
                m_fTargetAngle = WrapStep(m_fTargetAngle + (m_bOutbound ? -step : step));
            }
            else
            {
                Depart();
                // The direction flips on departure, not arrival. During a stop m_bOutbound
                // therefore still describes the leg just finished, and OnDeactivate uses it to
                // recognise a platform at the far end.
                m_bOutbound = !m_bOutbound;
            }
        }
    }
    return true;
}

void qCTkEntityCpntPlatformController::StepBackAndForth(f32 dt)
{
    if (StepWait(dt, false))
        return;
    // An inactive platform freezes where it is unless it is set to return or is driven by
    // activation.
    if (!m_bActive && !m_oReturnWhenInactive.GetValue().GetBool() && !m_oActivationDriven.GetValue().GetBool())
        return;
    // An inactive platform heads for the start whatever its direction flag says.
    const qCVec3 target = m_bOutbound && m_bActive ? m_v3End : m_v3Start;
    if (TeleportBackApplies())
    {
        // The jump replaces the whole return leg: the direction is outbound again at once, with no
        // arrival and no stop at the start.
        m_bOutbound = true;
        m_v3Current = m_v3Start;
        m_pEntity->Teleport(m_v3Start, m_pEntity->GetRotation());
    }
    else
    {
        const f32 step = Speed() * dt;
        const f32 distance = m_v3Current.GetDistance(target);
        // A remainder shorter than this frame's step lands exactly on the target instead of
        // overshooting. The floor of 0.001 also ends the leg when the platform is already there,
        // and keeps the division below away from a zero distance.
        if (distance < std::max(step, 0.001f))
        {
            Arrive();
            MoveTo(target);
        }
        else
            MoveTo(m_v3Current + (target - m_v3Current) * (step / distance));
    }
    // Progress follows from the position here, the reverse of StepCurve. Coinciding ends give 0
    // instead of a division by zero.
    const f32 length = m_v3Start.GetDistance(m_v3End);
    m_fProgress = length > 0.0f ? m_v3Start.GetDistance(m_v3Current) / length : 0.0f;
}

void qCTkEntityCpntPlatformController::StepRotating(f32 dt)
{
    if (StepWait(dt, true))
        return;
    if (!m_bActive && !m_oReturnWhenInactive.GetValue().GetBool() && !m_oActivationDriven.GetValue().GetBool())
        return;
    // Takes the shorter way round: from 3.0 to -3.0 the raw difference is -6.0, which becomes
    // about 0.283. One correction suffices while both angles lie between -pi and pi.
    f32 difference = m_fTargetAngle - m_fCurrentAngle;
    if (difference > kPi)
        difference -= kTwoPi;
    else if (difference < -kPi)
        difference += kTwoPi;
    // For an exact half turn both ways are equally long, so the sign of the step and the direction
    // flag decide. A positive step turns by +pi outbound and by -pi on the way back.
    if (std::fabs(difference) == kPi)
    {
        const f32 sign = m_oRotationStep.GetValue().GetFloat() >= 0.0f ? 1.0f : -1.0f;
        difference = m_bOutbound ? -sign * kPi : sign * kPi;
    }
    const f32 turn = dt * m_oRotationSpeed.GetValue().GetFloat();
    if (std::fabs(difference) < turn)
    {
        // Snapping to the target keeps rounding errors from adding up over many turns. The final
        // rotation is still applied below in the same frame.
        m_fCurrentAngle = m_fTargetAngle;
        Arrive();
    }
    else
    {
        m_fCurrentAngle += difference > 0.0f ? turn : -turn;
        if (m_fCurrentAngle > kPi)
            m_fCurrentAngle -= kTwoPi;
        else if (m_fCurrentAngle < -kPi)
            m_fCurrentAngle += kTwoPi;
    }
    // The rotation is rebuilt each frame from the angle and the initial rotation, so it does not
    // drift. It also overwrites any rotation the entity received from elsewhere, unlike the
    // displacement in MoveTo.
    qCQuaternion axisRotation;
    axisRotation.SetFromAxisAngle(m_fCurrentAngle, Axis(Settings()->m_iRotationAxis));
    qCQuaternion rotation;
    rotation.SetProduct(axisRotation, m_qInitialRotation);
    m_pEntity->SetRotation(rotation);
}

void qCTkEntityCpntPlatformController::StepCurve(f32 dt)
{
    const qCCurve3dGo* curve = Curve();
    if (!curve)
        return;
    // Only an active platform that is not driven waits here. In the other cases the code goes on
    // with m_bWaiting possibly still set, which the arrival test below allows for.
    if (m_bWaiting && m_bActive && !m_oActivationDriven.GetValue().GetBool())
    {
        StepWait(dt, false);
        return;
    }
    if (TeleportBackApplies())
    {
        m_bOutbound = true;
        m_fProgress = 0.0f;
        m_v3Current = curve->GetPoint(0.0f);
        m_pEntity->Teleport(m_v3Current, m_pEntity->GetRotation());
        return;
    }
    const f32 length = curve->m_oCurve.GetLength();
    // Dividing by the length turns distance into progress: speed 2 for 0.5 seconds on a curve of
    // length 10 adds 0.1.
    f32 progress = m_fProgress + (m_bOutbound ? 1.0f : -1.0f) * Speed() * dt / length;
    if (progress < 0.0f || progress > 1.0f)
    {
        progress = std::clamp(progress, 0.0f, 1.0f);
        // A platform resting at an end is pushed past it and clamped again each frame; without
        // this test the arrival target would be activated every time.
        if (!m_bWaiting)
            Arrive();
    }
    m_fProgress = progress;
    // A NaN passes through the comparisons and the clamp. Returning here keeps it from reaching
    // the entity's position, and PreUpdate then stops the platform.
    if (!std::isfinite(m_fProgress))
        return;
    MoveTo(curve->GetPoint(m_fProgress));
    if (Settings()->m_bOrientAlongCurve)
    {
        qCQuaternion blended;
        qCQuaternion::Slerp(blended, CurveRotation(*curve, m_fProgress), m_pEntity->GetRotation(), dt);
        m_pEntity->SetRotation(blended);
    }
}

void qCTkEntityCpntPlatformController::OnActivate()
{
    const qCTkEntityCpntPlatformControllerSettings* settings = Settings();
    m_fSpeedFactor = m_pDifficulty ? m_pDifficulty->GetValue().GetFloat() : 1.0f;
    if (!settings)
        return;
    // Without a usable curve there is no path, so the activation ends before any wait or direction
    // state changes.
    if (settings->m_eMovementMode == qCTkEntityCpntPlatformControllerSettings::Mode_CurveFollow && !Curve())
    {
        qLogWarn("Platform controller '%s': no curve (or one too short) to follow; the activation is refused",
                 settings->m_oName.GetNameString().CStr());
        ++m_uPendingDeactivations;
        return;
    }
    const bool driven = m_oActivationDriven.GetValue().GetBool();
    if (m_bWaiting)
    {
        // A full timer lets the next StepWait depart at once. Setting it back to 0 makes the
        // platform serve its whole wait again.
        m_fWaitTimer = m_oWaitDuration.GetValue().GetFloat();
        if (m_oFullWaitOnActivation.GetValue().GetBool() || driven)
            m_fWaitTimer = 0.0f;
    }
    if (driven)
    {
        // Activation itself starts the move, with no wait. The flag is cleared directly rather
        // than through Depart, so the departure target is not activated.
        m_bWaiting = false;
        m_bOutbound = true;
        // The target is the step itself rather than a sum, because a driven platform turns between
        // 0 and one step.
        m_fTargetAngle = m_oRotationStep.GetValue().GetFloat();
    }
    // OnDeactivate may have left the direction inbound, which would make StepWait subtract the
    // step. Without alternation it has to be outbound again.
    if (settings->m_eMovementMode == qCTkEntityCpntPlatformControllerSettings::Mode_Rotating &&
        !m_oAlternateRotation.GetValue().GetBool())
        m_bOutbound = true;
}

void qCTkEntityCpntPlatformController::OnDeactivate()
{
    const qCTkEntityCpntPlatformControllerSettings* settings = Settings();
    if (!settings)
        return;
    const bool rotating = settings->m_eMovementMode == qCTkEntityCpntPlatformControllerSettings::Mode_Rotating;
    // A rotating platform is included whatever its direction, as with alternation it can rest away
    // from its initial rotation while m_bOutbound is false.
    if ((m_bOutbound || rotating) &&
        (m_oReturnWhenInactive.GetValue().GetBool() || m_oActivationDriven.GetValue().GetBool()))
    {
        m_bOutbound = false;
        // StepWait does not count time while inactive, so a platform at a stop has to be released
        // here or it would not start back.
        if (m_bWaiting)
            Depart();
        // Angle 0 is the initial rotation. StepRotating reaches it by the shorter way, which need
        // not retrace the turns made.
        m_fTargetAngle = 0.0f;
    }
}
