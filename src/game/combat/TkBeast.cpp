/*
 * Moves a spawned entity along a list of points and switches two linked components to match. The
 * path takes its point count and spawner in BindPersistentData, receives the entity through
 * OnDrivenChanged, and runs Move from PostUpdate while active. Move asks ShouldLeave and Leave
 * whether to set off, then advances a state machine whose positions come from PathPosition, and
 * last hands rotation, speed and state to the entity and its controller. One parameter serves the
 * moving states: a height fraction while rising or settling, a segment fraction while travelling.
 */
#include "game/combat/TkBeast.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/combat/TkPathCommon.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkLadybugController.h"
#include "game/player/TkPlayerValues.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Noise.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillBeastControllerSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins Beast Controller"_qs);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillBeastPathPoint(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins Path Point"_qs);
}
void FillBeastPatrolPathSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Beast Patrol Path"_qs);
    // The highest minor tested in Serialize is 6, the same as kVersionMinor. A new stored field
    // needs a higher minor and its own check there, or files already saved would be read out of
    // step.
    metaClass->SetVersion(qCTkEntityCpntBeastPatrolPathSettings::kVersionMajor,
                          qCTkEntityCpntBeastPatrolPathSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

constexpr f32 kBeastPi = 3.14159265f;

// Cosine blend of the lattice noise around x.
f32 BeastWobble(f32 x)
{
    // For x = 2.5 the cell is 2 and the weight is (1 - cos(pi/2)) / 2 = 0.5, so the result is the
    // mean of noise 2 and noise 3. The cosine flattens the blend at whole numbers, so the curve
    // has no kinks there.
    const f32 c = std::trunc(x);
    const f32 w = (1.0f - std::cos((x - c) * kBeastPi)) * 0.5f;
    const i32 k = i32(c);
    return IntegerNoise(k + 1) * w + IntegerNoise(k) * (1.0f - w);
}

qCQuaternion BeastLookRotation(const qCVec3& forward, const qCVec3& up)
{
    qCQuaternion q;
    q.SetLookRotation(forward, up);
    return q;
}

// Compares squares to avoid a square root. The limit itself counts as within, and a null entity is
// never within.
bool BeastWithin(const qCEntity* entity, const qCVec3& point, f32 distance)
{
    return entity && (entity->GetPosition() - point).GetSquaredNorm() <= distance * distance;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntBeastControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillBeastControllerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBeastController, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkBeastPathPoint, qISerializable, MetaClassOption_None, &FillBeastPathPoint)
Q_META_CLASS_REGISTER(qCTkEntityCpntBeastPatrolPathSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillBeastPatrolPathSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBeastPatrolPath, qIEntityCpnt, MetaClassOption_None, nullptr)

// The controller

bool qCTkEntityCpntBeastControllerSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oFirstStateCpnt, "") &&
           s.SerializeObject(m_oSecondStateCpnt, "");
}

const qIMetaClass* qCTkEntityCpntBeastControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntBeastController::s_pMetaClass;
}

void qCTkEntityCpntBeastControllerSettings::LoadResources(qCEntitySettings* owner)
{
    m_oFirstStateCpnt.m_pOwner = this;
    m_oSecondStateCpnt.m_pOwner = this;
    qIEntityCpntSettings::LoadResources(owner);
}

void qCTkEntityCpntBeastController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // With no settings both links stay null, and the state switches then only change the flag.
    const auto* settings = static_cast<const qCTkEntityCpntBeastControllerSettings*>(m_pSettings);
    m_pFirstLink = settings ? settings->m_oFirstStateCpnt.Pick(m_pEntity) : nullptr;
    m_pSecondLink = settings ? settings->m_oSecondStateCpnt.Pick(m_pEntity) : nullptr;
}

