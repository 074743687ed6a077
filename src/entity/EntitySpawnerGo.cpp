/*
 * Keeps at most one entity of its settings spawned for a game object, together with the persistent
 * data that outlives that entity. Game start, a loaded state and the script methods go through
 * ApplyState, which despawns, resets or restores the data and then spawns if that is wanted and
 * enabled. m_bSpawnWanted records the wish and m_bEnabled the sector's permission, so an entity
 * taken away by its sector can return later. Persistent data is built from the component settings
 * with the overrides laid on top, and is cloned into a state when saving. A small user interface
 * spawner and a deprecated component's data check stand at the end.
 */
#include "entity/EntitySpawnerGo.h"

#include "maths/DebugDrawFlags.h"
#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntitySceneContext.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/StateSaveOwnership.h"
#include "game_objects/LogicSignals.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "maths/ImRenderer.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

#include <cstring>

namespace
{
// Script method ids of the spawner (stored in level data).
constexpr u32 kSpawnMethodId = 0x0D3A4790u;
constexpr u32 kDespawnMethodId = 0x0D3A4791u;
constexpr u32 kIsSpawnedMethodId = 0x0D3A4792u;

void FillSpawnerGoState(qIMetaClass* meta)
{
    qCEntitySpawnerGoState::_RegisterMembers(meta);
}

void FillGameUiSpawner(qIMetaClass* meta)
{
    meta->SetLabel("GameUi Entity Spawner"_qs);
}

void FillDeprecatedSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("GameCheckDeprecatedSettings"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, GetEntityCpntCategory("Debug"));
}

// A copy of data of its own class (through its meta class); a plain entry copied from it when the
// class cannot copy.
qCEntityCpntPersistentData* ClonePersistentData(const qCEntityCpntPersistentData& data)
{
    // The result is a new object in either case and never null; the caller must delete it or put
    // it into a vector that DeleteAll frees.
    const qIMetaClass* meta = data.GetMetaClass();
    auto* copy = meta ? static_cast<qCEntityCpntPersistentData*>(meta->CreateInstance()) : nullptr;
    if (!copy)
        copy = new qCEntityCpntPersistentData();
    copy->CopyFrom(data);
    return copy;
}

// Both the name id and the class must agree, as the callers then copy one entry onto the other:
// two entries with the same name but different classes do not match.
bool SameKind(const qCEntityCpntPersistentData& a, const qCEntityCpntPersistentData& b)
{
    return a.GetName().GetId() == b.GetName().GetId() && a.GetMetaClass() == b.GetMetaClass();
}

void DeleteAll(qCTVector<qCEntityCpntPersistentData*>& vector)
{
    // Null entries do no harm here, and clearing the vector afterwards leaves no pointers to freed
    // entries.
    for (qCEntityCpntPersistentData* data : vector)
        delete data;
    vector.Clear();
}

qCEntityGameUiSpawner::WindowHandover& UiWindowHandover()
{
    // One handover for the whole process, null until SetWindowHandover is called.
    static qCEntityGameUiSpawner::WindowHandover s_Handover = nullptr;
    return s_Handover;
}
} // namespace

Q_META_COLLECTION_INSTANCE(qCEntityCpntPersistentData*)
Q_META_CLASS_REGISTER(qCEntitySpawnerGoState, qIGoState, MetaClassOption_None, &FillSpawnerGoState)
Q_META_CLASS_REGISTER(qCEntitySpawnerGo, qCPosRotGo, MetaClassOption_NoCopy, &qCEntitySpawnerGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCEntityGameUiSpawner, qISerializable, MetaClassOption_NoCopy, &FillGameUiSpawner)
Q_META_CLASS_REGISTER(qCEntityCpntGameCheckDeprecatedSettingsSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillDeprecatedSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGameCheckDeprecatedSettings, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// qCEntitySpawnerGoState

void qCEntitySpawnerGoState::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCEntitySpawnerGoState;
    meta->SetLabel(" Entity Spawner State"_qs);
    RegisterMetaAttribute<C, &C::m_bSpawned>(meta, 0x0D699022u, "m_bSpawned"_qs);
    RegisterMetaAttribute<C, &C::m_vpPersistentDatas>(meta, 0x0D699023u, "m_vpPersistentDatas"_qs);
}

