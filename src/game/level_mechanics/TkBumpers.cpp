/*
 * Settings and runtime components for bumpers, spin bumpers and the bumpable, spin bumpable and
 * auto bumpable parts that react to them. A bumper hands itself to a candidate through Interact;
 * the candidate's OnInteract decides whether the contact counts, publishes the launch parameters
 * to its value listeners and activates the linked components. The launch itself is not applied
 * here: the bumpable passes on gravity, bump point, height or target data, and the static velocity
 * helpers turn such data into speeds. Links and bound values are set up in ResolveLinks and
 * dropped in UnresolveLinks, and the contact tests rely on the entity's current rotation and
 * position. Each Serialize follows the stored minor version, so the order of its reads is the file
 * layout.
 */
#include "game/level_mechanics/TkBumpers.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkSceneSlots.h"
#include "game/player/states/TkAutoBumpState.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "game_framework/physics/PhysicFlags.h"

#include <algorithm>
#include <cmath>

namespace
{
// Shared by the five settings fillers. The major version is fixed at 1 and the minor comes from
// the class's own kVersionMinor, so a new field in a layout needs that constant raised along with
// a new version test in Serialize.
void FillLabelled(qIMetaClass* meta, const char* label, u16 minor)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTString<qChar>(label));
    metaClass->SetVersion(1, minor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillBumperSettings(qIMetaClass* meta)
{
    FillLabelled(meta, "Tiklins Bumper", qCTkEntityCpntBumperSettings::kVersionMinor);
}
void FillBumpableSettings(qIMetaClass* meta)
{
    FillLabelled(meta, "Tiklins Bumpable", qCTkEntityCpntBumpableSettings::kVersionMinor);
}
void FillSpinBumperSettings(qIMetaClass* meta)
{
    FillLabelled(meta, "Tiklins Spin Bumper", qCTkEntityCpntSpinBumperSettings::kVersionMinor);
}
void FillSpinBumpableSettings(qIMetaClass* meta)
{
    FillLabelled(meta, "Tiklins Spin Bumpable", qCTkEntityCpntSpinBumpableSettings::kVersionMinor);
}
void FillAutoBumpableSettings(qIMetaClass* meta)
{
    FillLabelled(meta, "Tiklins Auto Bumpable", qCTkEntityCpntAutoBumpableSettings::kVersionMinor);
}

// Reads or writes x, y, z in that order and stops at the first float that fails, which may leave
// the vector partly updated.
bool SerializePoint(qISerializer& s, qCVec3& v)
{
    return s.SerializeFloat(v.m_fX, "") && s.SerializeFloat(v.m_fY, "") && s.SerializeFloat(v.m_fZ, "");
}

// Fields of older layouts: read and dropped (written as defaults should an old layout be written).
bool DropFloats(qISerializer& s, u32 count)
{
    for (u32 i = 0; i < count; ++i)
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, ""))
            return false;
    }
    return true;
}
// Same idea as DropFloats for component pickers: the stream has to move past the old objects or
// every later field would be read from the wrong place.
bool DropPickers(qISerializer& s, u32 count)
{
    for (u32 i = 0; i < count; ++i)
    {
        qCEntityCpntPicker dropped;
        if (!s.SerializeObject(dropped, ""))
            return false;
    }
    return true;
}

// Wraps the value in the argument type PublishEntityValue takes, so callers can pass a plain value
// union.
void Publish(const qCEntityValueListeners& listeners, const qCEntityValueUnion& value)
{
    PublishEntityValue(listeners, qCEntityValueUnionArg(value));
}

// The entity's local Y axis in world space, so a tilted bumper pushes and tests along its tilt.
// Without an entity the answer is world up, which keeps the vector at unit length for the dot
// products below.
qCVec3 EntityUp(const qCEntity* entity)
{
    return entity ? entity->GetRotation().Rotate(qCVec3(0.0f, 1.0f, 0.0f)) : qCVec3(0.0f, 1.0f, 0.0f);
}

// Finds the player through the scene, whichever entity asks. The result is null without an entity
// and may be null otherwise, so callers test it before use.
qCTkEntityCpntCharacterController* ScenePlayer(const qCEntity* entity)
{
    return entity ? qSTkSceneSlots::GetPlayer(entity->GetScene()) : nullptr;
}
} // namespace

