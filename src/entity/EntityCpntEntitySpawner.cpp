/*
 * Spawns an entity when the component is activated and tracks it until it despawns. The settings
 * say what to spawn, where and with which impulse, and translate older stored layouts on load.
 * BindPersistentData prepares the component's own spawner before activation, unless the settings
 * ask for the scene context's shared one. OnActivate spawns, hooks a despawn listener and adds the
 * entity to the tracked list; the listener later takes it out again, and both publish the new
 * count. Entities hold listeners that point back at this component, so these must be removed
 * before it goes away.
 */
#include "entity/EntityCpntEntitySpawner.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/EntitySceneContext.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"

namespace
{
constexpr u32 kMaxLegacyNodeName = 1024;

void FillEntitySpawnerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity Spawner"_qs);
    metaClass->SetVersion(qCEntityCpntEntitySpawnerSettings::kVersionMajor,
                          qCEntityCpntEntitySpawnerSettings::kVersionMinor);
}

using DespawnListener = qCEntity::EntitySignal::Delegate;

// Reads a member of an older layout that is no longer kept.
template <class T>
bool Discard(qISerializer& s)
{
    // Goes through a temporary so that the stream moves past the member while the settings stay
    // untouched.
    T value;
    return s.SerializeObject(value, "");
}
bool DiscardUInt(qISerializer& s)
{
    u32 value = 0;
    return s.SerializeUInt(value, "");
}
bool DiscardFloats(qISerializer& s, u32 count)
{
    for (u32 i = 0; i < count; ++i)
    {
        f32 value = 0.0f;
        if (!s.SerializeFloat(value, ""))
            return false;
    }
    return true;
}
bool DiscardPickers(qISerializer& s, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (!Discard<qCEntityCpntValuePicker>(s))
            return false;
    return true;
}

void FillSpawnerMode(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityCpntEntitySpawnerMode::WorldSpawn, "World Spawn", nullptr},
        {qSEntityCpntEntitySpawnerMode::LocalSpawn, "Local Spawn", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityCpntEntitySpawnerMode", "Entity Spawn Mode", kValues,
                      qSEntityCpntEntitySpawnerMode::Count);
}
} // namespace

