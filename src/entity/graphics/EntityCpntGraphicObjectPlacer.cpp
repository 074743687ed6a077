/*
 * Scatters points over the triangles of a source geometry and draws an instance geometry at them.
 * The placer base's Init generates the points from the settings and raises m_bPointsChanged; the
 * instance placer's Init then builds its graphic object with no instances, and its LastUpdate
 * hands the points over and lowers the flag. The object reads the points vector and the override
 * slots in place, so neither may be reallocated behind its back. A source geometry that is absent
 * or missing gives no points rather than an error.
 */
#include "entity/graphics/EntityCpntGraphicObjectPlacer.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "partitioning/TriangleMesh.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"

#include <cfloat>
#include <cmath>

namespace
{
// The version comes from T's own constants, so a field added to T's Serialize needs a higher
// kVersionMinor there for older data to be told apart.
template <class T>
void FillPlacerSettingsClass(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(T::kVersionMajor, T::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}
void FillPlacerSettings(qIMetaClass* meta)
{
    FillPlacerSettingsClass<qIEntityCpntPlacerSettings>(meta, "Object Placer");
}
void FillInstancePlacerSettings(qIMetaClass* meta)
{
    FillPlacerSettingsClass<qCEntityCpntInstancePlacerSettings>(meta, "Instance Placer");
}

// The sequence of the C runtime's rand(): 15-bit values drawn right after each step.
struct SPlacerRandom
{
    u32 m_uState;
    f32 Draw()
    {
        // The product wraps modulo 2^32, which the sequence depends on. From seed 1 the state
        // becomes 2745024; shifted right by 16 that is 41, so the first value is 41 / 32767, about
        // 0.00125. Both 0 and 1 can come out.
        m_uState = m_uState * 214013u + 2531011u;
        return f32((m_uState >> 16) & 0x7FFFu) / 32767.0f;
    }
};

// Alpha answers for channel 3 and for anything above it, so a channel set in code past the range
// that Serialize accepts still reads a real component.
f32 Channel(const qCColor& c, u32 channel)
{
    switch (channel)
    {
    case 0: return c.m_fR;
    case 1: return c.m_fG;
    case 2: return c.m_fB;
    default: return c.m_fA;
    }
}

bool SerializeMaterialList(qISerializer& s, qCTVector<qCMaterialRef>& references)
{
    return SerializeVectorWith(s, references, [](qISerializer& io, qCMaterialRef& r, const char*) { return r.Serialize(io); });
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityCpntPlacerSettings, qIEntityCpntSettings, MetaClassOption_Abstract, &FillPlacerSettings)
Q_META_CLASS_REGISTER(qIEntityCpntGraphicObjectPlacer, qIEntityCpnt, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntInstancePlacerSettings, qIEntityCpntPlacerSettings, MetaClassOption_NoCopy,
                      &FillInstancePlacerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntInstancePlacer, qIEntityCpntGraphicObjectPlacer, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

bool qIEntityCpntPlacerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !m_oSourceGeometry.Serialize(s) ||
        !SerializeBoundedWord(s, m_uWeightChannel, kLastWeightChannel, true, "the placer's weight channel") ||
        !s.SerializeFloat(m_fDensity, "") || !s.SerializeUInt(m_uSeed, ""))
        return false;
    // The test is written as a negated range because a NaN fails both comparisons and so lands in
    // the branch too. It runs on loading only; saving writes the density as it stands.
    if (!s.IsSaving() && !(m_fDensity >= 0.0f && m_fDensity <= FLT_MAX))
    {
        // A density that is negative, infinite or not a number places nothing.
        qLogWarn("Object placer '%s': the density %g is not a finite number of 0 or more; 0 is used",
                 m_oName.GetNameString().CStr(), double(m_fDensity));
        m_fDensity = 0.0f;
    }
    return true;
}

void qIEntityCpntPlacerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oSourceGeometry.Load();
}

