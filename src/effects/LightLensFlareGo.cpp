/*
 * Ties a flare component to the light its object points at and to the lens layer that flares
 * share. Entering a scene checks the light, raises the shared flare count once and hands the layer
 * to the component's runtime holder. While in play, the component's source callback reads the
 * light's position, facing and intensity. Leaving the scene and destruction both go through one
 * routine that undoes the entry, and a flag per object keeps entries and exits paired.
 */
#include "effects/LightLensFlareGo.h"

#include "effects/LensRenderLayer.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "render/pipeline/RenderPipeline.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

Q_META_CLASS_REGISTER(qCLightLensFlareGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCLightLensFlareGo::_RegisterMembers)

namespace
{
// Stands in while there is no main pipeline: flares are counted, no layer is made.
class qCNoLensLayerPipeline : public qILensLayerPipeline
{
public:
    qCLensRenderLayer* CreateLensLayer() override { return nullptr; }
    void RemoveLensLayer(qCLensRenderLayer*) override {}
};

// The installed pipeline, else the main view's drawing for camera.
template <class F>
void WithMainPipeline(qCCamera* camera, F&& use)
{
    if (qILensLayerPipeline* installed = GetMainLensLayerPipeline())
        return use(*installed);
    if (qCRenderPipeline* pipeline = GetMainViewPipeline())
    {
        qCPipelineLensLayers layers(*pipeline, camera);
        // The adapter lives only for this call, so use must not keep a reference to it.
        return use(layers);
    }
    // Running use even here keeps the flare count in step with each object's m_bCounted.
    qCNoLensLayerPipeline none;
    use(none);
}

qCCamera* GameCamera(const qCGameObject& object)
{
    qCGameScene* scene = object.GetScene();
    qIGame* game = scene ? scene->GetGame() : nullptr;
    return game ? &game->GetGameCamera() : nullptr;
}
} // namespace

void qCLightLensFlareGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Light lens flare"_qs);
    // Placed through the light it follows, never offered on its own.
    meta->SetFlags(MetaClass_Hidden, true);
    SetClassCategory(meta, MetaCategoryRender());
}

qCLightLensFlareGo::qCLightLensFlareGo() : m_oLight(this, 3)
{
    AddComponent(&m_oFlare, "Lens flare"_qs);
    // The callback gets this object back as its user pointer, and FillSource casts it without a
    // check.
    m_oFlare.SetSourceCallback(&qCLightLensFlareGo::FillSource, this);
}

qCLightLensFlareGo::~qCLightLensFlareGo()
{
    // Destroyed in play: the shared layer must not outlive the last flare because of it.
    _LeavePlay();
    RemoveComponent(&m_oFlare);
}

bool qCLightLensFlareGo::Serialize(qISerializer& s)
{
    return qCGameObject::Serialize(s) && m_oLight.Serialize(s) && s.SerializeObject(m_oFlare, "m_oFlare");
}

void qCLightLensFlareGo::OnSceneChanged()
{
    qCGameObject::OnSceneChanged();
    m_oLight._Reresolve();
}

void qCLightLensFlareGo::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    qCGameObject* target = m_oLight.Get();
    // A target of the wrong kind is only logged: the flare is still counted, and FillSource makes
    // the same cast and leaves its output alone.
    if (target && !dynamic_cast<qCBaseLightGo*>(target))
        qLogWarn("%s: light %s is not a light object; no flare source", GetName().CStr(), m_oLight.GetPath().CStr());
    // A repeated entry without an exit must not raise the shared count twice, or the layer would
    // stay after the last flare.
    if (!m_bCounted)
    {
        m_bCounted = true;
        WithMainPipeline(GameCamera(*this), [this](qILensLayerPipeline& pipeline)
                         { m_oFlare.GetRuntimeHolder().SetLayer(EnterLensFlareScene(pipeline)); });
    }
}

void qCLightLensFlareGo::_LeavePlay()
{
    // The flare lets go of the layer before the count drops, because the last exit takes that
    // layer out of the pipeline. A second call, as when the destructor follows OnExitScene, finds
    // m_bCounted false and leaves the count alone.
    m_oFlare.GetRuntimeHolder().ReleaseLayer();
    if (m_bCounted)
    {
        m_bCounted = false;
        // An exit creates no layer, so no camera is needed.
        WithMainPipeline(nullptr, [](qILensLayerPipeline& pipeline) { ExitLensFlareScene(pipeline); });
    }
}

void qCLightLensFlareGo::OnExitScene()
{
    _LeavePlay();
    m_oLight.Unresolve();
    qCGameObject::OnExitScene();
}

void qCLightLensFlareGo::FillSource(void* user, qSLensFlareSource& out)
{
    const auto* self = static_cast<qCLightLensFlareGo*>(user);
    const auto* light = dynamic_cast<const qCBaseLightGo*>(self->m_oLight.GetTarget());
    if (!light)
        return;
    out.m_v3Position = light->GetWorldPosition();
    out.m_v3Direction = GetLensFlareFacing(light->GetWorldRotation());
    out.m_fIntensity = light->GetDiffuseIntensity();
}
