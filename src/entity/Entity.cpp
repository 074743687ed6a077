/*
 * Runs an entity through two nested states: the build state creates and destroys the components,
 * and within it the spawn state takes them into and out of the scene. Settings validity, Build and
 * Unbuild drive the first; Spawn, EnterScene, LeaveScene and Despawn drive the second. While
 * nothing is built, m_bSpawned remembers the request, so build and spawn may come in either order.
 * The transform setters update the node before they call listeners. Velocity modifiers add up to a
 * move made by a scheduled step. The named spawner owns entities built from a plain settings list.
 */
#include "entity/Entity.h"

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityModifier.h"
#include "entity/EntitySettings.h"
#include "game_framework/GameProbe.h"
#include "game_framework/GameScene.h"
#include "kernel/memory/MemoryManager.h"
#include "kernel/memory/SlabArena.h"
#include "meta/MetaClass.h"
#include "meta/NativeMetaClasses.h"

#include <cmath>

namespace
{
// What qIEntityCpntSettings::CreateCpnt makes, built in the entity arena right after the parts
// made before it, so that a step over many entities walks memory forward. CreateCpnt keeps its
// heap form for components made on their own (released by their meta class).
qIEntityCpnt* CreateCpntInArena(qIEntityCpntSettings* settings)
{
    const qIMetaClass* meta = settings->GetCpntMetaClass();
    if (!meta || meta->GetTypeId() == qCNullClass::kTypeId || meta->IsAbstract())
        return nullptr;
    const qSMetaLayout layout = meta->GetLayout();
    if (layout.m_uSize == 0)
        return settings->CreateCpnt(); // says why nothing is made
    // An alignment of 0 is taken as 1, which allows any address.
    const u64 alignment = layout.m_uAlignment ? layout.m_uAlignment : 1;
    qCSlabArena& arena = GetEntityArena();
    void* block = arena.Alloc(layout.m_uSize, alignment);
    if (!block)
        qFatalOutOfMemory(layout.m_uSize, alignment);
    if (!meta->Construct(block))
    {
        arena.Free(block);
        return nullptr;
    }
    // A cast from void* does not adjust the address, so qIEntityCpnt has to sit at offset 0 of the
    // component class. DestroyCpnts relies on this too when it gives the same pointer back to the
    // arena.
    auto* cpnt = static_cast<qIEntityCpnt*>(block);
    // The settings arrive after construction: a component's constructor cannot read them, its Init
    // can.
    cpnt->SetSettings(settings);
    return cpnt;
}

void FillEntity(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCEntity::kClassVersion, 0);
}

// The void meta class: settings naming it make no component.
constexpr u32 kVoidTypeId = 1;

using qCVelocityStep = qCTArrayScheduleStep<qCEntity, &qCEntity::_VelocityUpdate>;

bool HasNan(const qCVec3& v)
{
    return std::isnan(v.m_fX) || std::isnan(v.m_fY) || std::isnan(v.m_fZ);
}

// Walks a list that its own listeners may change. With three listeners, a fourth added by the
// first waits for the next round, because the count was taken beforehand; when removals shorten
// the list, the second test ends the walk early. The arguments are passed on without being moved,
// since the next listener needs them too.
template <class TDelegate, class... A>
void CallAll(const qCTVector<qSDelegate>& listeners, A&&... args)
{
    const u32 count = listeners.GetCount();
    for (u32 i = 0; i < count && i < listeners.GetCount(); ++i)
    {
        // Copied out of the vector, as a listener that adds another one may make the storage move
        // during the call.
        const qSDelegate listener = listeners[i];
        TDelegate::Call(listener, args...);
    }
}

// Id 0 means that no name was asked for and matches any component. For another id, a component
// without settings does not match.
bool MatchesName(const qIEntityCpnt* cpnt, u32 nameId)
{
    if (nameId == 0)
        return true;
    return cpnt->GetSettings() && cpnt->GetSettings()->m_oName.GetId() == nameId;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntity, qCSpawnable, MetaClassOption_NoCopy, &FillEntity)

qCEntity::qCEntity(qCEntitySettings* settings, qIGameScene* scene) : qCSpawnable(settings), m_pEntitySettings(settings)
{
    // The entity holds its node: a parent that goes only takes it out.
    m_oNode.SetHeldByOwner(true);
    SetScene(scene);
}

