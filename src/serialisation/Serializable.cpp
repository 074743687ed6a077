/*
 * Gives engine objects their heap and copies stored objects by writing them to a binary image in
 * memory and reading that image back, so a copy gets the state that Serialize transfers. The
 * class-upgrade helpers work on one loaded class record: each tests it first, leaves it alone and
 * returns false when it does not match, and otherwise edits it in place. The file functions at the
 * end choose between the binary and the text format.
 */
#include "meta/Serializable.h"

#include "kernel/memory/MemoryManager.h"
#include "meta/MetaClass.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"
#include "kernel/serialize/Serializer.h"

void* qIBase::operator new(std::size_t size)
{
    // The operator receives a size but no alignment, so the block gets the alignment of the
    // strictest fundamental type.
    void* block = GetMemoryManager()->Alloc(size, alignof(std::max_align_t));
    if (!block)
        qFatalOutOfMemory(size, alignof(std::max_align_t));
    return block;
}

void qIBase::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}

void qISerializable::GetClassLabel(qCTString<qChar>& out) const
{
    const qIMetaClass* meta = GetMetaClass();
    if (!meta)
    {
        out.Clear();
        return;
    }
    out.Assign(meta->HasLabel() ? meta->GetLabel() : meta->GetName());
}

bool qISerializable::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (record.m_sFileName == qCTString<qChar>("qIObject") && record.m_uFileMajor == 1 && record.m_uFileMinor == 0)
    {
        // The name alone changes: a "qIObject" record of 1.0 becomes "qIApiObject" with its
        // version and id as read, while one of 1.1 is left alone.
        record.m_sFileName.Assign("qIApiObject"_qs);
        return true;
    }
    return false;
}

// An interface: not instantiated on its own.
Q_META_CLASS_REGISTER(qIApiObject, qISerializable, MetaClassOption_Abstract, nullptr)

namespace
{
bool Matches(const qSClassInfoUpgrade& record, const qCTString<qChar>& from, const qCTString<qChar>& to)
{
    return record.m_sFileName == from && record.m_sExpectedName == to;
}

void TakeClassName(qSClassInfoUpgrade& record, const qCTString<qChar>& to)
{
    record.m_sFileName.Assign(to);
    // The id follows the name only when the new class is registered; otherwise the record keeps
    // the id it had.
    if (const qIMetaClass* meta = FindMetaClassByName(to.CStr(), false))
        record.m_uFileId = meta->GetTypeId();
}
} // namespace

bool RenameLoadedClass(qSClassInfoUpgrade& record, const qCTString<qChar>& from, const qCTString<qChar>& to)
{
    if (!Matches(record, from, to))
        return false;
    TakeClassName(record, to);
    return true;
}

bool ReplaceLoadedClass(qSClassInfoUpgrade& record, const qCTString<qChar>& from, const qCTString<qChar>& to,
                        bool keepSkipCount)
{
    if (!Matches(record, from, to))
        return false;
    TakeClassName(record, to);
    // The record now counts as version 1.0 of the new class, whatever the file said. The old class
    // is then noted in the serializer under from, so from must not refer to the record's own name,
    // which has changed by now.
    record.m_uFileMajor = 1;
    record.m_uFileMinor = 0;
    if (record.m_pSerializer)
        record.m_pSerializer->_FindOrAddClass(from.CStr());
    if (!keepSkipCount && record.m_pSkipCount)
        ++*record.m_pSkipCount;
    return true;
}

bool KeepLoadedClass(qSClassInfoUpgrade& record, const qCTString<qChar>& name)
{
    if (!(record.m_sFileName == name))
        return false;
    if (record.m_pSerializer)
        record.m_pSerializer->_FindOrAddClass(name.CStr());
    return true;
}

bool RetypeLoadedClass(qSClassInfoUpgrade& record, u32 fromId, u32 toId)
{
    if (record.m_uFileId != fromId || record.m_uExpectedId != toId)
        return false;
    record.m_uFileId = toId;
    return true;
}

// Whole-object operations

namespace
{
// The binary form of source in stream, header included.
bool WriteBinaryImage(const qISerializable& source, qCMemoryBinaryStream& stream)
{
    // Saving reads the object only; Serialize is shared with loading and so not const.
    return SaveObjectToBinaryStream(const_cast<qISerializable*>(&source), stream);
}

bool ReadBinaryImage(qCMemoryBinaryStream& stream, qISerializable& target)
{
    // Duplicate reads one image several times, so each read starts again at the front.
    stream.SetReadPos(0);
    return LoadObjectFromBinaryStream(&target, stream);
}
} // namespace

bool qISerializable::Duplicate(qSSerializableSpan out) const
{
    if (out.m_uCount && !out.m_pObjects)
        return false;
    // Cleared before the first step that can fail, so that a false return leaves nulls in the
    // array.
    for (u32 i = 0; i < out.m_uCount; ++i)
        out.m_pObjects[i] = nullptr;
    qCMemoryBinaryStream stream;
    const qIMetaClass* meta = GetMetaClass();
    if (!meta || !WriteBinaryImage(*this, stream))
        return false;
    for (u32 i = 0; i < out.m_uCount; ++i)
    {
        void* instance = meta->CreateInstance();
        qISerializable* copy = instance ? static_cast<qISerializable*>(static_cast<qIBase*>(instance)) : nullptr;
        out.m_pObjects[i] = copy;
        if (!copy || !ReadBinaryImage(stream, *copy))
        {
            // A failure at i = 2 of 5 deletes copies 0 to 2, the half-read one included; slots 3
            // and 4 are still null. The result is all copies or none.
            for (u32 j = 0; j <= i; ++j)
            {
                if (out.m_pObjects[j])
                    out.m_pObjects[j]->GetMetaClass()->DeleteInstance(out.m_pObjects[j]);
                out.m_pObjects[j] = nullptr;
            }
            return false;
        }
    }
    return true;
}

bool qISerializable::DuplicateOne(qISerializable*& out) const
{
    return Duplicate({1, &out});
}

bool qISerializable::CopySerializedState(const qISerializable& source)
{
    qCMemoryBinaryStream stream;
    if (!WriteBinaryImage(source, stream))
        return false;
    // Reads into the existing object instead of a new one; nothing here restores the old state if
    // reading stops midway.
    qCBinaryLoader loader;
    if (!loader.Open(stream) || !loader.SerializeRoot(this, "Object"))
        return false;
    if (NeedsPostLoad())
        PostLoad(loader);
    return true;
}

bool LoadObjectFromFile(qISerializable* object, const qCTString<qChar>& path, bool binary)
{
    return binary ? LoadObjectFromBinaryFile(object, path.CStr()) : LoadObjectFromTextFile(object, path.CStr());
}

bool SaveObjectToFile(qISerializable* object, const qCTString<qChar>& path, bool binary)
{
    return binary ? SaveObjectToBinaryFile(object, path.CStr()) : SaveObjectToTextFile(object, path.CStr());
}
