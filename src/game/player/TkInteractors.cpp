/*
 * Defines the entity components that act as interactors, together with their settings. While
 * active, a component is normally registered with the scene's interaction context. Interact
 * gathers accepted interactibles in m_vpCurrent, and EndPass compares them with m_vpPrevious to
 * tell the lost ones that contact has ended. Both lists hold plain pointers, guarded by a listener
 * on each interactible's entity and by ForgetInteractible. The player variant records every
 * contact and chooses one target itself, the Vudu variant accepts destructibles and can stop a
 * sprint, and the attack variant sends hits through a damage component.
 */
#include "game/player/TkInteractors.h"

#include "entity/Entity.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkEnums.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkPlayerValues.h"
#include "game/core/TkInputSceneContext.h"
#include "game/level_mechanics/TkDestructible.h"
#include "game/player/states/TkPlayerStates.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "physics/CollisionVolume.h"

#include <algorithm>
#include <cmath>

namespace
{
// The minor version passed in must be raised with any change of layout, because the Serialize
// methods of the three classes that use this helper choose their fields by the stored minor.
void FillInteractorMeta(qIMetaClass* meta, const char* label, bool tiklins, u16 minor)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, minor);
    if (tiklins)
        AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillInteractorSettings(qIMetaClass* meta)
{
    FillInteractorMeta(meta, "Tiklins interactor", true, qCTkEntityCpntInteractorSettings::kVersionMinor);
}
void FillPlayerInteractorSettings(qIMetaClass* meta)
{
    FillInteractorMeta(meta, "TiklinsPlayer Interactor", true, qCTkEntityCpntPlayerInteractorSettings::kVersionMinor);
}
void FillInteractorVuduSettings(qIMetaClass* meta)
{
    FillInteractorMeta(meta, "Tiklins Interactor Vudu", true, qCTkEntityCpntInteractorVuduSettings::kVersionMinor);
}
void FillInteractorAttackSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Interactor Attack"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntInteractorAttackSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Attack"));
}

constexpr f32 kInteractorTwoPi = 6.2831855f;
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntInteractorSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillInteractorSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntInteractor, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntPlayerInteractorSettings, qCTkEntityCpntInteractorSettings,
                      MetaClassOption_NoCopy, &FillPlayerInteractorSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntPlayerInteractor, qCTkEntityCpntInteractor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntInteractorVuduSettings, qCTkEntityCpntInteractorSettings, MetaClassOption_NoCopy,
                      &FillInteractorVuduSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntInteractorVudu, qCTkEntityCpntInteractor, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntInteractorAttackSettings, qCTkEntityCpntInteractorSettings,
                      MetaClassOption_NoCopy, &FillInteractorAttackSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntInteractorAttack, qCTkEntityCpntInteractor, MetaClassOption_None, nullptr)

// --- Settings --------------------------------------------------------------------------------

qCTkEntityCpntInteractorSettings::qCTkEntityCpntInteractorSettings()
    : m_oRadiusPicker(this, TkFloatValue(0.5f), true), m_oNotifyOnInteractPicker(this, TkBoolValue(false), true)
{
    m_oLocator.SetOwner(this);
    m_oOnInteractCpntPicker.m_pOwner = this;
    m_oCollisionVolumePicker.m_pOwner = this;
    m_oCollisionVolumePicker.m_pRequiredClass = qCEntityCpntCollisionVolumeSettings::s_pMetaClass;
}

bool qCTkEntityCpntInteractorSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) ||
        !SerializeTkEnum<qETkInteractionType>(s, m_eInteractionType, "qCTkEntityCpntInteractorSettings",
                                              "m_eInteractionType"))
        return false;
    // The order of the calls is the format. Minor 0 holds a plain radius, minor 1 adds three
    // dropped floats, minor 2 has the three floats and then the radius picker, 3 adds the locator
    // and the activation picker, 4 the volume and the method, 5 the notify picker. A new field
    // goes last, behind a check for a higher minor.
    const u32 v = StoredMinor(s, *qCTkEntityCpntInteractorSettings::s_pMetaClass);
    if (v < 2)
    {
        f32 radius = m_oRadiusPicker.m_oDefault.GetFloat();
        if (!s.SerializeFloat(radius, ""))
            return false;
        // A plain number from old data becomes the picker's default. When saving, the same default
        // has just been written out and is left alone.
        if (!s.IsSaving())
            m_oRadiusPicker.m_oDefault.SetFloat(radius);
    }
    // Three floats those layouts kept: dropped on reading, zeros when an old layout is written.
    if (v == 1 || v == 2)
        for (u32 i = 0; i < 3; ++i)
        {
            f32 dropped = 0.0f;
            if (!s.SerializeFloat(dropped, ""))
                return false;
        }
    if (v >= 2 && !s.SerializeObject(m_oRadiusPicker, ""))
        return false;
    if (v >= 3 && (!s.SerializeObject(m_oLocator, "") || !s.SerializeObject(m_oOnInteractCpntPicker, "")))
        return false;
    if (v >= 4 && (!s.SerializeObject(m_oCollisionVolumePicker, "") ||
                   !SerializeTkEnum<qSTkEntityCpntInteractionMethod>(s, m_eInteractionMethod,
                                                                      "qCTkEntityCpntInteractorSettings",
                                                                      "m_eInteractionMethod")))
        return false;
    return v < 5 || s.SerializeObject(m_oNotifyOnInteractPicker, "");
}

