/*
 * Implements game calls that a signal runs: one fires a success or failure signal by a test, one
 * fires a weighted random pick among its entries, one writes a log line and one requests a master
 * level. The two branching calls own nested signals, which follow the call's own life: started on
 * scene entry with the scene of the owning signal, told of scene changes, stopped on exit or
 * destruction. When called, they hand the arguments they were run with on to the nested signal
 * they choose. Each call also registers its editable attributes and builds a label from its
 * current data.
 */
#include "game_framework/BuiltinGameCalls.h"

#include "game_framework/GameScene.h"
#include "game_framework/GameTest.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/LogLevel.h"
#include "maths/Random.h"
#include "meta/EnumInstances.h"
#include "meta/MetaField.h"

#include <cstdio>

namespace
{
void FillConditional(qIMetaClass* meta)
{
    meta->SetLabel("Conditional"_qs);
    Q_META_ATTRIBUTE(meta, qCConditionalGameCall, m_oProbe, 8933);
    Q_META_ATTRIBUTE(meta, qCConditionalGameCall, m_oSignalSuccess, 8934);
    Q_META_ATTRIBUTE(meta, qCConditionalGameCall, m_oSignalFailure, 8935);
}

void FillRandom(qIMetaClass* meta)
{
    meta->SetLabel("Random signals"_qs);
}

void FillRandomEntry(qIMetaClass* meta)
{
    meta->SetLabel("Entry"_qs);
    // Weights are relative and need not add up to 1 or 100, because picking and labelling both
    // work against the sum of the entries.
    if (auto* probability = Q_META_ATTRIBUTE(meta, qCRandomGameCallEntry, m_fProbability, 18037))
        probability->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
    Q_META_ATTRIBUTE(meta, qCRandomGameCallEntry, m_oSignal, 18036);
}

void FillLog(qIMetaClass* meta)
{
    meta->SetLabel("Log"_qs);
    Q_META_ATTRIBUTE(meta, qCLogGameCall, m_sMsg, 8233)->SetLabel("Message"_qs);
    Q_META_ATTRIBUTE(meta, qCLogGameCall, m_eLevel, 8234)->SetLabel("Level"_qs);
}

// A serializer has a third mode, releasing, so not saving alone does not mean that data is being
// read.
bool IsReading(const qISerializer& s)
{
    return !s.IsSaving() && !s.IsReleasing();
}
} // namespace

Q_META_CLASS_REGISTER(qCConditionalGameCall, qIGameCall, MetaClassOption_NoCopy, &FillConditional)
Q_META_CLASS_REGISTER(qCRandomGameCall, qIGameCall, MetaClassOption_NoCopy, &FillRandom)
Q_META_CLASS_REGISTER(qCRandomGameCallEntry, qISerializable, MetaClassOption_NoCopy, &FillRandomEntry)
static void FillSetMasterLevel(qIMetaClass* meta)
{
    meta->SetLabel("Set master level"_qs);
    Q_META_ATTRIBUTE(meta, qCSetMasterLevelGameCall, m_oLevelRef, 1491);
}
Q_META_CLASS_REGISTER(qCSetMasterLevelGameCall, qIGameCall, MetaClassOption_None, &FillSetMasterLevel)
Q_META_CLASS_REGISTER(qCLogGameCall, qIGameCall, MetaClassOption_None, &FillLog)

// ---------------------------------------------------------------------------------------------
// Conditional

qCConditionalGameCall::~qCConditionalGameCall()
{
    // Either signal being active means the scene was entered and not left. The virtual call
    // resolves to this class's own version here, since a destructor is running.
    if (m_oSignalSuccess.IsActive() || m_oSignalFailure.IsActive())
        OnExitScene();
}

bool qCConditionalGameCall::Serialize(qISerializer& s)
{
    // The order of these steps is the stored order, and the first failure skips the rest.
    return qIGameCall::Serialize(s) && m_oProbe.Serialize(s) && SerializeGameCallSignal(s, m_oSignalSuccess) &&
           SerializeGameCallSignal(s, m_oSignalFailure);
}

