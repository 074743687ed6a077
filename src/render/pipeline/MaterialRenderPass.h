// Material draws and the process-wide list of pending draws: a draw whose shader variant is not
// ready when a material pass takes it is copied into the list and emitted later in the frame.
// A particle draw holds a particle-tank API buffer from the render module's pool; releasing a draw
// record hands that buffer back through the frame-delayed release, never at once, since the frame
// in flight may still read it.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/memory/Pool.h"
#include "kernel/text/String.h"
#include "platform/Types.h"
#include "render/RenderCommand.h"
#include "render/pipeline/layers/RenderPass.h"

#include <memory>
#include <mutex>

class qCGeometry;
class qCMeshBuffer;
class qCMaterial;
class qCMaterialOverride;
class qCMatrix4;
class qCVec4;
class qCShaderVariant;
class qCSkeleton;
class qCParticleTank;
class qIParticleTankApiBuffer;
class qIRenderModule;
struct qSSkinBoneMap;

// One draw: one part of a graphic object, copied by value into the passes that take it.
struct qSRenderDraw
{
    const qCGeometry* m_pGeometry = nullptr;
    // One mesh part: drawn instead of the whole geometry when set.
    const qCMeshBuffer* m_pMeshBuffer = nullptr;
    // A particle draw: its tank, built into billboards when the pass draws it, and their turning.
    qCParticleTank* m_pParticleTank = nullptr;
    i32 m_iOrientType = 0;
    qCMaterialOverride* m_pOverride = nullptr;
    qCMaterial* m_pMaterial = nullptr;
    const qCMatrix4* m_pWorldMatrix = nullptr;
    // Skinned draws: the pose's bone matrices (skeleton order; not null marks the draw skinned),
    // the part's bone map and the skeleton whose inverse bind matrices they are combined with.
    const qCMatrix4* m_pBindPose = nullptr;
    u32 m_uBindPoseCount = 0;
    const qSSkinBoneMap* m_pBoneMap = nullptr;
    const qCSkeleton* m_pSkeleton = nullptr;
    u32 m_uInstanceCount = 0;
    // With an instance count: one matrix per instance, applied before the world matrix, and
    // optionally a colour and a texture offset (u, v, 0, 0) per instance.
    const qCMatrix4* m_pInstanceMatrices = nullptr;
    const qCVec4* m_pInstanceColors = nullptr;
    const qCVec4* m_pInstanceAnimUvs = nullptr;
    bool m_bUnlit = false;
    bool m_bWantsShadows = false;
    // World box: min x, y, z, max x, y, z; its centre places the draw for sorting and lights.
    const f32* m_pBox = nullptr;
    const qSForwardLightPools* m_pLightSet = nullptr;
    // A particle draw's vertex and index buffers; null when the draw has none.
    qIParticleTankApiBuffer* m_pParticleBuffer = nullptr;
    // Written by variant selection.
    qCShaderVariant* m_pVariant = nullptr;
    u64 m_uKey = 0;
    const qSForwardLightData* m_apLights[4] = {};
    // Low 29 bits: 0-4 lights, 6 unlit, 7 forced; bit 29 receives shadows; bit 30 a light with a
    // positive weight; bit 31 a spot or directional light.
    u32 m_uLightMode = 0;

    // Strictly nearer to (farther from) point than b, by the squared distance of the box centres;
    // a draw without a box is at distance 0.
    static bool IsNearer(const qSRenderDraw& a, const qSRenderDraw& b, const qCVec3& point);
    static bool IsFarther(const qSRenderDraw& a, const qSRenderDraw& b, const qCVec3& point);
    // Appends "[kind|Mat:name]": kind "Part" (a particle draw), "AnimMesh" (skinned) or "Mesh";
    // the material's resource name, or "NULL" without a material.
    void AppendDescription(qCTString<qChar>& out) const;
    void AppendDescription(qCTString<qCharW>& out) const;
};

