/*
 * Runs an arena's enemy waves one after another. The settings own the waves and their enemy types,
 * and ResolveLinks builds one runtime wave with its own spawner for each stored wave. Activation
 * resets the waves and registers for PreUpdate, which drives only the current one. That wave
 * spawns enemies on timers and listens for their death or departure. Once its enemies are all
 * spawned and none is left alive, it starts its follow-up and tells the component to move on,
 * until the last wave deactivates the component.
 */
#include "game/combat/TkEnemyWaves.h"

#include "entity/Entity.h"
#include "entity/EntityCpntConstantValue.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntitySceneContext.h"
#include "entity/SpawnData.h"
#include "entity/gameplay/HitPoint.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/combat/TkPathCommon.h"
#include "game/core/TkGameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
void FillEnemyTypeSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enemy Type"_qs);
    metaClass->SetVersion(qCTkWaveEnemyTypeSettings::kVersionMajor, qCTkWaveEnemyTypeSettings::kVersionMinor);
}
void FillWaveSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Wave"_qs);
    metaClass->SetVersion(qCTkWaveSettings::kVersionMajor, qCTkWaveSettings::kVersionMinor);
}
void FillEnemyWaveSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins EnemyWave"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnemyWaveSettings::kVersionMajor, qCTkEntityCpntEnemyWaveSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Null without an entity or in a scene of another kind, and callers then show nothing.
qCTkHud* WaveHud(const qCEntity* entity)
{
    auto* scene = entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr;
    return scene ? &scene->GetHud() : nullptr;
}

qCEntitySceneContext* WaveSceneContext(const qCEntity* entity)
{
    return entity ? dynamic_cast<qCEntitySceneContext*>(entity->GetSceneHost()) : nullptr;
}
} // namespace

// The runtimes of a wave are reflected without members: their meta classes make and destroy them.
Q_META_CLASS_REGISTER(qCTkWaveEnemyType, qCNullClass, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkWave, qCNullClass, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkWaveEnemyTypeSettings, qISerializable, MetaClassOption_NoCopy, &FillEnemyTypeSettings)
Q_META_CLASS_REGISTER(qCTkWaveSettings, qISerializable, MetaClassOption_NoCopy, &FillWaveSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnemyWaveSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillEnemyWaveSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnemyWave, qIEntityCpnt, MetaClassOption_None, nullptr)

// Settings

bool qCTkWaveEnemyTypeSettings::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !m_oEntitySettingsGo.Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Up to minor 2 the count was a plain unsigned number stored ahead of the spawn points. It
    // passes through the picker's default value, so a stored 12 becomes a default of 12, and a
    // negative default goes out as 0.
    if (minor <= 2)
    {
        u32 count = u32(std::max(0, m_iCountValuePicker.m_oDefault.GetInt()));
        if (!s.SerializeUInt(count, ""))
            return false;
        // A count beyond the Int range is kept at its largest value.
        m_iCountValuePicker.m_oDefault.SetInt(i32(std::min<u32>(count, 0x7FFFFFFFu)));
    }
    if (!s.SerializeObject(m_oSpawnPoints, "") || !s.SerializeFloat(m_fSpawnInterval, "") ||
        !s.SerializeBool(m_bUseSecondaryPoints, "") || !s.SerializeObject(m_oSecondaryPoints, ""))
        return false;
    if (minor >= 1 && !s.SerializeBool(m_bSpareFlag, ""))
        return false;
    if (minor >= 2 && !s.SerializeFloat(m_fFirstSpawnDelay, ""))
        return false;
    // From minor 3 the count is a whole picker at the end of the layout. Older data has already
    // had its count handled above, so nothing more is read.
    return minor < 3 || s.SerializeObject(m_iCountValuePicker, "");
}

void qCTkWaveEnemyTypeSettings::Link(qIEntityCpntSettings* owner)
{
    m_pOwner = owner;
    // The path is copied before Reinit and set again after it, so the reference still names the
    // same entity settings under its new owner.
    const qCTString<qChar> path = m_oEntitySettingsGo.GetPath();
    m_oEntitySettingsGo.Reinit(owner);
    m_oEntitySettingsGo.SetPath(path);
    m_oSpawnPoints.SetOwner(owner);
    m_oSecondaryPoints.SetOwner(owner);
    m_iCountValuePicker.SetOwner(owner);
}