qCEntitySpawnerGoState::qCEntitySpawnerGoState(const qCEntitySpawnerGoState& other) : qIGoState()
{
    _CopyDataFrom(other);
}

qCEntitySpawnerGoState& qCEntitySpawnerGoState::operator=(const qCEntitySpawnerGoState& other)
{
    // The copy begins by deleting this state's own entries, so assigning a state to itself would
    // destroy the source before it is read.
    if (this != &other)
        _CopyDataFrom(other);
    return *this;
}

// Entries keep their own class: a copy of a save must not lose what a derived entry keeps.
void qCEntitySpawnerGoState::_CopyDataFrom(const qCEntitySpawnerGoState& other)
{
    Clear();
    m_bSpawned = other.m_bSpawned;
    for (const qCEntityCpntPersistentData* data : other.m_vpPersistentDatas)
        if (data)
            m_vpPersistentDatas.Append(ClonePersistentData(*data));
}

void qCEntitySpawnerGoState::Clear()
{
    // Frees the entries but leaves m_bSpawned and m_bReset as they are; callers set those
    // themselves.
    DeleteAll(m_vpPersistentDatas);
}

bool qCEntitySpawnerGoState::Serialize(qISerializer& s)
{
    if (!qIGoState::Serialize(s) || !s.SerializeBool(m_bReset, "") || !s.SerializeBool(m_bSpawned, ""))
        return false;
    // A read replaces the entries, so the ones held are deleted first. Saving and releasing passes
    // work on the entries that are there.
    if (!s.IsSaving() && !s.IsReleasing())
        Clear();
    // Input naming one data twice, or data another state holds, keeps it once: no double delete.
    if (!SerializeOwnedVector(s, m_vpPersistentDatas, this))
        return false;
    // Repeated until no null is left, because _Restore dereferences stored entries without testing
    // them.
    if (!s.IsSaving())
        while (m_vpPersistentDatas.Remove(nullptr))
            ;
    return true;
}

// ---------------------------------------------------------------------------------------------
// qCEntitySpawnerGo

void qCEntitySpawnerGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCEntitySpawnerGo;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity Spawner"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    AddCategory(meta, MetaCategoryGameEntity());
    RegisterMetaMethod<C>(meta, kSpawnMethodId, "Sc_Spawn"_qs, &C::Sc_Spawn);
    RegisterMetaMethod<C>(meta, kDespawnMethodId, "Sc_Despawn"_qs, &C::Sc_Despawn);
    RegisterMetaMethod<C>(meta, kIsSpawnedMethodId, "Sc_IsSpawned"_qs, &C::Sc_IsSpawned);
}

qCEntitySpawnerGo::qCEntitySpawnerGo() = default;

qCEntitySpawnerGo::~qCEntitySpawnerGo()
{
    // Destroyed without leaving its scene: the context must not keep its spawner listed.
    if (m_oSpawner.IsLinked())
        if (qCEntitySceneContext* context = GetEntitySceneContext(GetScene()))
            context->RemoveSpawner(&m_oSpawner);
    // The entity holds delegates bound to this object, which must be gone before the object is.
    if (m_pEntity)
        _DisconnectEntity(m_pEntity);
    // _DisconnectEntity leaves this one listener connected, so it is removed separately while
    // m_pEntity still names the entity.
    _RemoveLeftSceneListener();
    if (m_pSector)
        m_pSector->RemoveSpawnerFromSector(this);
    DeleteAll(m_vpPersistentData);
    _DeleteOverrides();
}

void qCEntitySpawnerGo::_DeleteOverrides()
{
    DeleteAll(m_vpOverrides);
}