qCEntity::~qCEntity()
{
    // OnDestroy may already have been called; its flags and emptied lists let this second pass
    // skip what is undone.
    OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void qCEntity::SetEntitySettings(qCEntitySettings* settings)
{
    // Sets the pointers without building anything. OnCreated subscribes to the validity of the
    // settings it finds, so this call belongs before it.
    m_pEntitySettings = settings;
    SetSpawnableSettings(settings);
}

void qCEntity::OnCreated()
{
    if (m_bCreated)
        return;
    m_bCreated = true;
    m_oVelocityModifiers.Setup("Velocity"_qs, m_pSceneHost ? m_pSceneHost->GetPhaseScheduler(EntityPhase_Step) : nullptr, 0);
    m_oVelocityModifiers.GetListeners().ConnectMember<&qCEntity::_OnVelocityModifiersChanged>(this);
    if (m_pEntitySettings)
    {
        m_pEntitySettings->GetValidityListeners().ConnectMember<&qCEntity::_OnSettingsValidity>(this);
        // Applied by hand after subscribing, so settings that are already valid build the entity
        // here instead of waiting for a change.
        OnSettingsStateChanged(m_pEntitySettings->IsValid());
    }
    else if (!m_oBuildState.Get())
        m_oBuildState.Set(this, &qCEntity::_StateUnbuilt);
}

void qCEntity::_OnSettingsValidity(qCEntitySettings*, bool valid)
{
    OnSettingsStateChanged(valid);
}

void qCEntity::OnDestroy()
{
    if (m_bCreated && m_pEntitySettings)
        m_pEntitySettings->GetValidityListeners().RemoveMember<&qCEntity::_OnSettingsValidity>(this);
    // Leaving the built state also leaves the scene and destroys the components, so this comes
    // first, while the scene host, the linked entity and the modifiers are still in place.
    m_oBuildState.Clear(this);
    // Entities that linked to this one while it was out of the scene must not keep it.
    if (!m_oLeftSceneListeners.IsEmpty())
    {
        m_oLeftSceneListeners.Invoke(this);
        m_oLeftSceneListeners.RemoveAll();
    }
    // Takes this entity off the other one's left-scene list, which would otherwise keep a pointer
    // to a destroyed object. The deferred calls below are removed for the same reason.
    SetLinkedEntity(nullptr);
    if (m_pSceneHost)
        m_pSceneHost->RemoveDeferredCalls(this);
    if (m_bCreated)
    {
        // Disconnected before the modifiers are cleared, so the clearing cannot reach
        // _OnVelocityModifiersChanged; the scheduled step is therefore taken out by hand below.
        m_oVelocityModifiers.GetListeners().RemoveMember<&qCEntity::_OnVelocityModifiersChanged>(this);
        m_oVelocityModifiers.Clear();
        m_bCreated = false;
    }
    if (m_bVelocityStepRegistered)
    {
        if (qCScheduler* scheduler = m_pSceneHost ? m_pSceneHost->GetPhaseScheduler(EntityPhase_Step) : nullptr)
            scheduler->RemoveFromArrayStep(this, {kVelocityStepPriority, kVelocityStepTypeId});
        m_bVelocityStepRegistered = false;
    }
}

void qCEntity::OnSettingsStateChanged(bool ready)
{
    m_oBuildState.Set(this, ready ? &qCEntity::_StateBuilt : &qCEntity::_StateUnbuilt);
}


void qCEntity::Build(const qCTVector<qIEntityCpntSettings*>& settings)
{
    // Stored before the state change, because entering the built state creates the components from
    // this list. An entity that has entity settings takes its components from those instead.
    SetCpntSettings(settings);
    OnSettingsStateChanged(true);
}

void qCEntity::Unbuild()
{
    OnSettingsStateChanged(false);
}

void qCEntity::EnterScene()
{
    // Remembered even when nothing is built yet: _StateBuilt reads it to choose the spawn state.
    m_bSpawned = true;
    if (IsBuilt())
        m_oSpawnState.Set(this, &qCEntity::_StateInScene);
}

void qCEntity::LeaveScene()
{
    m_bSpawned = false;
    if (IsBuilt())
        m_oSpawnState.Set(this, &qCEntity::_StateOutOfScene);
}

void qCEntity::Spawn(const qCEntitySpawnData& data)
{
    m_bSpawned = true;
    // The transform is in place before the scene is entered, so components activate at their spawn
    // position. The raw setter is used, so m_oMovedListeners do not take the placement for a move.
    SetRotation(data.m_qRotation);
    SetPositionRaw(data.m_v3Position, "");
    SetScale(data.m_v3Scale);
    // Stored before _StateInScene runs, since FindPersistentData looks up entries through the
    // provider in this data.
    m_oSpawnData = data;
    if (IsBuilt())
        m_oSpawnState.Set(this, &qCEntity::_StateInScene);
}

void qCEntity::Despawn()
{
    LeaveScene();
    // Dropped only after leaving the scene, because the components unbind their persistent data on
    // the way out.
    m_oSpawnData.m_oPersistentDataProvider = qCEntityPersistentDataProvider();
}

void qCEntity::OnSpawn(const qCSpawnData& data)
{
    // Spawn data of another type is still accepted: the entity then spawns with default entity
    // data.
    qCSpawnable::OnSpawn(data);
    if (const auto* entityData = dynamic_cast<const qCEntitySpawnData*>(&data))
        Spawn(*entityData);
    else
        Spawn(qCEntitySpawnData());
    // Told after Spawn, so listeners of a built entity find it in the scene with its components
    // activated.
    m_oSpawnedNotifyListeners.Invoke(this);
    CallAll<SpawnNotifyListener>(m_vSpawnNotifyListeners, data);
}

void qCEntity::OnDespawn()
{
    // Told first, while the components have not been deactivated yet.
    m_oDespawnListeners.Invoke(this);
    Despawn();
    // Last: the pool may destroy the entity.
    qCSpawnable::OnDespawn();
}

void qCEntity::_StateUnbuilt(bool leave)
{
    // Relayed messages are accepted while unbuilt as well as built; the flag drops when a state is
    // left and is raised again by the next one.
    m_bRelayBound = !leave;
}

void qCEntity::_StateBuilt(bool leave)
{
    if (!leave)
    {
        CallAll<EntityListener>(m_vBeforeBuildListeners, this);
        m_bRelayBound = true;
        CreateCpnts();
        // A second pass, so that a component can link to one that was created after it.
        for (u32 i = 0; i < m_vpCpnts.GetCount(); ++i)
            m_vpCpnts[i]->ResolveLinks();
        // Picks up a spawn or EnterScene that came before the build.
        m_oSpawnState.Set(this, m_bSpawned ? &qCEntity::_StateInScene : &qCEntity::_StateOutOfScene);
        return;
    }
    // The reverse of entering: components are deactivated and unbound from their persistent data
    // before they are destroyed.
    m_oSpawnState.Clear(this);
    DestroyCpnts();
    m_bRelayBound = false;
}

void qCEntity::CreateCpnts()
{
    if (m_pEntitySettings)
        m_uRequiredFlags = m_pEntitySettings->GetRequiredFlagMask();
    // The settings rebuild their lists when their models changed.
    const qCTVector<qIEntityCpntSettings*>& all = m_pEntitySettings ? m_pEntitySettings->GetAllCpnts() : m_vpCpntSettings;
    m_vpCpnts.Reserve(all.GetCount());
    for (qIEntityCpntSettings* settings : all)
    {
        if (!settings || !settings->IsEnabled())
            continue;
        if (m_pEntitySettings && !m_pEntitySettings->PassesCreationFilters(settings, this))
            continue;
        const qIMetaClass* cpntMeta = settings->GetCpntMetaClass();
        if (!cpntMeta || cpntMeta->GetTypeId() == kVoidTypeId)
            continue;
        if (qIEntityCpnt* cpnt = CreateCpntInArena(settings))
        {
            // Init runs before the component joins the list: look-ups made from it find the
            // components created earlier, but neither this one nor later ones. Links to those
            // belong in ResolveLinks.
            cpnt->Init(this);
            m_vpCpnts.Append(cpnt);
        }
    }
}

void qCEntity::DestroyCpnts()
{
    // All links are dropped before the first component goes, so UnresolveLinks can still reach the
    // component at the other end.
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        cpnt->UnresolveLinks();
    for (qIEntityCpnt*& cpnt : m_vpCpnts)
    {
        // From the second component on, the list already holds destructed ones, so Uninit must not
        // look up its siblings.
        cpnt->Uninit();
        // Built in the entity arena through their meta class: released the same way.
        if (const qIMetaClass* meta = cpnt->GetMetaClass())
            meta->Destruct(cpnt);
        else
        {
            delete cpnt;
            cpnt = nullptr;
        }
    }
    // Last first: the arena's free lists give the blocks back in creation order at the next build.
    qCSlabArena& arena = GetEntityArena();
    // The test comes before the decrement, so three components are freed as 2, 1, 0 and an empty
    // list skips the loop; an unsigned index could not count below 0.
    for (u32 i = m_vpCpnts.GetCount(); i-- > 0;)
        arena.Free(m_vpCpnts[i]);
    m_vpCpnts.Clear();
}

void qCEntity::_StateInScene(bool leave)
{
    if (!leave)
    {
        // Pickers listen before any component activates, so they are in place for what the
        // activation below publishes.
        for (qCEntityCpntValuePickerRt* picker : m_lRuntimePickers)
            picker->_Listen();
        for (u32 i = 0; i < m_vpCpnts.GetCount(); ++i)
            m_vpCpnts[i]->BindPersistentData();
        CallAll<EntityListener>(m_vEnteredSceneListeners, this);
        m_bNodeInScene = true;
        // Without a scene graph the node simply stays without this parent; activation goes on.
        if (qCSceneGraph* graph = FindSceneGraph(GetScene()))
            graph->GetRoot().AddChild(&m_oNode);
        m_bCpntsActive = true;
        // Raised just around the loop, which lets code called from it tell this first activation
        // from a later one.
        m_bInitialActivation = true;
        for (u32 i = 0; i < m_vpCpnts.GetCount(); ++i)
        {
            qIEntityCpnt* cpnt = m_vpCpnts[i];
            const qCEntityCpntPersistentData* entry = cpnt->GetPersistentData();
            // A persistent entry overrides the settings: a component that is initially active but
            // was recorded as inactive stays inactive. With neither entry nor settings it is not
            // activated.
            const bool active = entry ? entry->IsActive() : cpnt->GetSettings() && cpnt->GetSettings()->m_bInitiallyActive;
            if (active)
                cpnt->Activate();
            // Published for inactive components as well, so their state is known from the start.
            cpnt->PublishActiveState();
        }
        m_bInitialActivation = false;
        m_oActivatedAllSignal.Invoke(this);
        if (m_pSceneHost)
            m_pSceneHost->OnEntitySpawnStateChanged(this, true);
        return;
    }
    // The host hears of leaving first and of entering last, so in both cases it is told while the
    // components are still or already activated.
    if (m_pSceneHost)
        m_pSceneHost->OnEntitySpawnStateChanged(this, false);
    m_bCpntsActive = false;
    m_bDeactivatingAll = true;
    for (u32 i = 0; i < m_vpCpnts.GetCount(); ++i)
        m_vpCpnts[i]->Deactivate();
    m_bDeactivatingAll = false;
    m_oDeactivatedAllSignal.Invoke(this);
    m_bNodeInScene = false;
    // Asks the node for its parent rather than the scene root, as it may have been attached
    // elsewhere since.
    if (qI3dGraphNode* parent = m_oNode.GetParent())
        parent->RemoveChild(&m_oNode);
    // These listeners serve for one departure: they are called and then dropped, and whoever wants
    // the next one has to connect again. Linked entities depend on this to be let go.
    m_oLeftSceneListeners.Invoke(this);
    m_oLeftSceneListeners.RemoveAll();
    for (u32 i = 0; i < m_vpCpnts.GetCount(); ++i)
        m_vpCpnts[i]->UnbindPersistentData();
    for (qCEntityCpntValuePickerRt* picker : m_lRuntimePickers)
        picker->_StopListening();
}

void qCEntity::AddRuntimePicker(qCEntityCpntValuePickerRt* picker)
{
    if (!picker)
        return;
    m_lRuntimePickers.Prepend(picker);
    // Entering the scene starts the pickers on the list; one added later has missed that pass and
    // starts here.
    if (IsInScene())
        picker->_Listen();
}

// Has no work of its own: switching to it is what runs the leave branch of _StateInScene.
void qCEntity::_StateOutOfScene(bool)
{
}

void qCEntity::QueueDeferredNotify()
{
    // Counted even without a scene host, in which case no call is queued.
    ++m_uDeferredNotifies;
    if (m_pSceneHost)
        m_pSceneHost->QueueDeferredCall(qIEntitySceneHost::DeferredCall::FromMember<&qCEntity::_OnRelayMessage>(this));
}

void qCEntity::_OnRelayMessage()
{
    // A message that arrives when neither build state is held is dropped.
    if (m_bRelayBound)
        _OnDespawnRequest();
}

void qCEntity::_OnDespawnRequest()
{
    m_oDespawnRequestSignal.Invoke(this);
    RequestDespawn(false);
    m_bSpawned = false;
    if (IsBuilt())
        m_oSpawnState.Set(this, &qCEntity::_StateOutOfScene);
}

// ---------------------------------------------------------------------------------------------
// Transform

void qCEntity::SetPositionRaw(const qCVec3& position, const char*)
{
    // An exact comparison: setting the same position again reaches neither the node nor the
    // listeners.
    if (position == m_v3Position)
        return;
    m_v3Position = position;
    m_oNode.SetPosition(position);
    // Listeners get the member, not the argument. If one of them moves the entity again, those
    // after it receive the newer position.
    CallAll<Vec3Listener>(m_vPositionListeners, m_v3Position);
}

void qCEntity::SetRotation(const qCQuaternion& rotation)
{
    if (rotation == m_qRotation)
        return;
    m_qRotation = rotation;
    m_oNode.SetRotation(rotation);
    CallAll<RotationListener>(m_vRotationListeners, m_qRotation);
}

void qCEntity::SetScale(const qCVec3& scale)
{
    if (scale == m_v3Scale)
        return;
    m_v3Scale = scale;
    m_oNode.SetScale(scale);
    CallAll<Vec3Listener>(m_vScaleListeners, m_v3Scale);
}

void qCEntity::SetPosition(const qCVec3& position, const char* reason)
{
    if (position == m_v3Position)
        return;
    // Copied now, because SetPositionRaw overwrites the member. On top of the position listeners,
    // m_oMovedListeners receive both ends of the move.
    const qCVec3 previous = m_v3Position;
    SetPositionRaw(position, reason);
    qCVec3 next = position;
    m_oMovedListeners.Invoke(previous, next);
}

void qCEntity::Teleport(const qCVec3& position, const qCQuaternion& rotation)
{
    // The raw setter leaves out m_oMovedListeners, so a jump is not reported as a move. The
    // teleport listeners are called even when neither position nor rotation changed.
    SetPositionRaw(position, "Entity::Teleport");
    SetRotation(rotation);
    CallAll<EntityListener>(m_vTeleportListeners, this);
}

void qCEntity::NotifyRepositioned()
{
    CallAll<EntityListener>(m_vRepositionedListeners, this);
}

void qCEntity::RotateBy(const qCQuaternion& rotation)
{
    if (rotation == qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f))
        return;
    qCQuaternion next;
    // The order of the factors matters, as quaternion products do not commute. Rotation listeners
    // then get the total, the rotated-by listeners the increment.
    next.SetProduct(m_qRotation, rotation);
    SetRotation(next);
    CallAll<RotationListener>(m_vRotatedByListeners, rotation);
}

