/*
 * Fades particles by their distance to a camera eye. Update asks a replaceable eye source for the
 * eye in the particles' own space, then hands it with the settings' interval to Fade, which
 * changes only alpha. The source is one function pointer shared by every runtime of this kind, and
 * by default it reads the scene's camera context.
 */
#include "effects/particles/ParticleEffectorFadeNearCam.h"

#include "app/Scheduler.h"
#include "cameras/CameraSceneContext.h"
#include "effects/PartHolder3dObject.h"
#include "effects/particles/ParticleEffectorSupport.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "meta/maths/MathsReflection.h"
#include "render/Camera.h"
#include "render/scenegraph/SceneGraph.h"

#include <cmath>

Q_META_CLASS_REGISTER(qC3dParticleEffectorFadeNearCamSettings, qI3dParticleEffectorSetting, MetaClassOption_None,
                      &qC3dParticleEffectorFadeNearCamSettings::_RegisterMembers)
Q_META_CLASS_REGISTER(qC3dParticleEffectorFadeNearCam, qI3dParticleEffector, MetaClassOption_None, nullptr)

namespace
{
// The eye of the camera the scene's camera context writes each frame; particles simulated in
// their holder's frame (the identity simulation matrix) see it in that frame. World-space
// particles (the simulation matrix is the node's world matrix) are in world coordinates and see
// the world eye: combining the simulation matrix with the node's would apply the node twice.
bool SceneCameraEye(const qSParticleUpdateContext& context, qCVec3& eye)
{
    // Without a scene or a camera context the eye is left unset and false is returned, so callers
    // must not read it in that case.
    qCCameraSceneContext* cameras = context.m_pScene ? context.m_pScene->GetCameraContext() : nullptr;
    if (!cameras)
        return false;
    qCMatrix4 camera;
    cameras->GetOutputCamera().GetWorldMatrix(camera);
    eye = camera.GetTranslation();
    const qI3dGraphNode* node = context.m_pHolder ? context.m_pHolder->GetNode() : nullptr;
    // World-space particles whose node matrix happens to be the identity also pass this test, but
    // the conversion then leaves the eye unchanged.
    if (node && context.m_mSimulation == qCMatrix4::Identity)
        eye = node->GetWorldMatrix().WorldToLocalScaled(eye);
    return true;
}

qC3dParticleEffectorFadeNearCam::EyeSource s_pfnEyeSource = &SceneCameraEye;
} // namespace

void qC3dParticleEffectorFadeNearCamSettings::_RegisterMembers(qIMetaClass* meta)
{
    using C = qC3dParticleEffectorFadeNearCamSettings;
    DescribeEffectorClass(meta, "Fade Near Cam"_qs, kVersionMajor, kVersionMinor);
    if (auto* interval = RegisterMetaAttribute<C, &C::m_oFadeInterval>(meta, 0x0C1607B2u, "m_oFadeInterval"_qs))
        interval->SetUnit(qUnits::Meters);
}

bool qC3dParticleEffectorFadeNearCamSettings::Serialize(qISerializer& s)
{
    return qI3dParticleEffectorSetting::Serialize(s) && m_oFadeInterval.Serialize(s);
}

qIMetaClass* qC3dParticleEffectorFadeNearCamSettings::GetRuntimeMetaClass() const
{
    return qC3dParticleEffectorFadeNearCam::GetStaticMetaClass();
}

void qC3dParticleEffectorFadeNearCam::SetEyeSource(EyeSource source)
{
    // Takes effect for all runtimes at their next Update. A caller replacing it temporarily can
    // keep the result of GetEyeSource and put it back afterwards.
    s_pfnEyeSource = source;
}

qC3dParticleEffectorFadeNearCam::EyeSource qC3dParticleEffectorFadeNearCam::GetEyeSource()
{
    return s_pfnEyeSource;
}

void qC3dParticleEffectorFadeNearCam::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* settings = static_cast<const qC3dParticleEffectorFadeNearCamSettings*>(m_pSettings);
    qCVec3 eye;
    // The source is called last, once everything else it takes to fade is present, and eye holds a
    // value only after it returns true.
    if (!settings || !context.m_pTank || !s_pfnEyeSource || !s_pfnEyeSource(context, eye))
        return;
    Fade(*context.m_pTank, eye, settings->m_oFadeInterval.m_fMin, settings->m_oFadeInterval.m_fMax);
}

void qC3dParticleEffectorFadeNearCam::Fade(qCParticleTank& tank, const qCVec3& eye, f32 inner, f32 outer)
{
    qSParticle* p = FirstParticle(tank);
    for (u32 i = 0, n = ParticleCount(tank); i < n; ++i)
    {
        // Squared distances settle most cases without a root, which is taken only inside the band.
        // For 1 and 3 metres, a particle at 2 metres keeps (2 - 1) / (3 - 1) = half its alpha.
        // Equal bounds leave the band empty, so the division by zero is never reached. The factor
        // multiplies the alpha already there, so effectors that set alpha outright must run before
        // this one.
        const f32 d2 = p[i].m_v3Position.GetSquaredDistance(eye);
        if (d2 < inner * inner)
            p[i].m_afColor[3] = 0.0f;
        else if (d2 < outer * outer)
            p[i].m_afColor[3] *= (std::sqrt(d2) - inner) / (outer - inner);
    }
}
