/*
 * Draws handed to a point of view are copied here, given a 64-bit shader variant key and a choice
 * of at most four lights, and filed in buckets with one shader variant each. DrawPrimitive leads
 * to AddDraw, then Select, which builds the key and finds the variant, then File; Render later
 * walks the buckets in order. A draw whose variant is not ready on a worker thread waits in one
 * shared list until FlushPendingDraws files it. Records hold pointers to matrices, boxes and
 * lights, so what these point at has to live until rendering is done. Records stay filed after
 * Render, until Clear returns their nodes to the pool and their particle buffers to the render
 * module.
 */
#include "render/pipeline/MaterialRenderPass.h"

#include "kernel/system/Process.h"
#include "render/DrawItem.h"
#include "render/Geometry.h"
#include "render/GpuObject.h"
#include "render/Mesh.h"
#include "render/ShaderParamSet.h"
#include "render/Material.h"
#include "render/MaterialOverride.h"
#include "render/RenderDefaults.h"
#include "render/Skeleton.h"
#include "render/RenderModule.h"
#include "render/Shader.h"
#include "render/ShaderVariant.h"
#include "render/pipeline/RenderLayer.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/particles/ParticleTank.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "render/scenegraph/Graphic3dObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

// Acquires a buffer only when the record has none, so rendering the same record again reuses the
// first one. The result is null when the module gives none, and DrawRecord then skips the draw.
qIParticleTankApiBuffer* AttachParticleTankApiBuffer(qSRenderDraw& draw, qIRenderModule& module, u64 particleCount)
{
    if (!draw.m_pParticleBuffer)
        draw.m_pParticleBuffer = module.AcquireParticleBuffer(particleCount);
    // The buffer keeps the address of this very record, so the record must not move while it holds
    // the buffer. Sorting relinks nodes in place and keeps that address valid.
    if (draw.m_pParticleBuffer)
        draw.m_pParticleBuffer->m_pOwner = &draw;
    return draw.m_pParticleBuffer;
}

// Copy-constructs into raw storage, so the destination must not hold a live record already. A null
// destination is skipped.
void CopyPendingMaterialDraw(void* destination, const qSPendingMaterialDraw& source)
{
    if (destination)
        ::new (destination) qSPendingMaterialDraw(source);
}

// Takes the particle buffers back from count records in a row. Each pointer is nulled on the way,
// so a second call over the same records finds nothing to release.
void ReleasePendingMaterialDraws(qSPendingMaterialDraw* first, u32 count)
{
    if (count == 0 || !first)
        return;
    qIRenderModule* module = qIRenderModule::GetInstance();
    for (u32 i = 0; i < count; ++i)
    {
        qIParticleTankApiBuffer*& buffer = first[i].m_oDraw.m_pParticleBuffer;
        if (!buffer)
            continue;
        // The link to the record is cut first, since the buffer can outlive the record once it is
        // queued.
        buffer->m_pOwner = nullptr;
        if (module)
            module->QueueTransientGpuObject(buffer);
        else
            // No module: no frame is in flight and no pool can take it back.
            buffer->Destroy();
        buffer = nullptr;
    }
}

qCPendingMaterialDrawList::~qCPendingMaterialDrawList()
{
    ReleasePendingMaterialDraws(m_vDraws.begin(), m_vDraws.GetCount());
    m_vDraws.Clear();
}

// Called from worker threads through AddDraw. The record is made before the lock is taken, so the
// lock covers only the insertion.
void qCPendingMaterialDrawList::Append(const qSRenderDraw& draw, qCMaterialRenderPass* pass, u8 variantSelector)
{
    qSPendingMaterialDraw record;
    record.m_oDraw = draw;
    record.m_pPass = pass;
    record.m_uVariantSelector = variantSelector;
    std::lock_guard<std::mutex> lock(m_oLock);
    CopyPendingMaterialDraw(m_vDraws.InsertRangeAt(m_vDraws.GetCount(), 1), record);
}

void qCPendingMaterialDrawList::ReleaseAll()
{
    std::lock_guard<std::mutex> lock(m_oLock);
    ReleasePendingMaterialDraws(m_vDraws.begin(), m_vDraws.GetCount());
    m_vDraws.SetCountGrow(0);
}

// One list serves all passes; each record names the pass it goes back to. The local static is
// built on first use, which C++ makes safe between threads.
qCPendingMaterialDrawList& GetPendingMaterialDraws()
{
    static qCPendingMaterialDrawList s_List;
    return s_List;
}

// Files the waiting draws in the order they were appended, then empties the list. The loop reads
// the list without its lock, so it must run once the threads that append are done, and on the
// thread that may build variants. FilePendingDraw never appends again, so the list does not grow
// under the loop.
void FlushPendingDraws()
{
    qCPendingMaterialDrawList& list = GetPendingMaterialDraws();
    for (u32 i = 0; i < list.GetCount(); ++i)
        if (list[i].m_pPass)
            list[i].m_pPass->FilePendingDraw(list[i].m_oDraw, list[i].m_uVariantSelector);
    list.ReleaseAll();
}

// ---------------------------------------------------------------------------------------------
// Variant keys and light selection

