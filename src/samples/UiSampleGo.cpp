/*
 * Registers qCUiSampleGo with the reflection as a qIImmaterialGo, handing over a fill callback
 * that gives the class its label, version and sample category.
 */
#include "samples/UiSampleGo.h"

#include "game_objects/GameObjectClasses.h"
#include "meta/MetaClass.h"

namespace
{
void FillUiSampleGo(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("UI sample"_qs);
    metaClass->SetVersion(qCUiSampleGo::kVersionMajor, qCUiSampleGo::kVersionMinor);
    SetClassCategory(meta, GetSampleCategory());
}
} // namespace

Q_META_CLASS_REGISTER(qCUiSampleGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillUiSampleGo)
