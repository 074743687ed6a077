/*
 * Stores a shadow cascade's end distance and redraw period in two forms, one with a value per
 * performance profile and one with a single fixed pair that still reads its older layout.
 */
#include "entity/graphics/PerformanceCascadeInfo.h"

#include "entity/EntityCpntSettings.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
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
    // Clamped on reading, not on loading: a stored 0 yields 1 here but stays 0 in the data, where
    // the settings' check can still report it.
    const i32 interval = m_oUpdateInterval.Get();
    return interval < 1 ? 1 : interval;
}

Q_META_CLASS_REGISTER(qCCascadeInfo, qISerializable, MetaClassOption_None, [](qIMetaClass* meta) {
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Cascade info"_qs);
    metaClass->SetVersion(qCCascadeInfo::kVersionMajor, qCCascadeInfo::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Graphic"));
})

bool qCCascadeInfo::Serialize(qISerializer& s)
{
    // Data of minor version 1 has one extra unsigned value to step over; saving never writes it.
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor < 2)
    {
        u32 legacy = 0;
        if (!s.SerializeUInt(legacy, ""))
            return false;
        // The value is tested and then dropped. A 2 fails the read before the distance is touched.
        if (legacy > 1)
        {
            qLogError("Cascade info: the leading value of old data is %u where 0 or 1 is expected", legacy);
            return false;
        }
    }
    return s.SerializeFloat(m_fFarDistance, "") && s.SerializeUInt(m_uUpdatePeriod, "");
}
