#include "entity/graphics/PerformanceCascadeInfo.h"

#include "entity/EntityCpntSettings.h"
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
