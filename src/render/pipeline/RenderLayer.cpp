/*
 * Sizes each layer's render target for the coming frame and works out which layers must run before
 * which. PrepareFrame takes its size from the view, through a hook or a scale factor.
 * AddDependencies lowers the order values of the layers that another one reads and recurses into
 * those it changed; the pipeline's SortLayers starts the values at 0xFFFFFFFF and later runs the
 * low ones first.
 */
#include "render/pipeline/RenderLayer.h"

#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "render/RenderView.h"

namespace
{
// Layers have no reflected members.
void FillRenderLayer(qIMetaClass*) {}
} // namespace

Q_META_CLASS_REGISTER(qIRenderLayer, qCNullClass, MetaClassOption_Abstract, &FillRenderLayer)
Q_META_CLASS_REGISTER(qIRenderLayerFrame, qCNullClass, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDependantRenderLayer, qIRenderLayer, MetaClassOption_NoCopy, nullptr)
// A copy would share the layer's target, inputs and parameter set: refused.

qIRenderLayer::~qIRenderLayer()
{
    m_oTarget.Release();
}

void qIRenderLayer::AddDependencies(const qCTVector<qIRenderLayer*>&, qCTVector<u32>&) {}

void qComputeScaledLayerSize(u32 width, u32 height, f32 factor, bool roundUp, u32& outWidth, u32& outHeight)
{
    const qCUInt2 size = qCRenderTarget::ScaleSize(qCUInt2(width, height), factor, roundUp);
    outWidth = size.m_uX;
    outHeight = size.m_uY;
}

bool qResizeLayerTarget(qCRenderTarget& target, u32 width, u32 height)
{
    return target.Resize(qCUInt2(width, height), 1.0f, false);
}

// The reference size is that of the view's target, or of its viewport when the view has none. A
// hook takes precedence over the scale; with just its user pointer set, the target gets the plain
// output size.
void qIRenderLayer::PrepareFrame(qCRenderPipeline&, qCRenderView& view)
{
    if (!m_oTarget)
        return;
    const u32 outputWidth = view.m_pTarget ? view.m_pTarget->m_uWidth : view.m_oViewport.m_uWidth;
    const u32 outputHeight = view.m_pTarget ? view.m_pTarget->m_uHeight : view.m_oViewport.m_uHeight;
    if (m_pfnSizeHook || m_pSizeHookUser)
    {
        qSLayerSizeRequest request{outputWidth, outputHeight, outputWidth, outputHeight};
        if (m_pfnSizeHook)
            m_pfnSizeHook(m_pSizeHookUser, request, view);
        qResizeLayerTarget(*m_oTarget, request.m_uWantedWidth, request.m_uWantedHeight);
        return;
    }
    if (m_fSizeScale > 0.0f)
    {
        m_oTarget->Resize(qCUInt2(outputWidth, outputHeight), m_fSizeScale, m_bRoundUpSize);
    }
}

void qIRenderLayer::EndFrame(qCRenderPipeline&, qCRenderView&) {}

qCDependantRenderLayer::qCDependantRenderLayer()
{
    m_sName = "UNNAMED Render Layer"_qs;
}

void qCDependantRenderLayer::AddDependencies(const qCTVector<qIRenderLayer*>& layers, qCTVector<u32>& order)
{
    // self is this layer's index in layers and so its slot in order; a layer that is not listed
    // changes nothing.
    u32 self = 0;
    if (!layers.IndexOf(this, self) || self >= order.GetCount())
        return;
    if (m_bVisiting)
        return;
    m_bVisiting = true;
    const u32 count = m_vpInputs.GetCount();
    // Only an input whose value went down is walked again: its own inputs must follow it down.
    qCTVector<qIRenderLayer*> lowered;
    for (u32 i = 0; i < count; ++i)
    {
        u32 index = 0;
        if (!m_vpInputs[i] || !layers.IndexOf(m_vpInputs[i], index) || index >= order.GetCount())
            continue;
        auto* dependant = dynamic_cast<qCDependantRenderLayer*>(m_vpInputs[i]);
        if (dependant && dependant->m_bVisiting)
        {
            // The edge that closes a cycle is dropped: it would lower these values forever.
            qLogError("Render layers \"%s\" and \"%s\" read each other's results: the cycle is cut",
                      GetName().CStr(), m_vpInputs[i]->GetName().CStr());
            continue;
        }
        // Unsigned on purpose: every input ends below its reader, the first input lowest.
        const u32 value = order[self] + i - count - 1;
        // With two inputs and order[self] at 0xFFFFFFFF, the first gets 0xFFFFFFFC and the second
        // 0xFFFFFFFD. A value is never raised, so a layer with several readers keeps the lowest
        // one asked for.
        if (value < order[index])
        {
            order[index] = value;
            lowered.Append(m_vpInputs[i]);
        }
    }
    for (qIRenderLayer* input : lowered)
        input->AddDependencies(layers, order);
    // The mark stands for the current recursion path, not for layers seen before, so two layers
    // may share an input without it counting as a cycle.
    m_bVisiting = false;
}

void qCDependantRenderLayer::Render(qCRenderPipeline&, qCRenderView&) {}
