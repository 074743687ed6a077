/*
 * Makes the font, textures, materials and quads that drawing falls back on, keeps them in one
 * qCRenderDefaults object owned by the render module, and draws quads with them.
 * CreateDefaultResources fills that object and registers the global time parameter; the
 * full-screen quad comes last because its draw item uses the white material. Release has two
 * stages: ReleaseDefaultsBeforeOwnedObjects drops all but the full-screen quad, and
 * ReleaseDefaultResources drops the quad and the object itself. The standard parameters live apart
 * from this, in four sets that the 3D module creates after the base module starts and deletes
 * before it stops.
 */
#include "render/RenderDefaults.h"

#include "kernel/system/Log.h"
#include "partitioning/TriangleMesh.h"
#include "render/2dQuad.h"
#include "render/ImRenderModule.h"
#include "resources/ResourceDatabase.h"
#include "render/MaterialOverride.h"
#include "render/RenderModule.h"
#include "render/RenderState.h"
#include "render/ShaderVariant.h"
#include "render/shadergraph/ShaderVariantKey.h"

#include <cstring>
#include <utility>

namespace
{
// A plain pointer that holds no reference: m_pSystemFont keeps the font alive, so Release must
// clear this before it lets that reference go.
qCFont* gPublishedSystemFont = nullptr;
} // namespace

qCFont* GetRenderSystemFont()
{
    return gPublishedSystemFont;
}

// Returns a null pointer when the library gives no texture. The shifts fix the byte order whatever
// the machine: 0xFF0000FF is written as FF, 00, 00, FF, which is opaque red.
qCTexturePtr CreateColorTexture(u32 value)
{
    qCTexturePtr texture;
    const u32 flags = qCRenderDefaults::kColorTextureLoadFlags;
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, texture);
    if (!texture)
        return texture;
    texture->Lock();
    texture->SetSize(qCUInt2(1, 1));
    // The size must be set before this line, because the byte count comes from it: one pixel times
    // 4 bytes.
    u8* pixels = texture->GetPixelsForWrite(u64(texture->GetPixelCount()) * 4, 16);
    const u8 bytes[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    if (pixels)
        std::memcpy(pixels, bytes, sizeof(bytes));
    texture->MarkDirty(TextureDirty_Pixels);
    texture->UpdateKnownOpaque();
    texture->Unlock();
    return texture;
}

// A null colour sets the shader and adds no parameter. A null material is returned as it is, so
// callers have to expect one.
qCMaterialPtr CreateEmissiveMaterial(const qCVec4* colour)
{
    qCMaterialPtr material = CreateDynamicMaterial();
    if (!material)
        return material;
    material->Lock();
    material->SetShader("u_EmissiveColor"_qs);
    material->Unlock();
    if (colour)
    {
        // The program reads both names and multiplies them: the emissive one is set white, so that
        // a material drawn before with the same program leaves nothing behind.
        static const qCVec4 kWhite(1.0f, 1.0f, 1.0f, 1.0f);
        for (const auto& [name, value] : {std::pair{"u_color"_qs, colour}, std::pair{"u_EmissiveColor"_qs, &kWhite}})
        {
            const qCHashId id(name);
            // The cast gives null both when the parameter is missing and when one of another type
            // has this id; in either case a new four-component parameter is added.
            auto* param = dynamic_cast<qCVec4ShaderParam*>(material->m_oParams.FindParam(id));
            if (!param)
                param = material->m_oParams.AddVec4Param(id);
            param->SetValue(*value);
        }
    }
    return material;
}

