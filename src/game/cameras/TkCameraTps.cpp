/*
 * Steers a third-person camera that is held as an offset from a pivot on the target to the eye.
 * ComputeFrame smooths the target's height, turns the offset by itself and by player input, lets
 * the obstruction and collision steps correct the eye, and passes eye and look-at point through
 * springs. State reports about the target, the world state and the game's options set members that
 * the next frame reads. Reset seats offset, springs and references together and has to run
 * wherever the view jumps. Serialize exchanges the settings by position, according to the stored
 * minor version.
 */
#include "game/cameras/TkCameraTps.h"

#include "app/PerformanceProfile.h"
#include "cameras/StoredVersion.h"
#include "cameras/CameraSceneContext.h"
#include "entity/Entity.h"
#include "maths/IntVector.h"
#include "maths/Matrix.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicWorld.h"
#include "input/InputModule.h"
#include "game_objects/PosRotGo.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr f32 kTpsPi = 3.14159265f;
// "Player Reset Camera" in the input context's actions.
constexpr u32 kResetCameraAction = 8;
constexpr f32 kTpsCeilingNormalY = -0.939693f; // -cos 20 degrees

void FillTpsCamera(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCTkCameraTpsGo::kVersionMajor, qCTkCameraTpsGo::kVersionMinor);
    meta->SetLabel("Tiklins Camera TPS"_qs);
}

void FillTpsAtBehavior(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSTkCameraTpsAtBehavior::DraggedAlways, "DraggedAlways", qSTkCameraTpsAtBehavior::Label(0)},
        {qSTkCameraTpsAtBehavior::DraggedWithoutSideInput, "DraggedWithoutSideInput",
         qSTkCameraTpsAtBehavior::Label(1)},
        {qSTkCameraTpsAtBehavior::FixedAtXZ, "FixedAtXZ", qSTkCameraTpsAtBehavior::Label(2)},
    };
    FillEnumMetaClass(meta, "qSTkCameraTpsAtBehavior", "Struct Camera TPS At Behavior", kValues,
                      qSTkCameraTpsAtBehavior::Count);
    auto* enumeration = static_cast<qCEnumMetaClass*>(meta);
    for (u32 i = 0; i < enumeration->GetValueCount(); ++i)
        enumeration->GetValueAt(i)->SetDescription(qSTkCameraTpsAtBehavior::Help(enumeration->GetValueAt(i)->GetValue()));
}

// A run-time kind whose value names are its labels.
void FillLabelledKinds(qIMetaClass* meta, const char* name, const char* (*label)(u32), u32 count)
{
    // The array has room for the special moves, so no caller may pass a count above
    // qSTkCameraSpecialMove::Count.
    qSMetaEnumValueDesc values[qSTkCameraSpecialMove::Count];
    for (u32 i = 0; i < count; ++i)
        values[i] = {i, label(i), label(i)};
    FillEnumMetaClass(meta, name, "", values, count);
}
void FillObstructionKinds(qIMetaClass* meta)
{
    FillLabelledKinds(meta, "qSTkCameraObstruction", &qSTkCameraObstruction::Label, 5);
}
void FillAvoidanceKinds(qIMetaClass* meta)
{
    FillLabelledKinds(meta, "qSTkCameraAvoidance", &qSTkCameraAvoidance::Label, 4);
}
void FillSpecialMoves(qIMetaClass* meta)
{
    FillLabelledKinds(meta, "qSTkCameraSpecialMove", &qSTkCameraSpecialMove::Label, qSTkCameraSpecialMove::Count);
}

// Positional entries of the stored layout. Each entry is exchanged only when the stored minor lies
// in its range; entries that old files held and that nothing reads any more go into scratch. The
// first refusal stops every later entry.
struct qSTpsEntries
{
    qISerializer& s;
    u32 v;
    bool ok = true;

    // Both ends are included, and ~0u stands for no upper end. Because ok is part of the test, an
    // entry after a refusal is skipped and its member keeps its value, as it does when the stored
    // minor is too old.
    bool In(u32 from, u32 to) const { return ok && v >= from && v <= to; }
    void F(f32& x, u32 from = 0) { if (In(from, ~0u)) ok = s.SerializeFloat(x, nullptr); }
    void B(bool& x, u32 from = 0) { if (In(from, ~0u)) ok = s.SerializeBool(x, nullptr); }
    void U(u32& x, u32 from = 0) { if (In(from, ~0u)) ok = s.SerializeUInt(x, nullptr); }
    void V3(qCVec3& x, u32 from = 0)
    {
        F(x.m_fX, from);
        F(x.m_fY, from);
        F(x.m_fZ, from);
    }
    template <class T>
    void Obj(T& x, u32 from = 0) { if (In(from, ~0u)) ok = x.Serialize(s); }
    void DropF(u32 from, u32 to, u32 n = 1)
    {
        // The range test is repeated per element, so a refusal in the middle of a run ends it.
        // While saving in an old layout the same loop writes zeros, which keeps the later entries
        // in their places.
        for (u32 i = 0; i < n && In(from, to); ++i)
        {
            f32 t = 0.0f;
            ok = s.SerializeFloat(t, nullptr);
        }
    }
    void DropB(u32 from, u32 to, u32 n = 1)
    {
        for (u32 i = 0; i < n && In(from, to); ++i)
        {
            bool t = false;
            ok = s.SerializeBool(t, nullptr);
        }
    }
    void DropU(u32 from, u32 to)
    {
        if (In(from, to))
        {
            u32 t = 0;
            ok = s.SerializeUInt(t, nullptr);
        }
    }
    void DropI(u32 from, u32 to)
    {
        if (In(from, to))
        {
            i32 t = 0;
            ok = s.SerializeInt(t, nullptr);
        }
    }
    // A counted run: the count is written as n; on reading the stored count decides how many
    // elements are read, the first n are kept and the rest read into scratch.
    template <class T>
    void Counted(T* items, u32 n, u32 from)
    {
        if (!In(from, ~0u))
            return;
        u32 count = n;
        ok = qPerformanceProfileDetail::ArrayLength(s, count, n);
        // With n = 3 and a stored count of 5, elements 0 to 2 are kept and 3 and 4 are read past,
        // which leaves the stream at the next entry. With a stored count of 2, element 2 keeps its
        // value.
        for (u32 i = 0; ok && i < count; ++i)
        {
            if (i < n)
                ok = Exchange(items[i]);
            else
            {
                T scratch{};
                ok = Exchange(scratch);
            }
        }
    }
    bool Exchange(bool& x) { return s.SerializeBool(x, nullptr); }
    bool Exchange(qCFloatPerformanceProfileValue& x) { return s.SerializeObject(x, nullptr); }
};
} // namespace

Q_META_CLASS_REGISTER(qCTkCameraTpsGo, qCBasicCameraGo, MetaClassOption_None, &FillTpsCamera)
Q_META_ENUM_REGISTER(qSTkCameraTpsAtBehavior::EType, &FillTpsAtBehavior)
Q_META_ENUM_REGISTER(qSTkCameraObstruction::EType, &FillObstructionKinds)
Q_META_ENUM_REGISTER(qSTkCameraAvoidance::EType, &FillAvoidanceKinds)
Q_META_ENUM_REGISTER(qSTkCameraSpecialMove::EType, &FillSpecialMoves)

const char* qSTkCameraSpecialMove::Label(u32 value)
{
    static const char* const kLabels[Count] = {"No special move behavior",
                                               "Special move behavior killed by player input",
                                               "Standard Bumper behavior",
                                               "Sprint Jump behavior",
                                               "Splash Jump 0 behavior",
                                               "Splash Jump 1 behavior",
                                               "Splash Jump 2 behavior",
                                               "Splash Jump 3 (Z14 Specific) behavior"};
    // A value outside the table gives an empty string instead of null, so the result can be used
    // as text without a check.
    return value < Count ? kLabels[value] : "";
}

const char* qSTkCameraTpsAtBehavior::Label(u32 value)
{
    static const char* const kLabels[Count] = {"Camera dragged by target, always",
                                               "Camera dragged by target, only when no input left/right",
                                               "Fixed Camera At XZ"};
    return value < Count ? kLabels[value] : "";
}

const char* qSTkCameraTpsAtBehavior::Help(u32 value)
{
    static const char* const kHelp[Count] = {
        "- Camera dragged by target, always :\n  The camera will be passively dragged by the target when the target "
        "moves away (or pushed, if the target is coming at the camera).\n  The camera will then minimize its positions "
        "changes, and will naturally ends aligned behind the target when the target moves away.\n",
        "- Camera dragged by target, only when no input Left/Right :\n  Same as Camera-dragged-by-target-always, BUT, "
        "only when the player DOES NOT use the camera stick to move the camera Left/Right.\n",
        "- Fixed Camera At XZ :\n  The camera will keep its horizontal At vector unchanged whatever the target moves "
        "(except if obstructions and avoidance happen, or if the player actively moves the camera with the stick).\n  "
        "This means that the horizontal look-at direction of the camera is always the same if 'unobstructed' and "
        "'untouched'."};
    return value < Count ? kHelp[value] : "";
}

qCTkCameraTpsGo::qCTkCameraTpsGo()
{
    InitialiseSettings();
}

qCTkCameraTpsGo::qCTkCameraTpsGo(const qCTkCameraTpsGo& other) : qCBasicCameraGo(), qSTkCameraTpsSettings(other)
{
    // The target resolves through this camera and takes only the other's path; the run-time
    // state (the focus among it) keeps its initial values, as after Reset.
    CopyFrom(other);
    m_oTarget.Assign(other.m_oTarget);
    OrderDistances();
}

qCTkCameraTpsGo::~qCTkCameraTpsGo()
{
    // The lock target and the focused object hold listeners that point at this camera. Both must
    // be disconnected here, or their later removal would call a destroyed object.
    ReleaseLock();
    if (m_pFocusObject)
        m_pFocusObject->GetRemovalListeners().RemoveMember<&qCTkCameraTpsGo::_OnFocusObjectRemoved>(this);
}

void qCTkCameraTpsGo::InitialiseSettings()
{
    OrderDistances();
    // Must come before ResetFarOverrides, which copies these values into the overrides.
    m_oFar.SetAll(150.0f);
    ResetFarOverrides();
    const qCVec2 unit(0.0f, 1.0f);
    m_oLookAtOffsetCurve.SetRange(unit);
    m_oLookAtOffsetCurve.ResetToLinear();
    m_oDistanceCurve.SetRange(unit);
    m_oDistanceCurve.ResetToLinear();
    m_oStickResponseCurve.SetRange(unit);
    m_oStickResponseCurve.ResetToEaseIn();
    ApplyFilterPresets();
}

void qCTkCameraTpsGo::ApplyFilterPresets()
{
    m_oAvoidanceFilter.SetPreset(kAvoidancePreset);
    m_oCollisionFilter.SetPreset(kCollisionPreset);
}

void qCTkCameraTpsGo::ResetFarOverrides()
{
    for (u32 i = 0; i < kFarOverrideCount; ++i)
    {
        m_abFarOverride[i] = false;
        for (u32 p = 0; p < kPerformanceProfileCount; ++p)
            m_aoFarOverride[i].GetForProfile(p) = m_oFar.GetForProfile(p);
    }
}

