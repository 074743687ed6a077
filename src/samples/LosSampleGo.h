// The line-of-sight sample's view: placed in a root level beside a watcher whose line-of-sight
// component sees past a wall, it points the game camera down at the watcher and, once the
// component has built its fan, logs where probes on the open side, in the wall's shadow and past
// the fan's square fall on screen.
#pragma once

#include "game_objects/GameObject.h"
#include "maths/Vector.h"

class qCLosSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCLosSampleGo, 0x42A7001Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // The wall in front of the watcher: across x from -kWallHalfWidth to +kWallHalfWidth at z kWallZ.
    static constexpr f32 kWallHalfWidth = 2.0f;
    static constexpr f32 kWallZ = 5.0f;
    // The half-size of the fan's square.
    static constexpr f32 kRadius = 8.0f;

    qCLosSampleGo() = default;

    // The watcher's position and its entity's name in the level.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // Logs once, at the first drawing after the watcher's fan was built.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCVec3 m_v3Watcher{0.0f, 0.0f, 0.0f};
    qCTString<qChar> m_sWatcher;

private:
    bool m_bLogged = false;
};