const qIMetaClass* qCTkEntityCpntInteractorSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntInteractor::s_pMetaClass;
}

void qCTkEntityCpntInteractorSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oLocator.SetOwner(this);
    m_oOnInteractCpntPicker.m_pOwner = this;
    m_oCollisionVolumePicker.m_pOwner = this;
    m_oRadiusPicker.AcquireValueResources();
    m_oNotifyOnInteractPicker.AcquireValueResources();
    m_oLocator.AcquireValueResources();
}

void qCTkEntityCpntInteractorSettings::UnloadResources()
{
    // Resources are released in the reverse order of LoadResources, with the base class last.
    m_oLocator.ReleaseValueResources();
    m_oNotifyOnInteractPicker.ReleaseValueResources();
    m_oRadiusPicker.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

bool qCTkEntityCpntPlayerInteractorSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntInteractorSettings::Serialize(s) || !s.SerializeFloat(m_fAngleWeight, "") ||
        !s.SerializeFloat(m_fDistanceWeight, ""))
        return false;
    // Data of minor 0 ends before the angle limit, so m_fMaxAngle keeps the value it already has.
    return StoredMinor(s, *s_pMetaClass) < 1 || s.SerializeFloat(m_fMaxAngle, "");
}

const qIMetaClass* qCTkEntityCpntPlayerInteractorSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntPlayerInteractor::s_pMetaClass;
}

qCTkEntityCpntInteractorVuduSettings::qCTkEntityCpntInteractorVuduSettings()
{
    m_oAbilitiesManagerPicker.m_pOwner = this;
    m_oAbilitiesManagerPicker.m_pRequiredClass = qCTkEntityCpntAbilitiesManagerSettings::s_pMetaClass;
    m_oSprintStatePicker.m_pOwner = this;
    m_oSprintStatePicker.m_pRequiredClass = qCTkEntityCpntEnhancedStateSprintSettings::s_pMetaClass;
}

bool qCTkEntityCpntInteractorVuduSettings::Serialize(qISerializer& s)
{
    if (!qCTkEntityCpntInteractorSettings::Serialize(s) || !s.SerializeObject(m_oAbilitiesManagerPicker, ""))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Each field has its own minimum minor, and the chain stops at the first failure. Data of
    // minor 2 supplies the sprint picker and the stop flag but leaves m_fStopSprintDelay as it
    // was.
    return (v < 1 || s.SerializeObject(m_oSprintStatePicker, "")) && (v < 2 || s.SerializeBool(m_bStopSprint, "")) &&
           (v < 3 || s.SerializeFloat(m_fStopSprintDelay, ""));
}

const qIMetaClass* qCTkEntityCpntInteractorVuduSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntInteractorVudu::s_pMetaClass;
}

qCTkEntityCpntInteractorAttackSettings::qCTkEntityCpntInteractorAttackSettings()
{
    m_oActivateOnAttackCpnt.m_pOwner = this;
    m_oActivateOnHitCpnt.m_pOwner = this;
    m_oDamageCpnt.m_pOwner = this;
    m_oDamageCpnt.m_pRequiredClass = qCEntityCpntBasicDamageSettings::s_pMetaClass;
    m_oDamageCpnt.m_bAcceptAny = true;
}

bool qCTkEntityCpntInteractorAttackSettings::Serialize(qISerializer& s)
{
    // None of these fields depends on the stored minor, so all layouts must contain them. A field
    // added later needs such a check to keep existing data readable.
    return qCTkEntityCpntInteractorSettings::Serialize(s) && s.SerializeObject(m_oActivateOnAttackCpnt, "") &&
           s.SerializeObject(m_oDamageCpnt, "") && s.SerializeBool(m_bMarkLandedHit, "") &&
           s.SerializeBool(m_bRepeatAttack, "") && s.SerializeObject(m_oActivateOnHitCpnt, "");
}

const qIMetaClass* qCTkEntityCpntInteractorAttackSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntInteractorAttack::s_pMetaClass;
}

// --- Interactor ------------------------------------------------------------------------------