void qCEntity::MoveBy(const qCVec3& offset, const char* reason)
{
    if (offset == qCVec3(0.0f, 0.0f, 0.0f))
        return;
    SetPosition(m_v3Position + offset, reason);
}

void qCEntity::SetNodeEnabled(bool enabled)
{
    m_oNode.SetEnabled(enabled);
    // Called on every request, even when the node already had this state, unlike the transform
    // setters.
    CallAll<BoolListener>(m_vEnabledListeners, enabled);
}

// ---------------------------------------------------------------------------------------------
// Look-ups and notifications

qIEntityCpnt* qCEntity::FindCpnt(const qIMetaClass* meta, const u32* nameId, bool activeOnly) const
{
    // Components are tried in creation order and the first match wins. A null meta class matches
    // nothing, while a null name accepts any name.
    const u32 id = nameId ? *nameId : 0;
    for (qIEntityCpnt* cpnt : m_vpCpnts)
    {
        if (activeOnly && !cpnt->IsActive())
            continue;
        const qIMetaClass* cpntMeta = cpnt->GetMetaClass();
        if (!cpntMeta || !meta || !cpntMeta->IsKindOf(meta))
            continue;
        if (MatchesName(cpnt, id))
            return cpnt;
    }
    return nullptr;
}

void qCEntity::GetCpntsOfType(qCTVector<qIEntityCpnt*>& out, const qIMetaClass* meta) const
{
    // Matches are added behind what out already holds; it is not cleared here.
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        if (const qIMetaClass* cpntMeta = cpnt->GetMetaClass(); cpntMeta && meta && cpntMeta->IsKindOf(meta))
            out.Append(cpnt);
}

