/*
 * Runs an entity cinematic and hands the view of its point-animation blocs to the scene's camera
 * through two modifiers that are members of the component. Activation hangs them under the camera
 * context's root, the updates copy the running bloc's camera into them, and deactivation fades
 * them out or cuts them. m_pContext remembers whose root they hang under; it outlasts
 * deactivation, because a fading modifier is still attached, and is cleared when the modifiers are
 * taken out.
 */
#include "game/cameras/TkAnimatedCamera.h"

#include "cameras/CameraSceneContext.h"
#include "cinematics/CamAnimPointsCineBloc.h"
#include "entity/Entity.h"
#include "entity/EntityRenderSceneContext.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/Camera.h"

#include <limits>

namespace
{
void FillAnimatedCameraSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Animated Camera"_qs);
    metaClass->SetVersion(qCTkEntityCpntAnimatedCameraSettings::kVersionMajor,
                          qCTkEntityCpntAnimatedCameraSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

// Blends in over blendTime (rescaling a blend under way), at once for none.
void BlendIn(qCCameraModifier& modifier, qCCameraModifier& root, f32 blendTime)
{
    modifier.SetBlendDuration(blendTime);
    // An activation during the fade-out finds the modifier still attached; taking it out first
    // keeps it from being listed twice.
    root.RemoveChild(&modifier);
    modifier.AttachAndActivate(root, false);
}

// Off at once: no weight, nothing elapsed, dropped by its parent at the next update.
void SwitchOff(qCCameraModifier& modifier)
{
    modifier.m_bActive = false;
    modifier.m_bRemoveWhenFaded = true;
    modifier.m_fFadeTime = 0.0f;
    modifier.m_fWeight = 0.0f;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntAnimatedCameraSettings, qCEntityCpntCinematicSettings, MetaClassOption_NoCopy,
                      &FillAnimatedCameraSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntAnimatedCamera, qCEntityCpntCinematic, MetaClassOption_None, nullptr)

bool qCTkEntityCpntAnimatedCameraSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntCinematicSettings::Serialize(s))
        return false;
    // Saving writes the class's present layout, reading follows the minor the data was stored
    // with. Data of minor 1 gives the two blend times and stops there, so a newly built object
    // keeps its override off and its pair at 0.3 and 100.
    const u32 minor = s.IsSaving() ? s_pMetaClass->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 1 && (!s.SerializeFloat(m_fBlendInTime, "") || !s.SerializeFloat(m_fBlendOutTime, "")))
        return false;
    return minor < 2 || (s.SerializeBool(m_bOverrideNearFar, "") && s.SerializeFloat(m_vNearFar.m_fX, "") &&
                         s.SerializeFloat(m_vNearFar.m_fY, ""));
}

const qIMetaClass* qCTkEntityCpntAnimatedCameraSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntAnimatedCamera::s_pMetaClass;
}

// --- Component -------------------------------------------------------------------------------

qCTkEntityCpntAnimatedCamera::~qCTkEntityCpntAnimatedCamera()
{
    // The root was given the addresses of members of this object, so they must come out before the
    // object goes.
    RemoveCameraModifiers();
}

void qCTkEntityCpntAnimatedCamera::ResolveLinks()
{
    qCEntityCpntCinematic::ResolveLinks();
    m_pShadows = m_pEntity ? GetRenderContext(m_pEntity->GetScene()) : nullptr;
}

void qCTkEntityCpntAnimatedCamera::UnresolveLinks()
{
    m_pShadows = nullptr;
    qCEntityCpntCinematic::UnresolveLinks();
}

void qCTkEntityCpntAnimatedCamera::BindPersistentData()
{
    qCEntityCpntCinematic::BindPersistentData();
    m_oPositionModifier.m_eFadeCurve = qCCameraModifier::FadeCurve_EaseInOut;
    m_oNearFarModifier.m_eFadeCurve = qCCameraModifier::FadeCurve_EaseInOut;
    for (f32& limit : m_oNearFarModifier.m_afLimits)
        limit = std::numeric_limits<f32>::max();
}

void qCTkEntityCpntAnimatedCamera::UnbindPersistentData()
{
    RemoveCameraModifiers();
    qCEntityCpntCinematic::UnbindPersistentData();
}

