// The store of one particle cloud: fixed-layout records that emitters fill, effectors edit in
// place, the tank integrates and ages, and renderers turn into GPU vertices. A tank is a dynamic
// GPU resource of its own library; its GPU object is the render module's particle buffer.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "render/GpuResource.h"
#include "resources/Library.h"

#include <cfloat>
#include <cstddef>

class qCMatrix4;
class qCBasic3dGraphNode;
class qISerializer;

// One particle: 32 words shared by every emitter, effector and renderer, copied whole between
// tanks. The initial values are those of a newly grown slot.
struct qSParticle
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f}; // units per second
    qCVec3 m_v3At{0.0f, 0.0f, 0.0f};       // first axis of the orientation frame
    qCVec3 m_v3Up{0.0f, 0.0f, 0.0f};       // second axis
    f32 m_afColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_afHalfSize[2] = {1.0f, 1.0f};
    f32 m_afFrameFactor[2] = {1.0f, 1.0f}; // per-step size factors, back to 1 before each step
    f32 m_afPivot[2] = {0.0f, 0.0f};
    f32 m_afUvOffset[2] = {0.0f, 0.0f};
    f32 m_fLife = 0.0f; // remaining seconds; above 0 live, else dead
    f32 m_fTotalLife = FLT_MAX;
    bool m_bInfiniteLife = false;
    u8 m_auPad[3] = {};
    f32 m_fRotation = 0.0f;     // radians
    f32 m_fAngularSpeed = 0.0f; // radians per second
    f32 m_fSubImage = 0.0f;     // FLT_MAX: none
    f32 m_fRandom = 0.0f;       // in [0, 1], drawn once by the emitter
    u32 m_uId = 0;              // unique per tank while it lives

    // The particle's own frame (ParticlePlacement.cpp): Z the unit up axis ((0, 0, 1) when it has
    // no length), X = unit at axis ((0, 1, 0) when none) x Z, Y = Z x X, at its position.
    void GetOrientationMatrix(qCMatrix4& out) const;
    // The frame carried by the effect's world transform.
    void GetWorldMatrix(qCMatrix4& out, const qCMatrix4& world) const;
    // Puts node at the particle: the world matrix's translation, the rotation of its normalised
    // rows and their lengths times the drawn size (width on X and Z, height on Y). Only values
    // that differ are written and mark the node dirty; a row without length keeps its unit axis.
    void PlaceNode(qCBasic3dGraphNode& node, const qCMatrix4& world) const;
    // One stored record, unnamed values: words 0 to 17 (position, velocity, both axes, colour,
    // half size), the pivot, life, total life, rotation, angular speed, sub-image, then the flag.
    // The frame factors, UV offset, random value and id are not stored. False at the first
    // value that fails; the values before it stay.
    bool Serialize(qISerializer& s);
};
static_assert(sizeof(qSParticle) == 128 && offsetof(qSParticle, m_fLife) == 96 && offsetof(qSParticle, m_uId) == 124);

struct qSNearParticle
{
    u32 m_uIndex = 0;
    f32 m_fSquaredDistance = 0.0f;
};

// One entry of the process-wide particle sort table.
struct qSParticleSortEntry
{
    const qSParticle* m_pParticle = nullptr;
    f32 m_fSquaredDistance = 0.0f;
};

