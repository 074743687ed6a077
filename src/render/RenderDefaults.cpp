#include "render/RenderDefaults.h"

#include "render/RenderModule.h"

#include <cstring>

namespace
{
qCFont* gPublishedSystemFont = nullptr;
} // namespace

qCFont* GetRenderSystemFont()
{
    return gPublishedSystemFont;
}

qCTexturePtr CreateColorTexture(u32 value)
{
    qCTexturePtr texture;
    const u32 flags = qCRenderDefaults::kColorTextureLoadFlags;
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, texture);
    if (!texture)
        return texture;
    texture->Lock();
    texture->SetSize(qCUInt2(1, 1));
    u8* pixels = texture->GetPixelsForWrite(u64(texture->GetPixelCount()) * 4, 16);
    const u8 bytes[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    if (pixels)
        std::memcpy(pixels, bytes, sizeof(bytes));
    texture->MarkDirty(TextureDirty_Pixels);
    texture->Unlock();
    return texture;
}

void qCRenderDefaults::Create()
{
    const qCResourceRef& system = GetSystemFontRef();
    GetFontLibrary().GetResource(qCResourceRef(system.GetFolder(), system.GetName()), nullptr, m_pSystemFont);
    gPublishedSystemFont = m_pSystemFont.Get();
    GetTextureLibrary().GetResource(qCResourceRef::GetDefaultResourcePath(), nullptr, m_pDefaultTexture);
    for (u32 i = 0; i < ColorTextureCount; ++i)
        m_apColorTextures[i] = CreateColorTexture(kColorValues[i]);
}

void qCRenderDefaults::Release()
{
    if (gPublishedSystemFont == m_pSystemFont.Get())
        gPublishedSystemFont = nullptr;
    m_pSystemFont.Release();
    m_pDefaultTexture.Release();
    for (qCTexturePtr& texture : m_apColorTextures)
        texture.Release();
}

// ---- standard parameters

namespace
{
template <class TKind, class TValue>
TKind* AddZeroed(TKind* param, const TValue& zero)
{
    param->m_tValue = zero;
    return param;
}

const qCMatrix4& ZeroMatrix()
{
    static const qCMatrix4 zero = [] {
        qCMatrix4 m;
        std::memset(&m.m_af[0][0], 0, sizeof(m.m_af));
        return m;
    }();
    return zero;
}
} // namespace

qCStandardShaderParams::qCStandardShaderParams()
{
    const qCMatrix4& zero = ZeroMatrix();
    m_pWorld = AddZeroed(m_oTransformSet.AddMatrix4Param(qCHashId("world"_qs)), zero);
    m_pNormalWorld = AddZeroed(m_oTransformSet.AddMatrix4Param(qCHashId("normalWorld"_qs)), zero);
    m_pModelViewProj = AddZeroed(m_oTransformSet.AddMatrix4Param(qCHashId("modelViewProj"_qs)), zero);
    m_pViewProj = AddZeroed(m_oTransformSet.AddMatrix4Param(qCHashId("viewProj"_qs)), zero);
    m_pGsViewProj = AddZeroed(m_oGeometrySet.AddMatrix4Param(qCHashId("GsViewProj"_qs)), zero);
    m_pGsViewPos = AddZeroed(m_oGeometrySet.AddVec3Param(qCHashId("GsViewPos"_qs)), qCVec3(0.0f, 0.0f, 0.0f));
    m_pViewPos = AddZeroed(m_oViewSet.AddVec3Param(qCHashId("viewPos"_qs)), qCVec3(0.0f, 0.0f, 0.0f));
    m_pFogNearInvRange =
        AddZeroed(m_oViewSet.AddVec2Param(qCHashId("f2FogNearInvRange"_qs)), qCVec2(0.0f, 0.0f));
    m_pFogColor = AddZeroed(m_oViewSet.AddVec4Param(qCHashId("f4FogColor"_qs)), qCVec4(0.0f, 0.0f, 0.0f, 0.0f));
    for (qCShaderParamSet* set : {&m_oTransformSet, &m_oViewSet, &m_oGeometrySet, &m_oLightSet})
        set->m_bSorted = false;
}