qCTkWaveSettings::~qCTkWaveSettings()
{
    // The enemy types are held by raw pointers and belong to this wave alone, so one type must not
    // be put in two waves.
    for (qCTkWaveEnemyTypeSettings* type : m_vpEnemyTypes)
        delete type;
}

bool qCTkWaveSettings::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && TkSerializeOwnedPoints(s, m_vpEnemyTypes, "a wave's enemy types") &&
           s.SerializeObject(m_oWaveDoneCpntPicker, "") &&
           (StoredMinor(s, *s_pMetaClass) < 1 || s.SerializeUInt(m_uMaxHintMarkers, ""));
}

void qCTkWaveSettings::Link(qIEntityCpntSettings* owner)
{
    m_pOwner = owner;
    m_oWaveDoneCpntPicker.m_pOwner = owner;
    // Linking runs after loading, on AddWave and again in LoadResources. Types that already have
    // this owner are passed over, so their references are not initialised again.
    for (qCTkWaveEnemyTypeSettings* type : m_vpEnemyTypes)
        if (type->m_pOwner != owner)
            type->Link(owner);
}

qCTkEntityCpntEnemyWaveSettings::~qCTkEntityCpntEnemyWaveSettings()
{
    for (qCTkWaveSettings* wave : m_vpWaves)
        delete wave;
}

bool qCTkEntityCpntEnemyWaveSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Minor 0 holds only the old list, minor 1 adds the all-waves-done picker after it, and from
    // minor 2 the list is gone and the owned waves follow the picker.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor < 2)
    {
        // The old list: read, handed back and dropped (written empty in that old layout).
        qCTVector<qISerializable*> legacy;
        const bool read = SerializeVector(s, legacy);
        // The references are released before the result is tested, so objects read ahead of a
        // failure are let go too.
        for (qISerializable* object : legacy)
            if (object)
                s._ReleaseReference(object);
        if (!read)
            return false;
    }
    if (minor >= 1 && !s.SerializeObject(m_oAllWavesDoneCpntPicker, ""))
        return false;
    if (minor >= 2 && !TkSerializeOwnedPoints(s, m_vpWaves, "an enemy wave's waves"))
        return false;
    // Waves just read do not have this object as owner yet. Saving changes no owner, so it needs
    // no linking.
    if (!s.IsSaving())
        LinkAll();
    return true;
}

// Takes ownership: the destructor deletes the wave, so the same wave must be added only once. Null
// is ignored.
void qCTkEntityCpntEnemyWaveSettings::AddWave(qCTkWaveSettings* wave)
{
    if (!wave)
        return;
    m_vpWaves.Append(wave);
    wave->Link(this);
}

void qCTkEntityCpntEnemyWaveSettings::LinkAll()
{
    for (qCTkWaveSettings* wave : m_vpWaves)
        wave->Link(this);
}

const qIMetaClass* qCTkEntityCpntEnemyWaveSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnemyWave::s_pMetaClass;
}

void qCTkEntityCpntEnemyWaveSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // Owners are set before the references and pickers below are resolved. This also covers waves
    // or types put in since the last linking.
    LinkAll();
    for (qCTkWaveSettings* wave : m_vpWaves)
        for (qCTkWaveEnemyTypeSettings* type : wave->m_vpEnemyTypes)
        {
            type->m_oEntitySettingsGo.Get(GoPtrReason_Other);
            type->m_oSpawnPoints.ResolveAll();
            type->m_oSecondaryPoints.ResolveAll();
            type->m_iCountValuePicker.AcquireValueResources();
        }
}

void qCTkEntityCpntEnemyWaveSettings::Reresolve()
{
    for (qCTkWaveSettings* wave : m_vpWaves)
        for (qCTkWaveEnemyTypeSettings* type : wave->m_vpEnemyTypes)
        {
            type->m_oEntitySettingsGo._Reresolve();
            type->m_oSpawnPoints.ReresolveAll();
            type->m_oSecondaryPoints.ReresolveAll();
        }
}

void qCTkEntityCpntEnemyWaveSettings::UnloadResources()
{
    for (qCTkWaveSettings* wave : m_vpWaves)
        for (qCTkWaveEnemyTypeSettings* type : wave->m_vpEnemyTypes)
        {
            type->m_oEntitySettingsGo.Unresolve();
            type->m_oSpawnPoints.UnresolveAll();
            type->m_oSecondaryPoints.UnresolveAll();
            type->m_iCountValuePicker.ReleaseValueResources();
        }
    qIEntityCpntSettings::UnloadResources();
}

