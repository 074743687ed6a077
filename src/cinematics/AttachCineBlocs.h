// Duration blocs of the camera family that act on game objects: one keeps an object on a bone of
// an animated object, one plays another cinematic object's timeline in step with the bloc
// (stretched over the span, or at the bloc's pace, looped or clamped), one forces a light's camera
// activation for the span and lets the scene's camera take its lights back at the end.
#pragma once

#include "cinematics/CinematicGo.h"
#include "game_framework/CineBloc.h"
#include "game_objects/BaseLightGo.h"
#include "game_objects/GoBone.h"
#include "maths/SmallTypes.h"
#include "meta/GoPtr.h"

class qCGoBoneAttachCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCGoBoneAttachCineBloc, 0x0726AD79u)

public:
    qCGoBoneAttachCineBloc();
    qCGoBoneAttachCineBloc(const qCGoBoneAttachCineBloc&) = delete;
    qCGoBoneAttachCineBloc& operator=(const qCGoBoneAttachCineBloc&) = delete;

    // The bloc, the duration, the attach.
    bool Serialize(qISerializer& s) override;
    // The animated object and its bone, then the attached object.
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    // Attaches for the pass only when everything was found at its start.
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;

    bool IsAttaching() const { return m_bAttaching; }

    qCGoBoneAttach m_oAttach;

private:
    bool m_bAttaching = false;
};

class qCCineControlerCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCCineControlerCineBloc, 0x0B70D5E2u)

public:
    static constexpr u16 kVersionMinor = 4;

    qCCineControlerCineBloc() : qIDurationCineBloc(1.0f) {}
    qCCineControlerCineBloc(const qCCineControlerCineBloc&) = delete;
    qCCineControlerCineBloc& operator=(const qCCineControlerCineBloc&) = delete;

    // The bloc, the duration, the object, the loop and stretch flags.
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    // The driven timeline runs this frame's blocs up to its target time.
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;

    // Where the driven timeline of length `length` stands at local time t; a looping timeline of
    // no length clamps instead of wrapping.
    f32 GetTargetTime(f32 t, f32 length) const;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCCinematicGo> m_pCineGo{this, 3};
    bool m_bLoop = false;
    bool m_bStretch = false;
};

class qCCameraActiveLightCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCCameraActiveLightCineBloc, 0x086D74E8u)

public:
    qCCameraActiveLightCineBloc() : qIDurationCineBloc(1.0f) {}
    qCCameraActiveLightCineBloc(const qCCameraActiveLightCineBloc&) = delete;
    qCCameraActiveLightCineBloc& operator=(const qCCameraActiveLightCineBloc&) = delete;

    // The bloc, the duration, the light, the forced state (u32).
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    void OnStart(const qSTime& time) override;
    // Forced again; then the scene's current camera object switches its lights.
    void OnStop(const qSTime& time) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCBaseLightGo> m_pLight{this, 3};
    // On, off, or the light left alone.
    qCTriBool m_bEnable{qCTriBool::True};

private:
    void ForceLight();
};

class qCSpotLightShadowMaskGo;

// While its span plays, a spot light's shadow mask is on (applied unless the mask sits at the
// light); its stop takes the mask off the light again.
class qCSpotLightShadowMaskCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCSpotLightShadowMaskCineBloc, 0x07FB0039u)

public:
    qCSpotLightShadowMaskCineBloc() : qIDurationCineBloc(1.0f) {}
    // The bloc and the mask's path; the copy's pointer is its own (owned by the copy, no target).
    qCSpotLightShadowMaskCineBloc(const qCSpotLightShadowMaskCineBloc& other);
    qCSpotLightShadowMaskCineBloc& operator=(const qCSpotLightShadowMaskCineBloc&) = delete;

    // The bloc, the duration, the mask.
    bool Serialize(qISerializer& s) override;
    // The mask's path.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    // The mask held since Activate, not looked up again.
    void OnStart(const qSTime& time) override;
    void OnStop(const qSTime& time) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCSpotLightShadowMaskGo> m_pShadowMask{this, 3};
};
