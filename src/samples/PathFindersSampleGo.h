// The path finders' debug view of the navigation sample: placed in a root level beside the
// navigation sample's objects, it points the game camera down at the first tiled mesh, turns the
// "Path finders" debug drawing on, and once the level's request test object holds a path logs the
// path's points and where they, and probes along the wall, fall on screen.
#pragma once

#include "game_objects/GameObject.h"
#include "maths/Vector.h"

class qCPathFindersSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCPathFindersSampleGo, 0x42A70019u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // The wall of the sample's first mesh, from its corner: across x = 8, from z = 0 to 12.
    static constexpr f32 kWallX = 8.0f;
    static constexpr f32 kWallEndZ = 12.0f;

    qCPathFindersSampleGo() = default;

    // The mesh's corner and the request test object's name in the level.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // Logs once, at the first drawing after the request test object found its path.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCVec3 m_v3Corner{0.0f, 0.0f, 0.0f};
    qCTString<qChar> m_sRequestTest;

private:
    bool m_bLogged = false;
};
