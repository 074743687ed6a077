/*
 * Draws a mesh for each particle of a tank. Collect turns particles into world matrices, colours
 * and UV offsets held in member arrays, then submits either one record per particle and sub-mesh
 * or a single instanced record for all of them. Settings that use overrides give each particle its
 * own material override, which rules out instancing. The geometry comes from the settings when
 * they are applied, but the traverser can replace it on a renderer afterwards.
 */
#include "effects/particles/ParticleMeshRenderer.h"

#include "effects/PartHolder3dObject.h"
#include "app/EngineSettings.h"
#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "render/Mesh.h"
#include "render/MaterialOverride.h"
#include "render/RenderCollector.h"
#include "render/ShaderParamSet.h"
#include "render/particles/ParticleTank.h"
#include "render/scenegraph/SceneGraph.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
Q_RS_CLASS_FILL(FillMeshSettings, "Mesh spawner renderer", qI3dMeshParticleRendererSettings::kVersionMajor,
                qI3dMeshParticleRendererSettings::kVersionMinor)

bool SerializeDroppedFlag(qISerializer& s)
{
    bool dropped = false;
    return s.SerializeBool(dropped, nullptr);
}

// Parameter names travel as strings; the id is set again from the string only on load, so saving
// leaves the parameter untouched.
bool SerializeName(qISerializer& s, qCHashId& param)
{
    qCTString<qChar> name(param.GetNameString());
    if (!s.SerializeString(name, nullptr))
        return false;
    if (!s.IsSaving())
        param.SetNameString(name);
    return true;
}

// The count, then the values; a stored list longer than the modes is read and dropped, a shorter
// one leaves the rest at 2.
bool SerializeModes(qISerializer& s, i32 (&modes)[4])
{
    u32 count = 4;
    if (!s.SerializeUInt(count, nullptr))
        return false;
    if (s.IsSaving())
    {
        for (i32& mode : modes)
            if (!s.SerializeInt(mode, nullptr))
                return false;
        return true;
    }
    // Surplus values still have to be read, because the stream goes on with other fields. A stored
    // count of 6 keeps the first four; a count of 2 leaves modes 2 and 3 to the loop below.
    for (u32 i = 0; i < count; ++i)
    {
        i32 value = 2;
        if (!s.SerializeInt(value, nullptr))
            return false;
        if (i < 4)
            modes[i] = value;
    }
    for (u32 i = count; i < 4; ++i)
        modes[i] = 2;
    return true;
}
} // namespace

Q_META_CLASS_REGISTER(qI3dMeshParticleRendererSettings, qI3dParticleRendererSetting, MetaClassOption_NoCopy,
                      &FillMeshSettings)
Q_META_CLASS_REGISTER(qI3dMeshParticleRenderer, qI3dParticleRenderer, MetaClassOption_None, nullptr)

bool qI3dMeshParticleRendererSettings::Serialize(qISerializer& s)
{
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    const bool saving = s.IsSaving();
    if (!qI3dParticleRendererSetting::Serialize(s))
        return false;
    // Loading into settings already in use lets go of the old references before new ones are read.
    if (!saving)
    {
        m_oGeometry.Release();
        m_oMaterial.Release();
    }
    if (!m_oGeometry.Serialize(s))
        return false;
    if (minor <= 4 && !SerializeDroppedFlag(s))
        return false;
    if (minor >= 1 && (!m_v3RotationAxis.Serialize(s) || !m_oMaterial.Serialize(s)))
        return false;
    if (minor >= 2 && !SerializeName(s, m_oColorParam))
        return false;
    if (minor >= 3 && !SerializeModes(s, m_aiOverrideModes))
        return false;
    if (minor >= 4 && (!SerializeName(s, m_oLifeParam) || !SerializeName(s, m_oSizeParam)))
        return false;
    if (minor == 4 && !SerializeDroppedFlag(s))
        return false;
    // These names came with a later minor than the scale but stand before it in the stream, so new
    // fields cannot simply be assumed to sit at the end.
    if (minor >= 7 && (!SerializeName(s, m_oExtraParam1) || !SerializeName(s, m_oExtraParam2)))
        return false;
    // References are resolved only once they and all the names have been read; an empty reference
    // is left alone.
    if (!saving)
    {
        const u32 flags = 5;
        if (!m_oGeometry.IsEmpty())
            m_oGeometry.Resolve(&flags);
        if (!m_oMaterial.IsEmpty())
            m_oMaterial.Resolve(&flags);
        BindParameters();
    }
    if (minor >= 6)
        return m_v3Scale.Serialize(s);
    // Streams before minor 6 have no scale, so loading one resets it to 1 rather than keeping a
    // value from earlier use of the object.
    if (!saving)
        m_v3Scale.Set(1.0f, 1.0f, 1.0f);
    return true;
}

