// Statistics of a walk through a level: samples of where the camera was and what the frame cost,
// collections of samples (saved and drawn as markers), and the per-profile thresholds the samples
// are judged by. The figures a sample captures come from a capture source that the render and
// camera modules install; without one a sample records only the performance profile.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "meta/EnumMetaClass.h"
#include "meta/Serializable.h"

#include <type_traits>

class qCImRenderer;
class qIMetaClass;

// "Statistics sample draw mode".
struct qSStatisticsSampleDrawMode
{
    enum EType : u32
    {
        Triangles = 0,
        Instances = 1,
        Fps = 2,
        Count = 3,
    };
    // "Triangles", "Instances", "FPS"; "" beyond.
    static const char* GetName(u32 mode);
};
Q_META_ENUM(qSStatisticsSampleDrawMode::EType, 0x1450253Cu)

// The counters judged per performance profile.
enum class EStatisticsCounter : u32
{
    FirstInstances,
    SecondInstances,
    FirstTriangles,
    SecondTriangles,
    Instances,
    Triangles,
    FrameRate,
};

// The warning level and limit of a counter for profiles 0 to 9; false (none) for other profiles.
bool GetStatisticsThresholds(u32 profile, EStatisticsCounter counter, u32& warning, u32& limit);

struct qSStatisticsResourceRecord
{
    u32 m_uTypeId = 0;
    u32 m_uFileCount = 0;
    u64 m_uFileMemory = 0;
    u32 m_uDynamicCount = 0;
    u64 m_uDynamicMemory = 0;
    u64 m_uVideoMemory = 0;
};

template <>
struct qSIsRelocatable<qSStatisticsResourceRecord> : std::true_type
{
};

// What a capture reads of the running engine.
class qIStatisticsCaptureSource
{
public:
    virtual ~qIStatisticsCaptureSource() = default;
    virtual f32 GetFrameRate() = 0;
    // Total minus available video memory, in bytes.
    virtual u64 GetVideoMemoryInUse() = 0;
    // The main view's camera; false when there is none. Field of view in degrees.
    virtual bool GetCamera(qCVec3& position, qCVec3& target, f32& nearClip, f32& farClip, f32& fovDegrees) = 0;
    // One record per resource library, in any order.
    virtual void CollectResources(qCTVector<qSStatisticsResourceRecord>& out) = 0;
    // The render counters of the frame (the fourth and fifth are the two instance counts, the
    // eighth and ninth the two triangle counts); a source without them leaves them as they are.
    virtual void GetRenderCounters(u32 (&counters)[11]) { (void)counters; }
};
qIStatisticsCaptureSource* SetStatisticsCaptureSource(qIStatisticsCaptureSource* source);

class qCStatisticsSample : public qISerializable
{
    Q_META_CLASS(qCStatisticsSample, 0x1503D56Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static constexpr u32 kNoProfile = 13;
    static constexpr u32 kRenderCounterCount = 11;
    static constexpr u32 kTriangleLimit = 500000;
    static constexpr u32 kTriangleWarning = 250000;
    static constexpr u32 kInstanceLimit = 1000;
    static constexpr u32 kInstanceWarning = 500;
    static constexpr f32 kFpsLimit = 20.0f;
    static constexpr f32 kFpsWarning = 30.0f;

    bool Serialize(qISerializer& s) override;
    virtual void Capture(bool withResources);

    u32 GetInstanceSum() const { return m_auRenderCounters[3] + m_auRenderCounters[4]; }
    u32 GetTriangleSum() const { return m_auRenderCounters[7] + m_auRenderCounters[8]; }
    bool IsOverLimit(u32 mode) const;
    qCColor GetColor(u32 mode) const;
    // The readout of a counter's thresholds under the sample's profile: instances or triangles,
    // or for the frame rate its two fixed levels.
    void GetLimitsText(EStatisticsCounter counter, qCTString<qChar>& out) const;
    // A marker of markerSize at the position in the mode's colour, an arrow of that length along
    // the direction, and with frusta the camera frustum (16:9), again filled when frustumFill > 0.
    void Draw(qCImRenderer* renderer, f32 markerSize, u32 mode, bool drawFrusta, f32 frustumFill) const;

    qCTString<qChar> m_sName;
    u32 m_uProfile = kNoProfile;
    f32 m_fFrameRate = 0.0f;
    u32 m_uCounter1 = 0;
    u32 m_uCounter2 = 0;
    qCTVector<f32> m_vValues1;
    qCTVector<f32> m_vValues2;
    u64 m_uVideoMemory = 0;
    u32 m_auRenderCounters[kRenderCounterCount] = {};
    qCTVector<qSStatisticsResourceRecord> m_vResources;
    qCVec3 m_v3Position;
    qCVec3 m_v3Target;
    qCVec3 m_v3Direction;
    f32 m_fNear = 0.0f;
    f32 m_fFar = 3.40282347e+38f;
    f32 m_fFov = 0.0f;
};

class qCStatisticsCollection : public qISerializable
{
    Q_META_CLASS(qCStatisticsCollection, 0x13195135u)

public:
    static constexpr u32 kSamplesMemberId = 1;

    qCStatisticsCollection();
    // The copy has the name and sample class, and copies of the samples (never shared ones).
    qCStatisticsCollection(const qCStatisticsCollection& other);
    qCStatisticsCollection& operator=(const qCStatisticsCollection&) = delete;
    ~qCStatisticsCollection() override { Clear(); }

    bool Serialize(qISerializer& s) override;
    // Captures a sample of the sample class; one within a unit of an earlier sample is dropped
    // unless forced. Answers the new sample or null.
    qCStatisticsSample* AddSample(f32 time, bool withResources, bool forced);
    void Clear();
    // The samples that Draw shows.
    void CollectDrawn(u32 mode, bool onlyOverLimit, qCTVector<const qCStatisticsSample*>& out) const;
    // Every sample, or only those over the mode's limit.
    void Draw(qCImRenderer* renderer, f32 markerSize, u32 mode, bool onlyOverLimit, bool drawFrusta,
              f32 frustumFill) const;

    u32 GetCount() const { return m_vpSamples.GetCount(); }
    qCStatisticsSample* GetSample(u32 index) const { return m_vpSamples[index]; }
    void SetSampleClass(qIMetaClass* meta) { m_pSampleClass = meta; }

    qCTString<qChar> m_sName;
    static void _RegisterMembers(qIMetaClass* meta);

private:
    qIMetaClass* m_pSampleClass = nullptr;
    qCTVector<qCStatisticsSample*> m_vpSamples;
};
