/*
 * Runs a counted series of placements, each with a position and a direction. Emit is the loop
 * behind both ways in: OnActivate calls it with no elapsed time, and the post-update step calls it
 * with the frame time until the count is reached. Place builds the position in the shape locator's
 * frame and the direction in the direction locator's frame, publishes both and activates the item
 * component. The timer, the emitted count and the in-step flag carry a series from frame to frame,
 * while the path request is attached at activation and detached at the end.
 */
#include "entity/gameplay/SpreadPos.h"
#include "entity/gameplay/StoredLayout.h"

#include "entity/Entity.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "maths/Random.h"
#include "maths/Scalar.h"
#include "maths/VectorOps.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// Compared with squared lengths, so it stands for a length of about 0.0017.
constexpr f32 kMinSquaredLength = 3e-6f;

// The direction jitters and the extent offsets of every spread component draw from this state.
u32 s_uSpreadSeed = 1;

void FillSpreadPosSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Spread Pos"_qs);
    metaClass->SetVersion(qCEntityCpntSpreadPosSettings::kVersionMajor, qCEntityCpntSpreadPosSettings::kVersionMinor);
}

void FillSpreadShape(qIMetaClass* meta)
{
    // The count passed below has to match this table, and the highest value has to match the bound
    // given to SerializeBoundedWord in Serialize. A new shape touches all three.
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityCpntSpreadShape::Point, "Point", nullptr},
        {qSEntityCpntSpreadShape::CircleUp, "Circle Up", nullptr},
        {qSEntityCpntSpreadShape::LineAt, "Line At", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityCpntSpreadShape", "Spread Shape", kValues, 3);
}

void FillSpreadDir(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityCpntSpreadDir::Fix, "Fix", nullptr},
        {qSEntityCpntSpreadDir::Epicenter, "Epicenter", nullptr},
        {qSEntityCpntSpreadDir::ArcAroundUp, "Arc Around Up", nullptr},
        {qSEntityCpntSpreadDir::ConeAlongZ, "Cone Along Z", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityCpntSpreadDir", "Spread Dir", kValues, 4);
}

} // namespace

Q_META_ENUM_REGISTER(qSEntityCpntSpreadShape::EType, &FillSpreadShape)
Q_META_ENUM_REGISTER(qSEntityCpntSpreadDir::EType, &FillSpreadDir)

Q_META_CLASS_REGISTER(qCEntityCpntSpreadPosSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillSpreadPosSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSpreadPos, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntSpreadPosSettings::qCEntityCpntSpreadPosSettings()
{
    // The locators, unlike the pickers, are not given their owner where they are declared.
    m_oShapeLocator.SetOwner(this);
    m_oDirLocator.SetOwner(this);
    // A sphere of radius 0 adds no offset, so by default positions lie exactly on the shape.
    m_oExtent.SetSphere(0.0f);
    m_oPathfindingPicker.m_pRequiredClass = qCEntityCpntPathfindingProfile::s_pMetaClass;
}

bool qCEntityCpntSpreadPosSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Members sit at their place in the layout, not in the order of their versions, so the gates
    // below do not rise. Data of minor 3 holds the arc, the even-spread flag and the pathfinding
    // picker, but neither the jitters nor the intervals.
    auto from = [&](u32 first) { return minor >= first; };
    if (!s.SerializeObject(m_oCountPicker, "") || !SerializeBoundedWord(s, m_eShape, 2, false, "Spread Pos: shape") ||
        !s.SerializeObject(m_oShapeLocator, "") || !s.SerializeObject(m_oRadiusPicker, ""))
        return false;
    if (from(4) && !s.SerializeObject(m_oRadiusJitterPicker, ""))
        return false;
    if (from(3) && !s.SerializeObject(m_oArcPicker, ""))
        return false;
    if (from(4) && !s.SerializeObject(m_oArcJitterPicker, ""))
        return false;
    if (!m_oExtent.Serialize(s) || !s.SerializeObject(m_oExtentScalePicker, ""))
        return false;
    if (from(2) && !s.SerializeBool(m_bEvenSpread, ""))
        return false;
    if (!SerializeBoundedWord(s, m_eDir, 3, false, "Spread Pos: direction") || !s.SerializeObject(m_oDirLocator, "") ||
        !s.SerializeObject(m_oDirAnglePicker, "") || !s.SerializeFloat(m_v3RotationJitter.m_fX, "") ||
        !s.SerializeFloat(m_v3RotationJitter.m_fY, "") || !s.SerializeFloat(m_v3RotationJitter.m_fZ, "") ||
        !s.SerializeFloat(m_fConeJitter, ""))
        return false;
    // Older data keeps an interval of 0, which places the whole series within the activation.
    if (from(5) && (!s.SerializeObject(m_oIntervalPicker, "") || !s.SerializeObject(m_oIntervalJitterPicker, "")))
        return false;
    if (!s.SerializeObject(m_oItemCpntPicker, ""))
        return false;
    // The last member in the layout, so data of minor 0 is complete without it.
    return !from(1) || s.SerializeObject(m_oPathfindingPicker, "");
}

