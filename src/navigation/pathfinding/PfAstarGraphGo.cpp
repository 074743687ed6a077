/*
 * Fills A* graphs with square grids of nodes, stores them with their level objects and steps
 * through the waypoints of a request. The game object passes its origin, spacing and size to its
 * graph component, which owns the graph and creates and links the nodes. The size doubles as a
 * generated flag: zero makes OnEnterScene build a grid, while a stored size leaves the loaded
 * graph alone. The request component embeds its request, which needs a profile listed by a world
 * before FindPath can find end nodes.
 */
#include "navigation/pathfinding/PfAstarGraphGo.h"

#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "navigation/pathfinding/PathFindingAstarGraph.h"

#include <limits>

Q_META_CLASS_REGISTER(qCGoCptPfAstarGraph, qCGoComponent, MetaClassOption_NoCopy,
                      &qCGoCptPfAstarGraph::_RegisterMembers)
Q_META_CLASS_REGISTER(qCGoCptPfAstarRequest, qCGoComponent, MetaClassOption_NoCopy,
                      &qCGoCptPfAstarRequest::_RegisterMembers)
Q_META_CLASS_REGISTER(qCPfAstarGraphGO, qCGameObject, MetaClassOption_NoCopy, &qCPfAstarGraphGO::_RegisterMembers)

// --- Graph component ---------------------------------------------------------------------------------

void qCGoCptPfAstarGraph::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Pathfinding A* graph component"_qs);
    Q_META_ATTRIBUTE(meta, qCGoCptPfAstarGraph, m_pGraph, 0x0163A114u);
}

qCGoCptPfAstarGraph::qCGoCptPfAstarGraph() : m_pGraph(new qCPathFindingAstarGraph) {}

qCGoCptPfAstarGraph::~qCGoCptPfAstarGraph()
{
    delete m_pGraph;
}

bool qCGoCptPfAstarGraph::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s))
        return false;
    if (s.IsSaving())
    {
        qCPathFindingAstarGraph* graph = m_pGraph;
        return SerializeTypedReference(s, graph, nullptr);
    }
    if (s.IsReleasing())
    {
        // The load takes back what it made, the graph it gave this component included.
        if (m_bGraphFromLoad)
            m_pGraph = new qCPathFindingAstarGraph;
        m_bGraphFromLoad = false;
        qCPathFindingAstarGraph* none = nullptr;
        return SerializeTypedReference(s, none, nullptr);
    }
    // The old graph goes before the read, and the pointer stays null until a replacement is chosen
    // at the end.
    delete m_pGraph;
    m_pGraph = nullptr;
    m_bGraphFromLoad = false;
    qCPathFindingAstarGraph* read = nullptr;
    bool ok = SerializeTypedReference(s, read, nullptr);
    // A graph the component cannot take over is given back and the load fails, yet the component
    // still ends up with an empty graph.
    if (ok && read && !s._TakeOwnership(read, "an A* graph component's graph"))
    {
        s._ReleaseReference(read);
        read = nullptr;
        ok = false;
    }
    // Never without a graph (a stored null included): every operation reads it.
    m_bGraphFromLoad = ok && read;
    m_pGraph = m_bGraphFromLoad ? read : new qCPathFindingAstarGraph;
    return ok;
}

void qCGoCptPfAstarGraph::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    if (renderer && !m_pGraph->GetWorld())
        m_pGraph->DebugDraw(*renderer);
}

