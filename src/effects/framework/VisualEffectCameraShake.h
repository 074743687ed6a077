// The camera-shake kind of visual effect: while the entry plays, a noise modifier under the root
// modifier of the scene's camera context shakes the view; a stop lets it fade out (or ends it at
// once). It is never alive: the composite effect ends with its timeline.
#pragma once

#include "cameras/CameraModifier.h"
#include "effects/framework/VisualEffect.h"

class qCCameraSceneContext;

class qCVisualEffectCameraShakeSetting : public qIVisualEffectSetting
{
    Q_META_CLASS(qCVisualEffectCameraShakeSetting, 0x1079E1B8u)

public:
    // The name, then the twelve noise parameters; the modifier part keeps its defaults.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    void DebugDraw(const qCMatrix4&, qCImRenderer&, const qSGoDebugDrawParams&) override {}
    void ComputeBounds(const qCMatrix4&, qCOBox3&) const override {}

    qCNoiseCameraModifier m_oNoise;

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCVisualEffectCameraShake : public qIVisualEffect
{
    Q_META_CLASS(qCVisualEffectCameraShake, 0x1079DFC1u)

public:
    qCVisualEffectCameraShake() = default;
    qCVisualEffectCameraShake(const qCVisualEffectCameraShake&) = default;
    // Takes the modifier out of the camera context it joined.
    ~qCVisualEffectCameraShake() override;

    void Attach(qI3dGraphNode* node) override { m_pNode = node; }
    // A running shake keeps running.
    void Detach() override { m_pNode = nullptr; }
    // Needs node and scene: copies the settings' shake at full weight and joins the camera
    // context's root modifier once.
    void Start(const qSTime& time) override;
    // Fades out over the fade-out duration; immediate (or no duration): ends at once.
    void Stop(bool immediate) override;
    void SetScene(qIGameScene* scene) override { m_pScene = scene; }
    // Ends every walk here.
    bool Traverse(qIRsRuntimeTraverser&) override { return false; }

    const qCNoiseCameraModifier& GetModifier() const { return m_oModifier; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qIGameScene* m_pScene = nullptr;
    qI3dGraphNode* m_pNode = nullptr;
    qCCameraSceneContext* m_pCameraContext = nullptr;
    qCNoiseCameraModifier m_oModifier;
};
