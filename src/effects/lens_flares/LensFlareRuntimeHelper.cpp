/*
 * Puts a flare on screen and takes it off again through one attach and one detach step. A flare
 * should be attached while it is shown and has a settings group, and Update brings the two in
 * line. Setters that change what an attachment was built from detach first, change the value, then
 * attach again. The lens layer and its user count, and the last query layer found, are shared by
 * all helpers without a lock.
 */
#include "effects/lens_flares/LensFlareRuntimeHelper.h"

#include "effects/lens_flares/LensFlareGameObjects.h"
#include "meta/MetaClass.h"
#include "render/RenderModule.h"
#include "render/pipeline/RenderPipeline.h"

Q_META_CLASS_REGISTER(qCLensFlareRuntimeHelper, qCNullClass, MetaClassOption_NoCopy, nullptr)

namespace
{
qILensFlareRuntimeHelper* MakeHelper()
{
    return new qCLensFlareRuntimeHelper;
}

// Every flare built from now on draws through the effects.
struct SInstallHelperFactory
{
    SInstallHelperFactory() { SetLensFlareRuntimeHelperFactory(&MakeHelper); }
} gInstallHelperFactory;

i32 giLensLayerUsers = 0;
qCLensRenderLayer* gpLensLayer = nullptr;
const qCRenderPipeline* gpQueryLayerPipeline = nullptr;
qCQueryRenderLayer* gpQueryLayer = nullptr;
} // namespace

qIRenderLayer* FindPipelineLayer(const qCRenderPipeline& pipeline, const qIMetaClass* meta)
{
    // Only an exact class match counts, which is what makes the callers' static_cast valid.
    for (qIRenderLayer* layer : pipeline.GetLayers())
        if (layer && layer->GetMetaClass() == meta)
            return layer;
    return nullptr;
}

qCLensRenderLayer* AcquireLensLayer()
{
    // Only the step from 0 to 1 users searches. A failed search still counts its user, and later
    // users get the same null until the count is back at 0, so a caller that got null must release
    // too.
    if (giLensLayerUsers++ == 0)
    {
        const qCRenderPipeline* pipeline = GetMainViewPipeline();
        gpLensLayer = pipeline ? static_cast<qCLensRenderLayer*>(
                                     FindPipelineLayer(*pipeline, qCLensRenderLayer::GetStaticMetaClass()))
                               : nullptr;
    }
    return gpLensLayer;
}

void ReleaseLensLayer(qCLensRenderLayer*)
{
    if (giLensLayerUsers > 0 && --giLensLayerUsers == 0)
        gpLensLayer = nullptr;
}

qCQueryRenderLayer* FindQueryLayer()
{
    // Remembered per pipeline: a pipeline made again later is looked at afresh.
    const qCRenderPipeline* pipeline = GetMainViewPipeline();
    // A null result is remembered as well, so a pipeline without a query layer is searched once.
    if (pipeline != gpQueryLayerPipeline)
    {
        gpQueryLayerPipeline = pipeline;
        gpQueryLayer = pipeline ? static_cast<qCQueryRenderLayer*>(
                                      FindPipelineLayer(*pipeline, qCQueryRenderLayer::GetStaticMetaClass()))
                                : nullptr;
    }
    return gpQueryLayer;
}

qCLensFlareRuntimeHelper::qCLensFlareRuntimeHelper()
{
    m_oQuery.m_bEnabled = true;
    // The record is a member of this helper, so the layer must not free it.
    m_oQuery.m_bOwnedByLayer = false;
}

qCLensFlareRuntimeHelper::~qCLensFlareRuntimeHelper()
{
    // Both layers may still point into this object, so it is unlinked before its members go.
    Reset();
}

void qCLensFlareRuntimeHelper::SetSource(void* object, SourceFunction function)
{
    m_oPool.SetSource(object, function);
    // Tells Reset that the bound source is the caller's and not the helper's to unbind.
    m_bUsesStoredSource = false;
}

void qCLensFlareRuntimeHelper::StoredSource(void* object, qSLensFlareSource& source, const qCMatrix4&,
                                            const qCCamera&)
{
    source = static_cast<const qCLensFlareRuntimeHelper*>(object)->m_oStoredSource;
}

void qCLensFlareRuntimeHelper::UseStoredSource()
{
    m_oPool.SetSource(this, &qCLensFlareRuntimeHelper::StoredSource);
    m_bUsesStoredSource = true;
}