bool qCTkCameraTpsGo::Serialize(qISerializer& s)
{
    if (!qCBasicCameraGo::Serialize(s))
        return false;
    // Writers keep the layout of the class version registered (older ones for converters).
    u32 minor = kVersionMinor;
    // Takes the lower of the registered minor and the one known here, so a converter can ask for
    // an older layout but not for one that the entries below do not describe.
    if (s.IsSaving())
        minor = std::min<u32>(GetStaticMetaClass()->GetVersion().m_u16Minor, kVersionMinor);
    else if (!ReadStoredMinor(s, kTypeId, kVersionMinor, "qCTkCameraTpsGo", GetName().CStr(), minor))
        return false;
    // Defaults for old data belong to real reading; saving and releasing pass through the same
    // code and must not change the settings. For a stored minor of 11, upgrade(11) holds and
    // upgrade(10) does not.
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    const auto upgrade = [&](u32 upTo) { return reading && minor <= upTo; };
    qSTpsEntries e{s, minor};
    // Files of minor 26 to 49 hold a single far distance and older ones hold none. Starting from
    // the current value lets the SetAll further down serve both cases.
    f32 legacyFar = m_oFar.Get();

    // The sequence from here on is the stored layout. Entries carry no names, so their order,
    // types and version ranges must stay as they are, and a new entry needs its first minor as
    // lower bound. Moving or removing one would shift what every later entry reads.
    e.Obj(m_oTarget);
    if (e.In(0, 9))
    {
        qCTGoPtrImpl<qCGameObject> dropped(this, 3);
        e.DropB(0, 9);
        e.Obj(dropped);
    }
    e.V3(m_v3PivotOffset);
    e.V3(m_v3LookAtOffsetHigh);
    e.F(m_fMinDistance);
    e.F(m_fMaxDistance);
    // Two floats that exist up to minor 23: they are read past there, and from minor 24 on the
    // call does nothing.
    e.DropF(0, 23, 2);
    e.F(m_fStickYawSpeed);
    e.F(m_fStickPitchSpeed);
    e.DropB(0, 14);
    e.F(m_fMinElevation);
    e.F(m_fMaxElevation);
    e.DropI(0, 2);
    e.DropF(0, 23);
    e.DropB(0, 23);
    e.DropI(0, 2);
    e.DropF(0, 23);
    e.DropB(0, 23);
    e.DropB(0, 34);
    e.DropF(0, 34);
    e.DropF(0, 23);
    e.DropB(0, 23);
    e.DropF(0, 23);
    e.DropB(0, 23);
    e.B(m_bObstructionAvoidance);
    e.DropF(0, 23);
    e.Obj(m_oAvoidanceFilter);
    e.F(m_fFov, 1);
    e.Obj(m_oStickResponseCurve, 2);
    e.Obj(m_oDistanceCurve, 2);
    e.DropF(4, 34);
    e.DropF(5, 34);
    e.DropB(5, 34);
    e.DropF(5, 34);
    e.DropB(5, 34);
    e.DropF(6, 23);
    e.DropF(7, 26);
    e.DropF(8, 34);
    e.DropB(8, 34);
    e.DropF(9, 34, 2);
    e.F(m_fPivotHeight, 11);
    e.DropB(12, 12, 2);
    e.F(m_fHeightStiffness, 12);
    e.F(m_fHeightFastStiffness, 12);
    e.F(m_fSpareAngle, 12);
    e.F(m_fDownObstructionHeight, 12);
    e.F(m_fCeilingNormalY, 12);
    e.F(m_fCameraRadius, 12);
    // The bound includes minor 11, the first to store the height, so a value from such a file is
    // read to keep the position and then replaced.
    if (e.ok && upgrade(11))
        m_fPivotHeight = 1.2f;
    if (e.ok && upgrade(12))
        m_oAvoidanceFilter.SetPreset(kAvoidancePreset);
    e.F(m_fEyeStiffness, 14);
    e.F(m_fInputEyeStiffness, 14);
    e.F(m_fLookAtStiffness, 14);
    e.F(m_fFocusStickDeadZone, 15);
    e.DropF(16, 23);
    e.DropU(17, 23);
    e.DropB(17, 23);
    e.DropU(17, 23);
    e.DropB(17, 23);
    e.F(m_fFocusDistance, 18);
    e.DropF(19, 23);
    e.F(m_fFocusYawSpeedMax, 20);
    e.B(m_bFocusNeedsObjectInReach, 21);
    e.B(m_bExtraDistanceAllowed, 22);
    e.F(m_fExtraDistance, 22);
    e.B(m_bAutoAlign, 23);
    e.F(m_fAutoAlignMaxAngle, 23);
    e.F(m_fAutoAlignRearmDistance, 23);
    e.F(m_fAutoAlignMinAngle, 23);
    e.F(m_fAutoAlignSpeedMax, 23);
    e.F(m_fAutoAlignSpeedMin, 23);
    e.F(m_fFocusFacingAngle, 25);
    e.F(m_fFocusMinAngle, 25);
    e.F(m_fFocusYawSpeedMin, 25);
    // Up to minor 24 the focus turn had one speed. Equal minimum and maximum make TurnSpeed return
    // that speed at whatever angle.
    if (e.ok && upgrade(24))
        m_fFocusYawSpeedMin = m_fFocusYawSpeedMax;
    e.F(m_fNear, 26);
    if (e.In(26, 49))
        e.F(legacyFar);
    e.B(m_bSpeedPullBack, 28);
    e.F(m_fSpeedPullBackMax, 28);
    e.F(m_fSpeedPullBackMargin, 28);
    e.B(m_bKeepTargetInView, 29);
    e.V3(m_v3LookAtOffsetLow, 30);
    e.Obj(m_oLookAtOffsetCurve, 31);
    // Equal low and high offsets make GetLookAtOffsetForElevation skip the curve, so data up to
    // minor 31 gets one look-at offset for the whole elevation range.
    if (e.ok && upgrade(31))
    {
        m_oLookAtOffsetCurve.ResetToLinear();
        m_v3LookAtOffsetLow = m_v3LookAtOffsetHigh;
    }
    e.B(m_bAutoPitch, 33);
    e.F(m_fAutoPitchMinSpeed, 33);
    e.F(m_fAutoPitchRearmDistance, 33);
    e.F(m_fAutoPitchMinElevation, 33);
    e.F(m_fAutoPitchMaxElevation, 33);
    e.F(m_fAutoPitchSpeedMin, 33);
    e.F(m_fAutoPitchSpeedMax, 33);
    e.B(m_bAutoPitchSkipOnVerticalInput, 34);
    // Read through a local copy so that an unknown stored value does not reach the member.
    u32 atBehavior = m_eAtBehavior;
    e.U(atBehavior, 36);
    if (e.ok && atBehavior != m_eAtBehavior)
    {
        // An unknown behaviour would steer nothing: keep the one we had and say so.
        if (atBehavior < qSTkCameraTpsAtBehavior::Count)
            m_eAtBehavior = atBehavior;
        else
            qLogWarn("qCTkCameraTpsGo '%s': at-behavior %u is out of range, keeping %u", GetName().CStr(), atBehavior,
                     m_eAtBehavior);
    }
    if (e.ok && upgrade(36))
        m_fCameraRadius = 0.4f;
    e.B(m_bDragSwitch, 38);
    e.F(m_fDragSwitchSpeed, 38);
    e.B(m_bDragSwitchNeedsInput, 38);
    e.F(m_fObstructionRearmDistance, 39);
    e.F(m_fDragReturnDistance, 40);
    e.B(m_bDragReturnWhenStill, 41);
    e.F(m_fDragInputHoldTime, 42);
    e.F(m_fMouseYawSpeedMin, 43);
    e.F(m_fMouseYawSpeedMax, 43);
    e.F(m_fMousePitchSpeedMin, 43);
    e.F(m_fMousePitchSpeedMax, 43);
    e.B(m_bSpecialMoves, 44);
    e.F(m_fBumperMaxElevation, 44);
    e.F(m_fBumperSpeedMin, 44);
    e.F(m_fBumperSpeedMax, 44);
    e.F(m_fSprintJumpMaxElevation, 44);
    e.F(m_fSprintJumpSpeedMin, 44);
    e.F(m_fSprintJumpSpeedMax, 44);
    e.F(m_fSprintJumpLockReleaseHeight, 44);
    e.F(m_fSplashJump0MaxElevation, 44);
    e.F(m_fSplashJumpSpeedMin, 44);
    e.F(m_fSplashJumpSpeedMax, 44);
    e.B(m_bBumpFastHeightCatchUp, 45);
    e.B(m_bSprintJumpFastHeightCatchUp, 45);
    e.F(m_fSplashJump1MaxElevation, 46);
    e.F(m_fSplashJump2MaxElevation, 46);
    e.B(m_bFlyAutoPitch, 47);
    e.F(m_fFlyAutoPitchMinElevation, 47);
    e.F(m_fFlyAutoPitchMaxElevation, 47);
    e.F(m_fSprintAutoAlignSpeedMin, 47);
    e.F(m_fSprintAutoAlignSpeedMax, 47);
    if (e.ok && upgrade(47))
    {
        m_fFlyAutoPitchMinElevation = 35.0f * kTpsPi / 180.0f;
        m_fFlyAutoPitchMaxElevation = 70.0f * kTpsPi / 180.0f;
    }
    e.B(m_bSprintAutoAlignDelay, 48);
    e.F(m_fSprintAutoAlignDelay, 49);
    if (e.ok && upgrade(49))
        m_oFar.SetAll(legacyFar);
    if (e.In(50, ~0u))
        e.ok = s.SerializeObject(m_oFar, nullptr);
    // Has to wait until m_oFar holds its final values, since the overrides start as copies of it.
    if (e.ok && upgrade(50))
        ResetFarOverrides();
    e.Counted(m_abFarOverride, kFarOverrideCount, 51);
    e.Counted(m_aoFarOverride, kFarOverrideCount, 51);
    e.F(m_fYawRecoverySpeedMin, 52);
    e.F(m_fYawRecoverySpeedMax, 52);
    if (e.ok && upgrade(53))
    {
        m_fCeilingNormalY = kTpsCeilingNormalY;
        m_fYawRecoverySpeedMin = 0.7f * kTpsPi;
        m_fYawRecoverySpeedMax = kTpsPi;
    }
    e.F(m_fSpareFactor, 54);
    // Keeps the height between 0 and the pivot height less the camera radius: with 1.2 and 0.4 the
    // upper end is 0.8. The inner max keeps the clamp's range valid when the radius exceeds the
    // pivot height.
    if (e.ok && upgrade(55))
        m_fDownObstructionHeight =
            std::clamp(m_fDownObstructionHeight, 0.0f, std::max(0.0f, m_fPivotHeight - m_fCameraRadius));
    e.F(m_fDistanceRecoverySpeedMin, 56);
    e.F(m_fDistanceRecoverySpeedMax, 56);
    e.Obj(m_oCollisionFilter, 56);
    if (e.ok && upgrade(57))
        ApplyFilterPresets();
    e.F(m_fSideAvoidanceRearmDistance, 58);
    e.F(m_fKeepInViewRadius, 59);
    e.F(m_fSpareHeight, 60);
    e.F(m_fAvoidanceRearmDistance, 61);
    e.F(m_fStuckMaxTime, 62);
    e.F(m_fStuckNearFactor, 62);
    e.F(m_fStuckVerticalDot, 62);
    e.F(m_fStuckHorizontalDot, 62);
    e.F(m_fStuckFarFactor, 62);
    // Runs after the narrower upgrades and overrides them: in data of minor 55 the down
    // obstruction height is clamped above and then set to 0.4 here. Moving this block up would let
    // older defaults or stored entries win.
    if (e.ok && upgrade(61))
    {
        m_fPivotHeight = 1.2f;
        m_fCameraRadius = 0.4f;
        m_bKeepTargetInView = true;
        m_fKeepInViewRadius = 1.5f;
        m_fDistanceRecoverySpeedMin = 5.0f;
        m_fDistanceRecoverySpeedMax = 7.0f;
        m_fAvoidanceRearmDistance = 10.0f;
        m_fDownObstructionHeight = 0.4f;
        m_fSpareFactor = 1.0f;
        m_fCeilingNormalY = kTpsCeilingNormalY;
        m_fObstructionRearmDistance = 3.0f;
        m_fYawRecoverySpeedMin = 0.7f * kTpsPi;
        m_fYawRecoverySpeedMax = kTpsPi;
        m_fSideAvoidanceRearmDistance = 1.5f;
        m_fStuckMaxTime = 1.5f;
        m_fStuckNearFactor = 1.3f;
        m_fStuckVerticalDot = 0.01f;
        m_fStuckHorizontalDot = 0.2f;
        m_fStuckFarFactor = 1.7f;
        ApplyFilterPresets();
    }
    // Also applies to data up to minor 61, so the 1.5 set just above ends as 4.0 there; on its own
    // it matters for minor 62.
    if (e.ok && upgrade(62))
        m_fStuckMaxTime = 4.0f;
    e.F(m_fStuckVerticalTime, 63);
    e.F(m_fStuckHorizontalTime, 63);
    e.F(m_fElevationRecoverySpeedMin, 64);
    e.F(m_fElevationRecoverySpeedMax, 64);
    e.F(m_fStuckHeightRatio, 65);
    e.F(m_fStuckHeightTime, 65);
    e.F(m_fStuckHeightMaxSide, 66);
    e.F(m_fOnScreenLowHeight, 67);
    e.F(m_fOnScreenHighHeight, 67);
    e.B(m_bMouseEyeSmoothing, 68);
    e.F(m_fMouseEyeStiffness, 68);
    e.F(m_fExtraDistanceMinElevation, 69);
    e.F(m_fExtraDistanceMaxElevation, 69);
    e.B(m_bFocusIgnoredWithExtraDistance, 70);
    e.B(m_bFollowTeleports, 71);
    e.B(m_bSpeedPullBackRaise, 72);
    if (e.ok && upgrade(72))
        m_bSpeedPullBackRaise = false;
    e.B(m_bKeepHeightOnLanding, 74);
    // A refusal is reported here, once. Members exchanged before it keep their new values, so
    // after a false result the settings can be a mixture.
    if (!e.ok)
        return false;
    // Limits are reported as warnings; the values are not clamped and loading still succeeds.
    CheckLensLimits();
    return true;
}

