/*
 * Joins corruption listeners to the zone controllers of a scene and lets cleansed elements become
 * corrupted again. An activated listener goes to the scene context, which hands it to the first
 * controller that claims it or keeps it in a free list; deactivation takes it off the list that
 * holds it. SetController, OnZoneCleared and PublishVillage then publish values and activate
 * linked components. An element also subscribes to its cleansed state, whose activation-end signal
 * starts a timer that PostUpdate runs down before activating the corrupted state.
 */
#include "game/combat/TkCorruption.h"

#include "entity/Entity.h"
#include "entity/EntityCpntState.h"
#include "entity/EntityValue.h"
#include "entity/gameplay/StoredLayout.h"
#include "maths/ImRenderer.h"
#include "physics/CollisionVolume.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

namespace
{
void FillListenerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Corruption Listener"_qs);
    // The version belongs to this class alone. The element settings derive from these but declare
    // their own minor, so the two sets of fields can grow separately.
    metaClass->SetVersion(1, qCTkEntityCpntCorruptionListenerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillElementSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Corruption Element"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntCorruptionElementSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkCorruptionSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntCorruptionListenerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillListenerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCorruptionElementSettings, qCTkEntityCpntCorruptionListenerSettings,
                      MetaClassOption_NoCopy, &FillElementSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCorruptionListener, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntCorruptionElement, qCTkEntityCpntCorruptionListener, MetaClassOption_None, nullptr)

// --- Scene context ---------------------------------------------------------------------------

void qCTkCorruptionSceneContext::AddController(qCTkEntityCpntCorruptionController* controller)
{
    if (!controller)
        return;
    // Only free listeners are offered to the new controller; those already held by another one
    // stay where they are, even if both would claim them.
    m_vpControllers.Append(controller);
    for (qCTkEntityCpntCorruptionListener* listener = m_FreeListeners.GetFirst(); listener != m_FreeListeners.GetEnd();)
    {
        // The successor is fetched before the listener can be unlinked, because moving it to
        // another list changes its links and would lead the loop astray.
        qCTkEntityCpntCorruptionListener* next = qCTkCorruptionListenerList::Next(listener);
        if (controller->Claims(*listener))
        {
            qCTkCorruptionListenerList::Unlink(listener);
            controller->AddListener(listener);
        }
        listener = next;
    }
}

void qCTkCorruptionSceneContext::RemoveController(qCTkEntityCpntCorruptionController* controller)
{
    if (!controller)
        return;
    // The loop relies on RemoveListener taking the first entry off the controller's list;
    // otherwise it would not end. The listeners go to the free list without being offered to the
    // remaining controllers, and wait there for a later AddController.
    while (!controller->GetListeners().IsEmpty())
    {
        qCTkEntityCpntCorruptionListener* listener = controller->GetListeners().GetFirst();
        controller->RemoveListener(listener);
        m_FreeListeners.Prepend(listener);
    }
    m_vpControllers.Remove(controller);
}

void qCTkCorruptionSceneContext::AddListener(qCTkEntityCpntCorruptionListener* listener)
{
    if (!listener)
        return;
    if (qCTkEntityCpntCorruptionController* controller = FindController(listener))
        controller->AddListener(listener);
    else
        m_FreeListeners.Prepend(listener);
}

void qCTkCorruptionSceneContext::RemoveListener(qCTkEntityCpntCorruptionListener* listener)
{
    if (!listener)
        return;
    // The listener's own controller pointer decides which list to use. The Contains test leaves a
    // listener alone if it is in neither place, for instance when it was never added.
    if (qCTkEntityCpntCorruptionController* controller = listener->GetController())
        controller->RemoveListener(listener);
    else if (m_FreeListeners.Contains(listener))
        qCTkCorruptionListenerList::Unlink(listener);
}

qCTkEntityCpntCorruptionController* qCTkCorruptionSceneContext::FindController(
    const qCTkEntityCpntCorruptionListener* listener) const
{
    // Controllers are asked in the order of the array, so where zones overlap the first match
    // wins. A null listener matches none.
    for (qCTkEntityCpntCorruptionController* controller : m_vpControllers)
        if (listener && controller->Claims(*listener))
            return controller;
    return nullptr;
}

// --- Settings ----------------------------------------------------------------------------------

qCTkEntityCpntCorruptionListenerSettings::qCTkEntityCpntCorruptionListenerSettings()
{
    m_oOnClearedCpnt.m_pOwner = this;
    m_oOnCountedCpnt.m_pOwner = this;
}

bool qCTkEntityCpntCorruptionListenerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Each check lets an older file pass over a field it does not hold. A file with minor 2
    // supplies both pickers but not the flag, which keeps its present value. The && chain stops at
    // the first failed read.
    const u32 v = StoredMinor(s, *qCTkEntityCpntCorruptionListenerSettings::s_pMetaClass);
    return (v < 1 || s.SerializeObject(m_oOnClearedCpnt, "")) && (v < 2 || s.SerializeObject(m_oOnCountedCpnt, "")) &&
           (v < 3 || s.SerializeBool(m_bOutsideProgression, ""));
}

