/*
 * Implements three components and their settings: one that switches a linked component on while it
 * is targeted, one that refills the abilities manager's tank after a pause, and one that spawns a
 * ring of entities. Settings are read by stored minor version, so older data leaves newer fields
 * at their defaults. ResolveLinks finds the partners a component works with and UnresolveLinks
 * lets go of them, so the methods that use a partner check it for null first.
 */
#include "game/player/TkToolTargets.h"

#include "entity/Entity.h"
#include "entity/EntitySceneContext.h"
#include "game/player/TkPlayerValues.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
// T supplies the version constants, so the registered version follows the settings class.
template <class T>
void FillToolSettings(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillTargetableSettings(qIMetaClass* meta)
{
    FillToolSettings<qCTkEntityCpntTargetableSettings>(meta, "Tiklins Targetable");
}
void FillAutoReloadSettings(qIMetaClass* meta)
{
    FillToolSettings<qCTkEntityCpntAutoReloadSettings>(meta, "Tiklins Auto Reload");
}
void FillBurstSettings(qIMetaClass* meta)
{
    FillToolSettings<qCTkEntityCpntBurstSettings>(meta, "Tiklins Burst");
}

// When saving, the current minor is used, so the version checks in Serialize write the present
// layout.
u32 StoredMinor(qISerializer& s, u32 typeId, u32 current)
{
    return s.IsSaving() ? current : s.GetClassVersion(typeId).m_uMinor;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntTargetableSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillTargetableSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntTargetable, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntAutoReloadSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillAutoReloadSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntAutoReload, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntBurstSettings, qITkEntityCpntAbilitySettings, MetaClassOption_NoCopy,
                      &FillBurstSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntBurst, qITkEntityCpntAbility, MetaClassOption_None, nullptr)

bool qCTkEntityCpntTargetableSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Minor 1 added the target component and minor 2 the restricted flag.
    const u32 v = s.IsSaving() ? GetStaticMetaClass()->GetVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (v >= 1 && !s.SerializeObject(m_oTargetCpnt, ""))
        return false;
    return v < 2 || s.SerializeBool(m_bRestricted, "");
}

const qIMetaClass* qCTkEntityCpntTargetableSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntTargetable::s_pMetaClass;
}

void qCTkEntityCpntTargetable::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (auto* settings = static_cast<const qCTkEntityCpntTargetableSettings*>(m_pSettings); settings && m_pEntity)
        m_pTargetCpnt = settings->m_oTargetCpnt.Pick(m_pEntity);
}

void qCTkEntityCpntTargetable::UnresolveLinks()
{
    // Dropped before the base class unresolves, so no pointer to the other component outlives the
    // link.
    m_pTargetCpnt = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntTargetable::PostUpdate(const qSTime&)
{
    // Switches the target off again in each post-update, so whoever targets the entity has to call
    // SetTargeted every frame to keep it on.
    if (m_pTargetCpnt)
        m_pTargetCpnt->Deactivate();
}

void qCTkEntityCpntTargetable::SetTargeted()
{
    if (m_pTargetCpnt)
        m_pTargetCpnt->Activate();
}

bool qCTkEntityCpntTargetable::IsRestricted() const
{
    auto* settings = static_cast<const qCTkEntityCpntTargetableSettings*>(m_pSettings);
    // Without settings the answer is false.
    return settings && settings->m_bRestricted;
}

// ---------------------------------------------------------------------------------------------

bool qCTkEntityCpntAutoReloadSettings::Serialize(qISerializer& s)
{
    const u32 v = StoredMinor(s, kTypeId, kVersionMinor);
    // Data of minor 0 or 1 holds no base class block, so reading one there would shift every field
    // after it.
    if (v >= 2 && !qIEntityCpntSettings::Serialize(s))
        return false;
    if (!s.SerializeObject(m_oManager, "") || !s.SerializeFloat(m_fDelay, ""))
        return false;
    // Minors 1 and 2 stored one more float after the delay. It is read and dropped to keep the
    // stream in step, and it is never written.
    if (!s.IsSaving() && (v == 1 || v == 2))
    {
        f32 obsolete = 0.0f;
        if (!s.SerializeFloat(obsolete, ""))
            return false;
    }
    return v < 3 || s.SerializeUInt(m_uRate, "");
}

const qIMetaClass* qCTkEntityCpntAutoReloadSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntAutoReload::s_pMetaClass;
}

