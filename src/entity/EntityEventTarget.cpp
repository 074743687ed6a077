/*
 * Sends a named event to receivers chosen at the moment of sending. Settings objects hold the
 * stored choice and act as factories: CreateTarget makes the matching runtime target, Bind ties it
 * to an entity and those settings, and Send looks up the receivers and posts to them. The settings
 * need SetOwner before LoadResources, because loading passes the owner on to pickers and to the
 * retriever. Targets borrow the entity, the settings and any component they found, so Unbind has
 * to come before those go away. Send returns false when it has no way to reach receivers.
 */
#include "entity/EntityEventTarget.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntitySceneContext.h"
#include "entity/EntitySettings.h"
#include "game_framework/GameProbe.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"

namespace
{
template <class T>
void FillVersionAndLabel(qIMetaClass* meta, const char* label)
{
    // The cast is unchecked: the fillers may only be registered for classes whose meta object is a
    // qCMetaClass.
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, 0);
}

void FillTargetSettings(qIMetaClass* meta)
{
    FillVersionAndLabel<qIEntityEventTargetSettings>(meta, "Event Target Settings");
}
void FillTarget(qIMetaClass* meta)
{
    FillVersionAndLabel<qIEntityEventTarget>(meta, "Event Target");
}
void FillScene(qIMetaClass* meta)
{
    // Serves both the settings class and the runtime class of this kind, as neither adds an
    // attribute of its own.
    FillVersionAndLabel<qCEntityEventTargetScene>(meta, "Scene Event");
}
void FillEntity(qIMetaClass* meta)
{
    FillVersionAndLabel<qCEntityEventTargetEntity>(meta, "Entity Event");
}
void FillOwner(qIMetaClass* meta)
{
    FillVersionAndLabel<qCEntityEventTargetOwner>(meta, "Entity Owner Event");
}
void FillRetrieved(qIMetaClass* meta)
{
    FillVersionAndLabel<qCEntityEventTargetRetrievedEntity>(meta, "Retrieved Entity Event");
}
void FillDetected(qIMetaClass* meta)
{
    FillVersionAndLabel<qCEntityEventTargetDetectedEntity>(meta, "Detected Entity Event");
}
void FillSpawned(qIMetaClass* meta)
{
    FillVersionAndLabel<qCEntityEventTargetSpawnedEntity>(meta, "Spawned Entity Event");
}
void FillRetrievedSettings(qIMetaClass* meta)
{
    // Reuses the runtime filler, so settings and target show the same label and version, then adds
    // the attribute that only the settings have.
    FillRetrieved(meta);
    Q_META_ATTRIBUTE(meta, qCEntityEventTargetRetrievedEntitySettings, m_oEntityRetriever, NextMemberId());
}
void FillDetectedSettings(qIMetaClass* meta)
{
    FillDetected(meta);
    Q_META_ATTRIBUTE(meta, qCEntityEventTargetDetectedEntitySettings, m_oEntityTraverser, NextMemberId());
}
void FillSpawnedSettings(qIMetaClass* meta)
{
    FillSpawned(meta);
    Q_META_ATTRIBUTE(meta, qCEntityEventTargetSpawnedEntitySettings, m_oEntitySpawner, NextMemberId());
}

// The component the picker names on entity, of any class; the caller checks what it offers.
qIEntityCpnt* PickNamed(const qCEntityCpntPicker& picker, const qCEntity* entity)
{
    // Asking for the base component class lets every component class through, which is why both
    // Bind callers test the result with a cast.
    return picker.PickOfType(entity, qIEntityCpnt::s_pMetaClass);
}

// The spawned entities a component offers: the entity spawner's list, or a source's; null for
// any other component.
const qCTVector<qCEntity*>* SpawnedEntitiesOf(qIEntityCpnt* cpnt)
{
    // A null component fails both casts and ends in null. The result points at the component's own
    // list, not a copy, so it changes as entities spawn and despawn and must not be kept.
    if (auto* spawner = dynamic_cast<qCEntityCpntEntitySpawner*>(cpnt))
        return &spawner->m_vpSpawnedEntities;
    if (auto* source = dynamic_cast<qIEntitySpawnedEntitiesSource*>(cpnt))
        return &source->GetSpawnedEntities();
    return nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityEventTargetSettings, qISerializable, MetaClassOption_Abstract, &FillTargetSettings)