qCTkEntityCpntInteractor::~qCTkEntityCpntInteractor()
{
    // Destruction may come without a deactivation, so the registration and the listeners, which
    // both point at this object, are removed here. No OnInteractionEnd is sent: it would hand out
    // an interactor whose derived part is already gone.
    if (m_pContext && m_bRegistered)
        m_pContext->UnregisterInteractor(*this);
    DropCurrent();
    for (qITkInteractible* entry : m_vpPrevious)
        if (entry && entry->GetInteractibleEntity())
            entry->GetInteractibleEntity()
                ->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntInteractor::OnInteractibleEntityGone>(this);
}

void qCTkEntityCpntInteractor::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntInteractorSettings* settings = GetInteractorSettings();
    if (!settings || !m_pEntity)
        return;
    m_oRadius.Bind(m_pEntity, settings->m_oRadiusPicker);
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
    m_oNotify.Bind(m_pEntity, settings->m_oNotifyOnInteractPicker);
    m_pOnInteractCpnt = settings->m_oOnInteractCpntPicker.Pick(m_pEntity);
    // PickOfType is given the same class that the cast names; the two must be changed together.
    m_pCollisionVolume = static_cast<qCEntityCpntCollisionVolume*>(
        settings->m_oCollisionVolumePicker.PickOfType(m_pEntity, qCEntityCpntCollisionVolume::s_pMetaClass));
}

void qCTkEntityCpntInteractor::UnresolveLinks()
{
    // The callback goes first, so nothing that happens while unbinding can reach RadiusChanged.
    m_oRadius.SetChangeCallback({});
    m_oRadius.Unbind();
    m_oLocator.Unbind();
    m_pOnInteractCpnt = nullptr;
    m_pCollisionVolume = nullptr;
    // Contacts end before the base class undoes its links, so interactibles are told while this
    // component still has its own.
    EndAllContacts();
    DropCurrent();
    m_oNotify.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntInteractor::GetValueListeners(u32 valueId)
{
    return valueId == kRadiusValueId ? &m_oRadiusListeners : qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntInteractor::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    if (!renderer || !m_pSettings || !m_pSettings->m_bDebugDraw)
        return;
    const qSImDrawParams colour(IsActive() ? qCColor(1.0f, 0.5f, 0.0f, 1.0f) : qCColor(0.5f, 0.5f, 0.5f, 1.0f));
    renderer->DrawSphereCircles(GetPosition(), GetRadius(), colour);
}

void qCTkEntityCpntInteractor::OnActivate()
{
    m_pContext = m_pEntity ? qCTkInteractionSceneContext::Find(m_pEntity->GetScene()) : nullptr;
    const bool instant = m_pSettings && m_pSettings->m_bAutoDeactivate;
    if (m_pContext)
    {
        // An interactor that deactivates by itself asks once, at once, and is not registered.
        // m_bRegistered stays false, so OnDeactivate has nothing to withdraw.
        if (instant)
            m_pContext->QueryInteractor(*this);
        else
            m_bRegistered = m_pContext->RegisterInteractor(*this);
    }
    // OnDeactivate uses the same condition to switch the volume off. The two must stay alike, or
    // the volume would be left running or be stopped without having been started.
    if (GetInteractionMethod() == 1 && m_pCollisionVolume)
        m_pCollisionVolume->Activate();
    m_oRadius.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCTkEntityCpntInteractor::RadiusChanged>(this));
}

void qCTkEntityCpntInteractor::OnDeactivate()
{
    // Leaving the context first means no further pass can fill the lists that are emptied below.
    if (m_pContext && m_bRegistered)
        m_pContext->UnregisterInteractor(*this);
    m_bRegistered = false;
    m_pContext = nullptr;
    if (GetInteractionMethod() == 1 && m_pCollisionVolume)
        m_pCollisionVolume->Deactivate();
    EndAllContacts();
    DropCurrent();
}

void qCTkEntityCpntInteractor::RadiusChanged(const qCEntityValueUnion&)
{
    // The value handed in is ignored in favour of GetRadius, so listeners receive the same number
    // that the queries use.
    TkPublish(m_oRadiusListeners, TkFloatValue(GetRadius()));
}

f32 qCTkEntityCpntInteractor::GetRadius() const
{
    // Without a bound runtime picker the settings' default serves, and without settings the radius
    // is 0.
    if (m_oRadius.GetSettings())
        return m_oRadius.GetFloat();
    const qCTkEntityCpntInteractorSettings* settings = GetInteractorSettings();
    return settings ? settings->m_oRadiusPicker.m_oDefault.GetFloat() : 0.0f;
}