void qIEntityCpntPlacerSettings::UnloadResources()
{
    m_oSourceGeometry.Release();
    qIEntityCpntSettings::UnloadResources();
}

bool qCEntityCpntInstancePlacerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntPlacerSettings::Serialize(s) || !m_oInstanceGeometry.Serialize(s) ||
        !SerializeMaterialList(s, m_vMaterials) || !s.SerializeFloat(m_fScale, "") ||
        !s.SerializeFloat(m_v3Offset.m_fX, "") || !s.SerializeFloat(m_v3Offset.m_fY, "") ||
        !s.SerializeFloat(m_v3Offset.m_fZ, "") || !s.SerializeFloat(m_qRotation.m_fX, "") ||
        !s.SerializeFloat(m_qRotation.m_fY, "") || !s.SerializeFloat(m_qRotation.m_fZ, "") ||
        !s.SerializeFloat(m_qRotation.m_fW, ""))
        return false;
    // Data of minor 0 ends after the rotation, so reading on would run into whatever follows; both
    // draw distance fields then keep what they held.
    if (StoredMinor(s, *s_pMetaClass) >= 1)
        return s.SerializeFloat(m_fMaxDrawDistance, "") && s.SerializeBool(m_bLimitDrawDistance, "");
    return true;
}

const qIMetaClass* qCEntityCpntInstancePlacerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntInstancePlacer::s_pMetaClass;
}

void qCEntityCpntInstancePlacerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntPlacerSettings::LoadResources(owner);
    m_oInstanceGeometry.Load();
    const qCGeometry* geometry = m_oInstanceGeometry.Get();
    // Without a usable geometry there are no meshes to match, so the stored material list is
    // dropped as well.
    if (!geometry || geometry->IsMissing())
    {
        m_vMaterials.Clear();
        return;
    }
    // One entry per mesh of the instance geometry.
    m_vMaterials.Resize(geometry->GetMeshCount());
    for (qCMaterialRef& material : m_vMaterials)
        material.Load();
}

