/*
 * Builds a mesh from a text, a colour and a size taken from value pickers and hangs it under the
 * component's node. BindPersistentData hooks the change callbacks, copies the current values and
 * builds; a later change stores the new value and drops the mesh, and PostUpdate builds it again,
 * so several changes between two updates cost one build. _Build and _Release handle the buffer,
 * mesh, geometry and material as one set. With m_bFaceCamera the build also turns the node to the
 * camera, and PostUpdate keeps that rotation.
 */
#include "entity/graphics/EntityCpnt3dText.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_framework/Game.h"
#include "kernel/hashing/HashId.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "partitioning/TriangleMesh.h"
#include "render/Camera.h"
#include "render/RenderModule.h"
#include "render/TextLayout.h"

namespace
{
void Fill3dTextSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("3D text"_qs);
    metaClass->SetVersion(qCEntityCpnt3dTextSettings::kVersionMajor, qCEntityCpnt3dTextSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}

// The main layer and its forward transparent pass.
constexpr i32 kMainLayerId = 0x140CD514;
constexpr i32 kForwardTransparentPassId = 0x140BEF78;
// Position, normal, texture coordinates, colour and triangles.
constexpr u32 kTextVertexFormat = 0x2F;

const qCHashId& DiffuseParamId()
{
    static const qCHashId s_Id("u_diffuse"_qs);
    return s_Id;
}

// Prefers the render module's system font and falls back to the system font reference. The result
// can be null, which _Build tests for.
const qCFont* DefaultFont()
{
    if (qIRenderModule::HasInstance())
    {
        const qCFontPtr none;
        if (const qCFont* font = qIRenderModule::GetInstance()->GetSystemFont(none).Get())
            return font;
    }
    return GetSystemFontRef().Get();
}

using ValueCallback = qCEntityCpntValuePickerRt::ChangeCallback;
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpnt3dTextSettings, qCEntityCpnt3dNodeSettings, MetaClassOption_NoCopy,
                      &Fill3dTextSettings)
Q_META_CLASS_REGISTER(qCEntityCpnt3dText, qCEntityCpnt3dNode, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpnt3dTextSettings::qCEntityCpnt3dTextSettings()
{
    m_oColor.m_oDefault.SetColor(qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    m_oColor.SetOwner(this);
    m_oSize.m_oDefault.SetFloat(1.0f);
    m_oSize.SetOwner(this);
    m_oText.m_oDefault.SetString("3d Text"_qs);
    m_oText.SetOwner(this);
}

bool qCEntityCpnt3dTextSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpnt3dNodeSettings::Serialize(s) || !s.SerializeObject(m_oText, "") ||
        !s.SerializeObject(m_oSize, "") || !s.SerializeObject(m_oColor, "") || !m_oFont.Serialize(s) ||
        !s.SerializeBool(m_bFaceCamera, ""))
        return false;
    // Data of minor 0 ends before the width limit, so the read stops there with success and
    // m_fMaxWidth stays as it was.
    return StoredMinor(s, *s_pMetaClass) < 1 || s.SerializeFloat(m_fMaxWidth, "");
}

const qIMetaClass* qCEntityCpnt3dTextSettings::GetCpntMetaClass() const
{
    return qCEntityCpnt3dText::s_pMetaClass;
}

void qCEntityCpnt3dTextSettings::LoadResources(qCEntitySettings* owner)
{
    // The node part's resources include every picker's default (a localised text loads its text).
    qCEntityCpnt3dNodeSettings::LoadResources(owner);
}

