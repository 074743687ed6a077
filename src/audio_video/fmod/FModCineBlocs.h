// Events on a cinematic's timeline: the play bloc starts a data-driven event when the time reaches
// it (in 2D, or in 3D at an object or at the cinematic's context position), can follow the object
// while inside and stop when the time leaves; the stop bloc stops the sounds of the play blocs of
// its cinematics that carry its instance identifier.
#pragma once

#include "audio_video/fmod/DrivenEvent.h"
#include "game_framework/CineBloc.h"
#include "meta/GoPtr.h"

class qCPlayFModEventCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qCPlayFModEventCineBloc, 0x06A2AFB2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCPlayFModEventCineBloc() : qIDurationCineBloc(2.0f) {}
    qCPlayFModEventCineBloc(const qCPlayFModEventCineBloc&) = delete;
    qCPlayFModEventCineBloc& operator=(const qCPlayFModEventCineBloc&) = delete;

    // The stored data (event, identifier, flags, play position); the copy plays nothing yet.
    // The duration bloc, the event, then by minor version the identifier (1), the play position
    // (2), the 3D flag (3), the stop-on-exit flag (4), the follow flag (5).
    bool Serialize(qISerializer& s) override;
    // Older data name the class "qCCineBlocFModEvent".
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // The event's label, then " (2D)", " (3D at 'context position')", " (3D at <object>)" or
    // " (3D at ?)".
    void GetClassLabel(qCTString<qChar>& out) const override;
    bool IsIgnoredOnSkip() const override { return true; }
    // Loads the event and resolves the play position.
    void Activate() override;
    // Everything stops at once; the event unloads; the pointer lets go.
    void Deactivate() override;
    // One new instance, replacing the holder's previous one, started at the play position in 3D.
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
    // A warning naming object when the event does not resolve.
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;

    // The object's world position, else the cinematic's context position.
    qCVec3 GetPlayPosition();
    // Fade-outs stay held; a forced stop also releases.
    void StopInstances(bool force);
    // The event's length in seconds; 0 without a description.
    f32 GetInformativeDuration() const;
    // The play position as the editor edits it: a new path is resolved at once.
    const qCTGoPtrImpl<qCGameObject>& Ui_GetGo() const { return m_pPlayPosition; }
    void Ui_SetGo(const qCTGoPtrImpl<qCGameObject>& pointer);

    // The play position's look-ups go to the cinematic's owning object, else its scene.
    qSGoPtrContext GetContext(const qCTStringRef<qChar>& context) override;
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override;
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override;

    const qCFModEvent2dInstance& Get2dInstance() const { return m_o2dInstance; }
    const qCFModEvent3dInstance& Get3dInstance() const { return m_o3dInstance; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCFModDataDrivenEvent m_oEvent;
    qCTString<qChar> m_sInstanceIdentifier;
    bool m_b3d = false;
    bool m_bUpdate3d = false;
    bool m_bStopOnBlocExit = false;
    qCTGoPtrImpl<qCGameObject> m_pPlayPosition{this, 3};

private:
    bool IsPlayPositionSet() const;
    qIGoPtrOwner* OwnerObject() const;

    qCFModEvent3dInstance m_o3dInstance;
    qCFModEvent2dInstance m_o2dInstance;
};

class qCStopFModEventCineBloc : public qICineBloc
{
    Q_META_CLASS(qCStopFModEventCineBloc, 0x06DCE958u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The bloc, the identifier, the force flag.
    bool Serialize(qISerializer& s) override;
    // Older data name the class "qCCineBlocStopFModEvent".
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    f32 GetDuration() const override { return 1.0f; }
    // Every play bloc of exactly the play class in the cinematic's set (the cinematic alone when it
    // has no set) whose identifier is the same stops its instances.
    void OnStart(const qSTime& time) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTString<qChar> m_sInstanceIdentifier;
    bool m_bForceStop = false;
};
