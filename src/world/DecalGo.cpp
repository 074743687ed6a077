/*
 * Projects a texture onto the scene by copying the triangles that lie in a box in front of the
 * decal into a mesh of its own. Entering the scene makes the material, mesh and node; a scene
 * change, or a move or turn within the scene, calls Rebuild, which walks the scene graph through
 * Project, ClipNode and ClipMesh, and Flatten then tries to reduce the result to one quad. A mesh
 * stored in the file can take the place of the projection. The build count and the mesh-from-file
 * flag decide whether a rebuild does anything, and the node is enabled only while the decal is
 * active and has triangles.
 */
#include "world/DecalGo.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "maths/Plane.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"
#include "partitioning/TriangleMeshGeometry.h"
#include "partitioning/VertexLayer.h"
#include "render/Mesh.h"
#include "render/ShaderParamSet.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>
#include <cmath>
#include <vector>

Q_META_CLASS_REGISTER(qCDecalGoState, qIGoState, MetaClassOption_None, &qCDecalGoState::_RegisterMembers)
Q_META_CLASS_REGISTER(qCDecalGo, qCGameObject, MetaClassOption_NoCopy, &qCDecalGo::_RegisterMembers)

namespace
{
constexpr u32 kMainPassGroup = 0x140CD514u;
constexpr u32 kForwardTransparentPass = 0x140BEF78u;
constexpr u32 kMeshWireframeFlag = 0x0FC31340u;

// Triangle (a, b, c) against the rectangle [-hx, hx] x [-hy, hy] in x-y: separating axes.
bool TriangleOverlapsRect(const qCVec3& a, const qCVec3& b, const qCVec3& c, f32 hx, f32 hy)
{
    // The bounding test covers the rectangle's own two axes; touching counts as overlap. The loop
    // below adds the normals of the triangle's three edges.
    if (std::max({a.m_fX, b.m_fX, c.m_fX}) < -hx || std::min({a.m_fX, b.m_fX, c.m_fX}) > hx ||
        std::max({a.m_fY, b.m_fY, c.m_fY}) < -hy || std::min({a.m_fY, b.m_fY, c.m_fY}) > hy)
        return false;
    const qCVec3* p[3] = {&a, &b, &c};
    for (u32 i = 0; i < 3; ++i)
    {
        // Take the triangle (3, 0), (0, 3), (3, 3) and half extents of 1, which pass the bounding
        // test. The first edge gives the normal (3, 3) and inner 9, so it flips to (-3, -3). The
        // edge then lies at -9 and the rectangle's nearest corner at -6, which is beyond it, so
        // the two are apart.
        const qCVec3& e0 = *p[i];
        const qCVec3& e1 = *p[(i + 1) % 3];
        const qCVec3& o = *p[(i + 2) % 3];
        // The edge's normal, pointing away from the third vertex.
        f32 nx = e1.m_fY - e0.m_fY;
        f32 ny = e0.m_fX - e1.m_fX;
        const f32 inner = nx * (o.m_fX - e0.m_fX) + ny * (o.m_fY - e0.m_fY);
        if (inner > 0.0f)
        {
            nx = -nx;
            ny = -ny;
        }
        const f32 edge = nx * e0.m_fX + ny * e0.m_fY;
        // The rectangle's corner farthest against the normal.
        const f32 nearest = -std::fabs(nx) * hx - std::fabs(ny) * hy;
        // An inner of 0 means the triangle is seen edge-on and has no third side to point away
        // from. The normal's direction would be arbitrary, so the bounding test alone decides.
        if (inner != 0.0f && nearest > edge)
            return false;
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------

void qCDecalGoState::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Texture decal state"_qs);
    Q_META_ATTRIBUTE(meta, qCDecalGoState, m_bVisible, 0x077188B9u);
}

bool qCDecalGoState::Serialize(qISerializer& s)
{
    return qIGoState::Serialize(s) && s.SerializeBool(m_bVisible, "m_bVisible");
}

// ---------------------------------------------------------------------------------------------

void qCDecalGo::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    // It exposes script methods.
    metaClass->SetFlags(0x4u, true);
    meta->SetLabel("Texture decal"_qs);
    SetClassCategory(meta, MetaCategoryRender());
    using C = qCDecalGo;
    RegisterMetaMethod<C>(meta, 0x07832F68u, "Sc_IsVisible"_qs, &qCGameObject::Sc_IsVisible);
    RegisterMetaMethod<C>(meta, 0x07832F6Bu, "Sc_SetVisible"_qs, &qCGameObject::Sc_SetVisible, {"Visible"_qs});
    RegisterMetaMethod<C>(meta, 0x07832F6Du, "Sc_ToggleVisibility"_qs, &qCGameObject::Sc_ToggleVisibility);
    RegisterMetaMethod<C>(meta, 0x07832F70u, "Sc_Hide"_qs, &qCGameObject::Sc_Hide);
    RegisterMetaMethod<C>(meta, 0x07832F72u, "Sc_Show"_qs, &qCGameObject::Sc_Show);
    RegisterMetaMethod<C>(meta, 0x078410E5u, "Sc_SetDecalVisible"_qs, &C::Sc_SetDecalVisible, {"Visible"_qs});
    RegisterMetaMethod<C>(meta, 0x078410E6u, "Sc_ToggleDecalVisibility"_qs, &C::Sc_ToggleDecalVisibility);
    RegisterMetaMethod<C>(meta, 0x078410E7u, "Sc_ShowDecal"_qs, &C::Sc_ShowDecal);
    RegisterMetaMethod<C>(meta, 0x078410E8u, "Sc_HideDecal"_qs, &C::Sc_HideDecal);
    RegisterMetaMethod<C>(meta, 0x078410E9u, "Sc_IsDecalVisible"_qs, &C::Sc_IsDecalVisible);
}

qCDecalGo::qCDecalGo()
{
    // A quarter turn about X makes the projection axis, local Z, vertical in a new decal.
    m_qRotation.SetFromEuler(qCVec3(1.5707964f, 0.0f, 0.0f));
    UpdateWorldMatrix();
}

qCDecalGo::~qCDecalGo()
{
    DestroyRenderObjects();
}

// The matrix is a cache of position and rotation, and its rows 0 to 2 are the decal's axes in the
// world. Projection and debug drawing read only the matrix for them, so each change of either
// member must be followed by this call.
void qCDecalGo::UpdateWorldMatrix()
{
    m_m4World = qCMatrix4::Identity;
    m_m4World.SetRotationFromQuaternion(m_qRotation);
    m_m4World.SetTranslation(m_v3Position);
}

bool qCDecalGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const bool reading = !saving && !s.IsReleasing();
    // A save writes the layout of the registered version; otherwise the version stored for this
    // class decides which fields are present.
    const u32 v =
        saving ? GetStaticMetaClass()->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (s.IsFullObjects())
    {
        if (!s.SerializeFloat(m_v3Position.m_fX, nullptr) || !s.SerializeFloat(m_v3Position.m_fY, nullptr) ||
            !s.SerializeFloat(m_v3Position.m_fZ, nullptr) || !s.SerializeFloat(m_fSize, nullptr) ||
            !m_oTexture.Serialize(s) || !::Serialize(s, m_qRotation) || !s.SerializeFloat(m_fDepth, nullptr) ||
            !s.SerializeFloat(m_fAngleLimit, nullptr))
            return false;
        if (v >= 1 && !s.SerializeFloat(m_fSurfaceOffset, nullptr))
            return false;
        if (v >= 2 && (!s.SerializeFloat(m_cColor.m_fR, nullptr) || !s.SerializeFloat(m_cColor.m_fG, nullptr) ||
                       !s.SerializeFloat(m_cColor.m_fB, nullptr) || !s.SerializeFloat(m_cColor.m_fA, nullptr) ||
                       !s.SerializeBool(m_bUseTargetColor, nullptr)))
            return false;
        if (v >= 3 && !s.SerializeBool(m_bDynamic, nullptr))
            return false;
        if (v >= 4 && !s.SerializeFloat(m_fAspect, nullptr))
            return false;
        if (v >= 5 && !s.SerializeString(m_sText, nullptr))
            return false;
        // Stream order is not version order: this flag came at minor version 12 but stands before
        // the mesh block of version 7, because a save needs it there to decide whether to write a
        // mesh.
        if (v >= 12 && !s.SerializeBool(m_bStoreMesh, nullptr))
            return false;
        if (v >= 7)
        {
            bool present = false;
            qSTriangleMesh written;
            // Only a cooked save with m_bStoreMesh can write a mesh. Any other save writes false
            // for its presence, and the decal projects itself after loading.
            if (saving && s.IsCooked() && m_bStoreMesh)
            {
                if (IsInScene() && m_pMeshBuffer)
                {
                    if (const qSTriangleMesh* current = m_pMeshBuffer->m_oMeshSet.m_vMeshes.GetCount()
                                                            ? m_pMeshBuffer->m_oMeshSet.m_vMeshes[0]
                                                            : nullptr)
                        written.CopyFrom(*current);
                    present = true;
                }
                else if (!m_bDynamic)
                    // Out of a scene there is nothing to project on: storing nothing lets the
                    // decal project at load rather than show an empty mesh.
                    present = Project(written);
                if (present)
                {
                    // The clip gives every triangle three vertices of its own, so welding joins
                    // the equal ones before they are stored. The extra layers go first and are not
                    // in the file; the vertex count picks the weld routine.
                    written.DeleteVertexLayers();
                    if (written.GetNbVertices() <= kDirectWeldLimit)
                        written.WeldVerticesDirect();
                    else
                        written.WeldVerticesHashed();
                }
            }
            if (!s.SerializeBool(present, nullptr))
                return false;
            if (present)
            {
                // A save writes the local copy, so welding and dropping layers never touch the
                // mesh on screen. A read fills m_oStoredMesh, which Rebuild copies from later.
                qSTriangleMesh& mesh = saving ? written : m_oStoredMesh;
                if (reading)
                    mesh.Clear();
                if (!mesh.Serialize(s))
                {
                    qLogError("Decal \"%s\": its stored mesh cannot be read", GetName().CStr());
                    return false;
                }
            }
            if (reading)
                m_bMeshFromFile = present;
        }
        else if (reading)
            m_bMeshFromFile = false;
    }
    if (v >= 6 && (!s.SerializeBool(m_bNodeFlag10, nullptr) || !s.SerializeBool(m_bNodeFlag20, nullptr) ||
                   !s.SerializeBool(m_bSelfIllum, nullptr)))
        return false;
    if (v >= 8 && (!s.SerializeFloat(m_v2UvSize.m_fX, nullptr) || !s.SerializeFloat(m_v2UvSize.m_fY, nullptr) ||
                   !s.SerializeBool(m_bForceQuad, nullptr)))
        return false;
    if (v >= 9 && (!s.SerializeFloat(m_v2UvCenter.m_fX, nullptr) || !s.SerializeFloat(m_v2UvCenter.m_fY, nullptr)))
        return false;
    // Minor versions 8 and 9 carry this flag, so it is read above to keep the stream in step, but
    // its value is then dropped: a decal read from version 9 or lower never starts out forced to a
    // quad.
    if (reading && v <= 9)
        m_bForceQuad = false;
    if (v >= 11 && !m_oMaterial.Serialize(s))
        return false;
    // The matrix is not stored, so it is derived from the position and rotation just read.
    if (reading)
        UpdateWorldMatrix();
    return true;
}

