// Beam effectors and beam renderers with their settings classes: their reflected identities. The
// settings are what effect files store; the effectors and renderers are what a beam runs. Their
// behaviour and members come with the beam effects.
#pragma once

#include "meta/Serializable.h"

class qI3dBeamEffectorSetting : public qISerializable
{
    Q_META_CLASS(qI3dBeamEffectorSetting, 0x1245F349u)
};

class qI3dBeamEffector
{
    Q_META_CLASS(qI3dBeamEffector, 0x1245F35Au)

public:
    virtual ~qI3dBeamEffector() = default;
};

class qI3dBeamRendererSetting : public qISerializable
{
    Q_META_CLASS(qI3dBeamRendererSetting, 0x124FB41Bu)
};

class qI3dBeamRenderer
{
    Q_META_CLASS(qI3dBeamRenderer, 0x124FB422u)

public:
    virtual ~qI3dBeamRenderer() = default;
};

#define Q_BEAM_CLASS(X, Base, typeId)                                                                            \
    class X : public Base                                                                                        \
    {                                                                                                            \
        Q_META_CLASS(X, typeId)                                                                                  \
    };

Q_BEAM_CLASS(qC3dBeamEffectorColorRampSetting, qI3dBeamEffectorSetting, 0x124B494Cu)
Q_BEAM_CLASS(qC3dBeamEffectorColorRamp, qI3dBeamEffector, 0x124B4B6Bu)
Q_BEAM_CLASS(qC3dBeamEffectorAlphaRampSetting, qI3dBeamEffectorSetting, 0x124B59E5u)
Q_BEAM_CLASS(qC3dBeamEffectorAlphaRamp, qI3dBeamEffector, 0x124B59E9u)
Q_BEAM_CLASS(qC3dBeamEffectorSizeRampSetting, qI3dBeamEffectorSetting, 0x124B5BD9u)
Q_BEAM_CLASS(qC3dBeamEffectorSizeRamp, qI3dBeamEffector, 0x124B5BDDu)
Q_BEAM_CLASS(qC3dBeamEffectorFadeSetting, qI3dBeamEffectorSetting, 0x124B8B9Du)
Q_BEAM_CLASS(qC3dBeamEffectorFade, qI3dBeamEffector, 0x124B8BA9u)
Q_BEAM_CLASS(qC3dBeamEffectorRandomOffsetSetting, qI3dBeamEffectorSetting, 0x1251CFFCu)
Q_BEAM_CLASS(qC3dBeamEffectorRandomOffset, qI3dBeamEffector, 0x1251D00Cu)
Q_BEAM_CLASS(qC3dBeamEffectorUvOffsetSetting, qI3dBeamEffectorSetting, 0x1251DE7Fu)
Q_BEAM_CLASS(qC3dBeamEffectorUvOffset, qI3dBeamEffector, 0x1251E1BCu)
Q_BEAM_CLASS(qC3dBeamEffectorOscillationSetting, qI3dBeamEffectorSetting, 0x12536AC6u)
Q_BEAM_CLASS(qC3dBeamEffectorOscillation, qI3dBeamEffector, 0x12536ACAu)
Q_BEAM_CLASS(qC3dMeshBeamRendererSetting, qI3dBeamRendererSetting, 0x124FB730u)
Q_BEAM_CLASS(qC3dMeshBeamRenderer, qI3dBeamRenderer, 0x124FB735u)

#undef Q_BEAM_CLASS