const qIMetaClass* qCEntityCpntSpreadPosSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSpreadPos::s_pMetaClass;
}

// The value pickers are registered with the settings, so the base loads and unloads them.
void qCEntityCpntSpreadPosSettings::LoadResources(qCEntitySettings* owner)
{
    // The locators are handled here by hand, and each acquire needs its release in
    // UnloadResources.
    m_oShapeLocator.AcquireValueResources();
    m_oDirLocator.AcquireValueResources();
    qIEntityCpntSettings::LoadResources(owner);
}

void qCEntityCpntSpreadPosSettings::UnloadResources()
{
    m_oShapeLocator.ReleaseValueResources();
    m_oDirLocator.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

void qCEntityCpntSpreadPos::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntSpreadPosSettings* settings = GetSpreadSettings();
    if (!settings)
        return;
    m_oCount.Bind(m_pEntity, settings->m_oCountPicker);
    m_oRadius.Bind(m_pEntity, settings->m_oRadiusPicker);
    m_oRadiusJitter.Bind(m_pEntity, settings->m_oRadiusJitterPicker);
    m_oArc.Bind(m_pEntity, settings->m_oArcPicker);
    m_oArcJitter.Bind(m_pEntity, settings->m_oArcJitterPicker);
    m_oExtentScale.Bind(m_pEntity, settings->m_oExtentScalePicker);
    m_oDirAngle.Bind(m_pEntity, settings->m_oDirAnglePicker);
    m_oInterval.Bind(m_pEntity, settings->m_oIntervalPicker);
    m_oIntervalJitter.Bind(m_pEntity, settings->m_oIntervalJitterPicker);
    m_oShapeLocator.Bind(m_pEntity, settings->m_oShapeLocator);
    m_oDirLocator.Bind(m_pEntity, settings->m_oDirLocator);
    m_pItemCpnt = settings->m_oItemCpntPicker.Pick(m_pEntity);
    // The cast relies on PickOfType being given the same class.
    m_pPathfinding = static_cast<qCEntityCpntPathfindingProfile*>(
        settings->m_oPathfindingPicker.PickOfType(m_pEntity, qCEntityCpntPathfindingProfile::s_pMetaClass));
}