void qCDecalGo::GetClassLabel(qCTString<qChar>& out) const
{
    qCTStringRef<> file;
    m_oTexture.GetFileName(file);
    if (m_oTexture.IsEmpty() || file.IsEmpty())
        qCGameObject::GetClassLabel(out);
    else
        out.Assign(file);
}

// The flags live in members and reach the node here. Before the node exists this does nothing, and
// OnEnterScene calls it once the node is made.
void qCDecalGo::ApplyNodeFlags()
{
    if (!m_pNode)
        return;
    m_pNode->SetRenderFlag(qI3dGraphNode::Flag_RenderA, m_bNodeFlag10);
    m_pNode->SetRenderFlag(qI3dGraphNode::Flag_RenderB, m_bNodeFlag20);
    m_pNode->SetRenderFlag(qI3dGraphNode::Flag_SelfIllumination, m_bSelfIllum);
}

void qCDecalGo::OnEnterScene()
{
    UpdateWorldMatrix();
    m_pTexture.Release();
    if (!m_oTexture.IsEmpty())
    {
        // Clamped at the edges: a texture window at the border must not sample the opposite edge.
        const u32 flags = *GetTextureLibrary().GetDefaultFlags() | TextureLoad_ClampToEdge;
        m_oTexture.Resolve(&flags);
        m_pTexture = m_oTexture.GetPointer();
    }
    if (m_oMaterial.IsEmpty())
    {
        // With no material assigned the decal builds one for itself and may write its texture
        // straight into it. An assigned material is a resource that others may use too, so it is
        // not modified; the decal's texture reaches it through the override below.
        m_pMaterial = CreateDynamicMaterial();
        if (m_pMaterial)
        {
            m_pMaterial->Lock();
            m_pMaterial->SetShader("u_DiffuseVxColor"_qs);
            qSMaterialPass* entry = nullptr;
            for (qSMaterialPass& pass : m_pMaterial->m_vPasses)
                if (u32(pass.m_iPassId) == kMainPassGroup)
                {
                    entry = &pass;
                    break;
                }
            // A new material has no entry for the group: without one the decal would never reach
            // the forward transparent pass.
            if (!entry)
            {
                entry = m_pMaterial->m_vPasses.AppendDefault();
                entry->m_bEnabled = true;
                entry->m_iPassId = i32(kMainPassGroup);
            }
            entry->m_iValue = i32(kForwardTransparentPass);
            m_pMaterial->m_eTransparency = MaterialTransparency_Blend;
            if (m_pTexture)
                m_pMaterial->m_oParams.AddTextureParam(qCHashId("u_diffuse"_qs))->SetValue(m_pTexture);
            m_pMaterial->Unlock();
        }
    }
    else
    {
        m_oMaterial.Resolve();
        m_pMaterial = m_oMaterial.GetPointer();
    }
    // Zero makes the next scene change build the mesh, even for a decal that is not dynamic.
    m_uBuildCount = 0;
    const u32 flags = 1;
    qCMeshPtr mesh;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pMeshBuffer);
    GetMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, mesh);
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pGeometry);
    // If one of the three resources is missing, no object or node is made, which is why the other
    // methods test these pointers before using them.
    if (m_pMeshBuffer && mesh && m_pGeometry)
    {
        m_pMeshBuffer->Lock();
        m_pMeshBuffer->m_uChannelMask = MeshChannel_Position | MeshChannel_Normal | MeshChannel_TexCoord |
                                        MeshChannel_Color | MeshChannel_Triangles;
        m_pMeshBuffer->Unlock();
        mesh->Lock();
        mesh->m_pMeshBuffer = m_pMeshBuffer;
        mesh->m_pMaterial = m_pMaterial;
        mesh->Unlock();
        m_pGeometry->AddMesh(mesh);
        m_pObject = new qCGraphic3dObject;
        m_pObject->SetOwner(this, GetMetaClass());
        // Decals never land on decals.
        m_pObject->m_bDecalTarget = false;
        m_pObject->SetGeometry(m_pGeometry);
        m_pNode = new qCBasic3dGraphNode;
        m_pNode->Attach3dObject(m_pObject);
        // Hidden until a rebuild has found triangles to show.
        m_pNode->SetEnabled(false);
        ApplyNodeFlags();
    }
    qCGameObject::OnEnterScene();
    // The node hangs directly from the root and gets no matrix of its own here, because the
    // clipped vertices are already in world space.
    if (m_pNode)
        if (qCGameScene* scene = GetScene())
            scene->GetSceneGraph().GetRoot().AddChild(m_pNode);
    if (m_pObject && IsMaterialReady())
    {
        // SetValue answers false when the parameter is not there yet, and only then is it added.
        // The object keeps a pointer to m_oOverride, so the override must stay in place as long as
        // the object does.
        m_oOverride.m_oPxParams.SetValue<qCTextureShaderParam>(qCHashId("u_diffuse"_qs), m_pTexture) ||
            (m_oOverride.m_oPxParams.AddTextureParam(qCHashId("u_diffuse"_qs))->SetValue(m_pTexture), true);
        m_pObject->m_apOverrides[0] = &m_oOverride;
    }
}

