/*
 * Keeps a cloud of particles in a slot array and carries it from allocation through motion and
 * death to saving and sorting for drawing. A compact tank holds its live records in the first
 * m_uCount slots and fills a gap with the last of them; a sparse tank leaves dead slots in place
 * for reuse, so its live records keep their indices. The box is rebuilt when the tank ages or is
 * read, and grown by allocations, merges and larger margins in between. A builder sizes the shared
 * sort table, calls SortByDistance, and uses the entries before the slots move, because they point
 * into the slot array.
 */
#include "render/particles/ParticleTank.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "meta/ResourceRefMetaClass.h"
#include "render/RenderModule.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>

namespace
{
qCTLibrary<qCParticleTank> gParticleTankLibrary;

void FillParticleTank(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Particle tank"_qs);
    metaClass->SetVersion(qCParticleTank::kVersionMajor, qCParticleTank::kVersionMinor);
}

// Null while no render module exists, so that the GPU calls below can be skipped and a tank also
// works without a renderer.
qIRenderModule* FindRenderModule()
{
    return qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
}

bool Differs(const qCVec3& a, const qCVec3& b, f32 d)
{
    const qCVec3 delta = a - b;
    if (std::fabs(delta.m_fX) > d || std::fabs(delta.m_fY) > d || std::fabs(delta.m_fZ) > d)
        return true;
    return delta.Dot(delta) > d * d;
}
} // namespace

Q_META_CLASS_REGISTER(qCParticleTank, qIResource, MetaClassOption_NoCopy, &FillParticleTank)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCParticleTank>)

qCTLibrary<qCParticleTank>& GetParticleTankLibrary()
{
    return gParticleTankLibrary;
}

bool qSParticle::Serialize(qISerializer& s)
{
    // Walks the record as consecutive floats, from the position to the second half size (3 + 3 + 3
    // + 3 + 4 + 2 = 18). Moving or inserting a field in that range changes the stored format.
    f32* first = &m_v3Position.m_fX;
    for (u32 i = 0; i < 18; ++i)
        if (!s.SerializeFloat(first[i], nullptr))
            return false;
    // With the 18 words above, these 8 values make up the 26 that kMinRecordBytes counts; a value
    // added here has to be counted there too.
    return s.SerializeFloat(m_afPivot[0], nullptr) && s.SerializeFloat(m_afPivot[1], nullptr) &&
           s.SerializeFloat(m_fLife, nullptr) && s.SerializeFloat(m_fTotalLife, nullptr) &&
           s.SerializeFloat(m_fRotation, nullptr) && s.SerializeFloat(m_fAngularSpeed, nullptr) &&
           s.SerializeFloat(m_fSubImage, nullptr) && s.SerializeBool(m_bInfiniteLife, nullptr);
}

qCParticleTankPtr CreateDynamicParticleTank()
{
    return gParticleTankLibrary.CreateDynamic();
}

i32 qCParticleTank::Allocate()
{
    u32 index = 0;
    if (m_uCount < m_vParticles.GetCount())
    {
        // In a compact tank the first slot past the live ones is free at once; a sparse tank
        // searches from the front for the first dead slot.
        if (m_iCompact != 0)
            index = m_uCount;
        else
        {
            while (index < m_vParticles.GetCount() && m_vParticles[index].m_fLife > 0.0f)
                ++index;
        }
    }
    else
    {
        if (m_vParticles.GetCount() >= kMaxParticles)
        {
            if (!m_bFullReported)
                qLogWarn("Particle tank: %u particles reached, further particles are dropped", kMaxParticles);
            m_bFullReported = true;
            return -1;
        }
        index = m_vParticles.GetCount();
        if (m_vParticles.GetCapacity() <= index)
        {
            // Capacity starts at 8 and doubles until index fits, so index 8 with capacity 8
            // reserves 16. Growing may move the slots, after which pointers and references to
            // particles no longer hold.
            u32 capacity = std::max<u32>(8, m_vParticles.GetCapacity());
            while (capacity <= index)
                capacity *= 2;
            m_vParticles.Reserve(capacity);
        }
        m_vParticles.Append(qSParticle{});
    }
    ++m_uCount;
    // Ids run from 1 to kMaxId + 1 and then start again at 1. The value 0 is never handed out,
    // which lets Remove use it for an emptied slot.
    if (m_uIdCounter > kMaxId)
        m_uIdCounter = 0;
    ++m_uIdCounter;
    // Only id and life are set here. A reused slot still has the other values of its former
    // particle, so the caller must write whatever it relies on.
    qSParticle& p = m_vParticles[index];
    p.m_uId = m_uIdCounter;
    p.m_fLife = 1.0f;
    return i32(index);
}

