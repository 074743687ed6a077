// Point networks: anchor points (nodes, vertical cylinders with flags) that components put into the
// networks of a scene, so that gameplay queries find them quickly. A scene context owns one ground
// quadtree per network id; a flag tester selects nodes by their flag bits and custom flags; the
// in-line traverser collects the nodes of a network lying in a horizontal band along a segment.
// The components that own nodes and run queries live with the navigation code.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "maths/ExtentUnion.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"

class qCOBox3;
class qCSphere;
class qIMetaClass;
class qIPartitioning;
class qIPartitioningAgent;
class qIPartitioningTraverser;

// A vertical cylinder: centre, radius, and the band from centre y + bottom to centre y + top.
struct qSGpnCylinder
{
    qCVec3 m_v3Centre{0.0f, 0.0f, 0.0f};
    f32 m_fRadius = 0.0f;
    f32 m_fTop = 0.0f;
    f32 m_fBottom = 0.0f;
};

class qCGpn
{
public:
    using Listener = void (*)(void* context, qCGpn* node);
    struct ListenerEntry
    {
        void* m_pContext;
        Listener m_pfnCall;
    };

    qCGpn() = default;
    // A node sits in at most one world through its agent: it cannot be copied.
    qCGpn(const qCGpn&) = delete;
    qCGpn& operator=(const qCGpn&) = delete;
    // Tells the destruction listeners. The owner takes the node out of its world before the node
    // or the world goes.
    ~qCGpn();

    // Called, in order, from the destructor.
    void AddDestructionListener(void* context, Listener listener);
    // A listener whose context goes first takes itself off.
    void RemoveDestructionListener(void* context, Listener listener);
    // Called once, in order, the next time the node leaves its world's findable set.
    void AddRemovalListener(void* context, Listener listener);
    void RemoveRemovalListener(void* context, Listener listener);

    void SetPosition(const qCVec3& position)
    {
        m_v3Position = position;
        m_bHasPosition = true;
    }
    void SetDirection(const qCVec3& direction)
    {
        m_v3Direction = direction;
        m_bHasDirection = true;
    }
    void SetRadius(f32 radius)
    {
        m_fRadius = radius;
        m_bHasRadius = true;
    }
    void SetVelocity(const qCVec3& velocity)
    {
        m_v3Velocity = velocity;
        m_bHasVelocity = true;
    }
    void SetFlag(u32 bit, bool on);
    void AddCustomFlag(u32 id) { m_vuCustomFlags.Append(id); }
    void ClearCustomFlags() { m_vuCustomFlags.Clear(); }
    bool HasCustomFlag(u32 id) const;

    // Creates the node's agent in partitioning (not yet findable).
    void AddToWorld(qIPartitioning* partitioning);
    // Makes an agent-holding node findable.
    void InsertInWorld();
    // The agent follows the position and radius, and its record the node's collision fields.
    void UpdateAgent();
    // Unfindable again; the agent stays. The removal listeners are told, then dropped.
    void RemoveFromWorld();
    // Destroys the agent; the node is in no world.
    void LeaveWorld();
    qIPartitioning* GetPartitioning() const { return m_pPartitioning; }
    bool IsInserted() const { return m_bInserted; }
    // The translation from the position, the third row from the direction with the two others
    // around it (world up as hint); rows without a valid source are left alone.
    void ToMatrix(qCMatrix4& m) const;

    // Membership tests over the horizontal (x/z) plane unless named otherwise; the node's radius
    // widens each test unless ignoreRadius. Borders count as inside, except a cone's side edge.
    // Inner and outer distance (d - r, d + r) within [min, max]; false without a position.
    bool IsInRing(const qCVec3& centre, f32 min, f32 max, bool ignoreRadius) const;
    // As IsInRing around other's position, the bounds widened by other's radius.
    bool IsInRingOf(const qCGpn& other, f32 min, f32 max, bool ignoreRadius) const;
    // min <= y - centre y <= max; false without a position.
    bool IsInHeightBand(const qCVec3& centre, f32 min, f32 max) const;
    bool IsInCircle(const qCVec3& centre, f32 radius, bool ignoreRadius) const;
    // Within distance of other's circle.
    bool IsInCircleOf(const qCGpn& other, f32 distance, bool ignoreRadius) const;
    // Three-dimensional.
    bool IsInSphere(const qCSphere& sphere, bool ignoreRadius) const;
    bool IsInCylinder(const qSGpnCylinder& cylinder, bool ignoreRadius) const;
    // The box in its frame (scaled frames allowed); the radius is scaled by the frame's z axis.
    bool IsInOrientedBox(const qCOBox3& box, bool ignoreRadius) const;
    // The horizontal cone from origin along axis between min and max distance.
    bool IsInCone(const qCVec3& origin, const qCVec3& axis, f32 minDistance, f32 maxDistance, f32 halfAngle,
                  bool ignoreRadius) const;
    // The extent placed by frame: box in the frame, sphere and vertical cylinder at its
    // translation, every other kind as a cone along its third row.
    bool IsInExtent(const qCExtentUnion& extent, const qCMatrix4& frame, bool ignoreRadius) const;

