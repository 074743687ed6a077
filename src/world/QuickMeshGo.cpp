/*
 * Builds a mesh from an editable path, either as an outline with walls, border and caps or as a
 * profile swept along the path, and keeps a scene node and a static collision mesh in step with
 * it. Entering the scene makes the buffer, geometry and node, then Rebuild fills them; moving,
 * turning or scaling changes the path's points and calls Rebuild again. The points are in world
 * space, so neither the node nor the collision is given a placement. Leaving the scene tears it
 * all down.
 */
#include "world/QuickMeshGo.h"

#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_framework/physics/PhysicWorld.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "maths/SegmentOps.h"
#include "meta/MetaClass.h"
#include "partitioning/TriangleMesh.h"
#include "world/DynamicGeometry.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

Q_META_CLASS_REGISTER(qCQuickMeshGo, qCPosRotGo, MetaClassOption_NoCopy, &qCQuickMeshGo::_RegisterMembers)

namespace
{
constexpr u32 kQuickWireframeFlag = 0x0FC31340u;

// The limit is tested only on reading, once the line is complete; saving and releasing accept a
// line of any length. A false return makes the whole Serialize fail.
bool QuickReadLine(qISerializer& s, qCLine3d& line, const qCGameObject& owner, const char* what)
{
    if (!line.Serialize(s))
        return false;
    if (s.IsSaving() || s.IsReleasing() || line.GetPointCount() <= qCQuickMeshGo::kMaxPoints)
        return true;
    s.ReportError("Quick mesh '%s': its %s has %u points (at most %u)", owner.GetName().GetData(), what,
                  line.GetPointCount(), qCQuickMeshGo::kMaxPoints);
    return false;
}

// The side normal at i when the line has one.
bool QuickSideNormal(const qCLine3d& line, u32 i, qCVec3& out)
{
    out = qCVec3(0.0f, 0.0f, 0.0f);
    return line.GetPointCount() >= 2 && line.GetVertexNormalXZ(i, &out);
}

// The colour carries the position's x and z, so code that moves a vertex later must write the
// colour again. The normal is only a start value: QuickFaceNormals replaces it.
void QuickVertex(qSVertex& v, const qCVec3& position, f32 u, f32 w, const qCVec3& up)
{
    v.m_v3Position = position;
    v.m_v3Normal = up;
    v.m_v2TexCoord = qCVec2(u, w);
    v.m_cColor = qCColor(position.m_fX, 0.0f, position.m_fZ, 0.0f);
}

void QuickTriangle(qSTriangleMesh& mesh, u32 a, u32 b, u32 c, bool flipped = false)
{
    qSTriangle* t = mesh.AddTriangles(1);
    t->m_auIndex[0] = flipped ? c : a;
    t->m_auIndex[1] = b;
    t->m_auIndex[2] = flipped ? a : c;
}

// Each corner simply takes its triangle's normal, without averaging. A vertex shared by two
// triangles would keep the later one's normal, so Rebuild unwelds the mesh first.
void QuickFaceNormals(qSTriangleMesh& mesh)
{
    for (const qSTriangle& t : mesh.m_vTriangles)
    {
        qSVertex* v = mesh.m_vVertices.GetData();
        const qCVec3& a = v[t.m_auIndex[0]].m_v3Position;
        qCVec3 n = (v[t.m_auIndex[1]].m_v3Position - a).Cross(v[t.m_auIndex[2]].m_v3Position - a);
        n.Normalize();
        for (u32 k = 0; k < 3; ++k)
            v[t.m_auIndex[k]].m_v3Normal = n;
    }
}
} // namespace

void qCQuickMeshGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Quick mesh"_qs);
}

// Starts with a 10 by 10 square path and a 2 by 2 profile. The closed flags set here last until
// Rebuild copies m_bClosed and m_bProfileClosed over them.
qCQuickMeshGo::qCQuickMeshGo()
{
    m_oPath.AddPoint(qCVec3(5.0f, 1.0f, -5.0f));
    m_oPath.AddPoint(qCVec3(-5.0f, 1.0f, -5.0f));
    m_oPath.AddPoint(qCVec3(-5.0f, 1.0f, 5.0f));
    m_oPath.AddPoint(qCVec3(5.0f, 1.0f, 5.0f));
    m_oPath.m_bClosed = true;
    m_oPath.UpdateLength();
    m_oProfile.AddPoint(qCVec3(1.0f, 0.0f, 0.0f));
    m_oProfile.AddPoint(qCVec3(1.0f, -2.0f, 0.0f));
    m_oProfile.AddPoint(qCVec3(-1.0f, -2.0f, 0.0f));
    m_oProfile.AddPoint(qCVec3(-1.0f, 0.0f, 0.0f));
    m_oProfile.m_bClosed = true;
    m_oProfile.UpdateLength();
}