// The settings classes are registered with a filler that gives them label, version and category;
// the runtime classes need none. The parent named here must match the C++ base, since IsKindOf and
// the typed picks work on this hierarchy.
Q_META_CLASS_REGISTER(qCTkEntityCpntBumperSettings, qCTkEntityCpntInteractorSettings, MetaClassOption_NoCopy,
                      &FillBumperSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBumper, qCTkEntityCpntInteractor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntBumpableSettings, qCTkEntityCpntInteractibleSettings, MetaClassOption_NoCopy,
                      &FillBumpableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBumpable, qCTkEntityCpntInteractible, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntSpinBumperSettings, qCTkEntityCpntInteractorSettings, MetaClassOption_NoCopy,
                      &FillSpinBumperSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntSpinBumper, qCTkEntityCpntInteractor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntSpinBumpableSettings, qCTkEntityCpntInteractibleSettings, MetaClassOption_NoCopy,
                      &FillSpinBumpableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntSpinBumpable, qCTkEntityCpntInteractible, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntAutoBumpableSettings, qCTkEntityCpntInteractibleSettings, MetaClassOption_NoCopy,
                      &FillAutoBumpableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntAutoBumpable, qCTkEntityCpntInteractible, MetaClassOption_None, nullptr)

// --- Bumper ----------------------------------------------------------------------------------

qCTkEntityCpntBumperSettings::qCTkEntityCpntBumperSettings()
    : m_oGravityValue(this, qCEntityValueUnion(-9.81f), true), m_oDebugDrawValue(this, qCEntityValueUnion(false), true)
{
}

// Walks the layouts by minor version. For minor 5 the order is: interactor part, filter, one
// dropped picker, one dropped float, target offset, plane offset, one more dropped float, and
// nothing after that. Moving a read breaks the loading of stored data.
bool qCTkEntityCpntBumperSettings::Serialize(qISerializer& s)
{
    // Needed before anything else is read, because the version decides which base layout comes
    // first.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // The first layouts had no interactor part.
    if (!(v <= 2 ? qIEntityCpntSettings::Serialize(s) : qCTkEntityCpntInteractorSettings::Serialize(s)))
        return false;
    // Minors 1 to 6 carried a physics filter, a picker and some floats that no longer have a
    // member. Up to minor 3 there are five floats to skip, from 4 to 6 a single one.
    if (v >= 1 && v <= 6)
    {
        qCPhysicFilter filter;
        if (!filter.Serialize(s) || !DropPickers(s, 1) || !DropFloats(s, v <= 3 ? 5 : 1))
            return false;
    }
    if (v >= 5 && (!SerializePoint(s, m_v3TargetOffset) || !s.SerializeFloat(m_fPlaneOffset, "")))
        return false;
    // A second obsolete float, placed after the target data. In minor 4, which has no target data
    // yet, it directly follows the float dropped above.
    if ((v == 4 || v == 5) && !DropFloats(s, 1))
        return false;
    // Each clause reads its fields if the layout has them, and the chain stops at the first failed
    // read. A field newer than the stored layout keeps the value the object already had.
    return (v < 6 || s.SerializeFloat(m_fFlightTime, "")) &&
           (v < 7 || (s.SerializeObject(m_oGravityValue, "") && s.SerializeBool(m_bTargetMode, "") &&
                      s.SerializeFloat(m_fHeight, "") && s.SerializeFloat(m_fHorizontalFactorX, "") &&
                      s.SerializeFloat(m_fHorizontalFactorZ, ""))) &&
           (v < 8 || s.SerializeObject(m_oDebugDrawValue, "")) && (v < 9 || s.SerializeFloat(m_fBoostedHeight, "")) &&
           (v < 10 || s.SerializeBool(m_bBumpFlag, ""));
}

// Stored class records that name the plain component settings as parent are redirected to the
// interactor settings, the present base. When that replacement applies the record is done;
// otherwise the base class gets its turn.
bool qCTkEntityCpntBumperSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (ReplaceLoadedClass(record, "qIEntityCpntSettings"_qs, "qCTkEntityCpntInteractorSettings"_qs, false))
        return true;
    return qCTkEntityCpntInteractorSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCTkEntityCpntBumperSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntBumper::s_pMetaClass;
}