i32 qCParticleTank::AllocateAt(const qCVec3& position, f32 size)
{
    const i32 index = Allocate();
    if (index < 0)
        return index;
    qSParticle& p = m_vParticles[u32(index)];
    p.m_v3Position = position;
    p.m_afHalfSize[0] = p.m_afHalfSize[1] = size;
    // Position (1, 2, 3) with size 0.5 extends the box to (0.5, 1.5, 2.5) and (1.5, 2.5, 3.5).
    m_oBox.ExtendByPoint(position - qCVec3(size, size, size));
    m_oBox.ExtendByPoint(position + qCVec3(size, size, size));
    return index;
}

bool qCParticleTank::Remove(u32 index)
{
    // An index outside the slots removes nothing; the result still tells whether the tank is
    // empty.
    if (index >= m_vParticles.GetCount() || m_uCount == 0)
        return m_uCount == 0;
    if (m_iCompact != 0)
    {
        // The last live record takes the freed slot and keeps its id, so an index held for that
        // record is stale after this call. When index is itself the last, the copy changes nothing
        // and the slot is just marked dead.
        const u32 last = m_uCount - 1;
        m_vParticles[index] = m_vParticles[last];
        m_vParticles[last].m_fLife = 0.0f;
        m_vParticles[last].m_uId = 0;
    }
    else
    {
        m_vParticles[index].m_fLife = 0.0f;
        m_vParticles[index].m_uId = 0;
    }
    if (--m_uCount != 0)
        return false;
    m_oBox = qCBox3::Empty;
    return true;
}

void qCParticleTank::Clear(bool keepMemory)
{
    // The id counter is left running, so particles allocated after a clear do not start again at
    // id 1.
    m_uCount = 0;
    m_oBox = qCBox3::Empty;
    if (keepMemory)
        m_vParticles.SetCountGrow(0); // keeps the storage
    else
        m_vParticles.Clear();
}

void qCParticleTank::Age(f32 dt)
{
    if (m_uCount == 0)
        return;
    // The box is rebuilt from the survivors alone: particles dying in this step are not advanced
    // and add no point to it.
    m_oBox = qCBox3::Empty;
    const auto advance = [&](qSParticle& p) {
        p.m_fLife -= dt;
        p.m_fRotation += dt * p.m_fAngularSpeed;
        p.m_v3Position += p.m_v3Velocity * dt;
        m_oBox.ExtendByPoint(p.m_v3Position);
    };
    if (m_iCompact != 0)
    {
        // Going backwards makes removal by swapping possible in one pass; going forwards, the
        // record moved into i would be skipped for this step.
        for (u32 i = m_uCount; i-- > 0;)
        {
            qSParticle& p = m_vParticles[i];
            if (p.m_fLife <= dt + kDeathMargin)
            {
                const u32 last = m_uCount - 1;
                // Saved before the slot is overwritten, so that the dead particle's id ends up in
                // the vacated last slot.
                const u32 id = p.m_uId;
                p = m_vParticles[last];
                m_vParticles[last].m_fLife = 0.0f;
                m_vParticles[last].m_uId = id;
                --m_uCount;
                // The record moved in was visited already (it came from behind i).
            }
            else
                advance(p);
        }
    }
    else
    {
        u32 seen = 0;
        // Taken before the loop because m_uCount drops with each death. Tested against the falling
        // count, the loop would stop before reaching the last live slots.
        const u32 live = m_uCount;
        for (u32 i = 0; i < m_vParticles.GetCount() && seen < live; ++i)
        {
            qSParticle& p = m_vParticles[i];
            if (!(p.m_fLife > 0.0f))
                continue;
            ++seen;
            if (p.m_fLife <= dt + kDeathMargin)
            {
                p.m_fLife = 0.0f;
                --m_uCount;
            }
            else
                advance(p);
        }
    }
    // A tank whose margin was never set (-1) keeps the bare box: a negative margin would turn the
    // box of a lone particle inside out and cull it.
    if (m_uCount != 0 && m_fMargin > 0.0f)
        m_oBox.InflateBy(m_fMargin);
}

