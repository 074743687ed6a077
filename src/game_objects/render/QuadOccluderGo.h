// A flat occluder placed in a level: a quad in the object's x/y plane that hides what lies behind
// it from the cameras (and, optionally, the shadow views) of the scene's pipelines.
#pragma once

#include "game_objects/MatrixGo.h"
#include "maths/Box.h"
#include "maths/Vector.h"
#include "render/pipeline/culling/OcclusionCuller.h"

class qCOcclusionSceneContext;

class qCQuadOccluderGo : public qCMatrixGo
{
    Q_META_CLASS(qCQuadOccluderGo, 0x0BE73868u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCQuadOccluderGo();
    // A linked occluder leaves its list.
    ~qCQuadOccluderGo() override;

    // Matrix part, half width, half height, Reverse, CameraCulling, ShadowCulling. Files of 1.2
    // and older hold ActiveInEdition before Reverse (never written again); Reverse came with 1.2,
    // the culling flags with 1.3.
    bool Serialize(qISerializer& s) override;

    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;

    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    void GetDebugBox(qCOBox3& out) const override;

    bool _UiGetActiveInEdition() const { return m_bActiveInEdition; }
    // Links at once (true) or unlinks (false) when the value changes.
    void _UiSetActiveInEdition(bool on);
    bool _UiGetReverse() const { return m_bReverse; }
    void _UiSetReverse(bool on);
    qCVec2 _UiGetSize() const { return m_v2Size; }
    void _UiSetSize(qCVec2 size);
    bool _UiGetCameraCulling() const { return m_bCameraCulling; }
    void _UiSetCameraCulling(bool on);
    bool _UiGetShadowCulling() const { return m_bShadowCulling; }
    void _UiSetShadowCulling(bool on);

    // The occluder record and world box from the current values and world matrix.
    void UpdateOccluder();
    const qSRenderOccluder& GetOccluder() const { return m_oOccluder; }
    const qCBox3& GetWorldBox() const { return m_oWorldBox; }
    bool IsLinked() const { return m_oOccluder.m_pList != nullptr; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void Link();
    void Unlink();

    // Half width, half height.
    qCVec2 m_v2Size{4.0f, 2.0f};
    qCBox3 m_oWorldBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bActiveInEdition = false;
    bool m_bReverse = false;
    bool m_bCameraCulling = true;
    bool m_bShadowCulling = true;
    qCOcclusionSceneContext* m_pContext = nullptr;
    qSRenderOccluder m_oOccluder;
};