    // A horizontal band of the given width along from-to (heights ignored).
    bool IsInLine(const qCVec3& from, const qCVec3& to, f32 width, bool ignoreRadius) const;
    // Horizontal distance from point minus the radius.
    f32 GetDistance2d(const qCVec3& point) const;
    // Horizontal distance minus both radii.
    f32 GetDistance2d(const qCGpn& other) const;
    // Normalised horizontal (position - point); (0, 0, 1) when degenerate.
    qCVec3 GetDirection2dFrom(const qCVec3& point) const;
    // The point of the node's circle nearest to from, at the node's height, and the normal there.
    void GetClosestPoint2d(const qCVec3& from, qCVec3& point, qCVec3& normal) const;

    // A query visiting a node reads its flags, position, radius and owner: they share its first
    // cache line, so that each node met costs one.
    void* m_pOwner = nullptr;
    const qIMetaClass* m_pOwnerMetaClass = nullptr;
    // The owner's entity, kept beside the node by the owner: queries meeting thousands of nodes
    // tell their own entity's from the others' without reading each owner.
    const void* m_pOwnerEntity = nullptr;
    u32 m_uFlags = 0;
    bool m_bHasPosition = false;
    bool m_bHasRadius = false;
    bool m_bHasDirection = false;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    f32 m_fRadius = 0.0f;
    qCVec3 m_v3Direction{0.0f, 0.0f, 1.0f};
    // What a collision body's neighbours need of it, kept by its owner: its current priority and
    // whether it is one, movable or not. UpdateAgent copies them, with the owner's entity, the
    // position and the radius, to the agent's record: a neighbour test reads the agent alone.
    enum ECollisionMode : u8
    {
        CollisionMode_None,
        CollisionMode_Movable,
        CollisionMode_Immovable,
    };
    i32 m_iCollisionPriority = 0;
    ECollisionMode m_eCollisionMode = CollisionMode_None;
    // The node's second vector: set while the node moves; no query reads it.
    bool m_bHasVelocity = false;
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    qCTVector<u32> m_vuCustomFlags;

private:
    // The owner's entity, the ground position, the radius, the collision priority and mode: what
    // a collision neighbour test reads.
    void WriteAgentRecord();

    qIPartitioning* m_pPartitioning = nullptr;
    qIPartitioningAgent* m_pAgent = nullptr;
    bool m_bInserted = false;
    qCTVector<ListenerEntry> m_vDestructionListeners;
    qCTVector<ListenerEntry> m_vRemovalListeners;
};


// Flag states of a filter's lists: 0 the bit must be clear, 1 set, 2 not considered.
class qCGpnFlagTester
{
public:
    virtual ~qCGpnFlagTester() = default;

    // All-of test, any-of test, required custom flags, forbidden custom flags, in that order.
    bool Test(const qCGpn& node) const;
    // The four mask words from the two state lists (index i stands for bit i & 31). allStates
    // shorter than anyStates counts as "not considered" for the missing bits.
    void Setup(const qCTVector<i32>& anyStates, const qCTVector<i32>& allStates);
    void SetAllState(u32 bit, bool set);
    void SetAnyState(u32 bit, bool set);
    void AddRequiredCustomFlag(u32 id) { m_vuRequired.Append(id); }
    void AddForbiddenCustomFlag(u32 id) { m_vuForbidden.Append(id); }
    void ClearCustomFlags();
    void ClearMasks() { m_uAllValues = m_uAnyValues = m_uAllMask = m_uAnyMask = 0; }

    u32 m_uAllValues = 0;
    u32 m_uAnyValues = 0;
    u32 m_uAllMask = 0;
    u32 m_uAnyMask = 0;
    qCTVector<u32> m_vuRequired;
    qCTVector<u32> m_vuForbidden;
};

