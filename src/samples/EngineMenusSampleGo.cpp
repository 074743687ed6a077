/*
 * Registers the sample's class with its label, version and editor category; the object has no
 * behaviour of its own here, only the constants of its header.
 */
#include "samples/EngineMenusSampleGo.h"

#include "game_objects/GameObjectClasses.h"
#include "meta/MetaClass.h"

namespace
{
void FillEngineMenusSampleGo(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Engine menus sample"_qs);
    metaClass->SetVersion(qCEngineMenusSampleGo::kVersionMajor, qCEngineMenusSampleGo::kVersionMinor);
    SetClassCategory(meta, GetSampleCategory());
}
} // namespace

Q_META_CLASS_REGISTER(qCEngineMenusSampleGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillEngineMenusSampleGo)
