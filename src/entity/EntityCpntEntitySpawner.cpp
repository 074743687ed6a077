#include "entity/EntityCpntEntitySpawner.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillEntitySpawnerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity Spawner"_qs);
    metaClass->SetVersion(qCEntityCpntEntitySpawnerSettings::kVersionMajor,
                          qCEntityCpntEntitySpawnerSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntEntitySpawnerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillEntitySpawnerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntEntitySpawner, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

bool qCEntityCpntEntitySpawnerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    qLogError("Entity Spawner '%s': the spawner's own fields cannot be %s yet", m_oName.GetNameString().CStr(),
              s.IsSaving() ? "stored" : "read");
    return false;
}

const qIMetaClass* qCEntityCpntEntitySpawnerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntEntitySpawner::s_pMetaClass;
}

void qCEntityCpntEntitySpawner::NotifySpawned(qCEntity* entity)
{
    m_vpSpawnedEntities.Append(entity);
    const u32 count = m_vSpawnedListeners.GetCount();
    for (u32 i = 0; i < count && i < m_vSpawnedListeners.GetCount(); ++i)
        SpawnedListener::Call(m_vSpawnedListeners[i], entity);
}
