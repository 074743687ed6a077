/*
 * Draw passes the settings' material to _Render, which locks the mesh buffer, has BuildMesh refill
 * it through the virtual _AppendBeamStrip, and submits one draw record. The two concrete renderers
 * differ mainly in that strip: a ribbon two vertices wide or a ring of vertices per point. The
 * billboard renderer also needs its Update to run before drawing, since that is where it picks up
 * the camera axes. Points, sizes, colours and distances come ready made from the graphic object's
 * beams.
 */
#include "effects/beams/BeamRenderers.h"

#include "cameras/CameraSceneContext.h"
#include "effects/framework/VisualEffect.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/VectorOps.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "partitioning/TriangleMesh.h"
#include "render/Camera.h"
#include "render/MaterialOverride.h"
#include "render/RenderCollector.h"
#include "render/scenegraph/SceneGraph.h"

#include <cfloat>
#include <cmath>

namespace
{
// The format word of the 12-float beam vertex: positions, normals, texture coordinates and
// triangles (45). The colours travel in the same vertex record, which the back end uploads whole.
constexpr u32 kBeamChannels = MeshChannel_Position | MeshChannel_Normal | MeshChannel_TexCoord | MeshChannel_Triangles;

Q_RS_CLASS_FILL(FillBillboard, "Billboard", 1, 0)
Q_RS_CLASS_FILL(FillMesh, "Mesh", 1, 1)

const qCVec3 kYAxis{0.0f, 1.0f, 0.0f};

void SetBeamVertex(qSVertex& v, const qCVec3& position, const qCVec3& normal, f32 u, f32 vv, const qCColor& color)
{
    v.m_v3Position = position;
    v.m_v3Normal = normal;
    v.m_v2TexCoord = qCVec2(u, vv);
    v.m_cColor = color;
}
} // namespace

Q_META_CLASS_REGISTER(qI3dBeamRendererSetting, qIRsSettings, MetaClassOption_Abstract,
                      &qI3dBeamRendererSetting::_RegisterMembers)
Q_META_CLASS_REGISTER(qI3dBeamRenderer, qIRsRuntime, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qC3dBillboardBeamRendererSetting, qI3dBeamRendererSetting, MetaClassOption_NoCopy,
                      &FillBillboard)
Q_META_CLASS_REGISTER(qC3dBillboardBeamRenderer, qI3dBeamRenderer, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qC3dMeshBeamRendererSetting, qI3dBeamRendererSetting, MetaClassOption_NoCopy, &FillMesh)
Q_META_CLASS_REGISTER(qC3dMeshBeamRenderer, qI3dBeamRenderer, MetaClassOption_None, nullptr)

// ---- settings -----------------------------------------------------------------------------------

void qI3dBeamRendererSetting::_RegisterMembers(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qI3dBeamRendererSetting, m_bActive, kActiveMemberId);
}

bool qI3dBeamRendererSetting::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr);
}

bool qI3dBeamRendererSetting::_SerializeMaterial(qISerializer& s)
{
    const bool saving = s.IsSaving();
    // The old reference is released before reading, and the new one is resolved only once it has
    // been read. Saving leaves the material as it is.
    if (!saving)
        m_oMaterial.Release();
    if (!m_oMaterial.Serialize(s))
        return false;
    if (!saving && !m_oMaterial.IsEmpty())
    {
        const u32 flags = 5;
        m_oMaterial.Resolve(&flags);
    }
    return true;
}

void qI3dBeamRendererSetting::SetMaterial(const qCResourceRef& ref)
{
    m_oMaterial = ref;
    if (!m_oMaterial.IsEmpty())
    {
        const u32 flags = 5;
        m_oMaterial.Resolve(&flags);
    }
}

bool qC3dBillboardBeamRendererSetting::Serialize(qISerializer& s)
{
    return qI3dBeamRendererSetting::Serialize(s) && _SerializeMaterial(s);
}

