#include "samples/UiElementsSampleGo.h"

#include "game_objects/GameObjectClasses.h"
#include "meta/MetaClass.h"

namespace
{
void FillUiElementsSampleGo(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("UI elements sample"_qs);
    metaClass->SetVersion(qCUiElementsSampleGo::kVersionMajor, qCUiElementsSampleGo::kVersionMinor);
    SetClassCategory(meta, GetSampleCategory());
}
} // namespace

Q_META_CLASS_REGISTER(qCUiElementsSampleGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillUiElementsSampleGo)
