/*
 * Records what a frame costs at points along a walk, and keeps those records for saving and
 * drawing. A collection creates a sample through its sample class, and the sample's Capture pulls
 * its figures from the installed capture source, by default one that reads the running engine,
 * game and libraries. The stored figures then decide the sample's colour in a draw mode and
 * whether it counts as over the limit. Collections own their samples by raw pointer, so copying,
 * loading and clearing must keep to one owner per sample.
 */
#include "game_framework/Statistics.h"

#include "app/Engine.h"
#include "app/PerformanceProfile.h"
#include "game_framework/Game.h"
#include "render/RenderModule.h"
#include "resources/Library.h"
#include "resources/ResourceMaintenance.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Frustum.h"
#include "maths/ImRenderer.h"
#include "maths/ThresholdColor.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <algorithm>
#include <cmath>

namespace
{
// Serialize tests the loaded class version against 1.2, so a change to the stored fields needs a
// higher number here and a branch there for older data.
void FillStatisticsSample(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCStatisticsSample::kVersionMajor, qCStatisticsSample::kVersionMinor);
}

// The running program's figures: the engine's frame rate, the render module's video memory, the
// registered libraries' resources and the camera the main view draws through.
class CEngineCaptureSource : public qIStatisticsCaptureSource
{
public:
    // Without an engine the rate is 0, which the frame rate mode judges as over its limit because
    // 0 is below 20.
    f32 GetFrameRate() override
    {
        const qIEngine* engine = qIEngine::GetInstance();
        return engine ? engine->GetFps() : 0.0f;
    }
    u64 GetVideoMemoryInUse() override
    {
        qIRenderModule* module = qIRenderModule::GetInstance();
        if (!module)
            return 0;
        qSGpuInfo info;
        module->GetGpuInfo(info);
        // The amounts are unsigned, so a free amount above the total would wrap to a huge number;
        // such a reading gives 0. With 8000 total and 3000 free the result is 5000.
        return info.m_uVideoMemoryTotal > info.m_uVideoMemoryFree ? info.m_uVideoMemoryTotal - info.m_uVideoMemoryFree
                                                                   : 0;
    }
    bool GetCamera(qCVec3& position, qCVec3& target, f32& nearClip, f32& farClip, f32& fovDegrees) override
    {
        qIGame* game = qIGame::GetInstance();
        if (!game)
            return false;
        // While the free camera holds the first view it is the one recorded; otherwise the game
        // camera is.
        const qCCamera& camera = game->IsFreeCameraFirstView() ? game->GetFreeCamera() : game->GetGameCamera();
        position = camera.m_v3Eye;
        target = camera.m_v3Target;
        nearClip = camera.m_fNear;
        farClip = camera.m_fFar;
        fovDegrees = camera.m_fFov;
        return true;
    }
    // Appends without clearing, so the caller must pass an empty list, as Capture does. Records
    // follow the order of GetLibraries.
    void CollectResources(qCTVector<qSStatisticsResourceRecord>& out) override
    {
        for (const qILibrary* library : GetLibraries())
        {
            qSLibraryMemoryStats stats;
            library->GetMemoryStats(stats);
            qSStatisticsResourceRecord record;
            record.m_uTypeId = stats.m_uTypeId;
            record.m_uFileCount = u32(stats.m_iFileCount);
            record.m_uFileMemory = stats.m_uFileRam;
            record.m_uDynamicCount = u32(stats.m_iDynamicCount);
            record.m_uDynamicMemory = stats.m_uDynamicRam;
            record.m_uVideoMemory = stats.m_uVram;
            out.Append(record);
        }
    }
};

CEngineCaptureSource gEngineCaptureSource;
// Held without ownership: a source must stay alive until another replaces it. Null is allowed and
// makes Capture stop after the profile.
qIStatisticsCaptureSource* gpCaptureSource = &gEngineCaptureSource;