qIEntityCpnt* qCEntity::FindCpntByName(const u32* nameId) const
{
    const u32 id = nameId ? *nameId : 0;
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        if (MatchesName(cpnt, id))
            return cpnt;
    return nullptr;
}

qIEntityCpnt* qCEntity::FindCpntBySettings(const qIEntityCpntSettings* settings) const
{
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        if (cpnt->GetSettings() == settings)
            return cpnt;
    return nullptr;
}

const qCEntityPersistentDataList* qCEntity::GetPersistentDataList() const
{
    const qCEntityPersistentDataProvider& provider = m_oSpawnData.m_oPersistentDataProvider;
    return provider.IsBound() ? provider() : nullptr;
}

qCEntityCpntPersistentData* qCEntity::FindPersistentData(const qIMetaClass* meta, const u32* nameId) const
{
    const qCEntityPersistentDataList* entries = GetPersistentDataList();
    if (!entries)
        return nullptr;
    const u32 id = nameId ? *nameId : 0;
    for (qCEntityCpntPersistentData* entry : *entries)
    {
        // An unnamed entry serves any request, a named one just its own name. Asking for id 7
        // accepts entries with id 0 or 7 but not 9; asking without a name accepts unnamed entries
        // only. The first fit wins, so an unnamed entry can come before an exact one.
        if (!entry || (entry->GetName().GetId() != 0 && entry->GetName().GetId() != id))
            continue;
        const qIMetaClass* entryMeta = entry->GetMetaClass();
        if (entryMeta && meta && entryMeta->IsKindOf(meta))
            return entry;
    }
    return nullptr;
}