void qCTkEntityCpntBumperSettings::LoadResources(qCEntitySettings* owner)
{
    qCTkEntityCpntInteractorSettings::LoadResources(owner);
    m_oGravityValue.AcquireValueResources();
    m_oDebugDrawValue.AcquireValueResources();
}

// Releases in the reverse order of LoadResources, with the base last; each acquire there needs its
// release here.
void qCTkEntityCpntBumperSettings::UnloadResources()
{
    m_oDebugDrawValue.ReleaseValueResources();
    m_oGravityValue.ReleaseValueResources();
    qCTkEntityCpntInteractorSettings::UnloadResources();
}

// Binds the two value pickers to this entity, then announces the mode. Without settings or an
// entity the values stay unbound, and the getters fall back to defaults.
void qCTkEntityCpntBumper::ResolveLinks()
{
    qCTkEntityCpntInteractor::ResolveLinks();
    const qCTkEntityCpntBumperSettings* settings = GetBumperSettings();
    if (!settings || !m_pEntity)
        return;
    m_oGravity.Bind(m_pEntity, settings->m_oGravityValue);
    m_oDebugDraw.Bind(m_pEntity, settings->m_oDebugDrawValue);
    Publish(m_oTargetModeListeners, qCEntityValueUnion(settings->m_bTargetMode));
}

void qCTkEntityCpntBumper::UnresolveLinks()
{
    m_oGravity.Unbind();
    m_oDebugDraw.Unbind();
    qCTkEntityCpntInteractor::UnresolveLinks();
}

// Publishes the mode again on each activation, in addition to the publication made when links are
// resolved.
void qCTkEntityCpntBumper::OnActivate()
{
    qCTkEntityCpntInteractor::OnActivate();
    if (const qCTkEntityCpntBumperSettings* settings = GetBumperSettings())
        Publish(m_oTargetModeListeners, qCEntityValueUnion(settings->m_bTargetMode));
}

// Answers for the two values this class publishes and leaves other ids to the interactor base.
qCEntityValueListeners* qCTkEntityCpntBumper::GetValueListeners(u32 valueId)
{
    if (valueId == kTargetModeValueId)
        return &m_oTargetModeListeners;
    if (valueId == kBoostedValueId)
        return &m_oBoostedListeners;
    return qCTkEntityCpntInteractor::GetValueListeners(valueId);
}

// Three sources in order: the bound value, the default held in the settings, and -9.81 when there
// are no settings. This makes it usable before ResolveLinks and after UnresolveLinks.
f32 qCTkEntityCpntBumper::GetGravity() const
{
    if (m_oGravity.GetSettings())
        return m_oGravity.GetFloat();
    const qCTkEntityCpntBumperSettings* settings = GetBumperSettings();
    return settings ? settings->m_oGravityValue.m_oDefault.GetFloat() : -9.81f;
}

qCVec3 qCTkEntityCpntBumper::GetUpAxis() const
{
    return EntityUp(m_pEntity);
}

// The point where the bump plane crosses the up axis: the bumper's position moved by the plane
// offset along its own up, so the plane tilts and travels with the entity.
qCVec3 qCTkEntityCpntBumper::GetBumpPoint() const
{
    const qCTkEntityCpntBumperSettings* settings = GetBumperSettings();
    return GetPosition() + GetUpAxis() * (settings ? settings->m_fPlaneOffset : 0.0f);
}

// Horizontal push that grows with the tilt. A level bumper has up (0, 1, 0) and gives no push;
// with up (0.6, 0.8, 0) and an X factor of 5 the result is (3, 0, 0). Y stays 0 because the
// vertical speed is worked out separately.
qCVec3 qCTkEntityCpntBumper::GetHorizontalVelocity() const
{
    const qCTkEntityCpntBumperSettings* settings = GetBumperSettings();
    const qCVec3 up = GetUpAxis();
    return settings ? qCVec3(settings->m_fHorizontalFactorX * up.m_fX, 0.0f, settings->m_fHorizontalFactorZ * up.m_fZ)
                    : qCVec3(0.0f, 0.0f, 0.0f);
}

f32 qCTkEntityCpntBumper::LaunchGravity(f32 gravity)
{
    return std::min(gravity, -0.1f);
}