qCQuickMeshGo::~qCQuickMeshGo()
{
    DestroyGraphic();
}

// The order of the calls is the stored layout, so it must not change. Version 5 data, for example,
// stops after m_bClosed: the subdivision, profile, sweep flags and scales then keep the values
// they had.
bool qCQuickMeshGo::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving() || s.IsReleasing();
    // Savers write the layout of the registered version, readers read the stored one.
    const u32 v = s.IsReleasing() ? kVersionMinor : StoredMinor(s, *GetStaticMetaClass());
    if (!qCPosRotGo::Serialize(s) || !QuickReadLine(s, m_oPath, *this, "path") || !s.SerializeFloat(m_fHeight, nullptr) ||
        !m_oCollisionFilter.Serialize(s) || !m_oMaterial.Serialize(s))
        return false;
    if (v >= 1 && (!s.SerializeFloat(m_v2UvScale.m_fX, nullptr) || !s.SerializeFloat(m_v2UvScale.m_fY, nullptr)))
        return false;
    if (v >= 2 && (!s.SerializeBool(m_bCollision, nullptr) || !s.SerializeBool(m_bRender, nullptr)))
        return false;
    if ((v >= 3 && !s.SerializeFloat(m_fBottomOffset, nullptr)) || (v >= 4 && !s.SerializeFloat(m_fBorderWidth, nullptr)))
        return false;
    if (v >= 5 && (!s.SerializeBool(m_bFill, nullptr) || !s.SerializeBool(m_bClosed, nullptr)))
        return false;
    if (v >= 7)
    {
        if (!s.SerializeInt(m_iSubdivision, nullptr))
            return false;
        if (!saving && m_iSubdivision > kMaxSubdivision)
        {
            s.ReportError("Quick mesh '%s': subdivision %d (at most %d)", GetName().GetData(), m_iSubdivision,
                          kMaxSubdivision);
            return false;
        }
    }
    if (v >= 8 && !QuickReadLine(s, m_oProfile, *this, "profile"))
        return false;
    if (v >= 9 && (!s.SerializeBool(m_bSweep, nullptr) || !s.SerializeBool(m_bProfileClosed, nullptr)))
        return false;
    if ((v >= 10 && !s.SerializeFloat(m_fEndScale, nullptr)) || (v >= 11 && !s.SerializeFloat(m_fStartScale, nullptr)))
        return false;
    return true;
}

void qCQuickMeshGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // The material has to be resolved first: CreateGraphic falls back to the library's default one
    // when Get returns null.
    if (!m_oMaterial.IsEmpty())
        m_oMaterial.Resolve();
    CreateGraphic();
}

void qCQuickMeshGo::OnExitScene()
{
    DestroyGraphic();
    m_oMaterial.Release();
    qCPosRotGo::OnExitScene();
}

void qCQuickMeshGo::SetActive(bool active)
{
    qCPosRotGo::SetActive(active);
    // Shown only when it renders and has triangles: a render-off mesh (collision alone) must not be
    // drawn, nor an empty node.
    if (m_pNode)
        m_pNode->SetEnabled(active && m_bRender && GetMesh() && GetMesh()->GetNbTriangles() > 0);
    if (m_pCollision && m_pCollision->IsActive() != active)
        m_pCollision->SetActive(active);
}

// Does nothing while a node exists. When the resources cannot be made there is no node, and the
// other methods test for that.
void qCQuickMeshGo::CreateGraphic()
{
    if (m_pNode)
        return;
    qCMaterialPtr material = m_oMaterial.Get();
    if (!material)
        material = static_cast<qCMaterial*>(GetMaterialLibrary().GetDefaultResource());
    if (!CreateDynamicGeometry(m_pMeshBuffer, m_pGeometry, material))
    {
        qLogError("Quick mesh '%s': its dynamic mesh resources cannot be made", GetName().GetData());
        return;
    }
    m_pGraphicObject = new qCGraphic3dObject;
    m_pGraphicObject->SetOwner(this, GetMetaClass());
    m_pGraphicObject->SetGeometry(m_pGeometry);
    m_pNode = new qCBasic3dGraphNode;
    m_pNode->Attach3dObject(m_pGraphicObject);
    if (qCGameScene* scene = GetScene())
        scene->GetSceneGraph().GetRoot().AddChild(m_pNode);
    Rebuild();
}