void qCEntity::NotifyImpulse(const qCVec3& velocity, const qCVec3& origin)
{
    CallAll<ImpulseListener>(m_vImpulseListeners, velocity, origin);
}

void qCEntity::NotifyExtraction(const qCVec3& position, const qCVec3& direction)
{
    CallAll<ExtractionListener>(m_vExtractionListeners, position, direction);
}

void qCEntity::NotifyContact(const qCVec3& normal, void* sender)
{
    CallAll<ContactListener>(m_vContactListeners, normal, sender);
}

void qCEntity::SetLinkedEntity(qCEntity* entity)
{
    if (entity == m_pLinkedEntity)
        return;
    // Disconnected from the old entity before the pointer changes, so at most one entity reports
    // its departure here.
    if (m_pLinkedEntity)
        m_pLinkedEntity->m_oLeftSceneListeners.RemoveMember<&qCEntity::_OnLinkedEntityLeft>(this);
    m_pLinkedEntity = entity;
    if (entity)
        entity->m_oLeftSceneListeners.ConnectMember<&qCEntity::_OnLinkedEntityLeft>(this);
}

void qCEntity::_OnLinkedEntityLeft(qCEntity*)
{
    // The list is emptied after this call.
    m_pLinkedEntity = nullptr;
}

void qCEntity::PostNamedEvent(const qCGameNamedEvent& event)
{
    m_oNamedEventQueue.Post(event, m_oNamedEventListeners);
}