// A wave

qCTkWave::~qCTkWave()
{
    // Living enemies still hold callbacks bound to this wave, and these must be disconnected
    // before its memory goes.
    ForgetAll();
}

// Stops tracking the living enemies without counting them as gone. Forget removes the entry it is
// given, so the list shrinks on each pass and the loop ends.
void qCTkWave::ForgetAll()
{
    while (!m_vpAlive.IsEmpty())
        Forget(m_vpAlive[m_vpAlive.GetCount() - 1]);
}

// Makes the wave ready to run from the start; it needs the owner and the type settings that
// ResolveLinks fills in. The total is summed from the counts as they are now, so types of 3 and 5
// give 8. Enemies still alive are left in the list.
void qCTkWave::Reset()
{
    m_bAllSpawned = false;
    m_bFinished = false;
    m_bHintsShown = false;
    m_iTotal = 0;
    for (auto& type : m_vEnemyTypes)
    {
        type->m_iSpawned = 0;
        type->m_iSecondaryIndex = 0;
        type->m_fTimer = type->m_pSettings->m_fFirstSpawnDelay;
        m_iTotal += type->GetCount();
    }
    m_iGone = 0;
    m_fHintTimer = m_pOwner->GetHintDelay();
}

void qCTkWave::Update(f32 dt)
{
    if (!m_bAllSpawned)
    {
        // Stays true only if each type had reached its count before this call. The flag is
        // therefore set on the update after the last spawn, or on the first update for a wave
        // whose counts are all zero.
        bool done = true;
        for (auto& type : m_vEnemyTypes)
        {
            const i32 n = type->GetCount();
            if (type->m_iSpawned >= n)
                continue;
            done = false;
            type->m_fTimer -= dt;
            if (type->m_fTimer > 0.0f)
                continue;
            const qCTkWaveEnemyTypeSettings& settings = *type->m_pSettings;
            auto* kind = static_cast<qCEntitySettingsGo*>(settings.m_oEntitySettingsGo.GetTarget());
            // With no entity settings to spawn from, the type is marked as fully spawned, since
            // the wave would otherwise never end.
            if (!kind)
            {
                type->m_iSpawned = n;
                continue;
            }
            // When the timer runs out, one enemy is spawned at each point that has a target, up to
            // the count. With 5 enemies and 3 points, 3 come first and 2 after the interval. The
            // timer restarts only on a spawn, so if no point has a target the next update tries
            // again.
            for (u32 i = 0; i < settings.m_oSpawnPoints.GetCount() && type->m_iSpawned < n; ++i)
            {
                qCGameObject* at = settings.m_oSpawnPoints.Get(i);
                if (!at)
                    continue;
                SpawnEnemy(*kind, *at);
                // Counted even when SpawnEnemy yields no entity, so a failed spawn does not hold
                // the wave open.
                ++type->m_iSpawned;
                type->m_fTimer = settings.m_fSpawnInterval;
                // The secondary point is stepped to and left unused.
                const u32 secondaries = settings.m_oSecondaryPoints.GetCount();
                if (settings.m_bUseSecondaryPoints && secondaries)
                    type->m_iSecondaryIndex = (type->m_iSecondaryIndex + 1) % i32(secondaries);
            }
        }
        if (done)
            m_bAllSpawned = true;
    }
    if (m_bHintsShown)
        UpdateHints();
    else
    {
        // Forget puts this countdown back whenever an enemy goes, so hints wait for a full delay
        // without a loss. If hints are turned off, StartHints returns without doing anything.
        m_fHintTimer -= dt;
        if (m_fHintTimer <= 0.0f)
            StartHints();
    }
    // An arena whose entity is being destroyed ends nothing: no follow-up starts on its way out.
    const qCEntity* arena = m_pOwner->GetEntity();
    // Gone can end the wave too, but not while the all-spawned flag is unset. This test catches a
    // last enemy that went before then, and a wave that has nothing alive to report.
    if (!m_bFinished && m_vpAlive.IsEmpty() && m_bAllSpawned && !(arena && arena->IsDeactivatingAll()))
        End();
}