namespace
{
// Replaces width bits of key from bit upwards and leaves the others. A value too large for the
// field is cut by the mask: bit 4, width 3 gives the mask 0x70, and a value of 9 is stored as 1.
// The width must stay below 64, as a shift by 64 is undefined.
void SetKeyBits(u64& key, u32 bit, u32 width, u64 value)
{
    const u64 mask = ((u64(1) << width) - 1) << bit;
    key = (key & ~mask) | ((value << bit) & mask);
}

// A box is six floats, the minimum x, y, z and then the maximum x, y, z. Boxes that only touch
// count as overlapping.
bool BoxesOverlap(const f32* a, const f32* b)
{
    for (u32 i = 0; i < 3; ++i)
        if (a[i] > b[i + 3] || b[i] > a[i + 3])
            return false;
    return true;
}

bool SphereTouchesBox(const qCVec3& centre, f32 radius, const f32* box)
{
    f32 distance = 0.0f;
    const f32 c[3] = {centre.m_fX, centre.m_fY, centre.m_fZ};
    for (u32 i = 0; i < 3; ++i)
    {
        // The distance along one axis from the centre to the box, 0 between its faces: for a box
        // from 0 to 3, a centre at 5 gives 2 and one at 1 gives 0. Summing the squares gives the
        // squared distance to the nearest point of the box.
        const f32 d = c[i] < box[i] ? box[i] - c[i] : (c[i] > box[i + 3] ? c[i] - box[i + 3] : 0.0f);
        distance += d * d;
    }
    return distance <= radius * radius;
}

// The sphere through a spot light's apex and the rim of its end disc (for a half angle up to a
// quarter turn): radius k = L (1 - tan a tan(pi/2 - 2a)) centred k along the light's direction.
bool SpotReaches(const qSForwardLightData& light, const f32* box)
{
    const f32 angle = light.m_fHalfAngle;
    // For a half angle of 30 degrees both tangents are about 0.577, so k is 2/3 of the light's
    // range; at 45 degrees the second tangent is 0 and k is the whole range.
    const f32 k = light.m_fMaxDistance * (1.0f - std::tan(angle) * std::tan(1.5707964f - 2.0f * angle));
    const f32 c[3] = {light.m_vPosition.m_fX + k * light.m_vDirection.m_fX,
                      light.m_vPosition.m_fY + k * light.m_vDirection.m_fY,
                      light.m_vPosition.m_fZ + k * light.m_vDirection.m_fZ};
    f32 distance = 0.0f;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 nearest = std::min(std::max(c[i], box[i]), box[i + 3]);
        const f32 d = nearest - c[i];
        // One axis further away than the radius already rules the box out, whatever the other two
        // add.
        if (std::fabs(d) > k)
            return false;
        distance += d * d;
    }
    return distance <= k * k;
}

// Decides whether a light is worth one of the draw's four slots. Without a box nothing can be
// ruled out, so every light reaches.
bool LightReaches(u32 pool, const qSForwardLightData& light, const f32* box)
{
    if (!box)
        return true;
    switch (pool)
    {
    case qSForwardLightPools::Pool_Omni:
        return SphereTouchesBox(light.m_vPosition, light.m_fMaxDistance, box);
    case qSForwardLightPools::Pool_Spot:
        return SpotReaches(light, box);
    case qSForwardLightPools::Pool_Directional:
        // A directional light without a shadow reaches everything; one that casts a shadow counts
        // only where its own box overlaps the draw's.
        return !light.m_bCastsShadow || BoxesOverlap(light.m_afBox, box);
    default:
        return true;
    }
}

// Light n's kind (3 bits) and positive-weight bit.
constexpr u32 kLightKeyBits[4] = {24, 28, 32, 36};
// The three bits from here hold 0 to 4 for the number of lights, 5 when the selection stopped at a
// light too many, 6 for unlit and 7 for a forced light mode.
constexpr u32 kLightCountBit = 21;
} // namespace

// Has to come before Assign, which resets the state but leaves the slots as they are. The key is
// kept by address and written through later, so it must outlive the assignment.
void qSLightAssignment::Init(u64* key, bool receivesShadows, const void* litObject,
                             const qSMaterialPassSwitches&)
{
    m_pKey = key;
    m_pLitObject = litObject;
    for (const qSForwardLightData*& slot : m_apSlots)
        slot = nullptr;
    m_uState = receivesShadows ? u32(DrawLightMode_Shadows) : 0u;
    SetKeyBits(*m_pKey, 4, 3, GetEngineShadowQuality() & 7u);
}

void qSLightAssignment::SetDisabled()
{
    // Only the shadow flag survives; the count field takes 7, which no real count reaches, and the
    // weighted and directed flags drop out.
    m_uState = (m_uState & DrawLightMode_Shadows) | 7u;
    SetKeyBits(*m_pKey, kLightCountBit, 3, 7);
}

void qSLightAssignment::SetUnlit()
{
    m_uState = (m_uState & DrawLightMode_Shadows) | 6u;
    SetKeyBits(*m_pKey, kLightCountBit, 3, 6);
}

// Puts a light in the next free slot and its bits in the key. The slot keeps the record's address,
// so the pools must stay unchanged while the draw is in use.
bool qSLightAssignment::AddLight(const qSForwardLightData& record, f32 specularScale,
                                 const qSMaterialPassSwitches& switches)
{
    const u32 n = GetCount();
    // With all four slots taken the light is left out: true lets the caller go on with the rest,
    // false makes it stop and mark the key.
    if (n >= 4)
        return !switches.m_bStopAtLightLimit;
    m_apSlots[n] = &record;
    if ((m_uState & DrawLightMode_Shadows) && switches.m_bShadows)
        SetKeyBits(*m_pKey, n, 1, record.m_bHasShadow ? 1 : 0);
    // Light 1, for example, has its kind in bits 28 to 30 and its weight bit in 31, while its
    // shadow bit is bit 1 of the key.
    SetKeyBits(*m_pKey, kLightKeyBits[n], 3, record.m_uKindCode & 7u);
    SetKeyBits(*m_pKey, kLightKeyBits[n] + 3, 1, specularScale > 0.0f ? 1 : 0);
    if (specularScale > 0.0f)
        m_uState |= DrawLightMode_Weighted;
    m_uState = (m_uState & ~u32(DrawLightMode_CountMask)) | (n + 1);
    return true;
}