void qCConditionalGameCall::GetClassLabel(qCTString<qChar>& out) const
{
    m_oProbe.GetClassLabel(out);
    out.Append(" ?"_qs);
}

void qCConditionalGameCall::Call()
{
    qIGameTest* test = m_oProbe.GetTest();
    const qSGameCallArgs* args = GetArgs();
    if (!test || !args)
        return;
    // When the test cannot give an answer, neither signal fires; that is different from the answer
    // false.
    bool raw = false;
    if (!test->Evaluate(raw))
        return;
    // Equal values mean the condition failed. With m_bNegate false, raw true fires success and raw
    // false fires failure; with m_bNegate true the two swap.
    if (raw == test->m_bNegate)
        m_oSignalFailure.Fire(*args);
    else
        m_oSignalSuccess.Fire(*args);
}

void qCConditionalGameCall::OnEnterScene()
{
    // The probe starts before the signals and stops after them in OnExitScene, so it is running
    // for as long as they can fire.
    m_oProbe.Start();
    qCGameScene* scene = GetSignal() ? GetSignal()->GetScene() : nullptr;
    m_oSignalSuccess.Start(scene);
    m_oSignalFailure.Start(scene);
}

void qCConditionalGameCall::OnExitScene()
{
    m_oSignalSuccess.Stop();
    m_oSignalFailure.Stop();
    m_oProbe.Stop();
}

void qCConditionalGameCall::OnSceneChanged()
{
    m_oProbe.OnSceneChanged();
    m_oSignalSuccess.OnSceneChanged();
    m_oSignalFailure.OnSceneChanged();
}

// ---------------------------------------------------------------------------------------------
// Random

bool qCRandomGameCallEntry::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && SerializeGameCallSignal(s, m_oSignal) &&
           s.SerializeFloat(m_fProbability, nullptr);
}

// Labels an entry with its zero-based position and its share of the total weight. Weights 1 and 3
// give 25% and 75%; if the sum is about zero, each entry shows an equal share, matching the even
// pick in PickEntry. An entry without an owner, or not in its owner's list, falls back to the base
// label.
void qCRandomGameCallEntry::GetClassLabel(qCTString<qChar>& out) const
{
    u32 index = 0;
    if (!m_pOwnerCall || !m_pOwnerCall->FindEntry(this, &index))
    {
        qISerializable::GetClassLabel(out);
        return;
    }
    const f32 total = m_pOwnerCall->GetTotalWeight();
    const f32 share = total <= 1e-7f ? 100.0f / f32(m_pOwnerCall->GetEntryCount()) : m_fProbability / total * 100.0f;
    char text[64];
    std::snprintf(text, sizeof(text), "Signal %d (% 3.00f%%)", i32(index), double(share));
    out.Assign(qCTStringRef<qChar>(text));
}

// Nested signals relay to the owner of the signal that holds the random call, or to nothing when
// that chain is broken.
qIGoPtrOwner* qCRandomGameCallEntry::GetRelayTarget() const
{
    qCGameCallSignal* signal = m_pOwnerCall ? m_pOwnerCall->GetSignal() : nullptr;
    return signal ? signal->GetOwner() : nullptr;
}

qCRandomGameCall::~qCRandomGameCall()
{
    for (qCRandomGameCallEntry* entry : m_vpEntries)
    {
        if (entry->m_oSignal.IsActive())
            entry->m_oSignal.Stop();
        delete entry;
    }
}

