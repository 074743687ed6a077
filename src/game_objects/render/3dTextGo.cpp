/*
 * Builds a textured triangle mesh from a string, hangs it in the scene graph through a node and a
 * graphic object, and keeps it placed and sized. The component owns what is built and makes it
 * anew whenever a started text changes, while the game object decides scale and world matrix. The
 * order matters: the mesh gives the box, the scale must be set next, and only then can the node
 * matrix centre the text. Entering the scene runs that chain, and following the camera repeats the
 * last step each time the scheduler calls. Loading also converts scales and widths of older data
 * through the font's line height.
 */
#include "game_objects/render/3dTextGo.h"

#include "game_framework/CheckReport.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "partitioning/TriangleMesh.h"
#include "render/Camera.h"
#include "render/RenderModule.h"
#include "render/TextLayout.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCGoCpt3dText, qCGoComponent, MetaClassOption_NoCopy, &qCGoCpt3dText::_RegisterMembers)
Q_META_CLASS_REGISTER(qC3dTextGo, qCPosRotGo, MetaClassOption_NoCopy, &qC3dTextGo::_RegisterMembers)

// The text's node: its matrix is set whole by the component, under its parent's world transform.
class qC3dTextGraphNode : public qCMatrix3dGraphNode
{
public:
    // The component deletes its node itself.
    qC3dTextGraphNode() { SetHeldByOwner(true); }
    void SetMatrix(const qCMatrix4& m) { SetLocalMatrix(m); }
};

namespace
{
// The material pass family and the pass the text's own material is drawn in (transparent).
constexpr i32 kMainPassFamily = 336385300;
constexpr i32 kForwardTransparentPass = 336326520;
// The vertex channels the text mesh fills: position, colour, normal, texture coordinates and
// triangles.
constexpr u32 kTextChannels = 47;
// The Check methods below do their own work only when called with this pass.
constexpr u32 kDataPass = 0;

// A font that can measure and lay out text.
bool IsUsable(const qCFont* font)
{
    // A line height of 0 counts as no font, so callers fall through to the next choice.
    return font && font->GetLineHeight() > 0;
}

const qCFont* SystemFont()
{
    // The render module's font comes first; the global reference serves when there is no module or
    // it returns null.
    if (qIRenderModule::HasInstance())
    {
        const qCFontPtr none;
        if (const qCFont* font = qIRenderModule::GetInstance()->GetSystemFont(none).Get())
            return font;
    }
    return GetSystemFontRef().Get();
}
} // namespace

// Builds a right-handed basis from eye, target and up. With the eye at (0, 0, 5), the target at
// the origin and up (0, 1, 0), back is (0, 0, 1), right is (1, 0, 0) and up stays (0, 1, 0).
qCMatrix4 GetCameraWorldMatrix(const qCCamera& camera)
{
    qCVec3 back = camera.m_v3Eye - camera.m_v3Target;
    // An eye on its target gives no direction to normalise, so +Z is taken. The negated test also
    // catches NaN, which a plain "less than" would let through.
    if (!(back.Dot(back) > 1e-12f))
        back = qCVec3(0.0f, 0.0f, 1.0f);
    back.Normalize();
    qCVec3 right = camera.m_v3Up.Cross(back);
    if (!(right.Dot(right) > 1e-12f))
        right = qCVec3(1.0f, 0.0f, 0.0f);
    right.Normalize();
    // Both factors are unit length and perpendicular, so the product needs no normalising. It
    // replaces the camera's own up vector, which may lean towards the view direction.
    const qCVec3 up = back.Cross(right);
    qCMatrix4 m;
    m.SetAxesAndTranslation(right, up, back, camera.m_v3Eye);
    return m;
}

// ---------------------------------------------------------------------------------------------
// The component

void qCGoCpt3dText::_RegisterMembers(qIMetaClass* meta)
{
    // No member is reflected: the fields are reached only through Serialize.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
}

qCGoCpt3dText::~qCGoCpt3dText()
{
    // Covers deletion while still started: the node and the graphic object are raw pointers that
    // nothing else here deletes.
    Stop();
}

void qCGoCpt3dText::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    Start();
}

void qCGoCpt3dText::OnExitScene()
{
    // Runs before the base class leaves the scene, so the node is taken out of the graph first.
    Stop();
    qCGoComponent::OnExitScene();
}

qI3dGraphNode* qCGoCpt3dText::GetNode() const
{
    return m_pNode;
}

