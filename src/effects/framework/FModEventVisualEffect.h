// The audio-event kind of visual effect: the entry holds a data-driven event (loaded as long as
// the entry lives) and a follow flag; its runtime starts one instance at the node it is attached
// to when played, follows the node when asked, and stops the instance when stopped or detached.
#pragma once

#include "audio_video/fmod/DrivenEvent.h"
#include "effects/framework/VisualEffect.h"

class qCFModEventVisualEffectSetting : public qIVisualEffectSetting
{
    Q_META_CLASS(qCFModEventVisualEffectSetting, 0x0D1AC5E4u)

public:
    static constexpr u16 kVersionMinor = 1;

    qCFModEventVisualEffectSetting();
    ~qCFModEventVisualEffectSetting() override;

    // The entry, the event (a loaded event is read again and loaded), then (1.1) the follow flag.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    // The event's distance spheres at the transform's place.
    void DebugDraw(const qCMatrix4& transform, qCImRenderer& renderer, const qSGoDebugDrawParams& params) override;
    // The transform, and a box of half size the event's maximum distance round its centre.
    void ComputeBounds(const qCMatrix4& transform, qCOBox3& out) const override;
    // A warning naming object when the event does not resolve.
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCFModDataDrivenEvent m_oEvent;
    bool m_bUpdate3d = false;
};

class qCFModEventVisualEffect : public qIVisualEffect
{
    Q_META_CLASS(qCFModEventVisualEffect, 0x0D1AC5E3u)

public:
    qCFModEventVisualEffect() = default;
    qCFModEventVisualEffect(const qCFModEventVisualEffect&) = delete;
    qCFModEventVisualEffect& operator=(const qCFModEventVisualEffect&) = delete;

    void Attach(qI3dGraphNode* node) override { m_pNode = node; }
    // The instance stops at once and is released.
    void Detach() override;
    // One instance at the node (a second replaces the first); the follow flag is taken now.
    void Start(const qSTime& time) override;
    void Stop(bool immediate) override;
    // The held 3D instance's distance spheres, with the caller's draw parameters.
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& params) override;
    // Follows the node when the flag taken at the start says so.
    void SetTransform(const qCMatrix4& transform) override;
    bool Traverse(qIRsRuntimeTraverser&) override { return false; }

    const qCFModEventXdInstance& GetInstance() const { return m_oInstance; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCVec3 NodePosition() const;

    qI3dGraphNode* m_pNode = nullptr;
    qCFModEventXdInstance m_oInstance;
    bool m_bUpdate3d = false;
};
