/*
 * Settles where a character ends up after its entity has been given a new position. PostUpdate
 * calls Step, which applies gravity and impulses, then lets MoveRay or MoveSweep turn the wanted
 * move, from m_v3LastPosition to the entity's position, into one that collisions allow. The ray
 * path uses single casts, while the sweep path moves the collision volume in up to six passes that
 * slide, climb steps and land. Both write the ground, wall and ceiling records that the query
 * methods read, and Step then publishes the results to value listeners. m_v3LastPosition links one
 * step to the next, so a jump in position that is not a move has to go through ResetToGround. The
 * settings class supplies angles, distances and filter, and reads data stored by older versions.
 */
#include "game/player/TkCharacterPhysic.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkFormerName.h"
#include "game/player/TkPlayerValues.h"
#include "game_framework/GameProbe.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/containers/DelegateVector.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "maths/VectorOps.h"
#include "meta/MetaClass.h"
#include "physics/CollisionVolume.h"

#include <algorithm>
#include <cmath>

namespace
{
// Mostly compared with squared lengths, so as a length it stands for about 0.0017, not 0.000003.
constexpr f32 kSmall = 3e-6f;
// Below this a contact normal's rise is a face's: a sweep that starts a hair inside a face (a frame
// that ended on it) reports the face with a rise of a few hundredths, which is no ground.
constexpr f32 kWallNormalY = 0.1f;

void FillCharacterPhysicSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Character Physic (WIP Tiklins)"_qs);
    metaClass->SetVersion(qCTkEntityCpntCharacterPhysicSettings::kVersionMajor,
                          qCTkEntityCpntCharacterPhysicSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryWipTiklins());
}

// Reads (and writes as zero) count values that only old data stores.
template <class T, bool (qISerializer::*Fn)(T&, const char*)>
bool Retired(qISerializer& s, bool present, u32 count = 1)
{
    // present is part of the loop condition, so a value absent from the stored version counts as
    // success and leaves the serializer untouched.
    for (u32 i = 0; present && i < count; ++i)
    {
        T value{};
        if (!(s.*Fn)(value, ""))
            return false;
    }
    return true;
}
bool RetiredFloats(qISerializer& s, bool present, u32 count = 1)
{
    return Retired<f32, &qISerializer::SerializeFloat>(s, present, count);
}
bool RetiredBools(qISerializer& s, bool present, u32 count = 1)
{
    return Retired<bool, &qISerializer::SerializeBool>(s, present, count);
}

// Y is the vertical axis throughout: the horizontal part of a vector is its X and Z.
qCVec3 Horizontal(const qCVec3& v)
{
    return qCVec3(v.m_fX, 0.0f, v.m_fZ);
}

// v normalised, or zero when too short to have a direction.
qCVec3 Direction(const qCVec3& v)
{
    // The test is on the squared length, so a vector shorter than about 0.0017 gives exact zero.
    // Callers rely on that and compare the result's squared norm with 0 to detect a missing
    // direction.
    const f32 sq = v.GetSquaredNorm();
    return sq > kSmall ? v * (1.0f / std::sqrt(sq)) : qCVec3(0.0f, 0.0f, 0.0f);
}

// to moved towards from so that it ends max(0, distance - skin) from it.
qCVec3 PullBack(const qCVec3& from, const qCVec3& to, f32 skin)
{
    const qCVec3 d = to - from;
    const f32 length = d.GetNorm();
    // Handles the short cases before the division by length. With skin 0.05, a distance of 2 ends
    // at 1.95 from the start, while a distance of 0.03 gives back from itself and not a point
    // behind it.
    if (length <= skin || d.GetSquaredNorm() <= kSmall)
        return length <= skin ? from : to;
    return from + d * ((length - skin) / length);
}

// A missing object reads as a surface without flags, so the plain slope limit applies to it.
u64 FlagsOf(const qIPhysicObject* object)
{
    return object ? object->GetUserFlags().m_uMask : 0;
}

// MoveEntity uses this to keep a NaN or infinite result out of the entity's transform.
bool Finite(const qCVec3& v)
{
    return std::isfinite(v.m_fX) && std::isfinite(v.m_fY) && std::isfinite(v.m_fZ);
}

// Row 3 holds the translation. The rest of the matrix is kept, so the two poses of a sweep differ
// in place but not in rotation.
qCMatrix4 Translated(const qCMatrix4& m, const qCVec3& at)
{
    qCMatrix4 out = m;
    out.m_af[3][0] = at.m_fX;
    out.m_af[3][1] = at.m_fY;
    out.m_af[3][2] = at.m_fZ;
    return out;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterPhysicSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillCharacterPhysicSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCharacterPhysic, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntCharacterPhysicSettings::qCTkEntityCpntCharacterPhysicSettings()
{
    m_oCollisionVolumePicker.m_pOwner = this;
    m_oCollisionVolumePicker.m_pRequiredClass = qCEntityCpntCollisionVolumeSettings::s_pMetaClass;
}

// One function both loads and saves, so the order of the calls is the stored layout and must not
// change. A retired value still has to be consumed in its place, or what follows is read from the
// wrong position. At version 10, for example, the no-collision bool is read right after the
// picker, then the two step distances, then one retired float, and no mode value.
bool qCTkEntityCpntCharacterPhysicSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    const auto in = [v](u32 first, u32 last) { return v >= first && v <= last; };
    if (v >= 1 && (!s.SerializeFloat(m_fGravity, "") || !s.SerializeFloat(m_fMaxFallSpeed, "")))
        return false;
    if (v >= 2 && !m_oPhysicFilter.Serialize(s))
        return false;
    if (!RetiredBools(s, in(3, 16)) || !RetiredFloats(s, in(4, 16)) || !RetiredFloats(s, in(4, 16), 3) ||
        !RetiredBools(s, in(5, 16), 3) || !RetiredFloats(s, in(6, 16), 3) || !RetiredBools(s, in(7, 12)))
        return false;
    if (v >= 7 && !s.SerializeObject(m_oCollisionVolumePicker, ""))
        return false;
    // When saving, this mirrors the mode so that the older layout gets a matching bool; when
    // loading, it starts false and is filled by the read below.
    bool noCollision = s.IsSaving() && m_eMode == qETkCharacterPhysicMode::None;
    if (in(8, 11) && !s.SerializeBool(noCollision, ""))
        return false;
    // Data older than version 9 has no step distances. On load the step height then becomes 1.0,
    // while the step-down distance keeps the value it already had.
    if (v >= 9)
    {
        if (!s.SerializeFloat(m_fStepHeight, "") || !s.SerializeFloat(m_fStepDownDistance, ""))
            return false;
    }
    else if (!s.IsSaving())
        m_fStepHeight = 1.0f;
    if (!RetiredFloats(s, in(10, 19)) || !RetiredFloats(s, in(11, 16)))
        return false;
    if (v >= 12 && !s.SerializeUInt(m_eMode, ""))
        return false;
    // Versions 8 to 11 stored just the bool, so the mode is derived from it: true gives None,
    // false gives Ray. This must come after the read of m_eMode, which exists from version 12 on.
    if (!s.IsSaving() && in(8, 11))
        m_eMode = noCollision ? qETkCharacterPhysicMode::None : qETkCharacterPhysicMode::Ray;
    if (!RetiredBools(s, in(13, 16)) || !RetiredFloats(s, in(13, 16)))
        return false;
    // Version 14 alone carries an extra picker. It is read into a temporary to move past it and
    // then dropped.
    if (v == 14)
    {
        qCEntityCpntPicker retired;
        if (!s.SerializeObject(retired, ""))
            return false;
    }
    if ((v >= 15 && !s.SerializeFloat(m_fMaxGroundSlopeAngle, "")) ||
        (v >= 16 && !s.SerializeFloat(m_fProbeHeight, "")) ||
        (v >= 17 && !s.SerializeFloat(m_fGroundDetectionDistance, "")) ||
        (v >= 18 && !s.SerializeFloat(m_fEdgeProbeMinHeight, "")) ||
        (v >= 19 && !s.SerializeFloat(m_fMaxSlopeAngle, "")) ||
        (v >= 21 && !s.SerializeFloat(m_fStepProbeDistance, "")) ||
        (v >= 22 && !s.SerializeFloat(m_fStepProbeDecrement, "")))
        return false;
    // The decrement stored by version 22 is read, to keep the position in the data, and then
    // replaced by 0.4. From version 23 on the stored value stands.
    if (!s.IsSaving() && v == 22)
        m_fStepProbeDecrement = 0.4f;
    // In each pair an absent field counts as success, and the chain stops at the first failed
    // read. The order of the operands is again the stored order.
    return (v < 24 || s.SerializeFloat(m_fCeilingFlatAngle, "")) &&
           (v < 25 || s.SerializeFloat(m_fCeilingSlideAngle, "")) &&
           (v < 26 || s.SerializeBool(m_bBlockOnSteepGround, ""));
}

// The base class is asked only when TkTakeFormerName returns false.
bool qCTkEntityCpntCharacterPhysicSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return TkTakeFormerName(record, kTypeId, "qCEntityCpntCharacterPhysicSettings"_qs, "qCTkEntityCpntCharacterPhysicSettings"_qs) ||
           qIEntityCpntSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCTkEntityCpntCharacterPhysicSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCharacterPhysic::s_pMetaClass;
}

void qCTkEntityCpntCharacterPhysicSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oCollisionVolumePicker.m_pOwner = this;
}

