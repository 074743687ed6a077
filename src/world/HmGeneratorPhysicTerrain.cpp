/*
 * Builds the collision of a height map: samples the heights into a float or a 16-bit array and
 * makes a height-field terrain from it in the scene's physics world. In Generate the old terrain
 * goes first, BuildSamples runs if the stored samples are missing, stale or forced out, and
 * CreateTerrain makes the new one. Serialize keeps the samples, so loaded ones can reach
 * CreateTerrain without a rebuild. The array in use, its two counts, the spacing and the range
 * describe one another and must change together.
 */
#include "world/HmGeneratorPhysicTerrain.h"

#include "game_framework/GameScene.h"
#include "game_framework/GoDebugDrawParams.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "physics/PhysicOwner.h"
#include "physics/HeightFieldTerrain.h"
#include "world/BasicHeightMapGo.h"

#include <cmath>
#include <cstring>

Q_META_CLASS_REGISTER(qCHmGeneratorPhysicTerrain, qIHmGenerator, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    static_cast<qCMetaClass*>(meta)->SetVersion(qCHmGeneratorPhysicTerrain::kVersionMajor,
                                                qCHmGeneratorPhysicTerrain::kVersionMinor);
    meta->SetLabel("Physic terrain"_qs);
})

namespace
{
bool SerializeShorts(qISerializer& s, qCTVector<i16>& vector)
{
    // Each 16-bit value passes through the stream as an i32 and is narrowed again afterwards.
    return SerializeVectorWith(s, vector, [](qISerializer& ser, i16& value, const char* label) {
        i32 wide = value;
        if (!ser.SerializeInt(wide, label))
            return false;
        value = i16(wide);
        return true;
    });
}

// Samples as one chunk of exactly count x element bytes.
template <class T>
bool SerializeChunk(qISerializer& s, qCTVector<T>& samples, const char* name)
{
    if (s.IsReleasing())
        return true;
    // The caller sizes the array before a read, as its count alone gives the byte size expected
    // here.
    const u32 size = samples.GetCount() * u32(sizeof(T));
    if (s.IsSaving())
        return s.SerializeData(samples.GetData(), size, name);
    qCTVector<u8> bytes;
    // The size is held against what the stream has left before the block is read, so a short
    // stream ends in an error.
    if (u64(size) > s.GetBytesRemaining() || !s.SerializeDataBlock(bytes, size, name))
    {
        s.ReportError("the physic terrain has no \"%s\" data of %u bytes", name, size);
        return false;
    }
    // An empty array may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (size)
        std::memcpy(samples.GetData(), bytes.GetData(), size);
    return true;
}
} // namespace

qCHmGeneratorPhysicTerrain::~qCHmGeneratorPhysicTerrain()
{
    DestroyTerrain();
}

