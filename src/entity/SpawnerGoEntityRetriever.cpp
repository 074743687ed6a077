/*
 * Finds an entity through a game-object pointer to its spawner. Bind and PostLoadResources resolve
 * that pointer and Unbind drops it; the label and Retrieve read only the target resolved so far.
 * The entity is asked from the spawner at each Retrieve instead of being stored, so a later spawn
 * or despawn shows at once.
 */
#include "entity/SpawnerGoEntityRetriever.h"

#include "entity/EntitySpawnerGo.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
void FillSpawnerGoRetriever(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("SpawnerGo Entity Retriever"_qs);
    metaClass->SetVersion(1, 0);
    Q_META_ATTRIBUTE(meta, qCSpawnerGoEntityRetriever, m_pSpawner, NextMemberId());
}
} // namespace

Q_META_GOPTR_INSTANCE(qCEntitySpawnerGo)
Q_META_CLASS_REGISTER(qCSpawnerGoEntityRetriever, qIEntityRetriever, MetaClassOption_NoCopy, &FillSpawnerGoRetriever)

bool qCSpawnerGoEntityRetriever::Serialize(qISerializer& s)
{
    return qIEntityRetriever::Serialize(s) && m_pSpawner.Serialize(s);
}

void qCSpawnerGoEntityRetriever::GetClassLabel(qCTString<qChar>& out) const
{
    if (const qCGameObject* spawner = m_pSpawner.GetTarget())
        out = spawner->GetName();
    else
        qIEntityRetriever::GetClassLabel(out);
}

qCEntity* qCSpawnerGoEntityRetriever::Retrieve()
{
    auto* spawner = static_cast<qCEntitySpawnerGo*>(m_pSpawner.GetTarget());
    return spawner ? spawner->GetEntity() : nullptr;
}

bool qCSpawnerGoEntityRetriever::Bind(qIGameScene* scene)
{
    qIEntityRetriever::Bind(scene);
    // True means a spawner was found, not that it has spawned: Retrieve may still return null
    // afterwards. The base class's own result is not used.
    return m_pSpawner.Get(GoPtrReason_Other) != nullptr;
}

void qCSpawnerGoEntityRetriever::PostLoadResources()
{
    m_pSpawner.Get(GoPtrReason_Other);
}

void qCSpawnerGoEntityRetriever::Unbind()
{
    m_pSpawner.Unresolve();
}

void qCSpawnerGoEntityRetriever::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    if (pass == 0)
        CheckGoPtr(report, "EntityRetriever SpawnerGo", m_pSpawner, object);
}