// Compares the normal's rise with the cosine of the limit, which is in radians. Without settings
// the limit is 60 degrees, so a normal with Y of 0.5 or more passes. A bigger angle gives a
// smaller cosine and so admits steeper ground.
bool qCTkEntityCpntCharacterPhysic::IsWalkableNormal(const qCVec3& n) const
{
    const auto* settings = GetPhysicSettings();
    return n.m_fY >= std::cos(settings ? settings->m_fMaxSlopeAngle : 1.0471976f);
}

// The same test with the wider ground limit: without settings it is 80 degrees, a cosine of about
// 0.174.
bool qCTkEntityCpntCharacterPhysic::IsWalkableNormalAlt(const qCVec3& n) const
{
    const auto* settings = GetPhysicSettings();
    return n.m_fY >= std::cos(settings ? settings->m_fMaxGroundSlopeAngle : 1.3962634f);
}

// The step height less the 0.02 gap at which a landed character is held above the floor; without
// settings it is 0.45 - 0.02 = 0.43. With the switch at index 2 off it is 0, which makes MoveSweep
// skip its climbing branch.
f32 qCTkEntityCpntCharacterPhysic::GetGroundOffset() const
{
    const auto* settings = GetPhysicSettings();
    return m_abInitialFlags[2] ? (settings ? settings->m_fStepHeight : 0.45f) - 0.02f : 0.0f;
}

// Flag_AltWalkableLimit comes from the surface flags copied into m_uFlags, so the limit follows
// the surface last landed on. ProbeGround and ResetToGround zero those flags, which brings back
// the normal limit.
f32 qCTkEntityCpntCharacterPhysic::GetWalkableCosine() const
{
    const auto* settings = GetPhysicSettings();
    const bool alt = (m_uFlags & Flag_AltWalkableLimit) != 0;
    const f32 limit = settings ? (alt ? settings->m_fMaxGroundSlopeAngle : settings->m_fMaxSlopeAngle)
                               : (alt ? 1.3962634f : 1.0471976f);
    return std::cos(limit);
}

// The flags can veto the ground whatever its slope; the normal is tested after them.
bool qCTkEntityCpntCharacterPhysic::IsOnWalkableGround() const
{
    return m_oGround.m_bFound && !(m_uFlags & (Flag_Unwalkable | Flag_NotWalkable)) &&
           m_oGround.m_v3Normal.m_fY >= GetWalkableCosine();
}

bool qCTkEntityCpntCharacterPhysic::WasOnWalkableGround() const
{
    return m_oPreviousGround.m_bFound && !(m_uFlags & Flag_Unwalkable) &&
           m_oPreviousGround.m_v3Normal.m_fY >= GetWalkableCosine();
}

bool qCTkEntityCpntCharacterPhysic::IsOnTooSteepSlope() const
{
    if (!m_oGround.m_bFound || HasSlideExemption())
        return false;
    const f32 y = m_oGround.m_v3Normal.m_fY;
    // Exactly level ground leaves here, before the flag test, so Flag_Unwalkable on a level floor
    // does not count as a slope.
    if (y == 1.0f)
        return false;
    return (m_uFlags & Flag_Unwalkable) != 0 || y < GetWalkableCosine();
}

// 1 - ny * ny is the squared sine of the slope, so a fall keeps more of its speed on a steeper
// face. With ny = 0.5 a speed of -4 becomes -3; on level ground it becomes 0. When no slide has
// ended, a downward speed is dropped and an upward one is kept.
void qCTkEntityCpntCharacterPhysic::SetVerticalSpeedAfterSlide(f32 x)
{
    const f32 ny = m_oGround.m_v3Normal.m_fY;
    m_fVerticalSpeed = (m_bSlideEnded && x < 0.0f) ? (1.0f - ny * ny) * x : std::max(x, 0.0f);
}

// The samples form a ring and are not in time order, which does not matter for a mean. With no
// samples the result is zero and the division is avoided.
qCVec3 qCTkEntityCpntCharacterPhysic::GetAverageVelocity() const
{
    qCVec3 sum(0.0f, 0.0f, 0.0f);
    const u32 count = m_vVelocitySamples.GetCount();
    if (!count)
        return sum;
    for (u32 i = 0; i < count; ++i)
        sum = sum + m_vVelocitySamples[i];
    return sum * (1.0f / static_cast<f32>(count));
}

// Fills the buffer first, then overwrites the oldest entry. The index never runs ahead of the
// count, so an append lands exactly at the index; whoever clears the samples must therefore reset
// the index too, as ResetToGround does.
void qCTkEntityCpntCharacterPhysic::AddVelocitySample(const qCVec3& velocity)
{
    if (m_uHistoryIndex >= kHistoryCapacity)
        m_uHistoryIndex = 0;
    if (m_uHistoryIndex < m_vVelocitySamples.GetCount())
        m_vVelocitySamples[m_uHistoryIndex] = velocity;
    else
        m_vVelocitySamples.Append(velocity);
    ++m_uHistoryIndex;
}

// Stores the request and counts it. The physics world is not queried here.
void qCTkEntityCpntCharacterPhysic::Sweep(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to)
{
    ++m_uSweepCount;
    m_v3LastSweepFrom = from;
    m_v3LastSweepTo = to;
    m_oLastSweepFilter = filter;
}

// True means that a sweep was recorded, not that something was hit. The mode must be Sweep, and
// the move must be at least 0.00001 long, since 1e-10 is compared with the squared length.
bool qCTkEntityCpntCharacterPhysic::SweepMove(const qCVec3& from, const qCVec3& to)
{
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    if (!IsActive() || !settings || settings->m_eMode != qETkCharacterPhysicMode::Sweep)
        return false;
    const qCVec3 move = to - from;
    if (move.Dot(move) < 1e-10f)
        return false;
    // The filter is copied, so that clearing the bit does not alter the shared settings.
    qCPhysicFilter filter = settings->m_oPhysicFilter;
    filter.m_uMask &= ~kSweepClearedFilterBit;
    Sweep(filter, from, to);
    return true;
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntCharacterPhysic::qCTkEntityCpntCharacterPhysic(const qCTkEntityCpntCharacterPhysic& other)
    : qIEntityCpnt(other), m_abInitialFlags{other.m_abInitialFlags[0], other.m_abInitialFlags[1],
                                            other.m_abInitialFlags[2], other.m_abInitialFlags[3]}
{
}

// The volume is picked on this entity by the settings' picker. The static cast relies on
// PickOfType being asked for that very class. A null result is handled later: SweepShape reports
// no hit and MoveSweep returns at once.
void qCTkEntityCpntCharacterPhysic::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    if (!settings || !m_pEntity)
        return;
    m_pCollisionVolume = static_cast<qCEntityCpntCollisionVolume*>(
        settings->m_oCollisionVolumePicker.PickOfType(m_pEntity, qCEntityCpntCollisionVolume::s_pMetaClass));
    m_fGravity = settings->m_fGravity;
}

void qCTkEntityCpntCharacterPhysic::UnresolveLinks()
{
    m_pCollisionVolume = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntCharacterPhysic::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // Has to come before the assignments below: ResetToGround calls ClearWallKeepDistance, which
    // would put m_fKeepDistance back from 1.0 to 0.05.
    ResetToGround(false);
    if (const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings())
        m_fGravity = settings->m_fGravity;
    SetMovementSwitches(true);
    m_bCeilingSlide = true;
    m_bSlopeSlide = true;
    m_bKeepDistance = false;
    m_fKeepDistance = 1.0f;
    m_bKeepSecondPass = false;
    m_fKeepSecondDistance = 0.05f;
    m_fLastGroundHeight = m_pEntity ? m_pEntity->GetPosition().m_fY : 0.0f;
}

// Both registration and removal compute the priority from the current mode, so the mode must stay
// the same while the component is active for the two values to match.
i32 qCTkEntityCpntCharacterPhysic::GetPhasePriority() const
{
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    return settings && settings->m_eMode == qETkCharacterPhysicMode::Sweep ? 96 : 94;
}

// What is connected here is undone in OnDeactivate; a listener added to one needs its counterpart
// in the other. ResetToGround gives the first step a valid start position and ground distance.
void qCTkEntityCpntCharacterPhysic::OnActivate()
{
    RegisterPostUpdate(GetPhasePriority());
    ResetToGround(false);
    if (m_pEntity)
    {
        m_pEntity->m_oNamedEventListeners.ConnectMember<&qCTkEntityCpntCharacterPhysic::_OnNamedEvent>(this);
        m_pEntity->m_vTeleportListeners.Append(qCEntity::EntityListener::FromMember<&qCTkEntityCpntCharacterPhysic::_OnTeleported>(this));
    }
}

void qCTkEntityCpntCharacterPhysic::OnDeactivate()
{
    UnregisterPostUpdate(GetPhasePriority());
    if (m_pEntity)
    {
        m_pEntity->m_oNamedEventListeners.RemoveMember<&qCTkEntityCpntCharacterPhysic::_OnNamedEvent>(this);
        RemoveFirstDelegate(m_pEntity->m_vTeleportListeners,
                            qCEntity::EntityListener::FromMember<&qCTkEntityCpntCharacterPhysic::_OnTeleported>(this));
    }
}

// Without the reset the next step would take the whole teleport for a move and collide along it
// from the old place. Passing true keeps the contact times that m_oGround already holds.
void qCTkEntityCpntCharacterPhysic::_OnTeleported(qCEntity*)
{
    ResetToGround(true);
}

