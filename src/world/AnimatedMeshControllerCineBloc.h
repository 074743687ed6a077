// The animated mesh controller bloc: takes an animated mesh over for its span, places it on a
// start object, poses it from an animation at a speed and start time, and puts it back at the end.
// It lives with the meshes it drives, above the cinematics folder.
#pragma once

#include "game_framework/CineBloc.h"
#include "world/AnimatedMeshGo.h"

class qCAnimatedMeshGoControllerCineBloc : public qIDurationCineBloc, public qIAnimatedMeshListener
{
    Q_META_CLASS(qCAnimatedMeshGoControllerCineBloc, 0x019D4CEAu)

public:
    static constexpr u16 kVersionMinor = 4;

    qCAnimatedMeshGoControllerCineBloc() : qIDurationCineBloc(1.0f) {}
    qCAnimatedMeshGoControllerCineBloc(const qCAnimatedMeshGoControllerCineBloc&) = delete;
    qCAnimatedMeshGoControllerCineBloc& operator=(const qCAnimatedMeshGoControllerCineBloc&) = delete;
    // A mesh still controlled is let go.
    ~qCAnimatedMeshGoControllerCineBloc() override;

    bool Serialize(qISerializer& s) override;
    // The target's path, " : ", the animation's file name.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Activate() override;
    void Deactivate() override;
    void OnSceneChanged() override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
    // The path of the animation's first track over the span, placed on the mesh.
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& context, f32 localTime) override;
    // Samples of that path at the most: a tiny speed asks for more than a drawing needs.
    static constexpr u32 kMaxPathSamples = 4096;

    const qCResourceRef& UiGetAnimRef() const { return m_oAnimation; }
    // Releases the animation held, takes the new one and loads it unless it is empty.
    void UiSetAnimRef(const qCResourceRef& animation);
    qCAnimatedMeshGo* GetControlledMesh() const { return m_pMesh; }
    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCAnimatedMeshGo> m_pTarget{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pStartTransform{this, 3};
    bool m_bApplyStartRotation = false;
    bool m_bRestoreTransform = true;
    qCTResourceRef<qCAnimation> m_oAnimation;
    f32 m_fAnimSpeed = 1.0f;
    f32 m_fStartTime = 0.0f;
    bool m_bLoop = true;

private:
    void TakeControl(qCAnimatedMeshGo* mesh);
    void ReleaseControl();

    qCAnimatedMeshGo* m_pMesh = nullptr; // not owned
    qCVec3 m_v3SavedPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qSavedRotation;
};