bool qCEntitySpawnerGo::Serialize(qISerializer& s)
{
    // The order of the fields is the stored layout: a new field goes at the end, behind its own
    // version test.
    if (!qCPosRotGo::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Saving writes every field. Loading goes by the stored minor version: data of version 1 gives
    // the scale but neither m_bUniformScale nor m_bFlag, which keep the values they had.
    const u32 version = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeBool(m_bNoStateInSaves, "") || !s.SerializeBool(m_bMayBeOutsideSectors, "") ||
        !m_oSector.Serialize(s) || !s.SerializeObject(m_oSettings, "") || !s.SerializeBool(m_bSpawnAtStart, ""))
        return false;
    if (!saving && !s.IsReleasing())
        _DeleteOverrides();
    // The result is kept instead of returned at once, so that the entries of a read that broke off
    // still have their nulls removed and their ownership settled.
    const bool read = SerializeVector(s, m_vpOverrides);
    if (!saving)
        while (m_vpOverrides.Remove(nullptr))
            ;
    // TakeOwnedReferences stands first in the condition so that it runs even when the read failed.
    if (!TakeOwnedReferences(s, m_vpOverrides, "an entity spawner's overrides") || !read)
        return false;
    if (!SerializeGameCallSignal(s, m_oDespawnRequestSignal))
        return false;
    if ((saving || version >= 1) &&
        !(s.SerializeFloat(m_v3Scale.m_fX, "") && s.SerializeFloat(m_v3Scale.m_fY, "") && s.SerializeFloat(m_v3Scale.m_fZ, "")))
        return false;
    if ((saving || version >= 2) && !s.SerializeBool(m_bUniformScale, ""))
        return false;
    if ((saving || version >= 3) && !s.SerializeBool(m_bFlag, ""))
        return false;
    return true;
}

void qCEntitySpawnerGo::GetClassLabel(qCTString<qChar>& out) const
{
    if (!GetName().IsEmpty())
    {
        out = GetName();
        return;
    }
    qISerializable::GetClassLabel(out);
    qCTString<qChar> settings;
    m_oSettings.GetClassLabel(settings);
    out.Append(settings);
}

void qCEntitySpawnerGo::GetDebugName(qCTString<qChar>& out) const
{
    qCPosRotGo::GetDebugName(out);
    if (!m_oSettings.IsValid())
        out.Append(" (unresolved)"_qs);
}

void qCEntitySpawnerGo::GetDebugBox(qCOBox3& out) const
{
    out = qCOBox3();
}

void qCEntitySpawnerGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    if (!renderer)
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = params.GetColor();
    if (m_pEntity && qIDebugDrawFlags::IsOn(kDebugDrawFlagId))
    {
        // Entities have no bounds of their own here: a unit box placed as the entity is.
        draw.m_m4Transform.SetRotationScale(m_pEntity->GetRotation(), m_pEntity->GetScale());
        draw.m_m4Transform.SetTranslation(m_pEntity->GetPosition());
        draw.m_v3CullPosition = m_pEntity->GetPosition();
        qSImBoxDesc box;
        box.m_v3Min = qCVec3(-0.5f, -0.5f, -0.5f);
        box.m_v3Max = qCVec3(0.5f, 0.5f, 0.5f);
        renderer->DrawBox(box, draw);
    }
    if (m_pSector && qIDebugDrawFlags::IsOn(qCEntitySectorGo::kDebugDrawFlagId))
    {
        const qCVec3 ends[2] = {GetPosition(), m_pSector->GetPosition()};
        // The two ends are positions in the scene already, so the entity's transform, which the
        // box above may have left in draw, must not be applied to them.
        draw.m_m4Transform = qCMatrix4();
        draw.m_v3CullPosition = ends[0];
        renderer->DrawLineStrip(qSImPointView{2, ends}, draw);
    }
}

// ---------------------------------------------------------------------------------------------
// Scene events

void qCEntitySpawnerGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    StartSignals(GetScene(), {&m_oDespawnRequestSignal});
    // Enabled until OnSceneChanged finds a sector, whose own state then takes over; a spawner
    // without a sector stays enabled.
    m_bEnabled = true;
    m_oSpawner.SetScene(GetScene());
    if (qCEntitySceneContext* context = GetEntitySceneContext(GetScene()))
        context->AddSpawner(&m_oSpawner);
    else
        qLogError("Entity spawner '%s': the scene has no entity scene context", GetName().GetData());
    // The owner must be set before the settings receive their scene events, which concern that
    // owner.
    m_oSettings.SetOwnerGo(this);
    m_oSettings.OnOwnerEnterScene();
    // One pooled entity is enough, as Spawn makes no second one while m_pEntity is set.
    m_oSettings.SetPoolSize(1);
    for (qCEntityCpntPersistentData* data : m_vpOverrides)
    {
        data->SetOwner(this);
        data->OnOwnerEnterScene();
    }
}

