#include "game_framework/navigation/Gpn.h"

#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"
#include "partitioning/BasicQuadTree2.h"
#include "partitioning/Partitioning.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr f32 kGpnSmall = 3e-6f;

// Horizontal unit vector of (x, z); (0, 0, 1) when degenerate.
qCVec3 GpnFlatDirection(f32 x, f32 z)
{
    const f32 squared = x * x + z * z;
    if (!(squared > kGpnSmall))
        return qCVec3(0.0f, 0.0f, 1.0f);
    const f32 length = std::sqrt(squared);
    return qCVec3(x / length, 0.0f, z / length);
}

const char* const kGpnBodyFlagNames[] = {"Hero", "Enemy", "Aspirable", "Targetable", "Sprintable"};

void FillGpnSceneContextClass(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel(qCTStringRef<qChar>("GPN scene context"));
}
} // namespace

Q_META_CLASS_REGISTER(qCGpnSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, &FillGpnSceneContextClass)

// ---------------------------------------------------------------------------------------------
// qCGpn

void qCGpn::SetFlag(u32 bit, bool on)
{
    const u32 mask = 1u << (bit & 31u);
    m_uFlags = on ? (m_uFlags | mask) : (m_uFlags & ~mask);
}

bool qCGpn::HasCustomFlag(u32 id) const
{
    return m_vuCustomFlags.Contains(id);
}

void qCGpn::AddToWorld(qIPartitioning* partitioning)
{
    if (m_pPartitioning)
        LeaveWorld();
    if (!partitioning)
        return;
    m_pPartitioning = partitioning;
    m_pAgent = partitioning->CreateAgent();
    m_pAgent->m_pUser = this;
    m_pAgent->SetSphere(m_v3Position, m_fRadius);
}

void qCGpn::InsertInWorld()
{
    if (!m_pAgent || m_bInserted)
        return;
    m_pAgent->SetSphere(m_v3Position, m_fRadius);
    m_pPartitioning->AddAgent(m_pAgent);
    m_bInserted = true;
}

void qCGpn::UpdateAgent()
{
    if (m_pAgent)
        m_pAgent->SetSphere(m_v3Position, m_fRadius);
}

void qCGpn::RemoveFromWorld()
{
    if (!m_pAgent || !m_bInserted)
        return;
    m_pPartitioning->RemoveAgent(m_pAgent);
    m_bInserted = false;
}

void qCGpn::LeaveWorld()
{
    if (!m_pAgent)
        return;
    // Destroying removes an added agent first.
    m_pPartitioning->DestroyAgent(m_pAgent);
    m_pAgent = nullptr;
    m_pPartitioning = nullptr;
    m_bInserted = false;
}

bool qCGpn::IsInLine(const qCVec3& from, const qCVec3& to, f32 width, bool ignoreRadius) const
{
    const f32 r = ignoreRadius ? 0.0f : m_fRadius;
    const f32 dx = to.m_fX - from.m_fX, dz = to.m_fZ - from.m_fZ;
    f32 length = std::sqrt(dx * dx + dz * dz);
    f32 ux = 0.0f, uz = 1.0f;
    if (length > kGpnSmall)
    {
        ux = dx / length;
        uz = dz / length;
    }
    else
        length = 0.0f;
    const f32 px = m_v3Position.m_fX - from.m_fX, pz = m_v3Position.m_fZ - from.m_fZ;
    const f32 along = ux * px + uz * pz;
    if (along < -r || along > length + r)
        return false;
    if (r < 0.001f)
    {
        const f32 w = std::sqrt(px * px + pz * pz);
        if (w <= 1e-7f)
            return true;
        const f32 c = std::clamp(along / w, -1.0f, 1.0f);
        return std::sin(std::acos(c)) * w <= width * 0.5f + r;
    }
    const f32 t = std::clamp(along, 0.0f, length);
    const f32 half = width * 0.5f;
    const f32 side = std::clamp(-uz * px + ux * pz, -half, half);
    const f32 cx = from.m_fX + ux * t - uz * side, cz = from.m_fZ + uz * t + ux * side;
    const f32 ex = cx - m_v3Position.m_fX, ez = cz - m_v3Position.m_fZ;
    if (std::fabs(ex) > r || std::fabs(ez) > r)
        return false;
    return ex * ex + ez * ez <= r * r;
}

f32 qCGpn::GetDistance2d(const qCVec3& point) const
{
    const f32 dx = m_v3Position.m_fX - point.m_fX, dz = m_v3Position.m_fZ - point.m_fZ;
    return std::sqrt(dx * dx + dz * dz) - m_fRadius;
}

qCVec3 qCGpn::GetDirection2dFrom(const qCVec3& point) const
{
    return GpnFlatDirection(m_v3Position.m_fX - point.m_fX, m_v3Position.m_fZ - point.m_fZ);
}

