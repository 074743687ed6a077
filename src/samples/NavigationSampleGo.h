// The navigation sample's mark: placed in a root level, it builds a navigation mesh of 2 x 2 tiles
// over a floor crossed by a wall when it enters the scene, searches a path from one side of the
// wall to the other, and draws the mesh and the path in the debug pass.
#pragma once

#include "game_objects/GameObject.h"
#include "maths/Vector.h"

#include <memory>

class qCNavigationSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCNavigationSampleGo, 0x42A70004u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // The floor covers the mesh's 16 m square from the origin; the wall stands across its middle
    // from the near edge and leaves 4 m open at the far one.
    static constexpr qCVec3 kFloorMin{-1.0f, -0.5f, -1.0f};
    static constexpr qCVec3 kFloorMax{17.0f, 0.0f, 17.0f};
    static constexpr qCVec3 kWallMin{7.5f, 0.0f, 0.0f};
    static constexpr qCVec3 kWallMax{8.5f, 3.0f, 12.0f};
    // The floor's flags: walkable by the hero (flag 0, blue by default).
    static constexpr u8 kFloorArea = 0x01;
    // The game camera looks down on the mesh from beyond its near edge.
    static constexpr qCVec3 kCameraEye{8.0f, 20.0f, -2.0f};
    static constexpr qCVec3 kCameraTarget{8.0f, 0.0f, 7.0f};
    static constexpr qCVec3 kPathFrom{4.0f, 0.0f, 4.0f};
    static constexpr qCVec3 kPathTo{12.0f, 0.0f, 4.0f};

    qCNavigationSampleGo();
    ~qCNavigationSampleGo() override;

    // Builds the mesh, logs its tiles and the path, and points the game camera at it.
    void OnEnterScene() override;
    void OnExitScene() override;
    // The mesh, then the path over it; the first drawing logs where the probes fall on screen.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

private:
    struct SState;
    std::unique_ptr<SState> m_pState;
    bool m_bProbesLogged = false;
};
