/*
 * Compares the positions of linked objects with a box and turns changes between two steps into
 * component activations. The shared base does this in StepUpdate() and reaches the objects through
 * GetSlotCount() and GetSlotPosition(), which the two detectors implement; m_vbInside keeps one
 * flag per slot from the step before. Targets are resolved as the settings load, picked components
 * in ResolveLinks(), and the slots are filled in OnActivate(), so activation relies on the other
 * two. The box stays where PlaceBox() last put it. The entity detector also moves its listener
 * between spawner and entity as entities come and go.
 */
#include "entity/gameplay/Detectors.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <cstdio>

namespace
{
// The three pickers, labelled with what the detector watches ("GO" or "entity").
template <class C>
void RegisterDetectorPickers(qIMetaClass* meta, const char* watched)
{
    // Braced initialisers are evaluated from left to right, so the order of the rows is the order
    // of the NextMemberId() calls. It differs from the order in which Serialize() stores the
    // pickers.
    const struct
    {
        qCTMetaAttribute<qCEntityCpntPicker>* m_pAttribute;
        const char* m_pLabel;
        const char* m_pHelp;
    } pickers[] = {
        {Q_META_ATTRIBUTE(meta, C, m_oActivateOnAllEnterCpnt, NextMemberId()), "On all %s enter, activate component :",
         "Component to be activated when all the linked entities enter the detector."},
        {Q_META_ATTRIBUTE(meta, C, m_oActivateOnOneExitCpnt, NextMemberId()), "On one %s exit, activate component :",
         "Component to be activated when one of the linked entities exits the detector."},
        {Q_META_ATTRIBUTE(meta, C, m_oActivateOnOneEnterCpnt, NextMemberId()), "On one %s enter, activate component :",
         "Component to be activated when one of the linked entities enters the detector."},
    };
    for (const auto& picker : pickers)
    {
        if (!picker.m_pAttribute)
            continue;
        // Each m_pLabel serves as a format string and must hold exactly one %s. The longest
        // result, "On one entity enter, activate component :", takes 41 characters plus the
        // terminator; snprintf would cut one that did not fit.
        char label[64];
        std::snprintf(label, sizeof(label), picker.m_pLabel, watched);
        picker.m_pAttribute->SetLabel(qCTStringRef<qChar>(label));
        picker.m_pAttribute->SetSubGroup(qCTStringRef<qChar>(picker.m_pHelp));
    }
}

void FillGoDetectorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Simple GO Detector"_qs);
    metaClass->SetVersion(qCEntityCpntSimpleDetectorSettingsBase::kVersionMajor,
                          qCEntityCpntSimpleDetectorSettingsBase::kVersionMinor);
    RegisterDetectorPickers<qCEntityCpntSimpleGODetectorSettings>(meta, "GO");
}

void FillEntityDetectorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Simple Entity Detector"_qs);
    metaClass->SetVersion(qCEntityCpntSimpleDetectorSettingsBase::kVersionMajor,
                          qCEntityCpntSimpleDetectorSettingsBase::kVersionMinor);
    RegisterDetectorPickers<qCEntityCpntSimpleEntityDetectorSettings>(meta, "entity");
}

// The faces belong to the box: with bounds of -0.5 and 0.5, a point at 0.5 is still inside. It
// needs min <= max on each axis, otherwise no point passes.
bool Contains(const qCBox3& box, const qCVec3& p)
{
    return box.m_v3Min.m_fX <= p.m_fX && p.m_fX <= box.m_v3Max.m_fX && box.m_v3Min.m_fY <= p.m_fY &&
           p.m_fY <= box.m_v3Max.m_fY && box.m_v3Min.m_fZ <= p.m_fZ && p.m_fZ <= box.m_v3Max.m_fZ;
}

using SpawnedListener = qCEntitySpawnerGo::SpawnerListeners::Delegate;
using DespawnListener = qCEntity::EntitySignal::Delegate;
} // namespace