void qCLensFlareRuntimeHelper::Update()
{
    // Repeating the call with nothing changed does nothing. An attach that found no layer is tried
    // again on the next call.
    if (IsActive())
    {
        if (!IsAttached())
            _Attach();
    }
    else if (IsAttached())
        _Detach();
}

void qCLensFlareRuntimeHelper::SetShown(bool shown)
{
    if (shown == m_bShown)
        return;
    m_bShown = shown;
    Update();
}

void qCLensFlareRuntimeHelper::SetSettingsObject(qCGameObject* object)
{
    // An object of another class is no settings object: the flare keeps what it has.
    if (const auto* settings = dynamic_cast<const qCLensFlareSettingsGo*>(object))
        SetSettingsGroup(&settings->m_oSettingsGroup);
}

void qCLensFlareRuntimeHelper::SetSettingsGroup(const qCLensFlareSettingsGroup* group)
{
    if (group == m_pSettingsGroup)
        return;
    // Attached to the old group: its runtimes leave before the new group's are made. An update
    // alone keeps an attached flare as it is, with runtimes still on the old group's entries,
    // which its owner may free.
    if (IsAttached())
        _Detach();
    m_pSettingsGroup = group;
    Update();
}

void qCLensFlareRuntimeHelper::SetOcclusionQuery(bool on)
{
    if (on == m_bOcclusionQuery)
        return;
    if (!IsAttached())
    {
        m_bOcclusionQuery = on;
        return;
    }
    // The old flag must still be set here, since _Detach reads it to decide whether to remove the
    // record. Going from on to off with the flag changed first would leave the record in the query
    // layer.
    _Detach();
    m_bOcclusionQuery = on;
    _Attach();
}

void qCLensFlareRuntimeHelper::SetQueryRadius(f32 radius)
{
    if (radius == m_fQueryRadius)
        return;
    m_fQueryRadius = radius;
    m_oQuery.m_fRadius = radius;
}

void qCLensFlareRuntimeHelper::SetLayer(qCLensRenderLayer* layer)
{
    if (layer == m_pLayer)
        return;
    // Detached before m_pLayer changes: _Detach gives the shared layer back only while m_pLayer is
    // null, so the other order would upset the user count.
    if (IsAttached())
        _Detach();
    m_pLayer = layer;
    if (IsActive())
        _Attach();
}

void qCLensFlareRuntimeHelper::ReleaseQueries()
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    for (qSOcclusionQuerySlot& slot : m_oQuery.m_aSlots)
        if (slot.m_oQuery.m_uState != qSGpuQuery::kIdle && module)
            module->ReleaseQuery(slot.m_oQuery);
}

void qCLensFlareRuntimeHelper::Reset()
{
    // A source bound by SetSource survives, as do the settings group and the shown flag, so a
    // later Update can attach again.
    if (m_bUsesStoredSource)
    {
        m_oPool.SetSource(nullptr, nullptr);
        m_bUsesStoredSource = false;
    }
    if (IsAttached())
        _Detach();
    ReleaseQueries();
    m_oPool.Clear();
}

void qCLensFlareRuntimeHelper::_Attach()
{
    if (!m_pSettingsGroup)
        return;
    // Filled before attaching: a runtime added to an attached pool is linked without the
    // depth-check flag, while AttachToLayer gives the flag to every quad.
    m_pSettingsGroup->SyncRuntimePool(m_oPool);
    qCLensRenderLayer* layer = m_pLayer ? m_pLayer : AcquireLensLayer();
    if (!layer)
    {
        // The failed acquire was counted, so it is given back here.
        if (!m_pLayer)
            ReleaseLensLayer(nullptr);
        return;
    }
    m_oPool.AttachToLayer(layer, m_bOcclusionQuery);
    if (!m_bOcclusionQuery)
        return;
    m_oPool.SetQuery(&m_oQuery);
    if (qCQueryRenderLayer* queries = FindQueryLayer())
    {
        // The constructor does not set the record's radius, so the default 0.1 reaches it here.
        m_oQuery.m_fRadius = m_fQueryRadius;
        queries->AddQuery(&m_oQuery);
    }
}

void qCLensFlareRuntimeHelper::_Detach()
{
    qCLensRenderLayer* layer = m_oPool.GetLayer();
    m_oPool.DetachFromLayer();
    if (!m_pLayer)
        ReleaseLensLayer(layer);
    if (!m_bOcclusionQuery)
        return;
    m_oPool.SetQuery(nullptr);
    if (qCQueryRenderLayer* queries = FindQueryLayer())
        queries->RemoveQuery(&m_oQuery);
}