void qCGoCpt3dText::Start()
{
    m_bStarted = true;
    // The sentence is acquired before the build because Rebuild reads its text through GetText.
    m_oSentence.AcquireResource();
    Rebuild();
}

void qCGoCpt3dText::Stop()
{
    m_bStarted = false;
    // What was built goes before the font and material references it was built from.
    ReleaseBuilt();
    m_oFont.Release();
    m_oMaterial.Release();
    m_oSentence.ReleaseResource();
}

// Brings the component back to "nothing built" and can be called in any state, since each pointer
// is tested and cleared. The started flag, the font and material references and the last node
// matrix are kept, so a Rebuild can follow directly.
void qCGoCpt3dText::ReleaseBuilt()
{
    if (m_pGraphicObject)
    {
        // Detached before it is deleted, otherwise the node would keep a pointer to a dead object.
        if (qI3dGraphNode* node = m_pGraphicObject->GetNode())
            node->Detach3dObject(m_pGraphicObject);
        delete m_pGraphicObject;
        m_pGraphicObject = nullptr;
    }
    if (m_pNode)
    {
        if (qI3dGraphNode* parent = m_pNode->GetParent())
            parent->RemoveChild(m_pNode);
        delete m_pNode;
        m_pNode = nullptr;
    }
    m_pGeometry.Release();
    m_pMesh.Release();
    m_pMeshBuffer.Release();
    m_pBuiltMaterial.Release();
    // The empty box makes SetTransform skip the centring while there is no text.
    m_oBox = qCBox3::Empty;
}

qCTString<qChar> qCGoCpt3dText::GetText() const
{
    if (m_bForceLiteral || m_oSentence.m_iIndex == -1)
        return m_sText;
    return m_oSentence.GetText();
}

const qCFont* qCGoCpt3dText::GetUsedFont() const
{
    const qCFont* font = m_oFont.Get();
    if (IsUsable(font))
        return font;
    font = SystemFont();
    return IsUsable(font) ? font : nullptr;
}

const qCFont* qCGoCpt3dText::ResolveFontForConversion()
{
    // A font that is set but cannot be loaded gives null here, not the system font as in
    // GetUsedFont. Converting with another font's line height would give a wrong size, so the
    // callers then leave the stored value alone.
    if (!m_oFont.IsEmpty() && !m_oFont.Get())
        m_oFont.Resolve();
    if (!m_oFont.IsEmpty())
        return m_oFont.Get();
    return SystemFont();
}

// While a sentence index is set and m_bForceLiteral is false, the new string is stored but the
// sentence remains the text shown. After a rebuild the node still has the matrix centred for the
// old text, so the caller must place it again, as qC3dTextGo::SetText does through Fit.
void qCGoCpt3dText::SetText(const qCTStringRef<qChar>& text)
{
    m_sText = text;
    if (!m_bStarted)
        return;
    ReleaseBuilt();
    Rebuild();
}

void qCGoCpt3dText::SetVisible(bool visible)
{
    // Kept even when there is no node, because Rebuild applies it to the node it makes.
    m_bVisible = visible;
    if (m_bStarted && m_pNode)
        m_pNode->SetEnabled(visible);
}

void qCGoCpt3dText::SetTransform(const qCMatrix4& m)
{
    const f32 factor = m_fScale / 100.0f;
    qCMatrix4 node = m;
    // Only the three axis rows are scaled; scaling the translation row too would pull the text
    // towards the world origin.
    for (u32 r = 0; r < 3; ++r)
        node.SetRow(r, m.GetRow(r) * factor);
    if (m_oBox.IsValid())
    {
        const f32 width = m_oBox.m_v3Max.m_fX - m_oBox.m_v3Min.m_fX;
        const f32 height = m_oBox.m_v3Max.m_fY - m_oBox.m_v3Min.m_fY;
        // The shift uses the rows already scaled, and centres a text laid out from the origin to
        // the right and downwards. With an identity m, scale 50 and a box of 40 by 10, the text
        // moves 40 * 0.5 * 0.5 = 10 left and 10 * 0.5 * 0.5 = 2.5 up.
        node.Translate(node.GetRow(0) * (-width * 0.5f) + node.GetRow(1) * (height * 0.5f));
    }
    // The offset is added as it stands, neither scaled nor turned with the text.
    node.Translate(qCVec3(m_afOffset[0], m_afOffset[1], m_afOffset[2]));
    // Remembered without a node too, so that a later Rebuild can start from it.
    m_mNode = node;
    if (m_pNode)
        m_pNode->SetMatrix(node);
}