qCVec3 qCTkEntityCpntInteractor::GetPosition() const
{
    // A bound locator takes precedence over the entity's own position. Sphere queries, target
    // scores and attack directions all start from this point, so a change here moves all of them.
    if (m_oLocator.IsBound())
    {
        qCMatrix4 m;
        m_oLocator.ComputeMatrix(m, true);
        return m.GetTranslation();
    }
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

u32 qCTkEntityCpntInteractor::GetInteractionMethod() const
{
    const qCTkEntityCpntInteractorSettings* settings = GetInteractorSettings();
    return settings ? settings->m_eInteractionMethod : 0;
}

u32 qCTkEntityCpntInteractor::GetInteractionType() const
{
    const qCTkEntityCpntInteractorSettings* settings = GetInteractorSettings();
    // The context files the interactor under this number and asks for it again when unregistering,
    // so it must not change while registered.
    return settings ? settings->m_eInteractionType : 0;
}

qITkInteractionVolume* qCTkEntityCpntInteractor::GetInteractionVolume() const
{
    if (!m_pCollisionVolume)
        return nullptr;
    // The view is a member of this component: the caller must not delete it, and each call points
    // it at the current volume.
    m_oVolumeView.m_pVolume = m_pCollisionVolume;
    return &m_oVolumeView;
}

void qCTkEntityCpntInteractor::VolumeView::RefreshOverlaps()
{
    // QueryCollider calls this once before its run of Overlaps tests, which read the gathered
    // contacts without refreshing them.
    if (m_pVolume)
        m_pVolume->GatherContacts();
}

bool qCTkEntityCpntInteractor::VolumeView::Overlaps(const void* physicObject) const
{
    // Null is how an interactible says that it has no physics object. It must not match, even
    // against a contact whose own pointer is null.
    if (!m_pVolume || !physicObject)
        return false;
    for (const qSGhostContact& contact : m_pVolume->GetContacts())
        if (contact.m_pOther == physicObject)
            return true;
    return false;
}

void qCTkEntityCpntInteractor::Record(qITkInteractible& interactible)
{
    // The list holds a plain pointer, so the entry is paired with a connection on its entity, and
    // code that drops an entry must remove the connection as well. An interactible without an
    // entity relies on ForgetInteractible alone.
    m_vpCurrent.Append(&interactible);
    if (qCEntity* entity = interactible.GetInteractibleEntity())
        entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntInteractor::OnInteractibleEntityGone>(this);
}

void qCTkEntityCpntInteractor::Interact(qITkInteractible& interactible)
{
    // A refusal keeps the interactible out of m_vpCurrent. EndPass then treats an earlier contact
    // with it as ended, even if the two still touch.
    if (!interactible.OnInteract(*this))
        return;
    // This happens on each accepted call, so a lasting contact activates the component again and
    // again, not just at its start.
    if (m_pOnInteractCpnt)
        m_pOnInteractCpnt->Activate();
    Record(interactible);
    // Both sides must agree to the notification: the picked Bool here and the interactible through
    // AllowsInteractorNotify.
    if (m_oNotify.GetSettings() && m_oNotify.GetValue().GetBool() && interactible.AllowsInteractorNotify() &&
        m_pEntity)
        m_pEntity->QueueDeferredNotify();
}

void qCTkEntityCpntInteractor::EndPass()
{
    // With A and B in m_vpPrevious and B and C in m_vpCurrent, A is told that contact ended, B
    // hears nothing, and B and C become the next m_vpPrevious. Null entries are those whose
    // interactible or entity went away in between.
    for (qITkInteractible* entry : m_vpPrevious)
    {
        if (!entry)
            continue;
        if (!m_vpCurrent.Contains(entry))
            entry->OnInteractionEnd(*this);
        if (qCEntity* entity = entry->GetInteractibleEntity())
            entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntInteractor::OnInteractibleEntityGone>(this);
    }
    m_vpPrevious = m_vpCurrent;
    m_vpCurrent = {};
}

void qCTkEntityCpntInteractor::EndAllContacts()
{
    // Taken out first: an interactible told of the end may end contacts of its own.
    qCTVector<qITkInteractible*> previous = std::move(m_vpPrevious);
    // The member is explicitly empty from here on, so a nested EndAllContacts finds nothing and no
    // interactible is told twice.
    m_vpPrevious = {};
    for (qITkInteractible* entry : previous)
    {
        if (!entry)
            continue;
        entry->OnInteractionEnd(*this);
        if (qCEntity* entity = entry->GetInteractibleEntity())
            entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntInteractor::OnInteractibleEntityGone>(this);
    }
}

void qCTkEntityCpntInteractor::DropCurrent()
{
    // Unlike EndAllContacts, this sends no OnInteractionEnd. It discards the pass still being
    // gathered, whose entries EndPass has not yet moved to m_vpPrevious.
    for (qITkInteractible* entry : m_vpCurrent)
        if (entry && entry->GetInteractibleEntity())
            entry->GetInteractibleEntity()
                ->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntInteractor::OnInteractibleEntityGone>(this);
    m_vpCurrent = {};
}

void qCTkEntityCpntInteractor::OnInteractibleEntityGone(qCEntity* entity)
{
    // Entries are set to null and not removed, so a loop already walking the list keeps its place;
    // in return, every reader has to skip nulls. Several interactibles may belong to one entity,
    // so the search goes on after a match.
    for (qITkInteractible*& entry : m_vpPrevious)
        if (entry && entry->GetInteractibleEntity() == entity)
        {
            entry->OnInteractionEnd(*this);
            entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntInteractor::OnInteractibleEntityGone>(this);
            entry = nullptr;
        }
    // Entries of the unfinished pass are dropped silently; only those in m_vpPrevious are told of
    // an end.
    for (qITkInteractible*& entry : m_vpCurrent)
        if (entry && entry->GetInteractibleEntity() == entity)
        {
            entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntInteractor::OnInteractibleEntityGone>(this);
            entry = nullptr;
        }
}

void qCTkEntityCpntInteractor::ForgetInteractible(qITkInteractible& interactible)
{
    qCEntity* entity = interactible.GetInteractibleEntity();
    // The match is on the interactible itself, whereas OnInteractibleEntityGone matches the
    // entity. Other interactibles of the same entity therefore stay listed.
    for (qCTVector<qITkInteractible*>* list : {&m_vpPrevious, &m_vpCurrent})
        for (qITkInteractible*& entry : *list)
            if (entry == &interactible)
            {
                if (list == &m_vpPrevious)
                    entry->OnInteractionEnd(*this);
                if (entity)
                    entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntInteractor::OnInteractibleEntityGone>(this);
                entry = nullptr;
            }
}

// --- Player interactor -----------------------------------------------------------------------

qCTkEntityCpntPlayerInteractor::~qCTkEntityCpntPlayerInteractor()
{
    // The target has a listener of its own, apart from those of the two lists, and the base
    // destructor does not remove it.
    if (m_pTarget && m_pTarget->GetInteractibleEntity())
        m_pTarget->GetInteractibleEntity()
            ->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntPlayerInteractor::OnTargetEntityGone>(this);
}

void qCTkEntityCpntPlayerInteractor::ResolveLinks()
{
    qCTkEntityCpntInteractor::ResolveLinks();
    qCTkInputSceneContext* input =
        m_pEntity ? qCTkInputSceneContext::Find(m_pEntity->GetScene()) : nullptr;
    // Without an input context there is no key action. StepUpdate then still chooses and
    // highlights a target but cannot interact with it.
    if (input)
        m_pKeyAction = input->GetAction(kInteractAction);
}

void qCTkEntityCpntPlayerInteractor::UnresolveLinks()
{
    m_pKeyAction = nullptr;
    qCTkEntityCpntInteractor::UnresolveLinks();
}

void qCTkEntityCpntPlayerInteractor::OnActivate()
{
    qCTkEntityCpntInteractor::OnActivate();
    RegisterStepUpdate(kStepPriority);
}

void qCTkEntityCpntPlayerInteractor::OnDeactivate()
{
    UnregisterStepUpdate(kStepPriority);
    // The target was chosen from m_vpPrevious, so it is released before the base class empties
    // that list.
    ReleaseTarget();
    qCTkEntityCpntInteractor::OnDeactivate();
}

void qCTkEntityCpntPlayerInteractor::Interact(qITkInteractible& interactible)
{
    // The interactible is not asked here. Every contact becomes a candidate, and OnInteract waits
    // until StepUpdate sees the key struck with a target chosen.
    Record(interactible);
}

f32 qCTkEntityCpntPlayerInteractor::Yaw(const qITkInteractible& candidate) const
{
    // Only the heading in the x-z plane matters. A candidate straight above or below is not
    // penalised for its height here, though Score does count the height in its distance.
    const qCVec3 facing = m_pEntity ? m_pEntity->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f)) : qCVec3(0.0f, 0.0f, 1.0f);
    const qCVec3 d = candidate.GetInteractionPosition() - GetPosition();
    // Headings measured from +z toward +x, their difference wrapped into (-pi, pi].
    f32 yaw = std::atan2(d.m_fX, d.m_fZ) - std::atan2(facing.m_fX, facing.m_fZ);
    // Headings of 3.0 and -3.0 differ by 6.0 as plain numbers, yet they lie close together: 6.0 -
    // 6.2831855 gives about -0.283, the short way round.
    while (yaw > 3.1415927f)
        yaw -= kInteractorTwoPi;
    while (yaw <= -3.1415927f)
        yaw += kInteractorTwoPi;
    return yaw;
}

