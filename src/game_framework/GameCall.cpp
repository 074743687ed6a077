/*
 * Delays game calls and runs them in order of scene time. A signal holds a list of calls; firing
 * it puts each enabled call into the scene's schedule step with a copy of the arguments and a
 * trigger time, and Execute later runs the entries that are due. A signal must be started with a
 * scene before it can fire, and stopping it takes its calls' entries off the queue. The queue
 * holds plain pointers, so a call that leaves its signal must also leave the queue, which Detach
 * sees to.
 */
#include "game_framework/GameCall.h"

#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "meta/MetaField.h"

namespace
{
void FillGameCall(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qIGameCall::kVersionMajor, qIGameCall::kVersionMinor);
    // Limits the delay to 0 or more, so an edited call cannot be due before the moment its signal
    // fires.
    if (auto* delay = Q_META_ATTRIBUTE(meta, qIGameCall, m_fDelay, 0))
        delay->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
}

void FillGameCallSignal(qIMetaClass* meta)
{
    meta->SetLabel("Game signal"_qs);
}

// Files of format minor versions before this one store no version word in a signal.
constexpr u16 kSignalVersionFormatMinor = 8;
} // namespace

Q_META_CLASS_REGISTER(qIGameCall, qISerializableCall0, MetaClassOption_Abstract, &FillGameCall)
Q_META_CLASS_REGISTER(qCGameCallSignal, qCSerializableCallSignal0, MetaClassOption_NoCopy, &FillGameCallSignal)

// ---------------------------------------------------------------------------------------------
// Arguments

qSGameCallArgs::qSGameCallArgs(qIGameSceneObject* sender, const qCVec3& position)
    : m_pSender(sender), m_vPosition(position)
{
    if (sender)
    {
        m_pGame = sender->GetGame();
        m_pScene = sender->GetScene();
    }
}

qSGameCallArgs::qSGameCallArgs(qIGameSceneObject* sender)
    : qSGameCallArgs(sender, sender ? sender->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f))
{
}

// ---------------------------------------------------------------------------------------------
// The call

qIGameCall::~qIGameCall()
{
    // Takes the call out of its signal's list and the queue, which would otherwise keep pointers
    // to a deleted object.
    Detach();
}

bool qIGameCall::Serialize(qISerializer& s)
{
    if (!qISerializableCall0::Serialize(s))
        return false;
    // Minor 0 files store no delay; nothing may be read for it, and m_fDelay keeps its value.
    if (!s.IsSaving() && !s.IsReleasing() && s.GetClassVersion(kTypeId).m_uMinor == 0)
        return true;
    return s.SerializeFloat(m_fDelay, nullptr);
}

void qIGameCall::OnAttach(qCSerializableCallSignal0& signal)
{
    // The first game signal to attach a call keeps it. A call shared with a second signal is not
    // linked again, because it has only one list node and one m_pSignal.
    if (signal.GetTypeId() != qCGameCallSignal::kTypeId || qCTNodeListNode<qIGameCall>::IsLinked())
        return;
    auto& gameSignal = static_cast<qCGameCallSignal&>(signal);
    m_pSignal = &gameSignal;
    gameSignal.m_oCalls.Append(this);
}

void qIGameCall::OnDetach(qCSerializableCallSignal0& signal)
{
    // A signal that merely shares the call may let go of it without disturbing the link to the
    // first one.
    if (&signal == m_pSignal)
        Detach();
}

void qIGameCall::Detach()
{
    if (!m_pSignal)
        return;
    // No entry of a call that leaves its signal may stay queued: the call may be deleted next.
    if (qCGameScene* scene = m_pSignal->GetScene())
        scene->GetGameCallStep().RemoveCall(this);
    if (qCTNodeListNode<qIGameCall>::GetList() == &m_pSignal->m_oCalls)
        qCGameCallSignal::CallList::Unlink(this);
    m_pSignal = nullptr;
}

qCGameObject* qIGameCall::FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context)
{
    qIGoPtrOwner* owner = m_pSignal ? m_pSignal->GetOwner() : nullptr;
    return owner ? owner->FindGo(name, context) : nullptr;
}

void qIGameCall::EnumerateContexts(qIGoPtrOwnerContextLister& lister)
{
    if (qIGoPtrOwner* owner = m_pSignal ? m_pSignal->GetOwner() : nullptr)
        owner->EnumerateContexts(lister);
}

