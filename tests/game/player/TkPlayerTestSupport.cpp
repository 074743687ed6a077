/*
 * Registers the meta classes of the plain and traverser test components and their settings, and
 * puts a newly made third-person camera into use for a test.
 */
#include "TkPlayerTestSupport.h"

#include "cameras/CameraSceneContext.h"
#include "game/cameras/TkCameraTps.h"
#include "game_framework/GameLevel.h"
#include "game_objects/PosRotGo.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(CTkMarkCpnt, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CTkMarkCpntSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTkTraverserCpnt, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTkTraverserSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)

qCTkCameraTpsGo* TkUseThirdPersonCamera(qCCameraSceneContext& cameras, qCGameLevel& level, qCPosRotGo& target)
{
    auto* camera = new qCTkCameraTpsGo;
    level.AddGameObject(camera);
    // The target stays the caller's: a caller whose target dies before the camera sets this back
    // to null first.
    camera->m_pTargetObject = &target;
    camera->SetCameraActive(true);
    cameras.RequestCamera(camera);
    cameras._ClearCurrentCamera(qSTime());
    return camera;
}