void qCDecalGo::OnSceneChanged()
{
    qCGameObject::OnSceneChanged();
    // A decal that is not dynamic is built once for each scene entry; a dynamic one follows every
    // scene change.
    if (m_bDynamic || m_uBuildCount == 0)
        Rebuild();
}

// Called on scene exit and again by the destructor; the pointers are cleared, so a second call
// finds nothing to do. The object gives up its geometry and leaves the node before both are
// deleted.
void qCDecalGo::DestroyRenderObjects()
{
    if (m_pNode)
    {
        if (m_pNode->GetParent())
            m_pNode->RemoveFromParent();
        if (m_pObject)
        {
            m_pObject->ClearGeometry();
            m_pNode->Detach3dObject(m_pObject);
        }
        delete m_pNode;
        m_pNode = nullptr;
    }
    delete m_pObject;
    m_pObject = nullptr;
    m_pGeometry.Release();
    m_pMeshBuffer.Release();
}

void qCDecalGo::OnExitScene()
{
    DestroyRenderObjects();
    // Cleared only after the object that pointed at it is gone.
    m_oOverride.Clear();
    // The stored mesh serves one stay in a scene: entering again projects on what is there then.
    m_bMeshFromFile = false;
    qCGameObject::OnExitScene();
}

void qCDecalGo::SetActive(bool active)
{
    qCGameObject::SetActive(active);
    // A node is shown only with triangles to draw: one enabled over an empty projection would be
    // drawn with nothing (and without a box); the next rebuild that keeps triangles shows it.
    if (m_pNode)
        m_pNode->SetEnabled(active && m_pMeshBuffer && m_pMeshBuffer->GetTriangleCount() > 0);
}

void qCDecalGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = m_m4World;
    // A fixed cube of side 0.3 in front of the decal, whatever its size and depth, so it does not
    // show the projected area.
    out.m_b3Box = qCBox3(-0.15f, -0.15f, 0.0f, 0.15f, 0.15f, 0.3f);
}

void qCDecalGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCGameObject::DebugDraw(renderer, params);
    if (!renderer)
        return;
    qSImDrawParams draw(params.GetColor());
    const qCVec3 axis = m_m4World.GetRow(2);
    renderer->DrawArrow(m_v3Position, m_v3Position + axis * m_fDepth, m_fDepth * 0.3f, draw);
    const bool selected = params.m_abRequests[0];
    const bool wire = (params.m_abRequests[1] || params.m_abRequests[2]) && qIDebugDrawFlags::IsOn(kMeshWireframeFlag);
    if (!selected && !wire)
        return;
    const f32 hx = GetHalfExtentX();
    const f32 hy = GetHalfExtentY();
    // The first corner is repeated as the fifth so that the strip closes.
    const qCVec3 corners[5] = {
        m_m4World.TransformPoint(qCVec3(-hx, -hy, 0.0f)), m_m4World.TransformPoint(qCVec3(-hx, hy, 0.0f)),
        m_m4World.TransformPoint(qCVec3(hx, hy, 0.0f)), m_m4World.TransformPoint(qCVec3(hx, -hy, 0.0f)),
        m_m4World.TransformPoint(qCVec3(-hx, -hy, 0.0f))};
    renderer->DrawLineStrip(qSImPointView{5, corners}, draw);
    // A selected decal shows its outline without the triangle count and the mesh.
    if (selected)
        return;
    // The editor's mesh view: how many triangles the projection kept, and the mesh itself.
    qCTString<qChar> count;
    FormatText(count, "{0} tris", m_pMeshBuffer ? m_pMeshBuffer->GetTriangleCount() : 0u);
    renderer->DrawText3d(count, m_v3Position - axis * 0.25f, 1.0f, draw);
    if (m_pMeshBuffer && m_pTexture)
        renderer->DrawMeshBuffer(m_pMeshBuffer.Get(), qSImDrawParams::GetDefault());
}

void qCDecalGo::Check(u32 pass, qCCheckReport& report)
{
    qCGameObject::Check(pass, report);
    // A decal without a texture is accepted here; only a texture that is named but cannot be found
    // gives a warning.
    if (pass != kCheckPassData || m_oTexture.IsEmpty())
        return;
    if (!m_oTexture.Get())
        m_oTexture.Resolve();
    const qCTexture* texture = m_oTexture.Get();
    if (texture && !texture->IsMissing())
        return;
    // The file's own name; a name without a folder part is the file itself.
    qCTStringRef<> file;
    m_oTexture.GetFileName(file);
    if (file.IsEmpty())
        file = qCTStringRef<>(m_oTexture.GetName());
    qCTString<qChar> message;
    FormatText(message, "Texture {0} not found", file);
    report.AddWarning(message, this);
}

qIMetaClass* qCDecalGo::GetSaveStateClass() const
{
    return qCDecalGoState::GetStaticMetaClass();
}

// Visibility is all that a saved state holds: it is taken from the active flag and put back
// through SetActive, so a restored decal without triangles still has its node disabled. A state of
// another class is ignored.
void qCDecalGo::SaveState(qIGoState* state)
{
    if (auto* mine = dynamic_cast<qCDecalGoState*>(state))
        mine->m_bVisible = IsActive();
}

void qCDecalGo::LoadState(qIGoState* state)
{
    if (const auto* mine = dynamic_cast<const qCDecalGoState*>(state))
        SetActive(mine->m_bVisible);
}

void qCDecalGo::SetPosition(const qCVec3& position)
{
    m_v3Position = position;
    UpdateWorldMatrix();
    // Outside a scene there is nothing to project on, and the move only updates the matrix.
    if (IsInScene())
        Rebuild();
}