// The base class gets the first try. After that only the one former class name is recognised, and
// the record is redirected to the present name and type id; any other name returns false with the
// record unchanged by this class.
bool qI3dMeshParticleRendererSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (qI3dParticleRendererSetting::UpgradeClassInfo(record))
        return true;
    if (!(record.m_sFileName == qCTString<qChar>("qI3dParticleRendererMeshSettings")))
        return false;
    record.m_sFileName.Assign("qI3dMeshParticleRendererSettings"_qs);
    record.m_uFileId = kTypeId;
    return true;
}

qIMetaClass* qI3dMeshParticleRendererSettings::GetRuntimeMetaClass() const
{
    return qI3dMeshParticleRenderer::GetStaticMetaClass();
}

// Half the size times the largest scale component: a size of 2 with scale (1, 3, 2) gives 3.
f32 qI3dMeshParticleRendererSettings::AdjustMaxParticleSize(f32 size) const
{
    return size * 0.5f * std::max({m_v3Scale.m_fX, m_v3Scale.m_fY, m_v3Scale.m_fZ});
}

void qI3dMeshParticleRendererSettings::BindParameters()
{
    for (qCHashId* param : {&m_oColorParam, &m_oLifeParam, &m_oSizeParam, &m_oExtraParam1, &m_oExtraParam2})
    {
        const qCTString<qChar> name(param->GetNameString());
        param->SetNameString(name);
    }
}

// Decides whether Collect keeps one material override per particle: a colour parameter with a
// non-zero id is enough, and so is one mode other than 2. A true result also prevents instanced
// drawing.
bool qI3dMeshParticleRendererSettings::UsesOverrides() const
{
    if (m_oColorParam.GetId() != 0)
        return true;
    return std::any_of(std::begin(m_aiOverrideModes), std::end(m_aiOverrideModes), [](i32 m) { return m != 2; });
}

// The type id is compared before the cast, so runtimes of other types and null entries pass by
// untouched. The new geometry lasts until settings are applied again, which puts theirs back.
bool qC3dMeshParticleRendererGeomTraverser::Visit(qIRsRuntime* runtime)
{
    if (runtime && runtime->GetTypeId() == qI3dMeshParticleRenderer::kTypeId)
        static_cast<qI3dMeshParticleRenderer*>(runtime)->m_pGeometry = m_pGeometry;
    return true;
}

// The settings must be non-null and of the mesh type, since the cast is unchecked. Holding the
// geometry in the renderer lets the traverser swap it for one renderer without changing the
// settings.
void qI3dMeshParticleRenderer::_ApplySettings(qIRsSettings* settings)
{
    qI3dParticleRenderer::_ApplySettings(settings);
    m_pGeometry = static_cast<const qI3dMeshParticleRendererSettings*>(settings)->m_oGeometry.Get();
}

