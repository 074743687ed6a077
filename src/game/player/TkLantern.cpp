/*
 * Flies a lantern along a curve and lets it hunt the player. A path component hands itself over
 * through AttachToPath when it activates, and from then on the controller's PostUpdate runs one
 * state per update: follow, chase, capture, search, return or travel. The states move only
 * m_v3Position; PostUpdate then eases m_v3SmoothedPosition after it and puts the entity there,
 * with the wobble on top. The path and alert components find the controller through the scene's
 * lantern slot, so they act only on a lantern that has been activated before them.
 */
#include "game/player/TkLantern.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkPlayerValues.h"
#include "game/player/TkSceneSlots.h"
#include "game/player/states/TkPlayerStates.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/Matrix.h"
#include "maths/Noise.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// T must declare kVersionMajor and kVersionMinor. The version set here is the one the path and
// alert settings ask their meta class for when saving, so a new stored field needs a higher minor
// as well as its own version test in Serialize.
template <class T>
void FillLanternClass(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillControllerSettings(qIMetaClass* meta)
{
    FillLanternClass<qCTkEntityCpntLanternControllerSettings>(meta, "Tiklins Lantern Controller");
}
void FillPathSettings(qIMetaClass* meta)
{
    FillLanternClass<qCTkEntityCpntLanternPathSettings>(meta, "Tiklins Lantern Path");
}
void FillAlertSettings(qIMetaClass* meta)
{
    FillLanternClass<qCTkEntityCpntLanternAlertSettings>(meta, "Tiklins Lantern Alert");
}
void FillPausePoint(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins Lantern Pause Point"_qs);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// The angle between two vectors; 0 when either is (nearly) zero.
f32 AngleBetween(const qCVec3& a, const qCVec3& b)
{
    // One square root serves both lengths. For (1, 0, 0) and (1, 1, 0) the product of the squared
    // lengths is 2, the cosine is 1 / 1.414 and the angle 0.785. The clamp keeps rounding from
    // pushing the cosine past 1, where acos gives NaN.
    const f32 lengths = std::sqrt(a.Dot(a) * b.Dot(b));
    if (lengths <= 1e-7f)
        return 0.0f;
    return std::acos(std::clamp(a.Dot(b) / lengths, -1.0f, 1.0f));
}

// Takes a world vector into the local frame of q. The conjugate is the inverse only for a unit
// quaternion, hence the normalisation before rotating.
qCVec3 InverseRotate(const qCQuaternion& q, const qCVec3& v)
{
    qCQuaternion c(-q.m_fX, -q.m_fY, -q.m_fZ, q.m_fW);
    c.Normalize();
    return c.Rotate(v);
}

// Smooth noise: the integer noise at both neighbours of s, blended by a cosine ramp so that the
// slope is flat at the whole numbers. For s = 2.25, i = 2, u = 0.25 and w = 0.146, so the result
// is 85.4 % of the noise at 2 and 14.6 % of that at 3.
f32 WobbleNoise(f32 s)
{
    const i32 i = static_cast<i32>(s);
    const f32 u = s - static_cast<f32>(i);
    const f32 w = (1.0f - std::cos(u * 3.14159265f)) * 0.5f;
    return IntegerNoise(i) * (1.0f - w) + IntegerNoise(i + 1) * w;
}

// One of 1000 even steps from -1 to 0.998: a remainder of 0 gives -1, 500 gives 0 and 750 gives
// 0.5.
f32 RandomSigned1000()
{
    return static_cast<f32>(qRand() % 1000u) * 0.001f * 2.0f - 1.0f;
}

bool SerializeVec3(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntLanternControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillControllerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntLanternController, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkLanternPathPausePoint, qISerializable, MetaClassOption_None, &FillPausePoint)
Q_META_CLASS_REGISTER(qCTkEntityCpntLanternPathSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillPathSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntLanternPath, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntLanternAlertSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillAlertSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntLanternAlert, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntLanternControllerSettings::qCTkEntityCpntLanternControllerSettings()
    : m_oLightNodePicker(this), m_oAuxBox(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f)), m_oSecondNodePicker(this)
{
    // One picker per state from the start, because layouts before minor 3 store none and Serialize
    // then leaves these in place.
    for (u32 i = 0; i < qSTkLanternState::Count; ++i)
        m_vpStateCpntPickers.Append(qCEntityCpntPicker(this));
}

bool qCTkEntityCpntLanternControllerSettings::Serialize(qISerializer& s)
{
    // The reads below follow the stored order, each group guarded by the minor version that added
    // it. A field moved or left out shifts everything read after it; a group the file is too old
    // for keeps the values the object already has.
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    const auto F = [&s](f32& x) { return s.SerializeFloat(x, ""); };
    // Value pickers the layouts keep (five up to 1.2): written as defaults, dropped on reading.
    for (u32 i = 0; i < (v <= 2 ? 5u : 4u); ++i)
    {
        qCEntityCpntValuePicker dropped;
        if (!s.SerializeObject(dropped, ""))
            return false;
    }
    // Two component pickers that only layouts up to minor 2 hold; they are read just to step over
    // them.
    for (u32 i = 0; v <= 2 && i < 2; ++i)
    {
        qCEntityCpntPicker dropped;
        if (!s.SerializeObject(dropped, ""))
            return false;
    }
    if (v >= 2 && !m_oPhysicFilter.Serialize(s))
        return false;
    if (v >= 3)
    {
        if (!SerializeVector(s, m_vpStateCpntPickers))
            return false;
        // Always one picker per state.
        while (m_vpStateCpntPickers.GetCount() < qSTkLanternState::Count)
            m_vpStateCpntPickers.Append(qCEntityCpntPicker(this));
        while (m_vpStateCpntPickers.GetCount() > qSTkLanternState::Count)
            m_vpStateCpntPickers.RemoveAt(m_vpStateCpntPickers.GetCount() - 1);
        // The pickers that came from the file get this object as their owner too, like those made
        // in the constructor.
        for (u32 i = 0; i < m_vpStateCpntPickers.GetCount(); ++i)
            m_vpStateCpntPickers[i].m_pOwner = this;
        if (!F(m_fReturnSpeed) || !SerializeVec3(s, m_v3TargetOffset) || !F(m_fLostSearchTime) ||
            !F(m_fChaseSearchTime) || !F(m_fWanderRadius) || !F(m_fWanderPause) || !F(m_fWanderSpeed))
            return false;
    }
    if (v >= 4 && (!F(m_fAuxFloat1) || !F(m_fLightRadius) || !F(m_fApproachSpeed) || !F(m_fApproachVerticalSpeed) ||
                   !F(m_fCatchDistance) || !F(m_fCatchTime)))
        return false;
    if ((v >= 5 && !F(m_fPathReturnSpeed)) || (v >= 6 && !F(m_fWanderFarSpeed)))
        return false;
    if (v >= 7 && (!SerializeVec3(s, m_v3FloatFrequency) || !SerializeVec3(s, m_v3FloatAmplitude) || !F(m_fPositionSmoothTime)))
        return false;
    if (v >= 8 && !F(m_fDetectionDistance))
        return false;
    if (v >= 9 && v <= 13)
    {
        // A spawner those layouts named, dropped.
        qCTGoPtr<qCGameObject> dropped;
        if (!dropped.Serialize(s))
            return false;
    }
    // Each version test short-circuits its own read. A minor 11 file, for example, yields the box
    // and the hold distance, while the two node pickers and the last two floats are left alone.
    return (v < 10 || m_oAuxBox.Serialize(s)) &&
           (v < 11 || F(m_fCatchHoldDistance)) && (v < 12 || s.SerializeObject(m_oLightNodePicker, "")) &&
           (v < 13 || (s.SerializeObject(m_oSecondNodePicker, "") && F(m_fAuxFloat2) && F(m_fAuxFloat3)));
}

const qIMetaClass* qCTkEntityCpntLanternControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntLanternController::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

// Every field: the path, the run state, the four listener lists; the links are picked again when
// the copy resolves its own.
qCTkEntityCpntLanternController::qCTkEntityCpntLanternController(const qCTkEntityCpntLanternController& other) = default;

void qCTkEntityCpntLanternController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntLanternControllerSettings* settings = GetLanternSettings();
    if (!settings || !m_pEntity)
        return;
    // The list is rebuilt with exactly one entry per state, null where nothing is picked, so that
    // a state's number is its index. Clearing first keeps a second resolve from appending another
    // set.
    m_vpStateCpnts.Clear();
    for (u32 i = 0; i < qSTkLanternState::Count; ++i)
        m_vpStateCpnts.Append(i < settings->m_vpStateCpntPickers.GetCount() ? settings->m_vpStateCpntPickers[i].Pick(m_pEntity)
                                                                         : nullptr);
    // The static_cast relies on PickOfType being asked for this very class.
    m_pEyeNode = static_cast<qCEntityCpnt3dNode*>(
        settings->m_oLightNodePicker.PickOfType(m_pEntity, qCEntityCpnt3dNode::s_pMetaClass));
    m_pAuxNode = static_cast<qCEntityCpnt3dNode*>(
        settings->m_oSecondNodePicker.PickOfType(m_pEntity, qCEntityCpnt3dNode::s_pMetaClass));
}

void qCTkEntityCpntLanternController::UnresolveLinks()
{
    m_vpStateCpnts.Clear();
    m_pEyeNode = nullptr;
    m_pAuxNode = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntLanternController::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_pPath = nullptr;
    m_fPathDistance = 0.0f;
    // Assigned directly and not through SetState, so no state component is switched on or off by
    // the reset.
    m_eState = qSTkLanternState::FollowPath;
    m_bForward = true;
    m_fPauseTimer = m_fCaptureTime = m_fWanderWait = m_fSearchTime = 0.0f;
    m_v3Position = m_v3SmoothedPosition = m_v3TargetPosition = qCVec3(0.0f, 0.0f, 0.0f);
    m_qRotation.SetIdentity();
    // With a half angle of 0 no angle passes the test in CanSeePlayer, so the lantern sees nobody
    // until PostUpdate has worked out its first cone.
    m_fConeHalfAngle = 0.0f;
}

void qCTkEntityCpntLanternController::OnActivate()
{
    RegisterPostUpdate(kPostUpdatePriority);
    if (!m_pEntity)
        return;
    // From here on the paths and alerts of the scene can find this lantern; a path activated
    // earlier finds none and attaches nothing.
    qSTkSceneSlots::SetLantern(m_pEntity->GetScene(), this);
    // Both positions start at the entity's. Otherwise the first updates would pull the entity
    // towards the origin left by BindPersistentData.
    m_v3Position = m_v3SmoothedPosition = m_pEntity->GetPosition();
    m_qRotation = m_pEntity->GetRotation();
}

void qCTkEntityCpntLanternController::OnDeactivate()
{
    UnregisterPostUpdate(kPostUpdatePriority);
    if (m_pEntity)
        qSTkSceneSlots::ClearLantern(m_pEntity->GetScene(), this);
}

qCEntityValueListeners* qCTkEntityCpntLanternController::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kConeAngleValueId:
        return &m_oConeAngleListeners;
    case kTargetValueId:
        return &m_oTargetListeners;
    case kCaptureProgressValueId:
        return &m_oCaptureProgressListeners;
    case kTiltValueId:
        return &m_oTiltListeners;
    default:
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}