void qCTkEntityCpntBeastController::UnresolveLinks()
{
    m_pFirstLink = nullptr;
    m_pSecondLink = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntBeastController::OnActivate()
{
    // Clearing the flag first forces EnterFirstState to do the full switch, so the second link is
    // deactivated and the first activated even if the flag was still set from an earlier
    // activation.
    m_bInFirstState = false;
    EnterFirstState();
    TkPublish(m_vSpeedListeners, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)));
}

qCEntityValueListeners* qCTkEntityCpntBeastController::GetValueListeners(u32 valueId)
{
    return valueId == kSpeedValueId ? &m_vSpeedListeners : qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntBeastController::EnterFirstState()
{
    if (!m_bInFirstState)
    {
        if (m_pSecondLink)
            m_pSecondLink->Deactivate();
        if (m_pFirstLink)
            m_pFirstLink->Activate();
    }
    m_bInFirstState = true;
}

void qCTkEntityCpntBeastController::EnterSecondState()
{
    if (m_bInFirstState)
    {
        if (m_pFirstLink)
            m_pFirstLink->Deactivate();
        if (m_pSecondLink)
            m_pSecondLink->Activate();
    }
    m_bInFirstState = false;
}

void qCTkEntityCpntBeastController::SetSpeed(f32 speed)
{
    TkPublish(m_vSpeedListeners, TkFloatValue(speed));
}

// The path settings

bool qCTkBeastPathPoint::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && TkSerializePose(s, m_qRotation, m_v3Position);
}

bool qCTkEntityCpntBeastPatrolPathSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The fields follow the order in which they were stored, each group guarded by the minor that
    // brought it in. A minor 1 file holds the common fields, one amplitude and the height; later
    // fields are not read and keep the values they have. The order must not change, since the
    // fields are passed without names.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (!TkSerializeOwnedPoints(s, m_vpPoints, "a beast patrol path's points") || !s.SerializeFloat(m_fSpeed, "") ||
        !s.SerializeBool(m_bLoop, "") || !m_oSpawner.Serialize(s) || !s.SerializeFloat(m_fNoiseFrequency, ""))
        return false;
    if (minor < 2)
    {
        // Old files hold one amplitude for both axes (written only when writing that old layout).
        f32 amplitude = m_v2NoiseAmplitude.m_fX;
        if (!s.SerializeFloat(amplitude, ""))
            return false;
        m_v2NoiseAmplitude = qCVec2(amplitude, amplitude);
    }
    if (minor >= 1 && !s.SerializeFloat(m_fHeight, ""))
        return false;
    if (minor >= 2 && (!s.SerializeFloat(m_v2NoiseAmplitude.m_fX, "") || !s.SerializeFloat(m_v2NoiseAmplitude.m_fY, "")))
        return false;
    if (minor >= 3 && (!s.SerializeBool(m_bFaceMovement, "") || !s.SerializeFloat(m_fFleeDistance, "")))
        return false;
    if (minor >= 4 && (!s.SerializeBool(m_bUseWaitTime, "") || !s.SerializeFloat(m_fWaitTime, "") ||
                       !s.SerializeBool(m_bLeaveAtLastPoint, "")))
        return false;
    if (minor >= 5 && (!s.SerializeBool(m_bBlendHeightAtPoints, "") || !s.SerializeFloat(m_fEaseDistance, "")))
        return false;
    return minor < 6 || s.SerializeFloat(m_fTurnSpeed, "");
}

const qIMetaClass* qCTkEntityCpntBeastPatrolPathSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntBeastPatrolPath::s_pMetaClass;
}

// The path

void qCTkEntityCpntBeastPatrolPath::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    const qCTkEntityCpntBeastPatrolPathSettings* settings = GetPathSettings();
    // The count is kept apart from the settings so that Move can compare it with the list it finds
    // later.
    m_uPointCount = settings ? settings->m_vpPoints.GetCount() : 0u;
    Watch(settings ? static_cast<qCEntitySpawnerGo*>(settings->m_oSpawner.GetTarget()) : nullptr);
}