void qCParticleTank::RecomputeBox()
{
    m_oBox = qCBox3::Empty;
    u32 seen = 0;
    for (u32 i = 0; i < m_vParticles.GetCount() && seen < m_uCount; ++i)
    {
        const qSParticle& p = m_vParticles[i];
        if (m_iCompact == 0 && !(p.m_fLife > 0.0f))
            continue;
        // Counting the live slots met lets the loop end at the last one instead of running through
        // the dead slots behind it.
        ++seen;
        m_oBox.ExtendByPoint(p.m_v3Position);
    }
    if (m_uCount != 0 && m_fMargin > 0.0f)
        m_oBox.InflateBy(m_fMargin);
}

void qCParticleTank::SetMargin(f32 margin)
{
    // By the whole difference, also from a margin below 0: the box is then at least as wide as
    // the next recompute makes it.
    if (m_uCount != 0 && margin > m_fMargin)
        m_oBox.InflateBy(margin - m_fMargin);
    // A smaller margin leaves the present box alone and takes effect when Age or RecomputeBox next
    // builds it. Going from -1 to 2 widens by 3, whereas the next rebuild inflates by 2.
    m_fMargin = margin;
}

void qCParticleTank::AppendTransformed(const qCParticleTank& source, const qCMatrix4& m)
{
    const u32 count = source.m_uCount;
    if (count == 0 || count > source.m_vParticles.GetCount())
        return;
    // The sum is taken in 64 bits so that it cannot wrap. A merge that does not fit is dropped
    // whole, never in part.
    if (u64(m_uCount) + count > kMaxParticles)
    {
        if (!m_bFullReported)
            qLogWarn("Particle tank: %u particles reached, merged particles are dropped", kMaxParticles);
        m_bFullReported = true;
        return;
    }
    const u32 first = m_uCount;
    // Doubling only when the storage is short: a shared tank cleared with its memory kept every
    // frame would otherwise double its storage each frame.
    if (m_vParticles.GetCapacity() < first + count)
        m_vParticles.Reserve(std::max(first + count, m_vParticles.GetCapacity() * 2));
    if (m_vParticles.GetCount() < first + count)
        m_vParticles.Resize(first + count);
    std::memcpy(static_cast<void*>(&m_vParticles[first]), &source.m_vParticles[0], count * sizeof(qSParticle));
    m_uCount += count;
    // The address is compared, not the values: an identity matrix stored elsewhere takes the
    // longer path below.
    if (&m == &qCMatrix4::Identity)
    {
        m_oBox.ExtendByBox(source.m_oBox);
        return;
    }
    if (source.m_oBox.IsValid())
    {
        qCBox3 box;
        box.SetTransformed(m, source.m_oBox);
        m_oBox.ExtendByBox(box);
    }
    const qCVec3 row = m.GetRow(1);
    // One factor, the length of the second row, scales both half sizes. With row lengths 2, 3 and
    // 4 a particle grows by 3 in width and height.
    const f32 scale = std::sqrt(row.Dot(row));
    for (u32 i = first; i < m_uCount; ++i)
    {
        qSParticle& p = m_vParticles[i];
        p.m_v3Position = m.TransformPoint(p.m_v3Position);
        p.m_v3At = m.TransformDirection(p.m_v3At);
        p.m_v3Up = m.TransformDirection(p.m_v3Up);
        p.m_afHalfSize[0] *= scale;
        p.m_afHalfSize[1] *= scale;
    }
}

void qCParticleTank::Append(const qCParticleTank& source)
{
    AppendTransformed(source, qCMatrix4::Identity);
}