// Entering the current state again does nothing, so its component is not restarted. The old
// component is deactivated before the new one is activated, and m_eState already holds the new
// state when the latter runs. Without resolved links the state still changes, only without
// components.
void qCTkEntityCpntLanternController::SetState(u32 state)
{
    if (state == m_eState)
        return;
    if (m_eState < m_vpStateCpnts.GetCount() && m_vpStateCpnts[m_eState])
        m_vpStateCpnts[m_eState]->Deactivate();
    m_eState = state;
    if (m_eState < m_vpStateCpnts.GetCount() && m_vpStateCpnts[m_eState])
        m_vpStateCpnts[m_eState]->Activate();
}

// While this is false PostUpdate runs no state at all: position, timers and cone stand still until
// the player is alive and out of the door.
bool qCTkEntityCpntLanternController::IsPlayerAvailable() const
{
    qCTkEntityCpntCharacterController* player = m_pEntity ? qSTkSceneSlots::GetPlayer(m_pEntity->GetScene()) : nullptr;
    return player && !player->IsDead() && !player->IsUsingDoor();
}

// The beam points along the entity's local +z; Chase moves forward along the same axis.
qCVec3 qCTkEntityCpntLanternController::GetBeamAxis() const
{
    return m_pEntity ? m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f)) : qCVec3(0.0f, 0.0f, 1.0f);
}

