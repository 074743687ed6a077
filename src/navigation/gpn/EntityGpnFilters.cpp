#include "navigation/gpn/EntityGpnFilters.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillFilterSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Filter"_qs);
    metaClass->SetVersion(qIEntityGpnFilterSettings::kVersionMajor, qIEntityGpnFilterSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityGpnFilterSettings, qISerializable, MetaClassOption_Abstract, &FillFilterSettings)

bool qIEntityGpnFilterSettings::Serialize(qISerializer& s)
{
    return s.SerializeObject(m_oEnabled, "");
}

bool qIEntityGpnFilterSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return RenameLoadedClass(record, qCTString<qChar>("qIGpnDetectorFilterSettings"_qs),
                             qCTString<qChar>(qIEntityGpnFilterSettings::_GetClassName())) ||
           qISerializable::UpgradeClassInfo(record);
}

void qIEntityGpnFilterSettings::SetOwner(qIEntityCpntSettings* owner)
{
    m_oEnabled.SetOwner(owner);
}

void qIEntityGpnFilterSettings::LoadResources()
{
    m_oEnabled.AcquireValueResources();
}

void qIEntityGpnFilterSettings::UnloadResources()
{
    m_oEnabled.ReleaseValueResources();
}

void qIEntityGpnFilter::Bind(qCEntity* entity, const qIEntityGpnFilterSettings* settings)
{
    m_pEntity = entity;
    m_pSettings = settings;
    if (settings)
        m_oEnabled.Bind(entity, settings->m_oEnabled);
}

void qIEntityGpnFilter::Unbind()
{
    m_oEnabled.Unbind();
    m_pEntity = nullptr;
    m_pSettings = nullptr;
}