// ---------------------------------------------------------------------------------------------
// Velocity

void qCEntity::_VelocityUpdate(const qSTime& time)
{
    qCEntityModifierVec3AddComputer sum;
    m_oVelocityModifiers.Apply(sum);
    m_v3Velocity = sum.m_v3Result;
    // The position is summed up step by step, so a single NaN would stay in it for good. This step
    // is skipped instead.
    if (HasNan(m_v3Velocity))
        return;
    // A velocity of 3 on X, an elapsed time of 0.5 and a time factor of 2 move the entity by 3.
    // The second test catches a NaN that comes from the time or the factor.
    const qCVec3 delta = m_v3Velocity * (time.m_fElapsed * m_fTimeFactor);
    if (HasNan(delta))
        return;
    SetPosition(m_v3Position + delta, "Entity::_VelocityUpdate");
}

void qCEntity::_OnVelocityModifiersChanged(qCEntityModifiersHolder* holder)
{
    qCScheduler* scheduler = m_pSceneHost ? m_pSceneHost->GetPhaseScheduler(EntityPhase_Step) : nullptr;
    const bool any = holder && holder->HasAnyModifier();
    // The flag keeps the step registered once, however many modifiers are added; it goes when the
    // last one is gone.
    if (any && !m_bVelocityStepRegistered)
    {
        if (scheduler)
            scheduler->AddToArrayStep<qCVelocityStep>(this, {kVelocityStepPriority, kVelocityStepTypeId, false, 1});
        m_bVelocityStepRegistered = true;
    }
    else if (!any && m_bVelocityStepRegistered)
    {
        if (scheduler)
            scheduler->RemoveFromArrayStep(this, {kVelocityStepPriority, kVelocityStepTypeId});
        m_bVelocityStepRegistered = false;
    }
}

