#include "render/pipeline/RenderLayer.h"

#include "meta/MetaClass.h"
#include "render/RenderView.h"

namespace
{
// Layers have no reflected members.
void FillRenderLayer(qIMetaClass*) {}
} // namespace

Q_META_CLASS_REGISTER(qIRenderLayer, qCNullClass, MetaClassOption_Abstract, &FillRenderLayer)
Q_META_CLASS_REGISTER(qCDependantRenderLayer, qIRenderLayer, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCPostFxRenderLayer, qCDependantRenderLayer, MetaClassOption_NoCopy, nullptr)
// A copy would share the layer's target, inputs and parameter set: refused.
Q_META_CLASS_REGISTER(qCDeferredLightsRenderLayer, qCDependantRenderLayer, MetaClassOption_NoCopy, nullptr)

qIRenderLayer::~qIRenderLayer()
{
    m_oTarget.Release();
}

void qIRenderLayer::AddDependencies(const qCTVector<qIRenderLayer*>&, qCTVector<u32>&) {}

void qIRenderLayer::PrepareFrame(qCRenderPipeline&, qCRenderView&) {}

void qIRenderLayer::EndFrame(qCRenderPipeline&, qCRenderView&) {}

qCDependantRenderLayer::qCDependantRenderLayer()
{
    m_sName = "UNNAMED Render Layer"_qs;
}

void qCDependantRenderLayer::AddDependencies(const qCTVector<qIRenderLayer*>& layers, qCTVector<u32>& order)
{
    u32 self = 0;
    if (!layers.IndexOf(this, self) || self >= order.GetCount())
        return;
    const u32 count = m_vpInputs.GetCount();
    for (u32 i = 0; i < count; ++i)
    {
        u32 index = 0;
        if (!layers.IndexOf(m_vpInputs[i], index) || index >= order.GetCount())
            continue;
        // Unsigned on purpose: every input ends below its reader, the first input lowest.
        const u32 value = order[self] + i - count - 1;
        if (value < order[index])
            order[index] = value;
    }
    for (qIRenderLayer* input : m_vpInputs)
        if (input)
            input->AddDependencies(layers, order);
}

void qCDependantRenderLayer::Render(qCRenderPipeline&, qCRenderView&) {}

qCPostFxRenderLayer::~qCPostFxRenderLayer()
{
    for (qCTexturePtr& texture : m_vInputColorTextures)
        texture.Release();
    m_oMaterial.Release();
}

void qCPostFxRenderLayer::Render(qCRenderPipeline&, qCRenderView&) {}

void qCPostFxRenderLayer::SetInput(u32 index, qCTexturePtr& texture)
{
    SetInputColorTexture(index, texture);
    texture.Release();
}

void qCPostFxRenderLayer::SetInputColorTexture(u32 index, const qCTexturePtr& texture)
{
    while (m_vInputColorTextures.GetCount() <= index)
        m_vInputColorTextures.Append(qCTexturePtr());
    m_vInputColorTextures[index] = texture;
}

void qCPostFxRenderLayer::SetShader(const qCResourceRef& shader)
{
    qCMaterialPtr material = CreateDynamicMaterial();
    m_oMaterial = material;
    if (!material)
        return;
    material->Lock();
    material->SetShaderRef(shader);
    material->Unlock();
}

void qCPostFxRenderLayer::SetupTarget(qCRenderView& view, f32 scale, const qCResourceRef& shader)
{
    const u32 viewWidth = view.m_pTarget ? view.m_pTarget->m_uWidth : 0;
    const u32 viewHeight = view.m_pTarget ? view.m_pTarget->m_uHeight : 0;
    const u32 width = u32(f32(viewWidth) * scale);
    const u32 height = u32(f32(viewHeight) * scale);
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    m_oTarget = target;
    if (target)
    {
        target->Lock();
        target->m_uWidth = width;
        target->m_uHeight = height;
        target->m_bUsesFramebuffer = true;
        target->CreateColorTexture(m_uTargetFormat, 0);
        target->Unlock();
    }
    SetShader(shader);
    // A view without a size leaves the ratio at 0 rather than dividing by it.
    m_fScaleRatio = viewWidth ? f32(width) / f32(viewWidth) : 0.0f;
}

qCTexture* qCPostFxRenderLayer::GetOutputTexture() const
{
    return m_oTarget ? m_oTarget->m_aColorTextures[0].Get() : nullptr;
}

void qCDeferredLightsRenderLayer::Render(qCRenderPipeline&, qCRenderView&) {}