void qCStandardShaderParams::SetTransform(const qCMatrix4& world, const qCMatrix4& viewProj)
{
    m_pWorld->SetValue(world);
    qCMatrix4 product;
    product.SetProduct(viewProj, world);
    m_pModelViewProj->SetValue(product);
    m_pViewProj->SetValue(viewProj);
    qCMatrix4 normal;
    normal.SetNormalMatrix(world);
    m_pNormalWorld->SetValue(normal);
}

void qCStandardShaderParams::SetFog(bool fog, f32 nearDistance, f32 farDistance, const qCVec4& colour)
{
    if (!fog)
    {
        m_pFogNearInvRange->SetSet(false);
        m_pFogColor->SetSet(false);
        return;
    }
    // A fog without depth range has no gradient rather than an infinite one.
    const f32 range = farDistance - nearDistance;
    m_pFogNearInvRange->SetValue(qCVec2(nearDistance, range != 0.0f ? 1.0f / range : 0.0f));
    m_pFogColor->SetValue(colour);
}

void qCStandardShaderParams::SetGeometryShaderView(const qCVec3& viewPosition, const qCMatrix4& viewProj)
{
    m_pGsViewPos->SetValue(viewPosition);
    m_pGsViewProj->SetValue(viewProj);
}

void qCStandardShaderParams::SetViewPosition(const qCVec3& viewPosition)
{
    m_pViewPos->SetValue(viewPosition);
}

// ---- the module's part

void qIRenderModule::CreateDefaultResources()
{
    if (m_pDefaults)
        return;
    m_pDefaults = new qCRenderDefaults;
    m_pDefaults->Create();
    qCShaderParamSetEx& global = GetGlobalShaderParams();
    qCFloatShaderParam* time = global.AddFloatParam(qCHashId("time"_qs));
    time->m_tValue = 0.0f;
    m_pDefaults->m_pTimeParam = time;
    m_pTimeParam = time;
}

void qIRenderModule::ReleaseDefaultResources()
{
    if (!m_pDefaults)
        return;
    qCRenderDefaults* defaults = m_pDefaults;
    m_pDefaults = nullptr;
    defaults->Release();
    qCShaderParamSetEx& global = GetGlobalShaderParams();
    if (qIShaderParam* time = defaults->m_pTimeParam)
    {
        if (global.m_vParams.Remove(time))
            global.m_bSorted = false;
        if (m_pTimeParam == time)
            m_pTimeParam = nullptr;
        delete time;
    }
    global.Clear();
    global.ClearBlocs();
    delete defaults;
}

const qCTResourcePtr<qCFont>& qIRenderModule::GetSystemFont(const qCTResourcePtr<qCFont>& font) const
{
    static const qCFontPtr kNone;
    if (font)
        return font;
    return m_pDefaults ? m_pDefaults->m_pSystemFont : kNone;
}

const qCTResourcePtr<qCTexture>& qIRenderModule::GetWhiteTexture() const
{
    static const qCTexturePtr kNone;
    return m_pDefaults ? m_pDefaults->m_apColorTextures[qCRenderDefaults::White] : kNone;
}

const qCTResourcePtr<qCTexture>& qIRenderModule::GetUsableTexture(const qCTResourcePtr<qCTexture>& texture) const
{
    if (texture && texture->IsLoaded() && texture->m_iHasApiObject == 1)
        return texture;
    return GetWhiteTexture();
}

qI3dRenderModule::~qI3dRenderModule()
{
    delete m_pStandardParams;
}

void qI3dRenderModule::Start()
{
    qIRenderModule::Start();
    if (!m_pStandardParams)
        m_pStandardParams = new qCStandardShaderParams;
}

void qI3dRenderModule::Stop()
{
    qIRenderModule::Stop();
    delete m_pStandardParams;
    m_pStandardParams = nullptr;
}
