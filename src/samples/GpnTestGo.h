// The point-network finder test: nodes scattered around the object at game start, in a quadtree of
// its own; every frame one query (around, in a cone or along a line) from the object's place and
// heading, drawn with the nodes it found.
#pragma once

#include "game_framework/navigation/Gpn.h"
#include "game_objects/PosRotGo.h"
#include "partitioning/BasicQuadTree2.h"

class qCGpnTestGo : public qCPosRotGo
{
    Q_META_CLASS(qCGpnTestGo, 212918515u)

public:
    enum ETest : i32
    {
        kAround = 0,
        kInCone = 1,
        kInLine = 2,
        kInOBox = 3,
        kGetClosest = 4,
    };

    qCGpnTestGo();
    ~qCGpnTestGo() override;

    bool Serialize(qISerializer& s) override;
    void OnGameStart() override;
    void OnGameStop() override;
    void GameUpdate(const qSTime& time) override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // "GpnAround" .. "GpnGetClosest"; the first also answers "(None)" for -1; null otherwise.
    static const char* GetTestName(i32 index);
    static const char* GetTestNameOrNone(i32 index);

    const qCTVector<qCGpn*>& GetFound() const { return m_vFound; }
    const qCTVector<qCGpn*>& GetNodes() const { return m_vNodes; }

    i32 m_iGpnTestId = kAround;
    f32 m_fGpnRadius = 0.5f;
    u32 m_uGpnCount = 5;
    f32 m_fGpnSpawnRadius = 10.0f;
    bool m_bIgnoreGpnRadius = false;
    f32 m_fAroundRadiusMin = 1.0f;
    f32 m_fAroundRadiusMax = 5.0f;
    f32 m_fConeAngle = 1.5707964f;
    f32 m_fLineLength = 10.0f;

private:
    void ReleaseNodes();
    qCVec3 GetForward() const;

    qCBasicQuadTree2 m_oQuadTree;
    qCTVector<qCGpn*> m_vNodes;
    qCTVector<qCGpn*> m_vFound;
};

// The quadtree every point-network test object starts with.
void SetUpTestQuadTree(qCBasicQuadTree2& tree);
// Runs query on tree, appending what it finds to out.
void RunTestQuery(qIGpnTraverser& query, qIPartitioning& tree, qCTVector<qCGpn*>& out);
// Puts a node at position with radius into tree; moving only when velocity is given.
void PlaceTestNode(qCGpn& node, qIPartitioning& tree, const qCVec3& position, f32 radius, const qCVec3* velocity);