Q_META_CLASS_REGISTER(qCEntityEventTargetSceneSettings, qIEntityEventTargetSettings, MetaClassOption_NoCopy, &FillScene)
Q_META_CLASS_REGISTER(qCEntityEventTargetEntitySettings, qIEntityEventTargetSettings, MetaClassOption_NoCopy, &FillEntity)
Q_META_CLASS_REGISTER(qCEntityEventTargetOwnerSettings, qIEntityEventTargetSettings, MetaClassOption_NoCopy, &FillOwner)
Q_META_CLASS_REGISTER(qCEntityEventTargetRetrievedEntitySettings, qIEntityEventTargetSettings, MetaClassOption_NoCopy,
                      &FillRetrievedSettings)
Q_META_CLASS_REGISTER(qCEntityEventTargetDetectedEntitySettings, qIEntityEventTargetSettings, MetaClassOption_NoCopy,
                      &FillDetectedSettings)
Q_META_CLASS_REGISTER(qCEntityEventTargetSpawnedEntitySettings, qIEntityEventTargetSettings, MetaClassOption_NoCopy,
                      &FillSpawnedSettings)

Q_META_CLASS_REGISTER(qIEntityEventTarget, qCNullClass, MetaClassOption_Abstract, &FillTarget)
Q_META_CLASS_REGISTER(qCEntityEventTargetScene, qIEntityEventTarget, MetaClassOption_NoCopy, &FillScene)
Q_META_CLASS_REGISTER(qCEntityEventTargetEntity, qIEntityEventTarget, MetaClassOption_NoCopy, &FillEntity)
Q_META_CLASS_REGISTER(qCEntityEventTargetOwner, qIEntityEventTarget, MetaClassOption_NoCopy, &FillOwner)
Q_META_CLASS_REGISTER(qCEntityEventTargetRetrievedEntity, qIEntityEventTarget, MetaClassOption_NoCopy, &FillRetrieved)
Q_META_CLASS_REGISTER(qCEntityEventTargetDetectedEntity, qIEntityEventTarget, MetaClassOption_NoCopy, &FillDetected)
Q_META_CLASS_REGISTER(qCEntityEventTargetSpawnedEntity, qIEntityEventTarget, MetaClassOption_NoCopy, &FillSpawned)

// ---------------------------------------------------------------------------------------------
// Settings

qIEntityEventTargetSettings::qIEntityEventTargetSettings()
{
    // Set in the base constructor, so all kinds of settings start with the value true.
    m_oValuePicker.m_oDefault = qCEntityValueUnion(true);
}

bool qIEntityEventTargetSettings::Serialize(qISerializer& s)
{
    // The base's data comes first here and in the derived classes, which append their own member
    // after it; changing that order changes the stored layout.
    return qISerializable::Serialize(s) && s.SerializeObject(m_oValuePicker, "");
}

void qIEntityEventTargetSettings::SetOwner(qIEntityCpntSettings* owner)
{
    m_pOwner = owner;
    // The picker keeps its own owner pointer, so both must be set together.
    m_oValuePicker.m_pOwner = owner;
}

void qIEntityEventTargetSettings::LoadResources()
{
    // The flag keeps acquire and release paired: load, load, unload acquires once and releases
    // once, and an unload without a load releases nothing.
    if (!m_bResourcesLoaded)
        m_oValuePicker.AcquireValueResources();
    m_bResourcesLoaded = true;
}

void qIEntityEventTargetSettings::UnloadResources()
{
    if (m_bResourcesLoaded)
        m_oValuePicker.ReleaseValueResources();
    m_bResourcesLoaded = false;
}

qIEntityEventTarget* qIEntityEventTargetSettings::CreateTarget() const
{
    const qIMetaClass* meta = GetTargetMetaClass();
    // The kind check is what makes the static cast below valid. The caller owns the new target and
    // hands it back through Destroy.
    if (!meta || !meta->IsKindOf(qIEntityEventTarget::s_pMetaClass))
        return nullptr;
    return static_cast<qIEntityEventTarget*>(meta->CreateInstance());
}

const qIMetaClass* qCEntityEventTargetSceneSettings::GetTargetMetaClass() const
{
    return qCEntityEventTargetScene::s_pMetaClass;
}

const qIMetaClass* qCEntityEventTargetEntitySettings::GetTargetMetaClass() const
{
    return qCEntityEventTargetEntity::s_pMetaClass;
}

const qIMetaClass* qCEntityEventTargetOwnerSettings::GetTargetMetaClass() const
{
    return qCEntityEventTargetOwner::s_pMetaClass;
}

bool qCEntityEventTargetRetrievedEntitySettings::Serialize(qISerializer& s)
{
    return qIEntityEventTargetSettings::Serialize(s) && s.SerializeObject(m_oEntityRetriever, "");
}