void qCGoCptPfAstarGraph::GenerateGrid(const qCVec3& origin, f32 spacing, u32 size)
{
    // The bound is checked before any allocation: 1024 points per side need 1,048,576 slots, and
    // size * size still fits in 32 bits.
    if (size > kMaxGridSize)
    {
        qCGameObject* owner = GetOwnerGo();
        qLogWarn("A* graph object '%s': a grid of %u points per side is refused (at most %u)",
                 owner ? owner->GetName().CStr() : "", size, kMaxGridSize);
        return;
    }
    // Zero must leave here, because size - 1 below would wrap round to a huge unsigned value.
    if (size == 0)
        return;
    // The boxes of the scene's other objects, in their frames.
    qCTVector<qCOBox3> boxes;
    qCGameObject* owner = GetOwnerGo();
    if (qCGameScene* scene = owner ? owner->GetScene() : GetScene())
        for (qIGameSceneObject* object : scene->GetGameObjects())
        {
            auto* go = object ? dynamic_cast<qIGameObject*>(object) : nullptr;
            // A qCPfAstarGraphGO owner reports its own graph's bounds as its debug box, which
            // would block points wherever the graph already has nodes.
            if (!go || go == owner)
                continue;
            qCOBox3 box;
            go->GetDebugBox(box);
            if (!qPathFindingAstarBox::IsEmpty(box.m_b3Box))
                boxes.Append(box);
        }

    qCTVector<qCPathFindingAstarNode*> slots;
    slots.Resize(size * size);
    // Half the grid's width, used to centre it on origin. At spacing 2.5 and size 16 it is 18.75,
    // so the offsets run from -18.75 to 18.75.
    const f32 half = spacing * 0.5f * f32(size - 1);
    for (u32 i = 0; i < size; ++i)
        for (u32 j = 0; j < size; ++j)
        {
            const qCVec3 p(origin.m_fX - half + f32(i) * spacing, origin.m_fY, origin.m_fZ - half + f32(j) * spacing);
            bool inside = false;
            for (const qCOBox3& box : boxes)
                if (box.Contains(p))
                {
                    inside = true;
                    break;
                }
            // A blocked point keeps a null slot, so i * size + j still finds its neighbours and
            // link can skip the pair.
            slots[i * size + j] = inside ? nullptr : m_pGraph->CreateNode(p);
        }
    auto link = [&slots, size](u32 i0, u32 j0, u32 i1, u32 j1) {
        qCPathFindingAstarNode* a = slots[i0 * size + j0];
        qCPathFindingAstarNode* b = slots[i1 * size + j1];
        if (a && b)
            a->Link(b);
    };
    // Each cell links its corner (i, j) to the next point in i and in j, and the last cells in
    // either direction add the outer edge, so every neighbour pair is visited once. Size 3 has 4
    // cells with 8 links plus 4 on the outer edges, 12 in all. Size 1 leaves a single unlinked
    // node.
    for (u32 i = 0; i + 1 < size; ++i)
        for (u32 j = 0; j + 1 < size; ++j)
        {
            link(i, j, i + 1, j);
            link(i, j, i, j + 1);
            if (i == size - 2)
                link(i + 1, j, i + 1, j + 1);
            if (j == size - 2)
                link(i, j + 1, i + 1, j + 1);
        }
}

// --- Request component -------------------------------------------------------------------------------

void qCGoCptPfAstarRequest::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Pathfinding A* request component"_qs);
}

bool qCGoCptPfAstarRequest::Serialize(qISerializer& s)
{
    return qCGoComponent::Serialize(s) && s.SerializeFloat(m_fLimit, nullptr) && s.SerializeString(m_sName, nullptr);
}

void qCGoCptPfAstarRequest::OnExitScene()
{
    // The profile's list points into this component, so the request leaves it here; FindPath then
    // fails until the request is bound again.
    if (qIPathFindingAstarProfile* profile = m_oRequest.GetProfile())
        profile->RemoveRequest(m_oRequest);
    qCGoComponent::OnExitScene();
}

void qCGoCptPfAstarRequest::FindPath(const qCVec3& start, const qCVec3& end)
{
    m_v3Start = start;
    m_v3End = end;
    m_oRequest.SetEndpoints(start, end, std::numeric_limits<f32>::max());
}

qCVec3 qCGoCptPfAstarRequest::GetCurrentWaypoint() const
{
    const qCTVector<qCPathFindingAstarNode*>& path = m_oRequest.m_vpPath;
    // With three path nodes, cursors 0 to 2 give the nodes, and 3 or more gives the end point.
    return m_uCursor < path.GetCount() && path[m_uCursor] ? path[m_uCursor]->GetPosition() : m_v3End;
}