// Returns one text for each limit that is passed. ComputeFrame calls it without logging and
// compares the texts with the previous ones, so the wording and order also serve as the key for a
// changed state.
std::vector<std::string> qCTkCameraTpsGo::CheckLensLimits(bool log) const
{
    struct Limit
    {
        f32 value;
        bool below;
        f32 limit;
        const char* text;
    };
    const f32 far = m_oFar.Get();
    const Limit limits[] = {
        {m_fFov, true, 10.0f, "qCTkCameraTpsGo : the Min FOV of a camera TPS for the Tiklins game is {} degrees (current value : {})."},
        {m_fFov, false, 45.0f, "qCTkCameraTpsGo : the MAX FOV of a camera TPS for the Tiklins game is {} degrees (current value : {})."},
        {m_fNear, true, 0.3f, "qCTkCameraTpsGo : the Min NEAR of a camera TPS for the Tiklins game is {} m (current value : {})."},
        {m_fNear, false, 0.3f, "qCTkCameraTpsGo : the MAX NEAR of a camera TPS for the Tiklins game is {} m (current value : {})."},
        {far, true, 0.31f, "qCTkCameraTpsGo : the Min FAR of a camera TPS for the Tiklins game is {} m (current value : {})."},
        {far, false, 1000.0f, "qCTkCameraTpsGo : the MAX FAR of a camera TPS for the Tiklins game is {} m (current value : {})."},
    };
    std::vector<std::string> warnings;
    for (const Limit& l : limits)
    {
        // The comparisons are strict, so a value on its limit passes: a field of view of 10 is
        // accepted and 9.5 is reported. Both near limits are 0.3, so a near distance that differs
        // from it in either direction is reported.
        if (l.below ? !(l.value < l.limit) : !(l.value > l.limit))
            continue;
        qCTString<qChar> text;
        FormatText(text, l.text, l.limit, l.value);
        if (log)
            qLogWarn("%s", text.CStr());
        warnings.emplace_back(text.CStr());
    }
    return warnings;
}

// --- Spring -------------------------------------------------------------------------------------

void qSTkCameraSpring::SetStiffness(f32 k)
{
    qSCameraSpring::SetStiffness(k);
    // The stiffer the spring, the shorter the longest step, because the stepwise integration in
    // Update would overshoot and swing up with long steps. A stiffness of 4000 gives 1/240 of a
    // second; below 1000 it stays at 1/60.
    m_fMaxStep = k < 1000.0f ? 1.0f / 60.0f : (1.0f / 60.0f) / (k / 1000.0f);
}

void qSTkCameraSpring::ResetTo(const qCVec3& point)
{
    m_v3Position = point;
    m_v3Goal = point;
    m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
}

// Splits the time into steps of at most m_fMaxStep: 0.04 s with a step of 1/60 becomes two full
// steps and a rest of about 0.0067 s. With a time of 0 the goal is stored and the position
// returned unchanged.
const qCVec3& qSTkCameraSpring::Update(const qCVec3& goal, f32 time)
{
    m_v3Goal = goal;
    const auto small = [](const qCVec3& v, f32 axis, f32 squared) {
        return std::fabs(v.m_fX) <= axis && std::fabs(v.m_fY) <= axis && std::fabs(v.m_fZ) <= axis &&
               v.GetSquaredNorm() <= squared;
    };
    while (time > 0.0f)
    {
        const f32 h = std::min(m_fMaxStep, time);
        // Within a millimetre the position is set on the goal, and a speed below 0.01 is set to 0.
        // Together they bring the spring to a true stop, where it would otherwise creep on with
        // tiny steps.
        if (small(m_v3Position - goal, 0.001f, 1e-6f))
            m_v3Position = goal;
        if (small(m_v3Velocity, 0.01f, 1e-4f))
            m_v3Velocity = qCVec3(0.0f, 0.0f, 0.0f);
        // Velocity is advanced first and the position then uses the new velocity, which is
        // steadier for springs than using the old one.
        m_v3Velocity += ((goal - m_v3Position) * m_fStiffness - m_v3Velocity * m_fDamping) * h;
        // Shortens the velocity to the maximum speed and keeps its direction.
        if (m_bClampSpeed && m_v3Velocity.GetNorm() > m_fMaxSpeed)
            m_v3Velocity = m_v3Velocity * (m_fMaxSpeed / m_v3Velocity.GetNorm());
        m_v3Position += m_v3Velocity * h;
        time -= h;
    }
    return m_v3Position;
}

// --- Framing ------------------------------------------------------------------------------------

namespace
{
// The share of the elevation range below e, 0 at the minimum elevation.
f32 ElevationShare(f32 e, f32 min, f32 max)
{
    // The caller must rule out min == max, which would divide by zero. For a range of 0.5 to 1.5
    // an elevation of 0.75 gives 0.25.
    return std::clamp((e - min) / (max - min), 0.0f, 1.0f);
}
} // namespace

// Elevation is the angle from straight up, so a small value means a high camera. The curve is read
// at 1 - t, which puts the high camera at its right end. With distances 4 and 8, t = 0.25 and a
// straight curve from 0 to 1, the weight is 0.75 and the distance 7.
f32 qCTkCameraTpsGo::DistanceForElevation(f32 elevation) const
{
    f32 d;
    if (m_fMinDistance == m_fMaxDistance || m_fMinElevation == m_fMaxElevation)
        d = (m_fMinDistance + m_fMaxDistance) * 0.5f;
    else
    {
        const f32 t = ElevationShare(elevation, m_fMinElevation, m_fMaxElevation);
        const f32 w = std::max(0.0f, m_oDistanceCurve.GetPointAt(std::clamp(1.0f - t, 0.0f, 1.0f)).m_fY);
        d = m_fMinDistance + (m_fMaxDistance - m_fMinDistance) * w;
    }
    // The extra distance fades out towards the minimum distance: with a minimum of 4 and an extra
    // of 2, a distance of 7 becomes 9, 5 becomes 6 and 4 stays 4.
    if (m_bWorldCameraFlag && m_bExtraDistanceAllowed)
        d += std::min(d - m_fMinDistance, m_fExtraDistance);
    return d;
}

qCVec3 qCTkCameraTpsGo::GetLookAtOffsetForElevation(f32 elevation) const
{
    const bool same = m_v3LookAtOffsetHigh.m_fX == m_v3LookAtOffsetLow.m_fX &&
                      m_v3LookAtOffsetHigh.m_fY == m_v3LookAtOffsetLow.m_fY &&
                      m_v3LookAtOffsetHigh.m_fZ == m_v3LookAtOffsetLow.m_fZ;
    // With equal offsets the curve has nothing to blend, and with an empty elevation range the
    // share would divide by zero; the mean serves both cases.
    if (same || m_fMinElevation == m_fMaxElevation)
        return (m_v3LookAtOffsetHigh + m_v3LookAtOffsetLow) * 0.5f;
    const f32 t = ElevationShare(elevation, m_fMinElevation, m_fMaxElevation);
    const f32 w = std::max(0.0f, m_oLookAtOffsetCurve.GetPointAt(std::clamp(1.0f - t, 0.0f, 1.0f)).m_fY);
    return m_v3LookAtOffsetLow + (m_v3LookAtOffsetHigh - m_v3LookAtOffsetLow) * w;
}

// Turns the offset to the nearer limit and keeps its length and yaw. An offset without length has
// no elevation and stays as it is.
void qCTkCameraTpsGo::ClampElevation(qCVec3& offset, f32 a, f32 b)
{
    const f32 length = offset.GetNorm();
    if (!(length > 0.0f))
        return;
    const f32 e = ElevationOf(offset);
    if (e >= a && e <= b)
        return;
    SetElevation(offset, std::clamp(e, a, b));
}

// Elevation 0 puts the offset straight above the pivot and a quarter turn puts it level with it.
// Length and heading are kept: (0, 3, -4) at a quarter turn becomes (0, 0, -5).
void qCTkCameraTpsGo::SetElevation(qCVec3& offset, f32 elevation)
{
    const f32 length = offset.GetNorm();
    qCVec3 horizontal(offset.m_fX, 0.0f, offset.m_fZ);
    // Straight above or below the pivot the yaw is unknown: turn towards -z, behind a target
    // that faces +z.
    if (!horizontal.Normalize())
        horizontal = qCVec3(0.0f, 0.0f, -1.0f);
    offset = (horizontal * std::sin(elevation) + qCVec3(0.0f, 1.0f, 0.0f) * std::cos(elevation)) * length;
}

// A positive angle turns +z towards +x: (0, 1, 2) turned by a quarter becomes (2, 1, 0). Height
// and horizontal length are kept.
void qCTkCameraTpsGo::TurnYaw(qCVec3& offset, f32 angle)
{
    const f32 c = std::cos(angle), s = std::sin(angle);
    offset = qCVec3(offset.m_fX * c + offset.m_fZ * s, offset.m_fY, offset.m_fZ * c - offset.m_fX * s);
}

namespace
{
// The offset with its horizontal length changed by amount (never below 0).
qCVec3 LengthenHorizontally(const qCVec3& offset, f32 amount)
{
    // The height stays and x and z are scaled: (3, 2, 4) has a horizontal length of 5, so an
    // amount of 5 gives (6, 2, 8). An offset that points straight up has no horizontal direction
    // to grow in and is returned as it is.
    const f32 h = std::sqrt(offset.m_fX * offset.m_fX + offset.m_fZ * offset.m_fZ);
    if (amount == 0.0f || !(h > 0.0f))
        return offset;
    const f32 k = std::max(0.0f, h + amount) / h;
    return qCVec3(offset.m_fX * k, offset.m_fY, offset.m_fZ * k);
}
} // namespace

// The distance for the elevation applies to the offset with the pull-back added, and the pull-back
// is taken off again afterwards. A level offset with a distance of 6 and a pull-back of 1
// therefore ends 5 long. Elevation is also judged on the extended offset, so the pull-back does
// not shift the distance curve.
void qCTkCameraTpsGo::ApplyDistance(qCVec3& offset) const
{
    qCVec3 extended = LengthenHorizontally(offset, m_fSpeedPullBack);
    const f32 length = extended.GetNorm();
    if (!(length > 0.0f))
        return;
    extended = extended * (DistanceForElevation(ElevationOf(extended)) / length);
    offset = LengthenHorizontally(extended, -m_fSpeedPullBack);
}

// The limits hold for the extended offset, the same one that ApplyDistance measures. Clamping the
// plain offset would make the two disagree whenever a pull-back is present.
void qCTkCameraTpsGo::ClampOffsetElevation(qCVec3& offset, f32 a, f32 b) const
{
    qCVec3 extended = LengthenHorizontally(offset, m_fSpeedPullBack);
    ClampElevation(extended, a, b);
    offset = LengthenHorizontally(extended, -m_fSpeedPullBack);
}