// Both settings classes name qIEntityCpntSettings as their parent, since the base they share has
// no meta class. That is also why the pickers are registered separately for each concrete class.
Q_META_CLASS_REGISTER(qCEntityCpntSimpleGODetectorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillGoDetectorSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSimpleGODetector, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntSimpleEntityDetectorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillEntityDetectorSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSimpleEntityDetector, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntSimpleDetectorSettingsBase::qCEntityCpntSimpleDetectorSettingsBase()
{
    m_oTargets.SetOwner(this);
}

bool qCEntityCpntSimpleDetectorSettingsBase::Serialize(qISerializer& s)
{
    // The chain stops at the first field that fails, and the fields after it are then left
    // untouched.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oTargets, "") &&
           s.SerializeObject(m_oActivateOnOneEnterCpnt, "") && s.SerializeObject(m_oActivateOnOneExitCpnt, "") &&
           s.SerializeObject(m_oActivateOnAllEnterCpnt, "") && s.SerializeFloat(m_oBox.m_v3Min.m_fX, "") &&
           s.SerializeFloat(m_oBox.m_v3Min.m_fY, "") && s.SerializeFloat(m_oBox.m_v3Min.m_fZ, "") &&
           s.SerializeFloat(m_oBox.m_v3Max.m_fX, "") && s.SerializeFloat(m_oBox.m_v3Max.m_fY, "") &&
           s.SerializeFloat(m_oBox.m_v3Max.m_fZ, "");
}

void qCEntityCpntSimpleDetectorSettingsBase::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oTargets.ResolveAll();
}

void qCEntityCpntSimpleDetectorSettingsBase::UnloadResources()
{
    // Mirrors LoadResources(): the targets are let go before the base unloads.
    m_oTargets.UnresolveAll();
    qIEntityCpntSettings::UnloadResources();
}

qCEntityCpntSimpleGODetectorSettings::qCEntityCpntSimpleGODetectorSettings()
{
    m_oTargets.SetOwner(this, qCGameObject::GetStaticMetaClass());
}

const qIMetaClass* qCEntityCpntSimpleGODetectorSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSimpleGODetector::s_pMetaClass;
}

qCEntityCpntSimpleEntityDetectorSettings::qCEntityCpntSimpleEntityDetectorSettings()
{
    // OnActivate() turns these targets into qCEntitySpawnerGo with a static_cast, which checks
    // nothing at run time, so the class given here and that cast must stay in agreement.
    m_oTargets.SetOwner(this, qCEntitySpawnerGo::GetStaticMetaClass());
}

const qIMetaClass* qCEntityCpntSimpleEntityDetectorSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSimpleEntityDetector::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Both detectors

qCEntityCpntSimpleDetectorBase::qCEntityCpntSimpleDetectorBase(const qCEntityCpntSimpleDetectorBase& other)
    : qIEntityCpnt(other), m_oWorldFrame(other.m_oWorldFrame), m_oLocalBox(other.m_oLocalBox),
      m_bAllInside(other.m_bAllInside), m_bAnyInside(other.m_bAnyInside)
{
    // A copy has not joined the step itself. If the flag were set here, JoinStep() would take the
    // copy for registered and it would never be stepped.
    m_abPhaseRegistered[EntityPhase_Step] = false;
}

void qCEntityCpntSimpleDetectorBase::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const qCEntityCpntSimpleDetectorSettingsBase* settings = GetDetectorSettings())
    {
        m_pOnOneEnterCpnt = settings->m_oActivateOnOneEnterCpnt.Pick(m_pEntity);
        m_pOnOneExitCpnt = settings->m_oActivateOnOneExitCpnt.Pick(m_pEntity);
        m_pOnAllEnterCpnt = settings->m_oActivateOnAllEnterCpnt.Pick(m_pEntity);
    }
}

