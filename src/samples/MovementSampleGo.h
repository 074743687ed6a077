// The movement sample's watches.
//
// The pad walk watch stands where the pad walker starts. Once the walker's node is a metre or
// more away, it logs once which way the walker went as the player sees it: along the output
// camera's screen right, left, up (away from the camera) or down.
//
// The followers watch: placed on the leader, it looks at the point-network nodes of one
// world around it each frame. Once the expected number of nodes (the leader and its followers)
// have all stayed at rest within the gathering radius for a second, it logs whether any two of
// them ever overlapped on the way.
#pragma once

#include "game_objects/PosRotGo.h"

#include <utility>
#include <vector>

class qCGpn;

class qCPadWalkSampleGo : public qCPosRotGo
{
    Q_META_CLASS(qCPadWalkSampleGo, 0x42A70008u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr f32 kWatchRadius = 6.0f;

    qCPadWalkSampleGo();

    // Game-object data, the world, the distance.
    bool Serialize(qISerializer& s) override;
    void OnGameStart() override;
    void GameUpdate(const qSTime& time) override;

    bool HasReported() const { return m_bReported; }
    // "right", "left", "up" or "down" of the screen, for a horizontal move seen by camera axes.
    static const char* ScreenDirection(const qCVec3& move, const qCVec3& cameraForward, const qCVec3& cameraRightAxis);

    static void _RegisterMembers(qIMetaClass* meta);

    u32 m_uGpnWorld = 0;
    f32 m_fMoveDistance = 1.0f;

private:
    bool m_bReported = false;
};

class qCFollowersSampleGo : public qCPosRotGo
{
    Q_META_CLASS(qCFollowersSampleGo, 0x42A70007u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // Nodes farther than this are not looked at.
    static constexpr f32 kWatchRadius = 12.0f;
    // How long the group must stay gathered and at rest, in scene time.
    static constexpr f32 kGatheredTime = 1.0f;
    // Slower than this a node is at rest, metres a second.
    static constexpr f32 kStillSpeed = 0.05f;

    qCFollowersSampleGo();

    // Game-object data, the world, the node count, the gathering radius.
    bool Serialize(qISerializer& s) override;
    void OnGameStart() override;
    void GameUpdate(const qSTime& time) override;

    bool HasReported() const { return m_bReported; }
    bool HasSeenOverlap() const { return m_bOverlapSeen; }

    static void _RegisterMembers(qIMetaClass* meta);

    u32 m_uGpnWorld = 0;
    u32 m_uNodeCount = 4;
    f32 m_fGatherRadius = 3.0f;

private:
    std::vector<std::pair<const qCGpn*, qCVec3>> m_vLastPositions;
    f32 m_fGatheredFor = 0.0f;
    bool m_bReported = false;
    bool m_bOverlapSeen = false;
};
