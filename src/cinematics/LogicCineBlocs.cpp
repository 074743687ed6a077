/*
 * Runs game logic from a cinematic's timeline, with the work done mainly in OnStart. For the
 * signal and delegate blocs, Activate prepares the binding, OnSceneChanged refreshes it and
 * Deactivate undoes it before the base class deactivates. The value and event blocs look their
 * target up at the start instead and do nothing without one. Both delegate blocs go through
 * FireDelegate, which retries a failed look-up. Flags added in later minor versions sit at the end
 * of the stored form and are read only where the data has them.
 */
#include "cinematics/LogicCineBlocs.h"

#include "cinematics/BlocHelpers.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameProbe.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameAtom.h"
#include "game_objects/GameObject.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Variant.h"

// No copy callbacks: copying a game-object pointer, a delegate or a game call signal is a
// programming error, and a cinematic duplicates its blocs through their stored form.
Q_META_CLASS_REGISTER(qCCineBlocObjectValueSet, qICineBloc, MetaClassOption_NoCopy,
                      &qCCineBlocObjectValueSet::_RegisterMembers)
Q_META_CLASS_REGISTER(qCCineBlocGameCall, qIInstantCineBloc, MetaClassOption_NoCopy, &qCCineBlocGameCall::_RegisterMembers)
Q_META_CLASS_REGISTER(qCGoNamedEventCineBloc, qIInstantCineBloc, MetaClassOption_NoCopy,
                      &qCGoNamedEventCineBloc::_RegisterMembers)
Q_META_CLASS_REGISTER(qCCineBlocDelegate, qIInstantCineBloc, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCCineBlocDelegate::kVersionMinor);
    meta->SetLabel("Invoke GO method"_qs);
})
Q_META_CLASS_REGISTER(qCCineBlocDelegateDuration, qIDurationCineBloc, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qCCineBlocDelegateDuration::kVersionMinor);
    meta->SetLabel("Invoke GO method on duration"_qs);
})

// ---------------------------------------------------------------------------------------------
// Value set

void qCCineBlocObjectValueSet::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCineBlocObjectValueSet;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Object value set cinematic bloc"_qs);
    RegisterMetaAttribute<C, &C::m_pTargetGoPtr>(meta, 0x02780009u, "m_pTargetGoPtr"_qs, "Target"_qs);
    RegisterMetaAttribute<C, &C::m_bBoolValue>(meta, 0x0278000Au, "m_bBoolValue"_qs, "Value to set"_qs);
    RegisterMetaAttribute<C, &C::m_uMetaMemberId>(meta, 0x0278000Bu, "m_uMetaMemberId"_qs, "Member Id"_qs);
}

bool qCCineBlocObjectValueSet::Serialize(qISerializer& s)
{
    return qICineBloc::Serialize(s) && m_pTargetGoPtr.Serialize(s) && s.SerializeBool(m_bBoolValue, "m_bBoolValue") &&
           s.SerializeUInt(m_uMetaMemberId, "m_uMetaMemberId");
}

void qCCineBlocObjectValueSet::GetClassLabel(qCTString<qChar>& out) const
{
    out.Assign(m_pTargetGoPtr.GetPath());
}

void qCCineBlocObjectValueSet::Activate()
{
    qICineBloc::Activate();
    // OnStart repeats this look-up, so the target found at the start is the one written to, even
    // if it differs from this one.
    m_pTarget = m_pTargetGoPtr.Get(GoPtrReason_Other);
}

void qCCineBlocObjectValueSet::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    m_pTarget = m_pTargetGoPtr.Get(GoPtrReason_Other);
    if (!m_pTarget)
        return;
    // The target's own class only: a member registered by a base class is not looked for.
    const qIMetaClass* meta = m_pTarget->GetMetaClass();
    // Attributes come first, so an id present in both lists means the attribute.
    qIMetaMember* member = meta->FindMemberInList(EMetaMemberList::Attributes, m_uMetaMemberId, false);
    if (!member)
        member = meta->FindMemberInList(EMetaMemberList::Properties, m_uMetaMemberId, false);
    // An id that the class does not know leaves the target untouched.
    if (!member)
        return;
    qCVariant value;
    // The variant refers to the bloc's own member, which outlives the call below.
    value.SetReferenceTo(m_bBoolValue);
    static_cast<qIMetaField*>(member)->SetValueConstrained(static_cast<qIBase*>(m_pTarget), value, kMetaWholeValue, 0);
}