void qCEntityCpntSimpleDetectorBase::UnresolveLinks()
{
    m_pOnOneEnterCpnt = m_pOnOneExitCpnt = m_pOnAllEnterCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntSimpleDetectorBase::GetValueListeners(u32 valueId)
{
    // The base is asked first, so the count is offered only for an id that the base does not know.
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    return valueId == kCountValueId ? &m_vCountListeners : nullptr;
}

// The scale goes into the box and not into the frame, which holds only translation and rotation.
// With a scale of 2 the default box runs from -1 to 1 on each axis. On failure neither output is
// written.
bool qCEntityCpntSimpleDetectorBase::ComputeBox(qCMatrix4& frame, qCBox3& box) const
{
    const qCEntityCpntSimpleDetectorSettingsBase* settings = GetDetectorSettings();
    if (!settings || !m_pEntity)
        return false;
    const qCVec3& scale = m_pEntity->GetScale();
    box = settings->m_oBox;
    box.m_v3Min.MultiplyComponents(scale);
    box.m_v3Max.MultiplyComponents(scale);
    frame.SetIdentity();
    frame.SetTranslation(m_pEntity->GetPosition());
    frame.SetRotationFromQuaternion(m_pEntity->GetRotation());
    return true;
}

void qCEntityCpntSimpleDetectorBase::PlaceBox()
{
    // The result can be ignored: when ComputeBox() fails, the previous frame and box stay in
    // place.
    ComputeBox(m_oWorldFrame, m_oLocalBox);
}

void qCEntityCpntSimpleDetectorBase::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    // Local copies keep drawing from moving the box that StepUpdate() tests. Once the entity has
    // moved, the drawn box and the tested one can therefore differ.
    qCMatrix4 frame;
    qCBox3 box;
    if (!renderer || !IsActive() || !ComputeBox(frame, box))
        return;
    const qCColor colour = m_bAllInside   ? qCColor(0.0f, 1.0f, 0.0f, 1.0f)
                           : m_bAnyInside ? qCColor(0.0f, 0.5f, 0.0f, 1.0f)
                                          : qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    renderer->DrawBox(box, frame, qSImDrawParams(qSImDrawParams::GetDefault(), colour));
}

void qCEntityCpntSimpleDetectorBase::JoinStep()
{
    // The check lets OnActivate() run twice in a row without a second registration.
    if (!IsPhaseRegistered(EntityPhase_Step))
        RegisterStepUpdate(kStepPriority);
}

void qCEntityCpntSimpleDetectorBase::LeaveStep()
{
    if (IsPhaseRegistered(EntityPhase_Step))
        UnregisterStepUpdate(kStepPriority);
}

// Scans the slots first, then activates. Take three slots that were in, in, out and are now out,
// in, in: one exit and one enter are activated, the published count is 2, and 2 of 3 is not "all".
void qCEntityCpntSimpleDetectorBase::StepUpdate(const qSTime& time)
{
    (void)time;
    m_bAnyInside = false;
    qCTVector<u32> entered;
    u32 left = 0;
    u32 inside = 0;
    const u32 count = GetSlotCount();
    for (u32 slot = 0; slot < count && slot < m_vbInside.GetCount(); ++slot)
    {
        qCVec3 position;
        // A slot without an object keeps its flag and adds to neither list nor counter. It still
        // belongs to count, so "all inside" cannot be reached while a slot is empty.
        if (!GetSlotPosition(slot, position))
            continue;
        const bool now = Contains(m_oLocalBox, m_oWorldFrame.WorldToLocalScaled(position));
        const bool before = m_vbInside[slot] != 0;
        if (before && !now)
            ++left;
        else if (!before && now)
            entered.Append(slot);
        m_vbInside[slot] = now ? 1 : 0;
        if (now)
        {
            m_bAnyInside = true;
            ++inside;
        }
    }
    // Activations wait until the scan is over, so a picked component that changes the slots cannot
    // disturb it. The enter component is activated once per object that entered, then the exit
    // component once per object that left. m_bAllInside still holds the previous step's value
    // during these calls.
    for (u32 i = 0; i < entered.GetCount(); ++i)
        ActivateCpnt(this, m_pOnOneEnterCpnt);
    for (u32 i = 0; i < left; ++i)
        ActivateCpnt(this, m_pOnOneExitCpnt);
    // Only the change from not all to all activates the component; staying complete does not
    // repeat it.
    const bool all = inside == count;
    if (all && !m_bAllInside)
        ActivateCpnt(this, m_pOnAllEnterCpnt);
    m_bAllInside = all;
    // Published on every step, whether or not the number changed.
    PublishEntityValue(m_vCountListeners, qCEntityValueUnionArg(qCEntityValueUnion(static_cast<i32>(inside))));
}