void qCGpn::GetClosestPoint2d(const qCVec3& from, qCVec3& point, qCVec3& normal) const
{
    const qCVec3 n = GetDirection2dFrom(from);
    point = m_v3Position - n * m_fRadius;
    normal = -n;
}

// ---------------------------------------------------------------------------------------------
// qCGpnFlagTester

bool qCGpnFlagTester::Test(const qCGpn& node) const
{
    const u32 f = node.m_uFlags;
    if (m_uAllMask && ((f ^ m_uAllValues) & m_uAllMask) != 0)
        return false;
    if (m_uAnyMask && (~(f ^ m_uAnyValues) & m_uAnyMask) == 0)
        return false;
    for (u32 id : m_vuRequired)
        if (!node.HasCustomFlag(id))
            return false;
    for (u32 id : m_vuForbidden)
        if (node.HasCustomFlag(id))
            return false;
    return true;
}

void qCGpnFlagTester::Setup(const qCTVector<i32>& anyStates, const qCTVector<i32>& allStates)
{
    ClearMasks();
    for (u32 i = 0; i < anyStates.GetCount(); ++i)
    {
        const u32 bit = 1u << (i & 31u);
        const i32 any = anyStates[i];
        if (any == 2)
            m_uAnyMask &= ~bit;
        else
        {
            m_uAnyValues = any == 1 ? (m_uAnyValues | bit) : (m_uAnyValues & ~bit);
            m_uAnyMask |= bit;
        }
        // Level data may hold fewer all states than any states: the missing ones constrain nothing.
        const i32 all = i < allStates.GetCount() ? allStates[i] : 2;
        if (all == 1 || all == 0)
        {
            m_uAllValues = all == 1 ? (m_uAllValues | bit) : (m_uAllValues & ~bit);
            m_uAllMask |= bit;
        }
        else
            m_uAllMask &= ~bit;
    }
}

void qCGpnFlagTester::SetAllState(u32 bit, bool set)
{
    const u32 mask = 1u << (bit & 31u);
    m_uAllMask |= mask;
    m_uAllValues = set ? (m_uAllValues | mask) : (m_uAllValues & ~mask);
}

void qCGpnFlagTester::SetAnyState(u32 bit, bool set)
{
    const u32 mask = 1u << (bit & 31u);
    m_uAnyMask |= mask;
    m_uAnyValues = set ? (m_uAnyValues | mask) : (m_uAnyValues & ~mask);
}

void qCGpnFlagTester::ClearCustomFlags()
{
    m_vuRequired.Clear();
    m_vuForbidden.Clear();
}

// ---------------------------------------------------------------------------------------------
// Traversers

qIGpnTraverser::qIGpnTraverser(const qIGpnTraverser& other)
    : m_oFlagTester(other.m_oFlagTester)
    , m_v3Position(other.m_v3Position)
    , m_oQueryBox(other.m_oQueryBox)
    , m_bHeightCheck(other.m_bHeightCheck)
    , m_fHeightMin(other.m_fHeightMin)
    , m_fHeightMax(other.m_fHeightMax)
    , m_bIgnoreRadius(other.m_bIgnoreRadius)
    , m_pUserContext(other.m_pUserContext)
    , m_pfnUserFilter(other.m_pfnUserFilter)
{
}

qIGpnTraverser::~qIGpnTraverser()
{
    // A traverser left attached would leak its partition traverser.
    End();
}

void qIGpnTraverser::Begin(qIPartitioning* partitioning)
{
    End();
    if (!partitioning)
        return;
    m_pPartitioning = partitioning;
    m_pTraverser = partitioning->CreateTraverser();
    ComputeBounds();
}

void qIGpnTraverser::End()
{
    if (m_pPartitioning && m_pTraverser)
        m_pPartitioning->DestroyTraverser(m_pTraverser);
    m_pPartitioning = nullptr;
    m_pTraverser = nullptr;
}

bool qIGpnTraverser::PassesHeight(const qCGpn& node) const
{
    if (!m_bHeightCheck)
        return true;
    if (!node.m_bHasPosition)
        return false;
    const f32 dy = node.m_v3Position.m_fY - m_v3Position.m_fY;
    return m_fHeightMin <= dy && dy <= m_fHeightMax;
}

bool qIGpnTraverser::CallUserFilter(const qCGpn* node) const
{
    return !m_pfnUserFilter || m_pfnUserFilter(m_pUserContext, node);
}

void qIGpnTraverser::VisitAgent(void* context, qIPartitioningTraverser*, qIPartitioningAgent* agent)
{
    if (agent && agent->m_pUser)
        static_cast<qIGpnTraverser*>(context)->Visit(static_cast<qCGpn*>(agent->m_pUser));
}

