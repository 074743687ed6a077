// The trail and beam kinds of visual effect: their reflected identities. Settings store only the
// entry's name so far; what the kinds play comes with the trail and beam effects.
#pragma once

#include "effects/framework/VisualEffect.h"

class qCVisualEffectTrail : public qIVisualEffect
{
    Q_META_CLASS(qCVisualEffectTrail, 0x114F6988u)
};

class qCVisualEffectBeam : public qIVisualEffect
{
    Q_META_CLASS(qCVisualEffectBeam, 0x124634FAu)
};

// A settings class that draws nothing of its own and makes runtimes of class R.
template <class R>
class qCTDrawlessVisualEffectSetting : public qIVisualEffectSetting
{
public:
    qIMetaClass* GetRuntimeMetaClass() const override { return R::GetStaticMetaClass(); }
    void DebugDraw(const qCMatrix4&, qCImRenderer&, u32) override {}
    void ComputeBounds(const qCMatrix4&, qCOBox3&) const override {}
};

class qCVisualEffectTrailSetting : public qCTDrawlessVisualEffectSetting<qCVisualEffectTrail>
{
    Q_META_CLASS(qCVisualEffectTrailSetting, 0x114F698Cu)
};

class qCVisualEffectBeamSetting : public qCTDrawlessVisualEffectSetting<qCVisualEffectBeam>
{
    Q_META_CLASS(qCVisualEffectBeamSetting, 0x1246353Cu)
};
