// Beam effectors, which shade, fade and displace a beam effect's beams after its emitters have
// rebuilt them.
#pragma once

#include "effects/Beam.h"
#include "effects/framework/RsRuntime.h"
#include "maths/ControlPoint.h"
#include "maths/Ramp.h"
#include "meta/EnumMetaClass.h"

class qCImRenderer;
class qI3dGraphNode;
struct qSTime;

class qI3dBeamEffectorSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dBeamEffectorSetting, 0x1245F349u)

public:
    // The active flag alone (concrete settings write it first).
    bool Serialize(qISerializer& s) override;

    bool m_bActive = true;
};

// The state shared by every beam effector of effects without a seed (starts at 1).
u32& GetSharedBeamEffectorRandomState();

class qI3dBeamEffector : public qIRsRuntime
{
    Q_META_CLASS(qI3dBeamEffector, 0x1245F35Au)

public:
    virtual void Start() { m_bStopRequested = false; }
    virtual void Update(const qSBeamUpdateContext& context, const qSTime& time) = 0;
    // Shapes of the effector at the effect's start transform; node is the graphic object's.
    virtual void DebugDraw(qCImRenderer&, u32 /*options*/, const qI3dGraphNode*, const qCMatrix4& /*start*/) {}
    virtual void RequestStop() { m_bStopRequested = true; }
    // Effectors that need time to end (the fade) answer true only once done.
    virtual bool IsFinished() const { return m_bStopRequested; }
    // Null selects the state shared by every beam effector.
    void SetRandomState(u32* state);
    bool IsActive() const;

    bool m_bStopRequested = false;
    u32* m_pRandomState = &GetSharedBeamEffectorRandomState();
};

class qC3dBeamEffectorAlphaRampSetting : public qI3dBeamEffectorSetting
{
    Q_META_CLASS(qC3dBeamEffectorAlphaRampSetting, 0x124B59E5u)

public:
    qC3dBeamEffectorAlphaRampSetting() { m_oAlpha.ResetToOne(); }
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCControlPointCurve m_oAlpha;
};

class qC3dBeamEffectorAlphaRamp : public qI3dBeamEffector
{
    Q_META_CLASS(qC3dBeamEffectorAlphaRamp, 0x124B59E9u)

public:
    void Update(const qSBeamUpdateContext& context, const qSTime& time) override;
};

class qC3dBeamEffectorColorRampSetting : public qI3dBeamEffectorSetting
{
    Q_META_CLASS(qC3dBeamEffectorColorRampSetting, 0x124B494Cu)

public:
    qC3dBeamEffectorColorRampSetting();
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCColorRamp m_oColor;
};

class qC3dBeamEffectorColorRamp : public qI3dBeamEffector
{
    Q_META_CLASS(qC3dBeamEffectorColorRamp, 0x124B4B6Bu)

public:
    void Update(const qSBeamUpdateContext& context, const qSTime& time) override;
};

class qC3dBeamEffectorSizeRampSetting : public qI3dBeamEffectorSetting
{
    Q_META_CLASS(qC3dBeamEffectorSizeRampSetting, 0x124B5BD9u)

public:
    qC3dBeamEffectorSizeRampSetting() { m_oSize.ResetToOne(); }
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCControlPointCurve m_oSize;
};

class qC3dBeamEffectorSizeRamp : public qI3dBeamEffector
{
    Q_META_CLASS(qC3dBeamEffectorSizeRamp, 0x124B5BDDu)

public:
    void Update(const qSBeamUpdateContext& context, const qSTime& time) override;
};

enum class qSBeamEffectorFadeType : u32
{
    Appear = 0, // the whole beam's alpha is scaled
    Slide = 1,  // a visibility front runs along the beam
};
Q_META_ENUM(qSBeamEffectorFadeType, 0x124BADD2u)