void qCEntityCpntSpreadPos::UnresolveLinks()
{
    // The request is attached to a navigation world reached through the profile, so it is detached
    // before the profile pointer is dropped.
    UnregisterPathRequest();
    m_pPathfinding = nullptr;
    for (qCEntityCpntValuePickerRt* picker : {&m_oCount, &m_oRadius, &m_oRadiusJitter, &m_oArc, &m_oArcJitter,
                                              &m_oExtentScale, &m_oDirAngle, &m_oInterval, &m_oIntervalJitter})
        picker->Unbind();
    m_oShapeLocator.Unbind();
    m_oDirLocator.Unbind();
    m_pItemCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntSpreadPos::UnbindPersistentData()
{
    // A series outlives a deactivation, so the step has to be left here, before the component
    // loses its data. LeaveStep does nothing when no series runs.
    LeaveStep();
    UnregisterPathRequest();
    qIEntityCpnt::UnbindPersistentData();
}

qCEntityValueListeners* qCEntityCpntSpreadPos::GetValueListeners(u32 valueId)
{
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    if (valueId == kPositionValueId)
        return &m_vPositionListeners;
    if (valueId == kDirectionValueId)
        return &m_vDirectionListeners;
    return nullptr;
}

// Gives the wait before the next placement, drawn anew each time. The jitter is a half width here:
// interval 1 and jitter 0.25 spread the wait from 0.75 to 1.25. The radius and arc jitters in
// Place are total widths instead.
f32 qCEntityCpntSpreadPos::DrawInterval() const
{
    f32 interval = m_oInterval.GetFloat();
    const f32 jitter = m_oIntervalJitter.GetFloat();
    if (jitter > 0.0f)
        interval += qRandFraction1000() * 2.0f * jitter - jitter;
    // A jitter larger than the interval could make the wait negative; it becomes 0, and the next
    // placement follows at once.
    return std::max(0.0f, interval);
}

void qCEntityCpntSpreadPos::OnActivate()
{
    // The request has to be attached before Emit runs, since Place already projects positions.
    // Without a profile or a navigation world it stays detached and positions are left
    // unprojected.
    if (m_pPathfinding && m_pPathfinding->GetNavigationWorld() && !IsPathRequestRegistered())
        m_oPathRequest.Attach(m_pPathfinding->GetNavigationWorld());
    // Activating again during a series starts it over from the first index.
    m_iEmitted = 0;
    // The first placement waits for an interval as well; with an interval of 0 the call to Emit
    // below places it immediately.
    m_fTimer = DrawInterval();
    Emit(0.0f);
    // The count is read afresh, as the items activated by Emit may have changed it.
    if (m_iEmitted < std::max(0, m_oCount.GetValue().GetInt()))
    {
        // A restarted series is still in the step and must not join it a second time.
        if (m_bInStep)
            return;
        // Without a scheduler the flag stays false, so there is no step to leave later.
        if (qCScheduler* scheduler = GetPhaseScheduler(EntityPhase_PostUpdate))
        {
            EmissionStep::Join(*scheduler, this);
            m_bInStep = true;
        }
    }
    else
        UnregisterPathRequest();
}

void qCEntityCpntSpreadPos::_UpdateSpreadPosActivation(const qSTime& time)
{
    Emit(time.m_fElapsed);
}

void qCEntityCpntSpreadPos::Emit(f32 elapsed)
{
    // The timer may go below zero, and the overshoot is kept so that no time is lost. With an
    // interval of 0.1 and 0.25 elapsed it goes from 0.1 to -0.15, places one item, reaches -0.05,
    // places another and stops at 0.05.
    m_fTimer -= elapsed;
    // Taken once: a count an item's activation changes counts from the next run on.
    const i32 count = std::max(0, m_oCount.GetValue().GetInt());
    for (;;)
    {
        // Tested before the timer, so the series ends with its last placement and does not wait
        // out one more interval.
        if (m_iEmitted >= count)
            break;
        if (m_fTimer > 0.0f)
            return;
        // The counter moves on after the placement, so an item activated in Place sees the count
        // of the items before it.
        Place(m_iEmitted, count);
        m_fTimer += DrawInterval();
        ++m_iEmitted;
    }
    // Has to come before LeaveStep, which clears the flag. A series completed within its
    // activation is detached by OnActivate instead.
    if (m_bInStep)
        UnregisterPathRequest();
    LeaveStep();
}

void qCEntityCpntSpreadPos::LeaveStep()
{
    if (!m_bInStep)
        return;
    // Cleared even when no scheduler is found, so that a later activation can join again.
    m_bInStep = false;
    if (qCScheduler* scheduler = GetPhaseScheduler(EntityPhase_PostUpdate))
        EmissionStep::Leave(*scheduler, this);
}

void qCEntityCpntSpreadPos::Place(i32 index, i32 count)
{
    const qCEntityCpntSpreadPosSettings* settings = GetSpreadSettings();
    if (!settings)
        return;
    const f32 a = static_cast<f32>(index);
    const f32 n = static_cast<f32>(count);
    qCMatrix4 shape;
    // Computed for each placement, so a series running over several frames follows the locator's
    // current frame.
    m_oShapeLocator.ComputeMatrix(shape, true);
    const qCVec3 origin = shape.GetTranslation();
    const qCVec3 x = shape.GetRow(0), y = shape.GetRow(1), z = shape.GetRow(2);
    const f32 radiusJitter = m_oRadiusJitter.GetFloat();
    // The jitter is a total width around the radius: radius 2 and jitter 1 give 1.5 to 2.5. The
    // draw happens for a Point spread too, where the radius has no effect.
    const f32 radius = m_oRadius.GetFloat() + qRandFraction1000() * radiusJitter - radiusJitter * 0.5f;

    qCVec3 position = origin;
    if (settings->m_eShape == qSEntityCpntSpreadShape::CircleUp)
    {
        const f32 arcJitter = m_oArcJitter.GetFloat();
        // The clamp applies before the jitter, so the jittered arc may fall outside 0 to a full
        // turn.
        const f32 arc = std::clamp(m_oArc.GetFloat(), 0.0f, kTwoPi) + qRandFraction1000() * arcJitter - arcJitter * 0.5f;
        f32 u = 0.0f;
        if (count != 0)
        {
            // An open arc has an item on both ends, hence n - 1: three items on a half turn get u
            // = 0, 0.5 and 1. On a full circle both ends are the same point, hence n: four items
            // get 0, 0.25, 0.5 and 0.75. A single item takes the middle, which also avoids
            // dividing by zero.
            if (!settings->m_bEvenSpread)
                u = qRandFraction1000();
            else if (count == 1)
                u = 0.5f;
            else
                u = arc < kTwoPi ? a / (n - 1.0f) : a / n;
        }
        // Centres the arc on the z axis: the half turn above gives -1.571, 0 and 1.571, and u =
        // 0.5 points straight along z.
        const f32 v = u * arc - arc * 0.5f;
        position = origin + z * (std::cos(v) * radius) + x * (std::sin(v) * radius);
    }
    else if (settings->m_eShape == qSEntityCpntSpreadShape::LineAt)
    {
        // The line runs from the origin to the radius along z, with items on both ends; a single
        // one sits at the origin.
        const f32 u = settings->m_bEvenSpread ? (count < 2 ? 0.0f : a / (n - 1.0f)) : qRandFraction1000();
        position = origin + z * (u * radius);
    }
    qCVec3 e(0.0f, 0.0f, 0.0f);
    settings->m_oExtent.GetRandomPoint(&e, &s_uSpreadSeed);
    // The random point is local to the extent, so the shape's axes turn it into the locator's
    // frame. The scale applies to this offset and not to the shape's radius.
    position += (x * e.m_fX + y * e.m_fY + z * e.m_fZ) * m_oExtentScale.GetFloat();

    qCMatrix4 dir;
    m_oDirLocator.ComputeMatrix(dir, true);
    const qCVec3 dirOrigin = dir.GetTranslation();
    const qCVec3 xd = dir.GetRow(0), yd = dir.GetRow(1), zd = dir.GetRow(2);
    // Its meaning depends on the mode: Epicenter uses its sign alone, ArcAroundUp takes it as the
    // full width of a fan in degrees, ConeAlongZ as the tilt from the axis in degrees, and Fix
    // ignores it.
    const f32 g = m_oDirAngle.GetFloat();
    qCVec3 direction = zd;
    switch (settings->m_eDir)
    {
    case qSEntityCpntSpreadDir::Fix: break;
    case qSEntityCpntSpreadDir::Epicenter:
        // Points away from the direction locator, or toward it when the angle is negative.
        direction = position - dirOrigin;
        if (g < 0.0f)
            direction = direction * -1.0f;
        // An item lying on the epicenter has no direction of its own. This is the usual case for a
        // Point spread when both locators share a place.
        if (direction.GetSquaredNorm() <= kMinSquaredLength)
            direction = zd;
        break;
    case qSEntityCpntSpreadDir::ArcAroundUp:
    {
        const f32 k = std::clamp(g, 0.0f, 360.0f) * kDegToRad;
        // For 90 degrees and three items this gives -0.785, 0 and 0.785 around z; a single item
        // gets 0 and looks along z.
        const f32 t = k * (count < 2 ? 0.5f : a / (n - 1.0f)) - k * 0.5f;
        direction = zd * std::cos(t) + xd * std::sin(t);
        break;
    }
    case qSEntityCpntSpreadDir::ConeAlongZ:
    {
        const f32 c = std::clamp(g, 0.0f, 90.0f) * kDegToRad;
        // The items share a full turn around the cone: four of them stand at 0, 90, 180 and 270
        // degrees, starting from the side of the frame's y axis.
        const f32 q = (count < 2 ? 0.0f : a / n) * kTwoPi;
        direction = zd * std::cos(c) + (yd * std::cos(q) + xd * std::sin(q)) * std::sin(c);
        break;
    }
    }

    if (direction.GetSquaredNorm() > kMinSquaredLength)
    {
        direction.Normalize();
        qCVec3 right, up;
        // World up cannot span a frame with a direction almost parallel to it, so the x axis of
        // the direction frame takes its place there.
        ComputeRightUpAxes(direction, std::fabs(direction.m_fY) < 0.999f ? qCVec3(0.0f, 1.0f, 0.0f) : xd, right, up);
        const qCVec3& w = settings->m_v3RotationJitter;
        if (w.m_fX != 0.0f || w.m_fY != 0.0f || w.m_fZ != 0.0f)
        {
            qCMatrix4 frame;
            frame.SetIdentity();
            frame.SetRow(0, right);
            frame.SetRow(1, up);
            frame.SetRow(2, direction);
            // Total widths in radians: a value of 0.2 turns by -0.1 to 0.1 about that axis. The
            // sign of the setting does not matter.
            const qCVec3 angles((RandomUnit(s_uSpreadSeed) - 0.5f) * std::fabs(w.m_fX),
                                (RandomUnit(s_uSpreadSeed) - 0.5f) * std::fabs(w.m_fY),
                                (RandomUnit(s_uSpreadSeed) - 0.5f) * std::fabs(w.m_fZ));
            frame.RotateEuler(angles);
            // The side axes are taken back along with the direction, because the cone jitter below
            // needs them perpendicular to the turned direction.
            right = frame.GetRow(0);
            up = frame.GetRow(1);
            direction = frame.GetRow(2);
        }
        if (settings->m_fConeJitter > 0.0f)
        {
            // The tilt from the axis goes up to the whole cone jitter, and the second draw picks
            // the side it leans to. Both are angles in radians.
            const f32 t = RandomUnit(s_uSpreadSeed) * settings->m_fConeJitter;
            const f32 turn = RandomUnit(s_uSpreadSeed) * kTwoPi;
            direction = direction * std::cos(t) + (up * std::cos(turn) + right * std::sin(turn)) * std::sin(t);
        }
    }

    // Projected after the direction is settled, so an Epicenter direction refers to the position
    // before the projection.
    position = ProjectOnNavigation(position);
    // Both values go out before the activation, so the item component works with the pair of this
    // placement.
    PublishEntityValue(m_vPositionListeners, qCEntityValueUnionArg(qCEntityValueUnion(position)));
    PublishEntityValue(m_vDirectionListeners, qCEntityValueUnionArg(qCEntityValueUnion(direction)));
    if (m_pItemCpnt)
        m_pItemCpnt->Activate();
}

// Searches a path from the entity to the wanted position and uses its last point, so the result is
// tied to where the entity stands at that moment.
qCVec3 qCEntityCpntSpreadPos::ProjectOnNavigation(const qCVec3& position)
{
    if (!m_pPathfinding || !IsPathRequestRegistered() || !m_pEntity)
        return position;
    const u32 status =
        m_oPathRequest.ComputePath(m_pEntity->GetPosition(), position, m_pPathfinding->GetQueryProfile(), false);
    // PathFoundCantReach counts as found: the item then goes to the end of the partial path and
    // not back to the entity.
    const bool found = status == qSDetourRequestStatus::PathFound || status == qSDetourRequestStatus::PathFoundNearEndNode ||
                       status == qSDetourRequestStatus::PathFoundCantReach;
    if (!found)
        return m_pEntity->GetPosition();
    // A search that found a path but wrote no point leaves the position where it was.
    return m_oPathRequest.GetPointCount() == 0 ? position : m_oPathRequest.GetLastPoint();
}

void qCEntityCpntSpreadPos::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCEntityCpntSpreadPosSettings* settings = GetSpreadSettings();
    if (!renderer || !settings)
        return;
    const bool own = settings->m_bDebugDraw;
    const qSImDrawParams& draw = qSImDrawParams::GetDefault();
    // The request is attached while a series runs, so the path is not drawn after the last
    // placement.
    if ((own || qIDebugDrawFlags::IsOn(kPathFindersFlagId)) && IsPathRequestRegistered())
    {
        const u32 count = m_oPathRequest.GetPointCount();
        if (count >= 2)
            renderer->DrawLineStrip(qSImPointView{count, m_oPathRequest.GetPoints()}, draw);
        // In detail: each corner of the path.
        if (qIDebugDrawFlags::IsOn(kPathFindingEnvironmentFlagId))
            for (u32 i = 0; i < count; ++i)
                renderer->DrawSphereCircles(m_oPathRequest.GetPoint(i), 0.1f, draw);
    }
    if (!own)
        return;
    qCMatrix4 shape, dir;
    m_oShapeLocator.ComputeMatrix(shape, true);
    m_oDirLocator.ComputeMatrix(dir, true);
    renderer->DrawAxes(shape, 1.0f, 0.3f, draw);
    renderer->DrawAxes(dir, 1.0f, 0.3f, draw);
    const qCVec3 origin = shape.GetTranslation();
    const qCVec3 x = shape.GetRow(0), z = shape.GetRow(2);
    // The outline shows the nominal shape, without the radius and arc jitters that Place adds.
    const f32 radius = m_oRadius.GetFloat();
    if (settings->m_eShape == qSEntityCpntSpreadShape::CircleUp)
    {
        const f32 arc = std::clamp(m_oArc.GetFloat(), 0.0f, kTwoPi);
        if (arc >= kTwoPi)
            renderer->DrawCircleAxes(origin, radius, z, x, draw);
        else
        {
            constexpr u32 kSegments = 16;
            qCVec3 points[kSegments + 1];
            for (u32 i = 0; i <= kSegments; ++i)
            {
                // The same formula as in Place, so the drawn arc is centred on z like the items;
                // 16 segments need 17 points to include both ends.
                const f32 v = arc * (static_cast<f32>(i) / kSegments) - arc * 0.5f;
                points[i] = origin + z * (std::cos(v) * radius) + x * (std::sin(v) * radius);
            }
            renderer->DrawPolyline(qSImPointView{kSegments + 1, points}, false, draw);
        }
    }
    else if (settings->m_eShape == qSEntityCpntSpreadShape::LineAt)
        renderer->DrawLine(origin, origin + z * radius, draw);
    const f32 scale = m_oExtentScale.GetFloat();
    // Scaling the three axes and keeping the translation matches Place, which scales the offset
    // and not the origin. The outline stands at the shape's origin, while the items carry the
    // offset from their own points on the shape.
    qCMatrix4 extent = shape;
    for (u32 row = 0; row < 3; ++row)
        extent.SetRow(row, shape.GetRow(row) * scale);
    settings->m_oExtent.DrawOutline(*renderer, extent, draw);
}
