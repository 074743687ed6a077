/*
 * Settings pick the components to drive, and resolving the links turns those picks into pointers
 * on the entity. Activation registers the interactible with the scene's interaction context, which
 * is told of later moves and left again on deactivation. An accepted interaction activates
 * components at once and raises a flag; the next post-update turns that flag into switching the
 * while-interacting component on or off. Acceptance and refusal times, both in scene time, decide
 * whether an interaction is accepted and whether it counts as a new contact.
 */
#include "game/level_mechanics/TkInteractible.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkEnums.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "physics/CollisionVolume.h"
#include "maths/ImRenderer.h"

namespace
{
void FillInteractibleSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Interactible"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntInteractibleSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillPlayerInteractibleSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("TiklinsPlayer Interactible"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntPlayerInteractibleSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntInteractibleSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillInteractibleSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntInteractible, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntPlayerInteractibleSettings, qCTkEntityCpntInteractibleSettings,
                      MetaClassOption_NoCopy, &FillPlayerInteractibleSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntPlayerInteractible, qCTkEntityCpntInteractible, MetaClassOption_None, nullptr)

qCTkEntityCpntInteractibleSettings::qCTkEntityCpntInteractibleSettings()
{
    m_oLocator.SetOwner(this);
    for (qCEntityCpntPicker* picker :
         {&m_oOnInteractionCpnt, &m_oCollisionVolumeCpnt, &m_oOnNewContactCpnt, &m_oWhileInteractingCpnt})
        picker->m_pOwner = this;
    // Restricts this picker to collision volumes, which matches the typed pick and the cast in
    // ResolveLinks.
    m_oCollisionVolumeCpnt.m_pRequiredClass = qCEntityCpntCollisionVolumeSettings::s_pMetaClass;
}

bool qCTkEntityCpntInteractibleSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // The version is looked up for this class by name, so these fields follow its minor version
    // even when the object is the player variant, whose own minor is 0.
    const u32 v = StoredMinor(s, *qCTkEntityCpntInteractibleSettings::s_pMetaClass);
    const char* name = "qCTkEntityCpntInteractibleSettings";
    if (v >= 1 && (!s.SerializeObject(m_oOnInteractionCpnt, "") || !s.SerializeFloat(m_fRadius, "") ||
                   !s.SerializeFloat(m_fDelay, "") ||
                   !SerializeTkEnum<qETkInteractionType>(s, m_eInteractionType, name, "m_eInteractionType")))
        return false;
    // Fields stand in the order of the minor version that added them, and a field newer than v is
    // skipped and keeps its value. With v = 3 the locator and the static flag are serialized, but
    // nothing from the collision volume on. A new field needs a higher kVersionMinor and its own
    // test at the end. The first failure stops the chain.
    return (v < 2 || s.SerializeObject(m_oLocator, "")) && (v < 3 || s.SerializeBool(m_bStatic, "")) &&
           (v < 4 || s.SerializeObject(m_oCollisionVolumeCpnt, "")) &&
           (v < 5 ||
            SerializeTkEnum<qSTkEntityCpntInteractionMethod>(s, m_eInteractionMethod, name, "m_eInteractionMethod")) &&
           (v < 6 || s.SerializeBool(m_bNotifyInteractor, "")) && (v < 7 || s.SerializeObject(m_oOnNewContactCpnt, "")) &&
           (v < 8 || s.SerializeObject(m_oWhileInteractingCpnt, ""));
}

const qIMetaClass* qCTkEntityCpntInteractibleSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntInteractible::s_pMetaClass;
}

void qCTkEntityCpntInteractibleSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oLocator.SetOwner(this);
    m_oLocator.AcquireValueResources();
}