// ---------------------------------------------------------------------------------------------
// Game call

void qCCineBlocGameCall::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCineBlocGameCall;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, kVersionMinor);
    meta->SetLabel("Game signal"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bIgnoreOnSkip, 0x071EE29Fu);
    RegisterMetaAttribute<C, &C::m_oGameSignal>(meta, 0x071EE2A0u, "m_oGameSignal"_qs, "Signal"_qs);
}

bool qCCineBlocGameCall::Serialize(qISerializer& s)
{
    // Data of version 1.0 ends after the signal, and the skip flag then keeps its current value.
    return qICineBloc::Serialize(s) && SerializeGameCallSignal(s, m_oGameSignal) &&
           (!HasStoredMember(s, kTypeId, 1) || s.SerializeBool(m_bIgnoreOnSkip, "m_bIgnoreOnSkip"));
}

void qCCineBlocGameCall::GetClassLabel(qCTString<qChar>& out) const
{
    const qIMetaClass* meta = GetMetaClass();
    out.Append(meta->GetLabel().IsEmpty() ? meta->GetName() : meta->GetLabel());
}

void qCCineBlocGameCall::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    // An object that is not a game atom reaches the signal as null.
    m_oGameSignal.Check(pass, report, dynamic_cast<qIGameAtom*>(const_cast<qIBase*>(object)));
}

void qCCineBlocGameCall::Activate()
{
    qIInstantCineBloc::Activate();
    // The signal has to be started with its scene before OnStart can fire it.
    m_oGameSignal.Start(GameSceneOf(*this));
}

void qCCineBlocGameCall::OnSceneChanged()
{
    m_oGameSignal.OnSceneChanged();
}

void qCCineBlocGameCall::Deactivate()
{
    // Stopped before the base class deactivates, the reverse of the order in Activate.
    m_oGameSignal.Stop();
    qIInstantCineBloc::Deactivate();
}

void qCCineBlocGameCall::OnStart(const qSTime& time)
{
    qIInstantCineBloc::OnStart(time);
    qSGameCallArgs args;
    args.m_pScene = GameSceneOf(*this);
    // Without a game scene both pointers are null, and the signal is fired all the same.
    args.m_pGame = args.m_pScene ? args.m_pScene->GetGame() : nullptr;
    // A bloc outside a cinematic leaves the position at the default of qSGameCallArgs.
    if (m_pCinematic)
        args.m_vPosition = m_pCinematic->m_mTransform.GetTranslation();
    m_oGameSignal.Fire(args);
}

// ---------------------------------------------------------------------------------------------
// Named event

void qCGoNamedEventCineBloc::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCGoNamedEventCineBloc;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Game Object Named Event"_qs);
    Q_META_ATTRIBUTE(meta, C, m_pTarget, 0x013AA7E8u);
    Q_META_ATTRIBUTE(meta, C, m_sEventName, 0x013AA7E9u);
}

bool qCGoNamedEventCineBloc::Serialize(qISerializer& s)
{
    return qICineBloc::Serialize(s) && m_pTarget.Serialize(s) && s.SerializeString(m_sEventName, "m_sEventName");
}

void qCGoNamedEventCineBloc::OnStart(const qSTime& time)
{
    qIInstantCineBloc::OnStart(time);
    // The event is a temporary that lives only until OnNamedEvent returns, so a receiver must not
    // keep a reference to it.
    if (qCGameObject* target = m_pTarget.Get(GoPtrReason_Other))
        static_cast<qIGameNamedEventReceiver*>(target)->OnNamedEvent(qCGameNamedEvent(m_sEventName));
}

// ---------------------------------------------------------------------------------------------
// Delegates

bool qICineBlocDelegateHolder::FireDelegate()
{
    // Covers a target that could not be found at activation or has gone since. The second test
    // gives up quietly until the next call, which looks again.
    if (!m_oDelegate.IsValid())
        m_oDelegate.Reresolve();
    if (!m_oDelegate.IsValid())
        return false;
    return m_oDelegate.Invoke(qCVariantVector(), nullptr);
}

