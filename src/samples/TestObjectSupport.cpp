/*
 * Sets up class data for the test objects and projects world points through the render module's
 * current view and projection matrices.
 */
#include "samples/TestObjectSupport.h"

#include "game_objects/GameObjectClasses.h"
#include "meta/MetaClass.h"
#include "render/RenderModule.h"

namespace qTestObjects
{
void SetTestClass(qIMetaClass* meta, u16 major, u16 minor, const qCTStringRef<qChar>& label)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(major, minor);
    if (!label.IsEmpty())
        meta->SetLabel(label);
    SetClassCategory(meta, GetTestCategory());
}

bool ViewPointOf(const qCVec3& world, qCVec3& out)
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    if (!module)
        return false;
    out = module->GetViewMatrix().TransformPoint(world);
    // Projects in place: the view-space point in out is both source and destination.
    module->GetProjectionMatrix().TransformPointsProjective(&out, &out, 1);
    return true;
}
} // namespace qTestObjects