// The two triangles share the edge between corners 1 and 3 and wind the same way when the corners
// are given in order around the quad. For corners (-1,-1), (1,-1), (1,1), (-1,1) both run
// counter-clockwise with y up.
qCMeshBufferPtr CreateQuadMeshBuffer(const qCVec3 (&positions)[4], const qCVec2 (&texCoords)[4], const qCColor& colour)
{
    qCMeshBufferPtr buffer;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, buffer);
    if (!buffer)
        return buffer;
    buffer->Lock();
    buffer->Invalidate();
    qSTriangleMesh* mesh = buffer->m_oMeshSet.GetFirstMesh();
    // Emptied first so that the mesh ends with exactly four vertices, the count DrawTexturedQuad
    // checks before it writes into a buffer.
    mesh->m_vVertices.Clear();
    mesh->m_vTriangles.Clear();
    for (u32 i = 0; i < 4; ++i)
    {
        qSVertex vertex;
        vertex.m_v3Position = positions[i];
        vertex.m_v3Normal = qCVec3(0.0f, 0.0f, 1.0f);
        vertex.m_v2TexCoord = texCoords[i];
        vertex.m_cColor = colour;
        mesh->m_vVertices.Append(vertex);
    }
    mesh->m_vTriangles.Append(qSTriangle{{0, 1, 3}});
    mesh->m_vTriangles.Append(qSTriangle{{1, 2, 3}});
    buffer->Unlock();
    return buffer;
}

namespace
{
// Materials of optional passes: a root without them leaves the slot empty instead of logging a
// missing file at every start.
void GetOptionalMaterial(const qCTString<>& folder, const qCTString<>& file, qCMaterialPtr& slot)
{
    if (FindEntryForReference(folder, file))
        GetMaterial(qCResourceRef(folder, file), slot);
    else
        qLogInfo("Render defaults: %s\\%s is not in the resources", folder.CStr(), file.CStr());
}
// The module's own buffers give their GPU objects back while the module that made them exists.
void ReleaseOwnMeshBuffer(qCMeshBufferPtr& buffer)
{
    // The GPU object is given back just when this is the last reference, since another holder may
    // still draw with it. The flag drops only if the release succeeded; our own reference goes in
    // either case.
    if (buffer && buffer->m_iHasApiObject == 1 && buffer->GetReferenceCount() == 1 && buffer->ReleaseApiObject())
        buffer->m_iHasApiObject = 0;
    buffer.Release();
}
} // namespace

void qCRenderDefaults::Create()
{
    const qCResourceRef& system = GetSystemFontRef();
    GetFontLibrary().GetResource(qCResourceRef(system.GetFolder(), system.GetName()), nullptr, m_pSystemFont);
    // Published for GetRenderSystemFont, which has no module at hand to ask.
    gPublishedSystemFont = m_pSystemFont.Get();
    // Text styles without a font of their own measure and draw with it.
    qCImRenderModule::SetDefaultFont(m_pSystemFont.Get());
    GetTextureLibrary().GetResource(qCResourceRef::GetDefaultResourcePath(), nullptr, m_pDefaultTexture);
    for (u32 i = 0; i < ColorTextureCount; ++i)
        m_apColorTextures[i] = CreateColorTexture(kColorValues[i]);
    m_pEmissiveMaterial = CreateEmissiveMaterial(nullptr);
    // Indexed by EColorMaterial, so the order must follow that enum: entry 0 is the white used by
    // the full-screen quad and entry 3 is red.
    static const qCVec4 kColors[ColorMaterialCount] = {qCVec4(1.0f, 1.0f, 1.0f, 1.0f), qCVec4(0.0f, 0.0f, 0.0f, 1.0f),
                                                       qCVec4(1.0f, 1.0f, 1.0f, 1.0f), qCVec4(1.0f, 0.0f, 0.0f, 1.0f)};
    for (u32 i = 0; i < ColorMaterialCount; ++i)
        m_apColorMaterials[i] = CreateEmissiveMaterial(&kColors[i]);
    GetOptionalMaterial("samples"_qs, "Materials\\default_wireframe.mat.ot"_qs, m_pWireframeMaterial);
    GetOptionalMaterial("shaders"_qs, "HeatMap\\Mat_HeatAccumulator.mat.ot"_qs, m_pHeatMapMaterial);
    m_pBlankMaterial = CreateDynamicMaterial();
}