// Walks the four pools in index order and takes the lights that reach the box, so the first four
// found win, not the nearest or brightest. The key's count field is written last, on each way out.
void qSLightAssignment::Assign(const qSForwardLightPools& pools, f32 specularMultiplier, const f32* box,
                               const qSMaterialPassSwitches& switches)
{
    if (switches.m_bForceLightMode)
        return SetDisabled();
    // The top bit of m_uRejected is masked off. With empty pools but something in the lower 31
    // bits, the loops find nothing and the key gets a count of 0 rather than the unlit code 6.
    if (pools.GetTotalCount() == 0 && (pools.m_uRejected & 0x7FFFFFFFu) == 0)
        return SetUnlit();
    m_uState &= DrawLightMode_Shadows;
    for (u32 pool = 0; pool < 4; ++pool)
        for (u32 i = 0; i < pools.m_auCounts[pool]; ++i)
        {
            const qSForwardLightData& light = pools.m_aaLights[pool][i];
            if (!LightReaches(pool, light, box))
                continue;
            if (!AddLight(light, specularMultiplier * light.m_afFactors[1], switches))
            {
                // The key says 5 here, while the state keeps its count of 4 and the four lights
                // already placed.
                SetKeyBits(*m_pKey, kLightCountBit, 3, 5);
                return;
            }
            if (pool == qSForwardLightPools::Pool_Spot || pool == qSForwardLightPools::Pool_Directional)
                m_uState |= DrawLightMode_Directed;
        }
    SetKeyBits(*m_pKey, kLightCountBit, 3, m_uState & 7u);
}

// Equal only for the same state and the same light records in the same slots. The slots are
// compared as raw pointer bytes, so the order between different sets depends on addresses and is
// good for grouping only.
i32 qSLightAssignment::Compare(const qSLightAssignment& a, const qSLightAssignment& b)
{
    if (a.m_uState != b.m_uState)
        return i32(a.m_uState - b.m_uState);
    return std::memcmp(a.m_apSlots, b.m_apSlots, sizeof(a.m_apSlots));
}

// Reads the shadow flag from the draw's light mode and then overwrites that mode with the result,
// so the flag has to be set before the call.
void SelectDrawLights(u64& key, qSRenderDraw& draw, const qSForwardLightPools& pools, f32 materialLightFactor,
                      const qSMaterialPassSwitches& switches)
{
    qSLightAssignment lights;
    lights.Init(&key, (draw.m_uLightMode & DrawLightMode_Shadows) != 0, &draw, switches);
    lights.Assign(pools, materialLightFactor, draw.m_pBox, switches);
    for (u32 i = 0; i < 4; ++i)
        draw.m_apLights[i] = lights.m_apSlots[i];
    draw.m_uLightMode = lights.m_uState;
}

// Besides returning the key this rewrites the draw's light mode and light slots, so key and lights
// always belong together. It must run again whenever the draw's material changes, because material
// fields and the light factor go into both.
u64 BuildShaderVariantKey(qSRenderDraw& draw, const qSRenderViewData& view, u32 mode,
                          const qSMaterialPassSwitches& switches)
{
    u64 key = 0;
    // All three are needed: a draw that wants light, a set of lights to choose from and a view
    // with lighting on.
    const bool lit = !draw.m_bUnlit && draw.m_pLightSet && view.m_bLighting;
    SetKeyBits(key, 4, 3, GetEngineShadowQuality() & 7u);
    SetKeyBits(key, 19, 1, draw.m_pParticleTank ? 1 : 0);
    draw.m_uLightMode = lit && draw.m_bWantsShadows && switches.m_bShadows ? u32(DrawLightMode_Shadows) : 0u;
    const bool fog = switches.m_bFog && view.m_oFog.m_bEnabled;
    // W1 bit 11 (mode field or flag) and the fog bits come from the material.
    if (draw.m_pMaterial)
        AddMaterialVariantFields(*draw.m_pMaterial, key, mode != 0, fog);
    if (lit)
        SelectDrawLights(key, draw, *draw.m_pLightSet, draw.m_pMaterial ? draw.m_pMaterial->m_afLightFactors[1] : 1.0f,
                         switches);
    else
    {
        // The same code as SetUnlit. The slots are nulled as well, since the draw is a copy and
        // may carry lights from an earlier selection.
        draw.m_uLightMode = (draw.m_uLightMode & DrawLightMode_Shadows) | 6;
        for (const qSForwardLightData*& light : draw.m_apLights)
            light = nullptr;
        SetKeyBits(key, 21, 3, 6);
    }
    // The low four bits of view and override are joined by OR: 1 from the view and 4 from the
    // override give 5, stored in bits 15 to 18 as 0x28000.
    u32 flags = view.m_uVariantFlags & 0xFu;
    if (draw.m_pOverride)
        flags |= draw.m_pOverride->m_uOverrideKey & 0xFu;
    SetKeyBits(key, 15, 4, flags);
    SetKeyBits(key, 7, 1, draw.m_pBindPose ? 1 : 0);
    SetKeyBits(key, 42, 1, draw.m_uInstanceCount ? 1 : 0);
    return key;
}