const qIMetaClass* qCTkEntityCpntCorruptionListenerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCorruptionListener::s_pMetaClass;
}

qCTkEntityCpntCorruptionElementSettings::qCTkEntityCpntCorruptionElementSettings()
{
    for (qCEntityCpntPicker* picker : {&m_oCleansedStateCpnt, &m_oCorruptedStateCpnt, &m_oPulseCpnt})
        picker->m_pOwner = this;
    // These two must be state components, in line with the type ResolveLinks asks for when it
    // picks them. The pulse may be any component.
    m_oCleansedStateCpnt.m_pRequiredClass = qCEntityCpntStateSettings::s_pMetaClass;
    m_oCorruptedStateCpnt.m_pRequiredClass = qCEntityCpntStateSettings::s_pMetaClass;
}

bool qCTkEntityCpntCorruptionElementSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntCorruptionListenerSettings::Serialize(s))
        return false;
    // The base class has read its own fields by now, using its own minor. The order here is the
    // stored one, corrupted, pulse, cleansed, and must stay so.
    const u32 v = StoredMinor(s, *s_pMetaClass);
    return (v < 1 || s.SerializeObject(m_oCorruptedStateCpnt, "")) && (v < 2 || s.SerializeObject(m_oPulseCpnt, "")) &&
           (v < 3 || s.SerializeObject(m_oCleansedStateCpnt, ""));
}

const qIMetaClass* qCTkEntityCpntCorruptionElementSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCorruptionElement::s_pMetaClass;
}

// --- Listener ----------------------------------------------------------------------------------

void qCTkEntityCpntCorruptionListener::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    // Without an entity, or a context in its scene, this stays null and OnActivate registers the
    // listener nowhere.
    m_pContext = m_pEntity ? FindSceneContextOfSameType<qCTkCorruptionSceneContext>(m_pEntity->GetScene()) : nullptr;
}

void qCTkEntityCpntCorruptionListener::Uninit()
{
    m_pContext = nullptr;
    qIEntityCpnt::Uninit();
}

void qCTkEntityCpntCorruptionListener::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntCorruptionListenerSettings* settings = GetListenerSettings();
    if (!settings || !m_pEntity)
        return;
    m_pOnCleared = settings->m_oOnClearedCpnt.Pick(m_pEntity);
    m_pOnCounted = settings->m_oOnCountedCpnt.Pick(m_pEntity);
}

