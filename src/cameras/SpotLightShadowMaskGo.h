// A spot light shadow mask: narrows one light's shadow frustum to an oriented box while a chosen
// camera is the scene's current one (or while level scripts keep it active). The light keeps a
// list of masks and projects its shadow from the most recently applied one.
#pragma once

#include "game_objects/BaseLightGo.h"
#include "game_objects/MatrixGo.h"
#include "meta/GoPtr.h"

class qCCameraGameObject;
class qCCameraSceneContext;
class qICameraInterfaceGo;

class qCSpotLightShadowMaskGo : public qCMatrixGo
{
    Q_META_CLASS(qCSpotLightShadowMaskGo, 0x019DA503u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // Light and mask closer than this on every axis: the mask is not applied.
    static constexpr f32 kSamePlace = 0.1f;

    qCSpotLightShadowMaskGo();
    ~qCSpotLightShadowMaskGo() override;

    // Matrix part, light pointer, activate-at-start, camera pointer, the three half sizes.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    void GetDebugBox(qCOBox3& out) const override;
    // Moves the box; an applied mask is applied again from there.
    void SetPosition(const qCVec3& position) override;

    void Sc_Activate();
    void Sc_Deactivate();

    // The cone half angle from the light to the box's farthest-off corner, at most pi/2 - 0.01;
    // pi/4 without a resolved light.
    f32 ComputeAngle() const;
    // Called by the camera manager when the scene's camera changes.
    void OnCameraChanged(qICameraInterfaceGo* camera);

    qCBaseLightGo* GetLight() const;
    bool IsActive() const { return m_bMaskActive; }
    bool IsApplied() const { return m_bApplied; }

    qCVec3 m_v3HalfSize{1.0f, 1.0f, 1.0f};
    qCTGoPtr<qCBaseLightGo> m_oLight;
    qCTGoPtr<qCCameraGameObject> m_oCamera;
    bool m_bActivateAtStart = false;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    bool IsAtLight(const qCVec3& light) const;
    void Apply();
    void Unapply();

    bool m_bMaskActive = false;
    bool m_bApplied = false;
    qCCameraSceneContext* m_pCameraManager = nullptr;
};