void qCTkWave::SpawnEnemy(qCEntitySettingsGo& kind, qCGameObject& at)
{
    qCEntitySpawnData data;
    data.m_v3Position = at.GetWorldPosition();
    data.m_qRotation = at.GetWorldRotation();
    auto* entity = dynamic_cast<qCEntity*>(m_oSpawner.Spawn(kind.GetSettings(), data));
    if (!entity)
        return;
    auto* hitPoint = static_cast<qCEntityCpntHitPoint*>(entity->FindCpnt(qCEntityCpntHitPoint::s_pMetaClass));
    // Without a hit point component there is no death to listen for, so the entity is not tracked
    // and the wave does not wait for it.
    if (!hitPoint)
    {
        entity->QueueDeferredNotify();
        return;
    }
    // An enemy can die or simply leave the scene, and both callbacks lead to Gone. Forget has to
    // remove the same pair connected here.
    m_vpAlive.Append(entity);
    hitPoint->m_oOnDeath.ConnectMember<&qCTkWave::_OnEnemyDepleted>(this);
    entity->m_oLeftSceneListeners.ConnectMember<&qCTkWave::_OnEnemyLeft>(this);
}

void qCTkWave::Forget(qCEntity* entity)
{
    // Walks from the back, so RemoveAt shifts only entries already visited.
    for (u32 i = m_vpAlive.GetCount(); i-- > 0;)
    {
        if (m_vpAlive[i] != entity)
            continue;
        if (auto* hitPoint = static_cast<qCEntityCpntHitPoint*>(entity->FindCpnt(qCEntityCpntHitPoint::s_pMetaClass)))
            hitPoint->m_oOnDeath.RemoveMember<&qCTkWave::_OnEnemyDepleted>(this);
        entity->m_oLeftSceneListeners.RemoveMember<&qCTkWave::_OnEnemyLeft>(this);
        m_vpAlive.RemoveAt(i);
        // A loss restarts the wait for hints: with a delay of 20 and 4 left, the timer goes back
        // to 20. Once hints are shown it is left alone.
        if (!m_bHintsShown)
            m_fHintTimer = m_pOwner->GetHintDelay();
    }
}

void qCTkWave::_OnEnemyDepleted(qCEntityCpntHitPoint* hitPoint)
{
    if (hitPoint && hitPoint->GetEntity())
        Gone(hitPoint->GetEntity());
}

void qCTkWave::_OnEnemyLeft(qCEntity* entity)
{
    Gone(entity);
}

void qCTkWave::Gone(qCEntity* entity)
{
    // An enemy counts once, however it went.
    if (!m_vpAlive.Contains(entity))
        return;
    // Forgetting comes first, so the emptiness test below no longer sees this enemy and its second
    // callback finds nothing to count.
    Forget(entity);
    ++m_iGone;
    if (!m_bFinished)
        m_pOwner->_ShowEnemyCount(m_iGone, m_iTotal);
    // Ends the wave as soon as the last enemy goes, without waiting for the next update. A
    // component that is not active does not move on.
    if (!m_bFinished && m_vpAlive.IsEmpty() && m_bAllSpawned && m_pOwner->IsActive())
        End();
}

// The wave's own follow-up is activated before the owner moves on, so for the last wave it
// precedes the one for all waves. The hints must be stopped here, because the owner no longer
// updates this wave and nothing would move its markers.
void qCTkWave::End()
{
    if (m_pWaveDoneCpnt)
        m_pWaveDoneCpnt->Activate();
    m_pOwner->_NextWave();
    m_bFinished = true;
    if (m_bHintsShown)
        StopHints();
}

void qCTkWave::StartHints()
{
    qCEntityCpntEntitySpawner* hints = m_pOwner->GetHintSpawner();
    // Without a hint delay or a hint spawner no hints appear.
    if (!hints || m_pOwner->GetHintDelay() < 0.0f)
        return;
    // The spawner is activated once per marker wanted, limited by the living enemies and the
    // wave's maximum: 5 alive with a maximum of 3 gives three activations.
    const u32 k = std::min(m_vpAlive.GetCount(), m_uMaxHintMarkers);
    for (u32 i = 0; i < k; ++i)
        hints->Activate();
    for (qCEntity* marker : hints->m_vpSpawnedEntities)
        m_vpMarkers.Append(marker);
    m_bHintsShown = true;
}