void qCEntitySpawnerGo::OnSceneChanged()
{
    qCPosRotGo::OnSceneChanged();
    auto* sector = static_cast<qCEntitySectorGo*>(m_oSector.Get(GoPtrReason_Other));
    // The settings handle the scene change before their validity and spawn order are read below.
    m_oSettings.OnOwnerSceneChanged();
    const i32 order = m_oSettings.IsValid() ? m_oSettings.GetSpawnOrder() : qCEntitySettings::kNoSpawnOrder;
    // Settings without an order count as 0 here: an order of 5 stays 5, while 2147483647 becomes 0
    // and does not put the spawner behind all others.
    m_iSpawnOrder = order == qCEntitySettings::kNoSpawnOrder ? 0 : order;
    for (qCEntityCpntPersistentData* data : m_vpOverrides)
        data->OnOwnerSceneChanged();
    if (sector)
    {
        // Joined again so that the list stays ordered by the spawn order just computed.
        if (m_pSector)
            m_pSector->RemoveSpawnerFromSector(this);
        sector->AddSpawnerToSector(this);
        m_pSector = sector;
        // The sector decides from here on. Joining a disabled one removes the entity but keeps
        // m_bSpawnWanted, so SetEnabled can bring it back; an enabled one spawns now if that is
        // wanted.
        m_bEnabled = sector->IsEnabled();
        if (!m_bEnabled)
            Despawn();
        else if (m_bSpawnWanted)
            _RebuildStaleAndSpawn();
    }
    SignalsSceneChanged({&m_oDespawnRequestSignal});
}

void qCEntitySpawnerGo::OnExitScene()
{
    // Fetched before the base class leaves the scene, because the context is needed again near the
    // end to remove the spawner.
    qCEntitySceneContext* context = GetEntitySceneContext(GetScene());
    qCPosRotGo::OnExitScene();
    // The listeners go before DespawnAll, so nothing the entity raises while it is despawned calls
    // back into this half-closed object. Both removals need m_pEntity, which is why it is cleared
    // only afterwards.
    if (m_pEntity)
        _DisconnectEntity(m_pEntity);
    _RemoveLeftSceneListener();
    m_oSpawner.DespawnAll();
    m_pEntity = nullptr;
    DestroyPersistentData();
    if (m_pSector)
        m_pSector->RemoveSpawnerFromSector(this);
    m_pSector = nullptr;
    // The settings supplied the entity, so they are closed and released after it has been
    // despawned.
    m_oSettings.OnOwnerExitScene();
    m_oSettings.Release();
    m_oSector.Unresolve();
    for (qCEntityCpntPersistentData* data : m_vpOverrides)
        data->OnOwnerExitScene();
    if (context)
        context->RemoveSpawner(&m_oSpawner);
    m_oSpawner.SetScene(nullptr);
    StopSignals({&m_oDespawnRequestSignal});
}

void qCEntitySpawnerGo::OnSectorDestroyed(qCEntitySectorGo* sector)
{
    // Forgets the sector so that neither the destructor nor OnExitScene calls into a destroyed
    // object. The comparison ignores a sector this spawner has already left.
    if (m_pSector == sector)
        m_pSector = nullptr;
}

void qCEntitySpawnerGo::Check(u32 pass, qCCheckReport& report)
{
    qCPosRotGo::Check(pass, report);
    m_oSettings.Check(pass, report);
    CheckSignals(pass, report, this, {&m_oDespawnRequestSignal});
}

void qCEntitySpawnerGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    // No state means a reset: the persistent data is rebuilt and m_bSpawnAtStart decides whether
    // an entity appears.
    ApplyState(nullptr);
}

void qCEntitySpawnerGo::OnGameStop()
{
    qCPosRotGo::OnGameStop();
    // Removed before Despawn, which would leave this listener connected. The persistent data and
    // m_bSpawnWanted remain until the next reset, load or scene exit.
    _RemoveLeftSceneListener();
    Despawn();
}

// ---------------------------------------------------------------------------------------------
// Transform

qCVec3 qCEntitySpawnerGo::GetWorldPosition() const
{
    // While an entity exists it stands for the spawner, so a moving entity reports where it is now
    // and not where it was spawned.
    return m_pEntity ? m_pEntity->GetPosition() : GetPosition();
}

qCQuaternion qCEntitySpawnerGo::GetWorldRotation() const
{
    return m_pEntity ? m_pEntity->GetRotation() : GetRotation();
}

