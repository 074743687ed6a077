// The three settings groups a trail effect holds, in the order emitters, effectors, renderers.
// Each draws its entries in list order for the editor.
#pragma once

#include "effects/framework/RsSettingsGroup.h"
#include "effects/trails/TrailEffectors.h"
#include "effects/trails/TrailEmitters.h"
#include "effects/trails/TrailRenderers.h"

class qCOBox3;

class qCTrailEmittersSettings : public qCTRsSettingsGroup<qI3dTrailEmitterSetting>
{
    Q_META_CLASS(qCTrailEmittersSettings, 0x114F6964u)

public:
    void DebugDraw(const qCMatrix4& m, qCImRenderer& renderer) const;
    // One emitter: its answer; several: the union of their answers, under the caller's matrix.
    void ComputeBounds(const qCMatrix4& m, qCOBox3& out) const;
};

class qCTrailModifiersSettings : public qCTRsSettingsGroup<qI3dTrailEffectorSetting>
{
    Q_META_CLASS(qCTrailModifiersSettings, 0x114F6968u)

public:
    void DebugDraw(const qCMatrix4& m, qCImRenderer& renderer) const;
};

class qCTrailRenderersSettings : public qCTRsSettingsGroup<qI3dTrailRendererSetting>
{
    Q_META_CLASS(qCTrailRenderersSettings, 0x13A8F132u)

public:
    void DebugDraw(const qCMatrix4& m, qCImRenderer& renderer, u32 options) const;
};
