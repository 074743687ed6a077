// The sound kind of visual effect: a composite effect's entry that plays a sound description,
// at the effect's node or without position (2D). It is never alive: a composite effect made only
// of sounds ends with its timeline.
#pragma once

#include "audio_video/audio/SoundDesc.h"
#include "effects/framework/VisualEffect.h"

class qCVisualEffectSoundSetting : public qIVisualEffectSetting
{
    Q_META_CLASS(qCVisualEffectSoundSetting, 0x0C26E5F3u)

public:
    // The name, then the description; reading loads the description's sound.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    void DebugDraw(const qCMatrix4&, qCImRenderer&, const qSGoDebugDrawParams&) override {}
    void ComputeBounds(const qCMatrix4&, qCOBox3&) const override {}

    qCSoundDesc m_oSoundDesc;

    static void _RegisterMembers(qIMetaClass* meta);
};

class qCVisualEffectSound : public qIVisualEffect
{
    Q_META_CLASS(qCVisualEffectSound, 0x0C26E5F0u)

public:
    qCVisualEffectSound() = default;
    // The sound instance cannot be shared.
    qCVisualEffectSound(const qCVisualEffectSound&) = delete;
    // A playing channel stops with the effect; the sound is released.
    ~qCVisualEffectSound() override;

    void Attach(qI3dGraphNode* node) override { m_pNode = node; }
    // With a node: the sound stops and the node is forgotten.
    void Detach() override;
    // Needs node and scene; 2D plays without position, 3D at the node's world position now, both
    // at the scene's time.
    void Start(const qSTime& time) override;
    // Cuts the sound at once, whatever the flag.
    void Stop(bool immediate) override;
    // Spheres of the minimum and maximum distances around the sound.
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& params) override;
    void SetScene(qIGameScene* scene) override { m_pScene = scene; }
    // Ends every walk here.
    bool Traverse(qIRsRuntimeTraverser&) override { return false; }

    const qSSound3dInstance& GetSoundInstance() const { return m_oSound; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qIGameScene* m_pScene = nullptr;
    qI3dGraphNode* m_pNode = nullptr;
    qSSound3dInstance m_oSound;
};
