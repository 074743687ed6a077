#include "entity/gameplay/PathfindingProfile.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillPathfindingProfileSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Pathfinding Profile"_qs);
    metaClass->SetVersion(qCEntityCpntPathfindingProfileSettings::kVersionMajor,
                          qCEntityCpntPathfindingProfileSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Path finding"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntPathfindingProfileSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPathfindingProfileSettings)
Q_META_CLASS_REGISTER(qCEntityCpntPathfindingProfile, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntPathfindingProfileSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    qLogError("Pathfinding Profile '%s': the profile's own fields cannot be %s yet", m_oName.GetNameString().CStr(),
              s.IsSaving() ? "stored" : "read");
    return false;
}

const qIMetaClass* qCEntityCpntPathfindingProfileSettings::GetCpntMetaClass() const
{
    return qCEntityCpntPathfindingProfile::s_pMetaClass;
}

void qCEntityCpntPathfindingProfile::SetNavigationWorld(qIDetourRequestMesh* world)
{
    if (world == m_pNavigationWorld)
        return;
    m_pNavigationWorld = world;
    // A copy: a listener may leave the list while it is told.
    const qCTVector<qSDelegate> listeners = m_vNavigationChangedListeners;
    for (const qSDelegate& listener : listeners)
        NavigationChanged::Call(listener, world);
}

const qCDetourRequestProfile& qCEntityCpntPathfindingProfile::GetQueryProfile() const
{
    static const qCDetourRequestProfile kDefault;
    const auto* settings = static_cast<const qCEntityCpntPathfindingProfileSettings*>(m_pSettings);
    return settings ? settings->m_oQueryProfile : kDefault;
}