qCVec3 qCTkEntityCpntLanternController::GetEyePosition() const
{
    if (m_pEyeNode)
        return m_pEyeNode->GetNode().GetWorldMatrix().GetTranslation();
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

// The point aimed at is the player's position plus the target offset of the settings. It is
// written only when the result is true.
bool qCTkEntityCpntLanternController::GetPlayerPoint(qCVec3& out) const
{
    qCTkEntityCpntCharacterController* player = m_pEntity ? qSTkSceneSlots::GetPlayer(m_pEntity->GetScene()) : nullptr;
    const qCTkEntityCpntLanternControllerSettings* settings = GetLanternSettings();
    if (!player || !player->GetEntity() || !settings)
        return false;
    out = player->GetEntity()->GetPosition() + settings->m_v3TargetOffset;
    return true;
}

// Needs two clear rays: one from the eye, and one along the beam axis that starts level with the
// eye and ends at the target. On success the target is stored, and since a failure leaves it
// alone, m_v3TargetPosition keeps the last place the player was seen.
bool qCTkEntityCpntLanternController::HasLineOfSight()
{
    qCVec3 target;
    qIPhysicWorld* world = m_pEntity && m_pEntity->GetScene() ? m_pEntity->GetScene()->GetPhysicWorld() : nullptr;
    const qCTkEntityCpntLanternControllerSettings* settings = GetLanternSettings();
    if (!world || !settings || !GetPlayerPoint(target))
        return false;
    const qCVec3 eye = GetEyePosition();
    const qCVec3 axis = GetBeamAxis();
    const qCVec3 v = target - eye;
    // The target's distance along the beam axis. With the eye at the origin, the axis (0, 0, 1)
    // and the target (3, 0, 4), the length is 5 and the cosine 0.8, so d = 4 and the side ray
    // starts at (3, 0, 0).
    const f32 d = v.GetNorm() * std::cos(AngleBetween(v, axis));
    const qCVec3 beside = target - axis * d;
    if (world->RayCastClosest(settings->m_oPhysicFilter, beside, target, nullptr, nullptr, nullptr) ||
        world->RayCastClosest(settings->m_oPhysicFilter, eye, target, nullptr, nullptr, nullptr))
        return false;
    m_v3TargetPosition = target;
    return true;
}

// The cheap tests for cone and range come first and the ray casts last. A true result has also
// refreshed m_v3TargetPosition through HasLineOfSight.
bool qCTkEntityCpntLanternController::CanSeePlayer()
{
    const qCTkEntityCpntLanternControllerSettings* settings = GetLanternSettings();
    qCVec3 target;
    if (!settings || !IsPlayerAvailable() || !GetPlayerPoint(target))
        return false;
    const qCVec3 eye = GetEyePosition();
    const qCVec3 toPlayer = target - eye;
    if (!(AngleBetween(toPlayer, GetBeamAxis()) < m_fConeHalfAngle))
        return false;
    const f32 range = settings->m_fDetectionDistance;
    return toPlayer.Dot(toPlayer) < range * range && HasLineOfSight();
}

void qCTkEntityCpntLanternController::FollowPath(const qSTime& time)
{
    if (!m_pPath || !m_pPath->GetLine())
        return;
    const f32 length = m_pPath->GetLine()->GetLength();
    const f32 step = m_pPath->GetSpeed() * time.m_fElapsed;
    if (m_bForward)
    {
        // The pause is looked up for the stretch about to be covered, before the distance changes.
        // This step is still completed; the waiting starts with the next update, when PostUpdate
        // sees the timer above 0.
        m_fPauseTimer += m_pPath->GetPauseTimeBetween(m_fPathDistance, step);
        m_fPathDistance += step;
        if (m_fPathDistance >= length)
        {
            // On a line of length 20, a step of 0.5 from 19.8 gives 20.3. A looping path goes on
            // at 0.3; any other stops at 20 and turns round.
            if (m_pPath->IsLooping() && length > 0.0f)
                m_fPathDistance -= length;
            else
            {
                m_fPathDistance = length;
                m_bForward = false;
                // The end pause replaces whatever pause points added during this step, it is not
                // added to them.
                m_fPauseTimer = m_pPath->GetEndPause();
            }
        }
    }
    else
    {
        m_fPauseTimer += m_pPath->GetPauseTimeBetween(m_fPathDistance, -step);
        m_fPathDistance -= step;
        if (m_fPathDistance <= 0.0f)
        {
            if (m_pPath->IsLooping() && length > 0.0f)
                m_fPathDistance += length;
            else
            {
                m_fPathDistance = 0.0f;
                m_bForward = true;
                m_fPauseTimer = m_pPath->GetEndPause();
            }
        }
    }
    m_v3Position = m_pPath->GetLine()->GetPointAtDistance(m_fPathDistance);
}

// Works in the lantern's local frame: sideways (x and y) it steers to line up with the target, and
// forward (z) it advances only while the player is seen. Out of sight it still lines up with the
// last sighting and then starts a search.
void qCTkEntityCpntLanternController::Chase(const qSTime& time)
{
    const qCTkEntityCpntLanternControllerSettings* settings = GetLanternSettings();
    if (!settings || !IsPlayerAvailable())
        return;
    const f32 dt = time.m_fElapsed;
    qCQuaternion rotation = m_pEntity->GetRotation();
    rotation.Normalize();
    const qCVec3 eye = GetEyePosition();
    // These offsets are taken before CanSeePlayer below can refresh the target, so this step
    // steers by the sighting stored earlier.
    const qCVec3 dl = InverseRotate(rotation, m_v3TargetPosition - m_v3Position);
    const qCVec3 el = InverseRotate(rotation, m_v3TargetPosition - eye);
    const qCVec3 d = m_v3TargetPosition - m_v3Position;
    const f32 stepSide = dt * settings->m_fApproachSpeed;
    const f32 stepFwd = dt * settings->m_fApproachVerticalSpeed;
    const bool seen = CanSeePlayer();
    if (seen)
    {
        // Two ways to catch: the target and the player's own position (the target without its
        // offset) are both nearer than the catch distance, or the target lies in the box given in
        // local coordinates from the eye. With a catch distance of 3, distances of 2 and 2.5
        // catch, while 2 and 3.5 do not.
        const f32 r2 = settings->m_fCatchDistance * settings->m_fCatchDistance;
        const qCVec3 feet = eye - (m_v3TargetPosition - settings->m_v3TargetOffset);
        const qCBox3& box = settings->m_oAuxBox;
        const bool inBox = el.m_fX >= box.m_v3Min.m_fX && el.m_fX <= box.m_v3Max.m_fX && el.m_fY >= box.m_v3Min.m_fY &&
                           el.m_fY <= box.m_v3Max.m_fY && el.m_fZ >= box.m_v3Min.m_fZ && el.m_fZ <= box.m_v3Max.m_fZ;
        // A box whose corners are both zero, as the constructor sets it, turns the box test off.
        const bool zeroBox = box.m_v3Min.Dot(box.m_v3Min) == 0.0f && box.m_v3Max.Dot(box.m_v3Max) == 0.0f;
        if ((r2 > d.Dot(d) && r2 > feet.Dot(feet)) || (inBox && !zeroBox))
        {
            // The listeners get 0 before the state changes, so the capture starts from a clean
            // progress value.
            TkPublish(m_oCaptureProgressListeners, TkFloatValue(0.0f));
            m_fCaptureTime = 0.0f;
            SetState(qSTkLanternState::Capture);
            return;
        }
    }
    qCVec3 m(dl.m_fX, dl.m_fY, 0.0f);
    const f32 side = m.GetNorm();
    if (side >= stepSide)
    {
        // Cuts the sideways move to one step: an offset of (3, 4) has length 5, and with a step of
        // 1 it becomes (0.6, 0.8). The test for zero matters when both offset and step are 0, as
        // the division would then give NaN.
        m = side > 0.0f ? m * (stepSide / side) : m;
        m.m_fZ = seen ? stepFwd : 0.0f;
    }
    else if (seen)
        m.m_fZ = stepFwd;
    else
    {
        m.m_fZ = 0.0f;
        // Lined up with the last sighting but without sight of the player. The search waits until
        // the eased entity has caught up to within 1 unit, or one step if that is longer, because
        // StartSearch takes its centre from the entity's position.
        const qCVec3 lag = m_pEntity->GetPosition() - m_v3Position;
        if (lag.Dot(lag) < std::max(1.0f, stepSide * stepSide))
            StartSearch(settings->m_fLostSearchTime);
    }
    m_v3Position = m_v3Position + rotation.Rotate(m);
}

// PostUpdate calls this only after HasLineOfSight succeeded in the same update, so the target is
// fresh. Losing sight before the time is up ends the capture in a search.
void qCTkEntityCpntLanternController::Capture(const qSTime& time)
{
    const qCTkEntityCpntLanternControllerSettings* settings = GetLanternSettings();
    if (!settings || !IsPlayerAvailable())
        return;
    m_fCaptureTime += time.m_fElapsed;
    const f32 duration = settings->m_fCatchTime;
    // Progress from 0 to 1: with a catch time of 2, half a second gives 0.25. A catch time of 0
    // counts as complete at once and is not divided by.
    const f32 k = duration > 0.0f ? std::clamp(m_fCaptureTime / duration, 0.0f, 1.0f) : 1.0f;
    TkPublish(m_oCaptureProgressListeners, TkFloatValue(k));
    if (m_fCaptureTime >= duration)
    {
        qCTkEntityCpntCharacterController* player = qSTkSceneSlots::GetPlayer(m_pEntity->GetScene());
        // The cheat spares the player only if cheats are allowed and its toggle is on. The lantern
        // goes back to its path either way.
        if (player && !(m_bCheatsAllowed && player->GetCheatToggle()))
        {
            player->RequestDeath();
            ++m_uPlayerCaught;
            if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()))
                scene->OnPlayerCaught();
        }
        SetState(qSTkLanternState::FollowPath);
        // The route resumes at the path's start distance. FollowPath then sets m_v3Position there
        // in one go, and the smoothing in PostUpdate turns the jump into a glide if a smoothing
        // time is set.
        m_fPathDistance = m_pPath ? m_pPath->GetStartDistance() : 0.0f;
        return;
    }
    // The lantern is drawn to a point on the beam axis in front of the target, never nearer than
    // the catch distance: a hold distance of 4 and a catch distance of 3 give 4. The blend starts
    // from the current position each update, so the pull compounds as k grows.
    const f32 hold = std::max(settings->m_fCatchHoldDistance, settings->m_fCatchDistance);
    m_v3Position = m_v3Position * (1.0f - k) + (m_v3TargetPosition - GetBeamAxis() * hold) * k;
}

