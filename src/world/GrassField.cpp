/*
 * Scatters grass roots as mesh points and feeds the shader values that shape the blades. The
 * settings generate roots from a seed, either over a rectangle with optional ground rays or over a
 * height map with a byte mask. A grass field puts one such mesh on one node, rebuilding points and
 * bounds when they are marked dirty; a fuzz field sorts given points into square cells with one
 * object per cell. Both share the shading helper, which caches values and writes them into params
 * owned by the field's override. Init creates those params and Uninit must release them before the
 * field goes away.
 */
#include "world/GrassField.h"
#include "world/HmInputLayer.h"

#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicFlags.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/hashing/HashId.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "partitioning/TriangleMesh.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderLayer.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace
{
void FillGrassPatchSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Grassfield settings"_qs);
    metaClass->SetVersion(qCGrassFieldSettings::kVersionMajor, qCGrassFieldSettings::kVersionMinor);
}

// The sequence of the C runtime's rand(): a 15-bit value right after each step, as a unit value.
struct SGrassPatchRandom
{
    u32 m_uState;
    f32 Draw()
    {
        // Unsigned wrap-around is part of the sequence. From state 1 the new state is 2745024, its
        // upper bits give 41, and the result is 41 / 32767, about 0.00125. Both 0 and 1 can be
        // drawn.
        m_uState = m_uState * 214013u + 2531011u;
        return f32((m_uState >> 16) & 0x7FFFu) * (1.0f / 32767.0f);
    }
};

// The index ties a name to its param: CreateParams and ReleaseParams must use the same number,
// from 0 to 9, for the same pointer.
const qCHashId& GrassParamName(u32 index)
{
    static const qCHashId names[] = {
        qCHashId("_grassHeight"_qs),        qCHashId("_grassWidthRatio"_qs),    qCHashId("_grassHeightNoiseRatio"_qs),
        qCHashId("_grassNbQuad"_qs),        qCHashId("_grassCameraOriented"_qs), qCHashId("_camPos"_qs),
        qCHashId("_windDirection"_qs),      qCHashId("_windSpeedForceFreq"_qs), qCHashId("_collisionMap"_qs),
        qCHashId("_topViewProjMat"_qs),
    };
    return names[index];
}

// Takes param out of set when the set still holds it (a cleared override already freed it).
template <class T>
void RemoveGrassParam(qCShaderParamSet& set, T*& param, u32 index)
{
    // The pointer is compared and not followed, so one whose param was already freed does no harm
    // here.
    if (param && set.FindParam(GrassParamName(index)) == param)
        set.RemoveParam(param);
    param = nullptr;
}

// A dynamic geometry of one mesh over one mesh buffer of points, with material.
bool CreateGrassPointGeometry(qCGeometryPtr& geometry, qCMeshPtr& mesh, qCMeshBufferPtr& buffer, const qCMaterialRef& material)
{
    const u32 bufferFlags = 5;
    const u32 flags = 1;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &bufferFlags, buffer);
    GetMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, mesh);
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, geometry);
    // Whatever was made before the failure stays in the caller's pointers: the grass field
    // releases it in Uninit, and Build drops it with its local variables.
    if (!buffer || !mesh || !geometry)
        return false;
    buffer->Lock();
    buffer->m_uChannelMask = MeshChannel_Position | MeshChannel_Normal | MeshChannel_TexCoord | MeshChannel_Color;
    buffer->Unlock();
    mesh->Lock();
    mesh->m_pMeshBuffer = buffer;
    mesh->m_pMaterial = material.GetPointer();
    mesh->Unlock();
    geometry->AddMesh(mesh);
    return true;
}

void GiveGrassMaterial(qCMesh& mesh, const qCMaterialRef& material)
{
    mesh.Lock();
    mesh.m_pMaterial = material.GetPointer();
    mesh.Unlock();
}