// Solves offset = velocity * t + g * t * t / 2 for the velocity that lands on the offset after the
// flight time. With offset (4, 1, 0), time 2 and gravity -10, the result is (2, 10.5, 0): after 2
// seconds the rise is 21 - 20 = 1.
qCVec3 qCTkEntityCpntBumper::TargetModeVelocity(const qCVec3& offset, f32 flightTime, f32 gravity)
{
    const f32 g = LaunchGravity(gravity);
    // A flight time of 0 or less has no arc (the bumper refuses such bumps): no division by it.
    if (!(flightTime > 0.0f))
        return qCVec3(0.0f, 0.0f, 0.0f);
    return qCVec3(offset.m_fX / flightTime, (offset.m_fY - g * flightTime * flightTime * 0.5f) / flightTime,
                  offset.m_fZ / flightTime);
}

// Take-off speed that peaks at the given height, from v * v = 2 * |g| * h, where dy is the part of
// the height already covered. Height 3 with dy 1 leaves 2, so at gravity -9.81 the speed is about
// 6.26. If dy reaches or passes the height, the speed is 0.
f32 qCTkEntityCpntBumper::HeightModeSpeed(f32 height, f32 dy, f32 gravity)
{
    return std::sqrt(std::max(0.0f, -2.0f * LaunchGravity(gravity) * std::max(0.0f, height - dy)));
}

// Runs one contact: refuse an impossible target flight, ask the candidate, then publish the boost
// and activate the linked component. The last two steps depend on the candidate's acceptance, so a
// refused contact has no effect on the bumper's listeners.
void qCTkEntityCpntBumper::Interact(qITkInteractible& interactible)
{
    const qCTkEntityCpntBumperSettings* settings = GetBumperSettings();
    // Written as a negated comparison so that a NaN flight time is refused along with 0 and
    // negative ones. Height mode does not use the flight time and passes through.
    if (settings && settings->m_bTargetMode && !(settings->m_fFlightTime > 0.0f))
    {
        // The flag limits the warning to the first refusal; contact can repeat often and would
        // otherwise flood the log.
        if (!m_bBadFlightLogged)
            qLogWarn("Bumper '%s': a flight time of %g has no arc; the bump is refused",
                     settings->m_oName.GetNameString().CStr(), double(settings->m_fFlightTime));
        m_bBadFlightLogged = true;
        return;
    }
    if (!interactible.OnInteract(*this))
        return;
    // The class check has to come before the static_cast, since other kinds of interactible can
    // accept the bumper too. For those, false is published. The boost is read after OnInteract, so
    // after the bumpable has activated its own linked component.
    const qIEntityCpnt* cpnt = interactible.GetInteractibleCpnt();
    const bool boosted = cpnt && cpnt->GetMetaClass() &&
                         cpnt->GetMetaClass()->IsKindOf(qCTkEntityCpntBumpable::s_pMetaClass) &&
                         static_cast<const qCTkEntityCpntBumpable*>(cpnt)->IsBoosted();
    Publish(m_oBoostedListeners, qCEntityValueUnion(boosted));
    if (qIEntityCpnt* onInteract = GetOnInteractCpnt())
        onInteract->Activate();
}