void qCQuickMeshGo::DestroyCollision()
{
    if (!m_pCollision)
        return;
    if (qIPhysicWorld* world = m_pCollision->GetWorld())
        world->DestroyStaticTriangleMesh(m_pCollision);
    m_pCollision = nullptr;
}

// Can run twice, as on leaving the scene and then in the destructor. The graphic object is
// detached before the node is deleted, and deleted itself only afterwards.
void qCQuickMeshGo::DestroyGraphic()
{
    if (m_pNode)
    {
        if (m_pGraphicObject)
        {
            m_pGraphicObject->ClearGeometry();
            m_pNode->Detach3dObject(m_pGraphicObject);
        }
        if (m_pNode->GetParent())
            m_pNode->RemoveFromParent();
        delete m_pNode;
        m_pNode = nullptr;
    }
    delete m_pGraphicObject;
    m_pGraphicObject = nullptr;
    m_pGeometry.Release();
    m_pMeshBuffer.Release();
    DestroyCollision();
}

const qSTriangleMesh* qCQuickMeshGo::GetMesh() const
{
    if (!m_pMeshBuffer || m_pMeshBuffer->m_oMeshSet.m_vMeshes.IsEmpty())
        return nullptr;
    return m_pMeshBuffer->m_oMeshSet.m_vMeshes[0];
}

void qCQuickMeshGo::SetPosition(const qCVec3& position)
{
    // The old position has to be read before the base class stores the new one. Moving x from 2 to
    // 5 shifts every path point by 3.
    const qCVec3 old = GetPosition();
    qCPosRotGo::SetPosition(position);
    m_oPath.Translate(position - old);
    Rebuild();
}

void qCQuickMeshGo::SetRotation(const qCQuaternion& rotation)
{
    qCQuaternion change;
    change.SetConjugateProduct(rotation, GetRotation());
    qCPosRotGo::SetRotation(rotation);
    m_oPath.Rotate(GetPosition(), change);
    Rebuild();
}

void qCQuickMeshGo::ScalePath(const qCVec3& factors, const qCVec3& pivot)
{
    for (qCVec3& p : m_oPath.m_v3Points)
    {
        const qCVec3 d = p - pivot;
        // Scales the distance from the pivot: with the pivot at x 1 and factor 2, a point at x 4
        // goes to 1 + 3 * 2 = 7.
        p = pivot + qCVec3(d.m_fX * factors.m_fX, d.m_fY * factors.m_fY, d.m_fZ * factors.m_fZ);
    }
    Rebuild();
}