// Markers and enemies are paired by index alone. When an enemy goes, those behind it move down one
// place and their markers follow. If 3 enemies become 2, markers 0 and 1 stay in use and marker 2
// is released.
void qCTkWave::UpdateHints()
{
    for (u32 i = m_vpMarkers.GetCount(); i-- > 0;)
    {
        qCEntity* marker = m_vpMarkers[i];
        if (!marker)
            continue;
        if (i < m_vpAlive.GetCount())
            marker->SetPosition(m_vpAlive[i]->GetPosition() + qCVec3(0.0f, 1.0f, 0.0f), "");
        else
            marker->QueueDeferredNotify();
    }
    // Places beyond the markers spawned stay without one.
    const u32 keep = std::min(m_vpAlive.GetCount(), m_uMaxHintMarkers);
    // Released markers leave the list in the same call, so the next update does not touch them
    // again.
    while (m_vpMarkers.GetCount() > keep)
        m_vpMarkers.RemoveAt(m_vpMarkers.GetCount() - 1);
}

void qCTkWave::StopHints()
{
    // The spawner removes the markers it made; the list here only refers to them and is just
    // emptied.
    if (qCEntityCpntEntitySpawner* hints = m_pOwner->GetHintSpawner())
        hints->DespawnAllDeferred();
    m_vpMarkers.Clear();
    m_bHintsShown = false;
}

// The component

qCTkEntityCpntEnemyWave::~qCTkEntityCpntEnemyWave()
{
    ClearWaves();
}

// The enemies' callbacks and the scene context hold pointers into a wave and its spawner, so both
// are detached before the waves are destroyed.
void qCTkEntityCpntEnemyWave::ClearWaves()
{
    qCEntitySceneContext* context = WaveSceneContext(m_pEntity);
    for (auto& wave : m_vWaves)
    {
        wave->ForgetAll();
        if (context)
            context->RemoveSpawner(&wave->m_oSpawner);
    }
    m_vWaves.clear();
}

void qCTkEntityCpntEnemyWave::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // UnresolveLinks keeps the waves, so resolving again must clear them first or the list would
    // grow by a second set.
    ClearWaves();
    const qCTkEntityCpntEnemyWaveSettings* settings = GetWaveSettings();
    if (!settings || !m_pEntity)
        return;
    qCEntitySceneContext* context = WaveSceneContext(m_pEntity);
    for (const qCTkWaveSettings* waveSettings : settings->m_vpWaves)
    {
        // Held by pointer because the context keeps the address of the spawner inside the wave and
        // callbacks keep the wave's own. Neither address changes when the vector grows.
        auto wave = std::make_unique<qCTkWave>();
        for (const qCTkWaveEnemyTypeSettings* typeSettings : waveSettings->m_vpEnemyTypes)
        {
            auto type = std::make_unique<qCTkWaveEnemyType>();
            type->m_pSettings = typeSettings;
            type->m_oCount.Bind(m_pEntity, typeSettings->m_iCountValuePicker);
            wave->m_vEnemyTypes.push_back(std::move(type));
        }
        wave->m_oSpawner.SetScene(m_pEntity->GetScene());
        if (context)
            context->AddSpawner(&wave->m_oSpawner);
        wave->m_pWaveDoneCpnt = waveSettings->m_oWaveDoneCpntPicker.Pick(m_pEntity);
        wave->m_uMaxHintMarkers = waveSettings->m_uMaxHintMarkers;
        wave->m_pOwner = this;
        m_vWaves.push_back(std::move(wave));
    }
    m_pAllWavesDoneCpnt = settings->m_oAllWavesDoneCpntPicker.Pick(m_pEntity);
    // The hint spawner and the hint delay are found on the same entity by component name, so
    // renaming either component turns the hints off.
    const u32 hintSpawnerId = qCHashId("Hint Spawner"_qs).GetId();
    const u32 hintTimerId = qCHashId("Hint Timer Spawn"_qs).GetId();
    m_pHintSpawner = static_cast<qCEntityCpntEntitySpawner*>(
        m_pEntity->FindCpnt(qCEntityCpntEntitySpawner::s_pMetaClass, &hintSpawnerId));
    m_pHintTimerValue = static_cast<qCEntityCpntConstantValue*>(
        m_pEntity->FindCpnt(qCEntityCpntConstantValue::s_pMetaClass, &hintTimerId));
}