// Drawn if either the settings flag or the bound debug value asks for it. Shows the bump plane and
// a preview of the trajectory, green while active and grey otherwise.
void qCTkEntityCpntBumper::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qCTkEntityCpntInteractor::DebugDraw(renderer, params);
    const qCTkEntityCpntBumperSettings* settings = GetBumperSettings();
    if (!renderer || !settings)
        return;
    const bool byValue = m_oDebugDraw.GetSettings() && m_oDebugDraw.GetValue().GetBool();
    if (!settings->m_bDebugDraw && !byValue)
        return;
    const qSImDrawParams colour(IsActive() ? qCColor(0.2f, 1.0f, 0.4f, 1.0f) : qCColor(0.4f, 0.4f, 0.4f, 1.0f));
    const f32 r = GetRadius();
    if (!settings->m_bDebugDraw)
        renderer->DrawSphereCircles(GetPosition(), r, colour);
    const qCVec3 b = GetBumpPoint();
    const qCVec3 up = GetUpAxis();
    // The circle where the bump plane cuts the interaction sphere: radius 0.5 and offset 0.3 give
    // a circle of radius 0.4. The test skips planes that miss the sphere, which also keeps the
    // square root's argument positive.
    if (std::fabs(settings->m_fPlaneOffset) < r)
        renderer->DrawCircle(b, std::sqrt(r * r - settings->m_fPlaneOffset * settings->m_fPlaneOffset), up, colour);
    const f32 g = GetGravity();
    constexpr f32 kStep = 1.0f / 240.0f;
    qCVec3 velocity;
    f32 duration = 0.0f;
    if (settings->m_bTargetMode)
    {
        renderer->DrawCircle(b + settings->m_v3TargetOffset, r, qCVec3(0.0f, 1.0f, 0.0f), colour);
        velocity = TargetModeVelocity(settings->m_v3TargetOffset, settings->m_fFlightTime, g);
        duration = settings->m_fFlightTime;
    }
    else
    {
        // Height mode previews the rise up to the peak, reached after speed / |g|: a height of 2
        // at -9.81 gives 6.26 and about 0.64 seconds. Gravity that does not pull down gives a
        // duration of 0 and no line.
        velocity = GetHorizontalVelocity();
        velocity.m_fY = std::sqrt(std::max(0.0f, -2.0f * g * settings->m_fHeight));
        duration = g < 0.0f ? -velocity.m_fY / g : 0.0f;
    }
    // Bounded so a tiny gravity cannot ask for an endless preview.
    duration = std::min(duration, 30.0f);
    qCVec3 point = b;
    // Steps the arc at 240 segments per second, velocity first and position second, so the drawn
    // curve is a close approximation of the exact parabola. The 30 second cap limits it to about
    // 7200 lines.
    for (f32 t = 0.0f; t < duration; t += kStep)
    {
        velocity.m_fY += g * kStep;
        const qCVec3 next = point + velocity * kStep;
        renderer->DrawLine(point, next, colour);
        point = next;
    }
}

// --- Bumpable --------------------------------------------------------------------------------

qCTkEntityCpntBumpableSettings::qCTkEntityCpntBumpableSettings() : m_oBoostValue(this, qCEntityValueUnion(false), true)
{
    // Both pickers need their owner set by hand here. The auto bump picker is also restricted to
    // settings of the auto bump state, the settings-side match of the type that ResolveLinks asks
    // for.
    m_oOnBumpedCpnt.m_pOwner = this;
    m_oAutoBumpStateCpnt.m_pOwner = this;
    m_oAutoBumpStateCpnt.m_pRequiredClass = qCTkEntityCpntEnhancedStateAutoBumpSettings::s_pMetaClass;
}

// The base part comes first, then fields by minor version. Minors 1 and 2 hold one obsolete
// picker, 4 and 5 hold two, and those two sit between the bumped component and the auto bump
// state. Minor 5 therefore reads one picker, drops two and reads one more.
bool qCTkEntityCpntBumpableSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntInteractibleSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return ((v != 1 && v != 2) || DropPickers(s, 1)) && (v < 3 || s.SerializeObject(m_oOnBumpedCpnt, "")) &&
           ((v != 4 && v != 5) || DropPickers(s, 2)) && (v < 5 || s.SerializeObject(m_oAutoBumpStateCpnt, "")) &&
           (v < 6 || s.SerializeObject(m_oBoostValue, ""));
}

const qIMetaClass* qCTkEntityCpntBumpableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntBumpable::s_pMetaClass;
}

void qCTkEntityCpntBumpableSettings::LoadResources(qCEntitySettings* owner)
{
    qCTkEntityCpntInteractibleSettings::LoadResources(owner);
    m_oBoostValue.AcquireValueResources();
}

void qCTkEntityCpntBumpableSettings::UnloadResources()
{
    m_oBoostValue.ReleaseValueResources();
    qCTkEntityCpntInteractibleSettings::UnloadResources();
}

// PickOfType takes the runtime state class, which is what allows the state to be asked whether it
// is active in IsBoosted.
void qCTkEntityCpntBumpable::ResolveLinks()
{
    qCTkEntityCpntInteractible::ResolveLinks();
    const qCTkEntityCpntBumpableSettings* settings = GetBumpableSettings();
    if (!settings || !m_pEntity)
        return;
    m_pOnBumped = settings->m_oOnBumpedCpnt.Pick(m_pEntity);
    m_pAutoBumpState =
        settings->m_oAutoBumpStateCpnt.PickOfType(m_pEntity, qCTkEntityCpntEnhancedStateAutoBump::s_pMetaClass);
    m_oBoost.Bind(m_pEntity, settings->m_oBoostValue);
}