// Also called by the alert component, whatever the state. The wander target starts at the centre,
// so the lantern first settles there before Search draws random points. A duration of 0 or less
// leads to the return to the path at the next update that runs the states.
void qCTkEntityCpntLanternController::StartSearch(f32 duration)
{
    SetState(qSTkLanternState::Search);
    m_v3SearchCentre = m_v3WanderTarget = m_pEntity ? m_pEntity->GetPosition() : m_v3Position;
    m_fSearchTime = duration;
}

// Does not stop at the goal. Callers compare the distance with the step first; a goal equal to the
// position leaves it unchanged.
void qCTkEntityCpntLanternController::MoveTowards(const qCVec3& goal, f32 step)
{
    const qCVec3 d = goal - m_v3Position;
    const f32 length = d.GetNorm();
    if (length > 0.0f)
        m_v3Position = m_v3Position + d * (step / length);
}

void qCTkEntityCpntLanternController::Search(const qSTime& time)
{
    const qCTkEntityCpntLanternControllerSettings* settings = GetLanternSettings();
    const f32 dt = time.m_fElapsed;
    // The search time also runs down during the pauses between wander points.
    m_fSearchTime -= dt;
    if (!settings || !qSTkSceneSlots::GetPlayer(m_pEntity->GetScene()) || m_fWanderWait > 0.0f)
    {
        m_fWanderWait -= dt;
        return;
    }
    const qCVec3 fromCentre = m_v3SearchCentre - m_v3Position;
    const f32 radius = settings->m_fWanderRadius;
    // Outside the wander radius the far speed applies, which brings the lantern back to the search
    // area.
    const f32 step = (fromCentre.Dot(fromCentre) > radius * radius ? settings->m_fWanderFarSpeed : settings->m_fWanderSpeed) * dt;
    // The wander point is within one step, so it counts as reached: the next one is drawn and the
    // pause begins. Points lie in a square across the beam, not a circle; with a radius of 10, r2
    // = 0.5 and r1 = -0.2 give the local offset (5, -2, 0).
    if (step > (m_v3WanderTarget - m_v3Position).GetNorm())
    {
        const f32 r1 = RandomSigned1000();
        const f32 r2 = RandomSigned1000();
        m_v3WanderTarget = m_v3SearchCentre + m_pEntity->GetRotation().Rotate(qCVec3(r2 * radius, r1 * radius, 0.0f));
        m_fWanderWait = settings->m_fWanderPause;
        return;
    }
    MoveTowards(m_v3WanderTarget, step);
}

