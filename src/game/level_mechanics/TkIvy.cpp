/*
 * Grows a plant along a curve cut into equal segments and keeps the entities attached to it in
 * step with its current length. ResolveLinks binds the pickers and the curve, OnActivate cuts the
 * segments and registers PostUpdate, and PostUpdate turns the speed into a new length for
 * SetLength. SetLength fills or empties segments, moves the tip, refreshes the links and then
 * takes the latch. A link finds the controller through the plant's spawner, and the two hold raw
 * pointers to each other until one side clears them.
 */
#include "game/level_mechanics/TkIvy.h"

#include "entity/Entity.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkSceneSlots.h"
#include "game/quests/TkDifficulty.h"
#include "kernel/hashing/HashId.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/Line.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "world/Curve3dGo.h"

#include <algorithm>
#include <cmath>

namespace
{
// The registered minor comes from the constant in the settings class. A new stored field needs
// that constant raised and a matching version test in Serialize, or data written earlier is read
// out of step.
void FillIvySettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Vinelle"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntIvyControllerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillIvyData(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Ivy Controller Persistent Data"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
// The controller component is listed with its settings and data, unlike most components.
void FillIvyController(qIMetaClass* meta)
{
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
// The version is written here as plain numbers that equal the constants of the link settings
// class, so both places have to change together.
void FillLinkSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Vinelle link"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Checked downcast: static_cast alone would accept an object of another class, so the meta class
// is asked first. A null object, one without a meta class or one of the wrong kind gives null, and
// callers have to test for it.
template <class T>
T* As(qCGameObject* object)
{
    return object && object->GetMetaClass() && object->GetMetaClass()->IsKindOf(T::s_pMetaClass) ? static_cast<T*>(object)
                                                                                               : nullptr;
}

// The factor isn't clamped: 0 gives a and 0.5 the midpoint, but a factor outside 0 to 1 runs past
// the ends.
qCVec3 Lerp(const qCVec3& a, const qCVec3& b, f32 t)
{
    return a + (b - a) * t;
}

// A curve of any length cut into a few metres' segments stays in the thousands; beyond that the
// data is broken and would take memory out of all proportion.
constexpr u32 kMaxSegments = 65536;
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntIvyControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillIvySettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntIvyControllerPersistentData, qCEntityCpntPersistentData, MetaClassOption_None,
                      &FillIvyData)
Q_META_CLASS_REGISTER(qCTkEntityCpntIvyController, qIEntityCpnt, MetaClassOption_None, &FillIvyController)
Q_META_CLASS_REGISTER(qCTkEntityCpntIvyLinkSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillLinkSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntIvyLink, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntIvyControllerSettings::qCTkEntityCpntIvyControllerSettings()
    : m_oGrowthSpeed(this, qCEntityValueUnion(0.0f), true), m_oSegmentLength(this, qCEntityValueUnion(1.0f), true)
{
    m_oSegmentSpawner.m_pRequiredClass = qCEntityCpntEntitySpawnerSettings::s_pMetaClass;
}

// Reads the fields in the order in which the minor versions added them, so the order of the calls
// is the stored layout. Data of minor 3, for example, holds the curve, a plain segment length, the
// reserved float, the growth speed, the spawner, the latch flag and the grown target. The fields
// of later minors then keep the values they had before the call.
bool qCTkEntityCpntIvyControllerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    if (!m_oCurve.Serialize(s))
        return false;
    // The plain number sits directly after the curve, ahead of the reserved float, so it must be
    // consumed here even though its replacement is read near the end. Only a load copies it into
    // the picker's default.
    if (v >= 1 && v <= 3)
    {
        f32 legacy = m_oSegmentLength.m_oDefault.GetFloat();
        if (!s.SerializeFloat(legacy, ""))
            return false;
        if (!s.IsSaving())
            m_oSegmentLength.m_oDefault.SetFloat(legacy);
    }
    if (!s.IsSaving() && v <= 6)
        m_bKeepsPersistentData = true;
    return (v < 1 || (s.SerializeFloat(m_fReserved, "") && s.SerializeObject(m_oGrowthSpeed, ""))) &&
           (v < 2 || s.SerializeObject(m_oSegmentSpawner, "")) &&
           (v < 3 || (s.SerializeBool(m_bLatchWhenGrown, "") && s.SerializeObject(m_oGrownTarget, ""))) &&
           (v < 4 || s.SerializeObject(m_oSegmentLength, "")) && (v < 5 || s.SerializeBool(m_bGuidePlayer, "")) &&
           (v < 6 || s.SerializeFloat(m_fGuideDistanceSquared, ""));
}

const qIMetaClass* qCTkEntityCpntIvyControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntIvyController::s_pMetaClass;
}