// The picked pointers are cleared before the base lets go of its links, so OnBumped and IsBoosted
// find null instead of a component that may be gone.
void qCTkEntityCpntBumpable::UnresolveLinks()
{
    m_pOnBumped = m_pAutoBumpState = nullptr;
    m_oBoost.Unbind();
    qCTkEntityCpntInteractible::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntBumpable::GetValueListeners(u32 valueId)
{
    // The position in this table is the index into m_aoListeners, and OnInteract fills its values
    // array in the same order. Adding or moving an id means changing both tables, their sizes and
    // the loops together; otherwise listeners get another value's data.
    static constexpr u32 kIds[8] = {kGravityValueId,    kBumpPointValueId, kTargetModeValueId,
                                    kTargetOffsetValueId, kFlightTimeValueId, kBumpFlagValueId,
                                    kHeightValueId,       kHorizontalVelocityValueId};
    for (u32 i = 0; i < 8; ++i)
        if (kIds[i] == valueId)
            return &m_aoListeners[i];
    return qCTkEntityCpntInteractible::GetValueListeners(valueId);
}

// Boosted if the boost value is true or the linked auto bump state is active. The value comes from
// the bound picker, then from the settings' default, then false.
bool qCTkEntityCpntBumpable::IsBoosted() const
{
    const bool byValue = m_oBoost.GetSettings() ? m_oBoost.GetValue().GetBool()
                         : GetBumpableSettings()  ? GetBumpableSettings()->m_oBoostValue.m_oDefault.GetBool()
                                                  : false;
    return byValue || (m_pAutoBumpState && m_pAutoBumpState->IsActive());
}

// Accepts a bump when this component is active and ready, the interactor is a bumper with
// settings, and the contact is low enough over the bump plane. Every refusal returns before the
// base call and the publications, so it leaves listeners and linked components alone.
bool qCTkEntityCpntBumpable::OnInteract(qITkInteractor& interactor)
{
    if (!IsActive() || !IsReady())
        return false;
    auto* bumper = dynamic_cast<qCTkEntityCpntBumper*>(&interactor);
    const qCTkEntityCpntBumperSettings* settings = bumper ? bumper->GetBumperSettings() : nullptr;
    if (!settings)
        return false;
    const qCVec3 up = bumper->GetUpAxis();
    const qCVec3 bumpPoint = bumper->GetBumpPoint();
    const qCVec3 horizontal = bumper->GetHorizontalVelocity();
    // Signed height over the bump plane, measured along the bumper's up axis: positive above,
    // negative below. With a tolerance of 0.5, a height of 0.3 is accepted and 0.6 refused. There
    // is no lower limit in this test, so positions under the plane pass as well.
    const f32 d = (GetInteractionPosition() - bumpPoint).Dot(up);
    const qCTkEntityCpntCharacterController* player = ScenePlayer(m_pEntity);
    // The scene player's perfect jump replaces the interaction radius by the chained jump
    // tolerance, so the accepted height then no longer depends on this component's radius.
    const f32 tolerance = player && player->IsJumpPerfect() ? kChainedJumpTolerance : GetInteractionRadius();
    if (!(d - tolerance < 0.0f))
        return false;
    qCTkEntityCpntInteractible::OnInteract(interactor);
    // Taken together before anything is published, so that a listener reacting to the first value
    // cannot change the later ones. The height is the boosted one or the normal one, depending on
    // the state at this moment.
    const qCEntityValueUnion values[8] = {
        qCEntityValueUnion(bumper->GetGravity()),
        qCEntityValueUnion(bumpPoint),
        qCEntityValueUnion(settings->m_bTargetMode),
        qCEntityValueUnion(settings->m_v3TargetOffset),
        qCEntityValueUnion(settings->m_fFlightTime),
        qCEntityValueUnion(settings->m_bBumpFlag),
        qCEntityValueUnion(IsBoosted() ? settings->m_fBoostedHeight : settings->m_fHeight),
        qCEntityValueUnion(horizontal),
    };
    for (u32 i = 0; i < 8; ++i)
        Publish(m_aoListeners[i], values[i]);
    // Comes after the publications so that the component activated here starts with this bump's
    // values already delivered.
    OnBumped();
    return true;
}

// Activates the linked component if there is one, then ends the splash jump of the scene's player.
// Either part is skipped when its target is missing.
void qCTkEntityCpntBumpable::OnBumped()
{
    if (m_pOnBumped)
        m_pOnBumped->Activate();
    if (qCTkEntityCpntCharacterController* player = ScenePlayer(m_pEntity))
        player->EndSplashJump();
}

// --- Spin bumper -----------------------------------------------------------------------------

bool qCTkEntityCpntSpinBumperSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntInteractorSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return (v < 2 || s.SerializeObject(m_oOnSpinBumpCpnt, "")) && (v < 3 || s.SerializeFloat(m_fPlaneOffset, ""));
}