void qCTkEntityCpntLanternController::BeginReturnToPath()
{
    SetState(qSTkLanternState::ReturnToPath);
    if (!m_pPath || !m_pPath->GetLine())
        return;
    const qCLine3d& line = *m_pPath->GetLine();
    qCVec3 point;
    u32 segment = 0;
    f32 fraction = 0.0f;
    // A result of kFloatHighest is taken to mean that no closest point was found.
    if (FindClosestPoint(line, m_v3Position, &point, &segment, &fraction) >= kFloatHighest)
        return;
    // Turns segment and fraction into a distance along the line. With segments of 4, 6 and 5, the
    // middle of the second one gives 4 + 0.5 * 6 = 7.
    f32 distance = 0.0f;
    for (u32 i = 0; i < segment; ++i)
        distance += line.GetSegmentLength(i);
    m_fPathDistance = distance + fraction * line.GetSegmentLength(segment);
    m_v3ReturnPoint = line.GetPointAtDistance(m_fPathDistance);
}

void qCTkEntityCpntLanternController::ReturnToPath(const qSTime& time)
{
    const qCTkEntityCpntLanternControllerSettings* settings = GetLanternSettings();
    const f32 step = (settings ? settings->m_fReturnSpeed : 5.0f) * time.m_fElapsed;
    // Within one step the lantern snaps to the point. m_fPathDistance was set to the same point by
    // BeginReturnToPath, so FollowPath carries on without a jump.
    if ((m_v3ReturnPoint - m_v3Position).GetNorm() < step)
    {
        m_v3Position = m_v3ReturnPoint;
        SetState(qSTkLanternState::FollowPath);
    }
    else
        MoveTowards(m_v3ReturnPoint, step);
}

// Flies to the distance that AttachToPath chose on a new path. PostUpdate does not look for the
// player in this state, so the lantern cannot be drawn away before it arrives.
void qCTkEntityCpntLanternController::TravelToPath(const qSTime& time)
{
    if (!m_pPath || !m_pPath->GetLine())
        return;
    const qCTkEntityCpntLanternControllerSettings* settings = GetLanternSettings();
    const qCVec3 goal = m_pPath->GetLine()->GetPointAtDistance(m_fPathDistance);
    const f32 step = (settings ? settings->m_fPathReturnSpeed : 15.0f) * time.m_fElapsed;
    if ((goal - m_v3Position).GetNorm() < step)
        SetState(qSTkLanternState::FollowPath);
    else
        MoveTowards(goal, step);
}

void qCTkEntityCpntLanternController::AttachToPath(qCTkEntityCpntLanternPath* path, f32 distance, bool reverse,
                                                   bool teleport)
{
    // The path left behind is deactivated before the pointer changes; attaching again to the same
    // path keeps it active.
    if (m_pPath && m_pPath != path)
        m_pPath->Deactivate();
    m_fPathDistance = distance;
    m_pPath = path;
    m_bForward = !reverse;
    if (teleport && path && path->GetLine())
    {
        // Setting both positions skips the easing. The entity's rotation has to be set as well,
        // because PostUpdate turns from the entity's rotation and not from m_qRotation.
        m_v3Position = m_v3SmoothedPosition = path->GetLine()->GetPointAtDistance(distance);
        m_qRotation.SetLookRotation(path->GetLookDirection(m_v3Position), qCVec3(0.0f, 1.0f, 0.0f));
        if (m_pEntity)
            m_pEntity->SetRotation(m_qRotation);
        SetState(qSTkLanternState::FollowPath);
    }
    else
        SetState(qSTkLanternState::TravelToPath);
}