qCEntityCpntPersistentData* qCTkEntityCpntIvyControllerSettings::CreatePersistentData() const
{
    return new qCTkEntityCpntIvyControllerPersistentData();
}

// Resets the record to a plant that hasn't grown. The kind is checked first because the caller
// hands over the base type and the cast itself verifies nothing.
void qCTkEntityCpntIvyControllerSettings::FillPersistentData(qCEntityCpntPersistentData& data) const
{
    qIEntityCpntSettings::FillPersistentData(data);
    if (data.GetMetaClass() && data.GetMetaClass()->IsKindOf(qCTkEntityCpntIvyControllerPersistentData::s_pMetaClass))
        static_cast<qCTkEntityCpntIvyControllerPersistentData&>(data).m_bGrown = false;
}

void qCTkEntityCpntIvyControllerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oCurve.Get(GoPtrReason_Other);
    m_oGrowthSpeed.AcquireValueResources();
    m_oSegmentLength.AcquireValueResources();
}

void qCTkEntityCpntIvyControllerSettings::UnloadResources()
{
    m_oSegmentLength.ReleaseValueResources();
    m_oGrowthSpeed.ReleaseValueResources();
    m_oCurve.Unresolve();
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntIvyControllerSettings::Reresolve()
{
    m_oCurve._Reresolve();
}

bool qCTkEntityCpntIvyControllerPersistentData::Serialize(qISerializer& s)
{
    return qCEntityCpntPersistentData::Serialize(s) && s.SerializeBool(m_bGrown, "");
}

// A record of another kind still gets its base part copied, and m_bGrown keeps its present value.
void qCTkEntityCpntIvyControllerPersistentData::CopyFrom(const qCEntityCpntPersistentData& other)
{
    qCEntityCpntPersistentData::CopyFrom(other);
    if (other.GetMetaClass() && other.GetMetaClass()->IsKindOf(s_pMetaClass))
        m_bGrown = static_cast<const qCTkEntityCpntIvyControllerPersistentData&>(other).m_bGrown;
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntIvyController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntIvyControllerSettings* settings = GetIvySettings();
    if (!settings || !m_pEntity)
        return;
    // PickOfType is given the spawner's meta class, which is what the static_cast relies on.
    m_pSegmentSpawner = static_cast<qCEntityCpntEntitySpawner*>(
        settings->m_oSegmentSpawner.PickOfType(m_pEntity, qCEntityCpntEntitySpawner::s_pMetaClass));
    m_oGrowthSpeed.Bind(m_pEntity, settings->m_oGrowthSpeed);
    m_oSegmentLength.Bind(m_pEntity, settings->m_oSegmentLength);
    m_pGrownTarget = settings->m_oGrownTarget.Pick(m_pEntity);
    m_pCurve = As<qCCurve3dGo>(settings->m_oCurve.GetTarget());
    // The lookup passes the hashed name along with the class. An entity without this component
    // leaves the pointer null, and OnActivate then uses a retract factor of 1.
    const u32 modifierId = qCHashId("Retract Speed Modifier"_qs).GetId();
    m_pRetractModifier = static_cast<qCTkEntityCpntDifficultyBasedValue*>(
        m_pEntity->FindCpnt(qCTkEntityCpntDifficultyBasedValue::s_pMetaClass, &modifierId));
    if (m_pRetractModifier)
        if (qCEntityValueListeners* list =
                m_pRetractModifier->GetValueListeners(qCTkEntityCpntDifficultyBasedValue::kValueIdBase))
            list->Append(qCEntityValueListener::FromMember<&qCTkEntityCpntIvyController::_OnRetractModifierChanged>(this));
}

// The listener has to come off while m_pRetractModifier is still set, since the list is reached
// through it. Left in place, it would call into a controller that has let go of its links.
void qCTkEntityCpntIvyController::UnresolveLinks()
{
    m_oGrowthSpeed.Unbind();
    m_oSegmentLength.Unbind();
    m_pSegmentSpawner = nullptr;
    m_pCurve = nullptr;
    m_pLine = nullptr;
    m_pGrownTarget = nullptr;
    if (m_pRetractModifier)
        if (qCEntityValueListeners* list =
                m_pRetractModifier->GetValueListeners(qCTkEntityCpntDifficultyBasedValue::kValueIdBase))
            list->Remove(qCEntityValueListener::FromMember<&qCTkEntityCpntIvyController::_OnRetractModifierChanged>(this));
    m_pRetractModifier = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

// Stores later changes of the modifier; OnActivate reads the starting value itself. The factor is
// used at the next PostUpdate that retracts.
void qCTkEntityCpntIvyController::_OnRetractModifierChanged(const qCEntityValueUnionArg& value)
{
    m_fRetractFactor = value.GetValue().GetFloat();
}

qCEntityValueListeners* qCTkEntityCpntIvyController::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kTipPositionValueId:
        return &m_oTipPositionListeners;
    case kSegmentPositionValueId:
        return &m_oSegmentPositionListeners;
    case kSegmentDirectionValueId:
        return &m_oSegmentDirectionListeners;
    case kTipDirectionValueId:
        return &m_oTipDirectionListeners;
    case kRetractedValueId:
        return &m_oRetractedListeners;
    case kGrownValueId:
        return &m_oGrownListeners;
    default:
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCTkEntityCpntIvyController::Publish(qCEntityValueListeners& listeners, const qCEntityValueUnion& value)
{
    PublishEntityValue(listeners, qCEntityValueUnionArg(value));
}

// A bound picker gives its live value, an unbound one the default from the settings, and without
// settings the length is 1. BuildSegments copies the result into m_fSegmentLength, so a value that
// changes while the plant is active has no effect until the next activation.
f32 qCTkEntityCpntIvyController::GetSegmentLength() const
{
    if (m_oSegmentLength.GetSettings())
        return m_oSegmentLength.GetValue().GetFloat();
    const qCTkEntityCpntIvyControllerSettings* settings = GetIvySettings();
    return settings ? settings->m_oSegmentLength.m_oDefault.GetFloat() : 1.0f;
}

// Falls back in the same way as the segment length, but ends at 0, which leaves the plant still.
// PostUpdate asks again on each unlatched update, so a changing speed acts at once.
f32 qCTkEntityCpntIvyController::GetGrowthSpeed() const
{
    if (m_oGrowthSpeed.GetSettings())
        return m_oGrowthSpeed.GetValue().GetFloat();
    const qCTkEntityCpntIvyControllerSettings* settings = GetIvySettings();
    return settings ? settings->m_oGrowthSpeed.m_oDefault.GetFloat() : 0.0f;
}

// Null when there is no record or it is of another kind. Callers then go on without saving or
// restoring the grown state.
qCTkEntityCpntIvyControllerPersistentData* qCTkEntityCpntIvyController::GetIvyData() const
{
    qCEntityCpntPersistentData* data = GetPersistentData();
    return data && data->GetMetaClass() && data->GetMetaClass()->IsKindOf(qCTkEntityCpntIvyControllerPersistentData::s_pMetaClass)
               ? static_cast<qCTkEntityCpntIvyControllerPersistentData*>(data)
               : nullptr;
}

// Cuts the curve into whole segments and drops the remainder: a curve of 10.5 with segments of 2
// gives 5 segments and a total of 10. Clearing the vector only forgets the entity pointers, so the
// segment entities must have been released before, as OnDeactivate does. A curve shorter than one
// segment gives a total of 0 and no segments, without a warning.
void qCTkEntityCpntIvyController::BuildSegments()
{
    m_pLine = &m_pCurve->m_oCurve;
    m_fTotal = m_pLine->GetLength();
    m_fSegmentLength = GetSegmentLength();
    m_vSegments.clear();
    m_uGrown = 0;
    const f32 count = m_fSegmentLength > 0.0f ? std::floor(m_fTotal / m_fSegmentLength) : 0.0f;
    // The negated comparison also catches a NaN length, which a plain test for zero or less would
    // let through. The finite test and the limit have to come before the count is converted to a
    // size for resize.
    if (!(m_fSegmentLength > 0.0f) || !std::isfinite(count) || count > f32(kMaxSegments))
    {
        // The flag is never reset, so a controller that is activated again and again with the same
        // bad data logs a single line.
        if (!m_bBadLengthLogged)
        {
            const qCTString<qChar> name = m_pSettings ? m_pSettings->GetDisplayName() : qCTString<qChar>();
            qLogWarn("Vinelle '%s': a segment length of %g over a curve of %g builds no segments", name.GetData(),
                     double(m_fSegmentLength), double(m_fTotal));
        }
        m_bBadLengthLogged = true;
        // With a total of 0 and no segments, OnActivate doesn't register the update and SetLength
        // returns at once.
        m_fTotal = 0.0f;
        return;
    }
    m_fTotal = count * m_fSegmentLength;
    m_vSegments.resize(size_t(count));
    for (u32 i = 0; i < m_vSegments.size(); ++i)
    {
        qSSegment& segment = m_vSegments[i];
        segment.m_fStartLength = f32(i) * m_fSegmentLength;
        segment.m_fEndLength = f32(i + 1) * m_fSegmentLength;
        segment.m_v3StartPoint = m_pLine->GetPointAtDistance(segment.m_fStartLength);
        segment.m_v3EndPoint = m_pLine->GetPointAtDistance(segment.m_fEndLength);
        segment.m_v3StartDirection = m_pLine->GetDirectionAtFraction(segment.m_fStartLength / m_fTotal);
        segment.m_v3EndDirection = m_pLine->GetDirectionAtFraction(segment.m_fEndLength / m_fTotal);
        RefreshSegment(i);
    }
}

// Brings a segment's entity in line with its ratio. A ratio of practically zero removes the entity
// instead of scaling it to nothing. If a spawn fails or the entity was despawned from elsewhere,
// m_pEntity is null and the next refresh with a ratio above zero tries again.
void qCTkEntityCpntIvyController::RefreshSegment(u32 index)
{
    if (index >= m_vSegments.size())
        return;
    qSSegment& segment = m_vSegments[index];
    if (std::fabs(segment.m_fRatio) < 1e-7f)
    {
        DespawnSegment(segment);
        return;
    }
    if (!segment.m_pEntity)
        SpawnSegment(segment);
    if (segment.m_pEntity)
        segment.m_pEntity->SetScale(qCVec3(1.0f, 1.0f, 1.0f) * segment.m_fRatio);
}

// Position and direction are published before the spawner is activated, so that a spawner bound to
// these values sees this segment and not the previous one. The direction is the straight line from
// start to end, not the curve's tangent.
void qCTkEntityCpntIvyController::SpawnSegment(qSSegment& segment)
{
    Publish(m_oSegmentPositionListeners, qCEntityValueUnion(segment.m_v3StartPoint));
    qCVec3 direction = segment.m_v3EndPoint - segment.m_v3StartPoint;
    direction.Normalize();
    Publish(m_oSegmentDirectionListeners, qCEntityValueUnion(direction));
    if (!m_pSegmentSpawner)
        return;
    m_pSegmentSpawner->Activate();
    if (m_pSegmentSpawner->m_vpSpawnedEntities.IsEmpty())
        return;
    // Activate returns nothing that is used here, so the newest entry of the spawner's list is
    // taken as the entity just made.
    qCEntity* entity = m_pSegmentSpawner->m_vpSpawnedEntities[m_pSegmentSpawner->m_vpSpawnedEntities.GetCount() - 1];
    // A spawn that failed leaves the last entity of another segment there.
    for (const qSSegment& other : m_vSegments)
        if (other.m_pEntity == entity)
            return;
    segment.m_pEntity = entity;
    // The segment holds a raw pointer, and this listener is what clears it when something else
    // despawns the entity.
    entity->m_oDespawnListeners.ConnectMember<&qCTkEntityCpntIvyController::_OnSegmentDespawned>(this);
}

// The pointer and the listener go first, so the despawn requested on the last line doesn't come
// back into _OnSegmentDespawned.
void qCTkEntityCpntIvyController::DespawnSegment(qSSegment& segment)
{
    qCEntity* entity = segment.m_pEntity;
    if (!entity)
        return;
    segment.m_pEntity = nullptr;
    entity->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntIvyController::_OnSegmentDespawned>(this);
    entity->QueueDeferredNotify();
}

// Handles a despawn that DespawnSegment didn't start. The ratio stays as it is, so the next
// RefreshSegment of this segment spawns a new entity. The listener is removed because SpawnSegment
// connects it again if the same entity is handed out later.
void qCTkEntityCpntIvyController::_OnSegmentDespawned(qCEntity* entity)
{
    for (qSSegment& segment : m_vSegments)
        if (segment.m_pEntity == entity)
        {
            entity->m_oDespawnListeners.RemoveMember<&qCTkEntityCpntIvyController::_OnSegmentDespawned>(this);
            segment.m_pEntity = nullptr;
            return;
        }
}

void qCTkEntityCpntIvyController::SetLength(f32 length)
{
    // Without segments there is no index to work on, and a NaN would pass through the clamp, so
    // such calls leave the plant as it was.
    if (m_vSegments.empty() || !m_pEntity || !std::isfinite(length))
        return;
    const u32 count = u32(m_vSegments.size());
    length = std::clamp(length, 0.0f, m_fTotal);
    // Index of the segment the tip lies in. With 5 segments of 2, a length of 5 gives index 2, and
    // the full length of 10 gives 4, the last one, instead of an index past the end.
    const u32 target = length == m_fTotal ? count - 1 : std::min(count - 1, u32(std::floor(length / m_fSegmentLength)));
    // Between calls the segments below m_uGrown are full and those above it are empty. The loop
    // keeps this by walking one segment at a time, so a long step skips none: going from 5 to 9
    // with segments of 2 fills segments 2 and 3 and leaves 4 to be set below. Going back from 9 to
    // 1 empties 4, 3, 2 and 1.
    while (m_uGrown != target)
    {
        if (m_uGrown < target)
        {
            m_vSegments[m_uGrown].m_fRatio = 1.0f;
            RefreshSegment(m_uGrown++);
        }
        else
        {
            m_vSegments[m_uGrown].m_fRatio = 0.0f;
            RefreshSegment(m_uGrown--);
        }
    }
    qSSegment& segment = m_vSegments[target];
    // For a length of 5 in the segment that starts at 4, with segments of 2, the ratio is 0.5. At
    // exactly 4 it is 0: the tip stands at the segment's start and the segment has no entity.
    segment.m_fRatio = (length - segment.m_fStartLength) / m_fSegmentLength;
    const qCVec3 tip = Lerp(segment.m_v3StartPoint, segment.m_v3EndPoint, segment.m_fRatio);
    m_pEntity->SetPosition(tip, "Ivy::Grow");
    Publish(m_oTipPositionListeners, qCEntityValueUnion(tip));
    const qCVec3 along = Lerp(segment.m_v3StartDirection, segment.m_v3EndDirection, segment.m_fRatio);
    // Two opposed end directions can cancel out on the way and give no usable heading. The entity
    // then keeps its last rotation, and the direction published below is read back from that
    // rotation.
    if (along.GetNorm() > 1e-6f)
    {
        qCQuaternion rotation;
        rotation.SetLookRotation(along, qCVec3(0.0f, 1.0f, 0.0f));
        m_pEntity->SetRotation(rotation);
    }
    Publish(m_oTipDirectionListeners, qCEntityValueUnion(m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f))));
    RefreshSegment(m_uGrown);
    // Has to be stored before UpdateLinks, which works out the link ratios from m_fLength.
    m_fLength = length;
    UpdateLinks();
    const qCTkEntityCpntIvyControllerSettings* settings = GetIvySettings();
    // The exact comparison works because the clamp returns m_fTotal itself once the length reaches
    // or passes it: 9.9 plus 0.2 against a total of 10 gives exactly 10. Once latched, PostUpdate
    // stops calling SetLength, so growing doesn't activate the target again on each update.
    if (m_fLength == m_fTotal && settings && settings->m_bLatchWhenGrown)
    {
        m_bLatched = true;
        if (m_pGrownTarget)
            m_pGrownTarget->Activate();
        if (qCTkEntityCpntIvyControllerPersistentData* data = GetIvyData())
            data->m_bGrown = true;
    }
    // Both values go out on each call, whether or not they changed.
    Publish(m_oRetractedListeners, qCEntityValueUnion(m_fLength == 0.0f));
    Publish(m_oGrownListeners, qCEntityValueUnion(m_fLength == m_fTotal));
}