// Gives resources back in the reverse order of LoadResources. The material entries stay in the
// list, only their references are released, so a later load finds them again.
void qCEntityCpntInstancePlacerSettings::UnloadResources()
{
    for (qCMaterialRef& material : m_vMaterials)
        material.Release();
    m_oInstanceGeometry.Release();
    qIEntityCpntPlacerSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// The placer

const qIEntityCpntPlacerSettings* qIEntityCpntGraphicObjectPlacer::GetPlacerSettings() const
{
    return static_cast<const qIEntityCpntPlacerSettings*>(m_pSettings);
}

// Walks the triangles in storage order and draws from one sequence throughout, so the result
// depends on the order and number of the draws: moving, adding or skipping one changes the points
// of existing content. The old content of points is discarded first, even when there is no
// geometry.
u32 qIEntityCpntGraphicObjectPlacer::_GeneratePoints(const qIEntityCpntPlacerSettings& settings,
                                                    qCTVector<qSPlacerPoint>& points, u32 maxCandidates)
{
    points = qCTVector<qSPlacerPoint>();
    const qCGeometry* geometry = settings.m_oSourceGeometry.Get();
    if (!geometry || geometry->IsMissing())
        return 0;
    SPlacerRandom random{settings.m_uSeed};
    const f32 density = settings.m_fDensity;
    const u32 channel = settings.m_uWeightChannel;
    u32 candidates = 0;
    for (const qCMeshPtr& meshPtr : geometry->m_vMeshes)
    {
        const qCMesh* mesh = meshPtr.Get();
        qCMeshBuffer* buffer = mesh ? mesh->m_pMeshBuffer.Get() : nullptr;
        const qSTriangleMesh* triangles = buffer ? buffer->m_oMeshSet.GetFirstMesh() : nullptr;
        if (!triangles)
            continue;
        const u32 vertexCount = triangles->GetNbVertices();
        for (u32 j = 0; j < triangles->GetNbTriangles(); ++j)
        {
            const qSTriangle& t = triangles->m_vTriangles[j];
            // The expected number of candidates is area times density, and its fraction is settled
            // by chance. An area of 2.5 at density 1 gives n = 2 and a third candidate about half
            // the time, so triangles too small for one whole point still get their share.
            const f32 x = triangles->GetTriangleArea(j) * density;
            // The cap is the largest float below 2^32, which keeps the conversion to u32 defined
            // for huge or infinite products; a NaN fails the comparison and gives 0.
            u32 n = x > 0.0f ? u32(std::min(x, 4294967040.0f)) : 0u;
            if (x - f32(n) > random.Draw())
                ++n;
            // Tested after the rounding draw, so a triangle with a bad index uses up one value of
            // the sequence and places nothing.
            if (t.m_auIndex[0] >= vertexCount || t.m_auIndex[1] >= vertexCount || t.m_auIndex[2] >= vertexCount)
                continue;
            const qSVertex& a = triangles->m_vVertices[t.m_auIndex[0]];
            const qSVertex& b = triangles->m_vVertices[t.m_auIndex[1]];
            const qSVertex& c = triangles->m_vVertices[t.m_auIndex[2]];
            for (u32 k = 0; k < n; ++k)
            {
                // Rejected candidates count too, so the limit bounds the work done and not the
                // points kept. The points accepted so far are still returned.
                if (candidates == maxCandidates)
                {
                    qLogWarn("Object placer '%s': more than %u candidate points; the rest are left out",
                             settings.m_oName.GetNameString().CStr(), maxCandidates);
                    return points.GetCount();
                }
                ++candidates;
                // The square root spreads the candidates evenly over the triangle; without it they
                // would crowd towards vertex a. The three weights add up to 1: draws of 0.25 and
                // 0.5 give s = 0.5 and weights 0.5, 0.25 and 0.25.
                const f32 s = std::sqrt(random.Draw());
                const f32 r2 = random.Draw();
                const f32 w0 = 1.0f - s;
                const f32 w1 = (1.0f - r2) * s;
                const f32 w2 = r2 * s;
                const f32 weight = w0 * Channel(a.m_cColor, channel) + w1 * Channel(b.m_cColor, channel) +
                                   w2 * Channel(c.m_cColor, channel);
                // The blended channel acts as the chance of acceptance: 0.3 keeps about three
                // candidates in ten. The comparison is strict, so a weight of 0 keeps none, and
                // its negated form rejects a NaN.
                if (!(weight > random.Draw()))
                    continue;
                qSPlacerPoint& point = *points.AppendDefault();
                point.m_v3Position = a.m_v3Position * w0 + b.m_v3Position * w1 + c.m_v3Position * w2;
                // The blended normal is not brought back to unit length, so it is shorter than 1
                // where the vertex normals differ.
                point.m_v3Normal = a.m_v3Normal * w0 + b.m_v3Normal * w1 + c.m_v3Normal * w2;
                point.m_v2TexCoord = qCVec2(0.0f, 0.0f);
                // The accepted weight travels to the instance in the red component.
                point.m_cColor = qCColor(weight, 1.0f, 1.0f, 1.0f);
            }
        }
    }
    return points.GetCount();
}

// Spends the flag even without settings, so the work is not tried again each frame. The change
// flag goes up for an empty result as well.
void qIEntityCpntGraphicObjectPlacer::_GenerateIfNeeded()
{
    if (!m_bGenerateOnInit)
        return;
    if (const qIEntityCpntPlacerSettings* settings = GetPlacerSettings())
        _GeneratePoints(*settings, m_vPoints);
    m_bGenerateOnInit = false;
    m_bPointsChanged = true;
}

void qIEntityCpntGraphicObjectPlacer::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    _GenerateIfNeeded();
}