void qCTkCameraTpsGo::UpdateSpeedPullBack(const qCVec3& pivot)
{
    if (!m_bSpeedPullBack || m_bFocus)
        return;
    const qCVec3 motion(pivot.m_fX - m_v3PreviousPivot.m_fX, 0.0f, pivot.m_fZ - m_v3PreviousPivot.m_fZ);
    const f32 h = std::sqrt(m_v3Offset.m_fX * m_v3Offset.m_fX + m_v3Offset.m_fZ * m_v3Offset.m_fZ);
    // A motion of a millimetre or less in a frame is ignored, and without a horizontal offset
    // there is no direction to measure it against.
    if (motion.GetSquaredNorm() <= 1e-6f || !(h > 0.0f))
        return;
    // The target's horizontal motion along the direction from pivot to eye: positive when it comes
    // towards the camera, negative when it moves away.
    const f32 along = (m_v3Offset.m_fX * motion.m_fX + m_v3Offset.m_fZ * motion.m_fZ) / h;
    // Growth in one frame is limited to the horizontal length above the margin: with a length of 3
    // and a margin of 2 it is at most 1. The total stays between 0 and the configured maximum.
    const f32 grown = std::clamp(m_fSpeedPullBack + std::min(along, std::max(0.0f, h - m_fSpeedPullBackMargin)), 0.0f,
                                 std::max(0.0f, m_fSpeedPullBackMax));
    const f32 change = grown - m_fSpeedPullBack;
    m_fSpeedPullBack = grown;
    m_v3Offset = LengthenHorizontally(m_v3Offset, change);
}

void qCTkCameraTpsGo::DecaySpeedPullBack(f32 dt)
{
    // Angular speed times mean distance is the speed of the eye along its arc under full stick: 1
    // radian per second with distances 4 and 8 removes 6 m of pull-back per second. The absolute
    // value covers a negative pitch speed, which would otherwise make the pull-back grow.
    if (m_fSpeedPullBack > 0.0f && (!m_bSpeedPullBack || m_bFocus || m_oInput.m_bVertical))
        m_fSpeedPullBack = std::max(
            0.0f, m_fSpeedPullBack - std::fabs(m_fStickPitchSpeed) * (m_fMinDistance + m_fMaxDistance) * 0.5f * dt);
}

qCVec3 qCTkCameraTpsGo::OffsetBehind(const qCVec3& forward) const
{
    qCVec3 back(-forward.m_fX, 0.0f, -forward.m_fZ);
    if (!back.Normalize())
        back = qCVec3(0.0f, 0.0f, -1.0f);
    // The middle of the automatic pitch range is the starting elevation. The mean distance only
    // gives the offset a length to work with; ApplyDistance replaces it by the distance for the
    // clamped elevation, so the clamp has to come first.
    const f32 e = (m_fAutoPitchMinElevation + m_fAutoPitchMaxElevation) * 0.5f;
    const f32 mean = (m_fMinDistance + m_fMaxDistance) * 0.5f;
    qCVec3 offset = (back * std::sin(e) + qCVec3(0.0f, 1.0f, 0.0f) * std::cos(e)) * mean;
    ClampElevation(offset, m_fMinElevation, m_fMaxElevation);
    ApplyDistance(offset);
    return offset;
}

// --- Height through jumps -----------------------------------------------------------------------

void qCTkCameraTpsGo::OnTargetStateChanged(u32 previousState, u32 newState, bool grounded, f32 targetY, f32 groundY,
                                           bool forceRelease, f32 maxRise)
{
    using S = qSTkCameraTargetState;
    m_uPreviousState = previousState;
    m_uCurrentState = newState;
    m_bGrounded = grounded;
    m_bGroundReported = true;
    m_fHeightAboveGround = std::max(0.0f, targetY - groundY);
    // A jump out of a sprint takes the height lock even when the target is no longer reported on
    // the ground; for other jumps the ground contact is required below.
    const bool sprintJump = previousState == S::kSprint && newState == S::kJump;
    if (sprintJump)
        m_fSprintJumpStartHeight = targetY;
    // A bump is meant to be followed upwards, so it drops the lock and lets the setting choose the
    // faster height spring.
    if (newState == S::kBump || newState == S::kSpinBump || newState == S::kAutoBump)
    {
        m_bHeightLock = false;
        m_bFastCatchUp = m_bBumpFastHeightCatchUp;
    }
    else if (sprintJump || (previousState != S::kJump && newState == S::kJump && grounded))
    {
        // From here SmoothTargetHeight follows the height of the take-off instead of the jump. The
        // spring is seated at the target's present height, so smoothing begins without a step.
        m_bHeightLock = true;
        m_fLockHeight = targetY;
        m_bHeightSmoothing = true;
        m_oHeightSpring.ResetTo(qCVec3(0.0f, targetY, 0.0f));
    }
    else if (m_bHeightLock)
    {
        // On landing, the lock stays if the setting keeps it, nothing forces its release and the
        // landing is not too high: locked at 2.0 with a maximum rise of 0.5, landing at 2.4 keeps
        // it and 2.6 releases it. In the air it ends when the state is no longer a jump, fall or
        // splash jump.
        const bool release =
            grounded ? (!m_bKeepHeightOnLanding || forceRelease || targetY > m_fLockHeight + maxRise)
                     : (newState != S::kJump && newState != S::kFall && newState != S::kSplashJump);
        if (release)
        {
            m_bHeightLock = false;
            m_bFastCatchUp = false;
        }
    }
    // AutoAlign counts this down and holds back its turning until it reaches 0.
    if (newState == S::kSprint && m_bSprintAutoAlignDelay)
        m_fSprintDelayTimer = m_fSprintAutoAlignDelay;
    // The far reference makes the re-arm distance in AutoPitch count as covered, so flying starts
    // the pitch correction without travelling first.
    if (newState == S::kFly && m_bFlyAutoPitch)
        m_v3AutoPitchReference = kClearedReference;
}

void qCTkCameraTpsGo::UpdateTargetHeight(bool grounded, f32 targetY, f32 groundY, bool stateRelease, bool forceRelease,
                                         f32 maxRise)
{
    using S = qSTkCameraTargetState;
    m_bGrounded = grounded;
    m_bGroundReported = true;
    m_fHeightAboveGround = std::max(0.0f, targetY - groundY);
    if (m_bHeightLock && stateRelease)
    {
        m_bHeightLock = false;
        m_bFastCatchUp = false;
    }
    // A sprint jump that climbs far enough gives up the lock: started at 1 with a release height
    // of 3, it does so above 4. Otherwise the target could leave the view upwards.
    if (m_bHeightLock && m_uPreviousState == S::kSprint && m_uCurrentState == S::kJump &&
        targetY - m_fSprintJumpStartHeight > m_fSprintJumpLockReleaseHeight)
    {
        m_bHeightLock = false;
        m_bFastCatchUp = m_bSprintJumpFastHeightCatchUp;
    }
    // A lock that goes on may rise with the ground under the target but does not sink: locked at
    // 1.0, ground at 1.5 lifts it to 1.5 and ground at 0.5 leaves it.
    if (m_bHeightLock && (!m_bKeepHeightOnLanding || forceRelease || targetY > m_fLockHeight + maxRise))
        m_fLockHeight = std::max(m_fLockHeight, groundY);
}

f32 qCTkCameraTpsGo::SmoothTargetHeight(f32 targetY, f32 dt, bool intersectionAvoidance)
{
    // A lock holds back rises but not falls: locked at 2, a target at 3.5 counts as 2 and a target
    // at 1 counts as 1.
    const f32 c = m_bHeightLock ? std::min(targetY, m_fLockHeight) : targetY;
    if (!m_bHeightSmoothing)
        return m_fSmoothedHeight = c;
    // While the camera avoids an intersection the faster spring is used as well, whatever the
    // catch-up flag says.
    m_oHeightSpring.SetStiffness(intersectionAvoidance || m_bFastCatchUp ? m_fHeightFastStiffness : m_fHeightStiffness);
    m_fSmoothedHeight = m_oHeightSpring.Update(qCVec3(0.0f, c, 0.0f), dt).m_fY;
    // Smoothing ends within a centimetre of the goal, where changing to the raw height is hardly
    // visible. Under a lock it has to stay on, because the target will come away from the locked
    // height again.
    if (!m_bHeightLock && std::fabs(m_fSmoothedHeight - c) <= 0.01f)
        m_bHeightSmoothing = false;
    return m_fSmoothedHeight;
}

// --- Frame --------------------------------------------------------------------------------------

namespace
{
const qCVec3 kTpsUp(0.0f, 1.0f, 0.0f);

// offset turned about the up axis to point along the horizontal direction, elevation and
// length kept.
qCVec3 WithHeading(const qCVec3& offset, const qCVec3& horizontal)
{
    // The direction passed in must have unit length, since the result is scaled by the offset's
    // length alone.
    const f32 length = offset.GetNorm();
    const f32 e = qCTkCameraTpsGo::ElevationOf(offset);
    return (horizontal * std::sin(e) + kTpsUp * std::cos(e)) * length;
}
} // namespace

void qCTkCameraTpsGo::OnEnterScene()
{
    qCBasicCameraGo::OnEnterScene();
    // The resolved target is kept as a plain pointer that the frame code reads directly. It has to
    // be renewed in OnSceneChanged and cleared in OnExitScene, or it would outlive its object.
    m_pTargetObject = m_oTarget.Get(GoPtrReason_Other);
    // The flag keeps a second entry from connecting the listener twice.
    if (auto* scene = dynamic_cast<qCTkGameScene*>(GetScene()); scene && !m_bNoticesJoined)
    {
        scene->GetCameraNotices().ConnectMember<&qCTkCameraTpsGo::_OnSkipInputNotice>(this);
        m_bNoticesJoined = true;
    }
}

void qCTkCameraTpsGo::_OnSkipInputNotice(bool skip)
{
    // Only remembered here; the next ApplyInput uses it up and drops the input of that one frame.
    if (skip && m_bActive)
        m_bSkipInputNextFrame = true;
}

void qCTkCameraTpsGo::ReleaseHeightLockOffScreen(const qCCamera& view, const qCVec3& target)
{
    if (!m_bHeightLock && !m_bFastCatchUp)
        return;
    qCMatrix4 viewProjection;
    // The fixed size stands in for the real view, so the decision to release the lock does not
    // change with the window's shape.
    view.GetViewProjMatrix(qCUInt2(1920, 1080), viewProjection);
    const qCVec3 points[2] = {target + qCVec3(0.0f, m_fOnScreenLowHeight, 0.0f),
                              target + qCVec3(0.0f, m_fOnScreenHighHeight, 0.0f)};
    qCVec3 clip[2];
    viewProjection.TransformPointsProjective(points, clip, 2);
    // The target has left the view vertically when its low point is above the top edge or its high
    // point below the bottom edge. Then the lock gives way and the height is followed again.
    if (clip[0].m_fY > 1.0f || clip[1].m_fY < -1.0f)
        m_bHeightLock = m_bFastCatchUp = false;
}

// A state value beyond the table, or one whose override is switched off, uses the common far
// distance.
f32 qCTkCameraTpsGo::FarPlaneFor(u32 worldStateValue) const
{
    return worldStateValue < kFarOverrideCount && m_abFarOverride[worldStateValue]
               ? m_aoFarOverride[worldStateValue].Get()
               : m_oFar.Get();
}

void qCTkCameraTpsGo::OnSceneChanged()
{
    qCBasicCameraGo::OnSceneChanged();
    // The focused object's level may be gone.
    EndFocus();
    m_oTarget._Reresolve();
    m_pTargetObject = m_oTarget.Get(GoPtrReason_Other);
}

void qCTkCameraTpsGo::OnExitScene()
{
    // The notices are reached through GetScene(), so they are disconnected before the base class
    // leaves the scene.
    if (auto* scene = dynamic_cast<qCTkGameScene*>(GetScene()); scene && m_bNoticesJoined)
        scene->GetCameraNotices().RemoveMember<&qCTkCameraTpsGo::_OnSkipInputNotice>(this);
    m_bNoticesJoined = false;
    qCBasicCameraGo::OnExitScene();
    DestroyCollisionSphere();
    EndFocus();
    ReleaseLock();
    m_oTarget.Unresolve();
    m_pTargetObject = nullptr;
}

void qCTkCameraTpsGo::OnGameStart()
{
    qCBasicCameraGo::OnGameStart();
    // Without a physics world nothing is swept; the sight ray needs one too.
    const qCGameScene* scene = GetScene();
    CreateCollisionSphere(scene ? scene->GetPhysicWorld() : nullptr);
    Reset(false, nullptr);
}