bool qCParticleTank::IsRefreshNeeded(const qCMatrix4& camera)
{
    if (m_iRefreshMode == RefreshMode_Always)
        return true;
    if (m_uRefreshCounter != m_uLastRefreshCounter)
    {
        // Asking consumes the change: a second call with the same counter no longer returns true
        // for this reason. The camera axes are not stored here; RememberCamera or the billboard
        // build does that.
        m_uLastRefreshCounter = m_uRefreshCounter;
        return true;
    }
    if (m_iRefreshMode != RefreshMode_OncePerCounterAndView)
        return false;
    // Only the directions are compared, so a camera that moves without turning does not ask for a
    // rebuild in this mode.
    const qCVec3 depth = camera.GetRow(2);
    const qCVec3 up = camera.GetRow(1);
    if (m_fRefreshDistance > 0.0f)
        return Differs(depth, m_v3LastDepthAxis, m_fRefreshDistance) || Differs(up, m_v3LastUpAxis, m_fRefreshDistance);
    return !(depth == m_v3LastDepthAxis) || !(up == m_v3LastUpAxis);
}

void qCParticleTank::AdvanceRefreshCounter()
{
    // 0xFFFFFFFD steps to 0xFFFFFFFE, and the next step returns to 0.
    m_uRefreshCounter = m_uRefreshCounter >= 0xFFFFFFFEu ? 0u : m_uRefreshCounter + 1;
}

void qCParticleTank::RememberCamera(const qCMatrix4& camera)
{
    m_v3LastDepthAxis = camera.GetRow(2);
    m_v3LastUpAxis = camera.GetRow(1);
}

bool qCParticleTank::Serialize(qISerializer& s)
{
    if (s.IsReleasing())
        return true;
    u32 version = 0;
    if (!s.SerializeUInt(version, nullptr) || !s.SerializeUInt(m_uStoredWord, nullptr) ||
        !s.SerializeFloat(m_fMargin, nullptr) || !s.SerializeInt(m_iRefreshMode, nullptr) ||
        !s.SerializeInt(m_iCompact, nullptr) || !s.SerializeUInt(m_uMaxParticles, nullptr))
        return false;
    if (s.IsSaving())
    {
        // The count is written ahead of the records and must match them, so both loops use the
        // same test for a live slot.
        u32 count = 0;
        for (const qSParticle& p : m_vParticles)
            count += p.m_fLife > 0.0f ? 1u : 0u;
        if (!s.SerializeUInt(count, nullptr))
            return false;
        for (qSParticle& p : m_vParticles)
            if (p.m_fLife > 0.0f && !p.Serialize(s))
                return false;
        return true;
    }
    u32 count = 0;
    if (!s.SerializeUInt(count, nullptr))
        return false;
    // This check and the next come before the old slots are cleared, so a refused count leaves the
    // existing particles in place.
    if (count > kMaxParticles || m_uMaxParticles > kMaxParticles)
    {
        s.ReportError("particle tank: %u particles (maximum %u) is more than a tank holds (%u)", count,
                      m_uMaxParticles, kMaxParticles);
        return false;
    }
    // Every record takes at least a byte a value: a count the rest of the input cannot hold is
    // refused before anything is reserved, so that many tanks of a few bytes each reserve nothing
    // their records do not back.
    const u64 remaining = s.GetBytesRemaining();
    if (remaining != qISerializer::kUnknownSize && u64(count) * kMinRecordBytes > remaining)
    {
        s.ReportError("particle tank: %u particles need more than the %" PRIu64 " bytes left", count, remaining);
        return false;
    }
    m_vParticles.Clear();
    m_uCount = 0;
    m_oBox = qCBox3::Empty;
    // The slots hold the records read, no more: the stored maximum is kept, but a few bytes of
    // file must not reserve megabytes. Allocate grows the slots on demand, and a count larger than
    // the file's records grows only as far as they go.
    m_vParticles.Reserve(std::min<u32>(count, kReadReserve));
    for (u32 i = 0; i < count; ++i)
    {
        qSParticle particle;
        if (!particle.Serialize(s))
        {
            // The records read before the failure stay in the tank. The count was raised with each
            // append, and the box is now made to match them.
            RecomputeBox();
            return false;
        }
        m_vParticles.Append(particle);
        m_uCount = i + 1;
    }
    RecomputeBox();
    return true;
}

void qCParticleTank::GetInfo(qCTString<>& out) const
{
    out = qCTString<>::FromFormat("%u parts", m_vParticles.GetCount());
}

void qCParticleTank::GetMemoryUsage(u64& ram, u64& vram) const
{
    // Adds to the caller's totals rather than setting them. Memory is counted by capacity, so
    // reserved but unused slots are included.
    ram += sizeof(qCParticleTank) + u64(m_vParticles.GetCapacity()) * sizeof(qSParticle);
    if (m_bGpuObject)
        vram += u64(m_vParticles.GetCount()) * 160;
}

