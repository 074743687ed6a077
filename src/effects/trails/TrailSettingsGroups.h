// The element interfaces of trail effects and the three settings groups a trail effect holds, in
// the order emitters, effectors, renderers: their reflected identities. Their behaviour comes with
// the trail effects.
#pragma once

#include "effects/framework/RsSettingsGroup.h"
#include "effects/trails/TrailRenderers.h"

class qI3dTrailEmitterSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dTrailEmitterSetting, 0x114F6947u)
};

class qI3dTrailEmitter : public qIRsRuntime
{
    Q_META_CLASS(qI3dTrailEmitter, 0x114F694Cu)
};

class qI3dTrailEffectorSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dTrailEffectorSetting, 0x114F691Bu)
};

class qI3dTrailEffector : public qIRsRuntime
{
    Q_META_CLASS(qI3dTrailEffector, 0x114F6920u)
};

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