void qCTkCameraTpsGo::OnGameStop()
{
    qCBasicCameraGo::OnGameStop();
    ReleaseLock();
    Reset(false, nullptr);
    DestroyCollisionSphere();
}

void qCTkCameraTpsGo::SetCameraActive(bool active)
{
    m_bActive = active;
    // Switching off leaves the stored view alone; ComputeFrame goes on carrying it along with the
    // target.
    if (!active)
        return;
    // Turned the way the scene asks, else the way the camera in use before looked.
    qCVec3 direction;
    bool directed = false;
    if (const auto* scene = dynamic_cast<const qCTkGameScene*>(GetScene()))
        directed = scene->GetCameraDirection(direction);
    if (!directed && m_pCameraContext && m_pCameraContext->GetActiveCamera() &&
        m_pCameraContext->GetActiveCamera() != this)
    {
        // The view of the camera in use is taken over before Reset, so the change of camera keeps
        // the heading. This camera itself is excluded above, because it would take over its own
        // old view.
        const qCCamera& last = m_pCameraContext->GetOutputCamera();
        direction = last.m_v3Target - last.m_v3Eye;
        directed = direction.Normalize();
    }
    Reset(true, directed ? &direction : nullptr);
    // A new activation gets its own log mark, timed from zero.
    m_bFollowLogPending = true;
    m_fStillTime = 0.0f;
}

qCVec3 qCTkCameraTpsGo::FramedTarget() const
{
    if (!m_pTargetObject)
        return qCVec3(0.0f, 0.0f, 0.0f);
    qCVec3 target = m_pTargetObject->GetWorldPosition();
    // Position on the ground comes straight from the object. The height is the smoothed one while
    // a lock or its after-run lasts, so pivot and look-at point ignore the jump together.
    if (m_bHeightLock || m_bHeightSmoothing)
        target.m_fY = m_fSmoothedHeight;
    return target;
}

qCVec3 qCTkCameraTpsGo::GetPivot() const
{
    if (!m_pTargetObject)
        return m_v3PivotOffset;
    qCVec3 x, y, z;
    m_pTargetObject->GetWorldRotation().GetAxes(x, y, z);
    // The pivot offset is given in the target's own axes and turns with it. Without a target the
    // bare offset is returned as a point.
    return FramedTarget() + x * m_v3PivotOffset.m_fX + y * m_v3PivotOffset.m_fY + z * m_v3PivotOffset.m_fZ;
}

qCVec3 qCTkCameraTpsGo::GetLookAtPoint(const qCVec3& eye) const
{
    const f32 raise = SpeedPullBackRaise(eye);
    // Squaring the factor makes the raise vanish faster than the horizontal offset near a wall: at
    // 0.5 a quarter of it remains.
    return GetPlainLookAtPoint(eye) + kTpsUp * (raise * m_fViewKeepFactor * m_fViewKeepFactor);
}

f32 qCTkCameraTpsGo::SpeedPullBackRaise(const qCVec3& eye) const
{
    if (!m_bSpeedPullBackRaise || m_bFocus || !(m_fSpeedPullBack > 0.0f))
        return 0.0f;
    const auto flat = [](const qCVec3& a, const qCVec3& b) { return std::hypot(a.m_fX - b.m_fX, a.m_fZ - b.m_fZ); };
    const qCVec3 pivot = GetPivot();
    // The eye where the slack would put it, and how steeply it looks down at its look-at point.
    const qCVec3 extended = pivot + LengthenHorizontally(m_v3Offset, m_fSpeedPullBack);
    // Uses the plain look-at point, since GetLookAtPoint calls this method and would recurse
    // without end.
    const qCVec3 extendedLookAt = GetPlainLookAtPoint(extended);
    const f32 g = flat(extended, extendedLookAt);
    const qCVec3 normal = pivot + m_v3Offset;
    const qCVec3 lookAt = GetPlainLookAtPoint(normal);
    const f32 full = flat(normal, lookAt);
    if (!(g > 0.0f) || !(full > 0.0f))
        return 0.0f;
    // The share of the normal horizontal view length that the eye still has. An eye pushed close
    // by an obstacle gets less raise, and the clamp keeps a more distant one from getting more
    // than the full amount.
    const f32 r = std::clamp(flat(eye, lookAt) / full, 0.0f, 1.0f);
    // The pull-back times the steepness of the extended view. With a pull-back of 2 and an
    // extended eye 3 above and 6 away from its look-at point, the raise is 1; an eye at half its
    // normal distance gets 0.25.
    return m_fSpeedPullBack * ((extended.m_fY - extendedLookAt.m_fY) / g) * r * r;
}

qCVec3 qCTkCameraTpsGo::GetPlainLookAtPoint(const qCVec3& eye) const
{
    const qCVec3 offset = eye - GetPivot();
    qCVec3 o = GetLookAtOffsetForElevation(ElevationOf(offset));
    // Near a wall the horizontal look-at offset shrinks and a held height keeps the target in view.
    o.m_fX *= m_fViewKeepFactor;
    o.m_fZ *= m_fViewKeepFactor;
    // Replaces just the height; the sideways and forward parts still come from the elevation.
    if (m_bHeldVertical)
        o.m_fY = m_fHeldVertical;
    // The offset is given in the frame that looks along the view's horizontal direction.
    qCVec3 forward(-offset.m_fX, 0.0f, -offset.m_fZ);
    if (!forward.Normalize())
        forward = qCVec3(0.0f, 0.0f, 1.0f);
    // The horizontal right of the view: forward (0, 0, 1) gives (1, 0, 0).
    const qCVec3 right(forward.m_fZ, 0.0f, -forward.m_fX);
    return FramedTarget() + right * o.m_fX + kTpsUp * o.m_fY + forward * o.m_fZ;
}

void qCTkCameraTpsGo::SetCameraPose(const qCVec3& eye, const qCVec3& lookAt, qCCamera& out)
{
    qCVec3 direction = lookAt - eye;
    // Eye and look-at point less than about 1.7 mm apart give no direction. Then neither the
    // output nor this object's own pose is changed, so the last usable view stays.
    if (direction.GetSquaredNorm() <= 3e-6f || !direction.Normalize())
        return;
    out.SetEye(eye);
    out.SetTarget(lookAt);
    out.SetUp(kTpsUp);
    // The object is moved along with the output, because collision and a later Reset read its
    // world position.
    SetWorldPosition(eye);
    qCQuaternion rotation;
    rotation.SetLookRotation(direction, kTpsUp);
    SetWorldRotation(rotation);
}

// Sets the offset, the previous pivot and this object's pose but leaves the springs alone. A reset
// press calls it directly and the eye then travels to the new place, while Reset seats the springs
// as well and so jumps.
void qCTkCameraTpsGo::PlaceBehind(bool snap, const qCVec3* direction)
{
    if (!snap || !m_pTargetObject)
        return;
    m_v3PreviousPivot = GetPivot();
    qCVec3 x, y, forward;
    m_pTargetObject->GetWorldRotation().GetAxes(x, y, forward);
    // A very short direction counts as none and the target's own facing is used.
    if (direction && direction->GetSquaredNorm() > 3e-3f)
    {
        forward = *direction;
        forward.Normalize();
    }
    m_v3Offset = OffsetBehind(forward);
    const qCVec3 eye = m_v3PreviousPivot + m_v3Offset;
    qCVec3 view = GetLookAtPoint(eye) - eye;
    SetWorldPosition(eye);
    if (view.Normalize())
    {
        qCQuaternion rotation;
        rotation.SetLookRotation(view, kTpsUp);
        SetWorldRotation(rotation);
    }
}

void qCTkCameraTpsGo::Reset(bool snap, const qCVec3* direction)
{
    m_oHeightSpring.SetStiffness(m_fHeightStiffness);
    m_oEyeSpring.SetStiffness(m_fEyeStiffness);
    m_oLookAtSpring.SetStiffness(m_fLookAtStiffness);
    m_bHeightLock = m_bGrounded = m_bHeightSmoothing = m_bFastCatchUp = false;
    m_fHeightAboveGround = 0.0f;
    m_uPreviousState = m_uCurrentState = 0;
    const qCVec3 target = m_pTargetObject ? m_pTargetObject->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    m_fSmoothedHeight = target.m_fY;
    m_eEffectiveAtBehavior = m_eAtBehavior;
    m_bDragSwitched = m_bDragReturnPending = false;
    m_v3DragReference = target;
    m_fSpeedPullBack = 0.0f;
    // A provisional offset with a length, straight above the target. Without snap it stays until
    // the next frame shapes it, and later steps could not turn or scale an offset of length 0.
    m_v3Offset = kTpsUp * ((m_fMinDistance + m_fMaxDistance) * 0.5f);
    m_v3PreviousTarget = target;
    m_v3PreviousPivot = GetPivot();
    PlaceBehind(snap, direction);
    // Must follow PlaceBehind, which may have moved this object.
    ResetObstruction(GetWorldPosition());
    ClearHistory();
    m_v3LastGroundedTarget = target;
    m_eSpecialMove = 0;
    EndFocus();
    if (snap && m_bObstructionAvoidance && m_pTargetObject)
    {
        // Placed behind the target: moved in front of whatever hides it, at once.
        m_oInput.m_bReset = true;
        m_ePreviousObstruction = qSTkCameraObstruction::PlayerInput;
        m_ePreviousAvoidance = qSTkCameraAvoidance::Intersection;
        m_bKindHold = true;
        m_v3KindHoldReference = target;
        m_bSnapPending = true;
        qCVec3 placed = GetWorldPosition();
        TestObstruction(placed, 0.0f, true);
        SetWorldPosition(placed);
    }
    // Read again because the obstruction test may have moved the eye. The springs are seated on
    // this final place, so the first frame does not glide in from the unobstructed one.
    const qCVec3 eye = GetWorldPosition();
    m_v3PreviousEye = eye;
    m_oEyeSpring.ResetTo(eye);
    m_oLookAtSpring.ResetTo(GetLookAtPoint(eye));
    m_v3AutoAlignReference = m_v3AutoPitchReference = target;
    m_fSprintDelayTimer = 0.0f;
    m_oInput = m_oEarlierInput = {};
    // The stored camera is emptied on the next line, so the flag makes ComputeFrame build one full
    // view even while the camera is inactive or the world is frozen.
    m_bRestorePending = true;
    m_oStoredCamera = qCCamera();
}

void qCTkCameraTpsGo::ShiftByTeleport(const qCVec3& delta)
{
    if (!m_bFollowTeleports || delta.GetSquaredNorm() == 0.0f)
        return;
    // The remembered target, pivot and spring points move with the target, so the next frame takes
    // the teleport for no motion. Spring velocities stay, and the offset needs no change because
    // it is relative to the pivot.
    m_v3PreviousTarget += delta;
    m_v3PreviousPivot += delta;
    for (qSTkCameraSpring* spring : {&m_oEyeSpring, &m_oLookAtSpring})
    {
        spring->m_v3Position += delta;
        spring->m_v3Goal += delta;
    }
    m_oHeightSpring.m_v3Position.m_fY += delta.m_fY;
    m_oHeightSpring.m_v3Goal.m_fY += delta.m_fY;
}

void qCTkCameraTpsGo::ComputeCamera(qCCamera& out)
{
    const qCGameScene* scene = GetScene();
    // Without a scene no time passes, and the frame is still computed.
    ComputeFrame(out, scene ? scene->GetSceneTime().m_fElapsed : 0.0f);
}