void qCTkEntityCpntIvyController::UpdateLinks()
{
    // A copy: a link spawned again may register while the list is walked.
    const std::vector<qCTkEntityCpntIvyLink*> links = m_vpLinks;
    for (qCTkEntityCpntIvyLink* link : links)
    {
        // An earlier pass of this loop may have despawned or spawned something that took this link
        // off the list. The copy would still hold its pointer, so it is checked before use.
        if (std::find(m_vpLinks.begin(), m_vpLinks.end(), link) == m_vpLinks.end())
            continue;
        qCEntity* entity = link->GetEntity();
        if (!entity)
            continue;
        // The link grows in over one segment length behind the tip. With an appear length of 3 and
        // segments of 2, a plant length of 4 gives 0.5, and from 5 on the link has full size.
        const f32 ratio = std::clamp((m_fLength - link->GetAppearLength()) / m_fSegmentLength, 0.0f, 1.0f);
        // A link despawned here stays built in its spawner's pool and registered with the plant:
        // its own spawner brings it back once the plant reaches it again.
        if (ratio == 0.0f && !link->IsDespawnQueued() && entity->IsSpawned())
        {
            // The flag keeps the despawn from being queued again on the following updates while
            // the plant is still short of the link.
            link->SetDespawnQueued(true);
            entity->QueueDeferredNotify();
        }
        else if (ratio > 0.0f && link->IsDespawnQueued())
        {
            link->SetDespawnQueued(false);
            if (qCEntitySpawnerGo* spawner = link->GetOwnSpawner())
                spawner->Spawn();
        }
        entity->SetScale(qCVec3(1.0f, 1.0f, 1.0f) * ratio);
    }
}