// The geometry is a placeholder with all corners at the origin. DrawTexturedQuad later overwrites
// positions, texture coordinates and colours, but relies on the triangles and normals made here.
void qCRenderDefaults::CreateQuadMeshBuffers()
{
    static const qCVec3 kOrigin[4] = {};
    static const qCVec2 kTexCoords[4] = {qCVec2(0.0f, 0.0f), qCVec2(0.0f, 1.0f), qCVec2(1.0f, 1.0f), qCVec2(1.0f, 0.0f)};
    for (qCMeshBufferPtr& buffer : m_apQuadMeshBuffers)
        buffer = CreateQuadMeshBuffer(kOrigin, kTexCoords, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
}

void qCRenderDefaults::ReleaseFullScreenQuad()
{
    // The item points at the buffer, so it is emptied before the buffer's reference is given up.
    m_oFullScreenQuadItem = qSDrawItem();
    ReleaseOwnMeshBuffer(m_pFullScreenQuad);
}

// May run more than once, as teardown calls it and the destructor calls it again; the second pass
// finds empty pointers and changes nothing.
void qCRenderDefaults::Release()
{
    // Compared before clearing, so that a font published by another set of defaults stays in
    // place. Both comparisons need m_pSystemFont and must come before its release.
    if (gPublishedSystemFont == m_pSystemFont.Get())
        gPublishedSystemFont = nullptr;
    if (qCImRenderModule::PickFont(nullptr) == m_pSystemFont.Get())
        qCImRenderModule::SetDefaultFont(nullptr);
    m_pSystemFont.Release();
    m_pDefaultTexture.Release();
    for (qCTexturePtr& texture : m_apColorTextures)
        texture.Release();
    for (qCMaterialPtr& material : m_apColorMaterials)
        material.Release();
    m_pWireframeMaterial.Release();
    m_pHeatMapMaterial.Release();
    m_pEmissiveMaterial.Release();
    m_pBlankMaterial.Release();
    for (qCMeshBufferPtr& buffer : m_apQuadMeshBuffers)
        ReleaseOwnMeshBuffer(buffer);
}

// ---- standard parameters

namespace
{
// Writes the value field directly instead of through SetValue, so giving a start value does not go
// the way of a real change. Returning the parameter lets the caller add, zero and store it in one
// expression.
template <class TKind, class TValue>
TKind* AddZeroed(TKind* param, const TValue& zero)
{
    param->m_tValue = zero;
    return param;
}

// Built once, on first use. The bytes are cleared explicitly, so the result does not depend on
// what the matrix constructor leaves in the elements.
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

// The sets own the parameters; the member pointers are shortcuts into them and stay valid as long
// as the sets keep their entries. The light set starts without parameters.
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
    // The parameters were just added in plain code order, so no set may claim to be sorted.
    for (qCShaderParamSet* set : {&m_oTransformSet, &m_oViewSet, &m_oGeometrySet, &m_oLightSet})
        set->m_bSorted = false;
}

void qCStandardShaderParams::SetTransform(const qCMatrix4& world, const qCMatrix4& viewProj)
{
    m_pWorld->SetValue(world);
    qCMatrix4 product;
    // The order of the factors matters: a vertex goes through world first and viewProj second.
    product.SetProduct(viewProj, world);
    m_pModelViewProj->SetValue(product);
    m_pViewProj->SetValue(viewProj);
    qCMatrix4 normal;
    // Normals need their own matrix because an uneven scale would tilt them. For a world that
    // doubles x alone, this one halves x, which keeps normals perpendicular to the surface.
    normal.SetNormalMatrix(world);
    m_pNormalWorld->SetValue(normal);
}

// Storing the inverse range spares a division later. Near 10 and far 60 give (10, 0.02); near and
// far both 10 give (10, 0).
void qCStandardShaderParams::SetFog(bool fog, f32 nearDistance, f32 farDistance, const qCVec4& colour)
{
    if (!fog)
    {
        // Only the flags change here: the last distances and colour stay stored in the parameters.
        m_pFogNearInvRange->SetSet(false);
        m_pFogColor->SetSet(false);
        return;
    }
    // A fog without depth range has no gradient rather than an infinite one.
    const f32 range = farDistance - nearDistance;
    m_pFogNearInvRange->SetValue(qCVec2(nearDistance, range != 0.0f ? 1.0f / range : 0.0f));
    m_pFogColor->SetValue(colour);
}

// Fills the geometry set alone. SetTransform writes its viewProj to a different set, so a draw
// that uses both sets needs both calls.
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
    // A second call keeps the existing defaults, so pointers handed out earlier remain valid.
    if (m_pDefaults)
        return;
    m_pDefaults = new qCRenderDefaults;
    m_pDefaults->Create();
    qCShaderParamSetEx& global = GetGlobalShaderParams();
    qCFloatShaderParam* time = global.AddFloatParam(qCHashId("time"_qs));
    time->m_tValue = 0.0f;
    // The pointer is kept twice: the module's copy lets Execute update the time, and this one lets
    // the release code find the parameter and delete it. Both must be cleared together.
    m_pDefaults->m_pTimeParam = time;
    m_pTimeParam = time;
    global.m_bSorted = false;
    m_pDefaults->CreateQuadMeshBuffers();
    CreateFullScreenQuad();
}