class qC3dBeamEffectorFadeSetting : public qI3dBeamEffectorSetting
{
    Q_META_CLASS(qC3dBeamEffectorFadeSetting, 0x124B8B9Du)

public:
    // Refuses a fade type of 2 or more.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    f32 m_fFadeInTime = 0.0f;
    f32 m_fFadeOutTime = 0.0f;
    qSBeamEffectorFadeType m_eType = qSBeamEffectorFadeType::Appear;
};

class qC3dBeamEffectorFade : public qI3dBeamEffector
{
    Q_META_CLASS(qC3dBeamEffectorFade, 0x124B8BA9u)

public:
    void Start() override;
    void Update(const qSBeamUpdateContext& context, const qSTime& time) override;
    void RequestStop() override;
    bool IsFinished() const override { return m_bStopRequested && !m_bFadingOut; }

    f32 m_fFadeInElapsed = 0.0f;
    f32 m_fFadeOutElapsed = 0.0f;
    f32 m_fFadeInRate = 0.0f;
    f32 m_fFadeOutRate = 0.0f;
    f32 m_fAlphaFactor = 0.0f;
    bool m_bFadingIn = false;
    bool m_bFadingOut = false;
};

// Multiplies the alphas of beam by behind before the front (elapsed / duration of the beam's
// length) and by ahead from it on, smoothing the front over the segment it falls in. A zero
// duration puts the front at the end; a zero-length boundary segment takes no smoothing.
void SlideBeamAlpha(qSBeam& beam, f32 elapsed, f32 duration, f32 behind, f32 ahead);

class qC3dBeamEffectorOscillationSetting : public qI3dBeamEffectorSetting
{
    Q_META_CLASS(qC3dBeamEffectorOscillationSetting, 0x12536AC6u)

public:
    qC3dBeamEffectorOscillationSetting();
    // Refuses an axis above 2.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCControlPointCurve m_oOffset;
    f32 m_fPeriod = 1.0f;
    u32 m_uAxis = 0; // 0 X, 1 Y, 2 Z
    // False applies to the end handle.
    bool m_bApplyToStart = true;
};

class qC3dBeamEffectorOscillation : public qI3dBeamEffector
{
    Q_META_CLASS(qC3dBeamEffectorOscillation, 0x12536ACAu)

public:
    void Start() override;
    void Update(const qSBeamUpdateContext& context, const qSTime& time) override;

    f32 m_fPhaseTime = 0.0f;
};

class qC3dBeamEffectorRandomOffsetSetting : public qI3dBeamEffectorSetting
{
    Q_META_CLASS(qC3dBeamEffectorRandomOffsetSetting, 0x1251CFFCu)

public:
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCVec3 m_v3StartRange{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3EndRange{0.0f, 0.0f, 0.0f};
    // Seconds between draws: x the minimum, y the maximum.
    qCVec2 m_v2Interval{0.0f, 0.0f};
};

class qC3dBeamEffectorRandomOffset : public qI3dBeamEffector
{
    Q_META_CLASS(qC3dBeamEffectorRandomOffset, 0x1251D00Cu)

public:
    void Start() override;
    void Update(const qSBeamUpdateContext& context, const qSTime& time) override;

    f32 m_fTimeToDraw = 0.0f;
    qCVec3 m_v3StartOffset{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3EndOffset{0.0f, 0.0f, 0.0f};
};

class qC3dBeamEffectorUvOffsetSetting : public qI3dBeamEffectorSetting
{
    Q_META_CLASS(qC3dBeamEffectorUvOffsetSetting, 0x1251DE7Fu)

public:
    qC3dBeamEffectorUvOffsetSetting()
    {
        m_oU.ResetToZero();
        m_oV.ResetToZero();
    }
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCControlPointCurve m_oU;
    qCControlPointCurve m_oV;
};

class qC3dBeamEffectorUvOffset : public qI3dBeamEffector
{
    Q_META_CLASS(qC3dBeamEffectorUvOffset, 0x1251E1BCu)

public:
    void Update(const qSBeamUpdateContext& context, const qSTime& time) override;
};
