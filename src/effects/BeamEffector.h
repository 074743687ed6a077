// Beam effectors and beam renderers with their settings classes: their reflected identities. The
// settings are what effect files store; the effectors and renderers are what a beam runs. Their
// behaviour and members come with the beam effects.
#pragma once

#include "effects/framework/RsRuntime.h"

class qI3dBeamEffectorSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dBeamEffectorSetting, 0x1245F349u)
};

class qI3dBeamEffector : public qIRsRuntime
{
    Q_META_CLASS(qI3dBeamEffector, 0x1245F35Au)
};

class qI3dBeamRendererSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dBeamRendererSetting, 0x124FB41Bu)
};

class qI3dBeamRenderer : public qIRsRuntime
{
    Q_META_CLASS(qI3dBeamRenderer, 0x124FB422u)
};

Q_RS_CLASS_PAIR(qC3dBeamEffectorColorRampSetting, qI3dBeamEffectorSetting, 0x124B494Cu,
                qC3dBeamEffectorColorRamp, qI3dBeamEffector, 0x124B4B6Bu)
Q_RS_CLASS_PAIR(qC3dBeamEffectorAlphaRampSetting, qI3dBeamEffectorSetting, 0x124B59E5u,
                qC3dBeamEffectorAlphaRamp, qI3dBeamEffector, 0x124B59E9u)
Q_RS_CLASS_PAIR(qC3dBeamEffectorSizeRampSetting, qI3dBeamEffectorSetting, 0x124B5BD9u,
                qC3dBeamEffectorSizeRamp, qI3dBeamEffector, 0x124B5BDDu)
Q_RS_CLASS_PAIR(qC3dBeamEffectorFadeSetting, qI3dBeamEffectorSetting, 0x124B8B9Du,
                qC3dBeamEffectorFade, qI3dBeamEffector, 0x124B8BA9u)
Q_RS_CLASS_PAIR(qC3dBeamEffectorRandomOffsetSetting, qI3dBeamEffectorSetting, 0x1251CFFCu,
                qC3dBeamEffectorRandomOffset, qI3dBeamEffector, 0x1251D00Cu)
Q_RS_CLASS_PAIR(qC3dBeamEffectorUvOffsetSetting, qI3dBeamEffectorSetting, 0x1251DE7Fu,
                qC3dBeamEffectorUvOffset, qI3dBeamEffector, 0x1251E1BCu)
Q_RS_CLASS_PAIR(qC3dBeamEffectorOscillationSetting, qI3dBeamEffectorSetting, 0x12536AC6u,
                qC3dBeamEffectorOscillation, qI3dBeamEffector, 0x12536ACAu)
Q_RS_CLASS_PAIR(qC3dMeshBeamRendererSetting, qI3dBeamRendererSetting, 0x124FB730u,
                qC3dMeshBeamRenderer, qI3dBeamRenderer, 0x124FB735u)