void qIRenderModule::CreateFullScreenQuad()
{
    if (!m_pDefaults)
        return;
    // The corners span -1 to 1 on both axes, and texture coordinate (0,0) lies at (-1,-1), so v
    // grows in the direction of y.
    static const qCVec3 kCorners[4] = {qCVec3(-1.0f, -1.0f, 0.0f), qCVec3(1.0f, -1.0f, 0.0f), qCVec3(1.0f, 1.0f, 0.0f),
                                       qCVec3(-1.0f, 1.0f, 0.0f)};
    static const qCVec2 kTexCoords[4] = {qCVec2(0.0f, 0.0f), qCVec2(1.0f, 0.0f), qCVec2(1.0f, 1.0f), qCVec2(0.0f, 1.0f)};
    m_pDefaults->m_pFullScreenQuad = CreateQuadMeshBuffer(kCorners, kTexCoords, qSVertex().m_cColor);
    qSDrawItem& item = m_pDefaults->m_oFullScreenQuadItem;
    item = qSDrawItem();
    item.m_pMeshBuffer = m_pDefaults->m_pFullScreenQuad.Get();
    item.m_pMaterial = m_pDefaults->m_apColorMaterials[qCRenderDefaults::MaterialWhite].Get();
}

void qIRenderModule::DrawFullScreenQuad()
{
    if (!m_pDefaults || !m_pDefaults->m_pFullScreenQuad)
        return;
    // Works on a copy because Draw may write a GPU object into the item. The stored item stays
    // unchanged for the next call.
    qSDrawItem item = m_pDefaults->m_oFullScreenQuadItem;
    Draw(item);
    QueueDrawnGpuObject(item);
}

// Moves the object from the item to the release queue, and clears the item so that it cannot be
// queued twice. A null object, or one of another type, gives a null cast and is not queued.
void qIRenderModule::QueueDrawnGpuObject(qSDrawItem& item)
{
    qIResourceApiObject* object = item.m_pGpuObject;
    item.m_pGpuObject = nullptr;
    if (auto* transient = dynamic_cast<qIResourceGpuObject*>(object))
        QueueTransientGpuObject(transient);
}

