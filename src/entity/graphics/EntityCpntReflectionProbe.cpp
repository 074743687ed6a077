#include "entity/graphics/EntityCpntReflectionProbe.h"

#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillReflectionProbeSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Reflection probe"_qs);
    metaClass->SetVersion(qCEntityCpntReflectionProbeSettings::kVersionMajor,
                          qCEntityCpntReflectionProbeSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntReflectionProbeSettings, qIEntityCpntSettings, MetaClassOption_None,
                      &FillReflectionProbeSettings)
Q_META_CLASS_REGISTER(qCEntityCpntReflectionProbe, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntReflectionProbeSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeString(m_sOutputFolder, "") ||
        !s.SerializeString(m_sOutputName, ""))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && minor == 0)
    {
        // The first version stored two values that captures no longer use.
        u32 dropped = 0;
        if (!s.SerializeUInt(dropped, "") || !s.SerializeUInt(dropped, ""))
            return false;
    }
    if ((saving || minor >= 1) && !s.SerializeUInt(m_uResolution, ""))
        return false;
    return s.SerializeFloat(m_fNear, "") && s.SerializeFloat(m_fFar, "");
}

const qIMetaClass* qCEntityCpntReflectionProbeSettings::GetCpntMetaClass() const
{
    return qCEntityCpntReflectionProbe::s_pMetaClass;
}
