// Trail effectors that set what the renderers draw: colour, alpha factor, size and UV offset of
// points, and the fade of whole trails. Most also stamp the head of every new trail so that the
// first points are right from the start. The spline-draw class only loads old data.
#pragma once

#include "effects/trails/TrailMotionEffectors.h"
#include "maths/Ramp.h"

// Each settings class in this header goes with the runtime class that follows it;
// TrailElements.cpp registers both, so a new pair needs an entry there too.
class qC3dTrailEffectorColorConstantSettings : public qI3dTrailEffectorSetting
{
    // The id must be the same one that TrailElements.h gives for this class.
    Q_META_CLASS(qC3dTrailEffectorColorConstantSettings, 0x114F6901u)

public:
    // Replaces the base version, which handles the active flag alone, so an override has to take
    // care of that flag itself, ahead of its own fields.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    // Opaque red until it is set.
    qCColor m_oColor{1.0f, 0.0f, 0.0f, 1.0f};
};

// Overrides OnTrailBegin but not Update, so it acts when a trail begins and costs nothing per
// frame beyond the empty base call.
class qC3dTrailEffectorColorConstant : public qI3dTrailEffector
{
    Q_META_CLASS(qC3dTrailEffectorColorConstant, 0x114F68FBu)

public:
    void OnTrailBegin(qSTrailPoint& head, qCTrailTank& tank) override;
};

class qC3dTrailEffectorColorRampSettings : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorColorRampSettings, 0x114F68DAu)

public:
    qC3dTrailEffectorColorRampSettings();
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCColorRamp m_oColorOverAge;
};

// qC3dTrailEffect calls OnTrailBegin right after an emitter gets its emit point, and Update once a
// frame after the emitters; an inactive effector gets neither call.
class qC3dTrailEffectorColorRamp : public qI3dTrailEffector
{
    Q_META_CLASS(qC3dTrailEffectorColorRamp, 0x114F68D7u)

public:
    void OnTrailBegin(qSTrailPoint& head, qCTrailTank& tank) override;
    void Update(const qSTrailUpdateContext& context, const qSTime& time) override;
};

class qC3dTrailEffectorAlphaRampSettings : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorAlphaRampSettings, 0x114F68EAu)

public:
    // A factor of one at every age leaves alpha as it is until the curve is edited.
    qC3dTrailEffectorAlphaRampSettings() { m_oAlphaOverAge.ResetToOne(); }
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCControlPointCurve m_oAlphaOverAge;
};

class qC3dTrailEffectorAlphaRamp : public qI3dTrailEffector
{
    Q_META_CLASS(qC3dTrailEffectorAlphaRamp, 0x114F68E7u)

public:
    void OnTrailBegin(qSTrailPoint& head, qCTrailTank& tank) override;
    void Update(const qSTrailUpdateContext& context, const qSTime& time) override;
};

class qC3dTrailEffectorSizeRampSettings : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorSizeRampSettings, 0x114F68E2u)

public:
    // The curve starts at a constant one and the scale below at 1, so the defaults are neutral.
    qC3dTrailEffectorSizeRampSettings() { m_oSizeOverAge.ResetToOne(); }
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCControlPointCurve m_oSizeOverAge;
    f32 m_fSizeScale = 1.0f;
};

class qC3dTrailEffectorSizeRamp : public qI3dTrailEffector
{
    Q_META_CLASS(qC3dTrailEffectorSizeRamp, 0x114F68DEu)

public:
    void OnTrailBegin(qSTrailPoint& head, qCTrailTank& tank) override;
    void Update(const qSTrailUpdateContext& context, const qSTime& time) override;
};

class qC3dTrailEffectorUvRampSettings : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorUvRampSettings, 0x114F6912u)

public:
    // By default the offset moves along U alone: U runs linearly over the cycle while V stays at
    // zero.
    qC3dTrailEffectorUvRampSettings()
    {
        m_oUOverCycle.ResetToLinear();
        m_oVOverCycle.ResetToZero();
    }
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCControlPointCurve m_oUOverCycle;
    qCControlPointCurve m_oVOverCycle;
    // x the minimum, y the maximum of the random offsets.
    qCVec2 m_v2RandomRange{0.0f, 0.0f};
    // With the default range of 0 to 0, turning this on by itself still gives offsets of zero.
    bool m_bRandomOffset = false;
    f32 m_fCyclePeriod = 1.0f;
};

class qC3dTrailEffectorUvRamp : public qI3dTrailEffector
{
    Q_META_CLASS(qC3dTrailEffectorUvRamp, 0x114F690Eu)

public:
    void OnTrailBegin(qSTrailPoint& head, qCTrailTank& tank) override;
    void Update(const qSTrailUpdateContext& context, const qSTime& time) override;

    // Kept in the effector and not in the points, so all trails that this effector handles share
    // one cycle clock.
    f32 m_fCycleTime = 0.0f;
};

class qC3dTrailEffectorFadeWithAgeSettings : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorFadeWithAgeSettings, 0x1180A7BCu)

public:
    // Linear here, unlike the alpha and size curves, which start at a constant one.
    qC3dTrailEffectorFadeWithAgeSettings() { m_oFadeOverTime.ResetToLinear(); }
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    qCControlPointCurve m_oFadeOverTime;
    f32 m_fFadeDuration = 1.0f;
};
// The macro takes the place of a written-out runtime class; its id must match the runtime id that
// TrailElements.h pairs with the settings above.
Q_TRAIL_EFFECTOR_RUNTIME(qC3dTrailEffectorFadeWithAge, 0x1180A7ABu)

class qC3dTrailEffectorFadeTrailEndSettings : public qI3dTrailEffectorSetting
{
    // Both lengths below start at 0, so neither end fades until one is set.
    Q_META_CLASS(qC3dTrailEffectorFadeTrailEndSettings, 0x13697732u)

public:
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    // Distance faded at the oldest end.
    f32 m_fTailFadeLength = 0.0f;
    // Distance faded at the newest end, at the emitter.
    f32 m_fHeadFadeLength = 0.0f;
};

class qC3dTrailEffectorFadeTrailEnd : public qI3dTrailEffector
{
    Q_META_CLASS(qC3dTrailEffectorFadeTrailEnd, 0x1369772Fu)

public:
    void OnTrailBegin(qSTrailPoint& head, qCTrailTank& tank) override;
    void Update(const qSTrailUpdateContext& context, const qSTime& time) override;
};

class qC3dTrailEffectorSplineDrawSettings : public qI3dTrailEffectorSetting
{
    Q_META_CLASS(qC3dTrailEffectorSplineDrawSettings, 0x12F94EABu)

public:
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    // Neither number has an effect at run time, since the runtime class below reads no settings.
    u32 m_uSubdivisions = 5;
    u32 m_uMaxSamples = 200;
};

// Does nothing at all: kept so that data naming it still load.
class qC3dTrailEffectorSplineDraw : public qI3dTrailEffector
{
    Q_META_CLASS(qC3dTrailEffectorSplineDraw, 0x12F94EAAu)

public:
    // The empty body also replaces the base version, which clears m_bFinished, so a new trail
    // leaves that flag alone here. Update is the empty one of the base.
    void OnTrailBegin(qSTrailPoint&, qCTrailTank&) override {}
};