bool qCRandomGameCall::Serialize(qISerializer& s)
{
    if (!qIGameCall::Serialize(s))
        return false;
    // The entries are owned through raw pointers, so the old ones must be deleted before reading
    // replaces the list.
    if (IsReading(s))
    {
        for (qCRandomGameCallEntry* entry : m_vpEntries)
            delete entry;
        m_vpEntries.Clear();
    }
    const bool ok = SerializeVector(s, m_vpEntries);
    if (!s.IsSaving())
    {
        // Closes the gaps left by null entries while keeping the order: A, null, B becomes A, B
        // with kept at 2. The other methods dereference entries without a null check and rely on
        // this.
        u32 kept = 0;
        for (u32 i = 0; i < m_vpEntries.GetCount(); ++i)
            if (m_vpEntries[i])
                m_vpEntries[kept++] = m_vpEntries[i];
        m_vpEntries.Shrink(kept);
        for (qCRandomGameCallEntry* entry : m_vpEntries)
            entry->SetOwnerCall(this);
    }
    // Runs even when the list failed to serialize; both results must be good for success.
    const bool taken = TakeOwnedReferences(s, m_vpEntries, "a random game call's entries");
    return ok && taken;
}

f32 qCRandomGameCall::GetTotalWeight() const
{
    f32 total = 0.0f;
    for (const qCRandomGameCallEntry* entry : m_vpEntries)
        total += entry->m_fProbability;
    return total;
}

bool qCRandomGameCall::FindEntry(const qCRandomGameCallEntry* entry, u32* index) const
{
    for (u32 i = 0; i < m_vpEntries.GetCount(); ++i)
    {
        if (m_vpEntries[i] != entry)
            continue;
        if (index)
            *index = i;
        return true;
    }
    return false;
}

void qCRandomGameCall::StartEntry(qCRandomGameCallEntry& entry)
{
    // An entry added while the call is already active has missed OnEnterScene, so its signal is
    // started here. Otherwise OnEnterScene starts it later.
    qCGameCallSignal* own = GetSignal();
    if (own && own->IsActive())
        entry.m_oSignal.Start(own->GetScene());
}

// Takes ownership of the entry. Null is ignored, and so is an entry already in the list, which
// would otherwise be deleted twice.
void qCRandomGameCall::AddEntry(qCRandomGameCallEntry* entry)
{
    if (!entry || FindEntry(entry))
        return;
    entry->SetOwnerCall(this);
    m_vpEntries.Append(entry);
    StartEntry(*entry);
}

qCRandomGameCallEntry* qCRandomGameCall::CreateEntry()
{
    auto* entry = new qCRandomGameCallEntry;
    AddEntry(entry);
    return entry;
}

bool qCRandomGameCall::DuplicateEntry(u32 index)
{
    qCRandomGameCallEntry* source = GetEntry(index);
    qISerializable* copy = nullptr;
    if (!source || !source->DuplicateOne(copy) || !copy)
        return false;
    // The copy arrives as a base pointer owned by this function, so one of another type must be
    // deleted before giving up.
    auto* entry = dynamic_cast<qCRandomGameCallEntry*>(copy);
    if (!entry)
    {
        delete copy;
        return false;
    }
    // The copy goes right after its source: duplicating index 0 of A, B gives A, copy, B.
    entry->SetOwnerCall(this);
    *m_vpEntries.InsertAt(index + 1) = entry;
    StartEntry(*entry);
    return true;
}

void qCRandomGameCall::RemoveEntry(u32 index)
{
    qCRandomGameCallEntry* entry = GetEntry(index);
    if (!entry)
        return;
    if (entry->m_oSignal.IsActive())
        entry->m_oSignal.Stop();
    m_vpEntries.RemoveAt(index);
    delete entry;
}

