#include "physics/BulletPhysicModule.h"

#include "kernel/system/Log.h"
#include "physics/BulletSceneContext.h"

qIPhysicSceneContext* qCBulletPhysicModule::CreateSceneContext()
{
    return new qCBulletSceneContext();
}

void qCBulletPhysicModule::DestroySceneContext(qIPhysicSceneContext* context)
{
    delete context;
}

bool qCBulletPhysicModule::CreateShapeSet(const qC3dShapeList&, qSPhysicShapeSet** out)
{
    if (out)
        *out = nullptr;
    qLogError("Bullet physic module: collision shape sets are not available in this build");
    return false;
}

bool qCBulletPhysicModule::DestroyShapeSet(qSPhysicShapeSet* set)
{
    return set == nullptr;
}

qCBulletPhysicModule& GetBulletPhysicModule()
{
    static qCBulletPhysicModule s_Module;
    return s_Module;
}

namespace
{
// The module exists for the whole run, from static construction on.
const bool g_bModuleBuilt = (GetBulletPhysicModule(), true);
} // namespace