const qIMetaClass* qCTkEntityCpntSpinBumperSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntSpinBumper::s_pMetaClass;
}

void qCTkEntityCpntSpinBumper::ResolveLinks()
{
    qCTkEntityCpntInteractor::ResolveLinks();
    if (m_pSettings && m_pEntity)
        m_pOnSpinBump = static_cast<const qCTkEntityCpntSpinBumperSettings*>(m_pSettings)->m_oOnSpinBumpCpnt.Pick(m_pEntity);
}

void qCTkEntityCpntSpinBumper::UnresolveLinks()
{
    m_pOnSpinBump = nullptr;
    qCTkEntityCpntInteractor::UnresolveLinks();
}

// The offset is applied along world Y, whereas the plain bumper applies it along the entity's up
// axis.
qCVec3 qCTkEntityCpntSpinBumper::GetBumpPoint() const
{
    const f32 offset = m_pSettings ? static_cast<const qCTkEntityCpntSpinBumperSettings*>(m_pSettings)->m_fPlaneOffset : 0.0f;
    return GetPosition() + qCVec3(0.0f, offset, 0.0f);
}

qCVec3 qCTkEntityCpntSpinBumper::GetUpAxis() const
{
    return EntityUp(m_pEntity);
}

void qCTkEntityCpntSpinBumper::Interact(qITkInteractible& interactible)
{
    qCTkEntityCpntInteractor::Interact(interactible);
    // Asked once more: refused inside the candidate's delay, accepted again with a delay of 0.
    interactible.OnInteract(*this);
}

void qCTkEntityCpntSpinBumper::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qCTkEntityCpntInteractor::DebugDraw(renderer, params);
    if (!renderer || !m_pSettings || !m_pSettings->m_bDebugDraw)
        return;
    const f32 offset = static_cast<const qCTkEntityCpntSpinBumperSettings*>(m_pSettings)->m_fPlaneOffset;
    if (GetRadius() > std::fabs(offset))
        renderer->DrawCircle(GetBumpPoint(), GetRadius(), qCVec3(0.0f, 1.0f, 0.0f),
                             qSImDrawParams(IsActive() ? qCColor(0.2f, 1.0f, 0.4f, 1.0f) : qCColor(0.4f, 0.4f, 0.4f, 1.0f)));
}

// --- Spin bumpable ---------------------------------------------------------------------------

bool qCTkEntityCpntSpinBumpableSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntInteractibleSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (v == 1 || v == 2)
        return DropPickers(s, 1);
    return v < 3 || s.SerializeObject(m_oOnSpinBumpedCpnt, "");
}

const qIMetaClass* qCTkEntityCpntSpinBumpableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntSpinBumpable::s_pMetaClass;
}

void qCTkEntityCpntSpinBumpable::ResolveLinks()
{
    qCTkEntityCpntInteractible::ResolveLinks();
    if (m_pSettings && m_pEntity)
        m_pOnSpinBumped =
            static_cast<const qCTkEntityCpntSpinBumpableSettings*>(m_pSettings)->m_oOnSpinBumpedCpnt.Pick(m_pEntity);
}