void qCEntityEventTargetRetrievedEntitySettings::LoadResources()
{
    qIEntityEventTargetSettings::LoadResources();
    // Runs on every call, as the base's loaded flag covers only the value picker.
    m_oEntityRetriever.SetRelayTarget(m_pOwner);
    // Walks from the component settings to the entity settings, to the game object holding them,
    // to its scene. If a link is missing, the selector is bound with a null scene.
    qCEntitySettings* entitySettings = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    qCGameObject* holder = entitySettings ? entitySettings->GetOwnerGo() : nullptr;
    m_oEntityRetriever.BindSelector(holder ? holder->GetScene() : nullptr);
}

void qCEntityEventTargetRetrievedEntitySettings::PostLoadResources()
{
    m_oEntityRetriever.PostLoadSelector();
}

void qCEntityEventTargetRetrievedEntitySettings::UnloadResources()
{
    // Undoes loading in reverse: the selector, bound last, is released first.
    m_oEntityRetriever.UnbindSelector();
    qIEntityEventTargetSettings::UnloadResources();
}

const qIMetaClass* qCEntityEventTargetRetrievedEntitySettings::GetTargetMetaClass() const
{
    return qCEntityEventTargetRetrievedEntity::s_pMetaClass;
}

qCEntityEventTargetDetectedEntitySettings::qCEntityEventTargetDetectedEntitySettings()
{
    // The traverser's settings class belongs to navigation, above this layer: found by its id.
    m_oEntityTraverser.m_pRequiredClass = FindMetaClassById(qIEntityTraversalSource::kTraverserSettingsTypeId);
}

bool qCEntityEventTargetDetectedEntitySettings::Serialize(qISerializer& s)
{
    return qIEntityEventTargetSettings::Serialize(s) && s.SerializeObject(m_oEntityTraverser, "");
}

void qCEntityEventTargetDetectedEntitySettings::LoadResources()
{
    qIEntityEventTargetSettings::LoadResources();
    // The owner reaches this picker here and not in SetOwner, so a later change of owner takes
    // effect on it only after another LoadResources.
    m_oEntityTraverser.m_pOwner = m_pOwner;
}

const qIMetaClass* qCEntityEventTargetDetectedEntitySettings::GetTargetMetaClass() const
{
    return qCEntityEventTargetDetectedEntity::s_pMetaClass;
}

qCEntityEventTargetSpawnedEntitySettings::qCEntityEventTargetSpawnedEntitySettings()
{
    // The spawner's settings class is known in this layer, so it is named directly instead of
    // being looked up by id.
    m_oEntitySpawner.m_pRequiredClass = qCEntityCpntEntitySpawnerSettings::s_pMetaClass;
}

bool qCEntityEventTargetSpawnedEntitySettings::Serialize(qISerializer& s)
{
    return qIEntityEventTargetSettings::Serialize(s) && s.SerializeObject(m_oEntitySpawner, "");
}

void qCEntityEventTargetSpawnedEntitySettings::LoadResources()
{
    qIEntityEventTargetSettings::LoadResources();
    m_oEntitySpawner.m_pOwner = m_pOwner;
}