void qCTkEntityCpntCorruptionListener::UnresolveLinks()
{
    m_pOnCleared = m_pOnCounted = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntCorruptionListener::GetValueListeners(u32 valueId)
{
    if (valueId == kInCorruptionValueId)
        return &m_InCorruptionListeners;
    if (valueId == kVillageValueId)
        return &m_VillageListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntCorruptionListener::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    if (!params || !params->IsRequested() || !m_pEntity)
        return;
    // The listener has no shape of its own to draw, so it shows the entity's collision volume
    // instead.
    if (qIEntityCpnt* volume = m_pEntity->FindCpnt(qCEntityCpntCollisionVolume::s_pMetaClass))
        volume->DebugDraw(renderer, params);
}

void qCTkEntityCpntCorruptionListener::OnActivate()
{
    // The defaults go out before registration. A controller taking the listener can publish true
    // through SetController, and publishing afterwards would overwrite that with false.
    PublishEntityValue(m_VillageListeners, qCEntityValueUnionArg(qCEntityValueUnion(kNoVillage)));
    PublishEntityValue(m_InCorruptionListeners, qCEntityValueUnionArg(qCEntityValueUnion(false)));
    if (m_pContext)
        m_pContext->AddListener(this);
}

void qCTkEntityCpntCorruptionListener::OnDeactivate()
{
    // The controller is told when there is one, so that it can do its own bookkeeping; a listener
    // in the free list is simply unlinked. One that is in no list needs nothing.
    if (m_pController)
        m_pController->RemoveListener(this);
    else if (GetList())
        qCTkCorruptionListenerList::Unlink(this);
}

void qCTkEntityCpntCorruptionListener::SetController(qCTkEntityCpntCorruptionController* controller)
{
    m_pController = controller;
    // Having a controller is what counts as being in corruption, so passing null publishes false.
    PublishEntityValue(m_InCorruptionListeners, qCEntityValueUnionArg(qCEntityValueUnion(controller != nullptr)));
}

void qCTkEntityCpntCorruptionListener::OnZoneCleared()
{
    if (m_pOnCleared)
        m_pOnCleared->Activate();
    // The value turns false although the controller pointer is kept: the listener still belongs to
    // the zone, which is no longer corrupted.
    PublishEntityValue(m_InCorruptionListeners, qCEntityValueUnionArg(qCEntityValueUnion(false)));
}

void qCTkEntityCpntCorruptionListener::PublishVillage()
{
    const i32 village = m_pController ? m_pController->GetPublishedVillage() : kNoVillage;
    // The value is published before the linked component is activated, so that component can
    // already read the new village. With no controller the value is kNoVillage, and the link is
    // activated all the same.
    PublishEntityValue(m_VillageListeners, qCEntityValueUnionArg(qCEntityValueUnion(village)));
    if (m_pOnCounted)
        m_pOnCounted->Activate();
}

bool qCTkEntityCpntCorruptionListener::IsElement() const
{
    // Compares the exact class, so a class derived from the element would not count as one.
    return GetMetaClass() == qCTkEntityCpntCorruptionElement::s_pMetaClass;
}

// --- Element -----------------------------------------------------------------------------------

void qCTkEntityCpntCorruptionElement::ResolveLinks()
{
    qCTkEntityCpntCorruptionListener::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntCorruptionElementSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // Picked by type, because the code below uses state members such as the activation-end signal
    // on the result.
    m_pCorruptedState = settings->m_oCorruptedStateCpnt.PickOfType(m_pEntity, qCEntityCpntState::s_pMetaClass);
    m_pCleansedState = settings->m_oCleansedStateCpnt.PickOfType(m_pEntity, qCEntityCpntState::s_pMetaClass);
    m_pPulse = settings->m_oPulseCpnt.Pick(m_pEntity);
}

void qCTkEntityCpntCorruptionElement::UnresolveLinks()
{
    m_pCorruptedState = m_pCleansedState = m_pPulse = nullptr;
    qCTkEntityCpntCorruptionListener::UnresolveLinks();
}

bool qCTkEntityCpntCorruptionElement::IsCleansed() const
{
    // The state component itself holds the answer; no separate flag has to be kept in step with
    // it. An element without a cleansed state is never cleansed.
    return m_pCleansedState && m_pCleansedState->IsActive();
}

void qCTkEntityCpntCorruptionElement::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    if (!renderer || !m_pSettings || !m_pSettings->m_bDebugDraw || !m_pEntity)
        return;
    const qCVec3 at = m_pEntity->GetPosition();
    qSImDrawParams draw;
    for (const qCTkEntityCpntCorruptionElement* neighbour : m_vpNeighbours)
    {
        if (!neighbour->GetEntity())
            continue;
        // Green lines lead to active neighbours and red ones to inactive neighbours, which are the
        // ones that can start a spread in OnCleansed.
        draw.m_oColor = neighbour->IsActive() ? qCColor(0.0f, 1.0f, 0.0f, 1.0f) : qCColor(1.0f, 0.0f, 0.0f, 1.0f);
        renderer->DrawLine(at, neighbour->GetEntity()->GetPosition(), draw);
    }
    draw.m_oColor = qCColor(0.0f, 1.0f, 1.0f, 1.0f);
    renderer->DrawLine(at, qCVec3(at.m_fX, at.m_fY + 50.0f, at.m_fZ), draw);
}