void qCEntityCpnt3dTextSettings::UnloadResources()
{
    m_oFont.Release();
    qCEntityCpnt3dNodeSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

// The graphic object is a member: it is detached before its node could delete it.
qCEntityCpnt3dText::qCEntityCpnt3dText() = default;

qCEntityCpnt3dText::~qCEntityCpnt3dText()
{
    _Release();
}

const qCEntityCpnt3dTextSettings* qCEntityCpnt3dText::GetTextSettings() const
{
    // The cast is unchecked, so the settings have to be of this component's class. Null stays
    // null, and callers test for it.
    return static_cast<const qCEntityCpnt3dTextSettings*>(m_pSettings);
}

void qCEntityCpnt3dText::Uninit()
{
    _Release();
    qCEntityCpnt3dNode::Uninit();
}

void qCEntityCpnt3dText::ResolveLinks()
{
    qCEntityCpnt3dNode::ResolveLinks();
    if (const qCEntityCpnt3dTextSettings* settings = GetTextSettings())
    {
        m_oTextRt.Bind(m_pEntity, settings->m_oText);
        m_oColorRt.Bind(m_pEntity, settings->m_oColor);
        m_oSizeRt.Bind(m_pEntity, settings->m_oSize);
    }
}

void qCEntityCpnt3dText::UnresolveLinks()
{
    m_oTextRt.Unbind();
    m_oColorRt.Unbind();
    m_oSizeRt.Unbind();
    qCEntityCpnt3dNode::UnresolveLinks();
}

void qCEntityCpnt3dText::BindPersistentData()
{
    qCEntityCpnt3dNode::BindPersistentData();
    using Self = qCEntityCpnt3dText;
    m_oTextRt.SetChangeCallback(ValueCallback::FromMember<&Self::_OnTextChanged>(this));
    m_oColorRt.SetChangeCallback(ValueCallback::FromMember<&Self::_OnColorChanged>(this));
    m_oSizeRt.SetChangeCallback(ValueCallback::FromMember<&Self::_OnSizeChanged>(this));
    m_sText = m_oTextRt.GetValue().GetText();
    m_cColor = m_oColorRt.GetValue().GetColor();
    m_fSize = m_oSizeRt.GetValue().GetFloat();
    // The first build uses the picked size as it is; _ApplyMaximumWidth then works out the limited
    // size and replaces the mesh that stands.
    _Build();
    _ApplyMaximumWidth();
}

void qCEntityCpnt3dText::UnbindPersistentData()
{
    // The callbacks go before the mesh, so a value change can no longer reach the component while
    // it is taken down.
    m_oTextRt.SetChangeCallback(ValueCallback());
    m_oColorRt.SetChangeCallback(ValueCallback());
    m_oSizeRt.SetChangeCallback(ValueCallback());
    _Release();
    qCEntityCpnt3dNode::UnbindPersistentData();
}

void qCEntityCpnt3dText::PostUpdate(const qSTime& time)
{
    qCEntityCpnt3dNode::PostUpdate(time);
    const qCEntityCpnt3dTextSettings* settings = GetTextSettings();
    if (settings && settings->m_bFaceCamera)
        _KeepOrientation();
    // Catches a mesh dropped by a changed value. A text that is empty or has no font stays
    // unbuilt, so this is tried again on the next update and _Build returns early.
    if (!IsBuilt())
    {
        _Release();
        _Build();
    }
}

void qCEntityCpnt3dText::_OnTextChanged(const qCEntityValueUnion& value)
{
    // A raw string gives its characters, a localised sentence its text or why there is none.
    m_sText = value.GetText();
    _Release();
}

// The colour is handed to the mesh builder and not to the material, so a new colour needs a new
// mesh.
void qCEntityCpnt3dText::_OnColorChanged(const qCEntityValueUnion& value)
{
    m_cColor = value.GetColor();
    _Release();
}

void qCEntityCpnt3dText::_OnSizeChanged(const qCEntityValueUnion& value)
{
    m_fSize = value.GetFloat();
    _Release();
}

const qCFont* qCEntityCpnt3dText::_ResolveFont() const
{
    const qCEntityCpnt3dTextSettings* settings = GetTextSettings();
    if (!settings || settings->m_oFont.IsEmpty())
        return DefaultFont();
    // Works on a copy, because the settings are const here and resolving acts on the reference
    // itself.
    qCFontRef ref = settings->m_oFont;
    if (!ref.Get())
        ref.Resolve();
    const qCFont* font = ref.Get();
    // The reference's copy holds a count: the library keeps fonts for the program's length.
    return font && !font->IsMissing() ? font : DefaultFont();
}

void qCEntityCpnt3dText::_ApplyMaximumWidth()
{
    const qCEntityCpnt3dTextSettings* settings = GetTextSettings();
    // Starts from the picked size and not from m_fSize, so a size once limited for a long text can
    // grow back for a shorter one.
    f32 size = m_oSizeRt.GetValue().GetFloat();
    if (settings && settings->m_fMaxWidth > 0.0f)
    {
        const qCFont* font = _ResolveFont();
        // The width at size 1 gives the largest size that fits. With a width of 8 and a limit of 4
        // the size is at most 0.5 * kUnitsPerSize; _Build divides by kUnitsPerSize again and draws
        // at 0.5, which makes the text 4 wide.
        const f32 width = font ? font->GetTextWidth(m_sText.CStr(), 1.0f) : 0.0f;
        // A text without width fits at any size.
        if (width > 0.0f)
            size = std::min(size, settings->m_fMaxWidth * kUnitsPerSize / width);
    }
    m_fSize = size;
    // The size is part of the built mesh, so a standing one is replaced; an unbuilt one is left to
    // PostUpdate.
    if (IsBuilt())
    {
        _Release();
        _Build();
    }
}

void qCEntityCpnt3dText::_Build()
{
    if (m_sText.IsEmpty())
        return;
    const qCFont* font = _ResolveFont();
    if (!font)
        return;
    const u32 bufferFlags = 5;
    const u32 flags = 1;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &bufferFlags, m_pMeshBuffer);
    GetMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pMesh);
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pGeometry);
    m_pMaterial = CreateDynamicMaterial();
    // One failure drops the others too, so no half-made set is attached or kept.
    if (!m_pMeshBuffer || !m_pMesh || !m_pGeometry || !m_pMaterial)
        return _Release();

    qCMaterial& material = *m_pMaterial;
    material.Lock();
    // This points into m_vPasses. A missing pass is appended before the fields below are written;
    // another append after that could move the passes and leave the pointer dangling.
    qSMaterialPass* entry = nullptr;
    for (qSMaterialPass& pass : material.m_vPasses)
        if (pass.m_iPassId == kMainLayerId)
            entry = &pass;
    if (!entry)
    {
        entry = material.m_vPasses.AppendDefault();
        entry->m_bEnabled = true;
        entry->m_iPassId = kMainLayerId;
    }
    entry->m_iValue = kForwardTransparentPassId;
    material.SetShader("u_DiffuseVxColor"_qs);
    // Glyph edges blend over what lies behind the text.
    material.m_eTransparency = MaterialTransparency_Blend;
    material.m_oParams.AddTextureParam(DiffuseParamId())->SetValue(font->GetPageTexture());
    material.Unlock();

    qCMeshBuffer& buffer = *m_pMeshBuffer;
    buffer.Lock();
    buffer.m_uChannelMask = kTextVertexFormat;
    qSTextDrawStyle style;
    style.m_cColor = m_cColor;
    // The same factor that _ApplyMaximumWidth multiplies by, so the two places have to change
    // together.
    style.m_fSize = m_fSize / kUnitsPerSize;
    qCFont::BuildTextMesh(*font, *buffer.m_oMeshSet.GetFirstMesh(), m_sText, style);
    buffer.Invalidate();
    buffer.Unlock();

    m_pMesh->Lock();
    // The buffer is filled before the mesh refers to it, and the mesh is complete before it joins
    // the geometry, so UpdateBounds works on the finished text.
    m_pMesh->m_pMeshBuffer = m_pMeshBuffer;
    m_pMesh->m_pMaterial = m_pMaterial;
    m_pMesh->Unlock();
    m_pGeometry->AddMesh(m_pMesh);
    m_pGeometry->UpdateBounds();

    const qCEntityCpnt3dTextSettings* settings = GetTextSettings();
    const qIGame* game = qIGame::GetInstance();
    if (settings && settings->m_bFaceCamera && game)
    {
        // The camera's axes with the node's own place: the text faces the camera. Taken in world
        // space, so that a turned entity does not turn the text away.
        qCMatrix4 camera;
        game->GetFirstViewCamera().GetWorldMatrix(camera);
        camera.SetTranslation(qCVec3(0.0f, 0.0f, 0.0f));
        qCMatrix4 parentInverse;
        if (const qI3dGraphNode* parent = GetNode().GetParent())
        {
            qCMatrix4 parentRotation = parent->GetWorldMatrix();
            qCVec3 lengths;
            // Scale and place are taken out, so the inverse undoes the parent's rotation alone:
            // under a parent turned by 90 degrees the local matrix turns back by 90 and the text
            // ends up with the camera's axes. If the inversion fails, a default matrix stands in.
            parentRotation.NormalizeAxes(lengths);
            parentRotation.SetTranslation(qCVec3(0.0f, 0.0f, 0.0f));
            if (!parentInverse.Invert(parentRotation))
                parentInverse = qCMatrix4();
        }
        qCMatrix4 m;
        m.SetProduct(parentInverse, camera);
        m.SetTranslation(GetNode().GetPosition());
        GetNode().SetLocalMatrix(m);
        // Kept for _KeepOrientation, which sets this local rotation again on later updates; the
        // camera is not read again until the next build.
        m_qFacing = GetNode().GetRotation();
    }
    m_oGraphic.SetOwner(this, GetMetaClass());
    GetNode().Attach3dObject(&m_oGraphic);
    m_oGraphic.SetGeometry(m_pGeometry);
}

