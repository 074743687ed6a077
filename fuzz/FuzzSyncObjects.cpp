/*
 * Describes the root's fields to the meta system, serializes both classes and exercises a loaded
 * root. Registration takes FillSyncRoot as a callback, which ties field ids to members. One
 * Serialize per class covers loading and saving, so the order of its calls is the stream's layout.
 * ExerciseSyncRoot edits the root it is given, so a stability check run after it saves the edited
 * state.
 */
#include "FuzzSyncObjects.h"

#include "FuzzSupport.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaField.h"

namespace
{
void FillSyncRoot(qIMetaClass* meta)
{
    // ExerciseSyncRoot looks this field up by the same literal id, so the two must change
    // together.
    Q_META_ATTRIBUTE(meta, qCFuzzSyncRoot, m_fSpeed, 0x7E5C0021u);
    Q_META_ATTRIBUTE(meta, qCFuzzSyncRoot, m_iCount, 0x7E5C0022u)
        ->AttachUserData<u32>(MetaUserData_SyncMode, qSSyncMode::Desync);
    Q_META_ATTRIBUTE(meta, qCFuzzSyncRoot, m_uHidden, 0x7E5C0023u)
        ->AttachUserData<u32>(MetaUserData_SyncMode, qSSyncMode::Disabled);
    Q_META_ATTRIBUTE(meta, qCFuzzSyncRoot, m_pPeer, 0x7E5C0024u);
}
} // namespace

Q_META_CLASS_REGISTER(qCFuzzCall, qISerializableCall0, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCFuzzSyncRoot, qISynchronizable, MetaClassOption_None, &FillSyncRoot)
Q_META_GOPTR_INSTANCE(qCFuzzSyncRoot)

bool qCFuzzCall::Serialize(qISerializer& s)
{
    return qISerializableCall0::Serialize(s) && s.SerializeInt(m_iValue, "Value");
}

bool qCFuzzSyncRoot::Serialize(qISerializer& s)
{
    if (!qISynchronizable::Serialize(s) || !m_oSignal.Serialize(s) || !m_oOther.Serialize(s))
        return false;
    // Only a load gets here with new calls, and both signals have been read by then.
    if (!s.IsSaving() && !s.IsReleasing())
    {
        m_oSignal.InitCalls();
        m_oOther.InitCalls();
    }
    return s.SerializeObject(m_oValues, "Values") && m_pPeer.Serialize(s) && s.SerializeVariant(m_oVariant);
}

void ExerciseSyncRoot(qCFuzzSyncRoot& root)
{
    root.m_oSignal.Fire();
    root.m_oOther.Fire();
    root.m_oValues.Apply(&root, root.GetMetaClass());
    root.m_oValues.Apply(&root);
    root.m_oValues.FindValue(0x7E5C0021u);
    qCTVector<qIMetaField*> fields;
    root.m_oValues.GetAvailableFields(fields);

    qCFuzzSyncRoot child;
    child.SetSynchronized(true);
    root.SetSynchronized(root.IsSynchronized());
    root._BuildSyncFields();
    if (child.AttachToParent(&root))
    {
        root.m_fSpeed += 1.0f;
        if (const qIMetaField* speed = root.GetMetaClass()->FindFieldById<qIMetaField>(0x7E5C0021u, true))
            root._PropagateField(speed);
        child.FindSyncSource(0x7E5C0021u);
        // The child is a local, so it leaves the root before its own destructor runs.
        child.DetachFromParent();
    }

    // The signal's calls copied (through the binary form) and removed again.
    const u32 count = root.m_oSignal.GetCallCount();
    // Index 1 exists even if the root came with one call, since the duplicate makes two.
    if (count && root.m_oSignal.DuplicateCall(0))
        root.m_oSignal.DeleteCall(1);
    // An index past the end: with count 2 at most three calls remain, and this asks for 7.
    root.m_oSignal.DeleteCall(count + 5);
}

// The calls loaded into both copies are deleted by their signals' destructors on return.
void CheckSyncRootIsStable(qCFuzzSyncRoot& root)
{
    qCFuzzSyncRoot fromText;
    qCFuzzSyncRoot fromBinary;
    FuzzCheckSavesAreStable(root, fromText, fromBinary);
}