void qCTkEntityCpntAutoReload::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // The static_cast relies on PickOfType being given the manager's own meta class.
    if (auto* settings = static_cast<const qCTkEntityCpntAutoReloadSettings*>(m_pSettings); settings && m_pEntity)
        m_pManager = static_cast<qCTkEntityCpntAbilitiesManager*>(
            settings->m_oManager.PickOfType(m_pEntity, qCTkEntityCpntAbilitiesManager::s_pMetaClass));
}

void qCTkEntityCpntAutoReload::UnresolveLinks()
{
    m_pManager = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntAutoReload::OnActivate()
{
    auto* settings = static_cast<const qCTkEntityCpntAutoReloadSettings*>(m_pSettings);
    // Without settings the start wait falls back to one second.
    m_fStartTimer = settings ? settings->m_fDelay : 1.0f;
    RegisterPostUpdate(kPostUpdatePriority);
}

qCEntityValueListeners* qCTkEntityCpntAutoReload::GetValueListeners(u32 valueId)
{
    return valueId == kRefillingValueId ? &m_vRefillingListeners : qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntAutoReload::PostUpdate(const qSTime& time)
{
    auto* settings = static_cast<const qCTkEntityCpntAutoReloadSettings*>(m_pSettings);
    bool refilling = false;
    const f32 now = m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
    // Two waits come before a refill: the time since the last tank use, then the start timer,
    // which counts down only in frames that pass this test. With a delay of 2, and both activation
    // and a tank use at time 10, the count starts after 12 and refilling begins at about 14. Once
    // the timer has run out, later uses cost only the first wait, until OnActivate sets it again.
    if (m_pManager && settings && now - m_pManager->GetLastTankUseTime() > settings->m_fDelay)
    {
        if (m_fStartTimer > 0.0f)
            m_fStartTimer -= time.m_fElapsed;
        else if (m_pManager->GetTankAmount() < m_pManager->GetTankCapacity())
        {
            // The rate is energy per second: a rate of 20 adds 0.32 in a frame of 0.016.
            m_pManager->AddEnergy(static_cast<f32>(settings->m_uRate) * time.m_fElapsed);
            refilling = true;
        }
    }
    // Published in every post-update, so listeners also get false when the tank is full or a wait
    // is running.
    TkPublish(m_vRefillingListeners, TkBoolValue(refilling));
}

// ---------------------------------------------------------------------------------------------

bool qCTkEntityCpntBurstSettings::Serialize(qISerializer& s)
{
    if (!qITkEntityCpntAbilitySettings::Serialize(s))
        return false;
    const u32 v = s.IsSaving() ? GetStaticMetaClass()->GetVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // Minor 1 added the entity, minor 2 the count and minor 3 the two offsets.
    if (v >= 1 && !m_oEntity.Serialize(s))
        return false;
    if (v >= 2 && !s.SerializeUInt(m_uCount, ""))
        return false;
    return v < 3 || (s.SerializeFloat(m_fOffsetMin, "") && s.SerializeFloat(m_fOffsetMax, ""));
}

const qIMetaClass* qCTkEntityCpntBurstSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntBurst::s_pMetaClass;
}

void qCTkEntityCpntBurstSettings::LoadResources(qCEntitySettings* owner)
{
    qITkEntityCpntAbilitySettings::LoadResources(owner);
    m_oEntity.Get(GoPtrReason_Other);
}

void qCTkEntityCpntBurstSettings::UnloadResources()
{
    // Lets go of the entity before the base class unloads, the reverse of the order in
    // LoadResources.
    m_oEntity.Unresolve();
    qITkEntityCpntAbilitySettings::UnloadResources();
}

void qCTkEntityCpntBurst::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qITkEntityCpntAbility::DebugDraw(renderer, params);
    if (renderer && m_pSettings && m_pSettings->m_bDebugDraw)
        DrawBarrelAxes(renderer);
}