// ---------------------------------------------------------------------------------------------
// State save

void qCEntity::SnapshotState(qIEntityStateStream& stream)
{
    // Either flag is enough for a snapshot; SerializeState then tests them one by one.
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        if (const qIEntityCpntSettings* settings = cpnt->GetSettings();
            settings && (settings->m_bSaveActivation || settings->m_bSaveCpntState))
            cpnt->SnapshotState(stream);
}

void qCEntity::SerializeState(qIEntityStateStream& stream)
{
    for (qIEntityCpnt* cpnt : m_vpCpnts)
    {
        const qIEntityCpntSettings* settings = cpnt->GetSettings();
        if (!settings)
            continue;
        // For each component the activation record precedes its state, in creation order, so the
        // stream's layout follows the component list and its flags.
        if (settings->m_bSaveActivation)
            cpnt->SerializeActivationRecord(stream);
        if (settings->m_bSaveCpntState)
            cpnt->SerializeState(stream);
    }
}

void qCEntity::ApplyState(qIEntityStateStream& stream)
{
    for (qIEntityCpnt* cpnt : m_vpCpnts)
    {
        const qIEntityCpntSettings* settings = cpnt->GetSettings();
        if (!settings)
            continue;
        // Activation is restored only when reading, and before the component's state; ApplyState
        // runs in both directions.
        if (settings->m_bSaveActivation && !stream.IsWriting())
            cpnt->ApplyRestoredActivation();
        if (settings->m_bSaveCpntState)
            cpnt->ApplyState(stream);
    }
}

// No component class of this build replicates itself yet: the entity has nothing to stream.
void qCEntity::SetReplicationValue(u32) {}
void qCEntity::StreamReplication(qINetworkStateStream*) {}
void qCEntity::ApplyReplication(qINetworkStateStream*) {}

// ---------------------------------------------------------------------------------------------

qCNamedEntitySpawner::~qCNamedEntitySpawner()
{
    // Despawn shortens the list, which ends the loop. The newest entity goes first.
    while (!m_vpSpawned.IsEmpty())
        Despawn(m_vpSpawned[m_vpSpawned.GetCount() - 1]);
}

qCEntity* qCNamedEntitySpawner::Spawn(const qCEntitySpawnData& data, qIGameScene* scene)
{
    auto* entity = new qCEntity(scene);
    entity->OnCreated();
    // No entity settings were given, so the components come from this list. They are built out of
    // the scene and enter it with the Spawn call below.
    entity->Build(m_vpSettings);
    m_vpSpawned.Append(entity);
    // Set before the entity enters the scene, so code that runs during activation already finds it
    // here.
    m_pEntity = entity;
    entity->Spawn(data);
    return entity;
}

void qCNamedEntitySpawner::Despawn(qCEntity* entity)
{
    // An entity that is not on the list, such as one despawned before, is left alone and not
    // deleted twice.
    if (!m_vpSpawned.Remove(entity))
        return;
    // With three spawned, removing the third makes the second current; removing the first leaves
    // the third current.
    if (m_pEntity == entity)
        m_pEntity = m_vpSpawned.IsEmpty() ? nullptr : m_vpSpawned[m_vpSpawned.GetCount() - 1];
    delete entity;
}

qIEntityCpntSettings* qCNamedEntitySpawner::FindSettings(const qIMetaClass* meta) const
{
    for (qIEntityCpntSettings* settings : m_vpSettings)
        if (settings && settings->GetMetaClass() && settings->GetMetaClass()->IsKindOf(meta))
            return settings;
    return nullptr;
}

qCNamedEntitySpawner* qCSpawnerRegistry::Find(const qCTStringRef<qChar>& name) const
{
    // When two spawners share a name, the one listed first is found.
    for (qCNamedEntitySpawner* spawner : m_vpSpawners)
        if (qCTStringRef<qChar>(spawner->GetName()) == name)
            return spawner;
    return nullptr;
}