// A link entered twice would be handled twice in each UpdateLinks pass, so null and repeated links
// are ignored.
void qCTkEntityCpntIvyController::AddLink(qCTkEntityCpntIvyLink* link)
{
    if (link && std::find(m_vpLinks.begin(), m_vpLinks.end(), link) == m_vpLinks.end())
        m_vpLinks.push_back(link);
}

void qCTkEntityCpntIvyController::RemoveLink(qCTkEntityCpntIvyLink* link)
{
    std::erase(m_vpLinks, link);
}

// Publishes the retracted state first, so listeners have a value even when there is no curve or no
// segment to build. The plant starts at length 0 with its entity on the curve's first point.
void qCTkEntityCpntIvyController::OnActivate()
{
    Publish(m_oRetractedListeners, qCEntityValueUnion(true));
    Publish(m_oGrownListeners, qCEntityValueUnion(false));
    m_fRetractFactor = m_pRetractModifier ? m_pRetractModifier->GetValue().GetFloat() : 1.0f;
    if (m_pCurve)
        BuildSegments();
    if (!m_vSegments.empty() && m_pEntity)
    {
        m_pEntity->SetPosition(m_vSegments[0].m_v3StartPoint, "Ivy::Grow");
        Publish(m_oTipPositionListeners, qCEntityValueUnion(m_vSegments[0].m_v3StartPoint));
        m_fLength = 0.0f;
        // The flag pairs each registration with one removal in OnDeactivate.
        if (!m_bPostUpdateRegistered)
            RegisterPostUpdate(kPostUpdatePriority);
        m_bPostUpdateRegistered = true;
    }
    // A plant saved as grown is brought to full length in one call, which spawns its segments and,
    // if latching is set, activates the target again. This has to follow BuildSegments, which sets
    // m_fTotal.
    if (const qCTkEntityCpntIvyControllerPersistentData* data = GetIvyData(); data && data->m_bGrown)
        SetLength(m_fTotal);
}