qIMetaClass* qC3dBillboardBeamRendererSetting::GetRuntimeMetaClass() const
{
    return qC3dBillboardBeamRenderer::GetStaticMetaClass();
}

bool qC3dMeshBeamRendererSetting::Serialize(qISerializer& s)
{
    if (!qI3dBeamRendererSetting::Serialize(s) || !_SerializeMaterial(s))
        return false;
    // The older layout goes through a signed local, so the member changes only after the value has
    // passed the check. Without it a stored -1 would become 4294967295 sides.
    if (GetEffectClassMinor(s, GetStaticMetaClass()) < 1)
    {
        i32 sides = i32(m_uSideCount);
        if (!s.SerializeInt(sides, nullptr))
            return false;
        if (sides < 0)
        {
            s.ReportError("qC3dMeshBeamRendererSetting: side count %d is below 0", sides);
            return false;
        }
        m_uSideCount = u32(sides);
        return true;
    }
    return s.SerializeUInt(m_uSideCount, nullptr);
}

qIMetaClass* qC3dMeshBeamRendererSetting::GetRuntimeMetaClass() const
{
    return qC3dMeshBeamRenderer::GetStaticMetaClass();
}

// ---- base renderer ------------------------------------------------------------------------------

f32 BeamTextureU(const qSBeam& beam, f32 distance)
{
    // At distance 3, a texture length of 2 gives 1.5, so the texture repeats along the beam. In
    // the other mode a beam 6 long gives 0.5, and the texture spans the beam once. The last
    // point's distance serves as the beam's length, so distances must accumulate from the first
    // point.
    if (beam.m_bTextureLengthMode)
        return beam.m_fTextureLength != 0.0f ? distance / beam.m_fTextureLength : 0.0f;
    const f32 length = beam.m_vPoints.IsEmpty() ? 0.0f : beam.m_vPoints[beam.m_vPoints.GetCount() - 1].m_fDistance;
    return length != 0.0f ? distance / length : 0.0f;
}

bool qI3dBeamRenderer::IsActive() const
{
    const auto* s = static_cast<const qI3dBeamRendererSetting*>(GetSettings());
    return s && s->m_bActive;
}

qI3dBeamRenderer::qI3dBeamRenderer()
{
    _GetMeshBuffer();
}

qCMeshBuffer* qI3dBeamRenderer::_GetMeshBuffer()
{
    if (!m_pMeshBuffer)
    {
        const u32 flags = 5; // GPU object at once, CPU data kept
        GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_pMeshBuffer);
    }
    return m_pMeshBuffer.Get();
}

// The active flag is not consulted here; a caller that wants it respected has to ask IsActive
// first.
bool qI3dBeamRenderer::Draw(qIRenderCollector& collector, qCBeamGraphic3dObject& object)
{
    const auto* s = static_cast<const qI3dBeamRendererSetting*>(GetSettings());
    if (qCMaterial* material = s ? s->m_oMaterial.Get() : nullptr)
        _Render(collector, object, *material);
    return true;
}

void qI3dBeamRenderer::DebugDraw(qCImRenderer& renderer, u32, const qI3dGraphNode*, const qCMatrix4&)
{
    if (m_pMeshBuffer)
        renderer.DrawMeshBuffer(m_pMeshBuffer.Get(), qSImDrawParams());
}

void qI3dBeamRenderer::BuildMesh(qSTriangleMesh& mesh, const qCBeamGraphic3dObject& object)
{
    // The strips append behind whatever the mesh holds, so last frame's geometry has to go first
    // or it would be drawn again.
    mesh.m_vTriangles.Clear();
    mesh.m_vVertices.Clear();
    mesh.DeleteVertexLayers();
    for (const qSBeam& beam : object.m_vSegments)
        _AppendBeamStrip(mesh, beam);
}