void qCGoCpt3dText::GetBounds(qCBox3& box, qCMatrix4& matrix) const
{
    if (!m_bStarted)
    {
        const qCGameObject* owner = GetOwnerGo();
        const qCVec3 position = owner ? owner->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
        const qCVec3 half(0.25f, 0.25f, 0.25f);
        box.m_v3Min = position - half;
        box.m_v3Max = position + half;
        matrix.SetIdentity();
        return;
    }
    // A started component with nothing built hands out the empty box.
    box = m_oBox;
    matrix = m_mNode;
}

// Expects that nothing is built: Start calls it first, and SetText calls ReleaseBuilt before it,
// because the node and graphic object pointers are overwritten without being deleted.
void qCGoCpt3dText::Rebuild()
{
    const qCTString<qChar> text = GetText();
    if (!m_oFont.IsEmpty() && !m_oFont.Get())
        m_oFont.Resolve();
    if (!m_oMaterial.IsEmpty() && !m_oMaterial.Get())
        m_oMaterial.Resolve();
    // An empty text is valid and builds nothing; the component still counts as started.
    if (text.IsEmpty())
        return;
    const qCFont* font = GetUsedFont();
    // Neither the chosen font nor the system font could be had: nothing to lay the text out with.
    if (!font)
    {
        qLogWarn("3d text \"%s\": no font to build it with", text.CStr());
        return;
    }

    const u32 bufferFlags = 5;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &bufferFlags, m_pMeshBuffer);
    const u32 flags = 1;
    GetMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pMesh);
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pGeometry);
    // All three or none: a partial set is released, so no node is ever made without its geometry.
    if (!m_pMeshBuffer || !m_pMesh || !m_pGeometry)
        return ReleaseBuilt();

    // A material chosen for the text is used unchanged. Only without one is a material made here,
    // with the font's page as its diffuse texture.
    qCMaterial* material = m_oMaterial.Get();
    if (!material)
    {
        m_pBuiltMaterial = CreateDynamicMaterial();
        material = m_pBuiltMaterial.Get();
        if (material)
        {
            material->Lock();
            qSMaterialPass* entry = nullptr;
            for (qSMaterialPass& pass : material->m_vPasses)
                if (pass.m_iPassId == kMainPassFamily)
                    entry = &pass;
            // An existing entry of the family is reused, so the pass is appended only when the
            // material has none.
            if (!entry)
            {
                entry = material->m_vPasses.AppendDefault();
                entry->m_bEnabled = true;
                entry->m_iPassId = kMainPassFamily;
            }
            entry->m_iValue = kForwardTransparentPass;
            material->SetShader("u_DiffuseVxColor"_qs);
            // Glyph edges blend over what is behind the text.
            material->m_eTransparency = MaterialTransparency_Blend;
            material->m_oParams.FindOrAddTextureParam(qCHashId("u_diffuse"_qs))->SetValue(font->GetPageTexture());
            material->Unlock();
        }
    }

    qCMeshBuffer& buffer = *m_pMeshBuffer;
    buffer.Lock();
    qSTriangleMesh* mesh = buffer.m_oMeshSet.GetFirstMesh();
    qSTextDrawStyle style;
    style.m_cColor = m_cColor;
    qCFont::BuildTextMesh(*font, *mesh, text, style);
    buffer.m_uChannelMask = kTextChannels;
    buffer.Invalidate();
    buffer.Unlock();
    // The box is measured from the finished vertices, hence in font pixels and before any scale.
    m_oBox = qCBox3::Empty;
    for (const qSVertex& vertex : mesh->m_vVertices)
        m_oBox.ExtendByPoint(vertex.m_v3Position);

    m_pMesh->Lock();
    m_pMesh->m_pMeshBuffer = m_pMeshBuffer;
    if (material)
        m_pMesh->m_pMaterial = material;
    m_pMesh->Unlock();
    m_pGeometry->AddMesh(m_pMesh);
    m_pGeometry->UpdateBounds();

    m_pNode = new qC3dTextGraphNode;
    // Takes the last matrix, so the text stays near its old place until the owner places it again.
    m_pNode->SetMatrix(m_mNode);
    // The owner holds no node of its own, and the placement hands over a world matrix: under the
    // scene graph's root that matrix is where the text shows (under an owner's node it would count twice).
    if (qCGameObject* owner = GetOwnerGo())
        if (qCSceneGraph* graph = FindSceneGraph(owner->GetScene()))
            graph->GetRoot().AddChild(m_pNode);
    // Applies a visibility that was set before the node existed.
    m_pNode->SetEnabled(m_bVisible);
    m_pGraphicObject = new qCGraphic3dObject;
    m_pGraphicObject->SetGeometry(m_pGeometry);
    m_pNode->Attach3dObject(m_pGraphicObject);
    m_pGraphicObject->SetOwner(this, s_pMetaClass);
}

