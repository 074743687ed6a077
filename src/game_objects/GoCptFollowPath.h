// A component that moves a point along a 3D polyline at a set speed every frame, looping or going
// back and forth. It keeps the point only: its owner (or anything reading it) decides what follows
// it.
#pragma once

#include "game_objects/GoComponent.h"
#include "maths/Line.h"

class qCGoCptFollowPath : public qCGoComponent
{
    Q_META_CLASS(qCGoCptFollowPath, 0x003BFE65u)

public:
    static constexpr f32 kMaxSpeed = 100.0f;

    // The path (0, 0, 0), (1, 0, 0), (0, 1, 0); loop and ping-pong on; 2 metres per second.
    qCGoCptFollowPath();

    // The component part, the path, ping-pong, speed, loop.
    bool Serialize(qISerializer& s) override;
    // The path's length is taken here; the walk starts over at the first point, forwards.
    void OnEnterScene() override;
    void OnExitScene() override;
    bool HasGameUpdate() const override { return true; }
    void GameUpdate(const qSTime& time) override;

    f32 GetSpeed() const { return m_fSpeed; }
    void SetSpeed(f32 speed) { m_fSpeed = speed; }
    bool GetLoop() const { return m_bLoop; }
    void SetLoop(bool loop) { m_bLoop = loop; }
    bool GetPingPong() const { return m_bPingPong; }
    void SetPingPong(bool pingPong) { m_bPingPong = pingPong; }

    const qCVec3& GetCurrentPoint() const { return m_v3Current; }
    f32 GetDistance() const { return m_fDistance; }
    i32 GetDirection() const { return m_iDirection; }
    f32 GetPathLength() const { return m_fPathLength; }
    // One step of elapsed seconds (the per-frame work, callable without a scene).
    void Advance(f32 elapsed);

    static void _RegisterMembers(qIMetaClass* meta);

    qCLine3d m_oPath;

private:
    bool m_bPingPong = true;
    bool m_bLoop = true;
    f32 m_fSpeed = 2.0f;
    qCVec3 m_v3Current;
    f32 m_fPathLength = 0.0f;
    f32 m_fDistance = 0.0f;
    i32 m_iDirection = 1;
};
