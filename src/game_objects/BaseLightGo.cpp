#include "game_objects/BaseLightGo.h"

#include "game_objects/GameObjectClasses.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

Q_META_CLASS_REGISTER(qCBaseLightGo, qCGameObject, MetaClassOption_Abstract, &qCBaseLightGo::_RegisterMembers)
// Lens flares and shadow masks point at lights through typed pointers.
Q_META_GOPTR_INSTANCE(qCBaseLightGo)

void qCBaseLightGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Light base"_qs);
    SetClassCategory(meta, GetRenderCategory());
}