bool qCHmGeneratorPhysicTerrain::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const bool reading = !saving && !s.IsReleasing();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qIHmGenerator::Serialize(s) || !m_oFilter.Serialize(s) || !s.SerializeUInt(m_uPointStep, nullptr) ||
        !s.SerializeBool(m_bUseMaximum, nullptr))
        return false;
    if (minor >= 1 && !m_oUserFlags.Serialize(s))
        return false;
    if (minor >= 2 && !s.SerializeBool(m_b16BitHeights, nullptr))
        return false;
    // 1.2 and 1.3 hold both arrays; from 1.4 on only the one picked by m_b16BitHeights is stored,
    // after the counts that size it.
    if (!saving && minor >= 2 && minor <= 3 && (!SerializeVector(s, m_vfHeights) || !SerializeShorts(s, m_vi16Heights)))
        return false;
    if (minor >= 3)
    {
        if (!s.SerializeFloat(m_fMinHeight, nullptr) || !s.SerializeFloat(m_fMaxHeight, nullptr) ||
            !s.SerializeFloat(m_fHeightScale, nullptr) || !s.SerializeUInt(m_uSamplesX, nullptr) ||
            !s.SerializeUInt(m_uSamplesZ, nullptr) || !s.SerializeFloat(m_v2Spacing.m_fX, nullptr) ||
            !s.SerializeFloat(m_v2Spacing.m_fY, nullptr))
            return false;
    }
    if (minor < 4)
        return true;
    const u64 count = u64(m_uSamplesX) * m_uSamplesZ;
    if (reading)
    {
        // The counts come from the stream, so they are checked before memory is taken. 0x3FFFFFFF
        // samples of 4 bytes still fit the u32 size in SerializeChunk. For example, 257 x 257
        // samples at 16 bits need 132098 bytes.
        const u64 bytes = count * (m_b16BitHeights ? 2u : 4u);
        if (count > 0x3FFFFFFFull || bytes > s.GetBytesRemaining())
        {
            s.ReportError("the physic terrain has %u x %u samples, more than it holds", m_uSamplesX, m_uSamplesZ);
            return false;
        }
        if (m_b16BitHeights)
            m_vi16Heights.Resize(u32(count));
        else
            m_vfHeights.Resize(u32(count));
    }
    return m_b16BitHeights ? SerializeChunk(s, m_vi16Heights, "m_vi16Heights")
                           : SerializeChunk(s, m_vfHeights, "m_vfHeights");
}

i16 qCHmGeneratorPhysicTerrain::Quantise(f32 height)
{
    const f32 t = height * kQuantise;
    // Casting an infinity or a NaN to an integer is undefined. Infinities go to the ends of the
    // range, and a NaN, which fails both comparisons, becomes 0.
    if (!std::isfinite(t))
        return t > 0.0f ? 32767 : (t < 0.0f ? -32768 : 0);
    // Only a fraction above one half goes up; the rest takes the floor, negative values included.
    // A height of 10 gives 1638.35 and so 1638, while -10 gives -1638.35 and so -1639.
    const f32 q = (t - std::trunc(t)) > 0.5f ? std::ceil(t) : std::floor(t);
    // Heights beyond +-200 saturate instead of wrapping.
    if (q >= 32767.0f)
        return 32767;
    if (q <= -32768.0f)
        return -32768;
    return i16(q);
}

void qCHmGeneratorPhysicTerrain::ResetSamples()
{
    m_vfHeights.Clear();
    m_vi16Heights.Clear();
    // An inverted range stands for no heights held; its two ends cancel out in GetCentre.
    m_fMinHeight = 3.4028235e38f;
    m_fMaxHeight = -3.4028235e38f;
    m_fHeightScale = 1.0f;
    m_uSamplesX = 0;
    m_uSamplesZ = 0;
    m_v2Spacing.m_fY = 0.0f;
}

void qCHmGeneratorPhysicTerrain::Clear()
{
    // The terrain was made from raw pointers into the sample arrays, so it goes before they are
    // cleared.
    DestroyTerrain();
    ResetSamples();
}

void qCHmGeneratorPhysicTerrain::Generate(const qSHmGenerateFlags& flags)
{
    DestroyTerrain();
    bool dirty = false;
    // The area is measured with the counts and spacing of the samples held now, so this test must
    // come before ResetSamples. 256 samples spaced 1.5 apart give a side of 384.
    if (const qIHmInputLayer* layer = m_oLayerSelector.Resolve())
        dirty = layer->IsDirtyInArea(0.0f, 0.0f, f32(m_uSamplesX) * m_v2Spacing.m_fX,
                                     f32(m_uSamplesZ) * m_v2Spacing.m_fY);
    // A changed point step, maximum switch or sample format is not noticed here: it takes
    // m_bForce, or another reason to rebuild, for the samples to follow it.
    if (flags.m_bForce || (m_vfHeights.IsEmpty() && m_vi16Heights.IsEmpty()) || dirty)
    {
        ResetSamples();
        BuildSamples();
    }
    CreateTerrain();
}