qCVec3 qCGoCptPfAstarRequest::GetPreviousWaypoint() const
{
    const qCTVector<qCPathFindingAstarNode*>& path = m_oRequest.m_vpPath;
    // Handled first so that m_uCursor - 1 below cannot wrap.
    if (m_uCursor == 0)
        return m_v3Start;
    // Past the path (not only just past it) is the end, never a read beyond the nodes.
    if (m_uCursor - 1 >= path.GetCount() || !path[m_uCursor - 1])
        return m_v3End;
    return path[m_uCursor - 1]->GetPosition();
}

// --- Game object -------------------------------------------------------------------------------------

void qCPfAstarGraphGO::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCPfAstarGraphGO;
    meta->SetLabel("Engine A* graph"_qs);
    // The component is the object's own: shown, never replaced through reflection.
    RegisterMetaProperty<C>(meta, 0x0163A115u, "m_pGraphCpt"_qs, &C::GetGraphCpt);
    if (auto* space = Q_META_ATTRIBUTE(meta, C, m_fGridSpace, 0x0163A116u))
        space->SetLabel("Grid spacing"_qs);
    if (auto* size = Q_META_ATTRIBUTE(meta, C, m_uGridSize, 0x0163A117u))
        size->SetLabel("Grid size"_qs);
    if (auto* crosses = Q_META_ATTRIBUTE(meta, C, m_bCrosses, 0x0163A118u))
        crosses->SetLabel("Grid crosses"_qs);
    if (auto* create = RegisterMetaProperty<C>(meta, 0x0163A119u, "_UiGetCreateGraph/_UiSetCreateGraph"_qs,
                                               &C::_UiGetCreateGraph, &C::_UiSetCreateGraph))
        create->SetLabel("Create graph"_qs);
}

qCPfAstarGraphGO::qCPfAstarGraphGO() : m_pGraphCpt(new qCGoCptPfAstarGraph)
{
    AddComponent(m_pGraphCpt, ""_qs, true);
}

qCPfAstarGraphGO::~qCPfAstarGraphGO() = default;

bool qCPfAstarGraphGO::Serialize(qISerializer& s)
{
    // The component is serialized in place, so m_pGraphCpt stays the same object. The order is the
    // stored layout, and the first failure stops the rest.
    return qCGameObject::Serialize(s) && s.SerializeObject(*m_pGraphCpt, nullptr) &&
           s.SerializeFloat(m_fGridSpace, nullptr) && s.SerializeUInt(m_uGridSize, nullptr) &&
           s.SerializeBool(m_bCrosses, nullptr);
}

void qCPfAstarGraphGO::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    if (m_uGridSize != 0)
        return;
    // Recorded so that entering a scene again, or loading the saved object, does not add a second
    // grid to the graph.
    m_uGridSize = kNewGridSize;
    m_pGraphCpt->GenerateGrid(m_v3Origin, m_fGridSpace, kNewGridSize);
}

void qCPfAstarGraphGO::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    m_pGraphCpt->DebugDraw(renderer, params);
}

void qCPfAstarGraphGO::GetDebugBox(qCOBox3& out) const
{
    out.m_b3Box = GetGraph().GetBounds();
}

void qCPfAstarGraphGO::SetPosition(const qCVec3& position)
{
    if (position == m_v3Origin)
        return;
    // The shift is measured from the old origin, so m_v3Origin is updated only afterwards. Going
    // from x = 5 to x = 8 moves the graph by 3.
    GetGraph().Translate(position - m_v3Origin);
    m_v3Origin = position;
}

void qCPfAstarGraphGO::_UiSetCreateGraph(bool)
{
    // GenerateGrid adds to the graph, so the old nodes must go first or two grids would lie on top
    // of each other.
    GetGraph().Clear();
    m_pGraphCpt->GenerateGrid(m_v3Origin, m_fGridSpace, m_uGridSize);
}