// Builds scale, then rotation, then the particle's world matrix, in row-vector order: rows 0 to 2
// are the axes, so multiplying on the left acts in the mesh's own space.
void qI3dMeshParticleRenderer::ComputeInstanceMatrix(const qSParticle& p, const qCMatrix4& nodeWorld,
                                                     const qI3dMeshParticleRendererSettings& settings, qCMatrix4& out)
{
    p.GetWorldMatrix(out, nodeWorld);
    const qCVec3& axis = settings.m_v3RotationAxis;
    if (!(axis == qCVec3(0.0f, 0.0f, 0.0f)) && p.m_fRotation != 0.0f)
    {
        // The axis is not a direction to turn about: its components times the rotation are three
        // separate angles, applied about X, then Y, then Z. With axis (0, 0, 1) and a quarter
        // turn, new row 0 is the old row 1 and new row 1 is the old row 0 negated.
        const qCVec3 e = axis * p.m_fRotation;
        const f32 cx = std::cos(e.m_fX), sx = std::sin(e.m_fX);
        const f32 cy = std::cos(e.m_fY), sy = std::sin(e.m_fY);
        const f32 cz = std::cos(e.m_fZ), sz = std::sin(e.m_fZ);
        const qCVec3 r[3] = {{cz * cy, sz * cy, -sy},
                             {sy * sx * cz - sz * cx, sy * sx * sz + cz * cx, cy * sx},
                             {sy * cx * cz + sz * sx, sy * cx * sz - cz * sx, cy * cx}};
        // The rows are copied first because the loop overwrites them while later rows still need
        // the old values.
        const qCVec3 m[3] = {out.GetRow(0), out.GetRow(1), out.GetRow(2)};
        // R x M on the 3x3 part; the translation stays.
        for (u32 i = 0; i < 3; ++i)
            out.SetRow(i, m[0] * r[i].m_fX + m[1] * r[i].m_fY + m[2] * r[i].m_fZ);
    }
    // A particle has only two sizes, so the width also serves as depth. Half sizes of 0.5 and 1
    // with frame factors of 1 and scale (1, 1, 2) multiply the rows by 1, 2 and 2.
    const f32 width = 2.0f * p.m_afHalfSize[0] * p.m_afFrameFactor[0];
    const f32 height = 2.0f * p.m_afHalfSize[1] * p.m_afFrameFactor[1];
    out.SetRow(0, out.GetRow(0) * (width * settings.m_v3Scale.m_fX));
    out.SetRow(1, out.GetRow(1) * (height * settings.m_v3Scale.m_fY));
    out.SetRow(2, out.GetRow(2) * (width * settings.m_v3Scale.m_fZ));
}

namespace
{
// The draw of one sub-mesh with the material rule and the flags of the renderer's items; false
// without a material.
bool FillMeshRecord(qSRenderDrawRecord& record, const qCMesh* mesh, qCMaterial* overrideMaterial, u32 nodeFlags)
{
    record.m_pRenderData = mesh ? mesh->m_pMeshBuffer.Get() : nullptr;
    // The settings' material wins over the mesh's own for every sub-mesh.
    record.m_pMaterial = overrideMaterial ? overrideMaterial : (mesh ? mesh->m_pMaterial.Get() : nullptr);
    if (!record.m_pMaterial)
        return false;
    record.m_fMaxDrawDistance = FLT_MAX;
    SetMaterialDrawFlags(record, *record.m_pMaterial, nodeFlags);
    return true;
}
} // namespace

// Scales the box's extent with the minimum corner held in place, not about the centre. On one
// axis, 1 to 3 with scale 2 becomes 1 to 5; with scale -1 the upper edge lands at -1 and the swap
// gives -1 to 1.
qCBox3 qI3dMeshParticleRenderer::ScaleInstancedBox(const qCBox3& box, const qCVec3& scale)
{
    // An empty box stays empty rather than turning into infinities.
    if (scale == qCVec3(1.0f, 1.0f, 1.0f) || box.IsInverted())
        return box;
    qCBox3 out = box;
    f32* lo = &out.m_v3Min.m_fX;
    f32* hi = &out.m_v3Max.m_fX;
    const f32* k = &scale.m_fX;
    for (u32 a = 0; a < 3; ++a)
    {
        hi[a] += (hi[a] - lo[a]) * (k[a] - 1.0f);
        if (hi[a] < lo[a])
            std::swap(lo[a], hi[a]);
    }
    return out;
}