void qCParticleTank::Lock()
{
    m_uLoadedMax = m_uMaxParticles;
    m_bLocked = true;
    m_uUploadRequest = 0;
}

void qCParticleTank::Unlock()
{
    if (m_bGpuObject)
    {
        if (qIRenderModule* module = FindRenderModule())
        {
            // The old object goes before its replacement is made. If creation fails, the flag
            // becomes false and the tank counts as having no GPU object.
            module->DestroyParticleTankGpuObject(*this);
            m_bGpuObject = module->CreateParticleTankGpuObject(*this);
        }
    }
    m_uUploadRequest = 0;
    m_bLocked = false;
}

bool qCParticleTank::CreateApiObject()
{
    qIRenderModule* module = FindRenderModule();
    if (!module || !module->CreateParticleTankGpuObject(*this))
        return false;
    m_bGpuObject = true;
    return true;
}

bool qCParticleTank::ReleaseApiObject()
{
    qIRenderModule* module = FindRenderModule();
    // A failed destroy keeps the flag set, so the tank still counts as owning its object; without
    // a module there is nothing to destroy and the release succeeds.
    if (module && !module->DestroyParticleTankGpuObject(*this))
        return false;
    m_bGpuObject = false;
    return true;
}

void qCParticleTank::Reset()
{
    qIResource::Reset();
}

void qCParticleTank::FindNearest(const qCVec3& point, qCTVector<qSNearParticle>& out) const
{
    out.Resize(0);
    for (u32 i = 0; i < m_vParticles.GetCount(); ++i)
    {
        const qSParticle& particle = m_vParticles[i];
        if (!(particle.m_fLife > 0.0f))
            continue;
        const qCVec3 d = particle.m_v3Position - point;
        out.Append({i, d.Dot(d)});
    }
    // The sort is stable, so equal distances keep slot order: squared distances 4, 1, 4 in slots
    // 0, 1, 2 give 1, 0, 2. The cut must follow the sort, or near particles in late slots would be
    // lost.
    std::stable_sort(out.begin(), out.end(), [](const qSNearParticle& a, const qSNearParticle& b) {
        return a.m_fSquaredDistance < b.m_fSquaredDistance;
    });
    if (out.GetCount() > m_uMaxNearest)
        out.Resize(m_uMaxNearest);
}

namespace
{
qCTVector<qSParticleSortEntry>& SortTable()
{
    static qCTVector<qSParticleSortEntry> s_vTable;
    return s_vTable;
}
} // namespace

void qCParticleTank::ReserveSortTable(u32 n)
{
    SortTable().Resize(n);
}

const qCTVector<qSParticleSortEntry>& qCParticleTank::GetSortTable()
{
    return SortTable();
}

u32 qCParticleTank::SortByDistance(const qCVec3& point) const
{
    qCTVector<qSParticleSortEntry>& table = SortTable();
    // The table is not grown here. If it is shorter than the live particles, those in the last
    // slots are left out, whatever their distance, so callers reserve first.
    const u32 room = table.GetCount();
    u32 listed = 0;
    const u32 slots = IsCompact() ? std::min(m_uCount, m_vParticles.GetCount()) : m_vParticles.GetCount();
    for (u32 i = 0; i < slots && listed < room; ++i)
    {
        const qSParticle& particle = m_vParticles[i];
        if (!IsCompact() && !(particle.m_fLife > 0.0f))
            continue;
        table[listed++] = {&particle, particle.m_v3Position.GetSquaredDistance(point)};
    }
    // Only the entries just listed are sorted, since those behind them may belong to another tank.
    // Farthest first makes quads built in table order run from back to front.
    std::stable_sort(table.begin(), table.begin() + listed, [](const qSParticleSortEntry& a, const qSParticleSortEntry& b) {
        return a.m_fSquaredDistance > b.m_fSquaredDistance;
    });
    return listed;
}

u32 qCParticleTank::GetLiveCount() const
{
    // Counts by remaining life over the whole slot array, independently of m_uCount.
    u32 count = 0;
    for (const qSParticle& particle : m_vParticles)
        count += particle.m_fLife > 0.0f ? 1u : 0u;
    return count;
}