void qCTkEntityCpntBurst::ResolveLinks()
{
    qITkEntityCpntAbility::ResolveLinks();
    if (!m_pEntity)
        return;
    m_oSpawner.SetScene(m_pEntity->GetScene());
    // The flag keeps a second ResolveLinks from adding the same spawner twice.
    if (auto* context = dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost()); context && !m_bSpawnerAdded)
    {
        context->AddSpawner(&m_oSpawner);
        m_bSpawnerAdded = true;
    }
}

void qCTkEntityCpntBurst::UnresolveLinks()
{
    // Despawning comes first, while the spawner still has its scene. The context was given the
    // address of a member, so the spawner has to be taken out before this component goes away.
    m_oSpawner.DespawnAll();
    if (m_bSpawnerAdded)
        if (auto* context = m_pEntity ? dynamic_cast<qCEntitySceneContext*>(m_pEntity->GetSceneHost()) : nullptr)
            context->RemoveSpawner(&m_oSpawner);
    m_bSpawnerAdded = false;
    m_oSpawner.SetScene(nullptr);
    qITkEntityCpntAbility::UnresolveLinks();
}

qCVec3 qCTkEntityCpntBurst::RingDirection(u32 i, u32 count, const qCVec3& x, const qCVec3& y)
{
    // Spreads count directions evenly around y. With a count of 8 the step is 45 degrees, so i = 2
    // turns x by 90 degrees, and i = 0 returns x unchanged. count must not be 0, which Trigger
    // rules out.
    const f32 step = 6.2831855f / static_cast<f32>(count);
    // A quaternion takes the sine and cosine of half the turn, and y has to be of unit length for
    // the result to be a pure rotation.
    const f32 half = static_cast<f32>(i) * step * 0.5f;
    const qCQuaternion turn(y.m_fX * std::sin(half), y.m_fY * std::sin(half), y.m_fZ * std::sin(half), std::cos(half));
    return turn.Rotate(x);
}

void qCTkEntityCpntBurst::Trigger()
{
    auto* settings = static_cast<const qCTkEntityCpntBurstSettings*>(m_pSettings);
    // A count of 0 leaves here, before it could reach the division in RingDirection.
    if (!settings || !m_oLocator.IsBound() || settings->m_uCount == 0)
        return;
    auto* target = static_cast<qCEntitySettingsGo*>(
        const_cast<qCTGoPtr<qCEntitySettingsGo>&>(settings->m_oEntity).Get(GoPtrReason_Other));
    qCMatrix4 m;
    m_oLocator.ComputeMatrix(m, true);
    // Removes the locator's scale, so that y is a unit axis for the turn and the offsets below are
    // plain distances.
    m.NormalizeRows();
    const qCVec3 x = m.GetRow(0), y = m.GetRow(1), t = m.GetTranslation();
    // Counts the ring even when the entity setting gives no target and nothing is spawned.
    ++m_uRings;
    for (u32 i = 0; i < settings->m_uCount; ++i)
    {
        qCEntitySpawnData data;
        // Draws one of 1000 steps from the minimum to just under the maximum: with 0.2 and 0.6, a
        // draw of 500 gives 0.4. Each entity gets its own draw.
        const f32 r = static_cast<f32>(qRand() % 1000u) * 0.001f * (settings->m_fOffsetMax - settings->m_fOffsetMin) +
                      settings->m_fOffsetMin;
        // The offset runs along the ring's axis, so entities differ in height above the ring plane
        // and not in distance from its centre.
        data.m_v3Position = t + y * r;
        data.m_qRotation.SetLookRotation(RingDirection(i, settings->m_uCount, x, y), qCVec3(0.0f, 1.0f, 0.0f));
        if (target)
            m_oSpawner.Spawn(target->GetSettings(), data);
    }
}