void qICineBlocDelegateHolder::InvokeDelegate(f32 value)
{
    // Unlike FireDelegate, this does not look the target up again: a delegate that is not valid
    // drops the value.
    if (!m_oDelegate.IsValid())
        return;
    qCVariantVector arguments;
    // The argument refers to the parameter on the stack, so the vector is only good for the call
    // made here.
    arguments.AppendDefault()->SetReferenceTo(value);
    m_oDelegate.Invoke(arguments, nullptr);
}

bool qCCineBlocDelegate::Serialize(qISerializer& s)
{
    // Version 1.0 stores neither flag, 1.1 only m_bIgnoreOnSkip and 1.2 both, so their order must
    // stay as it is.
    return qICineBloc::Serialize(s) && m_oDelegate.Serialize(s) &&
           (!HasStoredMember(s, kTypeId, 1) || s.SerializeBool(m_bIgnoreOnSkip, "m_bIgnoreOnSkip")) &&
           (!HasStoredMember(s, kTypeId, 2) || s.SerializeBool(m_bOnlyOnSkip, "m_bOnlyOnSkip"));
}

void qCCineBlocDelegate::GetClassLabel(qCTString<qChar>& out) const
{
    m_oDelegate.GetDescription(out);
}

void qCCineBlocDelegate::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    if (pass == 0)
        m_oDelegate.Check(report, pass, "CineBlocDelegate", object);
}

void qCCineBlocDelegate::Activate()
{
    qIInstantCineBloc::Activate();
    // A target missing at this point is no failure, as FireDelegate tries again when the bloc
    // starts.
    m_oDelegate.Resolve();
}

void qCCineBlocDelegate::OnSceneChanged()
{
    m_oDelegate.Reresolve();
}

void qCCineBlocDelegate::Deactivate()
{
    m_oDelegate.Unresolve();
    qIInstantCineBloc::Deactivate();
}

void qCCineBlocDelegate::OnStart(const qSTime& time)
{
    qIInstantCineBloc::OnStart(time);
    // The exact opposite of the test in OnSkipped, so one setting never fires in both places. With
    // only-on-skip off it fires here; with it on, only in OnSkipped; with both flags on it fires
    // here again, since a skip that ignores the bloc would otherwise leave it without any call.
    if (!m_bOnlyOnSkip || m_bIgnoreOnSkip)
        FireDelegate();
}

void qCCineBlocDelegate::OnSkipped()
{
    if (m_bOnlyOnSkip && !m_bIgnoreOnSkip)
        FireDelegate();
}

bool qCCineBlocDelegateDuration::Serialize(qISerializer& s)
{
    // The update flag is part of every version and is read without a test; the skip flag came with
    // 1.1 and therefore stands last.
    return qIDurationCineBloc::Serialize(s) && m_oDelegate.Serialize(s) &&
           s.SerializeBool(m_bInvokeOnUpdate, "m_bInvokeOnUpdate") &&
           (!HasStoredMember(s, kTypeId, 1) || s.SerializeBool(m_bIgnoreOnSkip, "m_bIgnoreOnSkip"));
}

void qCCineBlocDelegateDuration::GetClassLabel(qCTString<qChar>& out) const
{
    m_oDelegate.GetDescription(out);
}

void qCCineBlocDelegateDuration::Check(u32 pass, qCCheckReport& report, const qIBase* object)
{
    if (pass == 0)
        m_oDelegate.Check(report, pass, "CineBlocDelegateDuration", object);
}

void qCCineBlocDelegateDuration::Activate()
{
    qIDurationCineBloc::Activate();
    m_oDelegate.Resolve();
}

void qCCineBlocDelegateDuration::OnSceneChanged()
{
    m_oDelegate.Reresolve();
}

void qCCineBlocDelegateDuration::Deactivate()
{
    m_oDelegate.Unresolve();
    qIDurationCineBloc::Deactivate();
}

void qCCineBlocDelegateDuration::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    // Runs whatever m_bInvokeOnUpdate says; that flag only adds the calls made from OnUpdate.
    FireDelegate();
}

void qCCineBlocDelegateDuration::OnUpdate(const qSTime&)
{
    // While the target cannot be found, each of these updates repeats the look-up in FireDelegate,
    // so a target that appears in mid-span is picked up by the next update.
    if (m_bInvokeOnUpdate)
        FireDelegate();
}