void qCEntitySpawnerGo::SetWorldPosition(const qCVec3& position)
{
    // Teleporting the entity does not move the spawner: the next spawn starts again from the
    // spawner's own position and rotation.
    if (m_pEntity)
        m_pEntity->Teleport(position, m_pEntity->GetRotation());
    else
        SetPosition(position);
}

void qCEntitySpawnerGo::SetWorldRotation(const qCQuaternion& rotation)
{
    if (m_pEntity)
        m_pEntity->Teleport(m_pEntity->GetPosition(), rotation);
    else
        SetRotation(rotation);
}

void qCEntitySpawnerGo::SetActive(bool active)
{
    qCPosRotGo::SetActive(active);
    if (m_pEntity)
        m_pEntity->SetNodeEnabled(active);
}

// ---------------------------------------------------------------------------------------------
// Spawning

qCEntity* qCEntitySpawnerGo::Spawn()
{
    // The flag test applies only while playing. All required bits must be enabled: with 0b101
    // required and 0b001 enabled, 0b100 is left over and nothing is spawned. Without a context
    // every bit counts as enabled. The return value is then the entity already there, or null.
    if (IsPlaying())
    {
        const qCEntitySceneContext* context = GetEntitySceneContext(GetScene());
        const u64 enabled = context ? context->GetEnabledFlags() : ~u64(0);
        if ((m_oSettings.GetRequiredFlagMask() & ~enabled) != 0)
            return m_pEntity;
    }
    if (m_pEntity)
        return m_pEntity;
    qCEntitySpawnData data;
    data.m_v3Position = GetPosition();
    data.m_qRotation = GetRotation();
    data.m_v3Scale = m_v3Scale;
    data.m_oPersistentDataProvider =
        qCEntityPersistentDataProvider::FromMember<&qCEntitySpawnerGo::_ProvidePersistentData>(this);
    auto* entity = dynamic_cast<qCEntity*>(m_oSettings.GetSpawnable());
    if (!entity)
    {
        qLogError("Entity spawner '%s': no entity could be made for its settings", GetName().GetData());
        return nullptr;
    }
    // Set before the listeners and the spawner run, so that they find the entity through this
    // object and a nested call to Spawn returns it instead of starting a second spawn.
    m_pEntity = entity;
    m_oBeforeSpawn.Invoke(this);
    m_oSpawner.Spawn(m_oSettings, data);
    m_oAfterSpawn.Invoke(this);
    _ConnectEntity(entity);
    return m_pEntity;
}

// Connections made here need their counterpart, or a reused entity would call its handlers twice:
// _RemoveLeftSceneListener undoes the first, _DisconnectEntity the other four.
void qCEntitySpawnerGo::_ConnectEntity(qCEntity* entity)
{
    entity->m_oLeftSceneListeners.ConnectMember<&qCEntitySpawnerGo::_OnEntityLeftScene>(this);
    entity->m_oDespawnRequestSignal.ConnectMember<&qCEntitySpawnerGo::_OnEntityDespawnRequest>(this);
    entity->m_vBeforeBuildListeners.Append(
        qCEntity::EntityListener::FromMember<&qCEntitySpawnerGo::_OnEntityBeforeBuild>(this));
    entity->m_oActivatedAllSignal.ConnectMember<&qCEntitySpawnerGo::_OnEntityActivatedAll>(this);
    entity->m_oDeactivatedAllSignal.ConnectMember<&qCEntitySpawnerGo::_OnEntityDeactivatedAll>(this);
}

// Leaves the left-scene listener connected, so that an entity going through Despawn can still
// report to _OnEntityLeftScene. Callers that must not be called back use _RemoveLeftSceneListener
// as well.
void qCEntitySpawnerGo::_DisconnectEntity(qCEntity* entity)
{
    entity->m_oDespawnRequestSignal.RemoveMember<&qCEntitySpawnerGo::_OnEntityDespawnRequest>(this);
    entity->m_vBeforeBuildListeners.Remove(
        qCEntity::EntityListener::FromMember<&qCEntitySpawnerGo::_OnEntityBeforeBuild>(this));
    entity->m_oActivatedAllSignal.RemoveMember<&qCEntitySpawnerGo::_OnEntityActivatedAll>(this);
    entity->m_oDeactivatedAllSignal.RemoveMember<&qCEntitySpawnerGo::_OnEntityDeactivatedAll>(this);
}