void qCTkEntityCpntCorruptionElement::OnActivate()
{
    qCTkEntityCpntCorruptionListener::OnActivate();
    // The flag prevents a second connection, which would run OnCleansed twice for one signal.
    if (m_pCleansedState && !m_bCleansedSubscribed)
    {
        m_pCleansedState->m_oActivationEndSignal.ConnectMember<&qCTkEntityCpntCorruptionElement::OnCleansed>(this);
        m_bCleansedSubscribed = true;
    }
}

void qCTkEntityCpntCorruptionElement::OnDeactivate()
{
    if (m_pCleansedState && m_bCleansedSubscribed)
        m_pCleansedState->m_oActivationEndSignal.RemoveMember<&qCTkEntityCpntCorruptionElement::OnCleansed>(this);
    m_bCleansedSubscribed = false;
    // Only a running spread has registered for updates, so only then is there something to
    // unregister. The flag is cleared afterwards, letting the next OnCleansed register again.
    if (m_bSpreadRunning)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_fSpreadTimer = 0.0f;
    m_bSpreadRunning = false;
    qCTkEntityCpntCorruptionListener::OnDeactivate();
}

void qCTkEntityCpntCorruptionElement::OnCleansed(qIEntityCpnt*)
{
    const qCTkEntityCpntCorruptionControllerSettings* zone =
        m_pController ? m_pController->GetControllerSettings() : nullptr;
    // Outside a zone the range, check time and delay all count as 0.
    const f32 range = zone ? zone->m_fSpreadRandomRange : 0.0f;
    if (m_pController)
    {
        m_pController->OnElementCleansed(this);
        // The scene time is the total the entity phases run on, which the spread check reads.
        const f32 now = m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
        // The earliest start is pushed back by a random 0 to 0.999 of the range: with a range of 2
        // and a remainder of 250 it lies 0.5 after now.
        m_fSpreadStartTime = now + f32(qRand() % 1000) * 0.001f * range;
    }
    // One inactive neighbour is enough to start the timer, hence the break; if all are active, or
    // there are none, nothing is started.
    for (qCTkEntityCpntCorruptionElement* neighbour : m_vpNeighbours)
    {
        if (neighbour->IsActive())
            continue;
        // A spread that is already running keeps its registration and only has its timer
        // restarted.
        if (!m_bSpreadRunning)
            RegisterPostUpdate(kPostUpdatePriority);
        // The remainder is mapped to -1 up to 0.998 of the range, so the check falls before or
        // after the set time. With a check time of 5, a range of 2 and a remainder of 250, the
        // timer is 5 - 0.5 * 2 = 4.
        m_fSpreadTimer = (zone ? zone->m_fSpreadCheckTime : 0.0f) + (f32(qRand() % 1000) * 0.001f * 2.0f - 1.0f) * range;
        m_bSpreadRunning = true;
        break;
    }
}

void qCTkEntityCpntCorruptionElement::PostUpdate(const qSTime& time)
{
    m_fSpreadTimer -= time.m_fElapsed;
    const qCTkEntityCpntCorruptionControllerSettings* zone =
        m_pController ? m_pController->GetControllerSettings() : nullptr;
    const f32 delay = zone ? zone->m_fSpreadDelay : 0.0f;
    // Both clocks must have run out. With a delay of 10 and a start time of 100.5, nothing happens
    // until the scene time passes 110.5, even if the timer fell below 0 at 104. The update
    // registration is ended by OnDeactivate, not here.
    if (m_fSpreadTimer < 0.0f && time.m_fTotal > delay + m_fSpreadStartTime && m_pCorruptedState)
        m_pCorruptedState->Activate();
}