// The seven pairs of a row follow the order of EStatisticsCounter, each warning first and limit
// second. For the frame rate the limit (20) lies below the warning (30), since there a lower
// figure is worse.
constexpr u32 kProfileTableSize = 10;
// Warning and limit per counter, the same for every one of the ten profiles (tables kept per
// profile so that a profile can be tuned alone).
constexpr u32 kThresholds[kProfileTableSize][7][2] = {
#define Q_STATISTICS_ROW {{200, 400}, {300, 600}, {200000, 400000}, {50000, 100000}, {500, 1000}, {250000, 500000}, {30, 20}}
    Q_STATISTICS_ROW, Q_STATISTICS_ROW, Q_STATISTICS_ROW, Q_STATISTICS_ROW, Q_STATISTICS_ROW,
    Q_STATISTICS_ROW, Q_STATISTICS_ROW, Q_STATISTICS_ROW, Q_STATISTICS_ROW, Q_STATISTICS_ROW,
#undef Q_STATISTICS_ROW
};

// A record is stored unlabelled behind a version of its own (0): type id, file count, file memory,
// dynamic memory, dynamic count. The video memory is a figure of the capture only.
bool SerializeResourceRecord(qISerializer& s, qSStatisticsResourceRecord& record, const char*)
{
    // Saving writes 0; loading reads the number to get past it. The chain stops at the first field
    // that fails, and its order is the stored format, in which dynamic memory precedes the dynamic
    // count, unlike in the struct.
    u32 version = 0;
    return s.SerializeUInt(version, nullptr) && s.SerializeUInt(record.m_uTypeId, nullptr) &&
           s.SerializeUInt(record.m_uFileCount, nullptr) && s.SerializeUInt64(record.m_uFileMemory, nullptr) &&
           s.SerializeUInt64(record.m_uDynamicMemory, nullptr) && s.SerializeUInt(record.m_uDynamicCount, nullptr);
}

// The components carry their own labels x, y and z; the vector's label is accepted but not stored.
bool SerializeVec3(qISerializer& s, qCVec3& v, const char* label)
{
    (void)label;
    return s.SerializeFloat(v.m_fX, "x") && s.SerializeFloat(v.m_fY, "y") && s.SerializeFloat(v.m_fZ, "z");
}

void FillDrawMode(qIMetaClass* meta)
{
    // These names must agree with those in GetName, and the count given to FillEnumMetaClass with
    // the rows here.
    static const qSMetaEnumValueDesc kValues[] = {
        {qSStatisticsSampleDrawMode::Triangles, "Triangles", nullptr},
        {qSStatisticsSampleDrawMode::Instances, "Instances", nullptr},
        {qSStatisticsSampleDrawMode::Fps, "FPS", nullptr},
    };
    FillEnumMetaClass(meta, "qSStatisticsSampleDrawMode", "Statistics sample draw mode", kValues, 3);
}
} // namespace

Q_META_ENUM_REGISTER(qSStatisticsSampleDrawMode::EType, &FillDrawMode)
Q_META_CLASS_REGISTER(qCStatisticsSample, qISerializable, MetaClassOption_None, &FillStatisticsSample)
void qCStatisticsCollection::_RegisterMembers(qIMetaClass* meta)
{
    // Registration runs in a static member of the class because m_vpSamples is private.
    RegisterMetaAttribute<qCStatisticsCollection, &qCStatisticsCollection::m_vpSamples>(meta, kSamplesMemberId,
                                                                                        "m_vpSamples"_qs);
}

Q_META_CLASS_REGISTER(qCStatisticsCollection, qISerializable, MetaClassOption_None,
                      &qCStatisticsCollection::_RegisterMembers)

const char* qSStatisticsSampleDrawMode::GetName(u32 mode)
{
    static const char* const kNames[] = {"Triangles", "Instances", "FPS"};
    return mode < Count ? kNames[mode] : "";
}

// The outputs are written only on success. Profile 3 with Triangles reads row 3, column 5, giving
// 250000 and 500000; kNoProfile is 13, past the ten rows, and gives false.
bool GetStatisticsThresholds(u32 profile, EStatisticsCounter counter, u32& warning, u32& limit)
{
    const u32 index = u32(counter);
    if (profile >= kProfileTableSize || index >= 7)
        return false;
    warning = kThresholds[profile][index][0];
    limit = kThresholds[profile][index][1];
    return true;
}