// ---------------------------------------------------------------------------------------------
// Material pass

qCMaterialRenderPass::~qCMaterialRenderPass()
{
    // The nodes go first, as clearing gives them back to their buckets' pools; then the buckets,
    // and last the pool's own memory.
    Clear();
    for (SBucket* bucket : m_vBuckets)
        delete bucket;
    m_oDrawPool.Purge();
}

namespace
{
// Null when the draw has no material, the material no shader, or the shader no variant for the
// key. A null pending is passed on as it is, which tells GetVariant that the caller cannot wait.
qCShaderVariant* FindDrawVariant(const qSRenderDraw& draw, u64 key, bool* pending)
{
    qCShader* shader = draw.m_pMaterial ? draw.m_pMaterial->UiGetShader() : nullptr;
    if (!shader)
        return nullptr;
    const qCShaderVariantPtr* slot = shader->GetVariant(key, pending);
    return slot ? slot->Get() : nullptr;
}
} // namespace

// Like the pass's own selection but without the default material: a variant that has to wait
// leaves the draw with null and pending set, and the caller decides what to do.
qCShaderVariant* SelectShaderVariant(qSRenderDraw& draw, const qSRenderViewData& view, u32 mode, bool* pending)
{
    draw.m_uKey = BuildShaderVariantKey(draw, view, mode, GetMaterialPassSwitches());
    bool wait = false;
    qCShaderVariant* variant = FindDrawVariant(draw, draw.m_uKey, pending ? &wait : nullptr);
    if (pending)
        *pending = wait;
    draw.m_pVariant = wait ? nullptr : variant;
    return draw.m_pVariant;
}

qCShaderVariant* qCMaterialRenderPass::ResolveVariant(qSRenderDraw& draw, u64 key, bool* pending)
{
    return FindDrawVariant(draw, key, pending);
}

// A null variant is not invalid: it means there was nothing to look up, and Select then keeps the
// draw's own material.
bool qCMaterialRenderPass::IsVariantInvalid(const qCShaderVariant* variant) const
{
    return variant && variant->IsMissing();
}

bool qCMaterialRenderPass::CanDrawVariant(const qCShaderVariant* variant) const
{
    return variant && variant->HasApiObject();
}

qCMaterial* GetDefaultDrawMaterial()
{
    if (!qIRenderModule::HasInstance())
        return nullptr;
    const qCRenderDefaults* defaults = qIRenderModule::GetInstance()->GetDefaults();
    return defaults ? defaults->m_apColorMaterials[qCRenderDefaults::MaterialWhite].Get() : nullptr;
}

// Stores key, variant and lights in the draw. With allowPending the variant may still have to be
// built; pending then turns true and the draw must not be filed yet.
qCShaderVariant* qCMaterialRenderPass::Select(qSRenderDraw& draw, u32 mode, bool allowPending, bool* pending)
{
    draw.m_uKey = BuildShaderVariantKey(draw, m_oViewData, mode, GetMaterialPassSwitches());
    bool wait = false;
    qCShaderVariant* variant = ResolveVariant(draw, draw.m_uKey, allowPending ? &wait : nullptr);
    if (pending)
        *pending = wait;
    // A variant that failed to compile stays a placeholder: draw with the default material.
    qCMaterial* fallback = GetDefaultDrawMaterial();
    // The check against the fallback itself keeps a broken default material from being looked up
    // again in vain.
    if (!wait && variant && IsVariantInvalid(variant) && fallback && draw.m_pMaterial != fallback)
    {
        draw.m_pMaterial = fallback;
        // The old key described the other material, so key and lights are built anew, with mode 0.
        draw.m_uKey = BuildShaderVariantKey(draw, m_oViewData, 0, GetMaterialPassSwitches());
        variant = ResolveVariant(draw, draw.m_uKey, nullptr);
    }
    draw.m_pVariant = variant;
    return variant;
}

// Returns the filed copy, or null when the layer is inactive or the draw has to wait for its
// variant. A waiting draw is therefore filed later although the caller sees null.
qSRenderDraw* qCMaterialRenderPass::AddDraw(const qSRenderDraw& source, u32 mode)
{
    if (m_pLayer && !m_pLayer->m_bActive)
        return nullptr;
    qSRenderDraw draw = source;
    // A particle buffer belongs to one record only. Were the pointer copied, two records would
    // each release the same buffer.
    draw.m_pParticleBuffer = nullptr;
    draw.m_pVariant = nullptr;
    // A draw without lights of its own selects from its layer's.
    if (!draw.m_pLightSet)
        if (const auto* view = dynamic_cast<const qCViewRenderLayer*>(m_pLayer))
            draw.m_pLightSet = view->m_pLightHarvester;
    bool pending = false;
    Select(draw, mode, !IsMainThread(), &pending);
    if (pending)
    {
        // Variants are built on the main thread only: filed after culling.
        GetPendingMaterialDraws().Append(draw, this, u8(mode));
        return nullptr;
    }
    return File(draw);
}

// The second half of AddDraw for a draw that had to wait. Selection is repeated in full, this time
// without leave to wait, so the draw is filed at once with whatever variant comes back.
void qCMaterialRenderPass::FilePendingDraw(const qSRenderDraw& source, u8 variantSelector)
{
    qSRenderDraw draw = source;
    Select(draw, variantSelector, false, nullptr);
    File(draw);
}