void qCTkCameraTpsGo::ComputeFrame(qCCamera& out, f32 dt)
{
    // The limits are checked every frame, but a warning is logged only when the set changes.
    std::vector<std::string> warnings = CheckLensLimits(false);
    if (warnings != m_vLensWarnings)
    {
        for (const std::string& w : warnings)
            qLogWarn("%s", w.c_str());
        m_vLensWarnings = std::move(warnings);
    }
    // Without a target the output is left as the caller passed it.
    if (!m_pTargetObject)
        return;
    // A negative step must not turn back the clock that the input hold time is measured on.
    m_fSceneTime += std::max(0.0f, dt);
    const qCVec3 target = m_pTargetObject->GetWorldPosition();
    PushHistory(target, dt);
    // A cut is handled before height and orientation, so the rest of the frame works from the
    // reset state.
    if (m_pCameraContext && m_pCameraContext->IsCutRequested())
    {
        qCVec3 direction;
        const auto* scene = dynamic_cast<const qCTkGameScene*>(GetScene());
        const bool directed = scene && scene->GetCameraDirection(direction);
        Reset(true, directed ? &direction : nullptr);
    }
    SmoothTargetHeight(target.m_fY, dt, m_eAvoidance == qSTkCameraAvoidance::Intersection);
    ReadWorldState();
    // A frozen world repeats the last view exactly. The exception is the frame after a reset, when
    // there is no stored view to repeat.
    if ((m_bActive && m_bWorldFreeze) && !m_bRestorePending)
        out = m_oStoredCamera;
    else if (m_bActive || m_bRestorePending)
    {
        out.m_fFov = m_fFov;
        out.m_bOrthographic = false;
        out.SetNear(m_fNear);
        // Set anew in each computed frame, since the world state value can choose another far
        // distance.
        out.SetFar(FarPlaneFor(m_uWorldStateValue));
        // Runs before ReadInput, so the automatic turns see in m_oInput what the last frame read
        // and in m_oEarlierInput what came one frame before that. Swapping the two calls would
        // shift both.
        UpdateOrientation(dt);
        ReadInput(dt);
        const qCVec3 pivot = GetPivot();
        // Where the eye may be: in front of what hides the target, and reached without passing
        // through collision.
        qCVec3 goal = pivot + m_v3Offset;
        TestObstruction(goal, dt, false);
        const qCVec3 avoided = goal;
        CollideOnMove(goal, dt);
        ReleaseIfStuck(goal, avoided, dt);
        const bool mouseSteers = m_oInput.m_bMouse && (m_oInput.m_bAny || m_oInput.m_bReset);
        const bool inputLike = m_oInput.m_bAny || m_oInput.m_bReset || m_bFocus ||
                               m_eObstruction == qSTkCameraObstruction::PlayerInput;
        qCVec3 eye = goal;
        // Unsmoothed mouse steering puts the eye on its goal at once. The spring is seated there
        // too, so it starts from rest when the steering ends.
        if (mouseSteers && !m_bMouseEyeSmoothing)
            m_oEyeSpring.ResetTo(goal);
        else
        {
            m_oEyeSpring.SetStiffness(mouseSteers && m_bMouseEyeSmoothing ? m_fMouseEyeStiffness
                                      : inputLike                         ? m_fInputEyeStiffness
                                                                          : m_fEyeStiffness);
            eye = m_oEyeSpring.Update(goal, dt);
            // The smoothed path is not the swept one: it must not cut into collision either.
            if (m_bObstructionAvoidance && m_pSphere)
            {
                const qCVec3 guarded = GuardMove(m_v3PreviousEye, eye);
                if ((guarded - eye).GetSquaredNorm() > 1e-10f)
                {
                    eye = guarded;
                    // Seated at the guarded eye, the spring loses the speed that drove it into the
                    // obstacle. ResetTo also moves the goal, so the real one is put back.
                    m_oEyeSpring.ResetTo(eye);
                    m_oEyeSpring.m_v3Goal = goal;
                }
            }
        }
        // Computed from the smoothed eye, not from its goal, so the view fits the place the camera
        // really has.
        const qCVec3 lookAt = m_oLookAtSpring.Update(GetLookAtPoint(eye), dt);
        SetCameraPose(eye, lookAt, out);
        m_bRestorePending = false;
        m_oStoredCamera = out;
        // A log mark the camera and play run tests wait on, once per settle: when the camera
        // rests behind a target that has stood still on the ground for a second of scene time,
        // whatever the frame rate (a jump on the spot keeps the height-locked target still in the
        // air). A target that moves again is logged again once it has settled: a pause mid-walk
        // must not stand for the walk's end.
        const bool still = dt > 0.0f && (target - m_v3PreviousTarget).GetSquaredNorm() <= 1e-8f &&
                           (m_bGrounded || !m_bGroundReported);
        m_fStillTime = still ? m_fStillTime + dt : 0.0f;
        if (!still && dt > 0.0f)
            m_bFollowLogPending = true;
        // The eye must also be within 5 cm of its goal, so a camera still on its way is not
        // reported as settled.
        if (m_bFollowLogPending && m_bActive && m_fStillTime >= 1.0f && (eye - goal).GetSquaredNorm() <= 0.0025f)
        {
            m_bFollowLogPending = false;
            qLogInfo("%s: following %s at %.1f m", GetName().CStr(), m_pTargetObject->GetName().CStr(),
                     double((eye - pivot).GetNorm()));
        }
    }
    else
    {
        // Inactive: the stored view moves rigidly with the target.
        out = m_oStoredCamera;
        const qCVec3 lookAt = GetLookAtPoint(m_oStoredCamera.m_v3Eye);
        // Adds the old vector from look-at point to eye to the new look-at point, which keeps
        // viewing direction and distance. No input, obstruction or spring takes part.
        SetCameraPose(lookAt + (m_oStoredCamera.m_v3Eye - m_oStoredCamera.m_v3Target), lookAt, out);
        m_oStoredCamera = out;
    }
    // Stored at the end, as the steps above compare the present target and pivot with these
    // values.
    m_v3PreviousTarget = target;
    m_v3PreviousPivot = GetPivot();
    if (m_bGrounded)
        m_v3LastGroundedTarget = target;
    m_v3PreviousEye = out.m_v3Eye;
    // Needs the finished view, since it projects the target with it; the effect on the height
    // shows from the next frame.
    ReleaseHeightLockOffScreen(out, target);
    DecaySpeedPullBack(dt);
    if (m_pSphere)
        m_pSphere->SetPosition(GetWorldPosition());
    CheckFocusEnd();
}

// So far away that every re-arm distance counts as covered. It allows an automatic turn to go on
// without the target travelling again.
const qCVec3 qCTkCameraTpsGo::kClearedReference(3.4028234e35f, 3.4028234e35f, 3.4028234e35f);

f32 qCTkCameraTpsGo::HorizontalDistance(const qCVec3& a, const qCVec3& b)
{
    // hypot does not overflow on the way, which matters with kClearedReference: the square of
    // 3.4e35 does not fit in an f32.
    return std::hypot(a.m_fX - b.m_fX, a.m_fZ - b.m_fZ);
}

void qCTkCameraTpsGo::ReadWorldState()
{
    const auto* scene = dynamic_cast<const qCTkGameScene*>(GetScene());
    const qCTkWorldStateSceneContext* world = scene ? scene->GetWorldStateSceneContext() : nullptr;
    // Without the world context the flags keep the values they had.
    if (!world)
        return;
    m_bWorldFreeze = world->GetFlag(0) || world->GetFlag(8);
    m_bInputLocked = world->IsInputLocked();
    m_uWorldStateValue = world->GetWorldStateValue();
    // The world's camera flag (two players) asks for the extra distance.
    m_bWorldCameraFlag = world->GetFlag(6);
}

void qCTkCameraTpsGo::UpdateOrientation(f32 dt)
{
    if (const auto* scene = dynamic_cast<const qCTkGameScene*>(GetScene()))
        if (const auto* game = dynamic_cast<const qCTkGame*>(scene->GetGame()))
        {
            // Read in each orientation update, so a change in the game's options works at once.
            // Without a game the last values stay.
            m_bAllowAutoTurn = game->m_bAutoAlignHorizontal;
            m_bAllowAutoElevation = game->m_bAutoAlignVertical;
            m_bAllowPlayerFocus = game->m_bAutoLock;
        }
    // A focus replaces dragging, automatic alignment and automatic pitch; limits and distance
    // still apply to its result.
    if (m_bFocus)
    {
        UpdateFocus(dt);
        ClampOffsetElevation(m_v3Offset, m_fMinElevation, m_fMaxElevation);
        ApplyDistance(m_v3Offset);
        return;
    }
    SwitchAtBehavior();
    const qCVec3 pivot = GetPivot();
    const bool dragged = m_eEffectiveAtBehavior == qSTkCameraTpsAtBehavior::DraggedAlways ||
                         (m_eEffectiveAtBehavior == qSTkCameraTpsAtBehavior::DraggedWithoutSideInput &&
                          !m_oEarlierInput.m_bHorizontal);
    if (dragged)
    {
        // The eye stays where it was and turns towards the moved target.
        const qCVec3 oldEye = m_v3PreviousPivot + m_v3Offset;
        // Example: with an offset of (0, 0, -5) and a pivot that moves 5 along +x, the old eye
        // lies towards (-1, 0, -1) from the new pivot. The offset turns that way and keeps its
        // length, so the camera is pulled after the target.
        qCVec3 towards(oldEye.m_fX - pivot.m_fX, 0.0f, oldEye.m_fZ - pivot.m_fZ);
        if (m_v3Offset.GetSquaredNorm() > 0.0f && towards.Normalize())
        {
            m_v3Offset = WithHeading(m_v3Offset, towards);
            UpdateSpeedPullBack(pivot);
        }
    }
    AutoAlign(dt);
    UpdateSpecialMove(dt);
    AutoPitch(dt);
    // Elevation is limited first because the distance that follows is chosen by it.
    ClampOffsetElevation(m_v3Offset, m_fMinElevation, m_fMaxElevation);
    ApplyDistance(m_v3Offset);
}

bool qCTkCameraTpsGo::IsFocusAllowed(bool playerRequested) const
{
    // A focus that the game asks for is not bound by the player's option or by the extra-distance
    // rule.
    return !playerRequested ||
           (m_bAllowPlayerFocus && !(m_bWorldCameraFlag && m_bExtraDistanceAllowed && m_bFocusIgnoredWithExtraDistance));
}

bool qCTkCameraTpsGo::IsFocusInReach() const
{
    const qCGameObject* object = m_pFocusObject;
    if (!object || !m_pTargetObject)
        return false;
    const qCVec3 pivot = GetPivot();
    // Takes its height from the framed target, so the vertical part of the pivot offset does not
    // use up any of the reach.
    const qCVec3 at(pivot.m_fX, FramedTarget().m_fY, pivot.m_fZ);
    const qCVec3 d = at - object->GetWorldPosition();
    // The tests per axis settle the far cases before the length is needed.
    if (std::fabs(d.m_fX) > m_fFocusDistance || std::fabs(d.m_fY) > m_fFocusDistance ||
        std::fabs(d.m_fZ) > m_fFocusDistance || d.GetNorm() > m_fFocusDistance)
        return false;
    if (m_fFocusFacingAngle >= 3.1407201f)
        return true;
    qCVec3 x, y, forward;
    m_pTargetObject->GetWorldRotation().GetAxes(x, y, forward);
    qCVec3 away(d.m_fX, 0.0f, d.m_fZ), flat(forward.m_fX, 0.0f, forward.m_fZ);
    if (!away.Normalize() || !flat.Normalize())
        return true;
    return std::acos(std::clamp(away.Dot(flat), -1.0f, 1.0f)) <= m_fFocusFacingAngle;
}

void qCTkCameraTpsGo::ChangeFocusMode(bool focus)
{
    // Asking for the mode already set must not clear the references and obstruction state below,
    // as EndFocus is also called where no focus exists.
    if (focus == m_bFocus)
        return;
    const qCVec3 target = m_pTargetObject ? m_pTargetObject->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    // Moving the references to the target makes both automatic turns earn their re-arm distance
    // again after a change of mode.
    m_v3AutoAlignReference = m_v3AutoPitchReference = target;
    m_eSpecialMove = 0;
    m_eObstruction = qSTkCameraObstruction::None;
    m_bSnapPending = false;
    m_ePreviousObstruction = qSTkCameraObstruction::None;
    m_ePreviousAvoidance = qSTkCameraAvoidance::None;
    m_bKindHold = false;
    m_bFocus = focus;
}