void qCEntitySpawnerGo::_RemoveLeftSceneListener()
{
    // Works only while m_pEntity is set, so it has to be called before that pointer is cleared.
    if (m_pEntity)
        m_pEntity->m_oLeftSceneListeners.RemoveMember<&qCEntitySpawnerGo::_OnEntityLeftScene>(this);
}

void qCEntitySpawnerGo::_OnEntityLeftScene(qCEntity* entity)
{
    // An entity that left by itself (a despawn request) returns to the pool without Despawn: its
    // listeners go now, or a respawn of the same entity would connect them twice.
    if (entity)
        _DisconnectEntity(entity);
    // A report from an entity that is no longer the current one must not clear the pointer to its
    // successor.
    if (entity == m_pEntity)
        m_pEntity = nullptr;
}

void qCEntitySpawnerGo::_OnEntityDespawnRequest(qCEntity*)
{
    // The request is passed on and the wish to spawn dropped; the entity is not despawned here.
    // With m_bSpawnWanted false, enabling the sector again does not bring it back, and a save
    // records it as not spawned.
    FireSignal(m_oDespawnRequestSignal, this);
    m_bSpawnWanted = false;
}

void qCEntitySpawnerGo::_OnEntityBeforeBuild(qCEntity*)
{
    // Catches up on a reset that came while the settings were not valid: _Reset then left the data
    // marked stale and unbuilt.
    if (m_bPersistentDataStale && m_oSettings.IsValid())
        BuildPersistentData();
}

void qCEntitySpawnerGo::_OnEntityActivatedAll(qCEntity* entity)
{
    // Listeners of the relay stay connected across respawns, while the entity's own signal is
    // connected anew by each spawn.
    m_oActivatedAllRelay.Invoke(entity);
}

void qCEntitySpawnerGo::_OnEntityDeactivatedAll(qCEntity* entity)
{
    m_oDeactivatedAllRelay.Invoke(entity);
}

void qCEntitySpawnerGo::Despawn()
{
    if (!m_pEntity)
        return;
    // Disconnected first, so that a deactivation during DespawnAll is not relayed. m_bSpawnWanted
    // and the persistent data are left alone, which lets a later Spawn continue with the same
    // data.
    _DisconnectEntity(m_pEntity);
    m_oSpawner.DespawnAll();
    m_pEntity = nullptr;
}

void qCEntitySpawnerGo::_RebuildStaleAndSpawn()
{
    // Stale data is rebuilt before spawning, so that the new entity does not start from entries of
    // before the reset.
    if (m_bPersistentDataStale && m_oSettings.IsValid())
        BuildPersistentData();
    Spawn();
}

void qCEntitySpawnerGo::SetEnabled(bool enabled)
{
    // Disabling keeps m_bSpawnWanted: a wanted entity is despawned by SetEnabled(false) and
    // spawned again by SetEnabled(true), whereas one removed by Sc_Despawn stays away.
    m_bEnabled = enabled;
    if (!enabled)
        Despawn();
    else if (m_bSpawnWanted)
        _RebuildStaleAndSpawn();
}

void qCEntitySpawnerGo::Sc_Spawn()
{
    if (m_pEntity)
        return;
    // Resets the persistent data, so a scripted spawn starts fresh. It also overwrites
    // m_bSpawnWanted with m_bSpawnAtStart, hence the assignment after it. If it has already
    // spawned the entity, the Spawn below just returns that one.
    ApplyState(nullptr);
    m_bSpawnWanted = true;
    Spawn();
}

void qCEntitySpawnerGo::Sc_Despawn()
{
    // Without clearing the wish, the next enabling of the sector would spawn the entity again.
    m_bSpawnWanted = false;
    Despawn();
}

// ---------------------------------------------------------------------------------------------
// Persistent data and states

