#include "effects/LightLensFlareGo.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

Q_META_CLASS_REGISTER(qCLightLensFlareGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCLightLensFlareGo::_RegisterMembers)

namespace
{
// Stands in while no renderer installed the main pipeline: flares are counted, no layer is made.
class qCNoLensLayerPipeline : public qILensLayerPipeline
{
public:
    qCLensRenderLayer* CreateLensLayer() override { return nullptr; }
    void RemoveLensLayer(qCLensRenderLayer*) override {}
};

qILensLayerPipeline& MainPipeline()
{
    static qCNoLensLayerPipeline sNone;
    qILensLayerPipeline* pipeline = GetMainLensLayerPipeline();
    return pipeline ? *pipeline : sNone;
}
} // namespace

void qCLightLensFlareGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Light lens flare"_qs);
    SetClassCategory(meta, GetRenderCategory());
}

qCLightLensFlareGo::qCLightLensFlareGo() : m_oLight(this, 3)
{
    AddComponent(&m_oFlare, "Lens flare"_qs);
    m_oFlare.SetSourceCallback(&qCLightLensFlareGo::FillSource, this);
}

qCLightLensFlareGo::~qCLightLensFlareGo()
{
    // Destroyed in play: the shared layer must not outlive the last flare because of it.
    _LeavePlay();
    RemoveComponent(&m_oFlare);
}

void qCLightLensFlareGo::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    qCGameObject* target = m_oLight.Get();
    if (target && !dynamic_cast<qCBaseLightGo*>(target))
        qLogWarn("%s: light %s is not a light object; no flare source", GetName().CStr(), m_oLight.GetPath().CStr());
    if (!m_bCounted)
    {
        m_bCounted = true;
        m_oFlare.GetRuntimeHolder().SetLayer(EnterLensFlareScene(MainPipeline()));
    }
}

void qCLightLensFlareGo::_LeavePlay()
{
    m_oFlare.GetRuntimeHolder().ReleaseLayer();
    if (m_bCounted)
    {
        m_bCounted = false;
        ExitLensFlareScene(MainPipeline());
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
    out.m_v3Facing = GetLensFlareFacing(light->GetWorldRotation());
    out.m_uLightValue = light->GetLightRecord().m_uValue;
}