void qCTkEntityCpntIvyController::OnDeactivate()
{
    // The entities must be released before the vector is cleared, because afterwards nothing knows
    // them. The latch isn't touched here; UnbindPersistentData resets it.
    for (qSSegment& segment : m_vSegments)
        DespawnSegment(segment);
    if (m_bPostUpdateRegistered)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bPostUpdateRegistered = false;
    m_vSegments.clear();
    m_uGrown = 0;
}

void qCTkEntityCpntIvyController::UnbindPersistentData()
{
    // SetController only changes the link, so the list is emptied here. A link with a null
    // controller no longer calls RemoveLink on this one and can join the next plant in
    // _OnPlantSpawned.
    while (!m_vpLinks.empty())
    {
        m_vpLinks.back()->SetController(nullptr);
        m_vpLinks.pop_back();
    }
    m_bLatched = false;
    m_fLength = 0.0f;
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkEntityCpntIvyController::PostUpdate(const qSTime& time)
{
    if (!m_bLatched)
    {
        // The retract factor applies only to shrinking: a speed of -2 over 0.5 seconds with a
        // factor of 0.5 takes 0.5 off the length instead of 1. Growth ignores it.
        f32 delta = GetGrowthSpeed() * time.m_fElapsed;
        if (delta < 0.0f)
            delta *= m_fRetractFactor;
        SetLength(std::clamp(m_fLength + delta, 0.0f, m_fTotal));
    }
    const qCTkEntityCpntIvyControllerSettings* settings = GetIvySettings();
    // Sits outside the latch test, so a fully grown plant goes on guiding the player.
    if (settings && settings->m_bGuidePlayer && m_pLine)
        GuidePlayer();
}

// Relies on PostUpdate having checked the settings and m_pLine. The whole curve is searched,
// whatever the current length.
void qCTkEntityCpntIvyController::GuidePlayer()
{
    qCTkEntityCpntCharacterController* player = m_pEntity ? qSTkSceneSlots::GetPlayer(m_pEntity->GetScene()) : nullptr;
    const qCEntity* body = player ? player->GetEntity() : nullptr;
    if (!body || m_pLine->GetPointCount() < 2)
        return;
    qSLine3dCursor cursor;
    const f32 distance = m_pLine->GetClosestCursor(body->GetPosition(), &cursor);
    // Written as a negation so that a NaN result also ends here. Out of range nothing is sent to
    // the player.
    if (!(distance < GetIvySettings()->m_fGuideDistanceSquared))
        return;
    qCVec3 direction = m_pLine->GetTangent(cursor);
    if (direction.Normalize())
        player->SetIvyDirection(direction);
}

// ---------------------------------------------------------------------------------------------

bool qCTkEntityCpntIvyLinkSettings::Serialize(qISerializer& s)
{
    // There is no version test, so a field added here would need one to keep reading existing
    // data.
    return qIEntityCpntSettings::Serialize(s) && m_oPlantSpawner.Serialize(s) && s.SerializeFloat(m_fAppearLength, "");
}

const qIMetaClass* qCTkEntityCpntIvyLinkSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntIvyLink::s_pMetaClass;
}

void qCTkEntityCpntIvyLinkSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oPlantSpawner.Get(GoPtrReason_Other);
}

void qCTkEntityCpntIvyLinkSettings::UnloadResources()
{
    m_oPlantSpawner.Unresolve();
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntIvyLinkSettings::Reresolve()
{
    m_oPlantSpawner._Reresolve();
}

// Without settings the link starts to grow in from the root of the plant.
f32 qCTkEntityCpntIvyLink::GetAppearLength() const
{
    const qCTkEntityCpntIvyLinkSettings* settings = GetLinkSettings();
    return settings ? settings->m_fAppearLength : 0.0f;
}

// Finds the spawner that made this link and the one that makes the plant. Without its own spawner
// a link couldn't be brought back by UpdateLinks, so it doesn't register at all.
void qCTkEntityCpntIvyLink::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntIvyLinkSettings* settings = GetLinkSettings();
    qCEntitySettings* owner = settings ? settings->GetOwner() : nullptr;
    m_pOwnSpawner = owner ? As<qCEntitySpawnerGo>(owner->GetOwnerGo()) : nullptr;
    if (!m_pOwnSpawner)
        return;
    m_pPlantSpawner = As<qCEntitySpawnerGo>(settings->m_oPlantSpawner.GetTarget());
    if (!m_pPlantSpawner)
        return;
    // Connecting first and then checking for an existing entity covers both orders, the plant
    // spawning before or after the link.
    m_pPlantSpawner->GetAfterSpawnListeners().ConnectMember<&qCTkEntityCpntIvyLink::_OnPlantSpawned>(this);
    if (m_pPlantSpawner->GetEntity())
        _OnPlantSpawned(m_pPlantSpawner);
}

