#include "entity/LosSceneContext.h"

#include "meta/MetaClass.h"

namespace
{
void FillLosSceneContext(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Line of sight scene context"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCLosSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, &FillLosSceneContext)