f32 qCTkEntityCpntPlayerInteractor::Score(const qITkInteractible& candidate) const
{
    const qCTkEntityCpntPlayerInteractorSettings* settings = GetPlayerSettings();
    const f32 angleWeight = settings ? settings->m_fAngleWeight : 1.0f;
    const f32 distanceWeight = settings ? settings->m_fDistanceWeight : 1.0f;
    const qCVec3 d = candidate.GetInteractionPosition() - GetPosition();
    const f32 radius = GetRadius();
    // A zero reach leaves only the angle to choose by.
    const f32 distance = radius > 0.0f ? std::sqrt(d.Dot(d)) / radius : 0.0f;
    // Lower is better. With both weights at 1, a candidate a quarter turn aside at half reach
    // scores 0.25 + 0.5 = 0.75 and beats one straight ahead at full reach with 1.0. The angle part
    // cannot exceed half its weight, while the distance part can pass its own, because contact
    // also counts the candidate's radius.
    return std::fabs(Yaw(candidate)) / kInteractorTwoPi * angleWeight + distance * distanceWeight;
}

bool qCTkEntityCpntPlayerInteractor::IsBetterTarget(const qITkInteractible& a, const qITkInteractible& b) const
{
    // The comparison is strict, so between equal scores StepUpdate keeps the entry it met first.
    return Score(a) < Score(b);
}