// Takes down what _Build set up. The pointers are released even when nothing counts as built,
// which also clears the remains of a build that failed halfway. The geometry goes before the mesh,
// and the mesh before the buffer and material it refers to.
void qCEntityCpnt3dText::_Release()
{
    if (IsBuilt())
    {
        m_oGraphic.SetGeometry(qCGeometryPtr());
        if (qI3dGraphNode* node = m_oGraphic.GetNode())
            node->Detach3dObject(&m_oGraphic);
    }
    m_pGeometry.Release();
    m_pMesh.Release();
    m_pMeshBuffer.Release();
    m_pMaterial.Release();
}

void qCEntityCpnt3dText::_KeepOrientation()
{
    // The rotation the build gave, from its Euler angles, at the node's place with scale 1.
    qCVec3 angles;
    m_qFacing.GetEuler(angles);
    qCMatrix4 m;
    m.SetRotationEuler(angles);
    // The position is read from the node again, so a text that is moved stays where it was moved
    // to while its rotation is held.
    m.SetTranslation(GetNode().GetPosition());
    GetNode().SetLocalMatrix(m);
}

void qCEntityCpnt3dText::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    const qCEntityCpnt3dTextSettings* settings = GetTextSettings();
    if (!renderer || !settings || !m_pEntity || !(settings->m_fMaxWidth > 0.0f))
        return;
    if (!settings->m_bDebugDraw && !(params && params->m_abViewFlags[0]))
        return;
    // The width limit as a red line along the node's x axis (with its scale) from the text's
    // origin, both turned by the entity.
    const qCBasic3dGraphNode& node = GetNode();
    const qCQuaternion& turn = m_pEntity->GetRotation();
    const qCVec3 origin = m_pEntity->GetPosition() + turn.Rotate(node.GetPosition());
    const qCVec3 axis = node.GetRotation().Rotate(qCVec3(node.GetScale().m_fX, 0.0f, 0.0f));
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    renderer->DrawLine(origin, origin + turn.Rotate(axis * settings->m_fMaxWidth), draw);
}
