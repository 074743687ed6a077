#include "entity/graphics/PerformanceCascadeInfo.h"

#include "entity/EntityCpntSettings.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillCascadeInfo(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Cascade Info"_qs);
    AddCategory(meta, GetEntityCpntCategory("Graphic"));
}
} // namespace

Q_META_CLASS_REGISTER(qCPerformanceCascadeInfo, qISerializable, MetaClassOption_None, &FillCascadeInfo)

bool qCPerformanceCascadeInfo::Serialize(qISerializer& s)
{
    return s.SerializeObject(m_oEndDistance, "") && s.SerializeObject(m_oUpdateInterval, "");
}

i32 qCPerformanceCascadeInfo::GetUpdateInterval() const
{
    const i32 interval = m_oUpdateInterval.Get();
    return interval < 1 ? 1 : interval;
}