void qCTkEntityCpntPlayerInteractor::StepUpdate(const qSTime&)
{
    // The key acts on the target chosen in an earlier step, the one already highlighted for the
    // player. A new choice is made only afterwards.
    if (m_pKeyAction && m_pKeyAction->IsJustStroke() && !m_pKeyAction->IsBlocked() && m_pTarget)
    {
        m_pKeyAction->ConsumeKeys();
        m_pTarget->OnInteract(*this);
        if (GetOnInteractCpnt())
            GetOnInteractCpnt()->Activate();
    }
    const qCTkEntityCpntPlayerInteractorSettings* settings = GetPlayerSettings();
    const f32 maxAngle = settings ? settings->m_fMaxAngle : 1.5707964f;
    qITkInteractible* best = nullptr;
    // Candidates come from m_vpPrevious, the last completed pass, because m_vpCurrent may be empty
    // or only partly filled at this point.
    for (qITkInteractible* entry : m_vpPrevious)
    {
        // The limit applies to either side and is itself excluded: at 1.5707964 only candidates in
        // the front half qualify. The negated less-than also rejects a yaw that is not a number.
        if (!entry || !entry->IsReady() || !(std::fabs(Yaw(*entry)) < maxAngle))
            continue;
        if (!best || IsBetterTarget(*entry, *best))
            best = entry;
    }
    // An unchanged choice ends here, so SetTargeted is called only when the target changes, and
    // the highlight is not switched off and on at every step.
    if (best == m_pTarget)
        return;
    ReleaseTarget();
    if (!best)
        return;
    if (qCEntity* entity = best->GetInteractibleEntity())
        entity->m_oLeftSceneListeners.ConnectMember<&qCTkEntityCpntPlayerInteractor::OnTargetEntityGone>(this);
    m_pTarget = best;
    m_pTarget->SetTargeted(true);
}

void qCTkEntityCpntPlayerInteractor::ReleaseTarget()
{
    if (!m_pTarget)
        return;
    qITkInteractible* old = m_pTarget;
    // The pointer is cleared before SetTargeted calls out, so a nested release returns at once.
    m_pTarget = nullptr;
    old->SetTargeted(false);
    if (qCEntity* entity = old->GetInteractibleEntity())
        entity->m_oLeftSceneListeners.RemoveMember<&qCTkEntityCpntPlayerInteractor::OnTargetEntityGone>(this);
}

void qCTkEntityCpntPlayerInteractor::ForgetInteractible(qITkInteractible& interactible)
{
    // m_pTarget is a separate pointer that the base class does not know of, so it has to be
    // released here.
    if (m_pTarget == &interactible)
        ReleaseTarget();
    qCTkEntityCpntInteractor::ForgetInteractible(interactible);
}

void qCTkEntityCpntPlayerInteractor::OnTargetEntityGone(qCEntity* entity)
{
    if (!m_pTarget || m_pTarget->GetInteractibleEntity() != entity)
        return;
    ReleaseTarget();
}

// --- Vudu interactor -------------------------------------------------------------------------

namespace
{
// A test's stand-in for the destructible class, or null for the game's own.
const qIMetaClass* s_pDestructibleOverride = nullptr;
} // namespace

void TkSetDestructibleClass(const qIMetaClass* meta)
{
    s_pDestructibleOverride = meta;
}

bool TkIsDestructible(const qIEntityCpnt* cpnt)
{
    // Derived classes count as well. A null component, or one without a meta class, is not a
    // destructible.
    const qIMetaClass* kind = s_pDestructibleOverride ? s_pDestructibleOverride : qCTkEntityCpntDestructible::s_pMetaClass;
    return cpnt && cpnt->GetMetaClass() && kind && cpnt->GetMetaClass()->IsKindOf(kind);
}