void qI3dBeamRenderer::_Render(qIRenderCollector& collector, qCBeamGraphic3dObject& object, qCMaterial& material)
{
    qI3dGraphNode* node = object.GetNode();
    // Without a node there is nothing to place the draw with, and without a buffer nowhere to
    // build it, so nothing is queued.
    if (!node || !_GetMeshBuffer())
        return;
    const qSRenderDrawRecord record = MakeDynamicMeshRecord(m_pMeshBuffer.Get(), material, *node, object.GetWorldBox());

    qCMeshBuffer& buffer = *m_pMeshBuffer;
    // Filling happens between Lock and Unlock, with the channels marked dirty because the contents
    // change on every call. The draw is submitted only after the buffer is unlocked.
    buffer.Lock();
    buffer.m_uChannelMask = kBeamChannels;
    buffer.MarkDirty(kBeamChannels);
    if (qSTriangleMesh* mesh = buffer.m_oMeshSet.GetFirstMesh())
        BuildMesh(*mesh, object);
    buffer.Unlock();
    collector.Submit(record, record.m_bFlagB, nullptr);
}

// ---- billboard ----------------------------------------------------------------------------------

void qC3dBillboardBeamRenderer::Update(const qSBeamUpdateContext& context, const qSTime&)
{
    // Without a game scene or camera context the axes from the last successful update stay in use.
    const auto* scene = dynamic_cast<const qCGameScene*>(context.m_pScene);
    qCCameraSceneContext* cameras = scene ? scene->GetCameraContext() : nullptr;
    if (!cameras)
        return;
    qCMatrix4 world;
    cameras->GetOutputCamera().GetWorldMatrix(world);
    m_v3Axis = world.GetRow(2);
    m_v3SideReference = world.GetRow(0);
}

void qC3dBillboardBeamRenderer::_AppendBeamStrip(qSTriangleMesh& mesh, const qSBeam& beam)
{
    const u32 n = beam.m_vPoints.GetCount();
    if (n < 2)
        return;
    // n points make n - 1 quads sharing their edge vertices: 5 points give 4 quads and 10
    // vertices, which the loop fills two at a time.
    qSVertex* pair = mesh.AddQuadStrip(n - 1, false);
    if (!pair)
        return;
    for (const qCBeamPoint& p : beam.m_vPoints)
    {
        const f32 u = BeamTextureU(beam, p.m_fDistance) + p.m_v2TextureOffset.m_fX;
        const f32 v = p.m_v2TextureOffset.m_fY;
        // The side is perpendicular to both the beam and the camera axis, which turns the ribbon's
        // flat face to the view. Where the beam runs along that axis the cross product vanishes
        // and can't be normalised, so the camera's X row gives the width direction.
        qCVec3 side = p.m_v3Tangent.Cross(m_v3Axis);
        if (side.GetSquaredNorm() > kVec3NormalizeLimit)
            side.Normalize();
        else
            side = m_v3SideReference;
        // Tilts the camera axis square to the beam: tangent (1,0,0) and axis (0,0,1) give side
        // (0,-1,0) and normal (0,0,1).
        const qCVec3 normal = side.Cross(p.m_v3Tangent);
        // The point size is the full ribbon width, half to either side.
        const qCVec3 half = side * (p.m_fSize * 0.5f);
        SetBeamVertex(pair[0], p.m_v3Position - half, normal, u, v + 1.0f, p.m_oColor);
        SetBeamVertex(pair[1], p.m_v3Position + half, normal, u, v, p.m_oColor);
        pair += 2;
    }
}

// ---- mesh ---------------------------------------------------------------------------------------

