/*
 * Runs a vertical stack of spawned segment entities above a base entity. Activation spawns the
 * segments into m_vpSegments, bottom first, and starts PostUpdate, which compares the stored level
 * with the height the listed segments need. Removing a segment leaves the level as it is, and that
 * surplus makes the stack fall: PostUpdate lowers the level and _Layout turns it into positions
 * and a published top height. At rest, PostUpdate either reports an empty stack or releases the
 * bottom segment, which leaves the list later through its deactivation or scene-left signal.
 */
#include "game/combat/TkSegmora.h"

#include "entity/Entity.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntState.h"
#include "entity/EntityValue.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkCharacterController.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"

namespace
{
void FillManagerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins SegmoraSegmentManager"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntSegmoraSegmentManagerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillSegmentSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins SegmoraSegment"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntSegmoraSegmentSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntSegmoraSegmentManagerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillManagerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntSegmoraSegmentManager, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntSegmoraSegmentSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillSegmentSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntSegmoraSegment, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntSegmoraSegmentManagerSettings::qCTkEntityCpntSegmoraSegmentManagerSettings()
{
    m_oSpawnerCpnt.m_pOwner = this;
    m_oOnEmptyCpnt.m_pOwner = this;
    m_oSpawnerCpnt.m_pRequiredClass = qCEntityCpntEntitySpawnerSettings::s_pMetaClass;
}

bool qCTkEntityCpntSegmoraSegmentManagerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Data of minor 0 holds neither the release interval nor the gap, and data of minor 1 lacks
    // the gap. A skipped picker keeps the value it had, so fresh settings read from minor 1 data
    // use a gap of 0.0.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return s.SerializeObject(m_oSpawnerCpnt, "") && s.SerializeObject(m_oOnEmptyCpnt, "") &&
           s.SerializeObject(m_oSegmentCountValuePicker, "") && s.SerializeObject(m_oSegmentHeightValuePicker, "") &&
           (v < 1 || s.SerializeObject(m_oReleaseIntervalValuePicker, "")) &&
           (v < 2 || s.SerializeObject(m_oSegmentGapValuePicker, ""));
}

const qIMetaClass* qCTkEntityCpntSegmoraSegmentManagerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntSegmoraSegmentManager::s_pMetaClass;
}

void qCTkEntityCpntSegmoraSegmentManagerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The count picker is an i32 template and the others are f32, so the casts to their shared
    // base give the braced list one element type. A picker added to the settings belongs here and
    // in UnloadResources.
    for (qCEntityCpntValuePicker* picker : {static_cast<qCEntityCpntValuePicker*>(&m_oSegmentCountValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_oSegmentHeightValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_oReleaseIntervalValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_oSegmentGapValuePicker)})
        picker->AcquireValueResources();
}

void qCTkEntityCpntSegmoraSegmentManagerSettings::UnloadResources()
{
    for (qCEntityCpntValuePicker* picker : {static_cast<qCEntityCpntValuePicker*>(&m_oSegmentCountValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_oSegmentHeightValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_oReleaseIntervalValuePicker),
                                            static_cast<qCEntityCpntValuePicker*>(&m_oSegmentGapValuePicker)})
        picker->ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

qCTkEntityCpntSegmoraSegmentSettings::qCTkEntityCpntSegmoraSegmentSettings()
{
    for (qCEntityCpntPicker* picker : {&m_oReadyStateCpnt, &m_oReleasedStateCpnt, &m_oThirdStateCpnt, &m_oBottomStateCpnt})
        picker->m_pOwner = this;
    for (qCEntityCpntPicker* picker : {&m_oReadyStateCpnt, &m_oReleasedStateCpnt, &m_oThirdStateCpnt})
        picker->m_pRequiredClass = qCEntityCpntStateSettings::s_pMetaClass;
}

bool qCTkEntityCpntSegmoraSegmentSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return (v < 1 || (s.SerializeObject(m_oReadyStateCpnt, "") && s.SerializeObject(m_oReleasedStateCpnt, "") &&
                      s.SerializeObject(m_oThirdStateCpnt, ""))) &&
           (v < 2 || s.SerializeObject(m_oBottomStateCpnt, ""));
}

