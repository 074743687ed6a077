// Render targets: up to four colour textures and a depth texture drawn into together (one
// framebuffer in the back end), or a window's back buffer. Only dynamic targets exist; the render
// module's back end makes and deletes the framebuffer.
#pragma once

#include "render/Texture.h"
#include "resources/Library.h"

class qCRenderTarget : public qIResource
{
    Q_META_CLASS(qCRenderTarget, 42140684u)

public:
    static constexpr u32 kColorSlots = 4;

    qCRenderTarget() = default;
    ~qCRenderTarget() override;

    // With a framebuffer, it is made again; the locked flag is cleared in every case.
    void Unlock() override;
    // The edit brackets: EndEdit commits what changed (the back end's objects are made again).
    void BeginEdit() { Lock(); }
    void EndEdit() { Unlock(); }
    // size scaled: with roundUp (and a positive factor), trunc(1 / factor - 1) is added to both
    // sides first so that the result rounds up; a factor other than 1 then scales and truncates.
    static qCUInt2 ScaleSize(const qCUInt2& size, f32 factor, bool roundUp);
    // False when ScaleSize gives the current size; otherwise the target and its textures take it
    // (one edit) and true.
    bool Resize(const qCUInt2& size, f32 factor, bool roundUp);
    bool Restore() override;
    bool CreateApiObject() override;
    bool ReleaseApiObject() override;
    void MarkMissing() override {}
    void Reset() override {}

    // A new dynamic texture in colour slot slot (the old one released), sized to the target,
    // clamped, without mips; answers the texture's upload.
    bool CreateColorTexture(u32 format, u32 slot);
    bool CreateDepthTexture(u32 format);

    bool m_bUsesFramebuffer = false;
    bool m_bHasColor = false;
    bool m_bHasDepth = false;
    bool m_bIsBackBuffer = false;
    // Set by Resize and by a new texture; left for the back end, which reads what changed.
    bool m_bSizeChanged = false;
    bool m_bTexturesChanged = false;
    // Written by the back end; 0 = none.
    u32 m_uFramebufferId = 0;
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    qCTexturePtr m_aColorTextures[kColorSlots];
    qCTexturePtr m_pDepthTexture;

private:
    bool MakeTexture(qCTexturePtr& slot, u32 kind, u32 format);
};

using qCRenderTargetPtr = qCTResourcePtr<qCRenderTarget>;

qCTLibrary<qCRenderTarget>& GetRenderTargetLibrary();
// A new unnamed target.
qCRenderTargetPtr CreateDynamicRenderTarget();
