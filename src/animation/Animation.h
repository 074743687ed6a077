// Animations: resources made of tracks, one per animated bone, each a list of timed bone
// transforms relative to the parent, sampled by the animation nodes every frame.
#pragma once

#include "maths/BoneTransform.h"
#include "maths/Box.h"
#include "resources/Library.h"

class qCSkeleton;

// One quantised key: time, translation x y z, rotation angle, rotation axis x y z codes.
struct qSF2A1Key
{
    u16 m_auCodes[8];
};
static_assert(sizeof(qSF2A1Key) == 16, "stored as 16 bytes");

class qCAnimationTrack : public qISerializable
{
    Q_META_CLASS(qCAnimationTrack, 5624u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;
    static constexpr u32 kStoragePlain = 0;
    static constexpr u32 kStorageF2A2 = 1;

    // Storage mode, name, interpolation flag, then the keys in the storage mode's form. Reading
    // refuses decreasing key times and, in quantised form, more than 1,000,000 keys or a key block
    // of another size than 16 bytes per key; the track is then left empty.
    bool Serialize(qISerializer& s) override;

    // False without keys (out untouched). Keys and times of unequal counts sample the keys that
    // have a time.
    bool Sample(f32 time, qSBoneTransform& out, bool loop) const;
    f32 GetLastKeyTime() const { return m_vTimes.IsEmpty() ? 0.0f : m_vTimes[m_vTimes.GetCount() - 1]; }
    // The last key time; 0 without keys.
    f32 GetDuration() const { return GetLastKeyTime(); }
    // The i with time i <= t < time i + 1 for a time inside the track (binary search); the last key
    // for a time at or after it.
    u32 FindKeySegment(f32 t) const;
    u32 GetKeyCount() const { return m_vKeys.GetCount(); }
    void AddKey(f32 time, const qSBoneTransform& key);
    void SetName(const qCTStringRef<>& name);
    void UpdateShortName();
    qCTStringRef<> GetShortName() const;
    u64 GetMemorySize() const;

    // Tool editing.
    f32 WrapTime(f32 time, bool loop) const;
    void ComputeBox(qCBox3& out) const;
    void InsertKey(f32 time, const qSBoneTransform& key, f32 tolerance);
    bool DropFirstKey();
    bool RemoveKey(f32 time, f32 tolerance);
    void SetLastKeyTime(f32 time);
    void Assign(const qCTVector<f32>& times, const qCTVector<qSBoneTransform>& keys);
    void ClearKeys();
    void ReduceKeys(f32 positionTolerance, f32 rotationTolerance);

    qCTString<> m_sName;
    qCTVector<f32> m_vTimes;
    qCTVector<qSBoneTransform> m_vKeys;
    bool m_bNormalizedInterpolation = false;
    u32 m_uShortNameOffset = 0;
    u32 m_uStorageMode = kStoragePlain;

private:
    bool SerializeQuantized(qISerializer& s);
};
template <>
struct qSIsRelocatable<qCAnimationTrack> : std::true_type
{
};

struct qSAnimImportSettings
{
    static constexpr u32 kVersion = 2;

    f32 m_fStartTime = 0.0f;
    f32 m_fEndTime = 3.402823466e+38f;
    f32 m_fSpeedRatio = 1.0f;
    f32 m_fPositionTolerance = 0.001f;
    f32 m_fRotationTolerance = 0.0017f;
    qCVec3 m_v3EvalScale{1.0f, 1.0f, 1.0f};
    bool m_bScaleActivation = false;
    bool m_bIgnoreLocalScale = false;
    bool m_bAllowUseMeshTransform = true;
    bool m_bUsesAllNodes = false;
    bool m_bUseNLerp = false;
    bool m_bAdditive = false;

    bool Serialize(qISerializer& s);
    void Describe(qCTString<>& out, const qCTStringRef<>& linePrefix) const;
};

class qCAnimation : public qIResource
{
    Q_META_CLASS(qCAnimation, 5533u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCAnimation() = default;
    ~qCAnimation() override = default;

    // Label, tracks, duration, box (minor 1+), import settings (minor 2+, read and dropped). A
    // refused track fails the load, naming the stream, and drops every track read.
    bool Serialize(qISerializer& s) override;
    void Reset() override;
    // The source file (object text); the game reads the cooked copy.
    bool Load() override;
    bool LoadsCookedCopy() const override { return true; }
    void GetMemoryUsage(u64& ram, u64& vram) const override;
    // "{tracks}Tr x {duration}s".
    void GetInfo(qCTString<>& out) const override;

    qCAnimationTrack& AddTrack(const qCTStringRef<>& name, bool normalizedInterpolation);
    u32 GetTrackCount() const { return m_vTracks.GetCount(); }
    qCAnimationTrack& GetTrack(u32 i) { return m_vTracks[i]; }
    const qCAnimationTrack& GetTrack(u32 i) const { return m_vTracks[i]; }
    f32 GetDuration() const { return m_fDuration; }
    void SetDuration(f32 d) { m_fDuration = d; }
    i32 FindTrack(const qCTStringRef<>& name) const;
    i32 FindTrackByShortName(const qCTStringRef<>& name) const;
    void SetStorageMode(u32 mode);
    // The track named as the skeleton's first root bone, or null.
    const qCAnimationTrack* FindRootTrack(const qCSkeleton& skeleton) const;
    bool GetRootMatrixAtStart(const qCSkeleton& skeleton, qCMatrix4& out) const;
    void CopyFrom(const qCAnimation& other);
    void Append(const qCAnimation& other);

    qCTVector<qCAnimationTrack> m_vTracks;
    f32 m_fDuration = 0.0f;
    qCTString<> m_sLabel;
    qCBox3 m_oBox;
};

using qCAnimationPtr = qCTResourcePtr<qCAnimation>;

// Reflected hooks for tools that would rework skeletons or animations; nothing here implements
// them.
class qISkeletonProcessor
{
    Q_META_CLASS(qISkeletonProcessor, 0x0CC63649u)

public:
    virtual ~qISkeletonProcessor() = default;
};

class qIAnimationProcessor
{
    Q_META_CLASS(qIAnimationProcessor, 0x0CC635B8u)

public:
    virtual ~qIAnimationProcessor() = default;
};

qCTLibrary<qCAnimation>& GetAnimationLibrary();
