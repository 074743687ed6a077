/*
 * Keeps the calls of a signal alive by counting list entries, and pairs changes of the list with
 * the attach and detach hooks. Adding and duplicating list and count the call before its hooks
 * run; RemoveCall and DeleteCalls run the hooks while it is still listed. Serialize counts what it
 * reads but attaches nothing, so InitCalls has to run once after a read and must not count again.
 */
#include "serialisation/SerializableCall.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaField.h"

namespace
{
void FillSerializableCall(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qISerializableCall0::kVersionMajor, qISerializableCall0::kVersionMinor);
    Q_META_ATTRIBUTE(meta, qISerializableCall0, m_bEnable, 0);
}

// Files of format minor versions before this one store no version word in a signal.
constexpr u16 kSignalVersionFormatMinor = 8;
} // namespace

Q_META_CLASS_REGISTER(qISerializableCall0, qISerializable, MetaClassOption_Abstract, &FillSerializableCall)
Q_META_CLASS_REGISTER(qCSerializableCallSignal0, qCNullClass, MetaClassOption_NoCopy, nullptr)

bool qISerializableCall0::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // A 1.0 record holds no flag: reading one would take the data that follows, so m_bEnable keeps
    // the value it has.
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor == 0)
        return true;
    return s.SerializeBool(m_bEnable, nullptr);
}

// Each entry leaves the list before OnDetach, unlike in DeleteCalls. OnCallRemoved is not called,
// since virtual calls in a destructor no longer reach a derived class.
qCSerializableCallSignal0::~qCSerializableCallSignal0()
{
    for (u32 i = m_vpCalls.GetCount(); i-- > 0;)
    {
        qISerializableCall0* call = m_vpCalls[i];
        m_vpCalls.RemoveAt(i);
        if (!call)
            continue;
        call->OnDetach(*this);
        LetGo(call);
    }
}

void qCSerializableCallSignal0::LetGo(qISerializableCall0* call)
{
    // Of two entries holding the call one remains and the call lives; with one or none it is
    // deleted.
    if (call->m_uHolds > 1)
    {
        --call->m_uHolds;
        return;
    }
    call->m_uHolds = 0;
    delete call;
}

bool qCSerializableCallSignal0::Serialize(qISerializer& s)
{
    // The counts drop before SerializeVector, because afterwards the pointers may be null and the
    // calls out of reach.
    if (s.IsReleasing())
    {
        // The loader takes the references back (nulls them) and frees what nobody else holds.
        for (qISerializableCall0* call : m_vpCalls)
            if (call && call->m_uHolds)
                --call->m_uHolds;
        u32 version = 0;
        return s.SerializeUInt(version, nullptr) && SerializeVector(s, m_vpCalls);
    }
    if (s.IsSaving())
    {
        u32 version = 1;
        return s.SerializeUInt(version, nullptr) && SerializeVector(s, m_vpCalls);
    }
    DeleteCalls();
    u32 version = 0;
    // Without the format test an older file's vector length would be taken for the version word.
    if (s.GetVersion().m_u16Minor >= kSignalVersionFormatMinor && !s.SerializeUInt(version, nullptr))
        return false;
    const bool ok = SerializeVector(s, m_vpCalls);
    // Whatever was read is held, even after a failure: the signal lets it go when destroyed.
    u32 kept = 0;
    // Closes the gaps while counting: a list of call, null, call shrinks to two entries. A call
    // listed twice gets two holds.
    for (u32 i = 0; i < m_vpCalls.GetCount(); ++i)
    {
        qISerializableCall0* call = m_vpCalls[i];
        if (!call)
            continue;
        ++call->m_uHolds;
        m_vpCalls[kept++] = call;
    }
    m_vpCalls.Shrink(kept);
    return ok;
}

void qCSerializableCallSignal0::Fire()
{
    // A call may change the list while it runs: index by index, against the current count.
    for (u32 i = 0; i < m_vpCalls.GetCount(); ++i)
        if (qISerializableCall0* call = m_vpCalls[i])
            call->Call();
}

void qCSerializableCallSignal0::AddCall(qISerializableCall0* call, bool created)
{
    if (!call)
        return;
    m_vpCalls.Append(call);
    ++call->m_uHolds;
    call->OnAttach(*this);
    OnCallAdded(*call, created);
}

qISerializableCall0* qCSerializableCallSignal0::CreateCall(const qIMetaClass* meta)
{
    // The kind test is what makes the cast below valid.
    if (!meta || meta->IsAbstract() || !meta->IsKindOf(qISerializableCall0::GetStaticMetaClass()))
        return nullptr;
    void* instance = meta->CreateInstance();
    if (!instance)
        return nullptr;
    auto* call = static_cast<qISerializableCall0*>(static_cast<qIBase*>(instance));
    AddCall(call, true);
    return call;
}

qISerializableCall0* qCSerializableCallSignal0::RemoveCall(u32 index)
{
    if (index >= m_vpCalls.GetCount())
        return nullptr;
    qISerializableCall0* call = m_vpCalls[index];
    if (!call)
    {
        m_vpCalls.RemoveAt(index);
        return nullptr;
    }
    // The hooks must not move entries: the same index is removed after them.
    OnCallRemoved(*call);
    call->OnDetach(*this);
    m_vpCalls.RemoveAt(index);
    if (call->m_uHolds)
        --call->m_uHolds;
    return call;
}

bool qCSerializableCallSignal0::DeleteCall(u32 index)
{
    qISerializableCall0* call = RemoveCall(index);
    if (!call)
        return false;
    if (!call->m_uHolds)
        delete call;
    return true;
}

bool qCSerializableCallSignal0::DuplicateCall(u32 index)
{
    if (index >= m_vpCalls.GetCount() || !m_vpCalls[index])
        return false;
    // The copy is finished before the list is touched. It goes to index + 1, so duplicating entry
    // 1 puts it at 2 and shifts the later ones.
    qISerializable* copy = nullptr;
    if (!m_vpCalls[index]->DuplicateOne(copy) || !copy)
        return false;
    auto* call = static_cast<qISerializableCall0*>(copy);
    *m_vpCalls.InsertAt(index + 1) = call;
    ++call->m_uHolds;
    call->OnAttach(*this);
    OnCallAdded(*call, false);
    return true;
}

void qCSerializableCallSignal0::InitCalls()
{
    for (u32 i = 0; i < m_vpCalls.GetCount(); ++i)
    {
        if (qISerializableCall0* call = m_vpCalls[i])
        {
            call->OnAttach(*this);
            OnCallAdded(*call, false);
        }
    }
}

void qCSerializableCallSignal0::DeleteCalls()
{
    for (u32 i = m_vpCalls.GetCount(); i-- > 0;)
    {
        qISerializableCall0* call = m_vpCalls[i];
        if (call)
        {
            OnCallRemoved(*call);
            call->OnDetach(*this);
        }
        m_vpCalls.RemoveAt(i);
        if (call)
            LetGo(call);
    }
}