bool qCTkCameraTpsGo::StartFocus(qCGameObject* object, bool playerRequested)
{
    // A sideways push refuses a new focus, since CheckFocusEnd would end it in the same frame. The
    // object already focused is refused too, which avoids a second listener.
    if (!object || !IsFocusAllowed(playerRequested) || m_oInput.m_bHorizontal ||
        (m_bFocus && m_pFocusObject == object))
        return false;
    // In a game, only with a player in the scene.
    if (const auto* scene = dynamic_cast<const qCTkGameScene*>(GetScene()); scene && !scene->GetPlayer())
        return false;
    // Disconnects the listener of the former object while its pointer is still known.
    EndFocus();
    ChangeFocusMode(true);
    m_pFocusObject = object;
    object->GetRemovalListeners().ConnectMember<&qCTkCameraTpsGo::_OnFocusObjectRemoved>(this);
    m_bFocusRequested = playerRequested;
    return true;
}

bool qCTkCameraTpsGo::RequestLock(qCEntity* entity, bool enemy)
{
    if (!entity || !m_bActive)
        return false;
    // A repeated request for the same entity updates the enemy flag alone; connecting again would
    // leave a listener behind after one release.
    if (entity != m_pLockTarget)
    {
        ReleaseLock();
        entity->m_oLeftSceneListeners.ConnectMember<&qCTkCameraTpsGo::_OnLockTargetLeft>(this);
        m_pLockTarget = entity;
    }
    m_bLockOnEnemy = enemy;
    return true;
}

void qCTkCameraTpsGo::ReleaseLock()
{
    if (m_pLockTarget)
        m_pLockTarget->m_oLeftSceneListeners.RemoveMember<&qCTkCameraTpsGo::_OnLockTargetLeft>(this);
    // Cleared together with the listener, so the pointer is held exactly as long as the entity can
    // report that it leaves.
    m_pLockTarget = nullptr;
    m_bLockOnEnemy = false;
}

void qCTkCameraTpsGo::_OnLockTargetLeft(qCEntity* entity)
{
    if (entity == m_pLockTarget)
        ReleaseLock();
}

qCTkCameraTpsGo* qCTkCameraTpsGo::FindActive(const qIGameScene* scene)
{
    const qCCameraSceneContext* cameras = scene ? FindSceneContextOfKind<qCCameraSceneContext>(scene) : nullptr;
    qICameraInterfaceGo* current = cameras ? cameras->GetActiveCamera() : nullptr;
    // The type id is compared exactly, which is what makes the static cast valid. A missing scene,
    // context or active camera gives null.
    return current && current->GetTypeId() == kTypeId ? static_cast<qCTkCameraTpsGo*>(current) : nullptr;
}

void qCTkCameraTpsGo::EndFocus()
{
    ChangeFocusMode(false);
    if (m_pFocusObject)
        m_pFocusObject->GetRemovalListeners().RemoveMember<&qCTkCameraTpsGo::_OnFocusObjectRemoved>(this);
    m_pFocusObject = nullptr;
    m_bFocusRequested = false;
}

void qCTkCameraTpsGo::_OnFocusObjectRemoved(qCGameObject* object)
{
    if (object == m_pFocusObject)
        EndFocus();
}

bool qCTkCameraTpsGo::IsFocusObjectThere() const
{
    return m_pFocusObject != nullptr;
}

void qCTkCameraTpsGo::UpdateFocus(f32 dt)
{
    if (!IsFocusAllowed(m_bFocusRequested) || !IsFocusObjectThere())
    {
        EndFocus();
        return;
    }
    if (!m_oInput.m_bHorizontal && !(m_bFocusNeedsObjectInReach && IsFocusInReach()) && m_pTargetObject)
    {
        qCVec3 right, up, forward;
        m_pTargetObject->GetWorldRotation().GetAxes(right, up, forward);
        // With half a turn as the outer angle, the yaw speed reaches its maximum when the camera
        // stands in front of the target and drops as it comes round behind.
        TurnBehindTarget(m_v3Offset, forward, right, m_fFocusMinAngle, kTpsPi, m_fFocusYawSpeedMin,
                         m_fFocusYawSpeedMax, dt);
    }
    UpdateSpecialMove(dt);
}

void qCTkCameraTpsGo::CheckFocusEnd()
{
    if (m_bFocus && (m_oInput.m_bHorizontal || !IsFocusObjectThere() ||
                     (m_bFocusNeedsObjectInReach && !IsFocusInReach())))
        EndFocus();
}

// Two flags drive the change of behaviour. m_bDragSwitched means the camera keeps its place about
// a slow target; m_bDragReturnPending means the target has sped up and must still cover a distance
// before the configured behaviour returns. Both can be set when a target slows down again on the
// way.
void qCTkCameraTpsGo::SwitchAtBehavior()
{
    if (!m_bDragSwitch || !m_pTargetObject)
        return;
    const qCVec3 target = m_pTargetObject->GetWorldPosition();
    bool revert = false;
    if (m_bDragSwitched || m_bDragReturnPending)
    {
        // Standing still, a pending return happens at once. A switched camera returns only if the
        // switch needed input and the last sideways input is at least the hold time old.
        if (m_bDragReturnWhenStill && m_fMaxDisplacement2 < 1e-6f)
            revert = (m_bDragReturnPending && !m_bDragSwitched) ||
                     (m_bDragSwitched && m_bDragSwitchNeedsInput &&
                      m_fSceneTime - m_fLastHorizontalInputTime >= m_fDragInputHoldTime);
        if (m_bDragReturnPending && HorizontalDistance(target, m_v3DragReference) > m_fDragReturnDistance)
            revert = true;
    }
    if (revert)
    {
        m_eEffectiveAtBehavior = m_eAtBehavior;
        m_v3DragReference = target;
        m_bDragSwitched = m_bDragReturnPending = false;
        return;
    }
    // Compared as squares, which spares the root.
    if (m_fTargetHorizontalSpeed2 <= m_fDragSwitchSpeed * m_fDragSwitchSpeed)
    {
        // A slow target with the camera turned by the player: the camera keeps its place about it.
        if (!m_bDragSwitched && (m_bDragReturnPending || !m_bDragSwitchNeedsInput || m_oEarlierInput.m_bHorizontal))
        {
            m_eEffectiveAtBehavior = qSTkCameraTpsAtBehavior::FixedAtXZ;
            m_bDragSwitched = true;
        }
    }
    else if (m_bDragSwitched || m_oEarlierInput.m_bHorizontal)
    {
        // Sideways input at speed sets the reference again, so the return distance counts from the
        // last such frame: with a distance of 3 the target must then travel more than 3
        // horizontally.
        m_eEffectiveAtBehavior = qSTkCameraTpsAtBehavior::FixedAtXZ;
        m_bDragSwitched = false;
        m_bDragReturnPending = true;
        m_v3DragReference = target;
    }
}

void qCTkCameraTpsGo::AutoAlign(f32 dt)
{
    using S = qSTkCameraTargetState;
    if (!m_bAutoAlign || !m_bAllowAutoTurn || !m_pTargetObject)
        return;
    m_fSprintDelayTimer = std::max(0.0f, m_fSprintDelayTimer - dt);
    const bool sprinting = m_uCurrentState == S::kSprint;
    // Once the delay of a sprint is over, the motion, angle and re-arm tests are skipped and the
    // alignment starts at once. A fixed behaviour or sideways input still prevents it.
    const bool delayOver = m_bSprintAutoAlignDelay && sprinting && m_fSprintDelayTimer == 0.0f;
    const qCVec3 target = m_pTargetObject->GetWorldPosition();
    qCVec3 right, up, forward;
    m_pTargetObject->GetWorldRotation().GetAxes(right, up, forward);
    bool suppressed = m_eEffectiveAtBehavior == qSTkCameraTpsAtBehavior::FixedAtXZ ||
                      (m_eEffectiveAtBehavior == qSTkCameraTpsAtBehavior::DraggedWithoutSideInput &&
                       m_oEarlierInput.m_bHorizontal) ||
                      m_oInput.m_bHorizontal;
    if (!suppressed && !delayOver)
    {
        qCVec3 view(-m_v3Offset.m_fX, 0.0f, -m_v3Offset.m_fZ), flat(forward.m_fX, 0.0f, forward.m_fZ);
        // A target that faces too far away from the viewing direction, as when it runs towards the
        // camera, does not swing the camera round.
        const bool within = view.Normalize() && flat.Normalize() &&
                            std::acos(std::clamp(view.Dot(flat), -1.0f, 1.0f)) <= m_fAutoAlignMaxAngle;
        suppressed = (sprinting && m_fSprintDelayTimer > 0.0f) || !TargetMovedHorizontally() || !within;
    }
    if (suppressed)
    {
        // While suppressed, the reference moves along, so the re-arm distance is measured from
        // where the suppression ends.
        m_v3AutoAlignReference = target;
        return;
    }
    if (!delayOver && HorizontalDistance(target, m_v3AutoAlignReference) <= m_fAutoAlignRearmDistance)
        return;
    // Keeps the distance test passed in the following frames, so a turn goes on until something
    // suppresses it.
    m_v3AutoAlignReference = kClearedReference;
    TurnBehindTarget(m_v3Offset, forward, right, m_fAutoAlignMinAngle, m_fAutoAlignMaxAngle,
                     sprinting ? m_fSprintAutoAlignSpeedMin : m_fAutoAlignSpeedMin,
                     sprinting ? m_fSprintAutoAlignSpeedMax : m_fAutoAlignSpeedMax, dt);
}

void qCTkCameraTpsGo::UpdateSpecialMove(f32 dt)
{
    using S = qSTkCameraTargetState;
    if (!m_bSpecialMoves)
        return;
    // A targeted bump, or one that skips the bumper framing, is no special move.
    const bool bump = m_uCurrentState == S::kBump && m_bStandardBump;
    const bool sprintJump = m_uPreviousState == S::kSprint && m_uCurrentState == S::kJump;
    const bool splash = m_uCurrentState == S::kSplashJump;
    if (m_eSpecialMove != 0)
    {
        // Player input turns the move's framing off for the rest of that move. The value 1 is kept
        // by the test below until bump, jump and splash are all over.
        if (m_oInput.m_bVertical || m_oInput.m_bReset)
            m_eSpecialMove = 1;
        if (!bump && !sprintJump && !splash)
        {
            m_eSpecialMove = 0;
            return;
        }
    }
    // 2 is the bumper, 3 the sprint jump and 4 the plain splash jump. Splash variants 1 to 3
    // become 5 to 7, and another variant number counts as the plain one.
    if (m_eSpecialMove != 1)
        m_eSpecialMove = bump ? 2 : sprintJump ? 3 : splash ? (m_uSplashJumpVariant >= 1 && m_uSplashJumpVariant <= 3 ? 4 + m_uSplashJumpVariant : 4) : 0;
    if (m_eSpecialMove < 2)
        return;
    // These starting values serve kinds 6 and 7, which share the last splash elevation; the chain
    // below replaces them for the others.
    f32 bound = m_fSplashJump2MaxElevation, s0 = m_fSplashJumpSpeedMin, s1 = m_fSplashJumpSpeedMax;
    if (m_eSpecialMove == 2)
        bound = m_fBumperMaxElevation, s0 = m_fBumperSpeedMin, s1 = m_fBumperSpeedMax;
    else if (m_eSpecialMove == 3)
        bound = m_fSprintJumpMaxElevation, s0 = m_fSprintJumpSpeedMin, s1 = m_fSprintJumpSpeedMax;
    else if (m_eSpecialMove == 4)
        bound = m_fSplashJump0MaxElevation;
    else if (m_eSpecialMove == 5)
        bound = m_fSplashJump1MaxElevation;
    // Elevation grows as the camera sinks, so the bound limits how low the camera may stand during
    // the move and draws it up when it is lower.
    BringOffsetElevationIntoRange(m_fMinElevation, bound, s0, s1, dt);
}