void qCGoCpt3dText::Check(u32 pass, qCCheckReport& report)
{
    qCGoComponent::Check(pass, report);
    if (pass != kDataPass)
        return;
    qCTString<> error;
    // Check returns true for a sentence in order; the error text is used only otherwise.
    if (m_oSentence.Check(error))
        return;
    qCTString<> description;
    m_oSentence.m_oText.GetDisplayText(description);
    description.Append(":");
    description.Append(m_oSentence.m_sId);
    qCTString<qChar> message;
    message.AppendFormat("Text %s error : %s", description.CStr(), error.CStr());
    report.AddWarning(message, GetOwnerGo());
}

bool qCGoCpt3dText::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // When loading, the version of the data decides which fields are present. The fields carry no
    // marks to skip by, so their order and the version tests must stay as they are.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeString(m_sText, "m_sText") || !s.SerializeFloat(m_fScale, "m_fScale") ||
        !SerializeFloat4(s, &m_cColor.m_fR))
        return false;
    if (!saving)
        m_oFont.Release();
    if (!m_oFont.Serialize(s))
        return false;
    if (saving || minor >= 1)
    {
        if (!saving)
            m_oMaterial.Release();
        if (!m_oMaterial.Serialize(s))
            return false;
    }
    if ((saving || minor >= 2) && !m_oSentence.Serialize(s))
        return false;
    if (saving || minor >= 3)
        for (f32& offset : m_afOffset)
            if (!s.SerializeFloat(offset, "m_afOffset"))
                return false;
    if (!saving && minor <= 3)
    {
        // Old data stored the scale per font pixel. Without a line height the scale stays.
        const qCFont* font = ResolveFontForConversion();
        const u32 lineHeight = font ? font->GetLineHeight() : 0;
        // A stored scale of 2 with a line height of 50 becomes 2 * 100 / 50 = 4.
        if (lineHeight > 0)
            m_fScale *= 100.0f / f32(lineHeight);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The game object

void qC3dTextGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("3d text"_qs);
    meta->SetFlags(MetaClass_Hidden, true);
    SetClassCategory(meta, GetLevelBuildingCategory());
    // No member is reflected, as for the component.
}

qC3dTextGo::qC3dTextGo() : qIScheduleStep(kStepPriority)
{
    // The component is a member of this object, so the list refers to it and the destructor must
    // take it out again.
    AddComponent(&m_oText, "Text"_qs);
}

qC3dTextGo::~qC3dTextGo()
{
    // Needed when the object is deleted without leaving the scene; the scheduler would otherwise
    // call a dead step.
    if (m_bStepAdded)
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
            scheduler->UnlinkStep(this);
    m_bStepAdded = false;
    RemoveComponent(&m_oText);
}

bool qC3dTextGo::Serialize(qISerializer& s)
{
    // The component is read first because the conversion below takes its scale, already converted
    // by its own Serialize.
    if (!qCPosRotGo::Serialize(s) || !s.SerializeObject(m_oText, "m_oText"))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && minor == 0)
    {
        // Read only to move past it in the stream; the value is dropped.
        bool legacy = false;
        if (!s.SerializeBool(legacy, "m_bLegacy"))
            return false;
    }
    if (!s.SerializeBool(m_bFollowCamera, "m_bFollowCamera"))
        return false;

    if ((saving || minor >= 2) &&
        (!s.SerializeFloat(m_fMaxWidth, "m_fMaxWidth") || !s.SerializeFloat(m_fSize, "m_fSize")))
        return false;
    if (!saving && minor <= 2)
    {
        m_fSize = m_oText.GetScale();
        // Without a line height the width stays as stored.
        const qCFont* font = m_oText.ResolveFontForConversion();
        const u32 lineHeight = font ? font->GetLineHeight() : 0;
        // A width of 3 with a line height of 50 becomes 100 / 50 * 3 = 6.
        if (lineHeight > 0)
            m_fMaxWidth = 100.0f / f32(lineHeight) * m_fMaxWidth;
    }
    return true;
}