void qIEntityCpntGraphicObjectPlacer::LastUpdate(const qSTime&)
{
    _GenerateIfNeeded();
}

void qIEntityCpntGraphicObjectPlacer::OnActivate()
{
    // The phase test keeps repeated activation from registering twice; OnDeactivate mirrors it
    // with the same priority.
    if (!IsPhaseRegistered(EntityPhase_Last))
        RegisterLastUpdate(kLastUpdatePriority);
}

void qIEntityCpntGraphicObjectPlacer::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Last))
        UnregisterLastUpdate(kLastUpdatePriority);
}

// ---------------------------------------------------------------------------------------------
// The instance placer

qCEntityCpntInstancePlacer::~qCEntityCpntInstancePlacer()
{
    // Covers a placer destroyed without Uninit; after Uninit the pointer is null and the call does
    // nothing.
    DestroyObject();
}

void qCEntityCpntInstancePlacer::Init(qCEntity* entity)
{
    qIEntityCpntGraphicObjectPlacer::Init(entity);
    const auto* settings = static_cast<const qCEntityCpntInstancePlacerSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    if (!settings->m_oInstanceGeometry.IsEmpty())
    {
        m_pObject = new qCGraphicInstance3dObject;
        m_pObject->SetGeometry(settings->m_oInstanceGeometry.GetPointer());
        // FLT_MAX stands for no limit, so the stored distance has an effect only with its flag
        // set.
        m_pObject->m_fInstanceMaxDrawDistance = settings->m_bLimitDrawDistance ? settings->m_fMaxDrawDistance : FLT_MAX;
        qCMatrix4 shape;
        shape.SetRotationScale(settings->m_qRotation,
                               qCVec3(settings->m_fScale, settings->m_fScale, settings->m_fScale));
        shape.SetTranslation(settings->m_v3Offset);
        m_pObject->SetInstanceMatrix(shape);
        // Starts empty: the generated points arrive in the first LastUpdate, through the change
        // flag.
        m_pObject->SetInstances(0, nullptr);
        m_pObject->SetOwner(this, GetMetaClass());
        m_pEntity->GetNode().Attach3dObject(m_pObject);
    }
    const u32 count = settings->m_vMaterials.GetCount();
    // The size must be final before the loop, which stores addresses of elements in the object; a
    // later resize could move them and leave the slots dangling.
    ResizeMaterialOverrides(m_vOverrides, nullptr, count);
    for (u32 i = 0; i < count; ++i)
    {
        m_vOverrides[i].m_pMaterial = settings->m_vMaterials[i].IsEmpty() ? qCMaterialPtr()
                                                                         : settings->m_vMaterials[i].GetPointer();
        // The object has 128 slots: later entries reach none.
        if (m_pObject && i < qCGraphic3dObject::kOverrideSlots)
            m_pObject->m_apOverrides[i] = &m_vOverrides[i];
    }
}

void qCEntityCpntInstancePlacer::LastUpdate(const qSTime& time)
{
    // The base goes first because it may replace the points vector; the new address then reaches
    // the object in the same call.
    qIEntityCpntGraphicObjectPlacer::LastUpdate(time);
    if (m_bPointsChanged && m_pObject)
    {
        // The points vector is the storage the object reads.
        m_pObject->SetInstances(m_vPoints.GetCount(), m_vPoints.GetData());
        m_bPointsChanged = false;
    }
}

void qCEntityCpntInstancePlacer::DestroyObject()
{
    if (!m_pObject)
        return;
    // Detached before the delete so that the node is not left with a pointer to freed memory.
    if (qI3dGraphNode* node = m_pObject->GetNode())
        node->Detach3dObject(m_pObject);
    delete m_pObject;
    m_pObject = nullptr;
}

void qCEntityCpntInstancePlacer::Uninit()
{
    // The object goes before the overrides, since its slots point into that vector.
    DestroyObject();
    m_vOverrides.Clear();
    qIEntityCpnt::Uninit();
}