const qIMetaClass* qCEntityEventTargetSpawnedEntitySettings::GetTargetMetaClass() const
{
    return qCEntityEventTargetSpawnedEntity::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Runtime targets

void qIEntityEventTarget::Bind(qCEntity* entity, qIEntityEventTargetSettings* settings)
{
    // Null settings are accepted: the entity is still stored, but the value picker stays unbound,
    // and kinds that need their settings will fail to send.
    m_pSettings = settings;
    m_pEntity = entity;
    if (settings)
        m_oValuePicker.Bind(entity, settings->GetValuePicker());
}

void qIEntityEventTarget::Unbind()
{
    // With both pointers null, Send returns false until the next Bind.
    m_pSettings = nullptr;
    m_pEntity = nullptr;
    m_oValuePicker.Unbind();
}

void qIEntityEventTarget::Destroy(qIEntityEventTarget* target)
{
    if (!target)
        return;
    // An instance made through its meta class is also deleted through it; plain delete serves only
    // a target that reports none.
    if (const qIMetaClass* meta = target->GetMetaClass())
        meta->DeleteInstance(target);
    else
        delete target;
}

bool qCEntityEventTargetScene::Send(const qCGameNamedEvent& event)
{
    // The context is fetched on each send from the entity's scene, so the entity only serves to
    // find the scene and isn't itself addressed.
    qCEntitySceneContext* context = m_pEntity ? GetEntitySceneContext(m_pEntity->GetScene()) : nullptr;
    if (!context)
        return false;
    context->PostNamedEvent(event);
    return true;
}

bool qCEntityEventTargetEntity::Send(const qCGameNamedEvent& event)
{
    if (!m_pEntity)
        return false;
    m_pEntity->PostNamedEvent(event);
    return true;
}

bool qCEntityEventTargetOwner::Send(const qCGameNamedEvent& event)
{
    // The linked entity counts as the owner and is read at each send, so a link changed after Bind
    // is respected.
    qCEntity* owner = m_pEntity ? m_pEntity->GetLinkedEntity() : nullptr;
    if (!owner)
        return false;
    owner->PostNamedEvent(event);
    return true;
}

bool qCEntityEventTargetRetrievedEntity::Send(const qCGameNamedEvent& event)
{
    // Unchecked cast: this target must be bound to the retrieved-entity kind of settings, as it is
    // when bound to the settings that created it.
    auto* settings = static_cast<qCEntityEventTargetRetrievedEntitySettings*>(m_pSettings);
    qCEntity* entity = settings ? settings->m_oEntityRetriever.Retrieve() : nullptr;
    if (!entity)
        return false;
    entity->PostNamedEvent(event);
    return true;
}

void qCEntityEventTargetDetectedEntity::Bind(qCEntity* entity, qIEntityEventTargetSettings* settings)
{
    qIEntityEventTarget::Bind(entity, settings);
    auto* own = dynamic_cast<qCEntityEventTargetDetectedEntitySettings*>(settings);
    qIEntityCpnt* cpnt = own ? PickNamed(own->m_oEntityTraverser, entity) : nullptr;
    // A component that can't traverse is dropped here, so Send fails instead of calling it. It is
    // stored as a plain component, hence the second cast in Send.
    m_pTraverser = dynamic_cast<qIEntityTraversalSource*>(cpnt) ? cpnt : nullptr;
}

void qCEntityEventTargetDetectedEntity::Unbind()
{
    // Forgets the component found for the old entity, which a later Send would otherwise still
    // traverse.
    m_pTraverser = nullptr;
    qIEntityEventTarget::Unbind();
}

bool qCEntityEventTargetDetectedEntity::Send(const qCGameNamedEvent& event)
{
    auto* source = dynamic_cast<qIEntityTraversalSource*>(m_pTraverser);
    if (!source)
        return false;
    qCTVector<qSEntityTraversalItem> found;
    // The traversal finishes into a local list before the first post, so listeners reacting to the
    // event can't alter the list being walked.
    source->Traverse(found);
    qCTVector<qCEntity*> seen;
    // Room for eight entities up front; more still fit, as this is not a limit.
    seen.Reserve(8);
    for (const qSEntityTraversalItem& item : found)
    {
        // Items carry an untyped pointer, so the class recorded beside it must prove it is a
        // component before the cast below. Other objects are skipped.
        if (!item.m_pObject || !item.m_pMetaClass || !item.m_pMetaClass->IsKindOf(qIEntityCpnt::s_pMetaClass))
            continue;
        qCEntity* entity = static_cast<qIEntityCpnt*>(item.m_pObject)->GetEntity();
        // One entity may be found through several of its components. Items belonging to A, B, A
        // post to A, then B, and the third is skipped.
        if (!entity || seen.Contains(entity))
            continue;
        seen.Append(entity);
        entity->PostNamedEvent(event);
    }
    // True means the traversal ran, even if it found no entity to post to.
    return true;
}

void qCEntityEventTargetSpawnedEntity::Bind(qCEntity* entity, qIEntityEventTargetSettings* settings)
{
    qIEntityEventTarget::Bind(entity, settings);
    auto* own = dynamic_cast<qCEntityEventTargetSpawnedEntitySettings*>(settings);
    qIEntityCpnt* cpnt = own ? PickNamed(own->m_oEntitySpawner, entity) : nullptr;
    // The list is used only as a test that the component offers one. Keeping the component and not
    // the list lets Send read the entities that exist by then.
    m_pSpawner = SpawnedEntitiesOf(cpnt) ? cpnt : nullptr;
}

void qCEntityEventTargetSpawnedEntity::Unbind()
{
    m_pSpawner = nullptr;
    qIEntityEventTarget::Unbind();
}

bool qCEntityEventTargetSpawnedEntity::Send(const qCGameNamedEvent& event)
{
    // Null when Bind found no suitable component or after Unbind, since a null component offers no
    // list.
    const qCTVector<qCEntity*>* list = SpawnedEntitiesOf(m_pSpawner);
    if (!list)
        return false;
    // A copy: a listener may make the spawner despawn while the event goes round.
    const qCTVector<qCEntity*> spawned = *list;
    // Posts in list order and skips null entries; unlike the detected kind, it doesn't filter
    // repeats.
    for (qCEntity* entity : spawned)
        if (entity)
            entity->PostNamedEvent(event);
    // An empty list also counts as sent; only a missing spawner gives false.
    return true;
}
