/*
 * Registers the trail effectors with the reflection system, a runtime class and a settings class
 * for each. The fill functions at the top give each settings class its display name and data
 * version, and the macros below tie them to the class pairs. The classes themselves, and what they
 * do to points, are defined elsewhere.
 */
#include "effects/trails/TrailElements.h"

#include "meta/MetaClass.h"

namespace
{
// The two numbers are the major and minor data version. Constant speed, noise, UV ramp and the
// obsolete smooth draw are at 1.1, the others at 1.0.
Q_RS_CLASS_FILL(FillGravityPoint, "Gravity point", 1, 0)
Q_RS_CLASS_FILL(FillGravityAxis, "Gravity axis", 1, 0)
Q_RS_CLASS_FILL(FillRandomForce, "Random force", 1, 0)
Q_RS_CLASS_FILL(FillConstantSpeed, "Constant speed", 1, 1)
Q_RS_CLASS_FILL(FillSpeedNorm, "Speed norm", 1, 0)
Q_RS_CLASS_FILL(FillForceField, "Force field", 1, 0)
Q_RS_CLASS_FILL(FillColorRamp, "Color ramp", 1, 0)
Q_RS_CLASS_FILL(FillSizeRamp, "Size ramp", 1, 0)
Q_RS_CLASS_FILL(FillFadeWithAge, "Fade with age", 1, 0)
Q_RS_CLASS_FILL(FillAlphaRamp, "Alpha ramp", 1, 0)
Q_RS_CLASS_FILL(FillColorConstant, "Color constant", 1, 0)
Q_RS_CLASS_FILL(FillNoise, "Noise", 1, 1)
Q_RS_CLASS_FILL(FillUvRamp, "UV ramp", 1, 1)
Q_RS_CLASS_FILL(FillFadeTrailEnd, "Fade begin and end", 1, 0)

// Kept for old files only: hidden from class lists.
void FillSplineDraw(qIMetaClass* meta)
{
    DescribeRsClass(meta, "Smooth Draw (Obsolete)", 1, 1);
    meta->SetFlags(MetaClass_Hidden, true);
}
} // namespace

// Runtime classes get no fill function, so the name and version belong to the settings alone; the
// settings are also the ones marked as not copyable.
#define Q_TRAIL_ELEMENT(S, SBase, R, RBase, fill)                                                                  \
    Q_META_CLASS_REGISTER(R, RBase, MetaClassOption_None, nullptr)                                                 \
    Q_META_CLASS_REGISTER(S, SBase, MetaClassOption_NoCopy, fill)
// Fixes the two base classes, so an entry names just its settings, runtime and fill function.
#define Q_TRAIL_EFFECTOR(S, R, fill) Q_TRAIL_ELEMENT(S, qI3dTrailEffectorSetting, R, qI3dTrailEffector, fill)

// This list must cover the same pairs as TrailElements.h; the order of the two lists differs in
// nothing but layout.
Q_TRAIL_EFFECTOR(qC3dTrailEffectorGravityPointSettings, qC3dTrailEffectorGravityPoint, &FillGravityPoint)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorGravityAxisSettings, qC3dTrailEffectorGravityAxis, &FillGravityAxis)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorRandomForceSettings, qC3dTrailEffectorRandomForce, &FillRandomForce)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorConstantSpeedSetting, qC3dTrailEffectorConstantSpeed, &FillConstantSpeed)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorSpeedNormSetting, qC3dTrailEffectorSpeedNorm, &FillSpeedNorm)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorForceFieldSettings, qC3dTrailEffectorForceField, &FillForceField)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorColorRampSettings, qC3dTrailEffectorColorRamp, &FillColorRamp)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorSizeRampSettings, qC3dTrailEffectorSizeRamp, &FillSizeRamp)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorFadeWithAgeSettings, qC3dTrailEffectorFadeWithAge, &FillFadeWithAge)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorAlphaRampSettings, qC3dTrailEffectorAlphaRamp, &FillAlphaRamp)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorColorConstantSettings, qC3dTrailEffectorColorConstant, &FillColorConstant)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorNoiseSettings, qC3dTrailEffectorNoise, &FillNoise)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorUvRampSettings, qC3dTrailEffectorUvRamp, &FillUvRamp)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorSplineDrawSettings, qC3dTrailEffectorSplineDraw, &FillSplineDraw)
Q_TRAIL_EFFECTOR(qC3dTrailEffectorFadeTrailEndSettings, qC3dTrailEffectorFadeTrailEnd, &FillFadeTrailEnd)