void qCTkEntityCpntInteractorVudu::ResolveLinks()
{
    qCTkEntityCpntInteractor::ResolveLinks();
    const qCTkEntityCpntInteractorVuduSettings* settings = GetVuduSettings();
    if (!settings || !m_pEntity)
        return;
    m_pAbilities = static_cast<qCTkEntityCpntAbilitiesManager*>(
        settings->m_oAbilitiesManagerPicker.PickOfType(m_pEntity, qCTkEntityCpntAbilitiesManager::s_pMetaClass));
    m_pSprint = settings->m_oSprintStatePicker.PickOfType(m_pEntity, qCTkEntityCpntEnhancedStateSprint::s_pMetaClass);
}

void qCTkEntityCpntInteractorVudu::UnresolveLinks()
{
    m_pAbilities = nullptr;
    m_pSprint = nullptr;
    qCTkEntityCpntInteractor::UnresolveLinks();
}

void qCTkEntityCpntInteractorVudu::BindPersistentData()
{
    qCTkEntityCpntInteractor::BindPersistentData();
    // A sprint stop still waiting from earlier use is cancelled here, so it cannot fire after the
    // data is bound again.
    m_bArmed = false;
    m_fDelay = 0.0f;
}

void qCTkEntityCpntInteractorVudu::OnActivate()
{
    qCTkEntityCpntInteractor::OnActivate();
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntInteractorVudu::OnDeactivate()
{
    // The countdown runs only while the component is active. m_bArmed is kept, so a waiting stop
    // resumes after the next activation.
    UnregisterPostUpdate(kPostUpdatePriority);
    qCTkEntityCpntInteractor::OnDeactivate();
}

void qCTkEntityCpntInteractorVudu::Interact(qITkInteractible& interactible)
{
    const qIEntityCpnt* cpnt = interactible.GetInteractibleCpnt();
    // Everything else is turned away before the base class can ask or record it. The check also
    // rules out a null cpnt for the lines below. They test the class once more because an override
    // class may have matched here, and the cast to the game's own destructible would then be
    // wrong.
    if (!TkIsDestructible(cpnt))
        return;
    // The destructible's own acceptance: only the moves it lets through (or the companion) count.
    if (cpnt->GetMetaClass()->IsKindOf(qCTkEntityCpntDestructible::s_pMetaClass) &&
        (!m_pEntity || !static_cast<const qCTkEntityCpntDestructible*>(cpnt)->LetsThrough(*m_pEntity)))
        return;
    qCTkEntityCpntInteractor::Interact(interactible);
    const qCTkEntityCpntInteractorVuduSettings* settings = GetVuduSettings();
    // Each accepted report starts the delay afresh, so during a lasting contact the countdown
    // effectively begins with the last one.
    m_bArmed = true;
    m_fDelay = settings ? settings->m_fStopSprintDelay : 0.1f;
    // The amount is the tank's capacity cut to a whole number, so 2.5 would add 2.
    if (m_pAbilities)
        m_pAbilities->AddEnergy(f32(i32(m_pAbilities->GetTankCapacity())));
}

void qCTkEntityCpntInteractorVudu::PostUpdate(const qSTime& time)
{
    const qCTkEntityCpntInteractorVuduSettings* settings = GetVuduSettings();
    // While the sprint is inactive or the option is off, the delay stands still and m_bArmed stays
    // set.
    if (!m_bArmed || !settings || !settings->m_bStopSprint || !m_pSprint || !m_pSprint->IsActive())
        return;
    // The clamp is what makes the exact comparison with zero work: with 0.02 left and 0.03
    // elapsed, the result is 0.0 and not -0.01.
    m_fDelay = std::max(0.0f, m_fDelay - time.m_fElapsed);
    if (m_fDelay == 0.0f)
    {
        static_cast<qCTkEntityCpntEnhancedStateSprint*>(m_pSprint)->RequestStop();
        m_bArmed = false;
    }
}

// --- Interactor attack -----------------------------------------------------------------------

void qCTkEntityCpntInteractorAttack::Uninit()
{
    m_vpAttacked = {};
    qCTkEntityCpntInteractor::Uninit();
}

void qCTkEntityCpntInteractorAttack::ResolveLinks()
{
    qCTkEntityCpntInteractor::ResolveLinks();
    const qCTkEntityCpntInteractorAttackSettings* settings = GetAttackSettings();
    if (!settings || !m_pEntity)
        return;
    m_pOnAttackCpnt = settings->m_oActivateOnAttackCpnt.Pick(m_pEntity);
    m_pOnHitCpnt = settings->m_oActivateOnHitCpnt.Pick(m_pEntity);
    m_pDamageCpnt = static_cast<qCEntityCpntBasicDamage*>(
        settings->m_oDamageCpnt.PickOfType(m_pEntity, qCEntityCpntBasicDamage::s_pMetaClass));
}

void qCTkEntityCpntInteractorAttack::UnresolveLinks()
{
    m_pOnAttackCpnt = nullptr;
    m_pOnHitCpnt = nullptr;
    m_pDamageCpnt = nullptr;
    qCTkEntityCpntInteractor::UnresolveLinks();
}

qCEntityValueListeners* qCTkEntityCpntInteractorAttack::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kAttackPointValueId:
        return &m_oAttackPointListeners;
    case kAttackDirectionValueId:
        return &m_oAttackDirectionListeners;
    case kAttackedEntityValueId:
        return &m_oAttackedEntityListeners;
    default:
        return qCTkEntityCpntInteractor::GetValueListeners(valueId);
    }
}