// Copies reference and resolves it unless empty; false when it was already the same.
bool TakeGrassMaterial(qCMaterialRef& held, const qCMaterialRef& given)
{
    // The resolved resource is compared as well, so the same reference with another loaded
    // material still counts as a change.
    if (held == given && held.Get() == given.Get())
        return false;
    held = given;
    // A reference that arrives already resolved is used as it is; only an unresolved one is loaded
    // here.
    if (held.IsEmpty())
        held.Release();
    else if (!held.Get())
        held.Resolve();
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qCGrassFieldSettings, qISerializable, MetaClassOption_None, &FillGrassPatchSettings)
Q_META_CLASS_REGISTER(qCGrassField, qCNullClass, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCFuzzField, qCNullClass, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCGrassFieldSettings::qCGrassFieldSettings()
{
    // The default ramp is full at 0, the patch's centre, and empty at 1, its outer limit. It has
    // no effect until a distribution is chosen.
    m_oDensityRamp.SetRange(0.0f, 1.0f);
    m_oDensityRamp.SetKey(0.0f, 1.0f);
    m_oDensityRamp.SetKey(1.0f, 0.0f);
}

bool qCGrassFieldSettings::Serialize(qISerializer& s)
{
    if (!SerializeBoundedWord(s, m_eGround, GroundCount - 1, true, "the grass field's ground mode") ||
        !s.SerializeFloat(m_v2Min.m_fX, "") || !s.SerializeFloat(m_v2Min.m_fY, "") ||
        !s.SerializeFloat(m_v2Max.m_fX, "") || !s.SerializeFloat(m_v2Max.m_fY, "") ||
        !s.SerializeFloat(m_fDensity, "") || !s.SerializeUInt(m_uSeed, ""))
        return false;
    // A 1.0 stream keeps the present ramp and distribution, and a 1.1 stream keeps the present
    // distribution.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor >= 1 && !m_oDensityRamp.Serialize(s))
        return false;
    if (minor >= 2 &&
        !SerializeBoundedWord(s, m_eDistribution, DistributionCount - 1, true, "the grass field's distribution"))
        return false;
    return true;
}

// A corner beyond the maximum is held at it, axis by axis, so the rectangle never turns inside
// out: with a maximum of (10, 10), a corner of (12, 3) is stored as (10, 3).
void qCGrassFieldSettings::SetMin(const qCVec2& corner)
{
    const qCVec2 ordered(std::min(corner.m_fX, m_v2Max.m_fX), std::min(corner.m_fY, m_v2Max.m_fY));
    if (ordered.m_fX != m_v2Min.m_fX || ordered.m_fY != m_v2Min.m_fY)
        m_v2Min = ordered;
}

// Call order matters when the rectangle moves past its old place. Going from 0..1 to 5..6, calling
// SetMin first stops at 1 and ends with 1..6, while calling SetMax first gives 5..6. Moving
// downwards needs SetMin first.
void qCGrassFieldSettings::SetMax(const qCVec2& corner)
{
    const qCVec2 ordered(std::max(corner.m_fX, m_v2Min.m_fX), std::max(corner.m_fY, m_v2Min.m_fY));
    if (ordered.m_fX != m_v2Max.m_fX || ordered.m_fY != m_v2Max.m_fY)
        m_v2Max = ordered;
}

u32 qCGrassFieldSettings::CountCandidates(u32 maxCandidates) const
{
    // In double: a large patch must not wrap or overflow the count.
    const f64 width = f64(m_v2Max.m_fX) - f64(m_v2Min.m_fX);
    const f64 depth = f64(m_v2Max.m_fY) - f64(m_v2Min.m_fY);
    const f64 n = width * depth * f64(m_fDensity);
    // Written as a negation so that a NaN also gives 0. The count is cut to a whole number: 10 by
    // 5 at density 0.51 is 25.5 and gives 25.
    if (!(n >= 1.0))
        return 0;
    if (n > f64(maxCandidates))
    {
        qLogWarn("Grass field: %g roots asked for (area %g x %g, density %g); cut to %u", n, width, depth,
                 f64(m_fDensity), maxCandidates);
        return maxCandidates;
    }
    return u32(n);
}

qCGrassFieldSettings::qSGroundResult qCGrassFieldSettings::GenerateOnArea(qSTriangleMesh& mesh, qIPhysicWorld* world,
                                                                          const qCVec3& origin, u32 maxCandidates) const
{
    // Cleared before the early return, so a patch without candidates ends up empty instead of
    // keeping its old roots.
    mesh.Clear();
    mesh.DeleteVertexLayers();
    qSGroundResult ground;
    const f32 width = m_v2Max.m_fX - m_v2Min.m_fX;
    const f32 depth = m_v2Max.m_fY - m_v2Min.m_fY;
    const u32 n = CountCandidates(maxCandidates);
    // Beyond this point neither width nor depth is 0, since the area times the density reached at
    // least 1; the divisions below rely on that.
    if (n == 0)
        return ground;
    const qCVec2 centre(m_v2Min.m_fX + width * 0.5f, m_v2Min.m_fY + depth * 0.5f);
    const f32 halfDiagonal = std::sqrt(width * width + depth * depth) * 0.5f;
    // Without a physics world a patch that should stick to the ground stays flat at local height
    // 0.
    const bool stick = m_eGround == Ground_StickToGround && world;
    f32 lowest = 0.0f, highest = 0.0f;
    bool hit = false;
    SGrassPatchRandom random{m_uSeed};
    for (u32 i = 0; i < n; ++i)
    {
        // The order of draws, x and then z, is part of the result: the same seed gives the same
        // roots as long as it is kept.
        const f32 x = m_v2Min.m_fX + random.Draw() * width;
        const f32 z = m_v2Min.m_fY + random.Draw() * depth;
        if (m_eDistribution != Distribution_None)
        {
            f32 t;
            if (m_eDistribution == Distribution_DistanceFromCenter)
            {
                const f32 dx = x - centre.m_fX, dz = z - centre.m_fY;
                // 0 at the centre and 1 at the corners. The middle of an edge is nearer: in a 4 by
                // 4 patch it lies 2 / 2.83 away, about 0.71.
                t = std::sqrt(dx * dx + dz * dz) / halfDiagonal;
            }
            else
            {
                const f32 fx = std::min(x - m_v2Min.m_fX, m_v2Max.m_fX - x) / (width * 0.5f);
                const f32 fz = std::min(z - m_v2Min.m_fY, m_v2Max.m_fY - z) / (depth * 0.5f);
                // 0 at the centre and 1 along the whole edge, led by the nearer side. In a patch
                // 10 by 10, a root 1 from one side and 5 from the next has fractions 0.2 and 1, so
                // t is 0.8.
                t = 1.0f - std::min(fx, fz);
            }
            // A ramp without keys counts as 0 and drops every candidate.
            const f32 w = m_oDensityRamp.GetKeyCount() ? m_oDensityRamp.Evaluate(t) : 0.0f;
            // A weight of 0.4 keeps the root when the draw is below 0.4. A weight of 1 or more
            // keeps it without drawing, so changing the ramp also shifts the positions of later
            // roots. A NaN weight drops the root.
            if (!(w >= 1.0f) && !(w > random.Draw()))
                continue;
        }
        qSVertex& root = *mesh.AddVertex();
        root.m_v3Position = qCVec3(x, 0.0f, z);
        root.m_v2TexCoord = qCVec2((x - m_v2Min.m_fX) / width, (z - m_v2Min.m_fY) / depth);
        if (!stick)
            continue;
        // Roots are local to the node, while the ray is in world space. It starts at the node's
        // own height and goes down, so ground above the node is not found.
        const qCVec3 start(origin.m_fX + x, origin.m_fY, origin.m_fZ + z);
        const qCVec3 end(start.m_fX, origin.m_fY - kGroundRayLength, start.m_fZ);
        qSClosestRayHit closest;
        world->RayCast(kPhysicFilterAll, start, end, &RecordClosestRayHit, &closest, false);
        // A root whose ray hits nothing stays at local height 0 and is left out of the span and
        // depth.
        if (!closest.m_pObject)
            continue;
        const f32 f = closest.m_fFraction;
        const f32 h = (1.0f - f) * start.m_fY + f * end.m_fY;
        // Back to local height. With the node at 10 and hits at 7 and 9 the roots lie at -3 and
        // -1, the depth is 3 and the span is 2.
        root.m_v3Position.m_fY = h - start.m_fY;
        lowest = hit ? std::min(lowest, h) : h;
        highest = hit ? std::max(highest, h) : h;
        ground.m_fDepth = std::max(ground.m_fDepth, start.m_fY - h);
        hit = true;
    }
    ground.m_fSpan = hit ? highest - lowest : 0.0f;
    return ground;
}

void qCGrassFieldSettings::GenerateOnHeightMap(qSTriangleMesh& mesh, const qCHmInputLayerSelector& mask,
                                               const qCTVector<f32>& heights, u32 countX, u32 countZ,
                                               const qCVec2& cell, const qCVec2& size, const qCVec2& origin,
                                               u32 maxCandidates) const
{
    mesh.Clear();
    const f64 wanted = f64(size.m_fX) * f64(size.m_fY) * f64(m_fDensity);
    // The limit is applied before the conversion, so a huge product cannot overflow u32; a NaN
    // fails the first test and gives 0.
    u32 n = wanted >= 1.0 ? (wanted < f64(maxCandidates) ? u32(wanted) : maxCandidates) : 0;
    if (wanted > f64(maxCandidates))
        qLogWarn("Grass on a height map: %g roots asked for (area %g x %g, density %g); cut to %u", wanted,
                 f64(size.m_fX), f64(size.m_fY), f64(m_fDensity), maxCandidates);
    const qIHmColorByteInputLayer* layer = mask.ResolveAs<qIHmColorByteInputLayer>();
    if (!layer || n == 0)
        return;
    // n is the upper bound, as the mask can only take roots away.
    mesh.m_vVertices.Reserve(n);
    const qIHmColorByteInputLayer::qSByteSampler sampler = layer->GetByteSampler(mask.m_uChannel);
    const qSHmGrid grid{countX, countZ, cell.m_fX, cell.m_fY};
    auto height = [&](f32 x, f32 z) { return HmSampleFloat(grid, heights.GetData(), heights.GetCount(), x, z); };
    SGrassPatchRandom random{m_uSeed};
    for (u32 i = 0; i < n; ++i)
    {
        // Here z is drawn before x, the reverse of GenerateOnArea; swapping the two would move
        // every root of an existing seed.
        const f32 z = origin.m_fY + random.Draw() * size.m_fY;
        const f32 x = origin.m_fX + random.Draw() * size.m_fX;
        const u32 o = sampler.Sample(x, z);
        // Drawn for its step alone: the test reads the raw state. It happens for every candidate,
        // so editing the mask never moves the roots that remain.
        random.Draw();
        // The remainder lies in 0..254, so a mask byte of 255 keeps every root, 0 keeps none and
        // 128 keeps about half.
        if ((((random.m_uState >> 16) & 0x7FFFu) % 255u) >= o)
            continue;
        qSVertex& root = *mesh.AddVertex();
        root.m_v3Position = qCVec3(x, height(x, z), z);
        root.m_v2TexCoord = qCVec2((x - origin.m_fX) / size.m_fX, (z - origin.m_fY) / size.m_fY);
    }
    // The ground's normal from four samples 0.05 either side (never below 0).
    for (qSVertex& root : mesh.m_vVertices)
    {
        const f32 x = root.m_v3Position.m_fX;
        const f32 z = root.m_v3Position.m_fZ;
        const f32 x0 = std::max(x - 0.05f, 0.0f), x1 = std::max(x + 0.05f, 0.0f);
        const f32 z0 = std::max(z - 0.05f, 0.0f), z1 = std::max(z + 0.05f, 0.0f);
        // Where a sample was held at 0 the distance is shorter, so the real distance is used: at x
        // = 0 it is 0.05 instead of 0.1.
        const f32 dx = x1 - x0, dz = z1 - z0;
        const f32 hx = height(x1, z) - height(x0, z);
        const f32 hz = height(x, z1) - height(x, z0);
        // The upward normal of the two slopes, scaled by dx * dz to avoid dividing. Ground rising
        // by 0.1 over dx = 0.1, level in z with dz = 0.1, gives (-0.01, 0.01, 0), which normalizes
        // to about (-0.71, 0.71, 0).
        qCVec3 normal(-hx * dz, dx * dz, -hz * dx);
        if (normal.m_fY < 0.0f)
            normal = normal * -1.0f;
        normal.Normalize();
        root.m_v3Normal = normal;
    }
}

// ---------------------------------------------------------------------------------------------
// Shader values

void qCGrassShading::CreateParams(qCShaderParamSet& set, bool cameraPosition)
{
    m_pHeight = set.AddFloatParam(GrassParamName(0));
    m_pWidthRatio = set.AddFloatParam(GrassParamName(1));
    m_pHeightNoiseRatio = set.AddFloatParam(GrassParamName(2));
    m_pNbQuad = set.AddIntParam(GrassParamName(3));
    m_pCameraOriented = set.AddBoolParam(GrassParamName(4));
    // The fuzz field asks for this param and the grass field does not; m_pCameraPosition then
    // stays null and SetCameraPosition just stores the value.
    if (cameraPosition)
    {
        m_pCameraPosition = set.AddVec3Param(GrassParamName(5));
        m_pCameraPosition->SetValue(m_v3CameraPosition);
    }
    m_pWindDirection = set.AddVec3Param(GrassParamName(6));
    m_pWindSpeedForceFreq = set.AddVec3Param(GrassParamName(7));
    m_pCollisionMap = set.AddTextureParam(GrassParamName(8));
    m_pTopViewProjMat = set.AddMatrix4Param(GrassParamName(9));
    // Values set before the params existed must be written here, because the setters skip a value
    // equal to the cached one and would never send it.
    m_pHeight->SetValue(m_fGrassHeight);
    m_pWidthRatio->SetValue(m_fGrassWidthRatio);
    m_pHeightNoiseRatio->SetValue(m_fGrassHeightNoiseRatio);
    m_pNbQuad->SetValue(m_iGrassNbQuad);
    m_pCameraOriented->SetValue(m_bGrassCameraOriented);
    // Wind and the top view matrix are not cached: a call made before the params exist is lost,
    // and these start values hold until the owner sets new ones.
    SetWind(qSWeatherWind());
    BindCollisionMap();
    m_pTopViewProjMat->SetValue(qCMatrix4());
}

void qCGrassShading::ReleaseParams(qCShaderParamSet& set)
{
    RemoveGrassParam(set, m_pHeight, 0);
    RemoveGrassParam(set, m_pWidthRatio, 1);
    RemoveGrassParam(set, m_pHeightNoiseRatio, 2);
    RemoveGrassParam(set, m_pNbQuad, 3);
    RemoveGrassParam(set, m_pCameraOriented, 4);
    RemoveGrassParam(set, m_pCameraPosition, 5);
    RemoveGrassParam(set, m_pWindDirection, 6);
    RemoveGrassParam(set, m_pWindSpeedForceFreq, 7);
    RemoveGrassParam(set, m_pCollisionMap, 8);
    RemoveGrassParam(set, m_pTopViewProjMat, 9);
}

namespace
{
// Stores value and writes param when it changed (a NaN always differs).
template <class T, class P>
bool ChangeGrassValue(T& cached, const T& value, P* param)
{
    if (cached == value)
        return false;
    cached = value;
    if (param)
        param->SetValue(value);
    // True even without a param, so a height set before Init still marks the bounds dirty.
    return true;
}
} // namespace

bool qCGrassShading::SetGrassHeight(f32 value)
{
    return ChangeGrassValue(m_fGrassHeight, value, m_pHeight);
}

bool qCGrassShading::SetGrassWidthRatio(f32 value)
{
    return ChangeGrassValue(m_fGrassWidthRatio, value, m_pWidthRatio);
}

bool qCGrassShading::SetGrassHeightNoiseRatio(f32 value)
{
    return ChangeGrassValue(m_fGrassHeightNoiseRatio, value, m_pHeightNoiseRatio);
}

bool qCGrassShading::SetGrassNbQuad(i32 value)
{
    return ChangeGrassValue(m_iGrassNbQuad, value, m_pNbQuad);
}

bool qCGrassShading::SetGrassCameraOriented(bool value)
{
    return ChangeGrassValue(m_bGrassCameraOriented, value, m_pCameraOriented);
}

void qCGrassShading::SetWind(const qSWeatherWind& wind)
{
    qCVec3 direction = wind.m_v3WindDirection;
    const f32 squared = direction.m_fX * direction.m_fX + direction.m_fY * direction.m_fY + direction.m_fZ * direction.m_fZ;
    // A direction of almost no length is passed on unscaled, which avoids dividing by zero.
    if (squared > kNormalizeEpsilon)
        direction = direction * (1.0f / std::sqrt(squared));
    if (m_pWindDirection)
        m_pWindDirection->SetValue(direction);
    // Speed is scaled by a full turn and force is taken as a percentage: speed 0.5 becomes about
    // 3.14 and force 50 becomes 0.5.
    if (m_pWindSpeedForceFreq)
        m_pWindSpeedForceFreq->SetValue(
            qCVec3(wind.m_fWindSpeed * kTwoPi, wind.m_fWindForce * 0.01f, wind.m_fWindFrequency));
}

void qCGrassShading::BindCollisionMap()
{
    if (!m_pCollisionMap)
        return;
    qCTexturePtr texture;
    const qCRenderPipeline* pipeline = GetMainViewPipeline();
    const qIRenderLayer* layer = pipeline ? pipeline->FindLayer("Top View Layer"_qs) : nullptr;
    // The top view layer's first colour texture is preferred, then the module's default texture.
    // When neither can be reached, a null texture is set.
    if (layer && layer->m_oTarget)
        texture = layer->m_oTarget->m_aColorTextures[0];
    else if (const qIRenderModule* module = qIRenderModule::GetInstance())
        if (const qCRenderDefaults* defaults = module->GetDefaults())
            texture = defaults->m_pDefaultTexture;
    m_pCollisionMap->SetValue(texture);
}

void qCGrassShading::SetTopViewMatrix(const qCMatrix4& m)
{
    if (m_pTopViewProjMat)
        m_pTopViewProjMat->SetValue(m);
}

void qCGrassShading::SetCameraPosition(const qCVec3& position)
{
    if (m_v3CameraPosition.m_fX == position.m_fX && m_v3CameraPosition.m_fY == position.m_fY &&
        m_v3CameraPosition.m_fZ == position.m_fZ)
        return;
    // Stored even without a param, so CreateParams can write it later.
    m_v3CameraPosition = position;
    if (m_pCameraPosition)
        m_pCameraPosition->SetValue(position);
}

// ---------------------------------------------------------------------------------------------
// Grass field

qCGrassField::qCGrassField(const qCGrassField& other)
{
    // Only the material and the shading values are copied. Node, object, mesh and params belong to
    // the source, and the copy gets its own from Init.
    m_oMaterial = other.m_oMaterial;
    m_oShading.m_fGrassHeight = other.m_oShading.m_fGrassHeight;
    m_oShading.m_fGrassWidthRatio = other.m_oShading.m_fGrassWidthRatio;
    m_oShading.m_fGrassHeightNoiseRatio = other.m_oShading.m_fGrassHeightNoiseRatio;
    m_oShading.m_iGrassNbQuad = other.m_oShading.m_iGrassNbQuad;
    m_oShading.m_bGrassCameraOriented = other.m_oShading.m_bGrassCameraOriented;
}

qCGrassField::~qCGrassField()
{
    Uninit();
}

void qCGrassField::Init(qIGameScene* scene)
{
    if (IsInitialised())
        return;
    m_pScene = scene;
    m_pNode = new qCBasic3dGraphNode;
    m_pObject = new qCGraphic3dObject;
    m_pObject->SetOwner(this, s_pMetaClass);
    // Resolved before the geometry is made, because the mesh takes the material's pointer at that
    // moment.
    if (!m_oMaterial.IsEmpty() && !m_oMaterial.Get())
        m_oMaterial.Resolve();
    // On failure the node and object still exist without a geometry, so the field counts as
    // initialised and Uninit cleans it up as usual.
    if (CreateGrassPointGeometry(m_pGeometry, m_pMesh, m_pMeshBuffer, m_oMaterial))
        m_pObject->SetGeometry(m_pGeometry);
    m_pNode->Attach3dObject(m_pObject);
    m_pNode->SetEnabled(true);
    m_oShading.CreateParams(m_oOverride.m_oPxParams, false);
    // The object keeps the address of this member, so the field must stay in place for as long as
    // the object lives.
    m_pObject->m_apOverrides[0] = &m_oOverride;
    m_bMeshDirty = true;
}

void qCGrassField::Uninit()
{
    if (!IsInitialised())
        return;
    // The params leave the set while it still holds them; clearing the override then drops what
    // remains.
    m_oShading.ReleaseParams(m_oOverride.m_oPxParams);
    m_oOverride.Clear();
    // The node owns the attached object: deleting the node destroys it.
    if (m_pNode->GetParent())
        m_pNode->RemoveFromParent();
    m_pObject->ClearGeometry();
    // Detached before it is deleted, otherwise the node's own destruction would delete the object
    // a second time.
    m_pNode->Detach3dObject(m_pObject);
    delete m_pObject;
    m_pObject = nullptr;
    delete m_pNode;
    m_pNode = nullptr;
    m_pGeometry.Release();
    m_pMesh.Release();
    m_pMeshBuffer.Release();
    m_pScene = nullptr;
}

void qCGrassField::Update(const qCGrassFieldSettings& settings)
{
    if (m_bMeshDirty && m_pMeshBuffer && m_pNode)
    {
        // Rays start from where the node stands now, not where the last graph update left it.
        m_pNode->UpdateTransformNow();
        qCMeshBuffer& buffer = *m_pMeshBuffer;
        buffer.Lock();
        const qCGrassFieldSettings::qSGroundResult ground = settings.GenerateOnArea(
            *buffer.m_oMeshSet.GetFirstMesh(), m_pScene ? m_pScene->GetPhysicWorld() : nullptr,
            m_pNode->GetWorldPosition());
        buffer.Invalidate();
        buffer.Unlock();
        // Kept for later, so a change of blade height renews the box without casting the rays
        // again.
        m_fGroundSpan = ground.m_fSpan;
        m_fGroundDepth = ground.m_fDepth;
        m_bMeshDirty = false;
        m_bBoundsDirty = true;
    }
    if (m_bBoundsDirty)
        UpdateBounds(settings);
}

void qCGrassField::SetMaterial(const qCMaterialRef& material)
{
    if (!TakeGrassMaterial(m_oMaterial, material))
        return;
    // The mesh is changed in place; the roots do not depend on the material and need no rebuild.
    if (m_pMesh)
        GiveGrassMaterial(*m_pMesh, m_oMaterial);
}

void qCGrassField::SetGrassHeight(f32 value)
{
    if (m_oShading.SetGrassHeight(value))
        m_bBoundsDirty = true;
}

void qCGrassField::UpdateBounds(const qCGrassFieldSettings& settings)
{
    const bool stick = settings.m_eGround == qCGrassFieldSettings::Ground_StickToGround;
    // The box is local to the node. For hits at 7 and 9 below a node at 10, with blades 1 high,
    // the bottom is -3 and the top is 1 + 2 - 3 = 0, which is the higher root at -1 plus its
    // blade.
    const f32 top = m_oShading.m_fGrassHeight + (stick ? m_fGroundSpan : 0.0f);
    const f32 bottom = stick ? -m_fGroundDepth : 0.0f;
    const qCBox3 box(settings.m_v2Min.m_fX, bottom, settings.m_v2Min.m_fY, settings.m_v2Max.m_fX,
                     top - (stick ? m_fGroundDepth : 0.0f), settings.m_v2Max.m_fY);
    if (m_pObject)
        m_pObject->SetLocalBox(box);
    m_bBoundsDirty = false;
}

// ---------------------------------------------------------------------------------------------
// Fuzz field

qCFuzzField::~qCFuzzField()
{
    Uninit();
}

void qCFuzzField::Init()
{
    if (IsInitialised())
        return;
    m_pNode = new qCBasic3dGraphNode;
    m_pNode->SetEnabled(true);
    m_oShading.CreateParams(m_oOverride.m_oPxParams, true);
}

void qCFuzzField::Uninit()
{
    if (!IsInitialised())
        return;
    m_oShading.ReleaseParams(m_oOverride.m_oPxParams);
    // Runs while the node still exists, since the objects have to be detached from it before
    // either is deleted.
    Clear();
    if (m_pNode->GetParent())
        m_pNode->RemoveFromParent();
    delete m_pNode;
    m_pNode = nullptr;
}

i32 qCFuzzField::CellOf(f32 v)
{
    // Roots far outside any level share the last cell instead of overflowing.
    const f32 cell = std::floor(v / kCellSize);
    // The negated test sends NaN in here too, where it becomes cell 0. The limits are the largest
    // floats below 2^31 in size, so the cast at the end cannot overflow.
    if (!(cell > -2147483520.0f))
        return cell != cell ? 0 : -2147483647 - 1;
    if (cell > 2147483520.0f)
        return 2147483647;
    return i32(cell);
}

void qCFuzzField::Build(const qCTVector<qSVertex>& vertices)
{
    Build(vertices.GetCount(), vertices.GetData());
}

void qCFuzzField::Build(u32 count, const qSVertex* vertices)
{
    // Runs before the node check, so building with no points, or without a node, still removes the
    // old objects.
    Clear();
    if (!m_pNode)
        return;
    struct SCell
    {
        i32 m_iX;
        i32 m_iZ;
        qCTVector<qSVertex> m_vVertices;
    };
    // Newest cell first; found again by its key.
    qCTVector<SCell*> cells;
    std::unordered_map<u64, SCell*> byKey;
    for (u32 i = 0; i < count; ++i)
    {
        const qSVertex& v = vertices[i];
        const i32 x = CellOf(v.m_v3Position.m_fX), z = CellOf(v.m_v3Position.m_fZ);
        // x fills the upper half of the key and z the lower. The inner u32 cast matters for
        // negative cells: without it, z = -1 would spread its sign bits over x. A new key starts
        // with a null pointer, which marks a cell not yet made.
        SCell*& cell = byKey[(u64(u32(x)) << 32) | u32(z)];
        if (!cell)
        {
            cell = new SCell{x, z, {}};
            *cells.InsertAt(0) = cell;
        }
        cell->m_vVertices.Append(v);
    }
    for (SCell* cell : cells)
    {
        qCGeometryPtr geometry;
        qCMeshPtr mesh;
        qCMeshBufferPtr buffer;
        // A cell whose resources cannot be made is left out, and the remaining cells are still
        // built.
        if (CreateGrassPointGeometry(geometry, mesh, buffer, m_oMaterial))
        {
            buffer->Lock();
            qSTriangleMesh& points = *buffer->m_oMeshSet.GetFirstMesh();
            qSVertex* out = points.SetVertexCount(cell->m_vVertices.GetCount());
            std::copy(cell->m_vVertices.begin(), cell->m_vVertices.end(), out);
            buffer->Invalidate();
            buffer->Unlock();
            geometry->UpdateBounds();
            auto* object = new qCGraphic3dObject;
            object->SetOwner(this, s_pMetaClass);
            object->SetGeometry(geometry);
            // The cells share one override, so a single param write reaches the whole field.
            object->m_apOverrides[0] = &m_oOverride;
            m_pNode->Attach3dObject(object);
            m_vpObjects.Append(object);
            // Held so that SetMaterial can reach the meshes later.
            m_vGeometries.Append(geometry);
        }
        delete cell;
    }
}

void qCFuzzField::Clear()
{
    for (qCGraphic3dObject* object : m_vpObjects)
    {
        // An object still attached is taken off its node first, so the node is not left with a
        // pointer to a deleted object.
        if (qI3dGraphNode* node = object->GetNode())
            node->Detach3dObject(object);
        object->ClearGeometry();
        delete object;
    }
    m_vpObjects = qCTVector<qCGraphic3dObject*>();
    m_vGeometries = qCTVector<qCGeometryPtr>();
}

void qCFuzzField::SetMaterial(const qCMaterialRef& material)
{
    if (!TakeGrassMaterial(m_oMaterial, material))
        return;
    // Existing cells take the new material in place; cells built later read it from m_oMaterial.
    for (const qCGeometryPtr& geometry : m_vGeometries)
        for (const qCMeshPtr& mesh : geometry->m_vMeshes)
            if (mesh)
                GiveGrassMaterial(*mesh.Get(), m_oMaterial);
}