u64 qCMaterialRenderPass::BucketOrder(const qCShaderVariant* variant)
{
    // Never by address: the heap lays variants out differently from run to run, and where draws of
    // two variants cover the same pixels the order is the picture. A program that writes fewer
    // targets keeps, in those it leaves, what was drawn under it (an emissive colour over the
    // G-buffer's normals): it comes after those that write more. Then the order the variants were
    // made in (their serial, unique for the run).
    if (!variant)
        return 0;
    // A program writing three targets gets 252 in the top byte and one writing a single target
    // 254, so the second is drawn later. The serial fills the 56 bits below and decides between
    // equals.
    const u64 fewer = 0xFFu - std::min<u64>(variant->m_uWrittenTargets, 0xFFu);
    return (fewer << 56) | (variant->m_uSerial & ((u64(1) << 56) - 1));
}

// Copies the draw to the end of its variant's bucket and makes the bucket when needed. With a
// command attached, the copy goes to the command's buckets instead and this pass's own stay as
// they are. No lock is taken, so two threads must not file into the same pass at once.
qSRenderDraw* qCMaterialRenderPass::File(const qSRenderDraw& draw)
{
    if (m_pCommand)
        return m_pCommand->m_oBuckets.File(draw);
    const u64 order = BucketOrder(draw.m_pVariant);
    u32 low = 0, high = m_vBuckets.GetCount();
    // Finds the first bucket whose order is not below the wanted one, which relies on the list
    // being sorted. With orders 10, 20, 30 and 20 wanted, middle is 1, then 0, and low ends at 1.
    // A new bucket is inserted at that place, which keeps the list sorted.
    while (low < high)
    {
        const u32 middle = (low + high) / 2;
        if (m_vBuckets[middle]->m_uOrder < order)
            low = middle + 1;
        else
            high = middle;
    }
    SBucket* bucket = low < m_vBuckets.GetCount() && m_vBuckets[low]->m_uOrder == order &&
                              m_vBuckets[low]->m_pVariant == draw.m_pVariant
                          ? m_vBuckets[low]
                          : nullptr;
    if (!bucket)
    {
        bucket = new SBucket;
        bucket->m_pVariant = draw.m_pVariant;
        bucket->m_uOrder = order;
        *m_vBuckets.InsertAt(low) = bucket;
    }
    if (!bucket->m_pPool)
        bucket->m_pPool = &m_oDrawPool;
    SDrawNode* node = ::new (bucket->m_pPool->Alloc()) SDrawNode{draw};
    // Appending at the tail means that an unsorted bucket draws in the order of filing.
    node->m_pPrev = bucket->m_pLast;
    (bucket->m_pLast ? bucket->m_pLast->m_pNext : bucket->m_pFirst) = node;
    bucket->m_pLast = node;
    ++bucket->m_uCount;
    return &node->m_oDraw;
}

namespace
{
// From the eye to the centre of the draw's box; the square orders draws as the distance would,
// without a root. A draw without a box counts as lying at the eye: first when sorted nearest
// first, last when farthest first.
f32 DistanceSquared(const qSRenderDraw& draw, const qCVec3& eye)
{
    if (!draw.m_pBox)
        return 0.0f;
    const f32* b = draw.m_pBox;
    const f32 dx = (b[0] + b[3]) * 0.5f - eye.m_fX;
    const f32 dy = (b[1] + b[4]) * 0.5f - eye.m_fY;
    const f32 dz = (b[2] + b[5]) * 0.5f - eye.m_fZ;
    return dx * dx + dy * dy + dz * dz;
}

template <class TChar>
void AppendDrawDescription(const qSRenderDraw& draw, qCTString<TChar>& out)
{
    const char* kind = draw.m_pParticleTank ? "Part" : draw.m_pBindPose ? "AnimMesh" : "Mesh";
    std::string text = std::string("[") + kind + "|Mat:";
    if (!draw.m_pMaterial)
        text += "NULL";
    else
    {
        const qCTString<> name = draw.m_pMaterial->Ui_GetName();
        text.append(name.CStr(), name.GetLength());
    }
    text += "]";
    // Going through unsigned char keeps bytes above 127 from becoming negative and widening to
    // wrong wide characters.
    for (char c : text)
        out.AppendChar(TChar(static_cast<unsigned char>(c)));
}
} // namespace

// Strict, so for equal distances neither draw comes before the other; the sorting relies on this
// for its handling of ties.
bool qSRenderDraw::IsNearer(const qSRenderDraw& a, const qSRenderDraw& b, const qCVec3& point)
{
    return DistanceSquared(a, point) < DistanceSquared(b, point);
}

bool qSRenderDraw::IsFarther(const qSRenderDraw& a, const qSRenderDraw& b, const qCVec3& point)
{
    return DistanceSquared(a, point) > DistanceSquared(b, point);
}

void qSRenderDraw::AppendDescription(qCTString<qChar>& out) const
{
    AppendDrawDescription(*this, out);
}

void qSRenderDraw::AppendDescription(qCTString<qCharW>& out) const
{
    AppendDrawDescription(*this, out);
}

// Sorts inside each bucket only; the order of the buckets never changes. Modes 1 and 2 both end
// farthest first. They differ in ties: with three or more records one sort turns equal distances
// round, so mode 1, sorting twice, brings them back to the order of filing, while mode 2 leaves
// them reversed.
void qCMaterialRenderPass::SortBuckets()
{
    const qCVec3 eye = m_oViewData.GetCameraPosition();
    for (SBucket* bucket : m_vBuckets)
    {
        if (m_eSortMode == 1)
            SortBucket(*bucket, eye, true);
        if (m_eSortMode == 1 || m_eSortMode == 2)
            SortBucket(*bucket, eye, false);
    }
}