void qCTkEntityCpntInteractibleSettings::UnloadResources()
{
    // Released before the base class unloads, the reverse of the order in LoadResources.
    m_oLocator.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

bool qCTkEntityCpntPlayerInteractibleSettings::Serialize(qISerializer& s)
{
    // The base fields come first and the targeted picker follows without a version test.
    return qCTkEntityCpntInteractibleSettings::Serialize(s) && s.SerializeObject(m_oTargetedCpnt, "");
}

const qIMetaClass* qCTkEntityCpntPlayerInteractibleSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntPlayerInteractible::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntInteractible::~qCTkEntityCpntInteractible()
{
    // The context pointer is set only while registered, so an interactible destroyed without being
    // deactivated still leaves the context.
    if (m_pContext)
        m_pContext->UnregisterInteractible(*this);
}

void qCTkEntityCpntInteractible::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntInteractibleSettings* settings = GetInteractibleSettings();
    if (!settings || !m_pEntity)
        return;
    m_pOnInteraction = settings->m_oOnInteractionCpnt.Pick(m_pEntity);
    m_pOnNewContact = settings->m_oOnNewContactCpnt.Pick(m_pEntity);
    m_pWhileInteracting = settings->m_oWhileInteractingCpnt.Pick(m_pEntity);
    // The cast relies on PickOfType being given the collision volume class. The pointer may stay
    // null, and GetInteractionPhysicObject then returns null.
    m_pVolume = static_cast<qCEntityCpntCollisionVolume*>(
        settings->m_oCollisionVolumeCpnt.PickOfType(m_pEntity, qCEntityCpntCollisionVolume::s_pMetaClass));
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
}

void qCTkEntityCpntInteractible::UnresolveLinks()
{
    m_oLocator.Unbind();
    m_pOnInteraction = m_pOnNewContact = m_pWhileInteracting = nullptr;
    m_pVolume = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntInteractible::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_v3Position = qCVec3(0.0f, 0.0f, 0.0f);
    m_fLastAccepted = m_fLastRefused = 0.0f;
    m_bInteracted = m_bWhileState = false;
}

f32 qCTkEntityCpntInteractible::SceneTime() const
{
    return m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
}

void qCTkEntityCpntInteractible::OnActivate()
{
    m_pContext = m_pEntity ? qCTkInteractionSceneContext::Find(m_pEntity->GetScene()) : nullptr;
    // A refused registration clears the pointer, so later moves, deactivation and the destructor
    // leave the context alone.
    if (m_pContext && !m_pContext->RegisterInteractible(*this))
        m_pContext = nullptr;
    // Stored now so that the first post-update reports a move only if the position really changed
    // since activation.
    m_v3Position = GetInteractionPosition();
    const qCTkEntityCpntInteractibleSettings* settings = GetInteractibleSettings();
    // A static interactible with method 0 gets no post-update: its moves are not reported and its
    // while-interacting component is not driven. Without settings the post-update is registered.
    if (!(settings && settings->m_bStatic && GetInteractionMethod() == 0))
    {
        RegisterPostUpdate(kPostUpdatePriority);
        m_bPostUpdate = true;
    }
    // Time 0 counts as the last acceptance. Reactivation therefore forgets a running delay, but
    // with a delay of 1 s nothing is accepted before scene time 1.0.
    m_fLastAccepted = 0.0f;
}

void qCTkEntityCpntInteractible::OnDeactivate()
{
    if (m_bPostUpdate)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bPostUpdate = false;
    if (m_pContext)
        m_pContext->UnregisterInteractible(*this);
    m_pContext = nullptr;
}

void qCTkEntityCpntInteractible::PostUpdate(const qSTime&)
{
    const qCVec3 position = GetInteractionPosition();
    // The comparison is exact, so even the smallest change of one coordinate is passed on to the
    // context.
    if ((position.m_fX != m_v3Position.m_fX || position.m_fY != m_v3Position.m_fY ||
         position.m_fZ != m_v3Position.m_fZ) &&
        m_pContext)
        m_pContext->MoveInteractible(*this);
    m_v3Position = position;
    // Only a change of state reaches the component. If interactions are accepted before the
    // updates of frames 10 and 11 but not of frame 12, it is switched on at 10, left alone at 11
    // and switched off at 12.
    if (m_bInteracted != m_bWhileState)
    {
        m_bWhileState = m_bInteracted;
        qIEntityCpnt::SetActivated(nullptr, m_pWhileInteracting, m_bInteracted);
    }
    // Cleared on each update, so the state holds only while new interactions keep being accepted.
    m_bInteracted = false;
}

u32 qCTkEntityCpntInteractible::GetInteractionType() const
{
    // Type, method and radius all read as 0 when there are no settings.
    const qCTkEntityCpntInteractibleSettings* settings = GetInteractibleSettings();
    return settings ? settings->m_eInteractionType : 0;
}