// Applies the material's parameters, then the global ones, then those of the current pipeline if
// there is one. The order decides which set writes last when two share a name. Without a variant
// nothing is applied.
void qIRenderModule::ApplyMaterialPass(qCMaterial& material, qSDrawContext& context)
{
    qCShaderVariant* variant = context.m_pVariant;
    if (!variant)
        return;
    if (!material.m_oParams.IsEmpty())
        ApplyShaderParams(*variant, material.m_oParams, qSShaderParamsOptions{3, true});
    GetGlobalShaderParams().ApplyTo(*variant);
    if (qCShaderParamSetEx* pipelineParams = GetCurrentParamSet())
        pipelineParams->ApplyTo(*variant);
}

u64 GetTexturedQuadVariantKey()
{
    u64 key = 0;
    // The mask keeps the lowest three bits, so a quality of 9 would be stored as 1. Fields not set
    // here stay zero.
    qShaderVariantKey::SetField(key, ShaderVariantField_ShadowQuality, GetEngineShadowQuality() & 7u);
    qShaderVariantKey::SetField(key, ShaderVariantField_NoVertexTransform, 1);
    qShaderVariantKey::SetField(key, ShaderVariantField_LightCount, 6);
    return key;
}

// Rewrites the quad buffer of the current frame parity, binds the shader variant, applies
// parameters and state, then draws. BeginFrame flips the parity, so successive frames alternate
// between the two buffers. The buffer is filled before the shader is looked up, so an early return
// further down leaves it changed but undrawn.
void qIRenderModule::DrawTexturedQuad(const qCTResourcePtr<qCTexture>& texture, const qS2dSimpleQuad& quad,
                                      qCMaterial* material)
{
    if (!m_pDefaults || !material)
        return;
    // The buffer the previous frame drew from is left alone.
    qCMeshBufferPtr buffer = m_pDefaults->m_apQuadMeshBuffers[GetRenderFrameCounters().m_uParity & 1u];
    if (!buffer)
        return;
    buffer->Lock();
    buffer->Invalidate();
    qSTriangleMesh* mesh = buffer->m_oMeshSet.GetFirstMesh();
    // The loop below writes vertices 0 to 3 in place, so a mesh with another count is left alone.
    // The lock has to be given back on this path too.
    if (mesh->m_vVertices.GetCount() != 4)
        return buffer->Unlock();
    const f32 x0 = quad.m_vPosition0.m_fX, y0 = quad.m_vPosition0.m_fY;
    const f32 x1 = quad.m_vPosition1.m_fX, y1 = quad.m_vPosition1.m_fY;
    // Two opposite corners become four, going around the rectangle: (10,20) and (110,70) give
    // (10,20), (110,20), (110,70), (10,70). The quad's texture coordinates must be in the same
    // order.
    const f32 x[4] = {x0, x1, x1, x0};
    const f32 y[4] = {y0, y0, y1, y1};
    for (u32 i = 0; i < 4; ++i)
    {
        qSVertex& vertex = mesh->m_vVertices[i];
        vertex.m_v3Position = qCVec3(x[i], y[i], 0.0f);
        vertex.m_v2TexCoord = quad.m_avTexCoords[i];
        vertex.m_cColor = quad.m_cColor;
    }
    buffer->Unlock();

    // Carries the texture for this one draw, so the shared material is not modified. The item
    // points at this local, which makes the item valid only until the method returns.
    qCMaterialOverride override;
    override.m_pMaterial = material;
    override.m_oPxParams.FindOrAddTextureParam(qCHashId("u_diffuse"_qs))->SetValue(texture);
    qSDrawItem item;
    item.m_pMeshBuffer = buffer.Get();
    item.m_pMaterial = material;
    item.m_pOverride = &override;

    qCShader* shader = material->UiGetShader();
    if (!shader)
        return;
    const u64 key = GetTexturedQuadVariantKey();
    const qCShaderVariantPtr* slot = shader->GetVariant(key, nullptr);
    // The slot may be missing, empty, or hold a variant without a GPU object. Returning here comes
    // before the program is bound, so there is nothing to unbind.
    if (!slot || !*slot || !(*slot)->GetGpuObject())
        return;
    qCShaderVariant& variant = *slot->Get();
    BindShaderProgram(variant);
    qSDrawContext context;
    context.m_bProgramBound = true;
    context.m_pVariant = &variant;
    context.m_uVariantKey = key;
    ApplyMaterialPass(*material, context);

    qSBlendDescription blend;
    blend.m_aSlots[0].m_iBlendMode = 1;
    qSRenderState state;
    // With depth test and depth writes off, quads cover one another in the order they are drawn
    // and leave the stored depth as it was.
    state.m_iDepthTest = 0;
    state.m_bDepthWrite = false;
    state.m_uBlendState = qCBlendStateTable::RegisterBlendState(blend);
    ApplyRenderState(state);

    if (!material->m_oParams.IsEmpty())
        ApplyShaderParams(variant, material->m_oParams, qSShaderParamsOptions{3, true});
    GetGlobalShaderParams().ApplyTo(variant);
    if (qCShaderParamSetEx* pipelineParams = GetCurrentParamSet())
        pipelineParams->ApplyTo(variant);
    // Applied after the other sets so that the caller's texture wins over a "u_diffuse" the
    // material brings itself.
    if (!override.m_oPxParams.IsEmpty())
        ApplyShaderParams(variant, override.m_oPxParams, qSShaderParamsOptions{0, true});

    Draw(item);
    QueueDrawnGpuObject(item);
    UnbindShaderProgram();
}