void qC3dTextGo::Check(u32 pass, qCCheckReport& report)
{
    qCPosRotGo::Check(pass, report);
    if (pass != kDataPass || m_fMaxWidth != 0.0f)
        return;
    qCTString<qChar> name;
    GetDebugName(name);
    qCTString<qChar> message;
    message.AppendFormat("%s : Max width not set.", name.CStr());
    report.AddWarning(message, this);
}

void qC3dTextGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    m_v3WorldPosition = GetPosition();
    m_qWorldRotation = GetRotation();
    // Comes after the base call, which starts the component: centring needs the box of the built
    // text.
    Fit();
    // The flag is looked at for scheduling only here, so setting it later does not add the step
    // until the object enters a scene again.
    if (m_bFollowCamera && !m_bStepAdded)
    {
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        {
            SetPriority(kStepPriority);
            scheduler->AddStep(this);
            // Set only when a scheduler took the step, so that exit and destructor unlink just
            // what was added.
            m_bStepAdded = true;
        }
    }
}

void qC3dTextGo::OnExitScene()
{
    if (m_bStepAdded)
    {
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
            scheduler->UnlinkStep(this);
        m_bStepAdded = false;
    }
    qCPosRotGo::OnExitScene();
}

void qC3dTextGo::GetDebugName(qCTString<qChar>& out) const
{
    out = m_oText.GetText();
    out.ReplaceAll("\n"_qs, " "_qs);
    if (out.IsEmpty())
        out = GetName();
}

void qC3dTextGo::GetDebugBox(qCOBox3& out) const
{
    m_oText.GetBounds(out.m_b3Box, out.m_m4Transform);
}

void qC3dTextGo::SetPosition(const qCVec3& position)
{
    qCPosRotGo::SetPosition(position);
    m_v3WorldPosition = position;
    // While the camera is followed the new position is only stored, as Place would not use it.
    if (!m_bFollowCamera)
        Place();
}

void qC3dTextGo::SetRotation(const qCQuaternion& rotation)
{
    qCPosRotGo::SetRotation(rotation);
    m_qWorldRotation = rotation;
    if (!m_bFollowCamera)
        Place();
}

void qC3dTextGo::SetWorldPosition(const qCVec3& position)
{
    m_v3WorldPosition = position;
    Place();
}

void qC3dTextGo::SetWorldRotation(const qCQuaternion& rotation)
{
    m_qWorldRotation = rotation;
    Place();
}

void qC3dTextGo::SetText(const qCTStringRef<qChar>& text)
{
    m_oText.SetText(text);
    if (m_oText.IsStarted())
        Fit();
}

void qC3dTextGo::Fit()
{
    const qCTString<qChar> text = m_oText.GetText();
    const qCFont* font = m_oText.GetUsedFont();
    // The size is the upper limit. If the text is 0.5 wide at scale 1 and the maximum is 10, the
    // limit is 20: a size of 30 drops to 20, a size of 12 stays.
    f32 scale = m_fSize;
    if (m_fMaxWidth > 0.0f && !text.IsEmpty() && font)
    {
        const f32 width = MeasureTextWidth(*font, text.CStr(), 1.0f);
        // A text without width (only line feeds or unknown glyphs) fits whatever its size.
        if (width > 0.0f)
            scale = std::min(m_fSize, m_fMaxWidth / width);
    }
    m_oText.SetScale(scale);
    // The scale takes effect only through a new node matrix, so placing must follow SetScale.
    Place();
    // Measured with the final scale; without a font the previous width is kept.
    if (font)
        m_fTextWidth = MeasureTextWidth(*font, text.CStr(), scale);
}

void qC3dTextGo::Place()
{
    qCMatrix4 m;
    const qIGame* game = qIGame::GetInstance();
    // Without a game there is no camera to ask, so even a following text falls back to its world
    // transform.
    if (m_bFollowCamera && game)
        m = GetCameraWorldMatrix(game->GetFirstViewCamera());
    else
    {
        m.SetRotationFromQuaternion(m_qWorldRotation);
        m.SetTranslation(m_v3WorldPosition);
    }
    m_oText.SetTransform(m);
}

void qC3dTextGo::Execute(const qSTime&)
{
    // Only the matrix is renewed per call; mesh and scale stay as the last Fit left them.
    Place();
}