// The skinning matrices of one draw: at most 64.
struct qSBonePalette
{
    static constexpr u32 kMaxMatrices = 64;
    // The draw's bone matrices (BuildDrawBoneMatrices); the count they fill.
    void Fill(const qSRenderDraw& draw);
    u32 GetCount() const { return m_uCount; }

    qCMatrix4 m_amMatrices[kMaxMatrices];
    u32 m_uCount = 0;
};

enum : u32
{
    DrawLightMode_CountMask = 0x1FFFFFFFu,
    DrawLightMode_Shadows = 1u << 29,
    DrawLightMode_Weighted = 1u << 30,
    DrawLightMode_Directed = 1u << 31,
};

// The lights of one draw: up to four records of a frame's pools and the state word (as a draw's
// light mode word), written into the draw's shader variant key as they are taken.
struct qSLightAssignment
{
    // Stores key and object, clears the slots; the state keeps only receivesShadows (bit 29). The
    // key's shadow quality field (bits 4 to 6) takes the switches' quality.
    void Init(u64* key, bool receivesShadows, const void* litObject, const qSMaterialPassSwitches& switches);
    // Lighting switched off: count part 7, light count field 7.
    void SetDisabled();
    // Nothing lights the draw: count part 6, light count field 6.
    void SetUnlit();
    // Takes record into the next slot with its kind, its shadow and its specular bit (s > 0). With
    // four slots taken: false when the switches stop at the limit, else true (the light is left
    // out); nothing is stored either way.
    bool AddLight(const qSForwardLightData& record, f32 specularScale, const qSMaterialPassSwitches& switches);
    // The lights of pools that reach box (min x, y, z, max x, y, z; null reaches every light), omni
    // first, then spot, directional and ambient; the specular scale of each is specularMultiplier
    // times the record's specular intensity. A light past the limit that stops the selection
    // leaves light count 5.
    void Assign(const qSForwardLightPools& pools, f32 specularMultiplier, const f32* box,
                const qSMaterialPassSwitches& switches);
    u32 GetCount() const { return m_uState & 0x1FFFFFFFu; }
    // The difference of the state words, else a byte-wise comparison of the four slot pointers.
    static i32 Compare(const qSLightAssignment& a, const qSLightAssignment& b);

    u64* m_pKey = nullptr;
    const void* m_pLitObject = nullptr;
    const qSForwardLightData* m_apSlots[4] = {};
    u32 m_uState = 0;
};

// Picks up to four lights of pools for draw and writes the light part of key (light mode in bits
// 21 to 23, kinds and weight bits of the selected lights) and draw's light mode word.
void SelectDrawLights(u64& key, qSRenderDraw& draw, const qSForwardLightPools& pools, f32 materialLightFactor,
                      const qSMaterialPassSwitches& switches);
// The variant key of draw seen through view in mode (see the pass).
u64 BuildShaderVariantKey(qSRenderDraw& draw, const qSRenderViewData& view, u32 mode,
                          const qSMaterialPassSwitches& switches);
// The variant of draw's material's shader for draw's key in view (BuildShaderVariantKey with the
// process-wide switches, kept in draw.m_uKey), also stored in draw.m_pVariant; null when the
// material has no shader or the variant is missing. With pending, a variant a worker thread cannot
// build yet sets it and answers null; on the main thread a missing variant is built.
qCShaderVariant* SelectShaderVariant(qSRenderDraw& draw, const qSRenderViewData& view, u32 mode, bool* pending);

// The material of draws that have none usable (the white colour material of the render module's
// defaults); null without a module.
qCMaterial* GetDefaultDrawMaterial();

// The bone matrices a skinned draw uploads, one per bone of its part's map (at most max): the pose
// matrix of the skeleton bone times that bone's inverse bind matrix; identity for a bone the map or
// the pose lacks. 0 for a draw that is not skinned.
u32 BuildDrawBoneMatrices(const qSRenderDraw& draw, qCMatrix4* out, u32 max);