void qCTkEntityCpntCharacterPhysic::PostUpdate(const qSTime& time)
{
    Step(nullptr, time.m_fElapsed, SceneTime(time.m_fTotal));
}

// The host's clock is preferred over the time handed in. ResetToGround passes no fallback, since
// it can run outside an update.
f32 qCTkEntityCpntCharacterPhysic::SceneTime(f32 fallback) const
{
    return m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : fallback;
}

// The base class answers first. The ids handled here are consecutive, and the distance from
// kIsOnGroundValueId is the index into m_avValueListeners, so a new id must extend both the range
// and the array.
qCEntityValueListeners* qCTkEntityCpntCharacterPhysic::GetValueListeners(u32 valueId)
{
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    if (valueId >= kIsOnGroundValueId && valueId <= kHeightAboveGroundValueId)
        return &m_avValueListeners[valueId - kIsOnGroundValueId];
    return nullptr;
}

void qCTkEntityCpntCharacterPhysic::Publish(qCEntityValueListeners& listeners, const qCEntityValueUnion& value)
{
    PublishEntityValue(listeners, qCEntityValueUnionArg(value));
}

void qCTkEntityCpntCharacterPhysic::SetMovementSwitches(bool on)
{
    for (bool& s : m_abInitialFlags)
        s = on;
}

// A surface with the ground bit is accepted whatever its slope or wall bit. With a normal Y of
// 0.1, IsTooSteep is true even at 80 degrees, yet Walkable returns true if that bit is set. Use
// IsTooSteep when the slope itself matters.
bool qCTkEntityCpntCharacterPhysic::Walkable(u64 flags, const qCVec3& normal) const
{
    return !IsTooSteep(flags, normal) || (flags & (u64(1) << kGroundSurfaceBit)) != 0;
}

// The wall bit decides before any angle is looked at. Otherwise the ground bit selects the wider
// limit: without settings, a normal Y of 0.4 is too steep for a plain surface (below 0.5) and fine
// for a ground one (above 0.174).
bool qCTkEntityCpntCharacterPhysic::IsTooSteep(u64 flags, const qCVec3& normal) const
{
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    if (flags & (u64(1) << kWallSurfaceBit))
        return true;
    const bool ground = (flags & (u64(1) << kGroundSurfaceBit)) != 0;
    const f32 angle = settings ? (ground ? settings->m_fMaxGroundSlopeAngle : settings->m_fMaxSlopeAngle)
                               : (ground ? 1.3962634f : 1.0471976f);
    return normal.m_fY < std::cos(angle);
}

// Used on landing after a slide over steep ground. A fall is reduced by the squared sine of the
// slope: at a normal Y of 0.6, a speed of -10 becomes -6.4. With slope sliding off, the fall stops
// and an upward speed is kept.
void qCTkEntityCpntCharacterPhysic::SetVerticalSpeed(f32 speed, const qCVec3& groundNormal)
{
    m_fVerticalSpeed = (m_bSlopeSlide && speed < 0.0f) ? (1.0f - groundNormal.m_fY * groundNormal.m_fY) * speed
                                                        : std::max(0.0f, speed);
}

// Downward speeds are negative, so the larger value is the slower fall: without settings, -80 is
// cut to -54.17. An upward speed is not limited.
void qCTkEntityCpntCharacterPhysic::SetVerticalSpeedClamped(const qCVec3& velocity)
{
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    m_fVerticalSpeed = std::max(velocity.m_fY, settings ? settings->m_fMaxFallSpeed : -54.17f);
}

// The speed is updated and limited first, and the returned displacement uses the new value. From
// rest, -10 over 0.1 gives a speed of -1 and a displacement of -0.1.
f32 qCTkEntityCpntCharacterPhysic::IntegrateGravity(f32 acceleration, f32 dt)
{
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    m_fVerticalSpeed = std::max(m_fVerticalSpeed + acceleration * dt, settings ? settings->m_fMaxFallSpeed : -54.17f);
    return m_fVerticalSpeed * dt;
}

// Velocities add up as vectors and decelerations as plain amounts, so overlapping impulses brake
// together. A lone impulse of speed 6 and duration 0.5 adds a deceleration of 12 and so runs out
// after 0.5.
void qCTkEntityCpntCharacterPhysic::AddImpulse(const qCVec3& direction, f32 speed, f32 duration)
{
    const qCVec3 dir = Direction(direction);
    // Zero is rejected because the speed is divided by the duration below; a value that is not
    // finite would stay in the accumulated velocity.
    if (dir.GetSquaredNorm() == 0.0f || duration == 0.0f || !std::isfinite(speed) || !std::isfinite(duration))
        return;
    m_v3ImpulseVelocity = m_v3ImpulseVelocity + dir * speed;
    m_fImpulseDeceleration += std::fabs(speed / duration);
    Publish(m_avValueListeners[kImpulseSpeedValueId - kIsOnGroundValueId], TkFloatValue(m_v3ImpulseVelocity.GetNorm()));
}

void qCTkEntityCpntCharacterPhysic::ClearImpulse()
{
    m_v3ImpulseVelocity = qCVec3(0.0f, 0.0f, 0.0f);
    m_fImpulseDeceleration = 0.0f;
}

// Written so that a NaN distance also falls to the minimum, because its comparison is false.
void qCTkEntityCpntCharacterPhysic::EnablePhysicRaycast(f32 firstDistance, bool extended, f32 secondDistance)
{
    m_bRaycastMode = true;
    m_fRaycastDistance = firstDistance > kMinRaycastDistance ? firstDistance : kMinRaycastDistance;
    m_bRaycastExtended = extended;
    m_fRaycastSecondDistance = secondDistance > kMinRaycastDistance ? secondDistance : kMinRaycastDistance;
}

void qCTkEntityCpntCharacterPhysic::DisablePhysicRaycast()
{
    m_bRaycastMode = false;
    m_fRaycastDistance = kMinRaycastDistance;
    m_bRaycastExtended = false;
    m_fRaycastSecondDistance = kMinRaycastDistance;
}

// ApplyImpulse subtracts this from the speed, so a negative value would speed the impulse up;
// hence the absolute value.
void qCTkEntityCpntCharacterPhysic::SetImpulseDeceleration(f32 value)
{
    m_fImpulseDeceleration = std::fabs(value);
}

// MoveRay applies the distances. They stay in force until ClearWallKeepDistance, which
// ResetToGround also calls, so a teleport ends them. The floor of 0.05 matches the gap that
// MoveRay leaves before a hit.
void qCTkEntityCpntCharacterPhysic::SetWallKeepDistance(f32 distance, bool secondPass, f32 secondDistance)
{
    m_bKeepDistance = true;
    m_fKeepDistance = distance > 0.05f ? distance : 0.05f;
    m_bKeepSecondPass = secondPass;
    m_fKeepSecondDistance = secondDistance > 0.05f ? secondDistance : 0.05f;
}

void qCTkEntityCpntCharacterPhysic::ClearWallKeepDistance()
{
    m_bKeepDistance = false;
    m_fKeepDistance = 0.05f;
    m_fKeepSecondDistance = 0.05f;
    m_bKeepSecondPass = false;
}

bool qCTkEntityCpntCharacterPhysic::IsGroundInRange() const
{
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    return (settings ? settings->m_fGroundDetectionDistance : 200.0f) > m_fGroundDistance;
}

// Names are compared by content and an unknown event is ignored. Turning gravity off also makes
// the next Step zero the vertical speed, so turning it on again starts a fall from rest.
void qCTkEntityCpntCharacterPhysic::_OnNamedEvent(const qCGameNamedEvent& event)
{
    static const struct
    {
        const char* m_pName;
        ESwitch m_eSwitch;
        bool m_bOn;
    } kEvents[] = {
        {"CPNT_CHARACTER_PHYSIC_DEACTIVATE_GRAVITY", Switch_Gravity, false},
        {"CPNT_CHARACTER_PHYSIC_ACTIVATE_GRAVITY", Switch_Gravity, true},
        {"CPNT_CHARACTER_PHYSIC_DEACTIVATE_STEP_DOWN", Switch_StepDown, false},
        {"CPNT_CHARACTER_PHYSIC_ACTIVATE_STEP_DOWN", Switch_StepDown, true},
        {"CPNT_CHARACTER_PHYSIC_DEACTIVATE_MOVE_ALONG_SLOPE", Switch_MoveAlongSlope, false},
        {"CPNT_CHARACTER_PHYSIC_ACTIVATE_MOVE_ALONG_SLOPE", Switch_MoveAlongSlope, true},
    };
    for (const auto& e : kEvents)
        if (qCTStringRef<qChar>(event.GetName()) == qCTStringRef<qChar>(e.m_pName))
        {
            SetSwitch(e.m_eSwitch, e.m_bOn);
            return;
        }
}

qIPhysicWorld* qCTkEntityCpntCharacterPhysic::GetWorld() const
{
    return m_pEntity && m_pEntity->GetScene() ? m_pEntity->GetScene()->GetPhysicWorld() : nullptr;
}

// A position that is not finite leaves the entity where it is. Callers in the movers read the
// position back from the entity instead of assuming that the one they passed was taken.
void qCTkEntityCpntCharacterPhysic::MoveEntity(const qCVec3& position)
{
    if (m_pEntity && Finite(position))
        m_pEntity->SetPosition(position, "");
}

