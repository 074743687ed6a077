// Blocs that place or show game objects during a cinematic: the object move carries an object from
// the placement of one point object to that of another with easing, the look-at turns an object
// once towards another, the show/hide shows or hides an object for its span (and can keep a light
// on for it). Game objects show and hide through their active state. None of them can be copied.
#pragma once

#include "game_framework/CineBloc.h"
#include "maths/Ease.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "meta/GoPtr.h"

class qCBaseLightGo;
class qCGameObject;

class qCCineBlocDummyAnim : public qICineBloc
{
    Q_META_CLASS(qCCineBlocDummyAnim, 0x019D506Eu)

public:
    static constexpr u16 kVersionMinor = 4;

    qCCineBlocDummyAnim() = default;
    qCCineBlocDummyAnim(const qCCineBlocDummyAnim&) = delete;
    qCCineBlocDummyAnim& operator=(const qCCineBlocDummyAnim&) = delete;

    // The bloc, the duration, the three pointers; before 1.4 a smooth flag (InOutSine or Linear),
    // from 1.4 the ease; the world offset (1.1), the local offset (1.2), the rotation offset (1.3).
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    bool HasDuration() const override { return true; }
    f32 GetDuration() const override { return m_fDuration; }
    // Never below 1e-7.
    void SetDuration(f32 duration) override;
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    // The placements of both points (offsets applied) are taken once per start.
    void OnStart(const qSTime& time) override;
    // The target goes the eased way between them; what does not change is written only on the
    // first update after the start.
    void OnUpdate(const qSTime& time) override;
    // Both placements, offsets applied: a ring, a forward arrow, and the line between them.
    void DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& context, f32 localTime) override;

    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fDuration = 5.0f;
    qCTGoPtrImpl<qCGameObject> m_pTarget{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pPoint1{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pPoint2{this, 3};
    qSEase::EType m_eEase = qSEase::Linear;
    qCVec3 m_v3WorldOffset{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qWorldRotationOffset;
    // Turned with the target's world rotation.
    qCVec3 m_v3LocalOffset{0.0f, 0.0f, 0.0f};

private:
    qCVec3 m_v3StartPosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3EndPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qStartRotation;
    qCQuaternion m_qEndRotation;
    bool m_bValid = false;
    bool m_bPositionsDiffer = false;
    bool m_bRotationsDiffer = false;
    bool m_bFirstUpdate = false;
};

class qCObjectLookAtCineBloc : public qIInstantCineBloc
{
    Q_META_CLASS(qCObjectLookAtCineBloc, 0x019D500Au)

public:
    qCObjectLookAtCineBloc() = default;
    qCObjectLookAtCineBloc(const qCObjectLookAtCineBloc&) = delete;
    qCObjectLookAtCineBloc& operator=(const qCObjectLookAtCineBloc&) = delete;

    // The bloc, the target, from, at.
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    // The pointers, then "No target assigned" or "At is equal to From, no direction could be
    // determined".
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    // Turns the target so that its Z axis points from m_pFrom (the target itself when unset) to
    // m_pAt; coinciding positions face +X; a direction along the up axis keeps the rotation.
    void OnStart(const qSTime& time) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCGameObject> m_pTarget{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pFrom{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pAt{this, 3};
};

class qCShowHideCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCShowHideCineBloc, 0x079D2BB3u)

public:
    static constexpr u16 kVersionMinor = 4;
    // Nothing saved of the light yet.
    static constexpr u32 kNoLightState = 2;

    qCShowHideCineBloc() : qIDurationCineBloc(1.0f) {}
    qCShowHideCineBloc(const qCShowHideCineBloc&) = delete;
    qCShowHideCineBloc& operator=(const qCShowHideCineBloc&) = delete;

    // The bloc, the duration, the object, the show flag (1.4), the warning flag (1.1), the light
    // flag (1.2).
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    // m_bShow for the span; a light keeps its camera flag on throughout when asked to.
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    // The opposite of m_bShow afterwards, whatever it was before; the light's camera flag back.
    void OnStop(const qSTime& time) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCGameObject> m_pGo{this, 3};
    bool m_bShow = true;
    bool m_bWarnIfNotFound = true; // stored and edited; nothing reads it
    bool m_bForceLightVisibility = false;

private:
    // The target when it is a light and the bloc forces lights; else null.
    qCBaseLightGo* ForcedLight() const;

    u32 m_uSavedLightState = kNoLightState;
};