// A particle draw takes a pooled buffer of at least particleCount particles, which records the
// draw as its owner. A draw that holds one already keeps it.
qIParticleTankApiBuffer* AttachParticleTankApiBuffer(qSRenderDraw& draw, qIRenderModule& module, u64 particleCount);

class qCMaterialRenderPassCommand;

// Groups its draws by shader variant; each bucket draws in submission order unless sorted by
// distance. Fed by one point of view (one culling task) at a time.
class qCMaterialRenderPass : public qCRenderPass
{
public:
    // The most copies one instanced call takes (the render module's instance buffers).
    static constexpr u32 kInstancesPerCall = 2048;

    qCMaterialRenderPass();
    ~qCMaterialRenderPass() override;

    // Where a variant's bucket goes: the programs that write more colour targets first, then the
    // variants in the order they were made; 0 without a variant.
    static u64 BucketOrder(const qCShaderVariant* variant);
    // Refused while the layer is inactive; postponed (null) when the variant is not built yet on a
    // worker thread.
    qSRenderDraw* AddDraw(const qSRenderDraw& draw, u32 mode) override;
    // Sorted when asked, then bucket after bucket in ascending BucketOrder of their variants.
    void Render() override;
    // Every record dropped; buckets stay for the next frame.
    void Clear() override;
    // Main thread: a draw postponed during culling, its variant now resolved, joins the pass.
    virtual void FilePendingDraw(const qSRenderDraw& draw, u8 variantSelector);

    // Records in drawing order (after sorting), bucket by bucket.
    void GetDrawOrder(qCTVector<const qSRenderDraw*>& out) const;
    u32 GetBucketCount() const { return m_vBuckets.GetCount(); }
    // The draws stored in the pass's own buckets (a bound command's are not counted).
    u32 GetDrawCount() const;
    void SortBuckets();

    // 0 none; 1 nearest first then farthest first; 2 farthest first.
    i32 m_eSortMode = 0;
    // Each draw's override is remembered for the next: a remembered override with parameters has
    // the next draw bind its material again, so that its own values come back.
    bool m_bKeepDrawParameters = false;
    // Bound: draws are filed into the command's buckets instead of the pass's own (not owned).
    qCMaterialRenderPassCommand* m_pCommand = nullptr;

protected:
    // The variant for key of draw's material; null with pending set when it is not built yet.
    virtual qCShaderVariant* ResolveVariant(qSRenderDraw& draw, u64 key, bool* pending);
    virtual bool CanDrawVariant(const qCShaderVariant* variant) const;
    // A variant that failed to compile (a placeholder): its draws take the default material.
    virtual bool IsVariantInvalid(const qCShaderVariant* variant) const;
    // Through the render module: the material (rebound when it changes), the transform parameters
    // and each mesh of the geometry.
    // A particle draw takes its pooled buffer here, at its first draw.
    virtual void DrawRecord(qSRenderDraw& draw);

private:
    struct SDrawParams;
    // One placement of draw: its transform, view, light and fog parameters, then its meshes.
    // With an instance count: copies first .. first + count - 1 of the draw in one instanced call.
    void DrawRecordAt(qIRenderModule& module, const qSRenderDraw& draw, const qCMatrix4& world, u32 firstInstance = 0,
                      u32 instanceCount = 0);