// Insertion that puts each record before the first placed one that does not come before it; the
// nodes are relinked, the records stay where they are.
void qCMaterialRenderPass::SortBucket(SBucket& bucket, const qCVec3& eye, bool nearestFirst)
{
    if (bucket.m_uCount < 2)
        return;
    auto before = [&](const SDrawNode* x, const SDrawNode* c) {
        return nearestFirst ? qSRenderDraw::IsNearer(x->m_oDraw, c->m_oDraw, eye)
                            : qSRenderDraw::IsFarther(x->m_oDraw, c->m_oDraw, eye);
    };
    qCTVector<SDrawNode*> sorted;
    sorted.Reserve(bucket.m_uCount);
    // Two records swap only when the second comes strictly first.
    if (bucket.m_uCount == 2)
    {
        const bool swap = before(bucket.m_pLast, bucket.m_pFirst);
        sorted.Append(swap ? bucket.m_pLast : bucket.m_pFirst);
        sorted.Append(swap ? bucket.m_pFirst : bucket.m_pLast);
    }
    else
        for (SDrawNode* node = bucket.m_pFirst; node; node = node->m_pNext)
        {
            // Farthest first, squared distances 4, 9 and a second 4 give the list 4, then 9 4,
            // then 9, second 4, first 4: the newcomer stops in front of its equal.
            u32 at = 0;
            while (at < sorted.GetCount() && before(sorted[at], node))
                ++at;
            *sorted.InsertRangeAt(at, 1) = node;
        }
    // Relinking waits until all nodes are collected, because the loop above still follows the old
    // links.
    SDrawNode* previous = nullptr;
    for (SDrawNode* node : sorted)
    {
        node->m_pPrev = previous;
        (previous ? previous->m_pNext : bucket.m_pFirst) = node;
        previous = node;
    }
    // The new last node may have had a successor before; without this the list could run in a
    // circle.
    previous->m_pNext = nullptr;
    bucket.m_pLast = previous;
}

// Draws bucket by bucket, so that each program is bound once for all its records. Empty buckets
// and variants without an API object are passed over, and their records stay filed.
void qCMaterialRenderPass::Render()
{
    if (m_eSortMode != 0)
        SortBuckets();
    qCRenderPass::Render();
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    for (SBucket* bucket : m_vBuckets)
    {
        if (!bucket->m_uCount || !CanDrawVariant(bucket->m_pVariant))
            continue;
        m_pDrawVariant = bucket->m_pVariant;
        // Null tells DrawRecord that this is the bucket's first record and that the program still
        // has to be bound.
        m_pLastMaterial = nullptr;
        m_pKeptOverride = nullptr;
        for (SDrawNode* node = bucket->m_pFirst; node; node = node->m_pNext)
            DrawRecord(node->m_oDraw);
        if (module && m_pLastMaterial)
        {
            qSDrawContext context;
            context.m_pVariant = m_pDrawVariant;
            module->UnbindMaterial(*m_pLastMaterial, context);
        }
        if (module && m_pDrawVariant)
            module->UnbindProgram(*m_pDrawVariant);
        m_pDrawVariant = nullptr;
        m_pLastMaterial = nullptr;
    }
}

// Binds what changed since the previous record and draws each copy. Records of one material that
// follow each other share a single binding, so the order within a bucket sets the number of
// material changes.
void qCMaterialRenderPass::DrawRecord(qSRenderDraw& draw)
{
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    if (!module || !m_pDrawVariant || !draw.m_pMaterial)
        return;
    // Checked before anything is bound, so a particle draw without a buffer leaves the bound state
    // untouched.
    if (draw.m_pParticleTank && !AttachParticleTankApiBuffer(draw, *module, draw.m_pParticleTank->GetCount()))
        return;
    qSDrawContext context;
    context.m_pVariant = m_pDrawVariant;
    context.m_uVariantKey = draw.m_uKey;
    if (draw.m_pMaterial != m_pLastMaterial)
    {
        if (m_pLastMaterial)
            module->UnbindMaterial(*m_pLastMaterial, context);
        else
            module->BindProgram(*m_pDrawVariant);
        module->BindMaterial(*draw.m_pMaterial, context);
        // The executing pipeline's parameters ("g_" names) reach every program that reads them.
        if (qCShaderParamSetEx* pipelineParams = qIRenderModule::GetCurrentParamSet())
            pipelineParams->ApplyTo(*m_pDrawVariant);
        m_pLastMaterial = draw.m_pMaterial;
        // A fresh material binding has none of the last draw's parameters left, so there is
        // nothing to undo.
        m_pKeptOverride = nullptr;
    }
    // The previous draw's parameters stay bound with the material: bound again, it is itself.
    if (m_pKeptOverride && !m_pKeptOverride->IsEmpty())
        module->BindMaterial(*draw.m_pMaterial, context);
    if (m_bKeepDrawParameters)
        m_pKeptOverride = draw.m_pOverride;
    const qCMatrix4 base = draw.m_pWorldMatrix ? *draw.m_pWorldMatrix : qCMatrix4::Identity;
    // A program that reads per-instance placements draws the copies in instanced calls, with
    // their colours and texture offsets; any other program draws them one after the other, each
    // placed by its own matrix.
    if (draw.m_uInstanceCount && draw.m_pInstanceMatrices && module->ReadsInstanceAttributes())
    {
        // The last call takes the remainder: with twice the limit plus 5 copies there are two full
        // calls and one of 5.
        for (u32 first = 0; first < draw.m_uInstanceCount; first += kInstancesPerCall)
            DrawRecordAt(*module, draw, base, first, std::min(kInstancesPerCall, draw.m_uInstanceCount - first));
        return;
    }
    // An instance count without matrices cannot place copies, so the draw is made once with its
    // base matrix.
    const u32 instances = draw.m_uInstanceCount && draw.m_pInstanceMatrices ? draw.m_uInstanceCount : 1u;
    for (u32 instance = 0; instance < instances; ++instance)
    {
        qCMatrix4 world = base;
        if (draw.m_uInstanceCount && draw.m_pInstanceMatrices)
            world.SetProduct(base, draw.m_pInstanceMatrices[instance]);
        DrawRecordAt(*module, draw, world);
    }
}