// Order matters: the old collision goes first, then the path is measured and smoothed, the mesh is
// filled under the buffer's lock, and bounds and new collision come from the finished triangles.
void qCQuickMeshGo::Rebuild()
{
    DestroyCollision();
    if (!m_bRender && !m_bCollision)
        return;
    m_oPath.m_bClosed = m_bClosed;
    m_oPath.UpdateLength();
    const bool smoothed = m_iSubdivision > 1;
    if (smoothed)
    {
        m_oSmoothedPath.Clear();
        m_oPath.ResampleSmooth(u32(m_iSubdivision), &m_oSmoothedPath.m_v3Points);
        m_oSmoothedPath.m_bClosed = m_bClosed;
        m_oSmoothedPath.UpdateLength();
    }
    const qCLine3d& w = smoothed ? m_oSmoothedPath : m_oPath;
    if (!m_pMeshBuffer || !m_pGeometry)
        return;
    if (w.GetPointCount() > kMaxPoints)
    {
        qLogError("Quick mesh '%s': %u path points after smoothing (at most %u): nothing built", GetName().GetData(),
                  w.GetPointCount(), kMaxPoints);
        return;
    }
    m_pMeshBuffer->Lock();
    qSTriangleMesh& mesh = *m_pMeshBuffer->m_oMeshSet.GetFirstMesh();
    mesh.Clear();
    qCVec3 up = GetWorldRotation().Rotate(qCVec3(0.0f, 1.0f, 0.0f));
    up.Normalize();
    if (m_bSweep)
    {
        m_oProfile.m_bClosed = m_bProfileClosed;
        m_oProfile.UpdateLength();
        qCTVector<f32> scales;
        if (m_fStartScale != 1.0f || m_fEndScale != 1.0f)
        {
            const u32 n = w.GetPointCount();
            // Four points from scale 1 to 2 get 1, 1.25, 1.5 and 1.75: the step is a quarter
            // because the divisor is the point count.
            for (u32 k = 0; k < n; ++k)
                scales.Append(m_fStartScale + (m_fEndScale - m_fStartScale) * f32(k) / f32(n));
        }
        mesh.BuildSweep(m_oProfile, w, scales);
    }
    else if (w.GetPointCount() > 2)
    {
        // BuildOutline reserves vertices that no triangle may end up using, which is why they are
        // removed next. Unwelding must precede the face normals, and the tangents below come after
        // the normals.
        BuildOutline(w, mesh, up);
        mesh.RemoveUnusedVertices();
        mesh.Unweld();
        QuickFaceNormals(mesh);
    }
    if (m_bRender && mesh.GetNbTriangles() > 0)
        mesh.ComputeTangents();
    m_pMeshBuffer->Invalidate();
    m_pMeshBuffer->Unlock();
    if (mesh.GetNbTriangles() == 0)
    {
        if (m_pNode)
            m_pNode->SetEnabled(false);
        return;
    }
    // A hidden mesh stays hidden when a move or an edit rebuilds it.
    if (m_pNode)
        m_pNode->SetEnabled(m_bRender && IsActive());
    m_pGeometry->UpdateBounds();
    if (m_pGraphicObject)
        m_pGraphicObject->RefreshBounds();
    if (!m_bCollision)
        return;
    if (qIPhysicWorld* world = FindPhysicWorld(GetScene()))
    {
        // The vertices are already in world space, hence the default placement. Without a physics
        // world no collision is made.
        m_pCollision = world->CreateStaticTriangleMesh(m_oCollisionFilter, mesh, qSPhysicPlacement());
        if (m_pCollision && !m_pCollision->IsActive())
            m_pCollision->SetActive(true);
    }
}