// One spatial query over one network: Begin, Traverse any number of times, End.
class qIGpnTraverser
{
public:
    using UserFilter = bool (*)(void* context, const qCGpn* node);

    qIGpnTraverser() = default;
    // A copy is not attached; its settings and user filter are the source's.
    qIGpnTraverser(const qIGpnTraverser& other);
    qIGpnTraverser& operator=(const qIGpnTraverser&) = delete;
    virtual ~qIGpnTraverser();

    virtual void Begin(qIPartitioning* partitioning);
    virtual void End();
    virtual void ComputeBounds() {}
    virtual void Traverse(qCTVector<qCGpn*>& out) = 0;
    virtual void Reset() {}
    virtual void Visit(qCGpn* node) = 0;
    // A reported agent of a node: Visit with the node unless a traverser decides on the agent's
    // record.
    virtual void VisitNodeAgent(qIPartitioningAgent& agent);

    bool PassesHeight(const qCGpn& node) const;
    bool CallUserFilter(const qCGpn* node) const;
    void SetUserFilter(void* context, UserFilter filter)
    {
        m_pUserContext = context;
        m_pfnUserFilter = filter;
    }
    qIPartitioning* GetPartitioning() const { return m_pPartitioning; }
    bool IsAttached() const { return m_pPartitioning != nullptr; }

    qCGpnFlagTester m_oFlagTester;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCBox3 m_oQueryBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bHeightCheck = false;
    f32 m_fHeightMin = -1.0f;
    f32 m_fHeightMax = 1.0f;
    bool m_bIgnoreRadius = false;

    // Query box = position ± 1 on every axis.
    void SetUnitBounds();

protected:
    // Reset, then every node whose agent meets the query box goes to Visit.
    void RunTraversal();

private:
    static void VisitAgent(void* context, qIPartitioningTraverser* traverser, qIPartitioningAgent* agent);

    qIPartitioning* m_pPartitioning = nullptr;
    qIPartitioningTraverser* m_pTraverser = nullptr;
    void* m_pUserContext = nullptr;
    UserFilter m_pfnUserFilter = nullptr;
};

// Collects every node that passes the flag tester, the height check, the geometric test and the
// user filter, appending to the output in visiting order.
class qCGpnTraverser : public qIGpnTraverser
{
public:
    void Traverse(qCTVector<qCGpn*>& out) override;
    void Visit(qCGpn* node) override;

protected:
    virtual bool TestGeometry(const qCGpn& node) const
    {
        (void)node;
        return true;
    }

    qCTVector<qCGpn*>* m_pOutput = nullptr;
};

// The band of the given width from the query position to the end point.
class qCGpnInLineTraverser : public qCGpnTraverser
{
public:
    void ComputeBounds() override;

    qCVec3 m_v3End{0.0f, 0.0f, 0.0f};
    f32 m_fWidth = 1.0f;

protected:
    bool TestGeometry(const qCGpn& node) const override;
};

// The circle (min radius 0) or ring around the query position.
class qCGpnAroundPosTraverser : public qCGpnTraverser
{
public:
    void ComputeBounds() override;

    f32 m_fMinRadius = 0.0f;
    f32 m_fMaxRadius = 10.0f;

protected:
    bool TestGeometry(const qCGpn& node) const override;
};

// The horizontal cone from the query position along the frame's third row; the frame also places
// the query box, so users put its translation at the query position.
class qCGpnInConeTraverser : public qCGpnTraverser
{
public:
    void ComputeBounds() override;

    qCMatrix4 m_m4Frame;
    f32 m_fHalfAngle = 0.7853982f;
    f32 m_fMinDistance = 0.0f;
    f32 m_fLength = 10.0f;

protected:
    bool TestGeometry(const qCGpn& node) const override;
};

// The extent placed by the frame.
class qCGpnInExtentTraverser : public qCGpnTraverser
{
public:
    void ComputeBounds() override;

    qCExtentUnion m_oExtent;
    qCMatrix4 m_m4Frame;

protected:
    bool TestGeometry(const qCGpn& node) const override;
};

// Keeps one node and appends it after the traversal: here the last node passing the height check
// and the user filter (no flag test).
class qCBestGpnTraverser : public qIGpnTraverser
{
public:
    void Traverse(qCTVector<qCGpn*>& out) override;
    void Reset() override { m_pBest = nullptr; }
    void Visit(qCGpn* node) override;

    qCGpn* m_pBest = nullptr;
};

