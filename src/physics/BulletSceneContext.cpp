#include "physics/BulletSceneContext.h"

#include "meta/MetaClass.h"

qCBulletSceneContext::~qCBulletSceneContext()
{
    m_oWorld.DestroyRemainingObjects();
}

void qCBulletSceneContext::DebugDraw(qCImRenderer* renderer)
{
    m_oWorld.DebugDraw(renderer, qSImDrawParams::GetDefault());
}

namespace
{
void FillContextClass(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel(qCTStringRef<qChar>("Bullet scene context"));
}
} // namespace

Q_META_CLASS_REGISTER(qCBulletSceneContext, qIPhysicSceneContext, MetaClassOption_NoCopy, &FillContextClass)
