/*
 * Manages a render target's size, its colour and depth textures and the GPU object that the render
 * module makes for it. Changes to the size run inside an edit, and Unlock rebuilds the GPU object
 * if the target had one. New textures come from the texture library as dynamic resources, are set
 * up while locked and take the target's current size, so the size has to be set before they are
 * created.
 */
#include "render/RenderTarget.h"

#include "meta/MetaClass.h"
#include "render/RenderModule.h"

namespace
{

qCTLibrary<qCRenderTarget> gRenderTargetLibrary;

void FillRenderTarget(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("RenderTarget"_qs);
    gRenderTargetLibrary.m_uKind = 1;
}
} // namespace

Q_META_CLASS_REGISTER(qCRenderTarget, qIResource, MetaClassOption_NoCopy, &FillRenderTarget)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCRenderTarget>)

qCTLibrary<qCRenderTarget>& GetRenderTargetLibrary()
{
    return gRenderTargetLibrary;
}

qCRenderTargetPtr CreateDynamicRenderTarget()
{
    return gRenderTargetLibrary.CreateDynamic();
}

qCRenderTarget::~qCRenderTarget()
{
    m_pDepthTexture.Release();
    for (qCTexturePtr& texture : m_aColorTextures)
        texture.Release();
}

void qCRenderTarget::Unlock()
{
    // A failed rebuild sets the mark to 0, so later unlocks do not try again until Restore
    // succeeds.
    if (m_iHasApiObject == 1)
        m_iHasApiObject = CreateApiObject() ? 1 : 0;
    m_bLocked = false;
}

qCUInt2 qCRenderTarget::ScaleSize(const qCUInt2& size, f32 factor, bool roundUp)
{
    u32 width = size.m_uX, height = size.m_uY;
    // Adds enough before scaling to round a partial pixel up. At factor 0.5 extra is 1, so 101
    // becomes 102 and then 51 instead of 50. The test for a positive factor avoids dividing by
    // zero.
    if (roundUp && factor > 0.0f)
    {
        const u32 extra = u32(1.0f / factor - 1.0f);
        width += extra;
        height += extra;
    }
    if (factor != 1.0f)
    {
        width = u32(f32(width) * factor);
        height = u32(f32(height) * factor);
    }
    return qCUInt2(width, height);
}

bool qCRenderTarget::Resize(const qCUInt2& size, f32 factor, bool roundUp)
{
    const qCUInt2 scaled = ScaleSize(size, factor, roundUp);
    // False means the scaled size is the current one and nothing was touched; it does not signal a
    // failure.
    if (m_uWidth == scaled.m_uX && m_uHeight == scaled.m_uY)
        return false;
    BeginEdit();
    m_uWidth = scaled.m_uX;
    m_uHeight = scaled.m_uY;
    m_bSizeChanged = true;
    auto resize = [&](qCTexturePtr& texture) {
        // Slots that were never given a texture are empty and are passed over.
        if (!texture)
            return;
        texture->Lock();
        texture->SetSize(scaled);
        texture->Unlock();
    };
    for (qCTexturePtr& texture : m_aColorTextures)
        resize(texture);
    resize(m_pDepthTexture);
    EndEdit();
    return true;
}

bool qCRenderTarget::Restore()
{
    if (!CreateApiObject())
        return false;
    m_iHasApiObject = 1;
    m_bApiObjectReleased = false;
    return true;
}

bool qCRenderTarget::CreateApiObject()
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    // Having no render module counts as success, here and in ReleaseApiObject, so a target can be
    // used without one.
    return module ? module->CreateRenderTargetGpuObject(*this) : true;
}

bool qCRenderTarget::ReleaseApiObject()
{
    qIRenderModule* module = qIRenderModule::GetInstance();
    return module ? module->DestroyRenderTargetGpuObject(*this) : true;
}

// On success the texture is left locked, and the caller must unlock it. The slot is overwritten
// even when creation fails, which leaves it empty.
bool qCRenderTarget::MakeTexture(qCTexturePtr& slot, u32 kind, u32 format)
{
    qCTexturePtr texture = GetTextureLibrary().CreateDynamic();
    slot = texture;
    if (!texture)
        return false;
    texture->Lock();
    texture->SetTargetKind(kind);
    texture->DisableMips();
    texture->SetFormat(format);
    texture->SetWrap(1);
    texture->SetSize(qCUInt2(m_uWidth, m_uHeight));
    return true;
}

bool qCRenderTarget::CreateColorTexture(u32 format, u32 slot)
{
    // The slot is checked first, so an index out of range never reaches the array.
    if (slot >= kColorSlots || !MakeTexture(m_aColorTextures[slot], 1, format))
        return false;
    m_bHasColor = true;
    m_aColorTextures[slot]->Unlock();
    m_bTexturesChanged = true;
    // The result tells whether the texture got its GPU object. On false here the texture still
    // stays in its slot and m_bHasColor stays set.
    return m_aColorTextures[slot]->HasApiObject();
}

bool qCRenderTarget::CreateDepthTexture(u32 format)
{
    if (!MakeTexture(m_pDepthTexture, 2, format))
        return false;
    m_bHasDepth = true;
    m_pDepthTexture->Unlock();
    m_bTexturesChanged = true;
    return m_pDepthTexture->HasApiObject();
}