qCTkEntityCpntCharacterPhysic::SHit qCTkEntityCpntCharacterPhysic::RayCast(const qCPhysicFilter& filter,
                                                                            const qCVec3& from, const qCVec3& to) const
{
    SHit result;
    qIPhysicWorld* world = GetWorld();
    if (!world)
        return result;
    // With from and to closer than about 0.0017 this is zero, and the back-off below then has no
    // effect on the start.
    const qCVec3 dir = Direction(to - from);
    // Start a little behind from, so that a surface right at it is still met; a hit behind from
    // retries with a shorter back-off.
    for (f32 back = 0.1f;; back = std::max(0.0f, back - 0.05f))
    {
        const qCVec3 start = from - dir * back;
        qCVec3 point, normal;
        qIPhysicObject* object = nullptr;
        if (!world->RayCastClosest(filter, start, to, &point, &normal, &object))
            return result;
        // Accepts a hit at or beyond from. If a surface lies 0.06 behind it, the first start at
        // 0.1 meets it after 0.04, which is rejected; the second start, at 0.05, is already past
        // it. The last try uses no back-off and accepts what it finds, so the loop ends after
        // three casts at most.
        if (back <= 0.0f || point.GetSquaredDistance(start) >= back * back)
        {
            result.m_bHit = true;
            result.m_v3Point = point;
            result.m_v3Normal = normal;
            result.m_pObject = object;
            return result;
        }
    }
}

// from and to are entity positions, and so is the point returned: where the entity stands when its
// volume touches. The touched spot itself goes to contact, which is written on a hit and left
// alone otherwise.
qCTkEntityCpntCharacterPhysic::SHit qCTkEntityCpntCharacterPhysic::SweepShape(const qCPhysicFilter& filter,
                                                                               const qCVec3& from, const qCVec3& to,
                                                                               qCVec3& contact) const
{
    SHit result;
    // Without a hit the point is the full destination, so callers can use it either way.
    result.m_v3Point = to;
    qIPhysicWorld* world = GetWorld();
    qIRigidObject* shape = m_pCollisionVolume ? m_pCollisionVolume->GetPhysicObject() : nullptr;
    if (!world || !shape || !m_pEntity)
        return result;
    const qCMatrix4 pose = m_pCollisionVolume->GetVolumeMatrix();
    // The volume need not be centred on the entity. Adding this offset to both ends sweeps the
    // volume while the caller keeps thinking in entity positions.
    const qCVec3 offset = qCVec3(pose.m_af[3][0], pose.m_af[3][1], pose.m_af[3][2]) - m_pEntity->GetPosition();
    f32 fraction = 1.0f;
    qCVec3 normal, point;
    qIPhysicObject* object = nullptr;
    if (!world->SweepObjectClosest(filter, shape, Translated(pose, from + offset), Translated(pose, to + offset),
                                   &fraction, &normal, &object, &point) ||
        fraction == 3.4028235e38f)
        return result;
    result.m_bHit = true;
    // The clamp keeps the point between from and to. From X = 0 to X = 2, a fraction of 0.25 gives
    // X = 0.5.
    result.m_fFraction = std::clamp(fraction, 0.0f, 1.0f);
    result.m_v3Point = from + (to - from) * result.m_fFraction;
    result.m_v3Normal = Direction(normal);
    // Later code divides surfaces by their normal's rise, so a contact without a usable normal
    // counts as level ground.
    if (result.m_v3Normal.GetSquaredNorm() == 0.0f)
        result.m_v3Normal = qCVec3(0.0f, 1.0f, 0.0f);
    result.m_pObject = object;
    contact = point;
    return result;
}

qCVec3 qCTkEntityCpntCharacterPhysic::RefineNormal(const qCPhysicFilter& filter, const SHit& hit, const qCVec3& from,
                                                   const qCVec3& to, const qCVec3 contact, const qCVec3& lateral,
                                                   qCVec3* rayPoint) const
{
    // The sweep's own normal is returned when there was no hit, when the sweep has no length, or
    // when the ray below finds nothing. The result is thus a correction where one is available,
    // not a second test for contact.
    const qCVec3 dir = Direction(to - from);
    if (!hit.m_bHit || dir.GetSquaredNorm() == 0.0f)
        return hit.m_v3Normal;
    // A ray through the contact tells the face that was met from the rounded normal of an edge.
    const qCVec3 shift = lateral * 0.0001f;
    qIPhysicWorld* world = GetWorld();
    qCVec3 normal, point;
    if (world && world->RayCastClosest(filter, contact - dir * 0.03f + shift, contact + dir * 0.1f + shift, &point,
                                       &normal, nullptr) &&
        Direction(normal).GetSquaredNorm() > 0.0f)
    {
        // rayPoint is written only when the ray met a face; the caller's value stands otherwise.
        if (rayPoint)
            *rayPoint = point;
        return Direction(normal);
    }
    return hit.m_v3Normal;
}

// total is the scene time, and despite their names m_fHeight and m_fFirstHeight receive it: the
// latest moment of contact and the first one of the current contact. The first is set while
// m_bFound is still false, so that test must precede the assignment of m_bFound.
void qCTkEntityCpntCharacterPhysic::SetGroundContact(f32 total, const qCVec3& normal, qIPhysicObject* collider,
                                                     bool steep)
{
    m_oGround.m_fHeight = total;
    if (!m_oGround.m_bFound)
        m_oGround.m_fFirstHeight = total;
    m_oGround.m_bFound = true;
    m_oGround.m_fDistance = 0.0f;
    m_fGroundDistance = 0.0f;
    m_oGround.m_v3Normal = normal;
    m_oGround.m_oFilter = collider ? collider->GetFilter() : qCPhysicFilter(-1, 0, 0);
    m_oGround.m_uUserFlags = FlagsOf(collider);
    m_uFlags = u32(m_oGround.m_uUserFlags);
    m_oGround.m_abFlags[0] = steep;
    // Copied last, so that the second record matches the finished contact.
    m_oSecondGround = m_oGround;
}

// Called when the character is not standing on anything. It clears the contact but measures how
// far down the next surface is: from Y = 3 with a hit at 1.2, the distance is 1.8. Clearing
// m_bFound also makes the next landing stamp a new first contact time.
void qCTkEntityCpntCharacterPhysic::ProbeGround(f32 total, bool withVolume, const qCPhysicFilter& filter,
                                                const qCVec3& from)
{
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    const f32 reach = settings ? settings->m_fGroundDetectionDistance : 200.0f;
    const qCVec3 to = from - qCVec3(0.0f, reach, 0.0f);
    qCVec3 contact;
    const SHit hit = withVolume && m_pCollisionVolume ? SweepShape(filter, from, to, contact) : RayCast(filter, from, to);
    m_oGround.m_bFound = false;
    m_oGround.m_fDistance = hit.m_bHit ? from.m_fY - hit.m_v3Point.m_fY : kNoDistance;
    m_fGroundDistance = m_oGround.m_fDistance;
    m_oGround.m_v3Normal = hit.m_bHit ? hit.m_v3Normal : qCVec3(0.0f, 1.0f, 0.0f);
    m_oGround.m_oFilter = qCPhysicFilter(-1, 0, 0);
    m_oGround.m_uUserFlags = 0;
    m_uFlags = 0;
    m_oGround.m_abFlags[0] = false;
    // Has to follow the assignments above, because on a miss RecordGroundBelow copies
    // m_oGround.m_fDistance.
    RecordGroundBelow(total, hit);
}

// Keeps the surface underneath in m_oSecondGround while m_oGround says that there is no contact.
// The first time is stamped when a surface appears after none was found, the other time on each
// hit.
void qCTkEntityCpntCharacterPhysic::RecordGroundBelow(f32 total, const SHit& hit)
{
    if (hit.m_bHit)
    {
        if (!m_oSecondGround.m_bFound)
            m_oSecondGround.m_fFirstHeight = total;
        m_oSecondGround.m_bFound = true;
        m_oSecondGround.m_fHeight = total;
        m_oSecondGround.m_fDistance = 0.0f;
        m_oSecondGround.m_v3Normal = hit.m_v3Normal;
        m_oSecondGround.m_oFilter = hit.m_pObject ? hit.m_pObject->GetFilter() : qCPhysicFilter(-1, 0, 0);
        m_oSecondGround.m_uUserFlags = FlagsOf(hit.m_pObject);
    }
    else
    {
        m_oSecondGround.m_bFound = false;
        m_oSecondGround.m_fDistance = m_oGround.m_fDistance;
        m_oSecondGround.m_oFilter = qCPhysicFilter(-1, 0, 0);
    }
    m_oSecondGround.m_abFlags[0] = false;
}