// Writes one matrix for each mesh bone, at most max, and returns how many. Zero means the draw is
// not skinned: no pose, no bone map or no room to write to.
u32 BuildDrawBoneMatrices(const qSRenderDraw& draw, qCMatrix4* out, u32 max)
{
    if (!draw.m_pBindPose || !draw.m_pBoneMap || !out)
        return 0;
    const qCTVector<u32>& bones = draw.m_pBoneMap->m_vSkeletonBoneOfMeshBone;
    const u32 count = std::min(bones.GetCount(), max);
    const u32 skeletonBones = draw.m_pSkeleton ? draw.m_pSkeleton->GetBoneCount() : 0;
    for (u32 i = 0; i < count; ++i)
    {
        // The map leads from mesh bone to skeleton bone. With a map of 2, 7 and a pose of five
        // bones, the first matrix comes from bone 2 and the second is the identity, since 7 is out
        // of range.
        const u32 bone = bones[i];
        // A mesh bone the skeleton or the pose lacks keeps its vertices where the mesh has them.
        if (bone >= draw.m_uBindPoseCount || bone >= skeletonBones)
        {
            out[i] = qCMatrix4::Identity;
            continue;
        }
        // The inverse bind matrix takes a vertex out of the bone's rest placement and the pose
        // puts it in the current one; the order of the factors matters.
        out[i].SetProduct(draw.m_pBindPose[bone], draw.m_pSkeleton->m_vBones[bone].m_mInverseBind);
    }
    return count;
}

void qSBonePalette::Fill(const qSRenderDraw& draw)
{
    m_uCount = BuildDrawBoneMatrices(draw, m_amMatrices, kMaxMatrices);
}

// The bone matrices of the draw in progress, kept by the pass and reused for the next. Each Fill
// overwrites them, so a draw item's pointer to them holds only until the next record is set up.
struct qCMaterialRenderPass::SDrawParams
{
    qSBonePalette m_oBones;
};

qCMaterialRenderPass::qCMaterialRenderPass()
{
    // File constructs nodes in the memory this pool hands out, so the size must be that of a whole
    // node and be set before the first draw is filed.
    m_oDrawPool.m_uItemSize = sizeof(SDrawNode);
    m_oDrawPool.m_bThreadSafe = false;
}

// One set-up, draw and end sequence. An instance count of 0 means a single copy placed by world;
// otherwise the item gets that many instances starting at firstInstance, and world is the matrix
// they share.
void qCMaterialRenderPass::DrawRecordAt(qIRenderModule& module, const qSRenderDraw& draw, const qCMatrix4& world,
                                        u32 firstInstance, u32 instanceCount)
{
    if (!m_pDrawParams)
        m_pDrawParams = std::make_unique<SDrawParams>();
    SDrawParams& params = *m_pDrawParams;
    // The placed copy: this instance's matrix, the bucket's variant.
    qSRenderDraw placed = draw;
    placed.m_pWorldMatrix = &world;
    // The copy stands for one placement, so the instance fields are emptied; world is the caller's
    // local, which makes this record valid during the call only.
    placed.m_uInstanceCount = 0;
    placed.m_pInstanceMatrices = nullptr;
    placed.m_pVariant = m_pDrawVariant;
    module.SetupDraw(*draw.m_pMaterial, placed, m_oViewData, nullptr);
    qSDrawItem item;
    item.m_pMaterial = draw.m_pMaterial;
    item.m_pOverride = draw.m_pOverride;
    params.m_oBones.Fill(draw);
    item.m_uBoneCount = params.m_oBones.GetCount();
    item.m_pBoneMatrices = item.m_uBoneCount ? params.m_oBones.m_amMatrices : nullptr;
    if (instanceCount)
    {
        item.m_uInstanceCount = instanceCount;
        item.m_pInstanceMatrices = draw.m_pInstanceMatrices + firstInstance;
        // The offset is added only to an array that exists; a null one stays null rather than
        // becoming a bad address.
        item.m_pInstanceColors = draw.m_pInstanceColors ? draw.m_pInstanceColors + firstInstance : nullptr;
        item.m_pInstanceAnimUvs = draw.m_pInstanceAnimUvs ? draw.m_pInstanceAnimUvs + firstInstance : nullptr;
    }
    // The first source present wins: an explicit mesh buffer, then particles, then the meshes of
    // the geometry. A draw with both a mesh buffer and a geometry thus draws the buffer alone.
    if (draw.m_pMeshBuffer)
    {
        item.m_pMeshBuffer = const_cast<qCMeshBuffer*>(draw.m_pMeshBuffer);
        module.Draw(item);
    }
    else if (draw.m_pParticleTank && draw.m_pParticleBuffer)
    {
        // Built for this view's camera; the world matrix still places the particles of a local
        // effect on the GPU.
        draw.m_pParticleBuffer->BuildBillboards(*draw.m_pParticleTank, m_oViewData.m_mCamera, &world, draw.m_iOrientType,
                                                draw.m_pMaterial->m_auExtra);
        // The billboards have to be uploaded after they are built and before the draw call reads
        // them.
        draw.m_pParticleBuffer->Upload();
        item.m_pParticleBuffer = draw.m_pParticleBuffer;
        module.Draw(item);
    }
    else if (draw.m_pGeometry)
    {
        for (const qCMeshPtr& mesh : draw.m_pGeometry->m_vMeshes)
        {
            if (!mesh || !mesh->m_pMeshBuffer)
                continue;
            item.m_pMeshBuffer = mesh->m_pMeshBuffer.Get();
            module.Draw(item);
        }
    }
    module.EndDraw(draw.m_pGeometry, placed, nullptr);
}

