/*
 * Registers the probe's settings and component classes, reads and writes the settings, and renders
 * a panorama when Capture is called. Capture checks the output names first, then looks up the
 * scene graph, game and render module, and builds a temporary square target, view and pipeline
 * just for the shot. The pipeline writes the result; afterwards it is detached from the scene and
 * from the play view, the view is destroyed and the target released, in that order. A failed check
 * or build step is logged and gives false.
 */
#include "entity/graphics/EntityCpntReflectionProbe.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"

namespace
{
void FillReflectionProbeSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Reflection probe"_qs);
    metaClass->SetVersion(qCEntityCpntReflectionProbeSettings::kVersionMajor,
                          qCEntityCpntReflectionProbeSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntReflectionProbeSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillReflectionProbeSettings)
Q_META_CLASS_REGISTER(qCEntityCpntReflectionProbe, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntReflectionProbeSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeString(m_sOutputFolder, "") ||
        !s.SerializeString(m_sOutputName, ""))
        return false;
    const bool saving = s.IsSaving();
    // The stored version is asked for on loading; saving writes the current layout, with the
    // resolution and without the dropped pair.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && minor == 0)
    {
        // The first version stored two values that captures no longer use.
        u32 dropped = 0;
        if (!s.SerializeUInt(dropped, "") || !s.SerializeUInt(dropped, ""))
            return false;
    }
    // Minor 0 data go from the two dropped values straight to near and far, so a fresh object
    // keeps its default resolution of 512. Minor 1 data hold the resolution in that place.
    if ((saving || minor >= 1) && !s.SerializeUInt(m_uResolution, ""))
        return false;
    return s.SerializeFloat(m_fNear, "") && s.SerializeFloat(m_fFar, "");
}

const qIMetaClass* qCEntityCpntReflectionProbeSettings::GetCpntMetaClass() const
{
    return qCEntityCpntReflectionProbe::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------
// Capture

u32 qCEntityCpntReflectionProbe::ClampResolution(u32 resolution, const char* probe)
{
    // For example 4 becomes 8, 5000 becomes 4096, and 512 passes unchanged without a warning.
    const u32 clamped = resolution < kMinResolution ? kMinResolution
                        : resolution > kMaxResolution ? kMaxResolution
                                                      : resolution;
    if (clamped != resolution)
        qLogWarn("Reflection probe '%s': the resolution %u is outside [%u, %u]; %u is used", probe, resolution,
                 kMinResolution, kMaxResolution, clamped);
    return clamped;
}

bool qCEntityCpntReflectionProbe::IsSingleName(const qCTStringRef<qChar>& name)
{
    if (name.IsEmpty() || name == "."_qs || name == ".."_qs)
        return false;
    // Both slashes count as separators, the colon rules out a drive, and an embedded zero would
    // end the name early for code that reads it as a C string. Dots inside a longer name, as in
    // "a..b", are accepted because "." and ".." are refused as whole names only.
    for (qChar c : name)
        if (c == '\\' || c == '/' || c == ':' || c == 0)
            return false;
    return true;
}

bool qCEntityCpntReflectionProbe::Capture()
{
    const auto* settings = static_cast<const qCEntityCpntReflectionProbeSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return false;
    const qCTString<qChar> probe = settings->m_oName.GetNameString();
    // The output stays below the capture folder whatever the level data say.
    if (!IsSingleName(settings->m_sOutputName) ||
        (!settings->m_sOutputFolder.IsEmpty() && !IsSingleName(settings->m_sOutputFolder)))
    {
        qLogError("Reflection probe '%s': the output folder \"%s\" and name \"%s\" must be single names; "
                  "nothing is captured",
                  probe.CStr(), settings->m_sOutputFolder.CStr(), settings->m_sOutputName.CStr());
        return false;
    }
    qIGameScene* scene = m_pEntity->GetScene();
    qCSceneGraph* graph = FindSceneGraph(scene);
    auto* gameScene = dynamic_cast<qCGameScene*>(scene);
    // The game that owns the scene is preferred; the global instance serves scenes that are no
    // qCGameScene or have no game.
    qIGame* game = gameScene && gameScene->GetGame() ? gameScene->GetGame() : qIGame::GetInstance();
    if (!graph || !game || !qIRenderModule::HasInstance())
    {
        qLogError("Reflection probe '%s': no scene, game or render module to capture with", probe.CStr());
        return false;
    }
    const u32 resolution = ClampResolution(settings->m_uResolution, probe.CStr());

    qSPanoramaDesc desc;
    desc.m_vPosition = m_pEntity->GetPosition();
    desc.m_fNear = settings->m_fNear;
    desc.m_fFar = settings->m_fFar;
    desc.m_fFov = 90.0f;

    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    target->Lock();
    target->m_uWidth = resolution;
    target->m_uHeight = resolution;
    target->m_bUsesFramebuffer = true;
    // Marked changed: the unlock makes the framebuffer.
    target->m_iHasApiObject = 1;
    // The result is kept instead of returning at once, so that the target is unlocked on failure
    // too.
    const bool made = target->CreateColorTexture(0, 0);
    target->Unlock();

    // A view of its own at the target's size, with a pipeline of its own that draws the scene.
    qIRenderModule* module = qIRenderModule::GetInstance();
    // HasApiObject is asked after the unlock, because the framebuffer does not exist before it.
    qCRenderView* view = made && target->HasApiObject() ? module->CreateRenderView(target) : nullptr;
    if (view)
        game->CreateRenderPipeline(view, 2);
    // Stays false when the view or its pipeline could not be made, so that path still reaches the
    // cleanup below.
    bool written = false;
    if (view && view->m_pPipeline)
    {
        qCRenderPipeline& pipeline = *view->m_pPipeline;
        pipeline.SortLayers();
        pipeline.SetScene(0, graph);
        written = pipeline.CapturePanorama(desc, settings->m_sOutputFolder, settings->m_sOutputName);
        // The graph belongs to the entity's scene and was only lent to slot 0, so the slot is
        // emptied before the pipeline goes away.
        pipeline.SetScene(0, nullptr);
        pipeline.ReleaseGlobalParams();
        // The view goes with its pipeline: play must not keep drawing it.
        if (qCRenderView* play = game->GetPlayView())
            play->m_vpPlayPipelines.Remove(&pipeline);
    }
    else
        qLogError("Reflection probe '%s': no view to capture with", probe.CStr());
    // Outside the branch above because a view can exist without a pipeline. The view was made on
    // the target and is destroyed before the target is released.
    if (view)
        module->DestroyRenderView(view);
    target.Release();
    return written;
}