// The node of smallest horizontal distance minus radius, below the max distance; ties keep the
// first visited.
class qCClosestGpnTraverser : public qCBestGpnTraverser
{
public:
    // The query box only when the max distance is positive.
    void ComputeBounds() override;
    void Reset() override;
    void Visit(qCGpn* node) override;

    f32 m_fMaxDistance = -1.0f;
    f32 m_fBestDistance = -1.0f;
};

// The node best facing the direction: its heading score plus its nearness score, each weighted.
class qCBestFacingGpnTraverser : public qCBestGpnTraverser
{
public:
    void ComputeBounds() override;
    void Reset() override;
    void Visit(qCGpn* node) override;

    qCVec3 m_v3Facing{0.0f, 0.0f, 0.0f};
    f32 m_fMaxDistance = 1.0f;
    f32 m_fMaxAngle = 3.1415927f;
    f32 m_fDistanceWeight = 1.0f;
    f32 m_fAngleWeight = 1.0f;
    f32 m_fBestScore = 0.0f;
};

// One network of a scene: its id, its name and the names of its flag bits (the caller's texts).
struct qSGpnWorldInfo
{
    u32 m_uId = 0;
    const char* m_pName = "";
    u32 m_uFlagCount = 0;
    const char* const* m_ppFlagNames = nullptr;
};

// The networks of one scene: one ground quadtree per network id, with names and flag names.
class qCGpnSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCGpnSceneContext, 0x0FB6D509u)

public:
    static constexpr u32 kBodyId = 0x13A7A5C6u;
    static constexpr u32 kCollisionId = 0x13B9D34Cu;
    static constexpr i32 kStepPriority = 10000;

    // With the "Default" world (id 0).
    qCGpnSceneContext();
    ~qCGpnSceneContext() override;

    // Puts the rebalancing step on the scene's scaled steps.
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;

    // A new world partitioned by an instance of partitioningClass (the basic ground quadtree when
    // null or not a partitioning); the record refers to name and flagNames, which outlive it. A
    // repeated id adds a second world that lookups never reach.
    qIPartitioning* AddWorld(u32 id, const char* name, const qIMetaClass* partitioningClass, u32 flagCount,
                             const char* const* flagNames);
    qIPartitioning* AddWorld(u32 id, const char* name, u32 flagCount, const char* const* flagNames)
    {
        return AddWorld(id, name, nullptr, flagCount, flagNames);
    }
    // A layer of the point network is a world: its debug-draw flag "GPN - {name}" and its partitioning.
    qIPartitioning* AddGpnLayer(u32 id, const char* name, const qIMetaClass* partitioningClass, u32 flagCount,
                                const char* const* flagNames)
    {
        return AddWorld(id, name, partitioningClass, flagCount, flagNames);
    }
    // The "Body" world with its five flags.
    qIPartitioning* AddBodyWorld();
    // The "Collision" world, cells no smaller than minCellSize.
    void AddCollisionWorld(const qIMetaClass* partitioningClass, f32 minCellSize);
    // The first world with that id; null when none.
    qIPartitioning* GetPartitioning(u32 id) const;
    // The first record with that id; an empty record (no name, no flags) when none.
    const qSGpnWorldInfo& GetWorldInfo(u32 id) const;
    // 0 for an unknown id.
    u32 GetFlagCount(u32 id) const;
    // "" for an unknown id.
    const char* GetWorldName(u32 id) const;
    // Null for an unknown id or a world without flags.
    const char* const* GetFlagNames(u32 id) const;
    // "" for an unknown id or an index past the world's flags.
    const char* GetFlagName(u32 id, u32 index) const;
    // Every world covers the ground rectangle (x0, z0, x1, z1), heights -1 to 1.
    void SetBounds(const qCVec4& rect);
    const qCBox3& GetBounds() const { return m_oBounds; }
    // Records in order of addition.
    const qCTVector<qSGpnWorldInfo>& GetWorldInfos() const { return m_vInfos; }

private:
    struct World
    {
        u32 m_uId;
        qIPartitioning* m_pPartitioning;
        const qIMetaClass* m_pCreator;
    };
    void UpdateWorlds(const qSTime& time);

    qCCallScheduleStep m_oStep;
    // Ascending by the id read as signed.
    qCTVector<World> m_vWorlds;
    qCTVector<qSGpnWorldInfo> m_vInfos;
    qCBox3 m_oBounds{-1000.0f, -1.0f, -1000.0f, 1000.0f, 1.0f, 1000.0f};
};

// The scene's point networks; null without a context.
qCGpnSceneContext* FindGpnSceneContext(const qIGameScene* scene);