// Returns the index of the entry to fire, or -1 when there are none. A single entry is taken
// without drawing a random number.
i32 qCRandomGameCall::PickEntry() const
{
    const u32 count = m_vpEntries.GetCount();
    if (count == 0)
        return -1;
    if (count == 1)
        return 0;
    const f32 total = GetTotalWeight();
    // Without a usable sum the pick is even. Written as a negated comparison, the test also
    // catches a NaN total.
    if (!(total > 1e-7f))
        return i32(qRand() % count);
    // Draws a point from 0 up to just below the total, in steps of a thousandth, then walks the
    // weights until it is used up. With weights 1 and 3, a draw of 200 gives 0.8 and picks entry
    // 0; a draw of 500 gives 2.0, leaves 1.0 after entry 0 and falls through to entry 1.
    f32 r = f32(qRand() % 1000) * 0.001f * total;
    for (u32 i = 0; i + 1 < count; ++i)
    {
        r -= m_vpEntries[i]->m_fProbability;
        if (r <= 0.0f)
            return i32(i);
    }
    // The last entry needs no test, so a remainder left by rounding still yields a valid index.
    return i32(count - 1);
}

void qCRandomGameCall::Call()
{
    const qSGameCallArgs* args = GetArgs();
    const i32 index = PickEntry();
    if (index < 0 || !args)
        return;
    m_vpEntries[u32(index)]->m_oSignal.Fire(*args);
}

void qCRandomGameCall::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    for (qCRandomGameCallEntry* entry : m_vpEntries)
        entry->Check(pass, report, atom);
}

void qCRandomGameCall::OnEnterScene()
{
    qCGameScene* scene = GetSignal() ? GetSignal()->GetScene() : nullptr;
    // Every entry is started, not just one, because the pick is made anew on each call.
    for (qCRandomGameCallEntry* entry : m_vpEntries)
        entry->m_oSignal.Start(scene);
}

void qCRandomGameCall::OnExitScene()
{
    for (qCRandomGameCallEntry* entry : m_vpEntries)
        entry->m_oSignal.Stop();
}

void qCRandomGameCall::OnSceneChanged()
{
    for (qCRandomGameCallEntry* entry : m_vpEntries)
        entry->m_oSignal.OnSceneChanged();
}

// ---------------------------------------------------------------------------------------------
// Log

bool qCLogGameCall::Serialize(qISerializer& s)
{
    if (!qIGameCall::Serialize(s) || !s.SerializeString(m_sMsg, nullptr))
        return false;
    i32 level = i32(m_eLevel);
    if (!s.SerializeInt(level, nullptr))
        return false;
    // The range check and the assignment matter only for reading; saving and releasing leave
    // m_eLevel alone.
    if (!IsReading(s))
        return true;
    // The stored integer is checked before the cast, so a bad value is logged and fails the load
    // with m_eLevel unchanged.
    if (level < 0 || level > i32(qSLogLevel::Fatal))
    {
        qLogError("Log game call: level %d is not one of 0 to 5", level);
        return false;
    }
    m_eLevel = qSLogLevel::EType(level);
    return true;
}

void qCLogGameCall::GetClassLabel(qCTString<qChar>& out) const
{
    out.Assign(GetLogLevelName(m_eLevel));
    out.Append(" "_qs);
    out.Append(m_sMsg);
}

void qCLogGameCall::Call()
{
    qLogText(m_eLevel, m_sMsg.GetData());
}

// ---------------------------------------------------------------------------------------------
// Set master level

bool qCSetMasterLevelGameCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && m_oLevelRef.Serialize(s);
}

void qCSetMasterLevelGameCall::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_oLevelRef.IsEmpty())
        out.Assign("This level"_qs);
    else
        out = m_oLevelRef.GetName();
}

void qCSetMasterLevelGameCall::Call()
{
    const qSGameCallArgs* args = GetArgs();
    qCGameScene* scene = args ? args->m_pScene : nullptr;
    if (!scene)
        return;
    // A named level is requested through the scene. An empty reference means the sender's own
    // level, which is requested only if the scene's level set has a record of it; without a sender
    // or level nothing happens.
    if (!m_oLevelRef.IsEmpty())
    {
        scene->RequestMasterLevel(m_oLevelRef);
        return;
    }
    qCGameLevel* level = args->m_pSender ? args->m_pSender->GetLevel() : nullptr;
    if (level && scene->GetLevelSet().FindRecordOfLevel(level))
        scene->GetLevelSet().RequestMasterLevelOf(level);
}