void qCTkEntityCpntAnimatedCamera::OnActivate()
{
    // The view stays taken until the component is switched off: the cinematic never ends itself.
    GetCinematic().SetDuration(std::numeric_limits<f32>::max());
    qCEntityCpntCinematic::OnActivate();
    const qCTkEntityCpntAnimatedCameraSettings* settings = GetAnimatedCameraSettings();
    qCCameraSceneContext* context =
        m_pEntity ? FindSceneContextOfKind<qCCameraSceneContext>(m_pEntity->GetScene()) : nullptr;
    if (!settings || !context)
        return;
    // BlendIn takes a modifier out of the new root only, so one still hanging under another
    // context's root must be removed here, while m_pContext still names it.
    if (m_pContext && m_pContext != context)
        RemoveCameraModifiers();
    m_pContext = context;
    // Until a bloc gives its camera the view stays where it is, never collapsing onto the origin.
    const qCCamera& view = context->GetOutputCamera();
    m_oPositionModifier.m_v3Eye = view.m_v3Eye;
    m_oPositionModifier.m_v3Target = view.m_v3Target;
    m_oPositionModifier.m_v3Up = view.m_v3Up;
    m_oPositionModifier.m_fFov = view.m_fFov;
    BlendIn(m_oPositionModifier, context->GetRootModifier(), settings->m_fBlendInTime);
    if (settings->m_bOverrideNearFar)
    {
        m_oNearFarModifier.m_fNear = settings->m_vNearFar.m_fX;
        m_oNearFarModifier.m_fFar = settings->m_vNearFar.m_fY;
        BlendIn(m_oNearFarModifier, context->GetRootModifier(), settings->m_fBlendInTime);
    }
}

void qCTkEntityCpntAnimatedCamera::OnDeactivate()
{
    const qCTkEntityCpntAnimatedCameraSettings* settings = GetAnimatedCameraSettings();
    const f32 blendOut = settings ? settings->m_fBlendOutTime : 0.0f;
    // With a blend-out time of, say, 0.5 the modifiers stay attached while their weight falls;
    // m_pContext is kept so that RemoveCameraModifiers can still cut the fade short. With no time,
    // or without settings, the weight goes at once.
    if (blendOut > qCCameraModifier::kNoFade)
    {
        for (qCCameraModifier* modifier : {static_cast<qCCameraModifier*>(&m_oPositionModifier),
                                           static_cast<qCCameraModifier*>(&m_oNearFarModifier)})
        {
            modifier->SetBlendDuration(blendOut);
            modifier->m_bActive = false;
            modifier->m_bRemoveWhenFaded = true;
        }
    }
    else if (m_pContext)
    {
        SwitchOff(m_oPositionModifier);
        if (settings && settings->m_bOverrideNearFar)
            SwitchOff(m_oNearFarModifier);
    }
    qCEntityCpntCinematic::OnDeactivate();
}

void qCTkEntityCpntAnimatedCamera::PostUpdate(const qSTime& time)
{
    // The base runs first so that the blocs hold this update's camera when it is copied; the other
    // way round the view would trail behind the cinematic.
    qCEntityCpntCinematic::PostUpdate(time);
    TakeBlocCameras();
}

void qCTkEntityCpntAnimatedCamera::UnscaledUpdate(const qSTime& time)
{
    qCEntityCpntCinematic::UnscaledUpdate(time);
    TakeBlocCameras();
}

void qCTkEntityCpntAnimatedCamera::TakeBlocCameras()
{
    const qCTkEntityCpntAnimatedCameraSettings* settings = GetAnimatedCameraSettings();
    // In list order: the last running bloc gives the view.
    for (qICineBloc* bloc : m_oCinematic.m_vpBlocs)
    {
        // Each running point-animation bloc is copied over the one before it: with two running,
        // the second one's values remain. The overruled bloc is told to stop applying its camera
        // as well, or it would compete with the modifiers.
        if (!bloc->IsPlaying() || !qCCamAnimPointsCineBloc::IsKindOf(bloc))
            continue;
        auto* points = static_cast<qCCamAnimPointsCineBloc*>(bloc);
        m_oPositionModifier.m_v3Eye = points->m_oLast.m_v3Eye;
        m_oPositionModifier.m_v3Target = points->m_oLast.m_v3Target;
        m_oPositionModifier.m_v3Up = points->m_oLast.m_v3Up;
        m_oPositionModifier.m_fFov = points->m_oLast.m_fFov;
        if (settings)
        {
            // Copied again from the settings so that a change made while the cinematic runs is
            // taken up; it reaches the view only if OnActivate hung this modifier.
            m_oNearFarModifier.m_fNear = settings->m_vNearFar.m_fX;
            m_oNearFarModifier.m_fFar = settings->m_vNearFar.m_fY;
        }
        points->StopApplyingCamera();
    }
    // The view may have jumped: every shadow cascade draws again together.
    if (m_pShadows)
        m_pShadows->RefreshAllShadows();
}

void qCTkEntityCpntAnimatedCamera::RemoveCameraModifiers()
{
    if (!m_pContext)
        return;
    qCCameraModifier& root = m_pContext->GetRootModifier();
    for (qCCameraModifier* modifier : {static_cast<qCCameraModifier*>(&m_oPositionModifier),
                                       static_cast<qCCameraModifier*>(&m_oNearFarModifier)})
    {
        // A modifier may have faded and been dropped already, and the near and far one is hung
        // only with the override on.
        if (!root.HasChild(modifier))
            continue;
        modifier->m_bActive = false;
        modifier->m_fFadeTime = 0.0f;
        modifier->m_fWeight = 0.0f;
        root.RemoveChild(modifier);
    }
    // With the context forgotten, the destructor's call after UnbindPersistentData finds nothing
    // left to do.
    m_pContext = nullptr;
}
