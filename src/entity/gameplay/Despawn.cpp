/*
 * Registers the despawn component and its settings with the meta system, and turns an activation
 * into a QueueDeferredNotify() call on the component's entity.
 */
#include "entity/gameplay/Despawn.h"

#include "entity/Entity.h"
#include "meta/MetaClass.h"

namespace
{
void FillDespawnSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Despawn"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntDespawnSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillDespawnSettings)
Q_META_CLASS_REGISTER(qCEntityCpntDespawn, qIEntityCpnt, MetaClassOption_None, nullptr)

const qIMetaClass* qCEntityCpntDespawnSettings::GetCpntMetaClass() const
{
    return qCEntityCpntDespawn::s_pMetaClass;
}

void qCEntityCpntDespawn::OnActivate()
{
    // Without an entity the activation does nothing.
    if (m_pEntity)
        m_pEntity->QueueDeferredNotify();
}