void qIGpnTraverser::RunTraversal()
{
    Reset();
    if (!m_pPartitioning || !m_pTraverser)
        return;
    qSPartitioningVisitor visitor;
    visitor.m_pContext = this;
    visitor.m_pfnCallback = &qIGpnTraverser::VisitAgent;
    m_pTraverser->TraverseBox(m_pPartitioning, &visitor, m_oQueryBox);
}

void qCGpnTraverser::Traverse(qCTVector<qCGpn*>& out)
{
    m_pOutput = &out;
    RunTraversal();
    m_pOutput = nullptr;
}

void qCGpnTraverser::Visit(qCGpn* node)
{
    if (!node || !m_pOutput || !m_oFlagTester.Test(*node) || !PassesHeight(*node) || !TestGeometry(*node) ||
        !CallUserFilter(node))
        return;
    m_pOutput->Append(node);
}

void qCGpnInLineTraverser::ComputeBounds()
{
    const qCVec3 u = GpnFlatDirection(m_v3End.m_fX - m_v3Position.m_fX, m_v3End.m_fZ - m_v3Position.m_fZ);
    const qCVec3 p = qCVec3(-u.m_fZ, 0.0f, u.m_fX) * (m_fWidth * 0.5f);
    const qCVec3 corners[4] = {m_v3Position + p, m_v3Position - p, m_v3End + p, m_v3End - p};
    qCBox3 box(corners[0], corners[0]);
    for (const qCVec3& corner : corners)
    {
        box.m_v3Min = qCVec3(std::min(box.m_v3Min.m_fX, corner.m_fX), std::min(box.m_v3Min.m_fY, corner.m_fY),
                             std::min(box.m_v3Min.m_fZ, corner.m_fZ));
        box.m_v3Max = qCVec3(std::max(box.m_v3Max.m_fX, corner.m_fX), std::max(box.m_v3Max.m_fY, corner.m_fY),
                             std::max(box.m_v3Max.m_fZ, corner.m_fZ));
    }
    m_oQueryBox = box;
}

bool qCGpnInLineTraverser::TestGeometry(const qCGpn& node) const
{
    return node.IsInLine(m_v3Position, m_v3End, m_fWidth, m_bIgnoreRadius);
}

// ---------------------------------------------------------------------------------------------
// qCGpnSceneContext

qCGpnSceneContext::qCGpnSceneContext()
{
    AddWorld(0, "Default", 0, nullptr);
}

qCGpnSceneContext::~qCGpnSceneContext()
{
    for (World& world : m_vWorlds)
        delete world.m_pPartitioning;
    m_vWorlds.Clear();
}

void qCGpnSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    m_oStep.SetPriority(kStepPriority);
    m_oStep.BindMember<&qCGpnSceneContext::UpdateWorlds>(this);
    scene->GetScaledSteps().AddStep(&m_oStep);
}

void qCGpnSceneContext::Detach(qIGameScene* scene)
{
    if (GetScene() != scene)
        return;
    scene->GetScaledSteps().UnlinkStep(&m_oStep);
    qIGameSceneContext::Detach(scene);
}

qIPartitioning* qCGpnSceneContext::AddWorld(u32 id, const char* name, u32 flagCount, const char* const* flagNames)
{
    WorldInfo info;
    info.m_uId = id;
    info.m_pName = name ? name : "";
    info.m_uFlagCount = std::min(flagCount, 32u);
    info.m_ppFlagNames = flagNames;
    m_vInfos.Append(info);

    qIPartitioning* partitioning = new qCBasicQuadTree2();
    partitioning->SetBounds(m_oBounds);
    // After every world whose id, read as signed, is smaller or equal.
    u32 index = 0;
    while (index < m_vWorlds.GetCount() && i32(m_vWorlds[index].m_uId) <= i32(id))
        ++index;
    ::new (static_cast<void*>(m_vWorlds.InsertAt(index))) World{id, partitioning};
    return partitioning;
}

qIPartitioning* qCGpnSceneContext::AddBodyWorld()
{
    return AddWorld(kBodyId, "Body", 5, kGpnBodyFlagNames);
}

qIPartitioning* qCGpnSceneContext::GetPartitioning(u32 id) const
{
    for (const World& world : m_vWorlds)
        if (world.m_uId == id)
            return world.m_pPartitioning;
    return nullptr;
}

u32 qCGpnSceneContext::GetFlagCount(u32 id) const
{
    for (const WorldInfo& info : m_vInfos)
        if (info.m_uId == id)
            return info.m_uFlagCount;
    return 0;
}

const char* qCGpnSceneContext::GetWorldName(u32 id) const
{
    for (const WorldInfo& info : m_vInfos)
        if (info.m_uId == id)
            return info.m_pName;
    return "";
}

void qCGpnSceneContext::UpdateWorlds(const qSTime&)
{
    for (World& world : m_vWorlds)
        world.m_pPartitioning->Update();
}

qCGpnSceneContext* FindGpnSceneContext(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCGpnSceneContext>(scene);
}