void qCTkEntityCpntInteractorAttack::OnActivate()
{
    qCTkEntityCpntInteractor::OnActivate();
    m_vpAttacked = {};
    m_bLandedHit = false;
}

void qCTkEntityCpntInteractorAttack::Interact(qITkInteractible& interactible)
{
    qCTkEntityCpntInteractor::Interact(interactible);
    const qCTkEntityCpntInteractorAttackSettings* settings = GetAttackSettings();
    // An interactible without an entity has nothing to hit.
    qCEntity* entity = interactible.GetInteractibleEntity();
    // Contacts are still recorded without a damage component, but no attack follows.
    if (!m_pDamageCpnt || !settings || !entity)
        return;
    // Entities are remembered, not interactibles, so an entity with several of them is not struck
    // again through another one unless m_bRepeatAttack is set.
    if (!settings->m_bRepeatAttack && m_vpAttacked.Contains(entity))
        return;
    Attack(interactible, *entity);
}

void qCTkEntityCpntInteractorAttack::Attack(qITkInteractible& interactible, qCEntity& entity)
{
    // The component that creates the damage and the feedback must also delete them. A local copy
    // keeps it at hand if a callback below clears m_pDamageCpnt by undoing the links.
    qCEntityCpntBasicDamage* damageCpnt = m_pDamageCpnt;
    qCBasicDamage* damage = damageCpnt->CreateDamage();
    qCBasicDamageFeedback* feedback = damageCpnt->CreateFeedback();
    // The entity is noted before anything calls out, so without m_bRepeatAttack a nested Interact
    // does not strike it a second time.
    m_vpAttacked.Append(&entity);

    const qCVec3 centre = interactible.GetInteractionPosition();
    // The direction runs from the interactible toward this interactor, which puts the point on the
    // near side of the interactible's sphere. With its centre at the origin, radius 0.5 and the
    // interactor at (0, 0, 2), the direction is (0, 0, 1) and the point (0, 0, 0.5).
    qCVec3 direction = GetPosition() - centre;
    // Two equal positions give no direction, so straight up is used.
    if (!direction.Normalize())
        direction = qCVec3(0.0f, 1.0f, 0.0f);
    const qCVec3 point = centre + direction * interactible.GetInteractionRadius();
    // Point and direction are published before m_pOnAttackCpnt is activated, so whatever it starts
    // can already read the values of this attack.
    TkPublish(m_oAttackPointListeners, qCEntityValueUnion(point));
    TkPublish(m_oAttackDirectionListeners, qCEntityValueUnion(direction));
    if (m_pOnAttackCpnt)
        m_pOnAttackCpnt->Activate();

    qSEntityHitEvent event;
    event.m_pDamage = damage;
    event.m_pFeedback = feedback;
    event.m_pSource = this;
    event.m_v3Position = point;
    event.m_v3AttackDirection = direction;
    event.m_oAttackTransform = qCMatrix4::Identity;
    event.m_oAttackTransform.SetTranslation(point);
    // The event carries plain pointers to the damage and the feedback, both deleted at the end of
    // this method, so a receiver must not keep them.
    SendEntityHit(entity, event);

    m_oAttackedEntity.SetPointer(qCTypedPtr(&entity, qCEntity::s_pMetaClass));
    TkPublish(m_oAttackedEntityListeners, m_oAttackedEntity);
    damageCpnt->ApplyFeedback(&entity, event);
    // The hit flag is read only after SendEntityHit and ApplyFeedback have both run. No feedback
    // object counts as no hit.
    if (feedback && feedback->m_bHit)
    {
        if (m_pOnHitCpnt)
            m_pOnHitCpnt->Activate();
        const qCTkEntityCpntInteractorAttackSettings* settings = GetAttackSettings();
        if (settings && settings->m_bMarkLandedHit)
            m_bLandedHit = true;
    }
    // Nothing between creation and this point returns early. A new early return would have to
    // delete both objects first.
    damageCpnt->DeleteFeedback(feedback);
    damageCpnt->DeleteDamage(damage);
}