void qCTkEntityCpntLanternController::ApplyWobble(const qSTime& time, f32 weight)
{
    const qCTkEntityCpntLanternControllerSettings* settings = GetLanternSettings();
    if (!settings || !m_pEntity)
        return;
    const qCVec3& a = settings->m_v3FloatAmplitude;
    const qCVec3& f = settings->m_v3FloatFrequency;
    if (a.m_fX == 0.0f && a.m_fY == 0.0f && a.m_fZ == 0.0f)
        return;
    const f32 t = time.m_fTotal;
    const qCQuaternion& rotation = m_pEntity->GetRotation();
    const qCVec3& scale = m_pEntity->GetScale();
    const qCVec3 axes[3] = {rotation.Rotate(qCVec3(scale.m_fX, 0.0f, 0.0f)), rotation.Rotate(qCVec3(0.0f, scale.m_fY, 0.0f)),
                            rotation.Rotate(qCVec3(0.0f, 0.0f, scale.m_fZ))};
    // The added 50 and 10 read the noise at different places, so axes with equal frequencies do
    // not swing together.
    const f32 noise[3] = {WobbleNoise(t * f.m_fX + 50.0f), WobbleNoise(t * f.m_fY), WobbleNoise(t * f.m_fZ + 10.0f)};
    const f32 amplitude[3] = {a.m_fX, a.m_fY, a.m_fZ};
    qCVec3 offset(0.0f, 0.0f, 0.0f);
    for (u32 i = 0; i < 3; ++i)
        offset = offset + axes[i] * (noise[i] * amplitude[i]);
    // PostUpdate has just put the entity at the smoothed position, so the offset applies to this
    // update alone and does not pile up.
    m_pEntity->SetPosition(m_pEntity->GetPosition() + offset * weight, "Lantern");
}

void qCTkEntityCpntLanternController::PostUpdate(const qSTime& time)
{
    const qCTkEntityCpntLanternControllerSettings* settings = GetLanternSettings();
    if (!m_pEntity || !settings)
        return;
    const f32 dt = time.m_fElapsed;
    if (m_pPath && IsPlayerAvailable())
    {
        // Checked ahead of the switch, so a sighting starts the chase in the same update. Clearing
        // the pause keeps an old wait from holding the lantern when it is back on its path.
        if (m_eState != qSTkLanternState::Chase && m_eState != qSTkLanternState::Capture &&
            m_eState != qSTkLanternState::TravelToPath && CanSeePlayer())
        {
            SetState(qSTkLanternState::Chase);
            m_fPauseTimer = 0.0f;
        }
        switch (m_eState)
        {
        case qSTkLanternState::FollowPath:
            if (m_fPauseTimer > 0.0f)
                m_fPauseTimer -= dt;
            else
                FollowPath(time);
            break;
        case qSTkLanternState::Chase:
            Chase(time);
            break;
        case qSTkLanternState::Capture:
            if (HasLineOfSight())
                Capture(time);
            else
                StartSearch(settings->m_fChaseSearchTime);
            break;
        case qSTkLanternState::ReturnToPath:
            ReturnToPath(time);
            break;
        case qSTkLanternState::Search:
            if (m_fSearchTime <= 0.0f)
                BeginReturnToPath();
            else
                Search(time);
            break;
        case qSTkLanternState::TravelToPath:
            TravelToPath(time);
            break;
        default:
            break;
        }
        // Read after the switch, as the state may just have changed. In chase, capture and search
        // m_qRotation is left as it is, so the beam keeps its direction.
        const bool onPath = m_eState == qSTkLanternState::FollowPath || m_eState == qSTkLanternState::ReturnToPath ||
                            m_eState == qSTkLanternState::TravelToPath;
        if (onPath && m_pPath->GetLine())
        {
            qCVec3 nearest = m_v3Position;
            FindClosestPoint(*m_pPath->GetLine(), m_v3Position, &nearest, nullptr, nullptr);
            qCQuaternion look;
            look.SetLookRotation(m_pPath->GetLookDirection(nearest), qCVec3(0.0f, 1.0f, 0.0f));
            // Covers dt * 10 of the remaining turn: half of it for an update of 0.05 s, all of it
            // from 0.1 s on.
            qCQuaternion::Slerp(m_qRotation, m_pEntity->GetRotation(), look, std::min(dt * 10.0f, 1.0f));
        }
        TkPublish(m_oTargetListeners, qCEntityValueUnion(m_v3TargetPosition));
        // The cone's distance is taken in the lantern's local x-z plane.
        qCVec3 toTarget = m_v3TargetPosition - m_pEntity->GetPosition();
        // With a look-at line the cone is sized for the nearest point of that line instead of the
        // player's last known place.
        if (m_pPath->HasLookAtLine())
        {
            qCVec3 nearest;
            FindClosestPoint(*m_pPath->GetLookAtLine(), m_v3Position, &nearest, nullptr, nullptr);
            toTarget = nearest - m_v3Position;
        }
        qCVec3 local = InverseRotate(m_pEntity->GetRotation(), toTarget);
        local.m_fY = 0.0f;
        const f32 distance = local.GetNorm();
        // The half angle at which the beam has the light radius at that distance: radius 2 at
        // distance 2 gives 0.785, or 45 degrees. The lower bound avoids a division by 0.
        // CanSeePlayer tests against this value in the next update.
        m_fConeHalfAngle = std::atan(settings->m_fLightRadius / std::max(distance, 1e-4f));
        TkPublish(m_oConeAngleListeners, TkFloatValue(m_fConeHalfAngle));
        // The share of the gap closed in this update: 0.05 s with a smoothing time of 0.5 closes a
        // tenth. A time of 0 follows at once.
        const f32 smoothing = settings->m_fPositionSmoothTime > 0.0f ? std::clamp(dt / settings->m_fPositionSmoothTime, 0.0f, 1.0f) : 1.0f;
        m_v3SmoothedPosition = m_v3SmoothedPosition + (m_v3Position - m_v3SmoothedPosition) * smoothing;
    }
    m_pEntity->SetPosition(m_v3SmoothedPosition, "Lantern");
    m_pEntity->SetRotation(m_qRotation);
    ApplyWobble(time, 1.0f);
    const qCQuaternion& r = m_pEntity->GetRotation();
    // Rises from 0 at height 8 to 1 at height 40. The tilt published below blends from 15 degrees
    // up to -45 degrees with it, less the beam's own pitch: at height 24, b is 0.5 and the blend
    // is -15 degrees.
    const f32 b = std::clamp((m_pEntity->GetPosition().m_fY - 8.0f) * 0.03125f, 0.0f, 1.0f);
    // The elevation of the rotated +z axis, whose y component is this expression for a unit
    // quaternion. The clamp keeps rounding from making asin return NaN.
    const f32 pitch = std::asin(std::clamp(2.0f * (r.m_fZ * r.m_fY - r.m_fW * r.m_fX), -1.0f, 1.0f));
    TkPublish(m_oTiltListeners, TkFloatValue((1.0f - b) * 0.2617994f - b * 0.7853982f - pitch));
}