qIStatisticsCaptureSource* SetStatisticsCaptureSource(qIStatisticsCaptureSource* source)
{
    // The former source is answered so that a caller can put it back later.
    qIStatisticsCaptureSource* previous = gpCaptureSource;
    gpCaptureSource = source;
    return previous;
}

// ---------------------------------------------------------------------------------------------

void qCStatisticsSample::Capture(bool withResources)
{
    // Taken before the source is tested, so that a sample has its profile even without one.
    m_uProfile = GetPerformanceProfile();
    if (!gpCaptureSource)
        return;
    m_fFrameRate = gpCaptureSource->GetFrameRate();
    m_uVideoMemory = gpCaptureSource->GetVideoMemoryInUse();
    gpCaptureSource->GetRenderCounters(m_auRenderCounters);
    if (withResources)
    {
        // Emptied first because the source appends; a second capture would otherwise hold both
        // sets.
        m_vResources.Clear();
        gpCaptureSource->CollectResources(m_vResources);
        // Libraries come in any order; sorting by type id lets the records of different captures
        // be compared side by side.
        std::sort(m_vResources.begin(), m_vResources.end(),
                  [](const qSStatisticsResourceRecord& a, const qSStatisticsResourceRecord& b) {
                      return a.m_uTypeId < b.m_uTypeId;
                  });
    }
    f32 fovDegrees = 0.0f;
    if (gpCaptureSource->GetCamera(m_v3Position, m_v3Target, m_fNear, m_fFar, fovDegrees))
    {
        // The source gives degrees but the sample stores radians: 90 becomes about 1.5708.
        m_fFov = fovDegrees * 0.017453292f;
        qCVec3 direction = m_v3Target - m_v3Position;
        // When Normalize answers false the former direction stays.
        if (direction.Normalize())
            m_v3Direction = direction;
    }
}

// The comparisons are strict, so a sample exactly at the limit is not over it: 500000 triangles
// pass, 500001 do not. The frame rate is over its limit when it falls below 20. An unknown mode is
// never over.
bool qCStatisticsSample::IsOverLimit(u32 mode) const
{
    switch (mode)
    {
    case qSStatisticsSampleDrawMode::Triangles:
        return GetTriangleSum() > kTriangleLimit;
    case qSStatisticsSampleDrawMode::Instances:
        return GetInstanceSum() > kInstanceLimit;
    case qSStatisticsSampleDrawMode::Fps:
        return m_fFrameRate < kFpsLimit;
    default:
        return false;
    }
}

// Every mode besides triangles and instances is coloured by frame rate, so even an unknown mode
// gets a colour.
qCColor qCStatisticsSample::GetColor(u32 mode) const
{
    switch (mode)
    {
    case qSStatisticsSampleDrawMode::Triangles:
        return GetThresholdColor(GetTriangleSum(), kTriangleLimit, kTriangleWarning);
    case qSStatisticsSampleDrawMode::Instances:
        return GetThresholdColor(GetInstanceSum(), kInstanceLimit, kInstanceWarning);
    default:
        return GetThresholdColor(m_fFrameRate, kFpsLimit, kFpsWarning);
    }
}

void qCStatisticsSample::GetLimitsText(EStatisticsCounter counter, qCTString<qChar>& out) const
{
    // The frame rate levels do not depend on the profile, so this text is available even for a
    // sample without one.
    if (counter == EStatisticsCounter::FrameRate)
    {
        out = qCTString<qChar>::FromFormat("Warning : %u FPS\nLimit : %u FPS", 30u, 20u);
        return;
    }
    const bool triangles = counter == EStatisticsCounter::FirstTriangles ||
                           counter == EStatisticsCounter::SecondTriangles || counter == EStatisticsCounter::Triangles;
    // The name may be null, which %s must not receive; the uses below replace it with an empty
    // text.
    const char* name = GetPerformanceProfileName(m_uProfile);
    u32 warning = 0, limit = 0;
    // Profiles beyond the ten tables (and "none") have no thresholds.
    if (!GetStatisticsThresholds(m_uProfile, counter, warning, limit))
    {
        out = qCTString<qChar>::FromFormat("Performance profile : %s\nNo thresholds", name ? name : "");
        return;
    }
    const char* unit = triangles ? "triangles" : "instances";
    out = qCTString<qChar>::FromFormat("Performance profile : %s\nWarning : %u %s\nLimit : %u %s", name ? name : "",
                                       warning, unit, limit, unit);
}

