// The beam emitter interfaces and the three settings groups a beam effect holds, in the order
// emitters, effectors, renderers: their reflected identities. Their behaviour comes with the beam
// effects.
#pragma once

#include "effects/BeamEffector.h"
#include "effects/framework/RsSettingsGroup.h"

class qI3dBeamEmitterSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dBeamEmitterSetting, 0x124609AAu)
};

class qI3dBeamEmitter : public qIRsRuntime
{
    Q_META_CLASS(qI3dBeamEmitter, 0x12460A02u)
};

class qCBeamEmittersSettings : public qCTRsSettingsGroup<qI3dBeamEmitterSetting>
{
    Q_META_CLASS(qCBeamEmittersSettings, 0x1245EE4Eu)
};

class qCBeamModifiersSettings : public qCTRsSettingsGroup<qI3dBeamEffectorSetting>
{
    Q_META_CLASS(qCBeamModifiersSettings, 0x1245EE53u)
};

class qCBeamRenderersSettings : public qCTRsSettingsGroup<qI3dBeamRendererSetting>
{
    Q_META_CLASS(qCBeamRenderersSettings, 0x124FC437u)
};
