// Blocs that act on game logic at a point of a cinematic's timeline: write a reflected bool member
// of a game object, fire a game-call signal, send a named event to a game object, and invoke a
// reflected method of a game object once at the start or on every update of a span. Their
// game-object pointers, calls and delegates resolve through the cinematic (the bloc is their
// owner). None of them can be copied: a cinematic duplicates its blocs through their stored form.
#pragma once

#include "game_framework/CineBloc.h"
#include "game_framework/GameCall.h"
#include "game_objects/GoDelegate.h"
#include "meta/GoPtr.h"

class qCGameObject;

// Writes m_bBoolValue into the member of the target whose id is m_uMetaMemberId when it starts.
class qCCineBlocObjectValueSet : public qICineBloc
{
    Q_META_CLASS(qCCineBlocObjectValueSet, 0x02780008u)

public:
    qCCineBlocObjectValueSet() = default;
    qCCineBlocObjectValueSet(const qCCineBlocObjectValueSet&) = delete;
    qCCineBlocObjectValueSet& operator=(const qCCineBlocObjectValueSet&) = delete;

    // The bloc, the target, the value, the member id.
    bool Serialize(qISerializer& s) override;
    // The target's path.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // A fixed tenth of a second that cannot be stretched (no duration of its own).
    f32 GetDuration() const override { return 0.1f; }
    void Activate() override;
    // The target is looked up again; the member is searched among the attributes, then the
    // properties, that the target's own class registered; its constraints may refuse the value.
    void OnStart(const qSTime& time) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCGameObject> m_pTargetGoPtr{this, 3};
    bool m_bBoolValue = false;
    u32 m_uMetaMemberId = 0;

private:
    qCGameObject* m_pTarget = nullptr; // the last one resolved; not owned
};

// Fires its signal when it starts: each call is queued in the scene's delayed-call queue, so even a
// call without delay runs when the scene works through its queue.
class qCCineBlocGameCall : public qIInstantCineBloc
{
    Q_META_CLASS(qCCineBlocGameCall, 0x071EE29Eu)

public:
    static constexpr u16 kVersionMinor = 1;

    qCCineBlocGameCall() = default;
    qCCineBlocGameCall(const qCCineBlocGameCall&) = delete;
    qCCineBlocGameCall& operator=(const qCCineBlocGameCall&) = delete;

    // The bloc, the signal (its calls attached again after a read), the skip flag (1.1).
    bool Serialize(qISerializer& s) override;
    // Appends "Game signal".
    void GetClassLabel(qCTString<qChar>& out) const override;
    bool IsIgnoredOnSkip() const override { return m_bIgnoreOnSkip; }
    // Every call's own check, in order.
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    // The signal knows the cinematic's scene and starts its calls.
    void Activate() override;
    void OnSceneChanged() override;
    // Queued calls leave the queue, the calls stop, the signal forgets its scene.
    void Deactivate() override;
    // Game and scene of the cinematic, no sender, the cinematic's world position.
    void OnStart(const qSTime& time) override;

    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bIgnoreOnSkip = false;
    qCGameCallSignal m_oGameSignal{this};
};

// Sends its event to the target's named-event receiver when it starts; the target is looked up only
// then.
class qCGoNamedEventCineBloc : public qIInstantCineBloc
{
    Q_META_CLASS(qCGoNamedEventCineBloc, 0x013AA7E7u)

public:
    qCGoNamedEventCineBloc() = default;
    qCGoNamedEventCineBloc(const qCGoNamedEventCineBloc&) = delete;
    qCGoNamedEventCineBloc& operator=(const qCGoNamedEventCineBloc&) = delete;

    // The bloc, the target, the event name.
    bool Serialize(qISerializer& s) override;
    void OnStart(const qSTime& time) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCGameObject> m_pTarget{this, 3};
    qCTString<qChar> m_sEventName;
};

// What both delegate blocs share: the delegate bound from Activate to Deactivate, fired after a
// fresh look-up when it cannot be invoked as it is.
class qICineBlocDelegateHolder
{
public:
    explicit qICineBlocDelegateHolder(qIGoPtrOwner* host) { m_oDelegate.SetOwner(host); }
    // The copy binds the same target and method, hosted by the copy's bloc (a delegate itself is
    // never copied).
    qICineBlocDelegateHolder(const qICineBlocDelegateHolder& other, qIGoPtrOwner* host)
    {
        m_oDelegate.SetOwner(host);
        m_oDelegate.TakeBinding(other.m_oDelegate);
    }

    // Invokes the method without arguments; looks the target up again first when it cannot be
    // invoked. Whether the method ran.
    bool FireDelegate();
    // Invokes the method with one float when it can be invoked as it is.
    void InvokeDelegate(f32 value);

    qCGoDelegate m_oDelegate;
};

// Invokes its method when it starts, or only when a skip passes over it.
class qCCineBlocDelegate : public qIInstantCineBloc, public qICineBlocDelegateHolder
{
    Q_META_CLASS(qCCineBlocDelegate, 0x069E1C0Au)

public:
    static constexpr u16 kVersionMinor = 2;

    qCCineBlocDelegate() : qICineBlocDelegateHolder(this) {}
    qCCineBlocDelegate(const qCCineBlocDelegate&) = delete;
    qCCineBlocDelegate& operator=(const qCCineBlocDelegate&) = delete;

    // The bloc, the delegate, the skip flag (1.1), the only-on-skip flag (1.2).
    bool Serialize(qISerializer& s) override;
    // Appends the delegate's label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    bool IsIgnoredOnSkip() const override { return m_bIgnoreOnSkip; }
    // The delegate's check in pass 0, under "CineBlocDelegate".
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    void OnStart(const qSTime& time) override;
    void OnSkipped() override;

    bool m_bIgnoreOnSkip = false;
    // Fires only when a skip passes over the bloc (unless skips ignore it).
    bool m_bOnlyOnSkip = false;
};

// Invokes its method when it starts and, with m_bInvokeOnUpdate, on every update of its span.
class qCCineBlocDelegateDuration : public qIDurationCineBloc, public qICineBlocDelegateHolder
{
    Q_META_CLASS(qCCineBlocDelegateDuration, 0x08643663u)

public:
    static constexpr u16 kVersionMinor = 1;

    qCCineBlocDelegateDuration() : qIDurationCineBloc(1.0f), qICineBlocDelegateHolder(this) {}
    qCCineBlocDelegateDuration(const qCCineBlocDelegateDuration&) = delete;
    qCCineBlocDelegateDuration& operator=(const qCCineBlocDelegateDuration&) = delete;

    // The bloc, the duration, the delegate, the update flag, the skip flag (1.1).
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;
    bool IsIgnoredOnSkip() const override { return m_bIgnoreOnSkip; }
    // The delegate's check in pass 0, under "CineBlocDelegateDuration".
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override;
    void Activate() override;
    void OnSceneChanged() override;
    void Deactivate() override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;

    bool m_bIgnoreOnSkip = false;
    bool m_bInvokeOnUpdate = false;
};
