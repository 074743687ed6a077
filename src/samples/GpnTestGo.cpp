/*
 * Scatters nodes in a private quadtree at game start and runs the chosen query over them on each
 * update, keeping the hits for drawing. The object owns its nodes; the found list only borrows
 * pointers to them, so both lists are emptied together when the nodes go. GameUpdate and DebugDraw
 * switch on the same test id and must read the shared radii, angle and length alike, or the drawn
 * shape would not match the query. The free functions at the top set up a tree, place a node and
 * run a query.
 */
#include "samples/GpnTestGo.h"

#include "samples/TestObjectSupport.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/Units.h"

#include <cmath>

using namespace qTestObjects;

namespace
{
const char* const kTestNames[] = {"GpnAround", "GpnInCone", "GpnInLine", "GpnInOBox", "GpnGetClosest"};

void FillGpnTest(qIMetaClass* meta)
{
    using C = qCGpnTestGo;
    SetTestClass(meta, 1, 0, "Gpn Finder Test"_qs);
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_iGpnTestId, 0x7E511101u))
        a->SetLabel("Test Type"_qs);
    Q_META_ATTRIBUTE(meta, C, m_fGpnRadius, 0x7E511102u);
    Q_META_ATTRIBUTE(meta, C, m_uGpnCount, 0x7E511103u);
    Q_META_ATTRIBUTE(meta, C, m_fGpnSpawnRadius, 0x7E511104u);
    Q_META_ATTRIBUTE(meta, C, m_bIgnoreGpnRadius, 0x7E511105u);
    Q_META_ATTRIBUTE(meta, C, m_fAroundRadiusMin, 0x7E511106u);
    Q_META_ATTRIBUTE(meta, C, m_fAroundRadiusMax, 0x7E511107u);
    // The attribute pointer is tested before use, as registration may yield none.
    if (auto* angle = Q_META_ATTRIBUTE(meta, C, m_fConeAngle, 0x7E511108u))
        angle->SetUnit(qUnits::Radians); // shown as an angle
    Q_META_ATTRIBUTE(meta, C, m_fLineLength, 0x7E511109u);
}
} // namespace

Q_META_CLASS_REGISTER(qCGpnTestGo, qCPosRotGo, MetaClassOption_NoCopy, &FillGpnTest)

void SetUpTestQuadTree(qCBasicQuadTree2& tree)
{
    tree.SetBounds(qCBox3(-1000.0f, -1000.0f, -1000.0f, 1000.0f, 1000.0f, 1000.0f));
}

// Begin binds the query to the tree, so it must come before Traverse, and End closes the pass.
void RunTestQuery(qIGpnTraverser& query, qIPartitioning& tree, qCTVector<qCGpn*>& out)
{
    query.Begin(&tree);
    query.Traverse(out);
    query.End();
}

void PlaceTestNode(qCGpn& node, qIPartitioning& tree, const qCVec3& position, f32 radius, const qCVec3* velocity)
{
    // Radius and position are set before the node joins the tree, so that it is inserted where it
    // belongs and with its real extent.
    node.SetRadius(radius);
    node.SetPosition(position);
    if (velocity)
        node.SetVelocity(*velocity);
    node.AddToWorld(&tree);
    node.InsertInWorld();
}

qCGpnTestGo::qCGpnTestGo()
{
    SetUpTestQuadTree(m_oQuadTree);
    SetHasGameUpdate(true);
}

qCGpnTestGo::~qCGpnTestGo()
{
    // The destructor's body runs before the members are destroyed, so the quadtree still exists
    // while the nodes leave it.
    ReleaseNodes();
}

const char* qCGpnTestGo::GetTestName(i32 index)
{
    // The bound 5 must follow the length of kTestNames and the ETest values; an index outside it
    // gives null.
    return index >= 0 && index < 5 ? kTestNames[index] : nullptr;
}

const char* qCGpnTestGo::GetTestNameOrNone(i32 index)
{
    return index == -1 ? "(None)" : GetTestName(index);
}

bool qCGpnTestGo::Serialize(qISerializer& s)
{
    // The chain stops at the first field that fails, and its order is the stored order, which
    // differs from the order of the declarations.
    return qCPosRotGo::Serialize(s) && s.SerializeUInt(m_uGpnCount, "m_uGpnCount") &&
           s.SerializeFloat(m_fGpnRadius, "m_fGpnRadius") && s.SerializeFloat(m_fGpnSpawnRadius, "m_fGpnSpawnRadius") &&
           s.SerializeInt(m_iGpnTestId, "m_iGpnTestId") && s.SerializeBool(m_bIgnoreGpnRadius, "m_bIgnoreGpnRadius") &&
           s.SerializeFloat(m_fAroundRadiusMin, "m_fAroundRadiusMin") &&
           s.SerializeFloat(m_fAroundRadiusMax, "m_fAroundRadiusMax") && s.SerializeFloat(m_fConeAngle, "m_fConeAngle") &&
           s.SerializeFloat(m_fLineLength, "m_fLineLength");
}

void qCGpnTestGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    // Nodes left from an earlier start are dropped first, so the count never adds up over
    // restarts.
    ReleaseNodes();
    const qCVec3 p = GetPosition();
    for (u32 i = 0; i < m_uGpnCount; ++i)
    {
        // Both draws step by a thousandth, from 0 to 0.999. A draw of 250 gives a quarter turn,
        // which points along +X; a distance draw of 500 with a spawn radius of 10 then puts the
        // node 5 units out on that side. As the distance itself is drawn evenly, nodes lie denser
        // near the centre.
        const f32 a = f32(qRand() % 1000) * 0.001f * kTwoPi;
        const f32 d = f32(qRand() % 1000) * 0.001f * m_fGpnSpawnRadius;
        auto* node = new qCGpn();
        node->m_pOwner = this;
        PlaceTestNode(*node, m_oQuadTree, p + qCVec3(std::sin(a) * d, 0.0f, std::cos(a) * d), m_fGpnRadius, nullptr);
        m_vNodes.Append(node);
    }
    m_oQuadTree.Update();
}

void qCGpnTestGo::ReleaseNodes()
{
    // The found list goes first because it points at the nodes deleted below.
    m_vFound = qCTVector<qCGpn*>();
    for (qCGpn* node : m_vNodes)
    {
        // A node must leave the world before it is deleted, or the tree would keep a dangling
        // pointer.
        node->LeaveWorld();
        delete node;
    }
    m_vNodes = qCTVector<qCGpn*>();
}

void qCGpnTestGo::OnGameStop()
{
    ReleaseNodes();
    qCPosRotGo::OnGameStop();
}

qCVec3 qCGpnTestGo::GetForward() const
{
    return GetWorldRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
}

void qCGpnTestGo::GameUpdate(const qSTime& time)
{
    qCPosRotGo::GameUpdate(time);
    // The hits are those of this update alone; RunTestQuery appends, so old ones must be cleared.
    // A test id without a case leaves the list empty.
    m_vFound = qCTVector<qCGpn*>();
    m_oQuadTree.Update();
    const qCVec3 p = GetWorldPosition();
    const qCVec3 f = GetForward();
    switch (m_iGpnTestId)
    {
    case kAround:
    {
        qCGpnAroundPosTraverser query;
        query.m_bIgnoreRadius = m_bIgnoreGpnRadius;
        query.m_v3Position = p;
        query.m_fMinRadius = m_fAroundRadiusMin;
        query.m_fMaxRadius = m_fAroundRadiusMax;
        RunTestQuery(query, m_oQuadTree, m_vFound);
        break;
    }
    case kInCone:
    {
        qCGpnInConeTraverser query;
        query.m_bIgnoreRadius = m_bIgnoreGpnRadius;
        query.m_v3Position = p;
        query.m_m4Frame.SetRotationFromQuaternion(GetWorldRotation());
        query.m_m4Frame.SetTranslation(p);
        query.m_fMinDistance = m_fAroundRadiusMin;
        query.m_fLength = m_fAroundRadiusMax;
        // The query wants the angle to either side of the heading: the default 1.5707964 becomes
        // about 0.785, or 45 degrees each way. DrawSector is given the full angle.
        query.m_fHalfAngle = m_fConeAngle * 0.5f;
        RunTestQuery(query, m_oQuadTree, m_vFound);
        break;
    }
    case kInLine:
    {
        qCGpnInLineTraverser query;
        query.m_bIgnoreRadius = m_bIgnoreGpnRadius;
        query.m_v3Position = p;
        query.m_v3End = p + f * m_fLineLength;
        // The outer radius doubles as the line's full width, which is why DebugDraw halves it for
        // each side.
        query.m_fWidth = m_fAroundRadiusMax;
        RunTestQuery(query, m_oQuadTree, m_vFound);
        break;
    }
    default:
        break;
    }
}

void qCGpnTestGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    if (!renderer)
        return;
    const qSImDrawParams red(kRed);
    const qCVec3 up = kUp;
    const qCVec3 p = GetWorldPosition();
    const qCVec3 f = GetForward();
    switch (m_iGpnTestId)
    {
    case kAround:
        if (m_fAroundRadiusMin > 0.0f)
            renderer->DrawCircle(p, m_fAroundRadiusMin, up, red);
        renderer->DrawCircle(p, m_fAroundRadiusMax, up, red);
        break;
    case kInCone:
    {
        // The sector lies flat along the heading of f: the renderer reads a unit direction, so a
        // pitched object's shorter flat part is made unit again.
        qCVec3 heading(f.m_fX, 0.0f, f.m_fZ);
        // For f = (0, 0.6, 0.8) the flat length is 0.8 and the heading becomes (0, 0, 1). Looking
        // straight up or down leaves a zero heading, which must not be divided.
        const f32 flat = heading.GetNorm();
        if (flat > 0.0f)
            heading = heading * (1.0f / flat);
        if (m_fAroundRadiusMin > 0.0f)
            renderer->DrawSector(p, heading, kRed, m_fAroundRadiusMin, m_fConeAngle);
        renderer->DrawSector(p, heading, kRed, m_fAroundRadiusMax, m_fConeAngle);
        break;
    }
    case kInLine:
    {
        const f32 w = m_fAroundRadiusMax * 0.5f;
        const qCVec3 e = p + f * m_fLineLength;
        // The heading turned a quarter in the ground plane: f = (0, 0, 1) with an outer radius of
        // 5 gives w = 2.5 and side = (2.5, 0, 0), so the rectangle is 5 wide.
        const qCVec3 side(f.m_fZ * w, 0.0f, -f.m_fX * w);
        renderer->DrawLine(p - side, p + side, red);
        renderer->DrawLine(p - side, e - side, red);
        renderer->DrawLine(p + side, e + side, red);
        renderer->DrawLine(e - side, e + side, red);
        break;
    }
    default:
        return;
    }
    for (const qCGpn* node : m_vFound)
        renderer->DrawCircle(node->m_v3Position, node->m_fRadius, up, red);
}
