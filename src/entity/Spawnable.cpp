#include "entity/Spawnable.h"

#include "game_objects/GameObject.h"
#include "meta/MetaClass.h"

namespace
{
void FillSpawnableSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Spawnable Settings"_qs);
    metaClass->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qCSpawnableSettings, qISerializable, MetaClassOption_NoCopy, &FillSpawnableSettings)

void qCSpawnableSettings::SetOwner(qCGameObject* owner)
{
    m_pOwner = owner;
    SetRelayTarget(owner);
}

void qCSpawnableSettings::Release()
{
    m_oReleaseListeners.Invoke(this);
}