void qCEntitySpawnerGo::BuildPersistentData()
{
    // Built from scratch: entries left from an earlier build would be listed twice.
    DestroyPersistentData();
    for (qIEntityCpntSettings* settings : m_oSettings.GetPersistentCpnts())
    {
        qCEntityCpntPersistentData* data = settings->CreatePersistentData();
        // A component may have nothing to keep; skipping null here means other methods can use the
        // entries without a test.
        if (!data)
            continue;
        settings->FillPersistentData(*data);
        data->SetOwner(this);
        m_vpPersistentData.Append(data);
    }
    // Overrides are matched only against the entries made from settings. With three of those, an
    // override of the same kind as entry 1 is copied onto it, one that matches none is appended at
    // index 3, and a second of that same kind goes to index 4 instead of merging.
    const u32 created = m_vpPersistentData.GetCount();
    for (const qCEntityCpntPersistentData* override : m_vpOverrides)
    {
        // Id 0 means unnamed, and an unnamed override cannot be assigned to a component.
        if (!override || override->GetName().GetId() == 0)
            continue;
        qCEntityCpntPersistentData* target = nullptr;
        for (u32 i = 0; i < created && !target; ++i)
            if (SameKind(*m_vpPersistentData[i], *override))
                target = m_vpPersistentData[i];
        if (target)
            target->CopyFrom(*override);
        else
        {
            qCEntityCpntPersistentData* copy = ClonePersistentData(*override);
            // The clone is a new object, so it is given its owner here like the entries made from
            // settings.
            copy->SetOwner(this);
            m_vpPersistentData.Append(copy);
        }
    }
    m_bPersistentDataStale = false;
}

void qCEntitySpawnerGo::DestroyPersistentData()
{
    // Entries are told that their owner leaves while all of them still exist, and are deleted only
    // after that.
    for (qCEntityCpntPersistentData* data : m_vpPersistentData)
        data->OnOwnerExitScene();
    DeleteAll(m_vpPersistentData);
}

qCEntityCpntPersistentData* qCEntitySpawnerGo::FindPersistentData(u32 nameId) const
{
    // Goes by name alone, whatever the class, and returns the first match. The entry stays owned
    // by the spawner and is gone after the next rebuild.
    for (qCEntityCpntPersistentData* data : m_vpPersistentData)
        if (data->GetName().GetId() == nameId)
            return data;
    return nullptr;
}

u32 qCEntitySpawnerGo::CopyPersistentValue(u32 nameId, void* destination) const
{
    // Returns the index of the first entry with the name, or the number of entries when there is
    // none: among three entries, 1 means the second and 3 means not found. A null destination asks
    // for the index alone; any other must have room for kPayloadSize bytes.
    const u32 count = m_vpPersistentData.GetCount();
    for (u32 i = 0; i < count; ++i)
        if (m_vpPersistentData[i]->GetName().GetId() == nameId)
        {
            u8 payload[qCEntityCpntPersistentData::kPayloadSize];
            m_vpPersistentData[i]->GetPayload(payload);
            if (destination)
                std::memcpy(destination, payload, sizeof(payload));
            return i;
        }
    return count;
}

void qCEntitySpawnerGo::GetPersistentDataIds(qCTVector<u32>& out) const
{
    // Appends to whatever out already holds and leaves out unnamed entries.
    for (const qCEntityCpntPersistentData* data : m_vpPersistentData)
        if (data->GetName().GetId() != 0)
            out.Append(data->GetName().GetId());
}

void qCEntitySpawnerGo::ApplyState(const qCEntitySpawnerGoState* state)
{
    // The old entity goes before its data is touched, and the new one is spawned after the data is
    // ready, so no entity sees a half-applied state. If the spawner is disabled, the wish is kept
    // until SetEnabled.
    _RemoveLeftSceneListener();
    Despawn();
    if (!state || state->m_bReset)
        _Reset();
    else
        _Restore(*state);
    if (m_bSpawnWanted && m_bEnabled)
        Spawn();
}

void qCEntitySpawnerGo::_Reset()
{
    m_bSpawnWanted = m_bSpawnAtStart;
    DestroyPersistentData();
    // Marked stale before the attempt to build: if the settings are not valid yet, the mark
    // remains and the build happens before a later spawn.
    m_bPersistentDataStale = true;
    if (m_oSettings.IsValid())
        BuildPersistentData();
}

void qCEntitySpawnerGo::_Restore(const qCEntitySpawnerGoState& state)
{
    m_bSpawnWanted = state.m_bSpawned;
    const auto& stored = state.m_vpPersistentDatas;
    // A state with fewer entries than the spawner has is not applied to the data, though
    // m_bSpawnWanted is already taken from it. This also keeps stored[i] below within range.
    if (stored.GetCount() < m_vpPersistentData.GetCount())
        return;
    for (u32 i = 0; i < m_vpPersistentData.GetCount(); ++i)
    {
        qCEntityCpntPersistentData* own = m_vpPersistentData[i];
        // The same position is tried first, then the whole list, so a changed order still matches:
        // with own entries A, B and stored B, A, C, entry A is found at index 1 and B at index 0.
        // An own entry without a match keeps its value.
        const qCEntityCpntPersistentData* source = SameKind(*own, *stored[i]) ? stored[i] : nullptr;
        for (u32 j = 0; j < stored.GetCount() && !source; ++j)
            if (SameKind(*own, *stored[j]))
                source = stored[j];
        if (source)
            own->CopyFrom(*source);
    }
}

