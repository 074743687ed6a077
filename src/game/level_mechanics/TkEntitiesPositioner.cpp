/*
 * Moves entities that already exist onto authored targets, once per activation. The settings own a
 * list of entries, each pairing a spawner with a target object, and pass their relay object on to
 * them so that the entries' object pointers have an owner to answer to. LoadResources requests
 * those pointers and UnloadResources drops them; OnActivate then only reads what they resolved to,
 * teleports the entity and, for one with a character controller, sets the cutscene teleport flag.
 */
#include "game/level_mechanics/TkEntitiesPositioner.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkCharacterController.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/StateSaveOwnership.h"
#include "meta/MetaClass.h"

namespace
{
void FillPositioner(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Entity Positioner"_qs);
    metaClass->SetVersion(1, qCTkEntityPositioner::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

void FillPositionerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Entities Positioner"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntEntitiesPositionerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityPositioner, qISerializable, MetaClassOption_NoCopy, &FillPositioner)
Q_META_CLASS_REGISTER(qCTkEntityCpntEntitiesPositionerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPositionerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEntitiesPositioner, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntEntitiesPositionerSettings::~qCTkEntityCpntEntitiesPositionerSettings()
{
    // The vector holds raw pointers, so the entries must be deleted here.
    DeleteOwned(m_vpPositioners);
}

bool qCTkEntityCpntEntitiesPositionerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Data of minor 0 has no list, and reading one would run into whatever follows it.
    if (StoredMinor(s, *s_pMetaClass) < 1)
        return true;
    const bool read = SerializeOwnedVector(s, m_vpPositioners, this);
    if (!s.IsSaving())
    {
        // Each call takes out one null, so it repeats until none is left. The other methods use
        // every entry without a null test, starting with SetRelayGo just below.
        while (m_vpPositioners.Remove(nullptr))
        {
        }
        // Entries just read do not know the relay object yet; setting the current one again hands
        // it to them.
        SetRelayGo(GetRelayGo());
    }
    return read;
}

const qIMetaClass* qCTkEntityCpntEntitiesPositionerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEntitiesPositioner::s_pMetaClass;
}

void qCTkEntityCpntEntitiesPositionerSettings::SetRelayGo(qCGameObject* object)
{
    qIEntityCpntSettings::SetRelayGo(object);
    for (qCTkEntityPositioner* entry : m_vpPositioners)
        entry->SetRelayGo(object);
}

qCTkEntityPositioner& qCTkEntityCpntEntitiesPositionerSettings::AddEntry(const qCTStringRef<qChar>& spawner,
                                                                        const qCTStringRef<qChar>& target)
{
    auto* entry = new qCTkEntityPositioner;
    // A new entry gets the relay object before its paths are set, as the list's own pass over the
    // entries may not run again.
    entry->SetRelayGo(GetRelayGo());
    entry->m_oSpawnerGo.SetPath(spawner);
    entry->m_oTarget.SetPath(target);
    m_vpPositioners.Append(entry);
    return *entry;
}

void qCTkEntityCpntEntitiesPositionerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCTkEntityPositioner* entry : m_vpPositioners)
    {
        entry->m_oSpawnerGo.Get(GoPtrReason_Other);
        entry->m_oTarget.Get(GoPtrReason_Other);
    }
}

void qCTkEntityCpntEntitiesPositionerSettings::UnloadResources()
{
    for (qCTkEntityPositioner* entry : m_vpPositioners)
    {
        entry->m_oSpawnerGo.Unresolve();
        entry->m_oTarget.Unresolve();
    }
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntEntitiesPositioner::OnActivate()
{
    const auto* settings = static_cast<const qCTkEntityCpntEntitiesPositionerSettings*>(m_pSettings);
    if (!settings)
        return;
    // Entries run in list order, so if two name the same spawner, the entity ends at the later
    // one's target.
    for (qCTkEntityPositioner* entry : settings->m_vpPositioners)
    {
        auto* spawner = static_cast<qCEntitySpawnerGo*>(entry->m_oSpawnerGo.GetTarget());
        qCGameObject* target = entry->m_oTarget.GetTarget();
        // An entry without a resolved spawner, a target or a current entity is skipped, and the
        // rest still run.
        qCEntity* entity = spawner && target ? spawner->GetEntity() : nullptr;
        if (!entity)
            continue;
        entity->Teleport(target->GetWorldPosition(), target->GetWorldRotation());
        if (!entity->FindCpnt(qCTkEntityCpntCharacterController::GetStaticMetaClass()))
            continue;
        // The scene is taken from the target. In a scene of another class the teleport stands but
        // no flag is set.
        auto* scene = dynamic_cast<qCTkGameScene*>(target->GetScene());
        if (qCTkWorldStateSceneContext* worldState = scene ? scene->GetWorldStateSceneContext() : nullptr)
            worldState->SetFlag(qCTkWorldStateSceneContext::kCutsceneTeleportFlag, true);
    }
}