const qIMetaClass* qCTkEntityCpntSegmoraSegmentSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntSegmoraSegment::s_pMetaClass;
}

// --- Manager -----------------------------------------------------------------------------------

qCTkEntityCpntSegmoraSegmentManager::~qCTkEntityCpntSegmoraSegmentManager()
{
    // Segments still listed must not call back into a manager that is gone.
    while (!m_vpSegments.IsEmpty())
        _RemoveSegment(m_vpSegments[m_vpSegments.GetCount() - 1]);
}

void qCTkEntityCpntSegmoraSegmentManager::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntSegmoraSegmentManagerSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    m_pSpawner = static_cast<qCEntityCpntEntitySpawner*>(
        settings->m_oSpawnerCpnt.PickOfType(m_pEntity, qCEntityCpntEntitySpawner::s_pMetaClass));
    m_pOnEmpty = settings->m_oOnEmptyCpnt.Pick(m_pEntity);
    m_oHeight.Bind(m_pEntity, settings->m_oSegmentHeightValuePicker);
    m_oGap.Bind(m_pEntity, settings->m_oSegmentGapValuePicker);
    m_oCount.Bind(m_pEntity, settings->m_oSegmentCountValuePicker);
    m_oInterval.Bind(m_pEntity, settings->m_oReleaseIntervalValuePicker);
    // PostUpdate calls _Layout only while the stack falls, so a gap changed at rest needs this
    // callback to move the segments.
    m_oGap.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCTkEntityCpntSegmoraSegmentManager::OnGapChanged>(this));
}