Q_META_ENUM_REGISTER(qSEntityCpntEntitySpawnerMode::EType, &FillSpawnerMode)
Q_META_CLASS_REGISTER(qCEntityCpntEntitySpawnerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillEntitySpawnerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntEntitySpawner, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntEntitySpawnerSettings::qCEntityCpntEntitySpawnerSettings()
{
    m_oSpawnLocator.SetOwner(this);
    m_oImpulseLocator.SetOwner(this);
    m_oParentNodePicker.m_pRequiredClass = qCEntityCpnt3dNode::s_pMetaClass;
}

bool qCEntityCpntEntitySpawnerSettings::Serialize(qISerializer& s)
{
    const bool ok = SerializeFields(s);
    // Covers a failure at any depth of SerializeFields. A failed save is reported by the return
    // value alone.
    if (!ok && !s.IsSaving())
        qLogError("Entity Spawner '%s': its stored settings could not be read", m_oName.GetNameString().CStr());
    return ok;
}

bool qCEntityCpntEntitySpawnerSettings::SerializeFields(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Common to all layouts, so it is handled before the layouts part ways.
    if (!m_oEntitySettingsGo.Serialize(s))
        return false;
    if (minor < 9)
        return SerializeOld(s, minor);
    if (!s.SerializeObject(m_oSpawnLocator, ""))
        return false;
    // Goes through a local so that a bad number never reaches m_eMode: a stored 2 is logged, fails
    // the load and leaves the mode as it was.
    u32 mode = m_eMode;
    if (!s.SerializeUInt(mode, ""))
        return false;
    if (mode > qSEntityCpntEntitySpawnerMode::LocalSpawn)
    {
        qLogError("Entity Spawner '%s': spawn mode %u is not a mode (0: World Spawn, 1: Local Spawn)",
                  m_oName.GetNameString().CStr(), mode);
        return false;
    }
    m_eMode = static_cast<qSEntityCpntEntitySpawnerMode::EType>(mode);
    return s.SerializeObject(m_oParentNodePicker, "") && s.SerializeObject(m_oImpulseLocator, "") &&
           s.SerializeObject(m_oImpulseSpeedPicker, "");
}

bool qCEntityCpntEntitySpawnerSettings::SerializeOld(qISerializer& s, u32 minor)
{
    // Written too (older layouts for tests and seeds): what was dropped goes out as defaults.
    const bool reading = !s.IsSaving();
    // On writing the flag comes from the current mode; on reading it starts false and is filled
    // from the stream below.
    bool local = !reading && m_eMode == qSEntityCpntEntitySpawnerMode::LocalSpawn;
    if (minor == 7 || minor == 8)
    {
        if (!s.SerializeObject(m_oSpawnLocator, "") || !s.SerializeBool(local, ""))
            return false;
        // A stored false leaves the mode as it was, unlike in layouts 6 and below, where reading
        // makes it local either way.
        if (local && reading)
        {
            // The node itself cannot be made here, since that takes the owning entity settings;
            // the flag leaves it to ConvertLegacyLocalNode.
            m_bLegacyLocalNode = true;
            m_eMode = qSEntityCpntEntitySpawnerMode::LocalSpawn;
        }
        if (minor == 8)
            return s.SerializeObject(m_oImpulseLocator, "") && s.SerializeObject(m_oImpulseSpeedPicker, "");
        // Layout 7 has these values where layout 8 has the impulse locator and speed.
        return DiscardUInt(s) && DiscardPickers(s, 4) && DiscardFloats(s, 2);
    }
    // The two layouts differ at their ends: 5 has an extra integer in front, 6 an extra picker at
    // the back.
    if (minor == 5 || minor == 6)
    {
        if (minor == 5 && !DiscardUInt(s))
            return false;
        qCEntity3dNodeCpntLocatorSettings old;
        if (!s.SerializeObject(old, ""))
            return false;
        // The old node locator is carried over into the spawn locator; layouts 4 and below drop
        // theirs.
        if (reading)
            m_oSpawnLocator.SetFromNodeLocatorSettings(old);
        qCVec3 dropped;
        // Stored with the opposite sense of m_bAutoDeactivate. On reading, only a stored false
        // changes the member; a stored true leaves it alone.
        bool keep = !m_bAutoDeactivate;
        if (!dropped.Serialize(s) || !s.SerializeBool(local, "") || !s.SerializeBool(keep, ""))
            return false;
        if (reading)
        {
            // The stored flag only decides whether a node is made later. Without one, and with no
            // parent node picked, OnActivate hangs the spawned entity under the owning entity's
            // node.
            m_bLegacyLocalNode = local;
            m_eMode = qSEntityCpntEntitySpawnerMode::LocalSpawn;
            if (!keep)
                m_bAutoDeactivate = true;
        }
        if (!DiscardUInt(s) || !DiscardPickers(s, 4) || !DiscardFloats(s, 2))
            return false;
        return minor == 5 || DiscardPickers(s, 1);
    }
    // 4 and below.
    if (!Discard<qCEntity3dNodeCpntLocatorSettings>(s))
        return false;
    // Layout 2 is the longest of these: locator, bool, three floats, two floats, integer, one
    // float, two bools. Layout 1 lacks the first bool and the three floats; layouts 0, 3 and 4
    // also lack the single float.
    if (minor == 2)
    {
        bool dropped = false;
        if (!s.SerializeBool(dropped, "") || !DiscardFloats(s, 3))
            return false;
    }
    if (!DiscardFloats(s, 2) || !DiscardUInt(s))
        return false;
    if ((minor == 1 || minor == 2) && !DiscardFloats(s, 1))
        return false;
    bool dropped = false;
    if (!s.SerializeBool(local, "") || !s.SerializeBool(dropped, ""))
        return false;
    if (reading)
    {
        m_bLegacyLocalNode = local;
        m_eMode = qSEntityCpntEntitySpawnerMode::LocalSpawn;
    }
    return true;
}

const qIMetaClass* qCEntityCpntEntitySpawnerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntEntitySpawner::s_pMetaClass;
}

void qCEntityCpntEntitySpawnerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    if (owner)
        owner->GetEnterSceneListeners()
            .ConnectMember<&qCEntityCpntEntitySpawnerSettings::_OnOwnerResolved>(this);
    m_oEntitySettingsGo.Get(GoPtrReason_Other);
    // The flag pairs each acquire with one release: loading twice without an unload between does
    // not acquire twice, and an unload without a load releases nothing.
    if (!m_bResourcesLoaded)
    {
        m_oSpawnLocator.AcquireValueResources();
        m_oImpulseLocator.AcquireValueResources();
        m_oImpulseSpeedPicker.AcquireValueResources();
        m_bResourcesLoaded = true;
    }
}

void qCEntityCpntEntitySpawnerSettings::UnloadResources()
{
    m_oEntitySettingsGo.Unresolve();
    if (m_bResourcesLoaded)
    {
        m_oSpawnLocator.ReleaseValueResources();
        m_oImpulseLocator.ReleaseValueResources();
        m_oImpulseSpeedPicker.ReleaseValueResources();
        m_bResourcesLoaded = false;
    }
    // Must name the same method and object as the connection made in LoadResources; otherwise the
    // owner would go on calling these settings.
    if (m_pOwner)
        m_pOwner->GetEnterSceneListeners().RemoveMember<&qCEntityCpntEntitySpawnerSettings::_OnOwnerResolved>(this);
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntEntitySpawnerSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    if (pass == 0)
        CheckGoPtr(report, "First run GameMode", m_oEntitySettingsGo, this);
}

// False only for a target that exists but is in no scene. A pointer that is not set, or has no
// target, counts as resolved and holds nothing up.
bool qCEntityCpntEntitySpawnerSettings::IsResolved() const
{
    if (!m_oEntitySettingsGo.IsSet())
        return true;
    const qCGameObject* target = m_oEntitySettingsGo.GetTarget();
    return !target || target->GetScene() != nullptr;
}

void qCEntityCpntEntitySpawnerSettings::ConvertLegacyLocalNode(qCEntitySettings* owner)
{
    // Runs once per legacy load: the flag is cleared at the end. If no owner is given or the node
    // cannot be made, the flag stays set, so a later call can still convert.
    if (!m_bLegacyLocalNode || !owner)
        return;
    // Made with the class's defaults and taken by the owner at once.
    auto* node = static_cast<qCEntityCpnt3dNodeSettings*>(
        owner->CreateCpntSettings(qCEntityCpnt3dNodeSettings::GetStaticMetaClass()));
    if (!node)
        return;
    qCTString<qChar> name = m_oName.GetNameString();
    name.Append(" Local Node"_qs);
    // The suffix has 11 characters, so a spawner name of up to 1013 fits. With a longer one the
    // node keeps the name it was created with.
    if (name.GetLength() <= kMaxLegacyNodeName)
        node->m_oName.SetNameString(name);
    // In local mode OnActivate does not read the spawn locator, so its position and orientation
    // have to move into the node that becomes the parent.
    node->m_oLocator.m_oPositionNode = m_oSpawnLocator.m_oPositionNode;
    node->m_oLocator.m_oOrientationNode = m_oSpawnLocator.m_oOrientationNode;
    node->m_oLocator.SetOwner(node);
    // Taken after the node has been named, so that the picker refers to its final name.
    m_oParentNodePicker.m_oMainId = node->m_oName;
    m_eMode = qSEntityCpntEntitySpawnerMode::LocalSpawn;
    m_bLegacyLocalNode = false;
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntEntitySpawner::~qCEntityCpntEntitySpawner()
{
    // Tracked entities can outlive the component, and their listener lists would still point at
    // it.
    ForgetTracked();
}

void qCEntityCpntEntitySpawner::Uninit()
{
    // OnActivate may have joined this phase, and it may still be joined if the spawner has not
    // been found empty since.
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
    qIEntityCpnt::Uninit();
}

void qCEntityCpntEntitySpawner::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntEntitySpawnerSettings* settings = GetSpawnerSettings();
    if (!settings || !m_pEntity)
        return;
    m_oSpawnLocator.Bind(m_pEntity, settings->m_oSpawnLocator);
    // May be null; OnActivate then falls back to the entity's own node.
    m_pParentNodeCpnt = static_cast<qCEntityCpnt3dNode*>(
        settings->m_oParentNodePicker.PickOfType(m_pEntity, qCEntityCpnt3dNode::s_pMetaClass));
    m_oImpulseLocator.Bind(m_pEntity, settings->m_oImpulseLocator);
    m_oImpulseSpeed.Bind(m_pEntity, settings->m_oImpulseSpeedPicker);
}