void qCTkEntityCpntBeastPatrolPath::OnDrivenChanged()
{
    // The controller is looked up again for each new entity, and cleared when there is none, so
    // Move never uses the controller of an earlier one.
    m_pController = m_pDriven ? static_cast<qCTkEntityCpntBeastController*>(
                                    m_pDriven->FindCpnt(qCTkEntityCpntBeastController::s_pMetaClass))
                              : nullptr;
    const qCTkEntityCpntBeastPatrolPathSettings* settings = GetPathSettings();
    if (m_pDriven && settings && !settings->m_vpPoints.IsEmpty())
        m_pDriven->SetPosition(settings->m_vpPoints[0]->m_v3Position, "");
}

void qCTkEntityCpntBeastPatrolPath::OnActivate()
{
    // The previous index and the parameter are not reset here, because Leave sets both when it
    // starts from the waiting state.
    m_uCurrentIndex = 0;
    m_eState = State_Waiting;
    m_bForward = true;
    const qCTkEntityCpntBeastPatrolPathSettings* settings = GetPathSettings();
    // The first wait is a random share of the full one, so that several paths activated together
    // do not all set off at once. With a fraction of 0.5 and the default 12 seconds it is 6.
    m_fWaitTime = qRandFraction1000() * (settings ? settings->m_fWaitTime : 0.0f);
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntBeastPatrolPath::OnDeactivate()
{
    UnregisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntBeastPatrolPath::PostUpdate(const qSTime& time)
{
    Move(time.m_fElapsed);
}

qCVec3 qCTkEntityCpntBeastPatrolPath::Noise(f32 s) const
{
    const qCTkEntityCpntBeastPatrolPathSettings* settings = GetPathSettings();
    // Needs settings, which Move checks before it gets here. The second sample is taken 50 further
    // along the same noise, so the two axes do not move alike.
    const f32 x = s * settings->m_fNoiseFrequency;
    return qCVec3(BeastWobble(x) * settings->m_v2NoiseAmplitude.m_fX,
                  BeastWobble(x + 50.0f) * settings->m_v2NoiseAmplitude.m_fY, 0.0f);
}

qCVec3 qCTkEntityCpntBeastPatrolPath::PathPosition(u32 i, f32 t, qCVec3& up) const
{
    const qCTkEntityCpntBeastPatrolPathSettings* settings = GetPathSettings();
    const u32 m = settings->m_vpPoints.GetCount();
    // The modulo joins the last point to the first: with 4 points, segment 3 runs from point 3 to
    // point 0. The list must not be empty.
    const qCTkBeastPathPoint& a = *settings->m_vpPoints[i % m];
    const qCTkBeastPathPoint& b = *settings->m_vpPoints[(i + 1) % m];
    const qCVec3 s = b.m_v3Position - a.m_v3Position;
    const f32 length = s.GetNorm();
    qCQuaternion q;
    qCQuaternion::Slerp(q, a.m_qRotation, b.m_qRotation, t);
    up = q.Rotate(qCVec3(0.0f, 1.0f, 0.0f));
    const qCQuaternion r = BeastLookRotation(s, up);
    const f32 d = length * t;
    // Each segment starts 100 further along the noise input, so segments shorter than that do not
    // repeat each other's wobble.
    const qCVec3 n = r.Rotate(Noise(f32(i) * 100.0f + d));
    const f32 ease = settings->m_fEaseDistance;
    // The wobble fades out towards both ends, so that it vanishes at the points. With an ease
    // distance of 1 on a segment of length 4, t = 0.0625 gives d = 0.25 and a quarter of the
    // wobble. An ease distance of 0 enters neither branch, which also avoids dividing by it.
    f32 e = 1.0f;
    if (ease > d && t < 0.5f)
        e = d / ease;
    else if (ease > length - d && t > 0.5f)
        e = (length - d) / ease;
    // Without blending, the whole path runs at the set height above the points, and the rising and
    // settling states bridge the gap. With blending, the height fades like the wobble and those
    // states have nothing to do.
    const f32 h = settings->m_bBlendHeightAtPoints ? e : 1.0f;
    return a.m_v3Position + s * t + n * e + up * (settings->m_fHeight * h);
}

bool qCTkEntityCpntBeastPatrolPath::ShouldLeave(const qCVec3& point) const
{
    const qCTkEntityCpntBeastPatrolPathSettings* settings = GetPathSettings();
    // The timer is tested before the player, so a path that uses it can leave even in a scene
    // without one.
    if (settings->m_bUseWaitTime && m_fWaitTime <= 0.0f)
        return true;
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    qCTkEntityCpntCharacterController* player = scene ? scene->GetPlayer() : nullptr;
    if (!player)
        return false;
    const qCTkEntityCpntLadybugController* companion = player->GetCompanion();
    return BeastWithin(player->GetEntity(), point, settings->m_fFleeDistance) ||
           (companion && BeastWithin(companion->GetEntity(), point, settings->m_fFleeDistance));
}

void qCTkEntityCpntBeastPatrolPath::Leave()
{
    const qCTkEntityCpntBeastPatrolPathSettings* settings = GetPathSettings();
    const u32 m = m_uPointCount;
    if (m_uCurrentIndex == m - 1 && settings->m_bLeaveAtLastPoint)
        m_eState = State_Waiting;
    else
    {
        // The parameter is reset only when leaving from rest. If the beast is called away while
        // settling at 0.4 of the height, it keeps 0.4 and rises from there instead of dropping to
        // the point first. The state must therefore be tested before it is overwritten.
        m_uPreviousIndex = m_uCurrentIndex;
        TkAdvancePathIndex(m_uCurrentIndex, m_bForward, m, settings->m_bLoop);
        if (m_eState == State_Waiting)
            m_fParameter = 0.0f;
        m_eState = State_Rising;
    }
    // The next wait varies around the setting: for 12 seconds, a fraction of 0 gives 9.6 and a
    // fraction of 0.5 gives 12.
    m_fWaitTime = settings->m_fWaitTime * (0.8f + qRandFraction1000() * 0.4f);
}

void qCTkEntityCpntBeastPatrolPath::Move(f32 dt)
{
    const qCTkEntityCpntBeastPatrolPathSettings* settings = GetPathSettings();
    // The point count bound with the persistent data must still match the points held.
    const u32 m = settings ? std::min(m_uPointCount, settings->m_vpPoints.GetCount()) : 0u;
    if (!m_pDriven || m < 2)
        return;
    if (m_uCurrentIndex >= m || m_uPreviousIndex >= m)
        m_uCurrentIndex = m_uPreviousIndex = 0;
    // Checked before the state switch, so a departure already takes effect in this step.
    if ((m_eState == State_Waiting || m_eState == State_Settling) &&
        ShouldLeave(settings->m_vpPoints[m_uCurrentIndex]->m_v3Position))
        Leave();

    // Must be read before any SetPosition below, since the difference at the end gives the
    // direction of this step's movement.
    m_v3LastPosition = m_pDriven->GetPosition();
    qCVec3 up(0.0f, 1.0f, 0.0f);
    const qCTkBeastPathPoint& previous = *settings->m_vpPoints[m_uPreviousIndex];
    const qCTkBeastPathPoint& current = *settings->m_vpPoints[m_uCurrentIndex];
    // Going backwards the segment runs from the current point to the previous one.
    const u32 segment = m_bForward ? m_uPreviousIndex : m_uCurrentIndex;
    const f32 v = settings->m_fSpeed * dt;
    const f32 height = std::fabs(settings->m_fHeight);
    // Flat paths skip the gradual rise and descent. This also keeps a height of 0 away from the
    // divisions by height below.
    const bool flat = settings->m_fHeight == 0.0f || settings->m_bBlendHeightAtPoints;
    bool alongSegment = true;
    switch (m_eState)
    {
    case State_Waiting:
        if (m_uCurrentIndex == m - 1 && settings->m_bLeaveAtLastPoint)
            m_pDriven->QueueDeferredNotify();
        if (settings->m_bUseWaitTime)
            m_fWaitTime -= dt;
        alongSegment = false;
        break;
    case State_Rising:
        // On completion the parameter changes meaning, from height fraction to place on the
        // segment, so it restarts at the end the beast leaves from: 0 forwards, 1 backwards.
        if (m_fParameter > 1.0f || flat)
        {
            m_eState = State_Travelling;
            m_fParameter = m_bForward ? 0.0f : 1.0f;
            break;
        }
        {
            const f32 k = m_fParameter;
            const qCVec3 top = PathPosition(segment, m_bForward ? 0.0f : 1.0f, up);
            m_pDriven->SetPosition(previous.m_v3Position * (1.0f - k) + top * k, "");
            // At speed 4 and a step of 0.05 seconds, v is 0.2; with a height of 2 the fraction
            // grows by 0.1 a step. Taking the absolute height keeps it growing for negative
            // heights too.
            m_fParameter += v / height;
        }
        break;
    case State_Travelling:
    {
        const f32 length = (current.m_v3Position - previous.m_v3Position).GetNorm();
        // A segment of zero length is travelled at once.
        const f32 step = length > 0.0f ? v / length : 2.0f;
        // The value 2 used for an empty segment passes either limit in one step, whichever end the
        // parameter started from.
        m_fParameter += m_bForward ? step : -step;
        if (m_bForward ? m_fParameter > 1.0f : m_fParameter < 0.0f)
        {
            m_eState = State_Settling;
            // From here the parameter is again a height fraction, and 1 means the full height in
            // both directions.
            m_fParameter = 1.0f;
            break;
        }
        m_pDriven->SetPosition(PathPosition(segment, m_fParameter, up), "");
        break;
    }
    case State_Settling:
        alongSegment = false;
        if (m_fParameter < 0.0f || flat)
        {
            m_fParameter = 0.0f;
            m_eState = State_Waiting;
            break;
        }
        {
            const f32 k = m_fParameter;
            const qCVec3 top = PathPosition(segment, m_bForward ? 1.0f : 0.0f, up);
            m_pDriven->SetPosition(current.m_v3Position * (1.0f - k) + top * k, "");
            m_fParameter -= v / height;
        }
        break;
    }
    // In the travelling directions the beast looks from the previous point to the current one; at
    // rest or settling it takes the point's own rotation. The up vector is the one PathPosition
    // filled in, or plain y if it was not called.
    qCQuaternion target =
        alongSegment ? BeastLookRotation(current.m_v3Position - previous.m_v3Position, up) : current.m_qRotation;
    // Without a controller the entity is still moved, but its rotation is left alone.
    if (!m_pController)
        return;
    const qCVec3 position = m_pDriven->GetPosition();
    // A step without movement keeps the target chosen above, because a zero vector gives no
    // direction to look in.
    if (settings->m_bFaceMovement && !(position == m_v3LastPosition))
        target = BeastLookRotation(position - m_v3LastPosition, up);
    qCQuaternion rotation;
    // Turns by a share of the remaining angle: turn speed 3 and 0.05 seconds give 0.15. The clamp
    // stops a long step from turning past the target.
    qCQuaternion::Slerp(rotation, m_pDriven->GetRotation(), target, std::clamp(settings->m_fTurnSpeed * dt, 0.0f, 1.0f));
    // Read after the switch, so a state change made in this step reaches the controller at once.
    // The speed is published before the components are switched, so the one being activated finds
    // it already set.
    const bool waiting = m_eState == State_Waiting;
    m_pController->SetSpeed(waiting ? 1.0f : settings->m_fSpeed);
    if (waiting)
        m_pController->EnterFirstState();
    else
        m_pController->EnterSecondState();
    m_pDriven->SetRotation(rotation);
}