// Starts afresh from the entity's present place, forgetting speed, impulse, contacts and velocity
// samples. It does not drop the character to the floor: it raises it by 0.02, the gap kept above
// ground, and measures the distance below with a ray.
void qCTkEntityCpntCharacterPhysic::ResetToGround(bool keepContactTime)
{
    m_fVerticalSpeed = 0.0f;
    ClearImpulse();
    if (m_pEntity)
    {
        m_v3LastPosition = m_pEntity->GetPosition() + qCVec3(0.0f, 0.02f, 0.0f);
        MoveEntity(m_v3LastPosition);
    }
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    const qCPhysicFilter filter = settings ? settings->m_oPhysicFilter : qCPhysicFilter(-1, 0, 0);
    const f32 reach = settings ? settings->m_fGroundDetectionDistance : 200.0f;
    const SHit hit = RayCast(filter, m_v3LastPosition, m_v3LastPosition - qCVec3(0.0f, reach, 0.0f));
    m_oGround.m_bFound = false;
    m_oGround.m_fDistance = hit.m_bHit ? m_v3LastPosition.m_fY - hit.m_v3Point.m_fY : kNoDistance;
    m_fGroundDistance = m_oGround.m_fDistance;
    m_oGround.m_v3Normal = hit.m_bHit ? hit.m_v3Normal : qCVec3(0.0f, 1.0f, 0.0f);
    m_oGround.m_oFilter = qCPhysicFilter(-1, 0, 0);
    m_oGround.m_uUserFlags = 0;
    m_uFlags = 0;
    for (bool& flag : m_oGround.m_abFlags)
        flag = false;
    // Both fields hold scene times, so this forgets when the ground was last touched.
    if (!keepContactTime)
        m_oGround.m_fHeight = m_oGround.m_fFirstHeight = 0.0f;
    // Both copies are taken with m_bFound false. RecordGroundBelow then sees a new surface and
    // stamps its first time with the present one.
    m_oPreviousGround = m_oGround;
    m_oSecondGround = m_oGround;
    RecordGroundBelow(SceneTime(), hit);
    m_oWall = qCEntityCpntPhysicWallInfo();
    m_oCeiling.Reset();
    ClearWallKeepDistance();
    m_vVelocitySamples.Clear();
    m_uHistoryIndex = 0;
}

// Moves the entity without any collision test. That works because Step calls it before the movers,
// which take the shifted position as part of the wanted move. At speed 6 and deceleration 12, a
// step of 0.1 moves it 0.6 and leaves a speed of 4.8.
void qCTkEntityCpntCharacterPhysic::ApplyImpulse(f32 dt)
{
    if (m_v3ImpulseVelocity.GetSquaredNorm() == 0.0f)
        return;
    if (m_v3ImpulseVelocity.GetSquaredNorm() > kSmall && m_pEntity)
    {
        MoveEntity(m_pEntity->GetPosition() + m_v3ImpulseVelocity * dt);
        const f32 speed = m_v3ImpulseVelocity.GetNorm() - dt * m_fImpulseDeceleration;
        if (speed > 0.0f)
        {
            m_v3ImpulseVelocity = Direction(m_v3ImpulseVelocity) * speed;
            return;
        }
    }
    // Reached when the impulse is used up or too small. The summed deceleration is cleared with
    // it, or it would brake the next impulse as well.
    ClearImpulse();
}

void qCTkEntityCpntCharacterPhysic::RecordCeiling(const qCVec3& normal, qIPhysicObject* collider)
{
    qCVec3 n = normal;
    if (std::fabs(n.GetSquaredNorm() - 1.0f) > kSmall)
        n = Direction(n);
    // A ceiling's normal points down; the negated test also turns away NaN. Once a flat ceiling is
    // recorded, later contacts of the same step do not replace it.
    if (!(n.m_fY < 0.0f) || m_oCeiling.m_oCurrent.m_bFlag)
        return;
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    m_oCeiling.m_oCurrent.m_bFound = true;
    m_oCeiling.m_oCurrent.m_v3Direction = n;
    m_oCeiling.m_oCurrent.m_oFilter = collider ? collider->GetFilter() : qCPhysicFilter(-1, 0, 0);
    // The flag marks a ceiling close to level. Without settings the limit is 30 degrees, a cosine
    // of about 0.866: a normal Y of -0.9 sets the flag, -0.5 does not.
    m_oCeiling.m_oCurrent.m_bFlag = n.m_fY <= -std::cos(settings ? settings->m_fCeilingFlatAngle : 0.5235988f);
}

void qCTkEntityCpntCharacterPhysic::RecordWall(const qCVec3& point, const qCVec3& normal, const qCVec3& direction,
                                               qIPhysicObject* collider)
{
    // The first wall of a step is kept. Step clears the record before moving, so later slide
    // passes do not overwrite the wall that was met first.
    if (m_oWall.m_bFound)
        return;
    m_oWall.m_bFound = true;
    m_oWall.m_v3Point = point;
    m_oWall.m_v3Normal = normal;
    m_oWall.m_v3Direction = direction;
    m_oWall.m_oFilter = collider ? collider->GetFilter() : qCPhysicFilter(-1, 0, 0);
}

void qCTkEntityCpntCharacterPhysic::Step(const qCPhysicFilter* filterOverride, f32 dt, f32 total)
{
    const qCTkEntityCpntCharacterPhysicSettings* settings = GetPhysicSettings();
    // m_bMoving stops a nested call: moving the entity or publishing values can run other code
    // before this step is finished.
    if (!settings || !m_pEntity || m_bMoving)
        return;
    m_bMoving = true;
    m_fLastStepTime = dt;
    const qCPhysicFilter filter = filterOverride ? *filterOverride : settings->m_oPhysicFilter;
    // Taken before the movers change m_oGround; MoveSweep compares against it when it comes down
    // from steep ground.
    m_oPreviousGround = m_oGround;
    const qCVec3 stepStart = m_v3LastPosition;
    f32 dy = 0.0f;
    if (GetSwitch(Switch_Gravity))
    {
        // The speed is updated before the displacement is taken from it, and the fall limit is a
        // negative number, hence max.
        m_fVerticalSpeed = std::max(m_fVerticalSpeed + m_fGravity * dt, settings->m_fMaxFallSpeed);
        dy = m_fVerticalSpeed * dt;
    }
    else
        m_fVerticalSpeed = 0.0f;
    const f32 snap = GetSwitch(Switch_StepDown) ? settings->m_fStepDownDistance : 0.0f;
    // Flag 1 means that a step was climbed in this step, flag 2 that one was climbed in the step
    // before. While either is set, the sweep does not follow the ground's plane and does not slide
    // off edges. The shift must come before the movers, which set flag 1.
    m_oGround.m_abFlags[2] = m_oGround.m_abFlags[1];
    m_oGround.m_abFlags[1] = false;
    m_oWall = qCEntityCpntPhysicWallInfo();
    m_oCeiling.Reset();
    // Comes before the movers so that collisions also limit the impulse.
    ApplyImpulse(dt);
    if (settings->m_eMode == qETkCharacterPhysicMode::Ray)
        MoveRay(filter, dy, snap, total);
    else if (settings->m_eMode == qETkCharacterPhysicMode::Sweep)
        MoveSweep(filter, dy, snap, total);
    // Measured from the previous resolved position to the new one, so the sample is the movement
    // achieved and not the one asked for. A zero time step would divide by zero and adds no
    // sample.
    if (dt != 0.0f)
        AddVelocitySample((m_pEntity->GetPosition() - stepStart) * (1.0f / dt));

    Publish(m_avValueListeners[kIsGroundInRangeValueId - kIsOnGroundValueId], TkBoolValue(IsGroundInRange()));
    Publish(m_avValueListeners[0], TkBoolValue(m_oGround.m_bFound));
    const f32 y = m_pEntity->GetPosition().m_fY;
    // Updated before the height is published, so the height is 0 on the ground. After leaving the
    // ground at Y = 2, a character at Y = 3.5 publishes 1.5, whatever lies below it.
    if (m_oGround.m_bFound)
        m_fLastGroundHeight = y;
    Publish(m_avValueListeners[kHeightAboveGroundValueId - kIsOnGroundValueId], TkFloatValue(y - m_fLastGroundHeight));
    // Out of detection range no distance or point is sent, so listeners keep what they last heard;
    // the in-range value published above tells them whether it still holds.
    if (m_fGroundDistance < settings->m_fGroundDetectionDistance)
    {
        Publish(m_avValueListeners[kGroundDistanceValueId - kIsOnGroundValueId], TkFloatValue(m_fGroundDistance));
        Publish(m_avValueListeners[kGroundPointValueId - kIsOnGroundValueId],
                qCEntityValueUnion(m_pEntity->GetPosition() - qCVec3(0.0f, m_fGroundDistance, 0.0f)));
    }
    Publish(m_avValueListeners[kImpulseSpeedValueId - kIsOnGroundValueId], TkFloatValue(m_v3ImpulseVelocity.GetNorm()));
    m_bMoving = false;
}