void qCHmGeneratorPhysicTerrain::BuildSamples()
{
    if (!m_pHeightMap)
        return;
    const qCTVector<f32>& source = GetHeightsSource();
    const qCVec2 range = GetHeightRange();
    m_fMinHeight = range.m_fX;
    m_fMaxHeight = range.m_fY;
    // Turns a 16-bit sample back into a height: 10 is stored as 1638, and 1638 x 0.0061037 is
    // about 9.998.
    m_fHeightScale = m_b16BitHeights ? kHeightScale16 : 1.0f;
    u32 countX = 0;
    u32 countZ = 0;
    GetPointsCount(countX, countZ);
    const qCVec2& size = m_pHeightMap->GetSize();
    // 512 points over a side of 256 lie 0.5 apart; a zero count gives 0 in place of a division by
    // zero.
    m_v2Spacing = qCVec2(countX ? size.m_fX / f32(countX) : 0.0f, countZ ? size.m_fY / f32(countZ) : 0.0f);
    // Heights shorter than their counts give no samples rather than reads past them.
    if (u64(source.GetCount()) < u64(countX) * countZ || u64(countX) * countZ > 0x3FFFFFFFull)
        return;
    const u32 step = m_uPointStep;
    u32 outX = countX;
    u32 outZ = countZ;
    // Only whole windows become samples: 513 points with a step of 4 give 128 samples and leave
    // out the last point, so no window reaches past the map. The spacing grows by the same step.
    if (step >= 2)
    {
        outX = countX / step;
        outZ = countZ / step;
        m_v2Spacing = qCVec2(m_v2Spacing.m_fX * f32(step), m_v2Spacing.m_fY * f32(step));
    }
    m_uSamplesX = outX;
    m_uSamplesZ = outZ;
    const u32 count = outX * outZ;
    if (m_b16BitHeights)
        m_vi16Heights.Resize(count);
    else
        m_vfHeights.Resize(count);
    const f32* h = source.GetData();
    const u32 half = step / 2;
    for (u32 i = 0; i < outZ; ++i)
        for (u32 j = 0; j < outX; ++j)
        {
            f32 value = 0.0f;
            if (step < 2)
                value = h[j + u64(countX) * i];
            else
            {
                const u64 x0 = u64(step) * j;
                const u64 z0 = u64(step) * i;
                if (m_bUseMaximum)
                {
                    // The lowest finite float, so that an ordinary height replaces it; a NaN fails
                    // the comparison below and is passed over.
                    value = -3.4028235e38f;
                    for (u32 r = 0; r < step; ++r)
                        for (u32 c = 0; c < step; ++c)
                        {
                            // Offsets from half the step on fold back by it.
                            const u32 rr = r >= half ? r - half : r;
                            const u32 cc = c >= half ? c - half : c;
                            const f32 v = h[(x0 + cc) + u64(countX) * (z0 + rr)];
                            value = v > value ? v : value;
                        }
                }
                else
                    value = h[x0 + u64(countX) * z0];
            }
            if (m_b16BitHeights)
                m_vi16Heights[j + outX * i] = Quantise(value);
            else
                m_vfHeights[j + outX * i] = value;
        }
}

qCVec3 qCHmGeneratorPhysicTerrain::GetCentre() const
{
    if (!m_pHeightMap)
        return qCVec3(0.0f, 0.0f, 0.0f);
    const qCVec3 p = m_pHeightMap->GetWorldPosition();
    const qCVec2& size = m_pHeightMap->GetSize();
    const qCVec2 cell = qIHmGenerator::GetCellSize();
    const f32 step = m_uPointStep >= 2 ? f32(m_uPointStep) : 1.0f;
    // The last sample lies one spacing short of the map's edge, hence the subtraction. A side of
    // 256 with cells of 0.5 and a step of 2 has samples from 0 to 255, centred at 127.5.
    // Vertically the field is centred on the middle of its height range.
    return qCVec3(p.m_fX + (size.m_fX - cell.m_fX * step) * 0.5f, p.m_fY + (m_fMinHeight + m_fMaxHeight) * 0.5f,
                  p.m_fZ + (size.m_fY - cell.m_fY * step) * 0.5f);
}