void qCDecalGo::SetRotation(const qCQuaternion& rotation)
{
    m_qRotation = rotation;
    UpdateWorldMatrix();
    if (IsInScene())
        Rebuild();
}

void qCDecalGo::Rebuild()
{
    // A mesh from the file is copied in once per scene entry; after that every call returns here
    // and keeps it.
    if (m_bMeshFromFile && m_uBuildCount > 0)
        return;
    // Without a mesh buffer, as before scene entry, the call ends without counting a build.
    if (!m_pMeshBuffer)
        return;
    qSTriangleMesh result;
    if (m_bMeshFromFile)
        result.CopyFrom(m_oStoredMesh);
    else
        Project(result);
    // The new mesh is complete before the lock is taken, so the buffer is locked only for the
    // copy.
    m_pMeshBuffer->Lock();
    m_pMeshBuffer->m_oMeshSet.GetFirstMesh()->CopyFrom(result);
    m_pMeshBuffer->Invalidate();
    m_pMeshBuffer->Unlock();
    const bool shown = result.GetNbTriangles() > 0;
    // An empty mesh has no box to give, so the object keeps its former one while the node is
    // disabled.
    if (m_pObject && shown)
    {
        qCBox3 box;
        result.ComputeBox(box);
        m_pObject->SetLocalBox(box);
    }
    // A hidden decal stays hidden: re-projecting (every scene change when dynamic) must not show
    // what a script or a restored state hid.
    if (m_pNode)
        m_pNode->SetEnabled(shown && IsActive());
    // Counted even when nothing was hit, so a decal that is not dynamic does not search the scene
    // again at each change.
    ++m_uBuildCount;
}

// The answer tells whether a projection could be made, not whether it hit something: a decal
// facing empty space answers true with an empty mesh. Without a given root the whole scene graph
// is searched.
bool qCDecalGo::Project(qSTriangleMesh& out, qI3dGraphNode* root) const
{
    out.Clear();
    out.DeleteVertexLayers();
    const f32 hx = GetHalfExtentX();
    const f32 hy = GetHalfExtentY();
    // Half extents under 0.01 and a depth of zero or less give no projection. The comparisons are
    // negated so that values that are not numbers are refused as well.
    if (!(std::fabs(hx) >= 0.01f) || !(std::fabs(hy) >= 0.01f) || !(m_fDepth > 0.0f))
        return false;
    if (!root)
    {
        qCGameScene* scene = GetScene();
        if (!scene)
            return false;
        root = &scene->GetSceneGraph().GetRoot();
    }
    ClipNode(*root, out);
    // With the target's colours each clipped vertex carries its own colour, which a quad in the
    // single decal colour would lose.
    if (!m_bUseTargetColor)
        Flatten(out);
    return true;
}

// Clips every graphic object on this node, then goes down into the children. A disabled child
// takes its whole subtree out of the projection; the node the walk starts from is not tested.
void qCDecalGo::ClipNode(qI3dGraphNode& node, qSTriangleMesh& out) const
{
    // World matrices are read below, perhaps before the graph's next regular update, so each node
    // is brought up to date here, parents ahead of their children.
    node.UpdateTransformNow();
    const qIMetaClass* graphic = qCGraphic3dObject::GetStaticMetaClass();
    for (qI3dObject* object : node.GetObjects())
    {
        // This check of the class is what makes the static cast below valid.
        const qIMetaClass* meta = object ? object->GetMetaClass() : nullptr;
        if (!meta || !meta->IsKindOf(graphic))
            continue;
        const auto* target = static_cast<const qCGraphic3dObject*>(object);
        const qCGeometry* geometry = target->GetGeometry().Get();
        // Since decal objects clear this flag, the walk also passes over this decal's own earlier
        // mesh.
        if (!geometry || !target->m_bDecalTarget)
            continue;
        for (const qCMeshPtr& mesh : geometry->m_vMeshes)
        {
            const qCMeshBuffer* buffer = mesh ? mesh->m_pMeshBuffer.Get() : nullptr;
            if (!buffer)
                continue;
            for (const qSTriangleMeshSetInstance& instance : buffer->m_oMeshSet.m_vInstances)
            {
                if (!instance.m_pMesh)
                    continue;
                qCMatrix4 transform;
                // Takes a point of the mesh through the instance's placement and then the node's,
                // into the world.
                transform.SetProduct(node.GetWorldMatrix(), instance.m_mTransform);
                ClipMesh(*instance.m_pMesh, transform, out);
            }
        }
    }
    for (qI3dGraphNode* child : node.GetChildren())
        if (child && child->IsEnabled())
            ClipNode(*child, out);
}