    friend class qCMaterialRenderPassCommand;
    // One stored draw: the record and its bucket links. Records never move while stored.
    struct SDrawNode
    {
        qSRenderDraw m_oDraw;
        SDrawNode* m_pNext = nullptr;
        SDrawNode* m_pPrev = nullptr;
    };
    // The draws of one variant, in submission order until sorted; nodes come from m_pPool.
    struct SBucket
    {
        u32 m_uCount = 0;
        SDrawNode* m_pFirst = nullptr;
        SDrawNode* m_pLast = nullptr;
        qSFixedSizePool* m_pPool = nullptr;
        qCShaderVariant* m_pVariant = nullptr;
        // BucketOrder of the variant when the bucket was made: the buckets' order.
        u64 m_uOrder = 0;
    };
    qSRenderDraw* File(const qSRenderDraw& draw);
    // Every node back to the pool, particle buffers released.
    void ClearBucket(SBucket& bucket);
    // By distance of the box centres from eye; relinks the nodes.
    void SortBucket(SBucket& bucket, const qCVec3& eye, bool nearestFirst);
    // Key, variant (an invalid one replaced through the default material); null when pending.
    qCShaderVariant* Select(qSRenderDraw& draw, u32 mode, bool allowPending, bool* pending);

    qCTVector<SBucket*> m_vBuckets; // ascending BucketOrder
    // While Render draws a bucket.
    qCShaderVariant* m_pDrawVariant = nullptr;
    qCMaterial* m_pLastMaterial = nullptr;
    const qCMaterialOverride* m_pKeptOverride = nullptr;
    // The per-draw parameter sets, made on the first draw.
    std::unique_ptr<SDrawParams> m_pDrawParams;
    // The pass's own pool of draw nodes. Filing is one culling task at a time, so it takes no lock.
    qSFixedSizePool m_oDrawPool;
};

// The recorded form of a material pass: buckets of draws with their own view data, drawn when the
// command executes.
class qCMaterialRenderPassCommand : public qIRenderCommand
{
public:
    // Sorted as a material pass sorts, then every bucket that holds draws, with this view data.
    void Execute(qIRenderModule* module) override;
    void GetDrawOrder(qCTVector<const qSRenderDraw*>& out) const { m_oBuckets.GetDrawOrder(out); }
    // Every record dropped.
    void Clear() { m_oBuckets.Clear(); }

    qSRenderViewData m_oViewData;
    i32 m_eSortMode = 0;

private:
    friend class qCMaterialRenderPass;
    qCMaterialRenderPass m_oBuckets;
};

struct qSPendingMaterialDraw
{
    qSRenderDraw m_oDraw;
    qCMaterialRenderPass* m_pPass = nullptr; // not owned
    // Handed back to the pass when the draw is resolved.
    u8 m_uVariantSelector = 0;
};

// Constructs destination as an exact copy of source (the buffer pointer is shared, not taken
// again); a null destination does nothing.
void CopyPendingMaterialDraw(void* destination, const qSPendingMaterialDraw& source);
// Each record's particle buffer loses its owner and is queued as a transient GPU object of the
// render module under the current frame (back in the pool after that frame's swap); the record's
// pointer becomes null. Records are neither freed nor counted.
void ReleasePendingMaterialDraws(qSPendingMaterialDraw* first, u32 count);

// The process-wide pending list.
class qCPendingMaterialDrawList
{
public:
    qCPendingMaterialDrawList() = default;
    qCPendingMaterialDrawList(const qCPendingMaterialDrawList&) = delete;
    qCPendingMaterialDrawList& operator=(const qCPendingMaterialDrawList&) = delete;
    // Releases the remaining records' buffers and frees the storage.
    ~qCPendingMaterialDrawList();

    // From any thread (the culling tasks): appends a copy of the draw.
    void Append(const qSRenderDraw& draw, qCMaterialRenderPass* pass, u8 variantSelector);
    // Main thread, once the frame's pending draws were emitted: every record released, count 0,
    // capacity kept.
    void ReleaseAll();

    u32 GetCount() const { return m_vDraws.GetCount(); }
    qSPendingMaterialDraw& operator[](u32 index) { return m_vDraws[index]; }

private:
    std::mutex m_oLock;
    qCTVector<qSPendingMaterialDraw> m_vDraws;
};

qCPendingMaterialDrawList& GetPendingMaterialDraws();
// Main thread, after culling: every pending draw is filed into its pass, then the list is emptied.
void FlushPendingDraws();