// Resolves the move with single rays: first the optional distance to walls, then a vertical ray
// for the floor, then, if no floor is found, a ray along the move. It does not need the collision
// volume.
void qCTkEntityCpntCharacterPhysic::MoveRay(const qCPhysicFilter& filter, f32 dy, f32 snap, f32 total)
{
    const qCTkEntityCpntCharacterPhysicSettings& settings = *GetPhysicSettings();
    qCVec3 target = m_pEntity->GetPosition();
    const f32 stepRise = GetGroundOffset();
    const qCVec3 lift(0.0f, settings.m_fProbeHeight, 0.0f);
    bool keptDistance = false;
    const qCVec3 move = Horizontal(target - m_v3LastPosition);
    if (m_bKeepDistance && move.GetSquaredNorm() >= 1e-10f)
    {
        const qCVec3 dir = Direction(move) * m_fKeepDistance;
        const qCVec3 up(0.0f, stepRise + 0.001f, 0.0f);
        const qCVec3 from = m_v3LastPosition + up;
        // Cast above step height, so that a low step does not count as a wall, and past the target
        // by the keep distance, so that a wall is noticed before the character is too close.
        const SHit hit = RayCast(filter, from, target + dir + up);
        if (hit.m_bHit)
        {
            const f32 back = m_fKeepDistance + 0.05f;
            // With a keep distance of 1 and a wall 3 away, the character is held at 1.95 from the
            // ray's start. If the wall is nearer than the distance plus 0.05, the result is the
            // start itself.
            qCVec3 result = PullBack(from, hit.m_v3Point, back);
            if (m_bKeepSecondPass && back < m_fKeepSecondDistance)
            {
                // Start just in front of the wall and look back over the second distance. An
                // obstacle on that side stops the character 0.05 short of it; otherwise the full
                // second distance is used.
                const qCVec3 p = PullBack(from, hit.m_v3Point, 0.05f);
                const qCVec3 end = p - Direction(hit.m_v3Point - from) * m_fKeepSecondDistance;
                const SHit second = RayCast(filter, p, end);
                result = second.m_bHit ? PullBack(p, second.m_v3Point, 0.05f) : end;
            }
            // The wall rays ran at a raised height, so the result is brought down again, stopping
            // 0.02 above a floor met on the way.
            const SHit down = RayCast(filter, result, result - up);
            target = down.m_bHit ? PullBack(result, down.m_v3Point, 0.02f) : result - up;
            keptDistance = true;
        }
    }
    const qCVec3 top = target + lift;
    // Reaches as far as the greater of the fall and the step-down distance. The extra 0.0201
    // covers the 0.02 gap above the floor, so a character standing still still finds its ground.
    const qCVec3 bottom(target.m_fX, target.m_fY + std::min(-snap, dy) - 0.0201f, target.m_fZ);
    const SHit hit = RayCast(filter, top, bottom);
    qCVec3 result = target;
    bool landing = false;
    SHit landed = hit;
    if (hit.m_bHit)
    {
        // Distances run down from the top of the ray, so probe height is the level of the feet.
        // With probe height 1 and a rise of 0.43, a hit at 0.7 is 0.3 above the feet and is taken
        // if its slope allows; a hit at 0.4 would be a rise of 0.6, and the character goes back to
        // its last position.
        const f32 below = top.m_fY - hit.m_v3Point.m_fY;
        if (below >= settings.m_fProbeHeight)
            landing = true;
        else if (below >= settings.m_fProbeHeight - stepRise && hit.m_v3Normal.m_fY >= std::cos(settings.m_fMaxSlopeAngle))
            landing = true;
        else
            result = m_v3LastPosition;
    }
    else
    {
        // The vertical ray looks at the destination alone. This one catches a surface crossed on
        // the way there, which would otherwise be passed through.
        const SHit across = RayCast(filter, m_v3LastPosition, target);
        if (across.m_bHit)
        {
            landed = across;
            landed.m_v3Point = PullBack(m_v3LastPosition, across.m_v3Point, 0.05f);
            landing = true;
        }
        else
        {
            result = target + qCVec3(0.0f, dy, 0.0f);
            ProbeGround(total, false, filter, target);
        }
    }
    if (landing)
    {
        SetGroundContact(total, landed.m_v3Normal, landed.m_pObject, false);
        result = landed.m_v3Point + qCVec3(0.0f, 0.02f, 0.0f);
        // Landing ends a fall but leaves an upward speed alone.
        m_fVerticalSpeed = std::max(0.0f, m_fVerticalSpeed);
    }
    MoveEntity(result);
    m_v3LastPosition = m_pEntity->GetPosition();
    // Otherwise the rest of the impulse would go on pushing against the wall distance in the
    // following steps.
    if (keptDistance)
        ClearImpulse();
}

// The values shared by the helpers of one pass. MoveSweep builds a new one for each pass, because
// m_v3Last moves on. The filter is held by reference, so a context must not outlive the call that
// made it.
struct qCTkEntityCpntCharacterPhysic::SSweepContext
{
    const qCPhysicFilter& m_oFilter;
    qCVec3 m_v3Last;
    qCVec3 m_v3Move; // the step's horizontal move
    f32 m_fStepRise;
    f32 m_fSnap;
    f32 m_fDy;
    // Measured from where the pass began. Anything lower than that also counts as within the step.
    bool WithinStep(const qCVec3& contact) const { return contact.m_fY - m_v3Last.m_fY <= m_fStepRise; }
};

// Tells whether the character may come down from a raised position. Nothing below is acceptable
// too: it then simply falls. normal is written on a hit only, so the caller's value must be set
// beforehand.
bool qCTkEntityCpntCharacterPhysic::CheckLanding(const SSweepContext& c, const qCVec3& from, const qCVec3& to,
                                                 const qCVec3& moveDir, qCVec3& normal) const
{
    qCVec3 contact;
    SHit hit = SweepShape(c.m_oFilter, from, to, contact);
    if (!hit.m_bHit)
        return true;
    // The face below, looked at from a little behind along the move.
    const qCVec3 behind = from - Direction(moveDir) * (0.2f * (to - from).GetNorm());
    // The ray's point is the top itself: the sweep's contact lies up to the shape's margin lower,
    // which let a step a little too high pass.
    hit.m_v3Normal =
        RefineNormal(c.m_oFilter, hit, behind, to, contact, Direction(Horizontal(to - c.m_v3Last)), &contact);
    normal = hit.m_v3Normal;
    const u64 flags = FlagsOf(hit.m_pObject);
    // A top at least 0.02 below the start is a descent and needs no slope test. Higher ones must
    // be within the step and walkable.
    if (contact.m_fY <= c.m_v3Last.m_fY - 0.02f || (c.WithinStep(contact) && Walkable(flags, normal)))
        return true;
    // An unwalkable face still passes if it does not lean against the move, as when going over a
    // crest and down the far side.
    return Horizontal(moveDir).Dot(Horizontal(normal)) >= 0.0f && c.WithinStep(contact);
}

bool qCTkEntityCpntCharacterPhysic::ProbeStepAhead(const SSweepContext& c, const qCVec3& start, const qCVec3& end,
                                                   const qCVec3& landingNormal, f32 raise) const
{
    const qCTkEntityCpntCharacterPhysicSettings& settings = *GetPhysicSettings();
    const qCVec3 dir = Direction(Horizontal(end - start));
    // Only a surface met head-on hides a step top further on.
    if (!(dir.Dot(Horizontal(landingNormal)) < -std::cos(1.3962634f)))
        return false;
    // A non-positive decrement would never end the probes.
    const f32 decrement = std::max(settings.m_fStepProbeDecrement, 0.05f);
    // Tries the longest reach first. A distance of 1.0 with a decrement of 0.4 probes at 1.0, 0.6
    // and 0.2.
    for (f32 distance = settings.m_fStepProbeDistance; distance > 0.0f; distance -= decrement)
    {
        const qCVec3 probed = start + dir * distance;
        qCVec3 contact;
        SHit hit = SweepShape(c.m_oFilter, start, probed, contact);
        if (hit.m_bHit)
        {
            hit.m_v3Normal = RefineNormal(c.m_oFilter, hit, start, probed, contact, dir * -1.0f);
            if (c.WithinStep(contact) && Walkable(FlagsOf(hit.m_pObject), hit.m_v3Normal))
                return true;
            // Blocked at this reach by something that cannot be stood on; a shorter one may still
            // find room.
            continue;
        }
        qCVec3 normal;
        // start was lifted by raise, so the same amount is added to the drop; the probe then
        // reaches as deep as one from the unraised height.
        const qCVec3 low(probed.m_fX, probed.m_fY + std::min(-c.m_fSnap, c.m_fDy) - (raise + 0.0201f), probed.m_fZ);
        if (CheckLanding(c, probed, low, dir, normal))
            return true;
    }
    return false;
}

// True means that the shape should slide off this contact, along the face given in slideNormal;
// false means that it may rest there. slideNormal is set on every path, even when the answer is
// false.
bool qCTkEntityCpntCharacterPhysic::SampleEdge(const SSweepContext& c, const qCVec3& reached, const qCVec3& normal,
                                               u64 flags, const qCVec3& contact, qCVec3& slideNormal) const
{
    slideNormal = normal;
    if (!c.WithinStep(contact))
        return true;
    // Just after a climb the shape hangs over the step's edge; sliding now would push it back
    // down.
    if (m_oGround.m_abFlags[1] || m_oGround.m_abFlags[2])
        return false;
    const bool ground = (flags & (u64(1) << kGroundSurfaceBit)) != 0;
    const f32 cos80 = std::cos(GetPhysicSettings()->m_fMaxGroundSlopeAngle);
    const f32 cos60 = std::cos(GetPhysicSettings()->m_fMaxSlopeAngle);
    // Contacts that are plainly walls, or ground beyond its own limit, need no further sampling.
    if (normal.m_fY <= kWallNormalY || (ground && normal.m_fY < cos80))
        return true;
    if (contact.m_fY - reached.m_fY <= GetPhysicSettings()->m_fEdgeProbeMinHeight)
        return false;
    // Four rays around the contact, each slanted 10 degrees outwards, tell an edge from a face
    // and find the lowest face that the shape leans on.
    const qCVec3 up(0.0f, 1.0f, 0.0f);
    qCVec3 a, b;
    // The reference axis is changed for a nearly vertical normal, because two parallel vectors do
    // not define a right and an up.
    ComputeRightUpAxes(normal, std::fabs(normal.m_fY) > 0.9999f ? qCVec3(0.0f, 0.0f, 1.0f) : up, a, b);
    const qCVec3 axes[4] = {a, a * -1.0f, b, b * -1.0f};
    constexpr f32 kTan10 = 0.17632698f, kCos10 = 0.98480775f;
    qCVec3 candidate = normal;
    qCVec3 sampled[4];
    u32 count = 0;
    bool edge = false;
    for (const qCVec3& axis : axes)
    {
        const qCVec3 sample = contact + axis * 0.1f;
        const qCVec3 start = sample + normal * 0.04f + axis * (kTan10 * 0.04f);
        const qCVec3 ray = Direction(sample - start);
        const SHit hit = RayCast(c.m_oFilter, start, sample + ray);
        if (!hit.m_bHit)
        {
            // A ray that meets nothing has gone past the end of the face.
            edge = true;
            continue;
        }
        const qCVec3 n = Direction(hit.m_v3Normal);
        // Prefers the steepest face that the ray meets from the front, which is the one the shape
        // would slide down.
        if (n.m_fY < candidate.m_fY && Horizontal(n).Dot(Horizontal(ray)) < 0.0f)
            candidate = n;
        // Two samples whose normals differ by more than 10 degrees belong to different faces,
        // which also makes an edge. At most four samples are stored, one for each axis.
        for (u32 i = 0; i < count; ++i)
            edge = edge || sampled[i].Dot(n) < kCos10;
        sampled[count++] = n;
    }
    slideNormal = candidate;
    if (candidate.m_fY > 0.001f && candidate.m_fY >= (ground ? cos80 : cos60))
        return false;
    // On an edge whose face leans against the move, the shape stays put; sliding would carry a
    // character that is stepping onto the edge back again.
    return !(edge && Horizontal(candidate).Dot(c.m_v3Move) < 0.0f);
}

