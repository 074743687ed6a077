#include "FuzzSyncObjects.h"

#include "FuzzSupport.h"

#include "meta/MetaField.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <cstring>

namespace
{
void FillSyncRoot(qIMetaClass* meta)
{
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
        child.DetachFromParent();
    }

    // The signal's calls copied (through the binary form) and removed again.
    const u32 count = root.m_oSignal.GetCallCount();
    if (count && root.m_oSignal.DuplicateCall(0))
        root.m_oSignal.DeleteCall(1);
    root.m_oSignal.DeleteCall(count + 5);
}

namespace
{
bool SaveText(qCFuzzSyncRoot& root, qCTString<qChar>& out)
{
    qCMemoryTextStream stream;
    qCTextSaver saver;
    if (!saver.Open(stream) || !saver.SerializeRoot(&root, "Object"))
        return false;
    out = stream.m_sText;
    return true;
}

bool LoadText(const qCTString<qChar>& text, qCFuzzSyncRoot& root)
{
    qCMemoryTextStream stream;
    stream.m_sText = text;
    qCTextLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&root, "Object");
}
} // namespace

void CheckSyncRootIsStable(qCFuzzSyncRoot& root)
{
    qCTString<qChar> text;
    if (SaveText(root, text))
    {
        qCFuzzSyncRoot again;
        const bool loaded = LoadText(text, again);
        qCTString<qChar> textAgain;
        Q_FUZZ_CHECK(loaded && SaveText(again, textAgain));
        Q_FUZZ_CHECK(textAgain == text);
    }
    qCTVector<u8> bytes;
    if (SaveObjectToBinaryBuffer(&root, bytes))
    {
        qCFuzzSyncRoot again;
        const bool loaded = LoadObjectFromBinaryBuffer(bytes, &again);
        qCTVector<u8> bytesAgain;
        Q_FUZZ_CHECK(loaded && SaveObjectToBinaryBuffer(&again, bytesAgain));
        Q_FUZZ_CHECK(bytesAgain.GetCount() == bytes.GetCount() &&
                     std::memcmp(bytesAgain.GetData(), bytes.GetData(), bytes.GetCount()) == 0);
    }
}