// Keeps m_pDefaults and its full-screen quad. Teardown reaches this more than once; later calls
// find the time parameter already null and skip its deletion.
void qIRenderModule::ReleaseDefaultsBeforeOwnedObjects()
{
    if (!m_pDefaults)
        return;
    qCRenderDefaults* defaults = m_pDefaults;
    defaults->Release();
    qCShaderParamSetEx& global = GetGlobalShaderParams();
    if (qIShaderParam* time = defaults->m_pTimeParam)
    {
        // Taken out of the set before it is deleted, so that the Clear below no longer meets a
        // dead pointer.
        if (global.m_vParams.Remove(time))
            global.m_bSorted = false;
        // Execute tests this pointer before writing the time, so it must not outlive the
        // parameter.
        if (m_pTimeParam == time)
            m_pTimeParam = nullptr;
        defaults->m_pTimeParam = nullptr;
        delete time;
    }
    global.Clear();
    global.ClearBlocs();
}

// The full-screen quad outlives the owned objects, which may still draw with it.
void qIRenderModule::ReleaseDefaultResources()
{
    ReleaseDefaultsBeforeOwnedObjects();
    if (!m_pDefaults)
        return;
    qCRenderDefaults* defaults = m_pDefaults;
    // Cleared before the deletion, so that getters and draw calls made during it see no defaults
    // and take their fallback paths.
    m_pDefaults = nullptr;
    // Has to be called explicitly: the destructor runs Release, which leaves the full-screen quad
    // alone.
    defaults->ReleaseFullScreenQuad();
    delete defaults;
}

// Returns a reference, possibly to the argument itself, so the argument must live as long as the
// result is used. Without defaults the result refers to a static empty pointer.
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

// A texture counts as usable when it is set, loaded and has its GPU object; otherwise the white
// one stands in, which leaves a colour multiplied by it unchanged. The result may refer to the
// argument, so do not pass a temporary.
const qCTResourcePtr<qCTexture>& qIRenderModule::GetUsableTexture(const qCTResourcePtr<qCTexture>& texture) const
{
    if (texture && texture->IsLoaded() && texture->m_iHasApiObject == 1)
        return texture;
    return GetWhiteTexture();
}

qI3dRenderModule::~qI3dRenderModule()
{
    // Covers a module destroyed without Stop; after Stop the pointer is null and the deletion does
    // nothing.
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
    // Reverse order of Start: the derived part goes before the base module. Nulling the pointer
    // lets a later Start create the parameters anew.
    delete m_pStandardParams;
    m_pStandardParams = nullptr;
    qIRenderModule::Stop();
}