void qCEntityCpntEntitySpawner::UnresolveLinks()
{
    m_oImpulseSpeed.Unbind();
    m_oImpulseLocator.Unbind();
    m_pParentNodeCpnt = nullptr;
    m_oSpawnLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntEntitySpawner::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    const qCEntityCpntEntitySpawnerSettings* settings = GetSpawnerSettings();
    // With the shared spawner the component's own one is neither given a scene nor registered.
    if (!m_pEntity || (settings && settings->UsesSharedSpawner()))
        return;
    auto* context = dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost());
    m_oSpawner.SetScene(m_pEntity->GetScene());
    // The flag keeps a repeated bind from adding the spawner twice and tells UnbindPersistentData
    // whether there is anything to remove. A host of another type gives a null context, and the
    // spawner then only gets its scene.
    if (context && !m_bSpawnerRegistered)
    {
        context->AddSpawner(&m_oSpawner);
        m_bSpawnerRegistered = true;
    }
}

void qCEntityCpntEntitySpawner::UnbindPersistentData()
{
    // Comes first, while the spawner still has its scene and the despawn listeners are connected.
    // It reaches the component's own spawner only; entities from the shared one are merely
    // forgotten below and live on.
    m_oSpawner.DespawnAll();
    if (m_bSpawnerRegistered)
    {
        if (auto* context = m_pEntity ? dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost()) : nullptr)
            context->RemoveSpawner(&m_oSpawner);
        m_bSpawnerRegistered = false;
    }
    m_oSpawner.SetScene(nullptr);
    ForgetTracked();
    qIEntityCpnt::UnbindPersistentData();
}

void qCEntityCpntEntitySpawner::ForgetTracked()
{
    // Reads the tracked entities, so they must still exist; _OnEntityDespawned keeps that true by
    // dropping an entity as it despawns. The count is not published here.
    for (qCEntity* entity : m_vpSpawnedEntities)
        entity->m_oDespawnListeners.RemoveMember<&qCEntityCpntEntitySpawner::_OnEntityDespawned>(this);
    m_vpSpawnedEntities.Clear();
    m_vpSpawnedEntities.SetCapacity(0);
}