class qCParticleTank : public qIGpuResource
{
    Q_META_CLASS(qCParticleTank, 0x000016C2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    // A tank never holds more particles: further allocations fail.
    static constexpr u32 kMaxParticles = 1000000;
    // A particle dies in the step in which its remaining life would fall below this.
    static constexpr f32 kDeathMargin = 0.0001f;
    static constexpr u32 kMaxId = 100000000;
    // Slots reserved up front when reading; more grow as records arrive.
    static constexpr u32 kReadReserve = 4096;
    // The fewest bytes a stored particle takes in any format: its 26 values, a byte each.
    static constexpr u64 kMinRecordBytes = 26;

    enum qERefreshMode : i32
    {
        RefreshMode_Always = 0,
        RefreshMode_OncePerCounter = 1,
        RefreshMode_OncePerCounterAndView = 2,
    };

    qCParticleTank() = default;

    // The index of a slot for one new particle (life 1, the next id); -1 once the tank is full.
    i32 Allocate();
    // Allocate, then the position, both half sizes and the box grown by position +- size.
    i32 AllocateAt(const qCVec3& position, f32 size);
    // True when the tank became empty.
    bool Remove(u32 index);
    void Clear(bool keepMemory);
    // Integrates and ages the live particles by dt; the box follows them.
    void Age(f32 dt);
    void RecomputeBox();
    // A larger margin widens the box of a non-empty tank by the difference.
    void SetMargin(f32 margin);
    // Appends copies of source's live records, transformed by m unless it is the shared identity.
    void AppendTransformed(const qCParticleTank& source, const qCMatrix4& m);
    void Append(const qCParticleTank& source);
    // Whether renderers must rebuild the GPU data for a camera of the given world matrix.
    bool IsRefreshNeeded(const qCMatrix4& camera);
    // Renderers advance the counter after a rebuild; it never takes the value 0xFFFFFFFF.
    void AdvanceRefreshCounter();
    // The camera the GPU data was built for.
    void RememberCamera(const qCMatrix4& camera);

    // Version word, header, then the live records; reading rebuilds the slots dense.
    bool Serialize(qISerializer& s) override;

    // Resource operations.
    void GetInfo(qCTString<>& out) const override;
    void GetMemoryUsage(u64& ram, u64& vram) const override;
    void Lock() override;
    void Invalidate() override { m_uUploadRequest = 1; }
    void Unlock() override;
    bool CreateApiObject() override;
    bool ReleaseApiObject() override;
    void Reset() override;

    u32 GetCount() const { return m_uCount; }
    u32 GetSlotCount() const { return m_vParticles.GetCount(); }
    bool IsCompact() const { return m_iCompact != 0; }
    // The particles with a positive remaining life nearest to point, at most m_uMaxNearest,
    // nearest first.
    void FindNearest(const qCVec3& point, qCTVector<qSNearParticle>& out) const;
    // Slots with a positive remaining life.
    u32 GetLiveCount() const;
    // The process-wide particle sort table, shared by every build (main thread only): its count
    // becomes n, its storage exactly n entries when n is above its capacity or below it (0 frees
    // it); entries added are zeroed.
    static void ReserveSortTable(u32 n);
    static const qCTVector<qSParticleSortEntry>& GetSortTable();
    // Lists the live particles in the sort table, at most as many as it holds (a compact tank its
    // first count records, a sparse one the slots with a positive remaining life), with their
    // squared distances to point, farthest first; the number listed. Entries past it are left as
    // they were.
    u32 SortByDistance(const qCVec3& point) const;

    qCBox3 m_oBox = qCBox3::Empty;
    u32 m_uRefreshCounter = 0;
    f32 m_fRefreshDistance = 0.0f;
    u32 m_uStoredWord = 0;
    f32 m_fMargin = -1.0f;
    qCTVector<qSParticle> m_vParticles; // the slots
    u32 m_uUploadRequest = 0;
    i32 m_iRefreshMode = RefreshMode_Always;
    i32 m_iCompact = 1;
    u32 m_uMaxParticles = 0;
    u32 m_uLoadedMax = 0;
    u32 m_uCount = 0;
    u32 m_uIdCounter = 0;
    f32 m_afViewOffset[3] = {0.0f, 0.0f, 0.0f}; // right, up, toward the camera
    qCVec3 m_v3LastDepthAxis{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3LastUpAxis{0.0f, 0.0f, 0.0f};
    u32 m_uLastRefreshCounter = 0;
    // Scene-side bookkeeping of the holder.
    u32 m_uMaxNearest = 16;
    f32 m_fTime = 0.0f;
    bool m_bRunning = false;
    bool m_bFullReported = false;
    bool m_bGpuObject = false;
};

using qCParticleTankPtr = qCTResourcePtr<qCParticleTank>;

qCTLibrary<qCParticleTank>& GetParticleTankLibrary();
// A new unnamed tank of the library.
qCParticleTankPtr CreateDynamicParticleTank();