// ---------------------------------------------------------------------------------------------

bool qCTkLanternPathPausePoint::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_fPause, "") && s.SerializeFloat(m_fDistance, "");
}

bool qCTkEntityCpntLanternPathSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Written at the meta class's version, so files of every stored layout can be made.
    const u32 v = s.IsSaving() ? GetStaticMetaClass()->GetVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeBool(m_bLoop, "") || !SerializeVec3(s, m_v3LookDirection) || !s.SerializeFloat(m_fSpeed, "") ||
        !m_oPathCurve.Serialize(s) || !m_oLookAtCurve.Serialize(s) || !s.SerializeFloat(m_fEndPause, ""))
        return false;
    // Older files stop early and leave the later fields untouched: a minor 1 file brings neither
    // pause points nor the teleport flag.
    if (v >= 1 && (!s.SerializeBool(m_bStartAtNearest, "") || !s.SerializeBool(m_bReverse, "") ||
                   !s.SerializeFloat(m_fStartDistance, "")))
        return false;
    if (v >= 2 && !SerializeVectorWith(s, m_voPausePoints, [](qISerializer& io, qCTkLanternPathPausePoint& point,
                                                              const char* label) { return io.SerializeObject(point, label); }))
        return false;
    return v < 3 || s.SerializeBool(m_bTeleport, "");
}

const qIMetaClass* qCTkEntityCpntLanternPathSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntLanternPath::s_pMetaClass;
}

void qCTkEntityCpntLanternPathSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The returned curves are not used here; the calls have the pointers fetched before a path
    // component links to them.
    m_oPathCurve.Get(GoPtrReason_Other);
    m_oLookAtCurve.Get(GoPtrReason_Other);
}

void qCTkEntityCpntLanternPathSettings::Reresolve()
{
    m_oPathCurve._Reresolve();
    m_oLookAtCurve._Reresolve();
}

void qCTkEntityCpntLanternPathSettings::UnloadResources()
{
    m_oPathCurve.Unresolve();
    m_oLookAtCurve.Unresolve();
    qIEntityCpntSettings::UnloadResources();
}

// m_pLine and m_pLookAtLine point into the curve objects and own nothing. The removal listeners
// clear them when a curve goes away, so code that uses a line has to test it for null each time.
void qCTkEntityCpntLanternPath::LinkCurves()
{
    const qCTkEntityCpntLanternPathSettings* settings = GetPathSettings();
    if (!settings)
        return;
    m_pPathCurve = static_cast<qCCurve3dGo*>(const_cast<qCTGoPtr<qCCurve3dGo>&>(settings->m_oPathCurve).Get(GoPtrReason_Other));
    m_pLookAtCurve =
        static_cast<qCCurve3dGo*>(const_cast<qCTGoPtr<qCCurve3dGo>&>(settings->m_oLookAtCurve).Get(GoPtrReason_Other));
    if (m_pLookAtCurve)
    {
        m_pLookAtCurve->m_oRemovalListeners.ConnectMember<&qCTkEntityCpntLanternPath::_OnLookAtCurveRemoved>(this);
        m_pLookAtLine = &m_pLookAtCurve->m_oCurve;
    }
    if (m_pPathCurve)
    {
        m_pPathCurve->m_oRemovalListeners.ConnectMember<&qCTkEntityCpntLanternPath::_OnPathCurveRemoved>(this);
        m_pLine = &m_pPathCurve->m_oCurve;
    }
}

// The listeners must be taken off before the curve pointers are cleared, or the curves would go on
// calling this component.
void qCTkEntityCpntLanternPath::UnlinkCurves()
{
    if (m_pPathCurve)
    {
        m_pPathCurve->m_oRemovalListeners.RemoveMember<&qCTkEntityCpntLanternPath::_OnPathCurveRemoved>(this);
        m_pLine = nullptr;
    }
    if (m_pLookAtCurve)
    {
        m_pLookAtCurve->m_oRemovalListeners.RemoveMember<&qCTkEntityCpntLanternPath::_OnLookAtCurveRemoved>(this);
        m_pLookAtLine = nullptr;
    }
    m_pPathCurve = nullptr;
    m_pLookAtCurve = nullptr;
}

// Ignores a curve other than the linked one. Afterwards the path has no line, and FollowPath
// leaves the lantern where it is.
void qCTkEntityCpntLanternPath::_OnPathCurveRemoved(qCCurve3dGo* curve)
{
    if (!curve || curve != m_pPathCurve)
        return;
    curve->m_oRemovalListeners.RemoveMember<&qCTkEntityCpntLanternPath::_OnPathCurveRemoved>(this);
    m_pPathCurve = nullptr;
    m_pLine = nullptr;
}

void qCTkEntityCpntLanternPath::_OnLookAtCurveRemoved(qCCurve3dGo* curve)
{
    if (!curve || curve != m_pLookAtCurve)
        return;
    curve->m_oRemovalListeners.RemoveMember<&qCTkEntityCpntLanternPath::_OnLookAtCurveRemoved>(this);
    m_pLookAtCurve = nullptr;
    m_pLookAtLine = nullptr;
}