void qCTkCameraTpsGo::AutoPitch(f32 dt)
{
    using S = qSTkCameraTargetState;
    if (!m_bAutoPitch || !m_bAllowAutoElevation || !m_pTargetObject)
        return;
    const qCVec3 target = m_pTargetObject->GetWorldPosition();
    const bool flying = m_uCurrentState == S::kFly;
    bool suppressed = (m_bAutoPitchSkipOnVerticalInput && m_oInput.m_bVertical) || m_eSpecialMove != 0 ||
                      (m_eLastAvoidance == qSTkCameraAvoidance::Ceiling && m_bSightHold) || m_bCeilingContact;
    // Flying with its own pitch setting needs neither horizontal motion nor a minimum speed, since
    // a flight can go straight up.
    if (!suppressed && !(flying && m_bFlyAutoPitch))
        suppressed = !TargetMovedHorizontally() ||
                     m_fTargetHorizontalSpeed2 < m_fAutoPitchMinSpeed * m_fAutoPitchMinSpeed;
    if (suppressed)
    {
        m_v3AutoPitchReference = target;
        return;
    }
    // After a suppression the target has to travel this far before the pitch moves; the cleared
    // reference then keeps the correction running.
    if (HorizontalDistance(target, m_v3AutoPitchReference) <= m_fAutoPitchRearmDistance)
        return;
    m_v3AutoPitchReference = kClearedReference;
    // The flying range comes before the extra-distance range, so a flying target uses it in either
    // case.
    f32 low = m_fAutoPitchMinElevation, high = m_fAutoPitchMaxElevation;
    if (flying)
        low = m_fFlyAutoPitchMinElevation, high = m_fFlyAutoPitchMaxElevation;
    else if (m_bWorldCameraFlag && m_bExtraDistanceAllowed)
        low = m_fExtraDistanceMinElevation, high = m_fExtraDistanceMaxElevation;
    BringOffsetElevationIntoRange(low, high, m_fAutoPitchSpeedMin, m_fAutoPitchSpeedMax, dt);
}

void qCTkCameraTpsGo::BringOffsetElevationIntoRange(f32 min, f32 max, f32 s0, f32 s1, f32 dt)
{
    // The turn is made on the extended offset, as in ClampOffsetElevation, so the range means the
    // same elevation in both.
    qCVec3 extended = LengthenHorizontally(m_v3Offset, m_fSpeedPullBack);
    BringElevationIntoRange(extended, min, max, s0, s1, dt);
    m_v3Offset = LengthenHorizontally(extended, -m_fSpeedPullBack);
}

// --- Player input -------------------------------------------------------------------------------

void qCTkCameraTpsGo::ReadInput(f32 dt)
{
    // A supplied source replaces the devices completely, including sensitivity and inversion,
    // which otherwise come from the game.
    if (m_pInputSource)
    {
        ApplyInput(*m_pInputSource, dt, m_fSceneTime);
        return;
    }
    qSTkCameraInput input;
    auto* scene = dynamic_cast<qCTkGameScene*>(GetScene());
    qCTkInputSceneContext* context = scene ? scene->GetInputSceneContext() : nullptr;
    if (!context)
    {
        // Without an input context the history still moves on, so input from an earlier frame does
        // not count as held.
        m_oEarlierInput = m_oInput;
        m_oInput = {};
        return;
    }
    input.m_v2Stick = context->GetRightStick(0).GetValue();
    if (context->GetPlayerDevice(false) == qCTkInputSceneContext::DeviceKeyboard)
    {
        // Mouse movement is read while the keyboard is the player's device; the stick is read
        // either way.
        input.m_bMouseMode = true;
        if (const qCInputModule* mouse = qCInputModule::GetInstance())
            input.m_v2Mouse = mouse->GetNormalisedMouseDelta();
    }
    if (const qCInputKeyAction* reset = context->GetAction(kResetCameraAction))
        input.m_bResetPressed = reset->IsPressed();
    if (const auto* game = dynamic_cast<const qCTkGame*>(scene->GetGame()))
    {
        input.m_fSensitivity = game->m_fMouseSensitivity;
        input.m_bInvertHorizontal = game->m_bInvertRotationX;
        input.m_bInvertVertical = game->m_bInvertRotationY;
    }
    ApplyInput(input, dt, m_fSceneTime);
}

void qCTkCameraTpsGo::ApplyInput(const qSTkCameraInput& input, f32 dt, f32 time)
{
    m_oEarlierInput = m_oInput;
    m_oInput = {};
    const bool skip = m_bSkipInputNextFrame || m_bInputLocked;
    // The notice covers one frame and is used up even if the input is locked. The lock works as
    // long as the world state reports it.
    m_bSkipInputNextFrame = false;
    if (skip)
        return;
    // The curve sees the size of the push, at most 1, and the sign is put back afterwards. If the
    // curve gives 0.25 at 0.5, a push of -0.5 gives -0.25.
    const auto respond = [this](f32 v) {
        const f32 y = m_oStickResponseCurve.GetPointAt(std::min(std::fabs(v), 1.0f)).m_fY;
        return v < 0.0f ? -y : y;
    };
    f32 sx = respond(input.m_v2Stick.m_fX), sy = respond(input.m_v2Stick.m_fY);
    f32 mx = input.m_bMouseMode ? input.m_v2Mouse.m_fX : 0.0f, my = input.m_bMouseMode ? input.m_v2Mouse.m_fY : 0.0f;
    m_oInput.m_bMouse = input.m_bMouseMode;
    // The mouse turns the other way from the stick unless inverted.
    if (input.m_bInvertHorizontal)
        sx = -sx;
    else
        mx = -mx;
    if (input.m_bInvertVertical)
        sy = -sy;
    else
        my = -my;
    const f32 sensitivity = std::clamp(input.m_fSensitivity, 0.0f, 1.0f);
    if (m_bFocus)
    {
        // Focused, only a firm push counts, and it turns nothing (it ends the focus).
        if (std::fabs(sx) > m_fFocusStickDeadZone)
        {
            m_oInput.m_bAny = m_oInput.m_bHorizontal = true;
            m_fLastHorizontalInputTime = time;
        }
    }
    else if (std::fabs(sx) > 0.1f || mx != 0.0f)
    {
        m_oInput.m_bAny = m_oInput.m_bHorizontal = true;
        m_fLastHorizontalInputTime = time;
        // Mouse movement is already a distance, so it is not multiplied by the frame time as the
        // stick's rate is, and it wins when both move. Speeds of 1 and 5 with a sensitivity of 0.5
        // turn by 3 times the movement.
        TurnYaw(m_v3Offset, mx != 0.0f ? (m_fMouseYawSpeedMin + (m_fMouseYawSpeedMax - m_fMouseYawSpeedMin) * sensitivity) * mx
                                       : sx * m_fStickYawSpeed * dt);
    }
    if (std::fabs(sy) > 0.1f || my != 0.0f)
    {
        m_oInput.m_bAny = m_oInput.m_bVertical = true;
        const f32 turn = my != 0.0f ? (m_fMousePitchSpeedMin + (m_fMousePitchSpeedMax - m_fMousePitchSpeedMin) * sensitivity) * my
                                    : -sy * m_fStickPitchSpeed * dt;
        // The limits are applied at once, so pushing on at a limit builds up nothing that would
        // have to be undone. An offset without length has no elevation to change.
        if (m_v3Offset.GetSquaredNorm() > 0.0f)
            SetElevation(m_v3Offset, std::clamp(ElevationOf(m_v3Offset) + turn, m_fMinElevation, m_fMaxElevation));
    }
    if (input.m_bResetPressed)
    {
        m_oInput.m_bReset = true;
        // Comes last, so a reset press replaces the turns made by the same input.
        PlaceBehind(true, nullptr);
    }
}

// --- Automatic turning --------------------------------------------------------------------------

namespace
{
constexpr f32 kTurnDeadZone = 0.0017453292f; // 0.1 degree
constexpr f32 kTurnStep = 1.0f / 60.0f;
// About 179.95 degrees. Angles from here on count as the full half turn, which rounding in acos
// might not quite reach.
constexpr f32 kAlwaysWithin = 3.1407201f;

// Slows down towards the goal: speeds of 1 and 3 give 2 halfway through the span. A span of 0 has
// no share to compute and gets the mean speed.
f32 TurnSpeed(f32 s0, f32 s1, f32 away, f32 span)
{
    return span == 0.0f ? (s0 + s1) * 0.5f : s0 + (s1 - s0) * std::clamp(away / span, 0.0f, 1.0f);
}
} // namespace

bool qCTkCameraTpsGo::BringElevationIntoRange(qCVec3& offset, f32 min, f32 max, f32 s0, f32 s1, f32 dt) const
{
    if (!m_pTargetObject || !(offset.GetSquaredNorm() > 0.0f))
        return false;
    f32 e = ElevationOf(offset);
    f32 goal, span;
    // The goal is the nearer end of the range. The span reaches from there to the camera's own
    // limit, so the highest speed applies at that limit.
    if (e < min)
        goal = min, span = min - m_fMinElevation;
    else if (e > max)
        goal = max, span = m_fMaxElevation - max;
    else
        return false;
    // The speed depends on the angle left, so a long frame is worked off in steps of at most 1/60
    // s. This keeps the path nearly the same at different frame rates: 0.025 s becomes one full
    // step and one of about 0.0083 s.
    for (f32 t = dt; t > 0.0f; t -= kTurnStep)
    {
        const f32 h = std::min(kTurnStep, t);
        const f32 away = std::fabs(goal - e);
        if (away <= kTurnDeadZone)
            break;
        // Limited to the angle left, so a step cannot pass the goal and swing back.
        const f32 move = std::min(away, TurnSpeed(s0, s1, away, span) * h);
        e += goal > e ? move : -move;
    }
    // Turned about the horizontal axis: yaw and length kept.
    if (qCVec3(offset.m_fX, 0.0f, offset.m_fZ).GetSquaredNorm() > 0.0f)
        SetElevation(offset, e);
    // Tells whether the elevation is still short of its goal after this frame.
    return std::fabs(goal - e) > kTurnDeadZone;
}

// Swings the offset horizontally until the camera stands within the angle a of directly behind the
// target, keeping its height and horizontal length. It returns false when there is nothing to
// turn: no target, no horizontal direction, or a camera already within a.
bool qCTkCameraTpsGo::TurnBehindTarget(qCVec3& offset, const qCVec3& targetForward, const qCVec3& targetRight, f32 a,
                                       f32 b, f32 s0, f32 s1, f32 dt) const
{
    if (!m_pTargetObject)
        return false;
    qCVec3 forward(targetForward.m_fX, 0.0f, targetForward.m_fZ);
    qCVec3 view(-offset.m_fX, 0.0f, -offset.m_fZ);
    const f32 horizontalLength = view.GetNorm();
    if (!forward.Normalize() || !view.Normalize())
        return false;
    const auto angleTo = [](const qCVec3& u, const qCVec3& v) {
        return std::acos(std::clamp(u.m_fX * v.m_fX + u.m_fZ * v.m_fZ, -1.0f, 1.0f));
    };
    if (a >= kAlwaysWithin || angleTo(view, forward) <= a)
        return false;
    qCVec3 right(targetRight.m_fX, 0.0f, targetRight.m_fZ);
    // A target whose right axis points straight up or down gets a right derived from its forward
    // direction.
    if (!right.Normalize())
        right = qCVec3(forward.m_fZ, 0.0f, -forward.m_fX);
    const f32 side = offset.m_fX * right.m_fX + offset.m_fZ * right.m_fZ >= 0.0f ? 1.0f : -1.0f;
    // Where the camera should be: a off directly behind, on its own side.
    const qCVec3 goal = right * (side * std::sin(a)) - forward * std::cos(a);
    qCVec3 at(offset.m_fX, 0.0f, offset.m_fZ);
    at.Normalize();
    // Headings are measured from +z towards +x, matching the sine for x and cosine for z at the
    // end.
    f32 heading = std::atan2(at.m_fX, at.m_fZ);
    const f32 goalHeading = std::atan2(goal.m_fX, goal.m_fZ);
    for (f32 t = dt; t > 0.0f; t -= kTurnStep)
    {
        const f32 h = std::min(kTurnStep, t);
        // Brings the difference into half a turn either way, so the shorter way is taken: from
        // -170 to 170 degrees it is -20, not 340.
        f32 delta = std::remainder(goalHeading - heading, 2.0f * kTpsPi);
        const f32 away = std::fabs(delta);
        if (away <= kTurnDeadZone)
            break;
        // The speed scales with the angle left over the difference between a and b, and the step
        // is cut so that it ends on the goal.
        const f32 move = std::min(away, TurnSpeed(s0, s1, away, std::fabs(b - a)) * h);
        heading += delta > 0.0f ? move : -move;
    }
    offset = qCVec3(std::sin(heading) * horizontalLength, offset.m_fY, std::cos(heading) * horizontalLength);
    return true;
}