void qCTkEntityCpntIvyLink::_OnPlantSpawned(qCEntitySpawnerGo* spawner)
{
    qCEntity* entity = spawner ? spawner->GetEntity() : nullptr;
    auto* controller = entity ? static_cast<qCTkEntityCpntIvyController*>(
                                    entity->FindCpnt(qCTkEntityCpntIvyController::s_pMetaClass))
                              : nullptr;
    // The first controller is kept until it is cleared, so a repeated spawn notice can't register
    // the link with a second plant.
    if (!controller || m_pController)
        return;
    m_pController = controller;
    controller->AddLink(this);
}

void qCTkEntityCpntIvyLink::UnresolveLinks()
{
    // ResolveLinks sets the other pointers only after m_pOwnSpawner, so this one test covers them
    // all.
    if (m_pOwnSpawner)
    {
        if (m_pController)
            m_pController->RemoveLink(this);
        m_pController = nullptr;
        // Repeats until no registration is left, because each pass through ResolveLinks connects
        // the listener again.
        if (m_pPlantSpawner)
            while (m_pPlantSpawner->GetAfterSpawnListeners().RemoveMember<&qCTkEntityCpntIvyLink::_OnPlantSpawned>(this))
            {
            }
        m_pOwnSpawner = nullptr;
        m_pPlantSpawner = nullptr;
    }
    qIEntityCpnt::UnresolveLinks();
}
