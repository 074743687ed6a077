// The three settings groups a trail effect holds, in the order emitters, effectors, renderers.
#pragma once

#include "effects/framework/RsSettingsGroup.h"
#include "effects/trails/TrailEffectors.h"
#include "effects/trails/TrailEmitters.h"
#include "effects/trails/TrailRenderers.h"

class qCTrailEmittersSettings : public qCTRsSettingsGroup<qI3dTrailEmitterSetting>
{
    Q_META_CLASS(qCTrailEmittersSettings, 0x114F6964u)
};

class qCTrailModifiersSettings : public qCTRsSettingsGroup<qI3dTrailEffectorSetting>
{
    Q_META_CLASS(qCTrailModifiersSettings, 0x114F6968u)
};

class qCTrailRenderersSettings : public qCTRsSettingsGroup<qI3dTrailRendererSetting>
{
    Q_META_CLASS(qCTrailRenderersSettings, 0x13A8F132u)
};