// Lets a falling shape slide down faces that cannot hold it, one face per round and six at most.
// from, to, hit and contact are updated in place, and the caller goes on from them. The return
// value says whether it slid; unsupported says that it ended free with nothing within step-down
// reach.
bool qCTkEntityCpntCharacterPhysic::ResolveSteepGround(const SSweepContext& c, qCVec3& from, qCVec3& to, SHit& hit,
                                                       qCVec3& contact, bool& unsupported) const
{
    unsupported = false;
    if (m_oGround.m_abFlags[1] || m_oGround.m_abFlags[2])
        return false;
    const qCVec3 up(0.0f, 1.0f, 0.0f);
    bool slid = false, free = false;
    for (int i = 0; i < 6; ++i)
    {
        qCVec3 n;
        if (!SampleEdge(c, hit.m_v3Point, hit.m_v3Normal, FlagsOf(hit.m_pObject), contact, n))
            break;
        slid = true;
        const f32 t = (to - hit.m_v3Point).GetNorm();
        // Starts slightly off the face, so that the next sweep does not begin in contact with it.
        from = hit.m_v3Point + n * 0.005f;
        qCVec3 rest = to - hit.m_v3Point;
        // Removes the part of the remaining fall that goes into the face, leaving a direction
        // along it.
        rest = rest - hit.m_v3Normal * rest.Dot(hit.m_v3Normal);
        // This direction runs level across the slope. Taking it out sends the slide straight
        // downhill instead of sideways.
        const qCVec3 level = Direction(n.Cross(up));
        if (level.GetSquaredNorm() > 0.0f)
        {
            const f32 length = rest.GetNorm();
            rest = Direction(rest - level * rest.Dot(level)) * length;
        }
        // The slide is at least as long as the fall that was left, so projecting onto the face
        // does not use it up.
        rest = Direction(rest) * std::max(rest.GetNorm(), t);
        to = from + rest;
        qCVec3 next;
        const SHit again = SweepShape(c.m_oFilter, from, to, next);
        if (!again.m_bHit)
        {
            hit.m_v3Point = to;
            free = true;
            break;
        }
        hit = again;
        contact = next;
    }
    if (free)
    {
        qCVec3 below;
        unsupported = !SweepShape(c.m_oFilter, to, to - up * c.m_fSnap, below).m_bHit;
    }
    return slid;
}

qCVec3 qCTkEntityCpntCharacterPhysic::ProjectMoveOnCeiling(const qCVec3& move, const qCVec3& n, f32 slideAngle)
{
    // Covers a move that does not rise and a ceiling close to level: just the part into the
    // surface is lost. A rise of 1 under a level ceiling, whose normal is (0, -1, 0), becomes 0.
    if (!(move.m_fY > 0.0f) || !(n.m_fY >= -std::cos(slideAngle)))
        return move - n * move.Dot(n);
    // Rising under a sloped ceiling: the rise follows its plane, the rest goes on level.
    const qCVec3 flat = Horizontal(move);
    const qCVec3 level = Horizontal(flat - n * flat.Dot(n));
    const qCVec3 rise(0.0f, move.m_fY, 0.0f);
    // The rise is turned along the ceiling but keeps its length, so the climb continues at the
    // same speed beside the level part.
    return level + Direction(rise - n * rise.Dot(n)) * move.m_fY;
}