// Fills the mesh in three blocks for n points: the top rim from 0, five wall vertices per point
// from n, then six border vertices per point from 6n. With n = 4 the walls take 4 to 23 and the
// border starts at 24. The mesh must arrive empty, as rim and cap use the bare point index.
void qCQuickMeshGo::BuildOutline(const qCLine3d& w, qSTriangleMesh& mesh, const qCVec3& up) const
{
    const u32 n = w.GetPointCount();
    const f32 h = m_fHeight, o = m_fBottomOffset, b = m_fBorderWidth;
    const f32 su = m_v2UvScale.m_fX, sv = m_v2UvScale.m_fY;
    const bool closed = w.m_bClosed;
    const qCVec3* p = w.m_v3Points.GetData();

    // The local copy only drives the texture coordinates.
    qCLine3d local(w);
    qCQuaternion inverse = GetWorldRotation();
    // For a unit quaternion the conjugate is the inverse. The local copy undoes rotation, then
    // position, so the texture stays put on the mesh when the object moves.
    inverse = qCQuaternion(-inverse.m_fX, -inverse.m_fY, -inverse.m_fZ, inverse.m_fW);
    local.Rotate(GetPosition(), inverse);
    local.Translate(qCVec3(0.0f, 0.0f, 0.0f) - GetWorldPosition());
    const qCVec3* l = local.m_v3Points.GetData();
    qCTVector<qCVec3> sides, localSides;
    qCTVector<u8> hasSide;
    for (u32 i = 0; i < n; ++i)
    {
        qCVec3 side, localSide;
        hasSide.Append(QuickSideNormal(w, i, side) ? 1 : 0);
        QuickSideNormal(local, i, localSide);
        sides.Append(side);
        localSides.Append(localSide);
    }
    auto prev = [n](u32 i) { return i == 0 ? n - 1 : i - 1; };

    qSVertex* top = mesh.AddVertices(n);
    for (u32 i = 0; i < n; ++i)
        QuickVertex(top[i], p[i], l[i].m_fX * su, l[i].m_fZ * sv, up);

    qCTVector<qSTriangle> ears;
    if (m_bFill)
    {
        qCTVector<qCVec2> outline;
        for (u32 i = 0; i < n; ++i)
            outline.Append(qCVec2(p[i].m_fX, p[i].m_fZ));
        TriangulatePolygon(outline, &ears);
        // The triangulation already gives the reversed winding: the cap faces up.
        for (const qSTriangle& t : ears)
            QuickTriangle(mesh, t.m_auIndex[0], t.m_auIndex[1], t.m_auIndex[2]);
    }
    // With neither height nor offset only the cap remains. A zero height with an offset still goes
    // on and gives a flat rim.
    if (h == 0.0f && o == 0.0f)
        return;

    // Points along the object's up axis and is subtracted, so a positive height puts the bottom
    // below the path and a negative one above it.
    const qCVec3 down = GetWorldRotation().Rotate(qCVec3(0.0f, 1.0f, 0.0f)) * h;
    auto V = [n](u32 i, u32 k) { return n + 5 * i + k; };
    // May move the vertex storage, so the data pointer is fetched anew afterwards and the rim
    // pointer is no longer used.
    mesh.AddVertices(5 * n);
    for (u32 i = 0; i < n; ++i)
    {
        qCVec3 bottom = p[i] - down;
        if (o != 0.0f && hasSide[i])
            bottom = bottom - sides[i] * o;
        const u32 q = prev(i);
        // Slots 0 to 2 lie at the bottom, 3 and 4 at the path. Slots 2 and 4 end the wall arriving
        // from the previous point: they take that point's u, and its v plus the wall length g. A
        // wall 10 long at a v scale of 0.5 spans 5.
        const f32 g = (l[i] - l[q]).GetNorm();
        qSVertex* v = mesh.m_vVertices.GetData();
        QuickVertex(v[V(i, 0)], bottom, (l[i].m_fX + h) * su, l[i].m_fZ * sv, up);
        QuickVertex(v[V(i, 1)], bottom, (l[i].m_fX + h) * su, l[i].m_fZ * sv, up);
        QuickVertex(v[V(i, 2)], bottom, (l[q].m_fX + h) * su, (l[q].m_fZ + g) * sv, up);
        QuickVertex(v[V(i, 3)], p[i], l[i].m_fX * su, l[i].m_fZ * sv, up);
        QuickVertex(v[V(i, 4)], p[i], l[q].m_fX * su, (l[q].m_fZ + g) * sv, up);
    }
    for (u32 i = 0; i < n; ++i)
    {
        // Four points make four walls when closed, the last running from 3 back to 0, and three
        // when open.
        if (!closed && i + 1 >= n)
            continue;
        const u32 j = (i + 1) % n;
        QuickTriangle(mesh, V(i, 3), V(i, 1), V(j, 2));
        QuickTriangle(mesh, V(i, 3), V(j, 2), V(j, 4));
    }

    if (b != 0.0f && h != 0.0f)
    {
        const u32 start = mesh.GetNbVertices();
        auto W = [start](u32 i, u32 k) { return start + 6 * i + k; };
        mesh.AddVertices(6 * n);
        qSVertex* v = mesh.m_vVertices.GetData();
        for (u32 i = 0; i < n; ++i)
        {
            if (!hasSide[i])
                continue;
            const qCVec3 push = sides[i] * -b;
            const u32 q = prev(i);
            // Copies the whole vertex, then renews what the push changes: position, texture
            // coordinate and the colour that carries x and z.
            auto moved = [&](u32 to, u32 from, f32 u, f32 vv) {
                v[to] = v[from];
                v[to].m_v3Position = v[from].m_v3Position + push;
                v[to].m_v2TexCoord = qCVec2(u, vv);
                v[to].m_cColor = qCColor(v[to].m_v3Position.m_fX, 0.0f, v[to].m_v3Position.m_fZ, 0.0f);
            };
            const qCVec2 uv0 = v[i].m_v2TexCoord - qCVec2(localSides[i].m_fX, localSides[i].m_fZ) * b;
            // Has to be written before e is worked out below, which reads its position.
            moved(W(i, 0), i, uv0.m_fX, uv0.m_fY);
            moved(W(i, 1), V(i, 3), uv0.m_fX, uv0.m_fY);
            // Length of the pushed segment, which can differ from g where the path bends; it takes
            // g's part in the border's v.
            const f32 e = ((p[q] - sides[q] * b) - v[W(i, 0)].m_v3Position).GetNorm();
            const qCVec2 uvPrev = v[q].m_v2TexCoord - qCVec2(localSides[q].m_fX, localSides[q].m_fZ) * b;
            moved(W(i, 2), V(i, 4), uvPrev.m_fX, uvPrev.m_fY + e);
            moved(W(i, 3), V(i, 0), uv0.m_fX + h, uv0.m_fY);
            moved(W(i, 4), V(i, 1), uv0.m_fX + h, uv0.m_fY);
            moved(W(i, 5), V(i, 2), uvPrev.m_fX + h, uvPrev.m_fY + e);
        }
        // A negative height turns the border's side and bottom strip over, so their winding is
        // reversed; the strip along the path lies level with the rim and keeps its winding.
        const bool flipped = h < 0.0f;
        for (u32 i = 0; i < n; ++i)
        {
            if (!hasSide[i] || (!closed && i + 1 >= n))
                continue;
            const u32 j = (i + 1) % n;
            QuickTriangle(mesh, W(i, 1), W(j, 5), W(j, 2), flipped);
            QuickTriangle(mesh, W(i, 1), W(i, 4), W(j, 5), flipped);
            QuickTriangle(mesh, W(j, 0), j, i);
            QuickTriangle(mesh, W(i, 0), W(j, 0), i);
            QuickTriangle(mesh, V(i, 0), V(j, 0), W(j, 3), flipped);
            QuickTriangle(mesh, V(i, 0), W(j, 3), W(i, 3), flipped);
        }
        // An open path leaves a gap between wall and border at both ends; two triangles close
        // each.
        if (!closed)
        {
            const u32 e = n - 1;
            QuickTriangle(mesh, W(0, 5), W(0, 2), V(0, 4), flipped);
            QuickTriangle(mesh, V(0, 2), W(0, 5), V(0, 4), flipped);
            QuickTriangle(mesh, V(e, 3), W(e, 1), W(e, 4), flipped);
            QuickTriangle(mesh, V(e, 3), W(e, 4), V(e, 1), flipped);
        }
    }
    // Reuses the top cap's triangles on the bottom vertices in reversed order, so the cap faces
    // the other way. With n = 4 the ear 0, 1, 2 becomes 14, 9, 4.
    if (m_bFill && h > 0.0f)
        for (const qSTriangle& t : ears)
            QuickTriangle(mesh, V(t.m_auIndex[2], 0), V(t.m_auIndex[1], 0), V(t.m_auIndex[0], 0));
}