void qCHmGeneratorPhysicTerrain::CreateTerrain()
{
    if (!m_pHeightMap)
        return;
    qIPhysicWorld* world = FindPhysicWorld(m_pHeightMap->GetScene());
    if (!world)
        return;
    qSHeightFieldSamples samples;
    // At most one of the two pointers is set, and m_fHeightScale must match that format.
    samples.m_pfHeights = m_b16BitHeights ? nullptr : m_vfHeights.GetData();
    samples.m_psHeights = m_b16BitHeights ? m_vi16Heights.GetData() : nullptr;
    samples.m_iWidth = i32(m_uSamplesX);
    samples.m_iLength = i32(m_uSamplesZ);
    samples.m_fMinHeight = m_fMinHeight;
    samples.m_fMaxHeight = m_fMaxHeight;
    samples.m_fHeightScale = m_fHeightScale;
    qSPhysicPlacement placement;
    placement.m_bKinematic = false;
    placement.m_bAwake = true;
    // Only a translation is set, so the field stays parallel to the world axes.
    placement.m_mTransform = qCMatrix4::Identity;
    placement.m_mTransform.SetTranslation(GetCentre());
    const u64 expected = u64(m_uSamplesX) * m_uSamplesZ;
    const u64 held = m_b16BitHeights ? m_vi16Heights.GetCount() : m_vfHeights.GetCount();
    // The array must hold exactly width x length samples, and the product must fit an i32, or the
    // terrain is not even tried.
    const char* why = held != expected || expected > 0x7FFFFFFFull ? "its samples do not match their counts" : nullptr;
    qIPhysicTerrain* terrain =
        why ? nullptr
            : CreateHeightFieldTerrain(*world, m_oFilter, samples, placement, m_v2Spacing.m_fX, m_v2Spacing.m_fY, why);
    if (!terrain)
    {
        qLogWarn("%s: physic terrain of %u x %u samples refused: %s; no collision built",
                 m_pHeightMap->GetName().CStr(), m_uSamplesX, m_uSamplesZ, why ? why : "");
        return;
    }
    terrain->GetUserFlags() = m_oUserFlags;
    if (!terrain->IsActive())
        terrain->SetActive(true);
    SetPhysicOwner(*terrain, m_pHeightMap, m_pHeightMap->GetMetaClass());
    // The pointer is overwritten without a look at its old value, so DestroyTerrain has to run
    // before CreateTerrain, as it does in Generate.
    m_pTerrain = terrain;
}

void qCHmGeneratorPhysicTerrain::DestroyTerrain()
{
    // Generate, Clear and the destructor all come here; the pointer is nulled at the end, so a
    // repeated call does nothing.
    if (!m_pTerrain)
        return;
    if (qIPhysicWorld* world = m_pTerrain->GetWorld())
        world->DestroyTerrain(m_pTerrain);
    m_pTerrain = nullptr;
}

void qCHmGeneratorPhysicTerrain::OnPositionChanged()
{
    // A move changes only the centre, so neither samples nor terrain are built again.
    if (m_pTerrain)
        m_pTerrain->SetPosition(GetCentre());
}

void qCHmGeneratorPhysicTerrain::SetVisible(bool visible)
{
    // Hiding also switches the collision off, while the terrain and its samples stay for the next
    // show.
    if (m_pTerrain && m_pTerrain->IsActive() != visible)
        m_pTerrain->SetActive(visible);
}

void qCHmGeneratorPhysicTerrain::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& view)
{
    // Drawn only while the physics debug flag is on, like every other collision view.
    if (!m_bDebugDraw || !m_pTerrain || !renderer || !qIDebugDrawFlags::IsOn(qIPhysicSceneContext::kTypeId))
        return;
    m_pTerrain->DebugDraw(renderer, view.m_oDrawParams);
}