// ---------------------------------------------------------------------------------------------
// GO detector

void qCEntityCpntSimpleGODetector::BindPersistentData()
{
    qCEntityCpntSimpleDetectorBase::BindPersistentData();
    PlaceBox();
    m_bAllInside = false;
    m_bAnyInside = false;
}

void qCEntityCpntSimpleGODetector::OnActivate()
{
    JoinStep();
    m_vpTargets.Clear();
    if (const qCEntityCpntSimpleDetectorSettingsBase* settings = GetDetectorSettings())
        for (u32 i = 0; i < settings->m_oTargets.GetCount(); ++i)
            m_vpTargets.Append(settings->m_oTargets[i].GetTarget());
    m_vbInside.Clear();
    m_vbInside.Resize(m_vpTargets.GetCount());
    // Every object starts as outside, so one already in the box counts as entering on the first
    // step that finds it there.
    for (u32 i = 0; i < m_vbInside.GetCount(); ++i)
        m_vbInside[i] = 0;
}

void qCEntityCpntSimpleGODetector::OnDeactivate()
{
    m_vpTargets.Clear();
    m_vpTargets.SetCapacity(0);
    m_vbInside.Clear();
    m_vbInside.SetCapacity(0);
    LeaveStep();
}

bool qCEntityCpntSimpleGODetector::GetSlotPosition(u32 slot, qCVec3& out) const
{
    // The slot is not checked here; the caller must keep it below GetSlotCount().
    const qIGameObject* target = m_vpTargets[slot];
    if (!target)
        return false;
    out = target->GetWorldPosition();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Entity detector

qCEntityCpntSimpleEntityDetector::~qCEntityCpntSimpleEntityDetector()
{
    // The delegates hold a pointer to this object, so they must be taken back before it goes away.
    Disconnect();
}

void qCEntityCpntSimpleEntityDetector::ResolveLinks()
{
    qCEntityCpntSimpleDetectorBase::ResolveLinks();
    PlaceBox();
}

void qCEntityCpntSimpleEntityDetector::OnActivate()
{
    JoinStep();
    // Drops the lists and delegates of an earlier activation, so activating again neither appends
    // the spawners a second time nor connects twice.
    Disconnect();
    if (const qCEntityCpntSimpleDetectorSettingsBase* settings = GetDetectorSettings())
        for (u32 i = 0; i < settings->m_oTargets.GetCount(); ++i)
            m_vpSpawnerGos.Append(static_cast<qCEntitySpawnerGo*>(settings->m_oTargets[i].GetTarget()));
    m_vbInside.Resize(m_vpSpawnerGos.GetCount());
    m_vpEntities.Resize(m_vpSpawnerGos.GetCount());
    for (u32 i = 0; i < m_vpSpawnerGos.GetCount(); ++i)
    {
        m_vbInside[i] = 0;
        m_vpEntities[i] = nullptr;
        qCEntitySpawnerGo* spawner = m_vpSpawnerGos[i];
        if (!spawner)
            continue;
        // Each filled slot listens to one source: its entity's departure if there is one,
        // otherwise the spawner's next spawn. Disconnect() relies on this to know where to remove
        // the delegate.
        if (qCEntity* entity = spawner->GetEntity())
        {
            m_vpEntities[i] = entity;
            entity->m_oLeftSceneListeners.Connect(
                DespawnListener::FromMember<&qCEntityCpntSimpleEntityDetector::_OnEntityDespawned>(this));
        }
        else
            spawner->GetAfterSpawnListeners().Connect(
                SpawnedListener::FromMember<&qCEntityCpntSimpleEntityDetector::_OnSpawnerSpawned>(this));
    }
}

void qCEntityCpntSimpleEntityDetector::OnDeactivate()
{
    Disconnect();
    LeaveStep();
}

// Takes every delegate back, from the entity when the slot has one, else from the spawner GO.
void qCEntityCpntSimpleEntityDetector::Disconnect()
{
    for (u32 i = 0; i < m_vpSpawnerGos.GetCount(); ++i)
    {
        if (qCEntity* entity = i < m_vpEntities.GetCount() ? m_vpEntities[i] : nullptr)
            entity->m_oLeftSceneListeners.Remove(
                DespawnListener::FromMember<&qCEntityCpntSimpleEntityDetector::_OnEntityDespawned>(this));
        else if (qCEntitySpawnerGo* spawner = m_vpSpawnerGos[i])
            spawner->GetAfterSpawnListeners().Remove(
                SpawnedListener::FromMember<&qCEntityCpntSimpleEntityDetector::_OnSpawnerSpawned>(this));
    }
    // The lists are emptied only now, because the loop above needs them to find the delegates.
    m_vpSpawnerGos.Clear();
    m_vpSpawnerGos.SetCapacity(0);
    m_vpEntities.Clear();
    m_vpEntities.SetCapacity(0);
    m_vbInside.Clear();
    m_vbInside.SetCapacity(0);
}

void qCEntityCpntSimpleEntityDetector::_OnSpawnerSpawned(qCEntitySpawnerGo* spawner)
{
    for (u32 i = 0; i < m_vpSpawnerGos.GetCount(); ++i)
    {
        // Slots of other spawners, and slots that already track an entity, are left alone.
        if (m_vpSpawnerGos[i] != spawner || m_vpEntities[i])
            continue;
        // The slot stops waiting for a spawn and starts waiting for the entity to leave.
        spawner->GetAfterSpawnListeners().Remove(
            SpawnedListener::FromMember<&qCEntityCpntSimpleEntityDetector::_OnSpawnerSpawned>(this));
        m_vpEntities[i] = spawner->GetEntity();
        if (m_vpEntities[i])
            m_vpEntities[i]->m_oLeftSceneListeners.Connect(
                DespawnListener::FromMember<&qCEntityCpntSimpleEntityDetector::_OnEntityDespawned>(this));
        // The new entity starts as outside, so if it spawns in the box the next step reports an
        // enter.
        m_vbInside[i] = 0;
    }
}

void qCEntityCpntSimpleEntityDetector::_OnEntityDespawned(qCEntity* entity)
{
    for (u32 i = 0; i < m_vpEntities.GetCount(); ++i)
    {
        if (m_vpEntities[i] != entity)
            continue;
        // The reverse handover: from the departed entity back to the spawner, ready for its next
        // spawn.
        entity->m_oLeftSceneListeners.Remove(
            DespawnListener::FromMember<&qCEntityCpntSimpleEntityDetector::_OnEntityDespawned>(this));
        if (qCEntitySpawnerGo* spawner = m_vpSpawnerGos[i])
            spawner->GetAfterSpawnListeners().Connect(
                SpawnedListener::FromMember<&qCEntityCpntSimpleEntityDetector::_OnSpawnerSpawned>(this));
        // With the entity null, GetSlotPosition() returns false and StepUpdate() skips the slot,
        // which is why no exit is counted.
        m_vpEntities[i] = nullptr;
        m_vbInside[i] = 0;
    }
}

bool qCEntityCpntSimpleEntityDetector::GetSlotPosition(u32 slot, qCVec3& out) const
{
    const qCEntity* entity = slot < m_vpEntities.GetCount() ? m_vpEntities[slot] : nullptr;
    if (!entity)
        return false;
    out = entity->GetPosition();
    return true;
}