void qCEntityCpntEntitySpawner::PostUpdate(const qSTime&)
{
    if (m_oSpawner.GetSpawned().IsEmpty() && IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

qCEntityValueListeners* qCEntityCpntEntitySpawner::GetValueListeners(u32 valueId)
{
    // The base class is asked first, so an id it knows wins over the count. An id known to neither
    // gives null.
    if (qCEntityValueListeners* base = qIEntityCpnt::GetValueListeners(valueId))
        return base;
    return valueId == kCountValueId ? &m_vCountListeners : nullptr;
}

void qCEntityCpntEntitySpawner::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    // The view's request draws the frame even when the settings' flag is off.
    const bool requested = params && params->IsRequested();
    if (!renderer || !m_pSettings || (!m_pSettings->m_bDebugDraw && !requested) || !m_oSpawnLocator.IsBound())
        return;
    qCMatrix4 m;
    m_oSpawnLocator.ComputeMatrix(m, true);
    renderer->DrawAxes(m, 1.0f, 0.3f, qSImDrawParams::GetDefault());
}

void qCEntityCpntEntitySpawner::OnActivate()
{
    const qCEntityCpntEntitySpawnerSettings* settings = GetSpawnerSettings();
    if (!settings || !m_pEntity)
        return;
    // Get cannot be called on a const pointer object, while the settings are const here; hence the
    // cast.
    auto* target = static_cast<qCEntitySettingsGo*>(
        const_cast<qCTGoPtr<qCEntitySettingsGo>&>(settings->m_oEntitySettingsGo).Get(GoPtrReason_Other));
    if (!target)
        return;
    const bool world = settings->m_eMode == qSEntityCpntEntitySpawnerMode::WorldSpawn;
    // Keeps its defaults in local mode, where the parent node chosen below gives the place instead
    // of the locator.
    qCEntitySpawnData data;
    qCSpawner* spawner = &m_oSpawner;
    if (settings->UsesSharedSpawner())
    {
        auto* context = dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost());
        if (context)
            spawner = &context->GetContextSpawner();
    }
    if (world && m_oSpawnLocator.IsBound())
    {
        qCMatrix4 m;
        m_oSpawnLocator.ComputeMatrix(m, true);
        // Read before the axes are normalized, so a degenerate frame still gives its position.
        data.m_v3Position = m.GetTranslation();
        // A degenerate frame keeps the identity rotation.
        if (m.NormalizeAxes2())
            data.m_qRotation.SetFromRotationRows(m.GetRow(0), m.GetRow(1), m.GetRow(2));
    }
    // Fetched before the spawn so that the listeners can be in place while Spawn runs. After the
    // call the same pointer is used for the parent, the impulse and the tracking.
    auto* entity = dynamic_cast<qCEntity*>(target->GetSettings().GetSpawnable());
    if (!entity)
        return;
    entity->m_oSpawnedNotifyListeners.ConnectMember<&qCEntityCpntEntitySpawner::NotifySpawned>(this);
    entity->m_vSpawnNotifyListeners.Append(SpawnNotifyListener::FromMember<&qCEntityCpntEntitySpawner::_OnSpawnNotify>(this));
    spawner->Spawn(target->GetSettings(), data);
    // Leaves again once its own spawner is empty.
    if (spawner == &m_oSpawner && !IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostUpdatePriority);
    if (!world)
    {
        // The casts give both arms one type, since the two nodes may be of different classes.
        qI3dGraphNode* parent = m_pParentNodeCpnt ? static_cast<qI3dGraphNode*>(&m_pParentNodeCpnt->GetNode())
                                                  : static_cast<qI3dGraphNode*>(&m_pEntity->GetNode());
        // Taken off any parent it already has before the new one is given, so that it does not
        // hang under two.
        if (qI3dGraphNode* old = entity->GetNode().GetParent())
            old->RemoveChild(&entity->GetNode());
        parent->AddChild(&entity->GetNode());
    }
    // Connected for this one spawn. Left in place, a later spawn of the same entity would report
    // to this component again.
    entity->m_oSpawnedNotifyListeners.RemoveMember<&qCEntityCpntEntitySpawner::NotifySpawned>(this);
    entity->m_vSpawnNotifyListeners.Remove(SpawnNotifyListener::FromMember<&qCEntityCpntEntitySpawner::_OnSpawnNotify>(this));
    if (world && m_oImpulseLocator.IsBound())
    {
        const f32 speed = m_oImpulseSpeed.GetValue().GetFloat();
        // Zero, negative and NaN speeds give no impulse. With speed 10 and a third row of (0, 0,
        // 1) the impulse is (0, 0, 10), applied at the locator's position.
        if (speed > 0.0f)
        {
            qCMatrix4 n;
            m_oImpulseLocator.ComputeMatrix(n, true);
            entity->NotifyImpulse(n.GetRow(2) * speed, n.GetTranslation());
        }
    }
    // Keeps the tracked list free of dead pointers: the entity reports its own end, whoever
    // despawns it.
    entity->m_oDespawnListeners.ConnectMember<&qCEntityCpntEntitySpawner::_OnEntityDespawned>(this);
    m_vpSpawnedEntities.Append(entity);
    PublishCount();
}

