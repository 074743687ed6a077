// A test object for the game pipeline's occlusion culling: while it is in a scene it owns an
// occlusion culler made by the main view's game pipeline. The test camera settings it stores are
// data only.
#pragma once

#include "game_objects/PosRotGo.h"
#include "render/Camera.h"

class qCTkRenderPipeline;
class qIRenderCuller;

class qCTkOccludersTestGo : public qCPosRotGo
{
    Q_META_CLASS(qCTkOccludersTestGo, 0x14D93F73u)

public:
    qCTkOccludersTestGo() = default;
    ~qCTkOccludersTestGo() override;

    // The position and rotation, near, far, field of view, resolution and the option.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;

    qIRenderCuller* GetCuller() const { return m_pCuller; }

    f32 m_fNear = 0.1f;
    f32 m_fFar = 5000.0f;
    f32 m_fFov = 1.2217305f;
    u32 m_auResolution[2] = {1920, 1080};
    bool m_bOption = false;
    qCCamera m_oCamera;

private:
    qCTkRenderPipeline* m_pPipeline = nullptr;
    qIRenderCuller* m_pCuller = nullptr; // owned
};