void qCQuickMeshGo::GetDebugBox(qCOBox3& out) const
{
    if (m_pNode && m_pGeometry)
    {
        out.m_b3Box = m_pGeometry->m_oBounds;
        out.m_m4Transform = m_pNode->GetWorldMatrix();
        return;
    }
    m_oPath.GetBounds(&out.m_b3Box);
}

void qCQuickMeshGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPosRotGo::DebugDraw(renderer, params);
    if (!renderer)
        return;
    const bool requested = params.m_abRequests[0] || params.m_abRequests[1];
    if (m_pMeshBuffer && (requested || qIDebugDrawFlags::IsOn(kQuickWireframeFlag)))
        renderer->DrawMeshBuffer(m_pMeshBuffer.Get(), params.m_oDrawParams);
    if (m_pMeshBuffer && m_bCollision && qIDebugDrawFlags::IsOn(qIPhysicSceneContext::kTypeId))
    {
        qSImDrawParams draw = qSImDrawParams::GetDefault();
        draw.m_oColor = qSPhysicFlags::GetInstance().GetMaskColour(m_oCollisionFilter.m_uGroup);
        renderer->DrawMeshBuffer(m_pMeshBuffer.Get(), draw);
        draw.m_oColor.m_fA = 0.25f;
        renderer->DrawMeshBuffer(m_pMeshBuffer.Get(), draw);
    }
    if (!requested)
        return;
    qSImDrawParams line = qSImDrawParams::GetDefault();
    line.m_oColor = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    renderer->DrawPolyline(m_oPath.m_v3Points, m_oPath.m_bClosed, line);
    if (m_bSweep)
    {
        line.m_oColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
        renderer->DrawPolyline(m_oProfile.m_v3Points, m_oProfile.m_bClosed, line);
    }
    // Same condition as the smoothing in Rebuild, so a path left over from an earlier subdivision
    // is not drawn.
    if (m_iSubdivision >= 2)
    {
        line.m_oColor = qCColor(0.0f, 0.5f, 0.0f, 1.0f);
        renderer->DrawPolyline(m_oSmoothedPath.m_v3Points, m_oSmoothedPath.m_bClosed, line);
    }
}