// The mode only picks the colour here; filtering by limit is the collection's task.
void qCStatisticsSample::Draw(qCImRenderer* renderer, f32 markerSize, u32 mode, bool drawFrusta, f32 frustumFill) const
{
    if (!renderer)
        return;
    qSImDrawParams params = qSImDrawParams::GetDefault();
    params.m_oColor = GetColor(mode);
    renderer->DrawMarker(m_v3Position, markerSize, 0.0f, params);
    // The other arrow sizes scale with the marker: a markerSize of 2 gives a length of 2 along a
    // unit direction, and 0.6, 1.0 and 0.5 for the rest.
    renderer->DrawArrow(m_v3Position, m_v3Position + m_v3Direction * markerSize, 0.3f * markerSize,
                        0.5f * markerSize, 0.25f * markerSize, params);
    if (!drawFrusta)
        return;
    qSImFrustum frustum(m_v3Position, m_v3Target - m_v3Position, m_fFov, 0.0f, m_fNear, m_fFar);
    frustum.m_fAspect = 1.7777777f;
    renderer->DrawFrustum(frustum, 0.0f, params);
    if (frustumFill > 0.0f)
    {
        // Changed only after the outline is drawn, so the second call adds a filled frustum over
        // the wireframe one.
        params.m_bWireframe = 0;
        renderer->DrawFrustum(frustum, frustumFill, params);
    }
}

// The order of the fields is the stored format, the same for saving and loading, and the first
// failure ends the call. A failed load can therefore leave the sample partly filled.
bool qCStatisticsSample::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    if (!s.SerializeString(m_sName, "Name") || !s.SerializeUInt(m_uProfile, "Profile") ||
        !s.SerializeFloat(m_fFrameRate, "FrameRate") || !s.SerializeUInt(m_uCounter1, "Counter1") ||
        !s.SerializeUInt(m_uCounter2, "Counter2") || !s.SerializeUInt64(m_uVideoMemory, "VideoMemory"))
        return false;
    for (u32& counter : m_auRenderCounters)
        if (!s.SerializeUInt(counter, "RenderCounter"))
            return false;
    if (!SerializeVectorWith(s, m_vResources, &SerializeResourceRecord))
        return false;
    if (!SerializeVec3(s, m_v3Position, "Position") || !SerializeVec3(s, m_v3Direction, "Direction") ||
        !s.SerializeFloat(m_fNear, "Near") || !s.SerializeFloat(m_fFar, "Far") || !s.SerializeFloat(m_fFov, "Fov"))
        return false;
    // The target is stored last and only since 1.2. For older data it is rebuilt one unit along
    // the direction: position (10, 0, 0) with direction (0, 0, 1) gives target (10, 0, 1).
    if (s.IsSaving() || s.GetClassVersion(kTypeId) >= qSClassInfo{1, 2})
        return SerializeVec3(s, m_v3Target, "Target");
    m_v3Target = m_v3Position + m_v3Direction;
    return true;
}

// ---------------------------------------------------------------------------------------------

qCStatisticsCollection::qCStatisticsCollection() : m_pSampleClass(qCStatisticsSample::GetStaticMetaClass()) {}

// Each sample is duplicated through its meta class data, since sharing pointers would make both
// destructors delete the same sample. Null samples and those that fail to duplicate are left out,
// so the copy can be shorter.
qCStatisticsCollection::qCStatisticsCollection(const qCStatisticsCollection& other)
    : qISerializable(other), m_sName(other.m_sName), m_pSampleClass(other.m_pSampleClass)
{
    for (const qCStatisticsSample* sample : other.m_vpSamples)
    {
        qISerializable* copy = nullptr;
        if (sample && sample->DuplicateOne(copy))
            m_vpSamples.Append(static_cast<qCStatisticsSample*>(copy));
    }
}

