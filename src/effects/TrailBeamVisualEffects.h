// The trail and beam kinds of visual effect: a composite effect's entry that holds a whole trail
// or beam effect description and plays it through the visual-effect operations.
#pragma once

#include "effects/beams/BeamEffect.h"
#include "effects/framework/VisualEffect.h"
#include "effects/trails/TrailEffect.h"
#include "kernel/serialize/Serializer.h"

// A settings class embedding the effect description E and making runtimes of class R.
template <class E, class R>
class qCTEffectVisualEffectSetting : public qIVisualEffectSetting
{
public:
    static constexpr u32 kEffectSettingMemberId = 0x114F6F62u;

    // The name, then the embedded effect description.
    bool Serialize(qISerializer& s) override
    {
        return qIVisualEffectSetting::Serialize(s) && s.SerializeObject(m_oEffectSetting, nullptr);
    }
    qIMetaClass* GetRuntimeMetaClass() const override { return R::GetStaticMetaClass(); }
    void DebugDraw(const qCMatrix4&, qCImRenderer&, const qSGoDebugDrawParams&) override {}
    void ComputeBounds(const qCMatrix4&, qCOBox3&) const override {}

    E m_oEffectSetting;
};

// A visual effect handing every operation to its embedded effect E (settings S).
template <class E, class S>
class qCTEffectVisualEffect : public qIVisualEffect
{
public:
    qCTEffectVisualEffect() = default;
    qCTEffectVisualEffect(const qCTEffectVisualEffect&) = delete;

    void Attach(qI3dGraphNode* node) override { m_oEffect.Attach(node); }
    void Detach() override { m_oEffect.Detach(); }
    // The time is not used.
    void Start(const qSTime&) override { m_oEffect.Start(); }
    void SetPaused(bool paused) override { m_oEffect.SetPaused(paused); }
    void Stop(bool immediate) override { m_oEffect.Stop(immediate); }
    void SetScene(qIGameScene* scene) override { m_oEffect.SetScene(scene); }
    // This effect, then the effect's effectors and emitters (renderers are not visited).
    bool Traverse(qIRsRuntimeTraverser& traverser) override
    {
        return traverser.Visit(this) && m_oEffect.Traverse(traverser);
    }
    // From the start until the effect left its update step.
    bool IsAlive() const override { return m_oEffect.IsPlaying(); }

    E& GetEffect() { return m_oEffect; }

protected:
    // The effect follows the embedded description; its pools are then synchronised (effectors,
    // emitters, renderers), which only re-binds when the effect just filled them itself.
    void _ApplySettings(qIRsSettings* settings) override
    {
        auto& embedded = static_cast<S*>(settings)->m_oEffectSetting;
        m_oEffect.SetSettings(&embedded);
        embedded.m_oEffectors.SyncRuntimePool(m_oEffect.m_oEffectorPool);
        embedded.m_oEmitters.SyncRuntimePool(m_oEffect.m_oEmitterPool);
        embedded.m_oRenderers.SyncRuntimePool(m_oEffect.m_oRendererPool);
    }
    void _ReleaseSettings() override { m_oEffect.SetSettings(nullptr); }

    E m_oEffect;
};

class qCVisualEffectTrailSetting;
class qCVisualEffectBeamSetting;

class qCVisualEffectTrail : public qCTEffectVisualEffect<qC3dTrailEffect, qCVisualEffectTrailSetting>
{
    Q_META_CLASS(qCVisualEffectTrail, 0x114F6988u)

public:
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& params) override
    {
        m_oEffect.DebugDraw(renderer, EffectDebugOptions(params));
    }
};

class qCVisualEffectBeam : public qCTEffectVisualEffect<qC3dBeamEffect, qCVisualEffectBeamSetting>
{
    Q_META_CLASS(qCVisualEffectBeam, 0x124634FAu)

public:
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& params) override
    {
        m_oEffect.DebugDraw(renderer, EffectDebugOptions(params));
    }
    void SetTransform(const qCMatrix4& transform) override { m_oEffect.SetTransform(transform); }
};

class qCVisualEffectTrailSetting : public qCTEffectVisualEffectSetting<qC3dTrailEffectSetting, qCVisualEffectTrail>
{
    Q_META_CLASS(qCVisualEffectTrailSetting, 0x114F698Cu)

public:
    static void _RegisterMembers(qIMetaClass* meta);
    // The embedded trail description draws and bounds itself.
    void DebugDraw(const qCMatrix4& m, qCImRenderer& renderer, const qSGoDebugDrawParams& params) override
    {
        m_oEffectSetting.DebugDraw(m, renderer, EffectDebugOptions(params));
    }
    void ComputeBounds(const qCMatrix4& m, qCOBox3& out) const override { m_oEffectSetting.ComputeBounds(m, out); }
};

class qCVisualEffectBeamSetting : public qCTEffectVisualEffectSetting<qC3dBeamEffectSetting, qCVisualEffectBeam>
{
    Q_META_CLASS(qCVisualEffectBeamSetting, 0x1246353Cu)

public:
    static void _RegisterMembers(qIMetaClass* meta);
};