// Appends the triangles of one mesh that touch the decal's box and face it. They are kept whole,
// not cut at the rectangle, so the result may reach beyond it. A first pass collects the triangles
// and a second writes them, leaving what earlier meshes added to the output untouched.
void qCDecalGo::ClipMesh(const qSTriangleMesh& mesh, const qCMatrix4& transform, qSTriangleMesh& out) const
{
    const f32 hx = GetHalfExtentX();
    const f32 hy = GetHalfExtentY();
    if (!(hx > 0.0f) || !(hy > 0.0f))
        return;
    const qCMatrix4& frame = m_m4World;
    const qCVec3 axisX = frame.GetRow(0), axisY = frame.GetRow(1), axisZ = frame.GetRow(2);
    qCBox3 local;
    // The world boxes are compared first, so a mesh far from the decal costs no work per vertex.
    // The decal's volume runs from 0 to its depth along local Z, starting at its position.
    mesh.ComputeBox(local);
    qCBox3 meshWorld;
    meshWorld.SetTransformed(transform, local);
    qCBox3 decalWorld;
    decalWorld.SetTransformed(frame, qCBox3(-hx, -hy, 0.0f, hx, hy, m_fDepth));
    if (meshWorld.m_v3Max.m_fX < decalWorld.m_v3Min.m_fX || meshWorld.m_v3Min.m_fX > decalWorld.m_v3Max.m_fX ||
        meshWorld.m_v3Max.m_fY < decalWorld.m_v3Min.m_fY || meshWorld.m_v3Min.m_fY > decalWorld.m_v3Max.m_fY ||
        meshWorld.m_v3Max.m_fZ < decalWorld.m_v3Min.m_fZ || meshWorld.m_v3Min.m_fZ > decalWorld.m_v3Max.m_fZ)
        return;
    const qIVertexLayer* tangents = mesh.FindVertexLayer(kVertexLayerTangent);
    // A tangent layer counts only if it has one entry per vertex; otherwise the output gets (1, 0,
    // 0) for each tangent.
    const qCVec3* sourceTangents =
        tangents && tangents->GetCount() == mesh.GetNbVertices() ? static_cast<const qCVec3*>(tangents->GetData())
                                                                 : nullptr;
    // A triangle passes when its mean normal along the projection axis lies below this value. A
    // limit of 30 degrees gives 0.5 - 1 = -0.5, so a unit normal may lean up to 60 degrees from
    // facing the decal. A limit of 90 degrees gives 0 and takes all that face it, while a limit of
    // 0 gives -1, which no unit normal falls below.
    const f32 facing = std::sin(m_fAngleLimit) - 1.0f;
    // The texture window: a centre of 0.25 and a size of 0.5 give the range from 0 to 0.5.
    const qCVec2 uvMin = m_v2UvCenter - m_v2UvSize * 0.5f, uvMax = m_v2UvCenter + m_v2UvSize * 0.5f;
    const f32 uMin = uvMin.m_fX, uMax = uvMax.m_fX, vMin = uvMin.m_fY, vMax = uvMax.m_fY;
    const u32 n = mesh.GetNbVertices();
    // The mesh's frame folded into the decal's: a local point's decal coordinates are three dot
    // products, and with a rigid transform of uniform scale the facing test needs no root.
    const qCVec3 e[3] = {transform.TransformDirection(qCVec3(1.0f, 0.0f, 0.0f)),
                         transform.TransformDirection(qCVec3(0.0f, 1.0f, 0.0f)),
                         transform.TransformDirection(qCVec3(0.0f, 0.0f, 1.0f))};
    // Gives a decal axis as seen from the mesh: the dot product of a local vector with the result
    // equals that of the transformed vector with the axis.
    const auto folded = [&e](const qCVec3& axis) { return qCVec3(e[0].Dot(axis), e[1].Dot(axis), e[2].Dot(axis)); };
    const qCVec3 cx = folded(axisX), cy = folded(axisY), cz = folded(axisZ);
    const qCVec3 shift = transform.TransformPoint(qCVec3(0.0f, 0.0f, 0.0f)) - m_v3Position;
    const qCVec3 offset(shift.Dot(axisX), shift.Dot(axisY), shift.Dot(axisZ));
    // Uniform means that the three transformed axes have equal length and stand at right angles,
    // within 1e-5 of the squared scale. Any shear or uneven scale takes the slower path in the
    // facing test.
    const f32 scale2 = e[0].Dot(e[0]);
    const bool uniform = scale2 > 0.0f && std::fabs(e[1].Dot(e[1]) - scale2) <= 1e-5f * scale2 &&
                         std::fabs(e[2].Dot(e[2]) - scale2) <= 1e-5f * scale2 &&
                         std::fabs(e[0].Dot(e[1])) <= 1e-5f * scale2 && std::fabs(e[0].Dot(e[2])) <= 1e-5f * scale2 &&
                         std::fabs(e[1].Dot(e[2])) <= 1e-5f * scale2;
    // Divides out the three summed normals and the scale together. At scale 2, three unit normals
    // facing the decal sum to length 3, turn into -6 along the axis, and -6 / (3 x 2) = -1.
    const f32 thirdOverScale = uniform ? 1.0f / (3.0f * std::sqrt(scale2)) : 0.0f;
    // Found once: the layer follows the vertex count as vertices are added.
    qIVertexLayer* outLayer = out.GetOrAddVec3Layer(kVertexLayerTangent);
    // The triangles kept, with their decal coordinates: the output grows once for all of them.
    struct SKept
    {
        u32 m_uTriangle;
        qCVec3 m_aDecal[3];
    };
    // Each vertex's decal coordinates, found once: a vertex of a grid serves six triangles. The
    // thread keeps the room of both lists between clips: fresh blocks of a large mesh's size cost
    // more in page faults than the clip itself.
    thread_local std::vector<SKept> t_vKept;
    std::vector<SKept>& kept = t_vKept;
    kept.clear();
    kept.reserve(mesh.m_vTriangles.GetCount() / 8 + 16);
    thread_local std::vector<qCVec3> t_vDecalAt;
    // The list only grows, so entries from n on may be left over from a larger mesh and must not
    // be read.
    if (t_vDecalAt.size() < n)
        t_vDecalAt.resize(n);
    qCVec3* const decalAt = t_vDecalAt.data();
    for (u32 i = 0; i < n; ++i)
    {
        const qCVec3& p = mesh.m_vVertices[i].m_v3Position;
        decalAt[i] = qCVec3(p.Dot(cx) + offset.m_fX, p.Dot(cy) + offset.m_fY, p.Dot(cz) + offset.m_fZ);
    }
    for (u32 ti = 0; ti < mesh.m_vTriangles.GetCount(); ++ti)
    {
        const qSTriangle& t = mesh.m_vTriangles[ti];
        // Indices are checked against this mesh's vertex count, not the list's size, which also
        // keeps the lookups away from those leftovers.
        if (t.m_auIndex[0] >= n || t.m_auIndex[1] >= n || t.m_auIndex[2] >= n)
            continue;
        // The place first: most triangles of a mesh lie outside the decal, and the tests are
        // independent.
        const qCVec3 decal[3] = {decalAt[t.m_auIndex[0]], decalAt[t.m_auIndex[1]], decalAt[t.m_auIndex[2]]};
        // The depth test looks at the three corners alone: one between 0 and the depth, both ends
        // included, is enough.
        bool inDepth = false;
        for (u32 k = 0; k < 3; ++k)
            inDepth = inDepth || (decal[k].m_fZ >= 0.0f && decal[k].m_fZ <= m_fDepth);
        if (!inDepth || !TriangleOverlapsRect(decal[0], decal[1], decal[2], hx, hy))
            continue;
        const qSVertex* v[3] = {&mesh.m_vVertices[t.m_auIndex[0]], &mesh.m_vVertices[t.m_auIndex[1]],
                                &mesh.m_vVertices[t.m_auIndex[2]]};
        // The mean normal turned into the world, kept at the source's mean length.
        const qCVec3 sum = v[0]->m_v3Normal + v[1]->m_v3Normal + v[2]->m_v3Normal;
        f32 along;
        // The world normal is compared by its squared length; when it is almost zero, the sum is
        // used as it stands.
        if (uniform)
            along = scale2 * sum.Dot(sum) > 1e-7f ? sum.Dot(cz) * thirdOverScale : sum.Dot(axisZ);
        else
        {
            qCVec3 turned = transform.TransformDirection(sum);
            const f32 turned2 = turned.Dot(turned);
            // The turned normal is scaled back to a third of the sum's length. Three equal unit
            // normals count as length 1, while normals that spread apart count as less and pass
            // the facing test less easily.
            if (turned2 > 1e-7f)
                turned = turned * (std::sqrt(sum.Dot(sum)) / 3.0f / std::sqrt(turned2));
            else
                turned = sum;
            along = turned.Dot(axisZ);
        }
        if (!(along < facing))
            continue;
        kept.push_back(SKept{ti, {decal[0], decal[1], decal[2]}});
    }
    if (kept.empty())
        return;
    // Output indices start at the vertices already there, so the count is taken before new ones
    // are added.
    const u32 base = out.GetNbVertices();
    qSVertex* added = out.AddVertices(3 * u32(kept.size()));
    qSTriangle* triangles = out.AddTriangles(u32(kept.size()));
    // Fetched only after the vertices were added: the layer grows with them, and an earlier
    // pointer could refer to its old memory.
    qCVec3* outTangents = static_cast<qCVec3*>(outLayer->GetData()) + base;
    // The matrix's own point and direction transforms, written out here so that they inline: the
    // same products summed in the same order.
    const f32(&m)[4][4] = transform.m_af;
    const auto turn = [&m](const qCVec3& v) {
        return qCVec3(v.m_fX * m[0][0] + v.m_fY * m[1][0] + v.m_fZ * m[2][0],
                      v.m_fX * m[0][1] + v.m_fY * m[1][1] + v.m_fZ * m[2][1],
                      v.m_fX * m[0][2] + v.m_fY * m[1][2] + v.m_fZ * m[2][2]);
    };
    const auto place = [&m](const qCVec3& p) {
        return qCVec3(p.m_fX * m[0][0] + p.m_fY * m[1][0] + p.m_fZ * m[2][0] + m[3][0],
                      p.m_fX * m[0][1] + p.m_fY * m[1][1] + p.m_fZ * m[2][1] + m[3][1],
                      p.m_fX * m[0][2] + p.m_fY * m[1][2] + p.m_fZ * m[2][2] + m[3][2]);
    };
    for (const SKept& k3 : kept)
    {
        const qSTriangle& t = mesh.m_vTriangles[k3.m_uTriangle];
        for (u32 k = 0; k < 3; ++k)
        {
            const qSVertex& source = mesh.m_vVertices[t.m_auIndex[k]];
            qCVec3 normal = turn(source.m_v3Normal);
            // The transform may scale, and the surface offset below must be a world distance, so
            // the normal is brought back to length 1.
            normal.Normalize();
            qSVertex& o = *added++;
            o.m_v3Position = place(source.m_v3Position) + normal * m_fSurfaceOffset;
            o.m_v3Normal = normal;
            // Maps -hx to uMin and hx to uMax. With hx = 1 and a window from 0 to 1, a corner at x
            // = 2 gets (2 + 1) / 2 = 1.5: the overhang of a whole triangle lies outside the
            // window.
            o.m_v2TexCoord = qCVec2(uMin + (uMax - uMin) * ((k3.m_aDecal[k].m_fX + hx) / (2.0f * hx)),
                                    vMin + (vMax - vMin) * ((k3.m_aDecal[k].m_fY + hy) / (2.0f * hy)));
            // With the target's colour the source vertex's colour alone.
            o.m_cColor = m_bUseTargetColor ? source.m_cColor : m_cColor;
            *outTangents++ = sourceTangents ? sourceTangents[t.m_auIndex[k]] : qCVec3(1.0f, 0.0f, 0.0f);
        }
        qSTriangle& triangle = *triangles++;
        // The position in the kept list gives the indices: with a base of 10, the third triangle
        // takes 16, 17 and 18.
        const u32 first = base + 3 * u32(&k3 - kept.data());
        triangle.m_auIndex[0] = first;
        triangle.m_auIndex[1] = first + 1;
        triangle.m_auIndex[2] = first + 2;
    }
}

