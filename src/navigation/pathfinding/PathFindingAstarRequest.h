// A* requests and their profiles: a profile is a named set of search rules listed by an A* world,
// holding its requests; a request finds its end nodes through the world and waits for the world's
// search to give it a path or a failure.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"

class qCImRenderer;
class qCPathFindingAstarNode;
class qCPathFindingAstarRequest;
class qIPathFindingAstarWorld;

using qFnAstarNodeDistance = f32 (*)(const qCPathFindingAstarNode& a, const qCPathFindingAstarNode& b);

// The 3-D distance between the two nodes' positions.
f32 qAstarEuclideanDistance(const qCPathFindingAstarNode& a, const qCPathFindingAstarNode& b);

// What a request stores beside its list links.
class qCPathFindingAstarRequestValues
{
public:
    enum EState : u32
    {
        State_Idle = 0,
        State_Waiting = 1, // end nodes set, a search expected
        State_Found = 2,
        State_Failed = 3,
    };

    u32 m_uState = State_Idle;
    f32 m_fPathLength = -1.0f; // -1 while no path is known
    qCTVector<qCPathFindingAstarNode*> m_vpPath; // start node to end node
    u64 m_uSearchWord = 0; // for the search; setting a path clears it
};

class qIPathFindingAstarProfile : public qCTNodeListNode<qIPathFindingAstarProfile>
{
    Q_META_CLASS(qIPathFindingAstarProfile, 0x015FA338u)

public:
    using RequestList = qCTNodeList<qCPathFindingAstarRequest>;

    qIPathFindingAstarProfile() = default;
    // The texts and the two functions; no requests, no world.
    qIPathFindingAstarProfile(const qIPathFindingAstarProfile& other);
    qIPathFindingAstarProfile& operator=(const qIPathFindingAstarProfile&) = delete;
    // Requests still listed are let go (unbound), never left pointing at a dead profile.
    virtual ~qIPathFindingAstarProfile();

    virtual void OnRequestStarted(qCPathFindingAstarRequest& request) { (void)request; }
    virtual void OnRequestStopped(qCPathFindingAstarRequest& request) { (void)request; }

    // At the head of the list, bound to this profile.
    void AddRequest(qCPathFindingAstarRequest& request);
    // Out of the list, unbound (not cancelled, no hook).
    void RemoveRequest(qCPathFindingAstarRequest& request);

    RequestList& GetRequests() { return m_lRequests; }
    const RequestList& GetRequests() const { return m_lRequests; }
    qIPathFindingAstarWorld* GetWorld() const { return m_pWorld; }
    void _SetWorld(qIPathFindingAstarWorld* world) { m_pWorld = world; }

    qCTString<qChar> m_sName;
    qCTString<qChar> m_sSecondText;
    qFnAstarNodeDistance m_pfnFirstDistance = &qAstarEuclideanDistance;
    qFnAstarNodeDistance m_pfnSecondDistance = &qAstarEuclideanDistance;

private:
    RequestList m_lRequests;
    qIPathFindingAstarWorld* m_pWorld = nullptr;
};

class qCPathFindingAstarRequest : public qCPathFindingAstarRequestValues,
                                  public qCTNodeListNode<qCPathFindingAstarRequest>
{
public:
    qCPathFindingAstarRequest() = default;
    // At the head of profile's list.
    explicit qCPathFindingAstarRequest(qIPathFindingAstarProfile& profile);
    // State, path, word, profile, nodes and colour; in no list.
    qCPathFindingAstarRequest(const qCPathFindingAstarRequest& other);
    qCPathFindingAstarRequest& operator=(const qCPathFindingAstarRequest&) = delete;
    // Leaves its profile's list when still in it (no hook).
    virtual ~qCPathFindingAstarRequest() = default;

    // The world's nearest nodes to both points within limit, then Start; failed (3) when either is
    // missing, or without a profile or world.
    void SetEndpoints(const qCVec3& start, const qCVec3& end, f32 limit);
    void Start(qCPathFindingAstarNode* start, qCPathFindingAstarNode* end);
    void Cancel();
    // Takes the buffer over (path left empty); clears the search word.
    void SetPath(qCTVector<qCPathFindingAstarNode*>& path);
    qIPathFindingAstarWorld* GetWorld() const;
    bool IsBound() const { return m_pProfile != nullptr; }
    // Found requests only: a line between consecutive nodes, one unit up.
    void DebugDraw(qCImRenderer& renderer) const;

    qIPathFindingAstarProfile* GetProfile() const { return m_pProfile; }
    void _SetProfile(qIPathFindingAstarProfile* profile) { m_pProfile = profile; }
    qCPathFindingAstarNode* GetStartNode() const { return m_pStartNode; }
    qCPathFindingAstarNode* GetEndNode() const { return m_pEndNode; }

    qCColor m_oColour{0.0f, 1.0f, 0.0f, 1.0f};

private:
    qIPathFindingAstarProfile* m_pProfile = nullptr;
    qCPathFindingAstarNode* m_pStartNode = nullptr;
    qCPathFindingAstarNode* m_pEndNode = nullptr;
};