// Moves the volume in passes. A pass sweeps the remaining wanted move and then either goes on,
// climbs a step or slides along a wall; a slide starts the next pass at once, otherwise the pass
// ends with the fall and landing. V is the distance still to go, dir its direction and dy the fall
// still to come, and all three carry over between passes.
void qCTkEntityCpntCharacterPhysic::MoveSweep(const qCPhysicFilter& filter, f32 dy, f32 snap, f32 total)
{
    if (!m_pCollisionVolume || !m_pCollisionVolume->GetPhysicObject())
        return;
    const qCTkEntityCpntCharacterPhysicSettings& settings = *GetPhysicSettings();
    // A step's rise counts from the floor, not from the 0.02 the character stands above it.
    const f32 stepRise =
        std::max(0.0f, GetGroundOffset() - (m_oGround.m_bFound && m_oGround.m_fDistance == 0.0f ? 0.02f : 0.0f));
    // A non-positive decrement would never end the step probes.
    const f32 decrement = std::max(settings.m_fStepProbeDecrement, 0.05f);
    qCVec3 last = m_v3LastPosition;
    const qCVec3 move = m_pEntity->GetPosition() - last;
    f32 V = move.GetNorm();
    qCVec3 dir = Direction(move);
    if (dir.GetSquaredNorm() == 0.0f)
        V = 0.0f;
    bool slid = false;
    // The first pass runs even without any movement, so that the ground is found again when
    // standing still. Six passes bound the work in corners where slides keep leading to new walls.
    for (u32 pass = 1; (std::fabs(dy) > 0.001f || V > 0.0f || pass == 1 || slid) && pass <= 6; ++pass)
    {
        const SSweepContext context{filter, last, Horizontal(move), stepRise, snap, dy};
        const bool pushOff = slid;
        slid = false;
        qCVec3 position = last;
        f32 S = 0.0f;
        if (V > 0.0f)
        {
            qCVec3 end = last + dir * V;
            // Follow the ground's plane, or lose what goes into a ceiling that is not flat.
            qCVec3 want = end - last;
            const bool stepped = m_oGround.m_abFlags[1] || m_oGround.m_abFlags[2];
            if (m_oGround.m_bFound)
            {
                // The wall bit is masked out here, so that the plane is judged by its slope alone.
                // Passes after the first follow it even with the switch off.
                if (!stepped && (GetSwitch(Switch_MoveAlongSlope) || pass > 1) &&
                    !IsTooSteep(m_oGround.m_uUserFlags & ~(u64(1) << kWallSurfaceBit), m_oGround.m_v3Normal))
                {
                    const qCVec3& n = m_oGround.m_v3Normal;
                    const qCVec3 vertical(0.0f, want.m_fY, 0.0f);
                    const qCVec3 flat = Horizontal(want);
                    const f32 length = flat.GetNorm();
                    // The projected direction is stretched to the flat length, so speed along a
                    // slope equals speed on the level. On a 45 degree slope, a flat move of 1
                    // covers 1 along the slope and about 0.71 horizontally.
                    const qCVec3 projected = Direction(flat - n * flat.Dot(n)) * length;
                    want = vertical + projected;
                }
            }
            else
            {
                const qCEntityCpntPhysicCeilingInfo::qSHit& ceiling =
                    m_oCeiling.m_oCurrent.m_bFound ? m_oCeiling.m_oCurrent : m_oCeiling.m_oPrevious;
                if (ceiling.m_bFound && !m_oCeiling.m_oCurrent.m_bFlag && !m_oCeiling.m_oPrevious.m_bFlag &&
                    (m_bCeilingSlide || pass > 1))
                    want = ProjectMoveOnCeiling(want, ceiling.m_v3Direction, settings.m_fCeilingSlideAngle);
            }
            end = last + want;
            qCVec3 contact;
            SHit hit = SweepShape(filter, last, end, contact);
            const qCVec3 moveH = Direction(Horizontal(end - last));
            // Kept before refinement, because the slide below needs the side from which the shape
            // met the wall.
            const qCVec3 sweepNormal = hit.m_v3Normal;
            hit.m_v3Normal = RefineNormal(filter, hit, last, end, contact, moveH * -1.0f);
            if (!hit.m_bHit)
                position = end;
            else
            {
                RecordCeiling(hit.m_v3Normal, hit.m_pObject);
                const u64 flags = FlagsOf(hit.m_pObject);
                const bool withinStep = contact.m_fY - last.m_fY <= stepRise;
                // Ground that can simply be stood on: the move ends just before it and the
                // vertical part below lands on it.
                bool stop = withinStep && Walkable(flags, hit.m_v3Normal) && hit.m_v3Normal.m_fY > 0.001f;
                // Coming down off too-steep ground, only a contact that could be stood on goes on.
                if (settings.m_bBlockOnSteepGround && hit.m_v3Point.m_fY < last.m_fY && m_oPreviousGround.m_bFound &&
                    IsTooSteep(m_oPreviousGround.m_uUserFlags, m_oPreviousGround.m_v3Normal) &&
                    IsTooSteep(flags, hit.m_v3Normal) && hit.m_v3Normal.m_fY > 0.001f)
                    stop = true;
                bool climbed = false;
                if (stop)
                    position = PullBack(last, hit.m_v3Point, 0.005f);
                else if (stepRise > 0.0f)
                {
                    // Lift, then go forward at shorter and shorter reaches until a top is found.
                    qCVec3 upContact;
                    SHit up = SweepShape(filter, last, last + qCVec3(0.0f, stepRise, 0.0f), upContact);
                    up.m_v3Normal = RefineNormal(filter, up, last, last + qCVec3(0.0f, stepRise, 0.0f), upContact,
                                                 qCVec3(0.0f, 0.0f, 0.0f));
                    // The height actually gained, 0.005 short of anything overhead. A ceiling met
                    // after 0.3 gives 0.295. S stays 0 unless a climb succeeds, and the vertical
                    // part takes it off again.
                    S = up.m_bHit ? std::max(0.0f, up.m_v3Point.m_fY - last.m_fY - 0.005f) : stepRise;
                    if (up.m_bHit)
                        RecordCeiling(up.m_v3Normal, up.m_pObject);
                    const qCVec3 raised = last + qCVec3(0.0f, S, 0.0f);
                    const qCVec3 ahead = end - last;
                    const f32 length = ahead.GetNorm();
                    // A move of 1 with a decrement of 0.4 is tried at 1, 0.6 and 0.2. Shorter
                    // reaches help where something blocks the far end but the step's edge is
                    // already within range.
                    for (f32 t = length; S > 0.0f && t > 0.0f; t -= decrement)
                    {
                        const qCVec3 target = raised + ahead * (t / length);
                        qCVec3 fwdContact;
                        SHit fwd = SweepShape(filter, raised, target, fwdContact);
                        qCVec3 landingNormal(0.0f, 1.0f, 0.0f);
                        if (fwd.m_bHit)
                        {
                            fwd.m_v3Normal = RefineNormal(filter, fwd, raised, target, fwdContact, moveH * -1.0f);
                            if (context.WithinStep(fwdContact) && Walkable(FlagsOf(fwd.m_pObject), fwd.m_v3Normal) &&
                                fwd.m_v3Normal.m_fY > 0.001f)
                            {
                                position = PullBack(raised, fwd.m_v3Point, 0.005f);
                                climbed = true;
                                break;
                            }
                        }
                        else
                        {
                            // The top must carry the character.
                            const qCVec3 low(target.m_fX, end.m_fY + std::min(-snap, dy) - 0.0201f, target.m_fZ);
                            if (CheckLanding(context, target, low, ahead, landingNormal))
                            {
                                position = target;
                                climbed = true;
                                break;
                            }
                        }
                        if (t <= decrement)
                        {
                            // What the short reaches could not land on may hide a top further on.
                            if (!fwd.m_bHit && ProbeStepAhead(context, raised, target, landingNormal, S))
                            {
                                position = target;
                                climbed = true;
                            }
                            break;
                        }
                    }
                    if (climbed)
                        m_oGround.m_abFlags[1] = true;
                    else
                        S = 0.0f;
                }
                if (!stop && !climbed)
                {
                    // Slide along the wall with what does not go into it.
                    qCVec3 start = last;
                    // For a wall that does not rise, the shape is first brought up to it; on a
                    // sloping face it stays where the pass began.
                    if (hit.m_v3Normal.m_fY <= 0.001f)
                        start = PullBack(last, hit.m_v3Point, 0.005f);
                    // The sweep's normal faces the wall; the face's own serves when it agrees.
                    qCVec3 h = Direction(Horizontal(sweepNormal));
                    const qCVec3 face = Direction(Horizontal(hit.m_v3Normal));
                    if (face.GetSquaredNorm() > 0.0f && (h.GetSquaredNorm() == 0.0f || h.Dot(face) > 0.0f))
                        h = face;
                    RecordWall(contact, hit.m_v3Normal, h, hit.m_pObject);
                    // Without a horizontal normal there is no direction to slide in, and on the
                    // last pass there is no sweep left to test a slide. The horizontal move ends
                    // here, and the vertical part still runs.
                    if (h.GetSquaredNorm() == 0.0f || pass == 6)
                    {
                        position = start;
                        V = 0.0f;
                    }
                    else
                    {
                        qCVec3 rest = end - start;
                        if (rest.Dot(h) < 0.0f)
                            rest = rest - h * rest.Dot(h);
                        // A move almost straight into a wall leaves next to nothing. It is given a
                        // length of 0.01 along the wall, on the side the move leaned to, so that
                        // the next pass can still find a way round.
                        if (rest.GetNorm() < 0.01f)
                        {
                            const qCVec3 side = Direction(h.Cross(qCVec3(0.0f, 1.0f, 0.0f)));
                            const qCVec3 along = rest.GetSquaredNorm() > kSmall ? Direction(rest)
                                                 : (side.Dot(end - start) < 0.0f ? side * -1.0f : side);
                            rest = along * 0.01f;
                        }
                        // Having slid in the pass before, the shape sits in a corner or close to a
                        // face; a small push outwards stops the next sweep from starting in
                        // contact.
                        if (pushOff)
                            start = start + h * 0.005f;
                        MoveEntity(start);
                        last = m_pEntity->GetPosition();
                        V = rest.GetNorm();
                        dir = Direction(rest);
                        if (V < 0.001f)
                            V = 0.0f;
                        slid = true;
                        // Skips the vertical part, so dy stays unspent for a later pass. slid
                        // keeps the loop going even if V has become 0.
                        continue;
                    }
                }
            }
            // The lift is taken out, so that the height of a step does not count as distance
            // travelled.
            const qCVec3 moved = position - qCVec3(0.0f, S, 0.0f) - last;
            const f32 d = moved.GetNorm();
            V = d < 0.001f ? 0.0f : std::max(0.0f, V - d);
            if (d >= 0.001f)
                dir = Direction(moved);
        }
        // Vertical part: fall by dy (at least the step-down reach) and land.
        qCVec3 to(position.m_fX, position.m_fY - S - 0.0201f + std::min(-snap, dy), position.m_fZ);
        qCVec3 contact;
        SHit down = SweepShape(filter, position, to, contact);
        // The height without the climbing lift. The fall is measured from here, so coming down
        // onto a step's top is not taken for falling.
        const f32 baseY = position.m_fY - S;
        bool unsupported = false;
        if (down.m_bHit)
        {
            RecordCeiling(down.m_v3Normal, down.m_pObject);
            qCVec3 faceFrom = position;
            // faceFrom starts as the sweep's start and is moved along by the slide, so that the
            // refinement below looks along the last direction travelled.
            const bool steep = ResolveSteepGround(context, faceFrom, to, down, contact, unsupported);
            if (unsupported)
            {
                MoveEntity(to);
                // The slide ended in the open, so the character goes to its end and is treated as
                // airborne.
                ProbeGround(total, true, filter, m_pEntity->GetPosition());
            }
            else
            {
                qCVec3 landed = down.m_v3Point + qCVec3(0.0f, 0.02f, 0.0f);
                down.m_v3Normal = RefineNormal(filter, down, faceFrom, to, contact, qCVec3(0.0f, 0.0f, 0.0f));
                if (!(down.m_v3Normal.m_fY > 0.001f && context.WithinStep(contact) &&
                      Walkable(FlagsOf(down.m_pObject), down.m_v3Normal)))
                {
                    // Nothing right below: keep clear of the face that holds the shape.
                    const f32 above = std::max(0.1f, S), below = std::max(0.1f, std::max(S, snap) + 0.02f);
                    if (!RayCast(filter, landed + qCVec3(0.0f, above, 0.0f), landed - qCVec3(0.0f, below, 0.0f)).m_bHit)
                        landed = landed + down.m_v3Normal * 0.005f;
                }
                SetGroundContact(total, down.m_v3Normal, down.m_pObject, steep);
                // After a slide the fall goes on at a speed reduced by the slope; on ground that
                // holds, it ends.
                if (steep)
                    SetVerticalSpeed(m_fVerticalSpeed, down.m_v3Normal);
                else
                    m_fVerticalSpeed = std::max(0.0f, m_fVerticalSpeed);
                // A tiny lift in place is not applied: standing still must not jitter.
                const f32 rise = landed.m_fY - last.m_fY;
                MoveEntity(Horizontal(landed - last).GetNorm() <= 0.001f && rise > 0.0f && rise < 0.02f ? last : landed);
            }
        }
        else
        {
            MoveEntity(qCVec3(position.m_fX, baseY + dy, position.m_fZ));
            ProbeGround(total, true, filter, qCVec3(position.m_fX, baseY, position.m_fZ));
        }
        const f32 a = m_pEntity->GetPosition().m_fY - baseY;
        // What has been fallen is taken off dy: of -0.5, a drop of 0.3 leaves -0.2 for the next
        // pass. No vertical progress means that the character is held, and a rise is spent in one
        // pass; both give 0, which lets the loop end.
        dy = std::fabs(a) < 0.001f ? 0.0f : std::min(0.0f, dy - std::min(0.0f, a));
        last = m_pEntity->GetPosition();
    }
    // Read back from the entity, so that the next step starts from the position it really has.
    m_v3LastPosition = m_pEntity->GetPosition();
}