// Replaces the clipped triangles with one quad of two triangles when they lie in one plane and all
// four corners of the decal's rectangle meet them. With m_bForceQuad both conditions are waived.
// Each early return leaves the clipped mesh as it was.
void qCDecalGo::Flatten(qSTriangleMesh& mesh) const
{
    qCVec4 plane;
    bool found = false;
    // The first triangle that yields a plane sets the reference; ones without area are passed
    // over.
    for (const qSTriangle& t : mesh.m_vTriangles)
        if (SetPlaneFromPoints(&plane, mesh.m_vVertices[t.m_auIndex[0]].m_v3Position,
                               mesh.m_vVertices[t.m_auIndex[1]].m_v3Position,
                               mesh.m_vVertices[t.m_auIndex[2]].m_v3Position))
        {
            found = true;
            break;
        }
    if (!found && !m_bForceQuad)
        return;
    if (!found)
    {
        // Forced without a surface: the rectangle's own plane.
        const qCVec3 z = m_m4World.GetRow(2);
        // The normal points against the projection axis, as that of a surface facing the decal
        // would.
        SetPlaneFromNormalPoint(&plane, m_v3Position, z * -1.0f);
    }
    const qCVec3 normal(plane.m_fX, plane.m_fY, plane.m_fZ);
    // Vertices may stray from the plane by half the surface offset: 0.01 for an offset of 0.02. A
    // single one beyond that means the surface is not flat enough, and the triangles stay.
    if (!m_bForceQuad)
        for (const qSVertex& v : mesh.m_vVertices)
            if (std::fabs(GetPlaneDistance(plane, v.m_v3Position)) > m_fSurfaceOffset * 0.5f)
                return;
    const f32 hx = GetHalfExtentX();
    const f32 hy = GetHalfExtentY();
    // The corner order must match that of the texture coordinates and the index order below.
    const qCVec2 local[4] = {qCVec2(-hx, -hy), qCVec2(-hx, hy), qCVec2(hx, hy), qCVec2(hx, -hy)};
    qCVec3 projected[4];
    for (u32 i = 0; i < 4; ++i)
    {
        const qCVec3 corner = m_m4World.TransformPoint(qCVec3(local[i].m_fX, local[i].m_fY, 0.0f));
        // The corner moves along the plane's normal, not along the decal's axis: one at distance
        // 0.5 from the plane is shifted by 0.5 against the normal.
        projected[i] = corner - normal * GetPlaneDistance(plane, corner);
        if (m_bForceQuad)
            continue;
        // The corner must land on the clipped surface.
        const qCVec3 direction = projected[i] - corner;
        bool hit = false;
        for (const qSTriangle& t : mesh.m_vTriangles)
        {
            f32 s = 0.0f;
            const qCVec3& a = mesh.m_vVertices[t.m_auIndex[0]].m_v3Position;
            const qCVec3& b = mesh.m_vVertices[t.m_auIndex[1]].m_v3Position;
            const qCVec3& c = mesh.m_vVertices[t.m_auIndex[2]].m_v3Position;
            const f32 len2 = direction.m_fX * direction.m_fX + direction.m_fY * direction.m_fY +
                             direction.m_fZ * direction.m_fZ;
            // A corner already on the plane leaves no direction to search in, so the reversed
            // normal stands in for it.
            const qCVec3 dir = len2 > 1e-12f ? direction : normal * -1.0f;
            if (IntersectSegmentTriangle(corner - dir, dir, a, b, c, false, s))
            {
                hit = true;
                break;
            }
        }
        // One corner without a surface is enough to keep the triangles, so a decal over the edge
        // of a table does not turn into a quad that hangs in the air.
        if (!hit)
            return;
    }
    const qCVec2 uvMin = m_v2UvCenter - m_v2UvSize * 0.5f, uvMax = m_v2UvCenter + m_v2UvSize * 0.5f;
    const f32 uMin = uvMin.m_fX, uMax = uvMax.m_fX, vMin = uvMin.m_fY, vMax = uvMax.m_fY;
    const qCVec2 uvs[4] = {qCVec2(uMin, vMin), qCVec2(uMin, vMax), qCVec2(uMax, vMax), qCVec2(uMax, vMin)};
    // Cleared only now, as the tests above still read the clipped triangles. The tangent layer
    // goes too, so the quad has none.
    mesh.Clear();
    mesh.DeleteVertexLayers();
    qSVertex* quad = mesh.AddVertices(4);
    // The quad is lit as facing straight back along the decal's axis, even where the plane is
    // tilted against it.
    const qCVec3 facingNormal = m_m4World.GetRow(2) * -1.0f;
    for (u32 i = 0; i < 4; ++i)
    {
        quad[i].m_v3Position = projected[i];
        quad[i].m_v3Normal = facingNormal;
        quad[i].m_v2TexCoord = uvs[i];
        quad[i].m_cColor = m_cColor;
    }
    qSTriangle* triangles = mesh.AddTriangles(2);
    // Two triangles share the diagonal from corner 0 to corner 2. Entry 4, for example, is corner
    // 1 of the second triangle and holds index 3.
    const u32 order[6] = {0, 1, 2, 2, 3, 0};
    for (u32 i = 0; i < 6; ++i)
        triangles[i / 3].m_auIndex[i % 3] = order[i];
}