u32 qCTkEntityCpntInteractible::GetInteractionMethod() const
{
    const qCTkEntityCpntInteractibleSettings* settings = GetInteractibleSettings();
    return settings ? settings->m_eInteractionMethod : 0;
}

f32 qCTkEntityCpntInteractible::GetInteractionRadius() const
{
    const qCTkEntityCpntInteractibleSettings* settings = GetInteractibleSettings();
    return settings ? settings->m_fRadius : 0.0f;
}

qCVec3 qCTkEntityCpntInteractible::GetInteractionPosition() const
{
    // A bound locator wins over the entity's own position; with neither, the origin is returned.
    if (m_oLocator.IsBound())
    {
        qCMatrix4 m;
        m_oLocator.ComputeMatrix(m, true);
        return m.GetTranslation();
    }
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

const void* qCTkEntityCpntInteractible::GetInteractionPhysicObject() const
{
    return m_pVolume ? m_pVolume->GetPhysicObject() : nullptr;
}

bool qCTkEntityCpntInteractible::IsReady() const
{
    const qCTkEntityCpntInteractibleSettings* settings = GetInteractibleSettings();
    // The limit is inclusive: with a delay of 1 s and an acceptance at 3.0, a try at 3.9 is
    // refused and one at 4.0 accepted.
    return SceneTime() - m_fLastAccepted >= (settings ? settings->m_fDelay : 0.0f);
}

bool qCTkEntityCpntInteractible::OnInteract(qITkInteractor&)
{
    const f32 now = SceneTime();
    if (!IsReady())
    {
        // A refusal is only noted; it does not move the last acceptance, so constant tries do not
        // prolong the delay.
        m_fLastRefused = now;
        return false;
    }
    m_bInteracted = true;
    if (m_pOnInteraction)
        m_pOnInteraction->Activate();
    m_fLastAccepted = now;
    const qCTkEntityCpntInteractibleSettings* settings = GetInteractibleSettings();
    // A new contact needs more than one full delay without a refusal. With a delay of 1 s and the
    // last refusal at 5.9, an acceptance at 6.0 is the same contact (5.0 is not above 5.9), while
    // one at 8.0 is new (7.0 is).
    if (now - (settings ? settings->m_fDelay : 0.0f) > m_fLastRefused && m_pOnNewContact)
        m_pOnNewContact->Activate();
    return true;
}

bool qCTkEntityCpntInteractible::AllowsInteractorNotify() const
{
    const qCTkEntityCpntInteractibleSettings* settings = GetInteractibleSettings();
    return settings && settings->m_bNotifyInteractor;
}

void qCTkEntityCpntPlayerInteractible::ResolveLinks()
{
    qCTkEntityCpntInteractible::ResolveLinks();
    // The cast requires this component's settings to be the player variant.
    if (m_pSettings && m_pEntity)
        m_pTargeted =
            static_cast<const qCTkEntityCpntPlayerInteractibleSettings*>(m_pSettings)->m_oTargetedCpnt.Pick(m_pEntity);
}

void qCTkEntityCpntPlayerInteractible::UnresolveLinks()
{
    m_pTargeted = nullptr;
    qCTkEntityCpntInteractible::UnresolveLinks();
}

void qCTkEntityCpntPlayerInteractible::OnDeactivate()
{
    // Switched off here so that the component does not stay active when the interactible goes
    // inactive while still targeted.
    if (m_pTargeted)
        m_pTargeted->Deactivate();
    qCTkEntityCpntInteractible::OnDeactivate();
}

void qCTkEntityCpntPlayerInteractible::SetTargeted(bool targeted)
{
    if (m_pTargeted)
        qIEntityCpnt::SetActivated(nullptr, m_pTargeted, targeted);
}

void qCTkEntityCpntInteractible::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCTkEntityCpntInteractibleSettings* settings = GetInteractibleSettings();
    if (!renderer || !settings || !settings->m_bDebugDraw)
        return;
    const f32 radius = settings->m_fRadius;
    const qCColor colour = IsActive() ? qCColor(0.5f, 1.0f, 0.5f, 1.0f) : qCColor(0.5f, 0.5f, 0.5f, 1.0f);
    // The sphere shows the settings' radius even when a collision volume has been picked.
    renderer->DrawSphere(qSImSphere(GetInteractionPosition(), radius, radius * radius), qSImDrawParams(colour));
}