void qCTkEntityCpntLanternPath::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    LinkCurves();
}

void qCTkEntityCpntLanternPath::UnbindPersistentData()
{
    // Done before the base class unbinds, the reverse of the order in BindPersistentData.
    UnlinkCurves();
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkEntityCpntLanternPath::OnActivate()
{
    // A second attempt, for a curve that gave no line when the component was bound.
    if (!m_pLine)
        LinkCurves();
    if (!m_pLine || m_pLine->GetPointCount() == 0)
    {
        // A route without points leaves the lantern where it is.
        if (!m_bWarnedNoLine)
            qLogWarn("Lantern path: the lantern path of entity %p has no route points: the lantern stays still",
                     static_cast<const void*>(m_pEntity));
        // Set once and not cleared here, so activating the path repeatedly logs a single warning.
        m_bWarnedNoLine = true;
        return;
    }
    if (qCTkEntityCpntLanternController* lantern = m_pEntity ? qSTkSceneSlots::GetLantern(m_pEntity->GetScene()) : nullptr)
    {
        const qCTkEntityCpntLanternPathSettings* settings = GetPathSettings();
        lantern->AttachToPath(this, GetStartDistance(), settings && settings->m_bReverse, settings && settings->m_bTeleport);
    }
}

f32 qCTkEntityCpntLanternPath::GetSpeed() const
{
    return GetPathSettings() ? GetPathSettings()->m_fSpeed : 10.0f;
}

bool qCTkEntityCpntLanternPath::IsLooping() const
{
    return GetPathSettings() && GetPathSettings()->m_bLoop;
}

f32 qCTkEntityCpntLanternPath::GetEndPause() const
{
    return GetPathSettings() ? GetPathSettings()->m_fEndPause : 2.0f;
}

// Without a look-at line the direction of the settings is returned as stored, not normalised.
// Otherwise it is the unit vector to the nearest point of that line: from the origin to (0, -3, 4)
// it is (0, -0.6, 0.8).
qCVec3 qCTkEntityCpntLanternPath::GetLookDirection(const qCVec3& point) const
{
    if (!m_pLookAtLine)
        return GetPathSettings() ? GetPathSettings()->m_v3LookDirection : qCVec3(1.0f, 0.0f, 0.0f);
    qCVec3 nearest = point;
    FindClosestPoint(*m_pLookAtLine, point, &nearest, nullptr, nullptr);
    const qCVec3 d = nearest - point;
    const f32 squared = d.Dot(d);
    // Closer than about 0.0017 the short vector is returned as it is, since dividing by its length
    // would be unreliable.
    return squared > 3e-6f ? d * (1.0f / std::sqrt(squared)) : d;
}

// Gives the pause of the first point in list order that the step passes, even if it passes
// several. The step is negative when going backwards.
f32 qCTkEntityCpntLanternPath::GetPauseTimeBetween(f32 distance, f32 step) const
{
    const qCTkEntityCpntLanternPathSettings* settings = GetPathSettings();
    if (!settings || step == 0.0f)
        return 0.0f;
    for (u32 i = 0; i < settings->m_voPausePoints.GetCount(); ++i)
    {
        const f32 p = settings->m_voPausePoints[i].m_fDistance;
        // The start of the step counts and its end does not, so a point on the border is met once:
        // for a point at 5, the step from 4 to 5 misses it and the next one, starting at 5, finds
        // it.
        const bool crossed = step > 0.0f ? (distance <= p && p < distance + step) : (distance >= p && p > distance + step);
        if (crossed)
            return settings->m_voPausePoints[i].m_fPause;
    }
    return 0.0f;
}

// Used on activation and again after a capture. The nearest point is measured from the lantern's
// entity, so after a capture it depends on where the lantern ended up.
f32 qCTkEntityCpntLanternPath::GetStartDistance() const
{
    const qCTkEntityCpntLanternPathSettings* settings = GetPathSettings();
    qCTkEntityCpntLanternController* lantern = m_pEntity ? qSTkSceneSlots::GetLantern(m_pEntity->GetScene()) : nullptr;
    if (!settings || !lantern || !m_pLine)
        return 0.0f;
    if (!settings->m_bStartAtNearest)
        return settings->m_fStartDistance > 0.0f ? std::min(settings->m_fStartDistance, m_pLine->GetLength()) : 0.0f;
    qCVec3 point;
    u32 segment = 0;
    f32 fraction = 0.0f;
    if (!lantern->GetEntity() ||
        FindClosestPoint(*m_pLine, lantern->GetEntity()->GetPosition(), &point, &segment, &fraction) >= kFloatHighest)
        return 0.0f;
    f32 distance = 0.0f;
    for (u32 i = 0; i < segment; ++i)
        distance += m_pLine->GetSegmentLength(i);
    return distance + fraction * m_pLine->GetSegmentLength(segment);
}

// ---------------------------------------------------------------------------------------------

bool qCTkEntityCpntLanternAlertSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = s.IsSaving() ? GetStaticMetaClass()->GetVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // Minor 0 files hold no duration, so the default stays.
    return v < 1 || s.SerializeFloat(m_fSearchDuration, "");
}

const qIMetaClass* qCTkEntityCpntLanternAlertSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntLanternAlert::s_pMetaClass;
}

// Acts once, on activation: the lantern breaks off what it is doing and searches around the place
// where it is now, not around the alert's entity. PostUpdate carries the search out only while the
// lantern has a path.
void qCTkEntityCpntLanternAlert::OnActivate()
{
    qCTkEntityCpntLanternController* lantern = m_pEntity ? qSTkSceneSlots::GetLantern(m_pEntity->GetScene()) : nullptr;
    if (lantern)
        lantern->StartSearch(static_cast<const qCTkEntityCpntLanternAlertSettings*>(m_pSettings)->m_fSearchDuration);
}