// Drops what ResolveLinks looked up or bound but leaves the wave objects themselves, which go on
// the next resolve or in the destructor.
void qCTkEntityCpntEnemyWave::UnresolveLinks()
{
    for (auto& wave : m_vWaves)
    {
        for (auto& type : wave->m_vEnemyTypes)
            type->m_oCount.Unbind();
        if (qCEntitySceneContext* context = WaveSceneContext(m_pEntity))
            context->RemoveSpawner(&wave->m_oSpawner);
        wave->m_pWaveDoneCpnt = nullptr;
    }
    m_pHintSpawner = nullptr;
    m_pHintTimerValue = nullptr;
    m_pAllWavesDoneCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntEnemyWave::UnbindPersistentData()
{
    for (auto& wave : m_vWaves)
    {
        wave->m_vpMarkers.Clear();
        // Tracking stops before the despawn, so enemies removed here do not reach Gone, where they
        // would raise the count or end the wave.
        wave->ForgetAll();
        wave->m_oSpawner.DespawnAll();
    }
    qIEntityCpnt::UnbindPersistentData();
}

// The result is negative when there is no timer component or it has no settings, and StartHints
// takes a negative delay as hints turned off.
f32 qCTkEntityCpntEnemyWave::GetHintDelay() const
{
    if (!m_pHintTimerValue || !m_pHintTimerValue->GetSettings())
        return -1.0f;
    return static_cast<const qCEntityCpntConstantValueSettings*>(m_pHintTimerValue->GetSettings())->m_oValue.GetFloat();
}

void qCTkEntityCpntEnemyWave::PreUpdate(const qSTime& time)
{
    // After the last wave the index equals the number of waves, so it is checked before use.
    if (m_iCurrent >= 0 && u32(m_iCurrent) < m_vWaves.size())
        m_vWaves[u32(m_iCurrent)]->Update(time.m_fElapsed);
}

void qCTkEntityCpntEnemyWave::OnActivate()
{
    if (m_vWaves.empty())
    {
        // With no waves the component stops before registering, and m_bOnPreUpdate is not set by
        // this activation.
        Deactivate();
        return;
    }
    // Waves run earlier are reset as well, so activating again plays the arena from the first one.
    for (auto& wave : m_vWaves)
        wave->Reset();
    m_iCurrent = 0;
    _ShowWaveCounter();
    RegisterPreUpdate(kPreUpdatePriority);
    m_bOnPreUpdate = true;
}

void qCTkEntityCpntEnemyWave::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    (void)renderer, (void)params;
    // Goes through all waves, since entities spawned by an earlier one may still be in the scene.
    for (const std::unique_ptr<qCTkWave>& wave : m_vWaves)
        for (qCSpawnable* spawned : wave->m_oSpawner.GetSpawned())
            spawned->SpawnableDebugDraw();
}

void qCTkEntityCpntEnemyWave::OnDeactivate()
{
    // Unregisters only what OnActivate registered; the flag keeps the two calls paired.
    if (!m_bOnPreUpdate)
        return;
    UnregisterPreUpdate(kPreUpdatePriority);
    m_bOnPreUpdate = false;
}

// Called by a wave as it ends. With 3 waves, the end of the third raises the index from 2 to 3,
// which starts the final follow-up and then deactivates the component. The index stays at 3 until
// the next activation.
void qCTkEntityCpntEnemyWave::_NextWave()
{
    ++m_iCurrent;
    if (u32(m_iCurrent) != m_vWaves.size())
    {
        _ShowWaveCounter();
        return;
    }
    if (m_pAllWavesDoneCpnt)
        m_pAllWavesDoneCpnt->Activate();
    Deactivate();
}

void qCTkEntityCpntEnemyWave::_ShowWaveCounter()
{
    if (m_iCurrent < 0 || u32(m_iCurrent) >= m_vWaves.size())
        return;
    qCTkHud* hud = WaveHud(m_pEntity);
    if (!hud)
        return;
    i32 total = 0;
    for (auto& type : m_vWaves[u32(m_iCurrent)]->m_vEnemyTypes)
        total += type->GetCount();
    hud->SetEnemyCount(0, total);
    // The number shown counts down the waves left, with the current one included: of 3 waves the
    // first shows 3 and the last shows 1.
    hud->SetWaveNumber(i32(m_vWaves.size()) - m_iCurrent);
}

void qCTkEntityCpntEnemyWave::_ShowEnemyCount(i32 gone, i32 total)
{
    if (qCTkHud* hud = WaveHud(m_pEntity))
        hud->SetEnemyCount(gone, total);
}