void qCEntitySpawnerGo::SaveState(qIGoState* state)
{
    auto* spawnerState = dynamic_cast<qCEntitySpawnerGoState*>(state);
    if (!spawnerState)
        return;
    spawnerState->Clear();
    // When the spawner keeps no state in saves, this flag is all it records, and loading it makes
    // ApplyState reset.
    spawnerState->m_bReset = m_bNoStateInSaves;
    if (m_bNoStateInSaves)
        return;
    // Saves the wish, not whether an entity exists: one that is missing only because its sector is
    // disabled is still saved as spawned.
    spawnerState->m_bSpawned = m_bSpawnWanted;
    // The state gets its own copies, since the spawner deletes its entries at the next rebuild
    // while the state may live on.
    for (const qCEntityCpntPersistentData* data : m_vpPersistentData)
        spawnerState->m_vpPersistentDatas.Append(ClonePersistentData(*data));
}

void qCEntitySpawnerGo::LoadState(qIGoState* state)
{
    auto* spawnerState = dynamic_cast<qCEntitySpawnerGoState*>(state);
    // A state of another class changes nothing, whereas a null state passes this test and leads to
    // a reset.
    if (state && !spawnerState)
    {
        qLogError("Entity spawner '%s': the saved state is of another class", GetName().GetData());
        return;
    }
    // _Restore copies values onto existing entries and creates none, so the entries must be built
    // before the state is applied.
    if (m_vpPersistentData.IsEmpty() && m_oSettings.IsValid())
        BuildPersistentData();
    ApplyState(spawnerState);
}

// ---------------------------------------------------------------------------------------------
// qCEntityGameUiSpawner

void qCEntityGameUiSpawner::SetWindowHandover(WindowHandover handover)
{
    UiWindowHandover() = handover;
}

qCEntity* qCEntityGameUiSpawner::Spawn(qCSpawner& spawner, qCUIWindow* window)
{
    // The caller's spawner does the spawning, from default spawn data and without persistent data
    // from here. Null is returned when the reference does not resolve or the result is not an
    // entity.
    auto* target = static_cast<qCEntitySettingsGo*>(m_oPtr.Get(GoPtrReason_Other));
    if (!target)
        return nullptr;
    const qCEntitySpawnData data;
    auto* entity = dynamic_cast<qCEntity*>(spawner.Spawn(target->GetSettings(), data));
    // The entity is returned even when no window or no handover is given; the window is then
    // simply not passed on.
    if (entity && window && UiWindowHandover())
        UiWindowHandover()(entity, window);
    return entity;
}

// ---------------------------------------------------------------------------------------------
// Deprecated settings

const qIMetaClass* qCEntityCpntGameCheckDeprecatedSettingsSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGameCheckDeprecatedSettings::s_pMetaClass;
}

void qCEntityCpntGameCheckDeprecatedSettingsSettings::Check(u32, qCCheckReport& report, qCEntitySettings* owner)
{
    // Reports only when the settings being checked belong to a spawner, so checking an entity
    // settings object by itself gives no error.
    auto* spawner = owner ? dynamic_cast<qCEntitySpawnerGo*>(owner->GetOwnerGo()) : nullptr;
    if (!spawner)
        return;
    // The message names two objects: the spawner reached through owner, and the object whose
    // settings hold this component, reached through GetOwner. Without the latter its name is left
    // empty.
    const qCGameObject* holder = GetOwner() ? GetOwner()->GetOwnerGo() : nullptr;
    const qCTString<qChar> holderName = holder ? holder->GetName() : qCTString<qChar>();
    qCTString<qChar> message;
    FormatText(message, "The spawner {} use the settings {} which is deprecated. Please remove or replace that spawner.",
               spawner->GetName(), holderName);
    report.AddError(message, spawner);
}