u32 qCMaterialRenderPass::GetDrawCount() const
{
    u32 count = 0;
    for (const SBucket* bucket : m_vBuckets)
        count += bucket->m_uCount;
    return count;
}

// Empties the buckets but keeps them, so the next frame's draws find their place without a new
// allocation of the bucket.
void qCMaterialRenderPass::Clear()
{
    for (SBucket* bucket : m_vBuckets)
        ClearBucket(*bucket);
}

void qCMaterialRenderPass::ClearBucket(SBucket& bucket)
{
    for (SDrawNode* node = bucket.m_pFirst; node;)
    {
        // Read before the node is destroyed, as its memory goes back to the pool below.
        SDrawNode* next = node->m_pNext;
        if (node->m_oDraw.m_pParticleBuffer)
        {
            // A temporary record lets the pending list's release do the work. Only the temporary's
            // pointer is nulled, which is enough because the node is destroyed right after.
            qSPendingMaterialDraw record;
            record.m_oDraw = node->m_oDraw;
            ReleasePendingMaterialDraws(&record, 1);
        }
        node->~SDrawNode();
        bucket.m_pPool->Free(node);
        node = next;
    }
    bucket.m_pFirst = bucket.m_pLast = nullptr;
    bucket.m_uCount = 0;
}

// The buckets render with their own view data and sort mode, so both are handed over first.
void qCMaterialRenderPassCommand::Execute(qIRenderModule*)
{
    m_oBuckets.m_oViewData = m_oViewData;
    m_oBuckets.m_eSortMode = m_eSortMode;
    m_oBuckets.Render();
}

// Lists the records in bucket and link order, including those of variants Render would skip. The
// pointers lead into the nodes and end with Clear.
void qCMaterialRenderPass::GetDrawOrder(qCTVector<const qSRenderDraw*>& out) const
{
    out.Clear();
    for (const SBucket* bucket : m_vBuckets)
        for (const SDrawNode* node = bucket->m_pFirst; node; node = node->m_pNext)
            out.Append(&node->m_oDraw);
}

// ---------------------------------------------------------------------------------------------
// Points of view: filing draws

u32 qCRenderPov::DrawPrimitive(const qSRenderDraw& draw)
{
    u32 taken = 0;
    for (qCRenderPass* pass : m_vpAllDrawPasses)
        if (pass && pass->m_bEnabled && pass->AddDraw(draw, 0))
            ++taken;
    if (qCMaterialRenderPass* pass = draw.m_pMaterial ? draw.m_pMaterial->FindRenderPass(*this) : nullptr)
        if (pass->AddDraw(draw, 0))
            ++taken;
    return taken;
}

// Goes from the material's first enabled entry for the point of view's family to the pass with
// that entry's id. Later entries of the same family are not tried, even when no pass matches the
// first.
qCMaterialRenderPass* qCMaterial::FindRenderPass(const qCRenderPov& pov) const
{
    const qSMaterialPass* entry = nullptr;
    for (const qSMaterialPass& candidate : m_vPasses)
        if (candidate.m_bEnabled && u32(candidate.m_iPassId) == pov.m_uPassFamilyId)
        {
            entry = &candidate;
            break;
        }
    if (!entry)
        return nullptr;
    for (qCMaterialRenderPass* pass : pov.m_vpPasses)
        // A pass without a description matches no material.
        if (pass && pass->m_pPassDesc && pass->m_pPassDesc->m_uPassId == u32(entry->m_iValue))
            return pass;
    return nullptr;
}

// Files one draw for each part of the object and returns the number of parts, not of draws taken.
// The draws keep the addresses of world and worldBox, so both must live until the pass has
// rendered. A null worldBox lets all lights reach and sorts the draw as if at the eye.
u32 qCRenderPov::CollectGraphicObject(const qCGraphic3dObject& object, const qCMatrix4& world, const f32* worldBox,
                                      qCMaterial* defaultMaterial, u32 nodeFlags)
{
    qCTVector<qSGraphicDraw> parts;
    object.CollectDraws(parts, nodeFlags, defaultMaterial, false);
    for (const qSGraphicDraw& part : parts)
    {
        qSRenderDraw draw;
        draw.m_pGeometry = object.GetGeometry().Get();
        draw.m_pMeshBuffer = part.m_pMeshBuffer;
        draw.m_pMaterial = part.m_pMaterial;
        draw.m_pOverride = part.m_pOverride;
        draw.m_pWorldMatrix = &world;
        draw.m_pBox = worldBox;
        DrawPrimitive(draw);
    }
    return parts.GetCount();
}