void qCEntityCpntEntitySpawner::OnDeactivate()
{
    const qCEntityCpntEntitySpawnerSettings* settings = GetSpawnerSettings();
    // With the flag set, the entities stay after deactivation and are despawned at the latest by
    // UnbindPersistentData. Without settings they are despawned. Entities from the shared spawner
    // are not touched in either case.
    if (!settings || !settings->m_bAutoDeactivate)
        m_oSpawner.DespawnAll();
}

void qCEntityCpntEntitySpawner::NotifySpawned(qCEntity* entity)
{
    // The count is taken up front, so a listener appended during the calls waits for the next
    // spawn. The second bound stops the loop if a listener shortens the list.
    const u32 count = m_vSpawnedListeners.GetCount();
    for (u32 i = 0; i < count && i < m_vSpawnedListeners.GetCount(); ++i)
        SpawnedListener::Call(m_vSpawnedListeners[i], entity);
    // The link is set after the listeners have run, so they see the entity before this component
    // links it. An entity is not linked to itself.
    if (entity && entity != m_pEntity)
        entity->SetLinkedEntity(m_pEntity);
}

void qCEntityCpntEntitySpawner::_OnSpawnNotify(const qCSpawnData& data)
{
    // Same rule as in NotifySpawned: late additions wait, and a shortened list ends the loop
    // early.
    const u32 count = m_vSpawnNotifyListeners.GetCount();
    for (u32 i = 0; i < count && i < m_vSpawnNotifyListeners.GetCount(); ++i)
        SpawnNotifyListener::Call(m_vSpawnNotifyListeners[i], data);
}

void qCEntityCpntEntitySpawner::_OnEntityDespawned(qCEntity* entity)
{
    // Disconnected here because OnActivate connects anew for each spawn; an entity spawned again
    // would otherwise call this twice.
    entity->m_oDespawnListeners.RemoveMember<&qCEntityCpntEntitySpawner::_OnEntityDespawned>(this);
    for (u32 i = 0; i < m_vpSpawnedEntities.GetCount(); ++i)
        if (m_vpSpawnedEntities[i] == entity)
        {
            m_vpSpawnedEntities.RemoveAt(i);
            break;
        }
    // Published after the removal, so with three tracked entities the listeners are told 2.
    PublishCount();
}

void qCEntityCpntEntitySpawner::PublishCount()
{
    qCEntityValueUnionArg arg;
    arg.GetValue().SetInt(static_cast<i32>(m_vpSpawnedEntities.GetCount()));
    PublishEntityValue(m_vCountListeners, arg);
}

void qCEntityCpntEntitySpawner::DespawnAllDeferred()
{
    // Works on a copy, so the loop holds even if an entity leaves the tracked list during the
    // calls. Nothing is removed here; entries go through _OnEntityDespawned. Unlike OnDeactivate,
    // this also covers entities from the shared spawner.
    const qCTVector<qCEntity*> entities = m_vpSpawnedEntities;
    for (qCEntity* entity : entities)
        entity->QueueDeferredNotify();
}