qSGoPtrContext qIGameCall::GetContext(const qCTStringRef<qChar>& context)
{
    qIGoPtrOwner* owner = m_pSignal ? m_pSignal->GetOwner() : nullptr;
    return owner ? owner->GetContext(context) : qSGoPtrContext{};
}

const qSGameCallArgs* qIGameCall::GetArgs() const
{
    return m_pSignal ? m_pSignal->m_pCurrentArgs : nullptr;
}

void qIGameCall::Run(const qSGameCallArgs& args)
{
    qCGameCallSignal* signal = m_pSignal;
    if (!signal)
        return;
    // The previous arguments are saved because a call can lead to another run on the same signal;
    // when the inner run returns, the outer call finds its own arguments again. The pointer given
    // out by GetArgs is valid only while Call runs.
    const qSGameCallArgs* previous = signal->m_pCurrentArgs;
    signal->m_pCurrentArgs = &args;
    Call();
    // The call may have left its signal meanwhile.
    if (m_pSignal == signal)
        signal->m_pCurrentArgs = previous;
}

// ---------------------------------------------------------------------------------------------
// The signal

qCGameCallSignal::~qCGameCallSignal()
{
    DeleteCalls();
    // Calls that another signal keeps (shared file objects) leave this one's list.
    while (qIGameCall* call = m_oCalls.PopFirst())
        call->m_pSignal = nullptr;
}

bool qCGameCallSignal::Serialize(qISerializer& s)
{
    if (!qCSerializableCallSignal0::Serialize(s))
        return false;
    if (!s.IsSaving() && !s.IsReleasing() && s.GetVersion().m_u16Minor < kSignalVersionFormatMinor)
        return true;
    // Saving writes version 1 and a false flag. Loading a version of 0 stops after the version
    // word, and the flag of later versions is read only to move past it.
    u32 version = 1;
    if (!s.SerializeUInt(version, nullptr))
        return false;
    if (version == 0)
        return true;
    bool dropped = false;
    return s.SerializeBool(dropped, nullptr);
}

void qCGameCallSignal::OnCallAdded(qISerializableCall0& call, bool)
{
    // Start has already gone through the list of an active signal, so a call added later is told
    // about the scene here. The kind test is needed because the base signal can also hold calls
    // that are not game calls.
    if (m_bActive && call.GetMetaClass()->IsKindOf(qIGameCall::GetStaticMetaClass()))
        static_cast<qIGameCall&>(call).OnEnterScene();
}

void qCGameCallSignal::OnCallRemoved(qISerializableCall0& call)
{
    if (m_bActive && call.GetMetaClass()->IsKindOf(qIGameCall::GetStaticMetaClass()))
        static_cast<qIGameCall&>(call).OnExitScene();
}

void qCGameCallSignal::Start(qCGameScene* scene)
{
    // Scene and active flag are set before the loop, so a call can already use its signal's scene
    // in OnEnterScene.
    m_pScene = scene;
    m_bActive = true;
    for (qIGameCall* call : m_oCalls)
        call->OnEnterScene();
}

void qCGameCallSignal::Stop()
{
    for (qIGameCall* call = m_oCalls.GetFirst(); call != CallList::GetEnd();)
    {
        // The successor is taken first because OnExitScene may remove the call from the list.
        qIGameCall* next = CallList::Next(call);
        if (m_pScene)
            m_pScene->GetGameCallStep().RemoveCall(call);
        call->OnExitScene();
        call = next;
    }
    m_bActive = false;
    m_pScene = nullptr;
}

void qCGameCallSignal::PostLoadResources()
{
    for (qIGameCall* call : m_oCalls)
        call->PostLoadResources();
}

void qCGameCallSignal::OnSceneChanged()
{
    for (qIGameCall* call : m_oCalls)
        call->OnSceneChanged();
}

void qCGameCallSignal::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    for (qIGameCall* call : m_oCalls)
        call->Check(pass, report, atom);
}

// Only queues the calls; none runs before Execute. Without a scene the firing is lost. At scene
// time 10, calls with delays 2 and 0.5 get the trigger times 12 and 10.5, so the second runs
// first.
void qCGameCallSignal::Fire(const qSGameCallArgs& args)
{
    if (!m_pScene)
        return;
    const f32 now = m_pScene->GetSceneTime().m_fTotal;
    qCGameCallScheduleStep& step = m_pScene->GetGameCallStep();
    // Last to first, each in front of equal trigger times: one firing's calls run in attach order.
    for (qIGameCall* call = m_oCalls.GetLast(); call; call = call->qCTNodeListNode<qIGameCall>::GetPrevious())
        if (call->m_bEnable)
            step.Insert(call, args, now + call->m_fDelay);
}