void qCTkEntityCpntSpinBumpable::UnresolveLinks()
{
    m_pOnSpinBumped = nullptr;
    qCTkEntityCpntInteractible::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntSpinBumpable::GetValueListeners(u32 valueId)
{
    return valueId == kBumpPointValueId ? &m_oBumpPointListeners : qCTkEntityCpntInteractible::GetValueListeners(valueId);
}

// Same plane test as the bumpable, with the interaction radius as the tolerance in every case. An
// accepted contact publishes the bump point first, then activates the bumper's component and last
// its own, so both start after the listeners know the point. The bumper's component is activated
// from here because acceptance is decided here.
bool qCTkEntityCpntSpinBumpable::OnInteract(qITkInteractor& interactor)
{
    if (!IsActive() || !IsReady())
        return false;
    auto* bumper = dynamic_cast<qCTkEntityCpntSpinBumper*>(&interactor);
    if (!bumper)
        return false;
    const qCVec3 bumpPoint = bumper->GetBumpPoint();
    if (!((GetInteractionPosition() - bumpPoint).Dot(bumper->GetUpAxis()) - GetInteractionRadius() < 0.0f))
        return false;
    qCTkEntityCpntInteractible::OnInteract(interactor);
    Publish(m_oBumpPointListeners, qCEntityValueUnion(bumpPoint));
    if (qIEntityCpnt* onSpinBump = bumper->GetOnSpinBumpCpnt())
        onSpinBump->Activate();
    OnSpinBumped();
    return true;
}

void qCTkEntityCpntSpinBumpable::OnSpinBumped()
{
    if (m_pOnSpinBumped)
        m_pOnSpinBumped->Activate();
}

// --- Auto bumpable ---------------------------------------------------------------------------

qCTkEntityCpntAutoBumpableSettings::qCTkEntityCpntAutoBumpableSettings()
    : m_oEnabledValue(this, qCEntityValueUnion(false), true)
{
}

// The layout has no version branches: the enabled value directly follows the base part.
bool qCTkEntityCpntAutoBumpableSettings::Serialize(qISerializer& s)
{
    return qCTkEntityCpntInteractibleSettings::Serialize(s) && s.SerializeObject(m_oEnabledValue, "");
}

const qIMetaClass* qCTkEntityCpntAutoBumpableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntAutoBumpable::s_pMetaClass;
}

void qCTkEntityCpntAutoBumpableSettings::LoadResources(qCEntitySettings* owner)
{
    qCTkEntityCpntInteractibleSettings::LoadResources(owner);
    m_oEnabledValue.AcquireValueResources();
}

void qCTkEntityCpntAutoBumpableSettings::UnloadResources()
{
    m_oEnabledValue.ReleaseValueResources();
    qCTkEntityCpntInteractibleSettings::UnloadResources();
}

void qCTkEntityCpntAutoBumpable::ResolveLinks()
{
    qCTkEntityCpntInteractible::ResolveLinks();
    if (m_pSettings && m_pEntity)
        m_oEnabled.Bind(m_pEntity, static_cast<const qCTkEntityCpntAutoBumpableSettings*>(m_pSettings)->m_oEnabledValue);
}

void qCTkEntityCpntAutoBumpable::UnresolveLinks()
{
    m_oEnabled.Unbind();
    qCTkEntityCpntInteractible::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntAutoBumpable::GetValueListeners(u32 valueId)
{
    return valueId == kTargetValueId ? &m_oTargetListeners : qCTkEntityCpntInteractible::GetValueListeners(valueId);
}

// Takes any kind of interactor and makes no plane test; the enabled value is the extra condition.
// The interactor's position is published as the target before the base call, so whatever the base
// triggers can rely on it, and the base's answer is the final result.
bool qCTkEntityCpntAutoBumpable::OnInteract(qITkInteractor& interactor)
{
    if (!IsActive() || !IsReady())
        return false;
    // Uses the bound value when there is one, otherwise the settings' default, which the
    // constructor sets to false; without settings the component counts as disabled.
    const bool enabled = m_oEnabled.GetSettings()
                             ? m_oEnabled.GetValue().GetBool()
                             : (m_pSettings &&
                                static_cast<const qCTkEntityCpntAutoBumpableSettings*>(m_pSettings)->m_oEnabledValue.m_oDefault.GetBool());
    if (!enabled)
        return false;
    Publish(m_oTargetListeners, qCEntityValueUnion(interactor.GetInteractionPosition()));
    return qCTkEntityCpntInteractible::OnInteract(interactor);
}