const qCTVector<qCVec3>& qC3dMeshBeamRenderer::GetRing()
{
    const auto* s = static_cast<const qC3dMeshBeamRendererSetting*>(GetSettings());
    const u32 sides = s ? s->m_uSideCount : 6;
    // The ring is cached and its length doubles as the record of the side count it was built for.
    // Four sides give (0.5,0), (0,0.5), (-0.5,0) and (0,-0.5); zero sides give an empty ring,
    // which the strip code skips.
    if (m_vRing.GetCount() != sides)
    {
        m_vRing.Clear();
        const f32 step = 6.2831855f / f32(sides);
        f32 angle = 0.0f;
        for (u32 i = 0; i < sides; ++i, angle += step)
            m_vRing.Append(qCVec3(0.5f * std::cos(angle), 0.5f * std::sin(angle), 0.0f));
    }
    return m_vRing;
}

void qC3dMeshBeamRenderer::_AppendBeamStrip(qSTriangleMesh& mesh, const qSBeam& beam)
{
    const qCTVector<qCVec3>& ring = GetRing();
    const u32 n = beam.m_vPoints.GetCount();
    const u32 sides = ring.GetCount();
    if (n < 2 || sides == 0)
        return;
    // Counted in 64 bits so that the products and sums can be checked before they are narrowed to
    // the u32 indices. Three points with 6 sides need 21 vertices and 24 triangles. A beam that
    // would exceed the limit is left out whole.
    const u64 vertexCount = u64(n) * (sides + 1);
    const u64 triangleCount = u64(n - 1) * sides * 2;
    if (mesh.GetNbVertices() + vertexCount > 0xFFFFFFFFull || mesh.GetNbTriangles() + triangleCount > 0xFFFFFFFFull)
        return;
    // Must be read before AddVertices raises the count, as the new indices start here.
    const u32 first = mesh.GetNbVertices();
    qSVertex* vertices = mesh.AddVertices(u32(vertexCount));
    qSTriangle* triangles = mesh.AddTriangles(u32(triangleCount));
    for (u32 i = 0; i + 1 < n; ++i)
    {
        // b is the first vertex of ring i, and adding sides + 1 reaches the same corner on the
        // next ring. With 6 sides, i = 0, j = 0 and first = 0 the quad is (0,1,7) and (1,8,7). The
        // last side uses the duplicate vertex 6, so no index wraps around.
        const u32 b = first + i * (sides + 1);
        for (u32 j = 0; j < sides; ++j)
        {
            *triangles++ = qSTriangle{{b + j, b + j + 1, b + j + sides + 1}};
            *triangles++ = qSTriangle{{b + j + 1, b + j + sides + 2, b + j + sides + 1}};
        }
    }
    // Vertices must be written ring by ring, sides + 1 per point, to match the indices above.
    for (const qCBeamPoint& p : beam.m_vPoints)
    {
        qCVec3 right(1.0f, 0.0f, 0.0f);
        qCVec3 up(0.0f, 1.0f, 0.0f);
        qCVec3 forward(0.0f, 0.0f, 1.0f);
        if (!qCVec3::IsParallel(p.m_v3Tangent, kYAxis))
        {
            ComputeRightUpAxes(p.m_v3Tangent, kYAxis, right, up);
            forward = p.m_v3Tangent;
        }
        // The ring has diameter 1, so the point size becomes the tube's diameter.
        right *= p.m_fSize;
        up *= p.m_fSize;
        forward *= p.m_fSize;
        const f32 u = BeamTextureU(beam, p.m_fDistance) + p.m_v2TextureOffset.m_fX;
        for (u32 k = 0; k <= sides; ++k)
        {
            // At k = sides the modulo returns to the first corner while the texture coordinate
            // reaches 1 instead of 0; sharing one vertex would squeeze the whole texture backwards
            // into the last side.
            const qCVec3& r = ring[k % sides];
            const qCVec3 position = p.m_v3Position + right * r.m_fX + up * r.m_fY + forward * r.m_fZ;
            qCVec3 normal = position - p.m_v3Position;
            normal.Normalize();
            SetBeamVertex(*vertices++, position, normal, u, f32(k) / f32(sides) + p.m_v2TextureOffset.m_fY, p.m_oColor);
        }
    }
}