// The parameter handles point to parameters owned by the overrides, so they are dropped together
// with them and before them.
void qI3dMeshParticleRenderer::ReleaseOverrides()
{
    m_vColorParams.Clear();
    m_vLifeParams.Clear();
    m_vSizeParams.Clear();
    m_vOverrides.Clear();
}

bool qI3dMeshParticleRenderer::Collect(qIRenderCollector& collector, qCPartHolder3dObject& holder)
{
    const auto* s = static_cast<const qI3dMeshParticleRendererSettings*>(GetSettings());
    qCParticleTank* tank = holder.GetTank();
    qI3dGraphNode* node = holder.GetNode();
    const qCGeometry* geometry = m_pGeometry.Get();
    // Bounded by the slot count as well, since the loop below indexes the slots directly.
    const u32 n = tank ? std::min(tank->GetCount(), tank->GetSlotCount()) : 0u;
    if (!s || n == 0 || !geometry || !node)
        return false;
    const u32 m = geometry->GetMeshCount();
    // Records point into these member arrays, so they get their full size before the first submit;
    // growing them inside the loop could move elements that a record refers to.
    m_vInstanceMatrices.Resize(n);
    m_vInstanceColors.Resize(n);
    m_vInstanceUvOffsets.Resize(n);
    m_vInstanceBoxes.Resize(n * m);
    const bool overrides = s->UsesOverrides();
    // One instanced record carries a single mesh and no per-particle override, hence the last two
    // conditions; a lone particle takes the ordinary path.
    const bool instanced = GetFrameSettings().m_uProfileByte != 0 && n > 1 && !overrides && m == 1;
    // Overrides only grow while they are in use: when the particle count drops the surplus stays
    // for later, and only the new elements are set up here.
    if (overrides && m_vOverrides.GetCount() < n)
    {
        u32 flagWord = 0;
        // Each mode equal to 1 sets the bit of its index: modes 1, 2, 1, 0 give binary 101, which
        // is 5.
        for (u32 i = 0; i < 4; ++i)
            flagWord |= s->m_aiOverrideModes[i] == 1 ? 1u << i : 0u;
        // New overrides are made empty and filled in place: the parameters belong to the vector's
        // elements, so the handles are taken once the vector has its size.
        const u32 first = m_vOverrides.GetCount();
        ResizeMaterialOverrides(m_vOverrides, nullptr, n);
        m_vColorParams.Resize(n);
        m_vLifeParams.Resize(n);
        m_vSizeParams.Resize(n);
        for (u32 k = first; k < n; ++k)
        {
            qCMaterialOverride& o = m_vOverrides[k];
            // A parameter without a name gets a null handle, which the loop below tests before
            // setting a value.
            m_vColorParams[k] = s->m_oColorParam.GetId() ? o.m_oPxParams.AddVec4Param(s->m_oColorParam) : nullptr;
            m_vLifeParams[k] = s->m_oLifeParam.GetId() ? o.m_oPxParams.AddFloatParam(s->m_oLifeParam) : nullptr;
            m_vSizeParams[k] = s->m_oSizeParam.GetId() ? o.m_oPxParams.AddFloatParam(s->m_oSizeParam) : nullptr;
            o.m_uOverrideKey |= flagWord;
        }
    }
    else if (!overrides)
        ReleaseOverrides();
    qCMaterial* overrideMaterial = s->m_oMaterial.Get();
    const u32 nodeFlags = node->GetFlags();
    bool queued = false;
    for (u32 i = 0; i < n; ++i)
    {
        const qSParticle& p = tank->m_vParticles[i];
        m_vInstanceColors[i] = qCColor(p.m_afColor[0], p.m_afColor[1], p.m_afColor[2], p.m_afColor[3]);
        m_vInstanceUvOffsets[i] = qSInstanceData{{p.m_afUvOffset[0], p.m_afUvOffset[1], 0.0f, 0.0f}};
        qCMatrix4& matrix = m_vInstanceMatrices[i];
        ComputeInstanceMatrix(p, node->GetWorldMatrix(), *s, matrix);
        const qCMaterialOverride* override = overrides ? &m_vOverrides[i] : nullptr;
        if (overrides)
        {
            if (qCVec4ShaderParam* colour = m_vColorParams[i])
                colour->SetValue(qCVec4(p.m_afColor[0], p.m_afColor[1], p.m_afColor[2], p.m_afColor[3]));
            // The ratio of m_fLife to m_fTotalLife, so 1.5 of 6 gives 0.25; a total of zero yields
            // 0 instead of a division by zero.
            if (qCFloatShaderParam* life = m_vLifeParams[i])
                life->SetValue(p.m_fTotalLife != 0.0f ? p.m_fLife / p.m_fTotalLife : 0.0f);
            // The stored half width, without the frame factor or the settings' scale that the
            // matrix includes.
            if (qCFloatShaderParam* size = m_vSizeParams[i])
                size->SetValue(p.m_afHalfSize[0]);
        }
        // For an instanced draw this loop only fills the arrays; the one submit follows after it.
        if (instanced)
            continue;
        for (u32 j = 0; j < m; ++j)
        {
            const qCMesh* mesh = geometry->m_vMeshes[j].Get();
            qCMeshBuffer* buffer = mesh ? mesh->m_pMeshBuffer.Get() : nullptr;
            // Boxes are laid out particle by particle: with 3 sub-meshes, sub-mesh 1 of particle 2
            // uses entry 7.
            qCBox3& box = m_vInstanceBoxes[i * m + j];
            if (buffer)
                box.SetTransformed(matrix, buffer->m_oBounds);
            else
                box = qCBox3::Empty;
            qSRenderDrawRecord record;
            if (!FillMeshRecord(record, mesh, overrideMaterial, nodeFlags))
                continue;
            record.m_pOverride = override;
            record.m_pWorldMatrix = &matrix;
            record.m_pWorldBox = &box;
            // A refused item does not stop the others; only what the view took counts.
            queued |= collector.Submit(record, record.m_bFlagB, override);
        }
    }
    if (instanced)
    {
        // The copies' matrices already hold the node's world: the draw itself is unplaced.
        m_oInstancedBox = ScaleInstancedBox(holder.GetWorldBox(), s->m_v3Scale);
        qSRenderDrawRecord record;
        // Index 0 exists here because instancing requires exactly one sub-mesh.
        if (FillMeshRecord(record, geometry->m_vMeshes[0].Get(), overrideMaterial, nodeFlags))
        {
            record.m_pWorldMatrix = &qCMatrix4::Identity;
            record.m_pInstanceMatrices = m_vInstanceMatrices.GetData();
            record.m_pInstanceColors = m_vInstanceColors.GetData();
            record.m_pInstanceData = m_vInstanceUvOffsets.GetData();
            record.m_uInstanceCount = n;
            record.m_pWorldBox = &m_oInstancedBox;
            queued |= collector.Submit(record, record.m_bFlagB, nullptr);
            // Logged once per renderer, not on each collect.
            if (!m_bInstancedLogged)
            {
                m_bInstancedLogged = true;
                qLogInfo("Particles: mesh copies drawn instanced (%u in one draw)", n);
            }
        }
    }
    // True when the collector accepted at least one record.
    return queued;
}