f32 qCGameCallSignal::GetMaxDelay() const
{
    f32 delay = 0.0f;
    for (qIGameCall* call : m_oCalls)
        if (call->m_bEnable && call->m_fDelay > delay)
            delay = call->m_fDelay;
    return delay;
}

void qCGameCallSignal::GetDescription(qCTString<qChar>& out) const
{
    const u32 count = m_oCalls.GetCount();
    out.Clear();
    if (count == 0)
        out.Assign("empty"_qs);
    else if (count == 1)
        out.Assign("1 call"_qs);
    else
        FormatText(out, "{0} calls", count);
}

void qCGameCallSignal::Assign(const qCGameCallSignal& other)
{
    // Assigning to itself would delete the very calls that are about to be copied.
    if (&other == this)
        return;
    DeleteCalls();
    for (qISerializableCall0* call : other.GetCalls())
    {
        qISerializable* copy = nullptr;
        // A call that cannot be duplicated is skipped, so the result may hold fewer calls than the
        // source.
        if (!call || !call->DuplicateOne(copy) || !copy)
            continue;
        AddCall(static_cast<qISerializableCall0*>(copy), false);
    }
}

bool SerializeGameCallSignal(qISerializer& s, qCGameCallSignal& signal)
{
    if (!signal.Serialize(s))
        return false;
    if (!s.IsSaving() && !s.IsReleasing())
        signal.InitCalls();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The queue

void qCGameCallScheduleStep::Insert(qIGameCall* call, const qSGameCallArgs& args, f32 trigger)
{
    auto* entry = new qSDelayedGameCall{nullptr, call, args, trigger};
    qSDelayedGameCall** link = &m_pHead;
    // Keeps the queue sorted by rising trigger time. The strict comparison stops at the first
    // equal entry: 3 inserted into 1, 3, 5 lands before the old 3, which is what Fire's backward
    // walk relies on.
    while (*link && (*link)->m_fTrigger < trigger)
        link = &(*link)->m_pNext;
    entry->m_pNext = *link;
    *link = entry;
}

void qCGameCallScheduleStep::RemoveCall(const qIGameCall* call)
{
    // Walking over the links instead of the entries lets the head be removed like any other. After
    // a removal the link already shows the next entry, so it must not advance; all entries of the
    // call go.
    for (qSDelayedGameCall** link = &m_pHead; *link;)
    {
        qSDelayedGameCall* entry = *link;
        if (entry->m_pCall != call)
        {
            link = &entry->m_pNext;
            continue;
        }
        *link = entry->m_pNext;
        delete entry;
    }
}

void qCGameCallScheduleStep::Clear()
{
    while (qSDelayedGameCall* entry = m_pHead)
    {
        m_pHead = entry->m_pNext;
        delete entry;
    }
}

u32 qCGameCallScheduleStep::GetCount() const
{
    u32 count = 0;
    for (const qSDelayedGameCall* entry = m_pHead; entry; entry = entry->m_pNext)
        ++count;
    return count;
}

void qCGameCallScheduleStep::Execute(const qSTime& time)
{
    u32 run = 0;
    while (m_pHead && m_pHead->m_fTrigger <= time.m_fTotal)
    {
        // A call without delay that fires its own signal is due again at once and would keep this
        // loop going forever. The limit is tested before the entry is taken, so the waiting
        // entries stay queued for the next update.
        if (run == kMaxEntriesPerPass)
        {
            qCTString<qChar> label;
            m_pHead->m_pCall->GetClassLabel(label);
            qLogWarn("Game call '%s' keeps firing without delay: %u queued calls wait for the next update",
                     label.GetData(), GetCount());
            return;
        }
        ++run;
        // Off the queue before it runs, so that the call may change the queue (its own entries
        // included) and its arguments stay valid until it returns.
        qSDelayedGameCall* entry = m_pHead;
        m_pHead = entry->m_pNext;
        entry->m_pNext = nullptr;
        entry->m_pCall->Run(entry->m_oArgs);
        // Only the entry is touched after Run, since the call itself may have been deleted while
        // it ran.
        delete entry;
    }
}