void qCTkEntityCpntSegmoraSegmentManager::UnresolveLinks()
{
    m_pSpawner = nullptr;
    m_pOnEmpty = nullptr;
    m_oGap.SetChangeCallback({});
    for (qCEntityCpntValuePickerRt* picker : {&m_oHeight, &m_oGap, &m_oCount, &m_oInterval})
        picker->Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntSegmoraSegmentManager::GetValueListeners(u32 valueId)
{
    if (valueId == kCollisionPointValueId)
        return &m_vTopHeightListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntSegmoraSegmentManager::OnActivate()
{
    PublishEntityValue(m_vTopHeightListeners, qCEntityValueUnionArg(qCEntityValueUnion(0.0f)));
    // Taken before the spawning, so it is 0 for an empty list. The first PostUpdate then raises it
    // to the full height, for example from 0 to 4.5 for three segments of 1.5.
    m_fLevel = f32(m_vpSegments.GetCount()) * Height();
    const i32 count = m_oCount.GetValue().GetInt();
    for (i32 i = 0; i < count; ++i)
        _SpawnSegment();
    if (m_pEntity)
        m_pEntity->m_oMovedListeners.ConnectMember<&qCTkEntityCpntSegmoraSegmentManager::OnMoved>(this);
    m_bStepping = true;
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntSegmoraSegmentManager::OnDeactivate()
{
    m_bStepping = false;
    UnregisterPostUpdate(kPostUpdatePriority);
    if (m_pEntity)
        m_pEntity->m_oMovedListeners.RemoveMember<&qCTkEntityCpntSegmoraSegmentManager::OnMoved>(this);
    _RemoveAllSegments();
}

void qCTkEntityCpntSegmoraSegmentManager::_SpawnSegment()
{
    if (!m_pSpawner)
        return;
    m_pSpawner->Activate();
    if (m_pSpawner->m_vpSpawnedEntities.IsEmpty())
        return;
    qCEntity* entity = m_pSpawner->m_vpSpawnedEntities[m_pSpawner->m_vpSpawnedEntities.GetCount() - 1];
    if (!entity)
        return;
    // An entity without a segment component does not join the stack. It gets the same
    // QueueDeferredNotify call that _RemoveAllSegments makes on the entities it lets go.
    if (auto* segment =
            static_cast<qCTkEntityCpntSegmoraSegment*>(entity->FindCpnt(qCTkEntityCpntSegmoraSegment::s_pMetaClass)))
        _AddSegment(segment);
    else
        entity->QueueDeferredNotify();
}

// Puts the segment on top, as index 0 is the bottom. Two signals watch it, the end of its
// deactivation and its entity leaving the scene. Whichever comes first removes it, and
// _RemoveSegment disconnects both.
void qCTkEntityCpntSegmoraSegmentManager::_AddSegment(qCTkEntityCpntSegmoraSegment* segment)
{
    if (!segment)
        return;
    // A refilled stack may report being empty again.
    m_bEmptyFired = false;
    m_vpSegments.Append(segment);
    segment->m_oDeactivationEndSignal.ConnectMember<&qCTkEntityCpntSegmoraSegmentManager::OnSegmentDeactivated>(this);
    if (qCEntity* entity = segment->GetEntity())
        entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntSegmoraSegmentManager::OnSegmentEntityLeft>(this);
}

// Does not touch m_fLevel. With three segments of 1.5 the level is 4.5; taking one away lowers the
// rest height to 3.0, and PostUpdate lets the remaining 1.5 fall. Segments above the removed one
// move down an index, so index times height plus the drop starts them near where they were.
void qCTkEntityCpntSegmoraSegmentManager::_RemoveSegment(qCTkEntityCpntSegmoraSegment* segment)
{
    if (!segment)
        return;
    // The delegate lists keep a dispatch in progress consistent when an entry before it goes.
    segment->m_oDeactivationEndSignal.RemoveMember<&qCTkEntityCpntSegmoraSegmentManager::OnSegmentDeactivated>(this);
    if (qCEntity* entity = segment->GetEntity())
        entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntSegmoraSegmentManager::OnSegmentEntityLeft>(this);
    m_vpSegments.Remove(segment);
}

void qCTkEntityCpntSegmoraSegmentManager::_RemoveAllSegments()
{
    // Each segment is unlisted before its entity is told, so the manager's listeners are already
    // off when the entity reacts.
    while (!m_vpSegments.IsEmpty())
    {
        qCTkEntityCpntSegmoraSegment* top = m_vpSegments[m_vpSegments.GetCount() - 1];
        _RemoveSegment(top);
        if (qCEntity* entity = top->GetEntity())
            entity->QueueDeferredNotify();
    }
}

void qCTkEntityCpntSegmoraSegmentManager::OnSegmentDeactivated(qIEntityCpnt* segment)
{
    _RemoveSegment(static_cast<qCTkEntityCpntSegmoraSegment*>(segment));
}

void qCTkEntityCpntSegmoraSegmentManager::OnSegmentEntityLeft(qCEntity* entity)
{
    for (u32 i = m_vpSegments.GetCount(); i-- > 0;)
        if (m_vpSegments[i]->GetEntity() == entity)
        {
            _RemoveSegment(m_vpSegments[i]);
            return;
        }
}

void qCTkEntityCpntSegmoraSegmentManager::OnMoved(const qCVec3&, qCVec3&)
{
    _Layout();
}

void qCTkEntityCpntSegmoraSegmentManager::OnGapChanged(const qCEntityValueUnion&)
{
    _Layout();
}

void qCTkEntityCpntSegmoraSegmentManager::PostUpdate(const qSTime& time)
{
    const f32 dt = time.m_fElapsed;
    const u32 n = m_vpSegments.GetCount();
    const f32 rest = f32(n) * Height();
    bool falling = false;
    if (m_fLevel > rest)
    {
        // The speed is raised before it is used. At level 4.5, rest 3.0 and a step of 0.1, the
        // speed becomes 0.98 and the level 4.402; the next step gives 1.96 and 4.206.
        m_fFallSpeed += kGravity * dt;
        m_fLevel -= m_fFallSpeed * dt;
        falling = true;
    }
    // Catches a fall that went past the rest height, and also a level left too low by added
    // segments or a larger height. Setting it to exactly rest is what lets the float comparison
    // further down recognise a resting stack.
    if (m_fLevel < rest)
    {
        m_fLevel = rest;
        m_fFallSpeed = 0.0f;
    }
    if (falling)
    {
        // How far the segments still hang above their resting places, 1.402 after the first step
        // of that example. On landing it becomes 0, and the last _Layout of the fall puts them in
        // place.
        m_fDrop = m_fLevel - f32(n) * Height();
        _Layout();
    }
    // No segment is started or released in mid-fall, and an emptied stack has to sink to 0 before
    // it is reported.
    if (m_fLevel != rest)
        return;
    if (n == 0)
    {
        if (!m_bEmptyFired)
        {
            m_bEmptyFired = true;
            if (m_pOnEmpty)
                m_pOnEmpty->Activate();
        }
        return;
    }
    qCTkEntityCpntSegmoraSegment* bottom = m_vpSegments[0];
    // The release timer stands still until the bottom segment's ready state is active. _Release
    // deactivates that state, so a segment on its way out is not released again while it is still
    // listed, unless the state comes back on.
    if (!bottom->GetReadyState() || !bottom->GetReadyState()->IsActive())
        return;
    if (!bottom->m_bStarted)
    {
        bottom->m_bStarted = true;
        if (bottom->GetBottomState())
            bottom->GetBottomState()->Activate();
    }
    // The timer starts at 0, so the first ready bottom segment is released in the same step, given
    // a step longer than zero. Later ones wait for the interval, and time spent falling or waiting
    // for the ready state does not count.
    m_fReleaseTimer -= dt;
    if (m_fReleaseTimer < 0.0f)
    {
        m_fReleaseTimer = m_oInterval.GetValue().GetFloat();
        bottom->_Release();
    }
}

void qCTkEntityCpntSegmoraSegmentManager::_Layout()
{
    if (!m_pEntity)
        return;
    const qCVec3 base = m_pEntity->GetPosition();
    const f32 height = Height(), gap = Gap();
    const u32 n = m_vpSegments.GetCount();
    for (u32 i = 0; i < n; ++i)
    {
        // Each segment has its gap beneath it, the bottom one included. With height 1.5, gap 0.2
        // and no drop, the offsets are 0.2, 1.9 and 3.6.
        const f32 at = f32(i) * height + m_fDrop + f32(i + 1) * gap;
        if (qCEntity* entity = m_vpSegments[i]->GetEntity())
            entity->SetPositionRaw(base + qCVec3(0.0f, at, 0.0f), "Segmora layout");
    }
    // Measured from the base entity, not in world space. In that example it is 3 * 0.2 + 4.5 =
    // 5.1, the top segment's 3.6 plus its height.
    PublishEntityValue(m_vTopHeightListeners, qCEntityValueUnionArg(qCEntityValueUnion(f32(n) * gap + m_fLevel)));
}

// --- Segment -----------------------------------------------------------------------------------

void qCTkEntityCpntSegmoraSegment::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntSegmoraSegmentSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    m_pReady = settings->m_oReadyStateCpnt.PickOfType(m_pEntity, qCEntityCpntState::s_pMetaClass);
    m_pReleased = settings->m_oReleasedStateCpnt.PickOfType(m_pEntity, qCEntityCpntState::s_pMetaClass);
    m_pThird = settings->m_oThirdStateCpnt.PickOfType(m_pEntity, qCEntityCpntState::s_pMetaClass);
    m_pBottom = settings->m_oBottomStateCpnt.PickOfType(m_pEntity, qCEntityCpntState::s_pMetaClass);
}

void qCTkEntityCpntSegmoraSegment::UnresolveLinks()
{
    m_pReady = m_pReleased = m_pThird = m_pBottom = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntSegmoraSegment::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_bStarted = false;
}

void qCTkEntityCpntSegmoraSegment::OnDeactivate()
{
    // The player is reached only through the scene, and the scene only through m_pEntity, so past
    // the test below m_pEntity is known to be set. Without a player the rotation stays as it is.
    auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    qCTkEntityCpntCharacterController* player = scene ? scene->GetPlayer() : nullptr;
    if (!player || !player->GetEntity())
        return;
    qCQuaternion rotation;
    rotation.SetLookRotation(player->GetEntity()->GetPosition() - m_pEntity->GetPosition(), qCVec3(0.0f, 1.0f, 0.0f));
    m_pEntity->SetRotation(rotation);
}

// Only switches states. The segment stays in the manager's list until it deactivates or its entity
// leaves the scene. A state that is null is skipped.
void qCTkEntityCpntSegmoraSegment::_Release()
{
    if (m_pReady)
        m_pReady->Deactivate();
    if (m_pReleased)
        m_pReleased->Activate();
}