// Invalidates every pointer obtained from AddSample, GetSample or CollectDrawn.
void qCStatisticsCollection::Clear()
{
    for (qCStatisticsSample* sample : m_vpSamples)
        delete sample;
    m_vpSamples.Clear();
}

qCStatisticsSample* qCStatisticsCollection::AddSample(f32, bool withResources, bool forced)
{
    // A null sample class falls back to the plain sample. Any class set must derive from
    // qCStatisticsSample, because the cast is not checked.
    qIMetaClass* meta = m_pSampleClass ? m_pSampleClass : qCStatisticsSample::GetStaticMetaClass();
    auto* sample = static_cast<qCStatisticsSample*>(meta ? meta->CreateInstance() : nullptr);
    if (!sample)
        return nullptr;
    // The capture comes before the distance test because the sample's position is known only
    // afterwards.
    sample->Capture(withResources);
    if (!forced)
    {
        for (const qCStatisticsSample* other : m_vpSamples)
        {
            const qCVec3 d = sample->m_v3Position - other->m_v3Position;
            // The axis tests settle most distant pairs before the squared distance is needed. An
            // offset of (0.8, 0.8, 0) passes them but has a squared length of 1.28, so the sample
            // stays; (0.5, 0.5, 0.5) gives 0.75 and the sample is dropped. Exactly one unit also
            // counts as near.
            if (std::fabs(d.m_fX) <= 1.0f && std::fabs(d.m_fY) <= 1.0f && std::fabs(d.m_fZ) <= 1.0f &&
                d.GetSquaredNorm() <= 1.0f)
            {
                delete sample;
                return nullptr;
            }
        }
    }
    // From here the collection owns the sample; the caller must not delete the pointer it
    // receives.
    m_vpSamples.Append(sample);
    return sample;
}

// Appends to what the list already holds, and the pointers still belong to the collection. The
// filter must stay the same as in Draw.
void qCStatisticsCollection::CollectDrawn(u32 mode, bool onlyOverLimit, qCTVector<const qCStatisticsSample*>& out) const
{
    for (const qCStatisticsSample* sample : m_vpSamples)
        if (!onlyOverLimit || sample->IsOverLimit(mode))
            out.Append(sample);
}

void qCStatisticsCollection::Draw(qCImRenderer* renderer, f32 markerSize, u32 mode, bool onlyOverLimit,
                                  bool drawFrusta, f32 frustumFill) const
{
    for (const qCStatisticsSample* sample : m_vpSamples)
        if (!onlyOverLimit || sample->IsOverLimit(mode))
            sample->Draw(renderer, markerSize, mode, drawFrusta, frustumFill);
}

bool qCStatisticsCollection::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // A load replaces the samples, so the old ones are deleted before the list is overwritten.
    // Saving and releasing passes still need the current entries.
    if (!s.IsSaving() && !s.IsReleasing())
        Clear();
    bool ok = SerializeVector(s, m_vpSamples);
    if (s.IsSaving() || s.IsReleasing())
        return ok;
    // The collection owns its samples: null entries and a sample listed twice are not kept.
    for (u32 i = 0; i < m_vpSamples.GetCount();)
    {
        // With A, null, A the null is removed quietly, then the second A matches the first, gives
        // up its reference and is removed, leaving one A and a result of false. A kept duplicate
        // would be deleted twice by Clear, and a null would be dereferenced by AddSample and Draw.
        qCStatisticsSample* sample = m_vpSamples[i];
        bool shared = sample == nullptr;
        for (u32 j = 0; !shared && j < i; ++j)
            shared = m_vpSamples[j] == sample;
        if (!shared)
        {
            ++i;
            continue;
        }
        if (sample)
        {
            s._ReleaseReference(sample);
            ok = false;
        }
        // The index stays put, because an unexamined entry may now stand at this place.
        m_vpSamples.RemoveAt(i);
    }
    if (!ok)
        s.ReportError("qCStatisticsCollection: the sample list could not be read");
    return ok;
}
