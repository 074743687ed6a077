// The roots of reflected and stored objects: qIBase (meta class and type id) and qISerializable
// (objects that the object formats read and write through a qISerializer), the interface base
// qIApiObject, and the rules by which a class accepts the class records of old files.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"
#include "meta/ClassRegistration.h"

#include <cstddef>

class qIMetaClass;
class qISerializer;
class qISerializerPostLoad;

class qIBase
{
public:
    virtual ~qIBase() = default;
    virtual qIMetaClass* GetMetaClass() const = 0;
    virtual u32 GetTypeId() const = 0;

    // Engine objects live in the engine's heap, like the instances their meta classes create.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};

// A class record of a file that does not match the class expected at that point of an object's
// class chain, handed to UpgradeClassInfo to be settled.
struct qSClassInfoUpgrade
{
    qISerializer* m_pSerializer = nullptr;
    qCTString<qChar> m_sFileName;      // as recorded in the file; writable
    qCTString<qChar> m_sExpectedName;  // the class expected at this point of the chain
    u32 m_uFileId = 0;                 // writable
    u32 m_uExpectedId = 0;
    u32 m_uFileMajor = 0;              // writable
    u32 m_uFileMinor = 0;              // writable
    // Classes of the object's chain the loader passes over before matching the next file record.
    u32* m_pSkipCount = nullptr;
};

class qISerializable;

// Where Duplicate puts its copies: count entries of objects.
struct qSSerializableSpan
{
    u32 m_uCount = 0;
    qISerializable** m_pObjects = nullptr;
};

class qISerializable : public qIBase
{
    Q_META_CLASS(qISerializable, 0x001DA16Cu)

public:
    // Reads or writes the object's own members in a fixed order; false at the first failure.
    virtual bool Serialize(qISerializer&) { return true; }
    // Settles a class record of an old file; true when it changed the record. The base accepts
    // "qIObject" 1.0 as "qIApiObject".
    virtual bool UpgradeClassInfo(qSClassInfoUpgrade& record);
    // Runs once a whole file has been read, when NeedsPostLoad says so.
    virtual void PostLoad(qISerializerPostLoad&) {}
    virtual bool NeedsPostLoad() const { return false; }
    // The meta class's label, or its name when the label is empty.
    virtual void GetClassLabel(qCTString<qChar>& out) const;

    // Fills every entry of out with a new instance of this object's class read back from this
    // object's binary form; the caller owns the copies. On failure no copy is left and the entries
    // are null.
    bool Duplicate(qSSerializableSpan out) const;
    bool DuplicateOne(qISerializable*& out) const;
    // Makes this object equal to source through source's binary form.
    bool CopySerializedState(const qISerializable& source);
};

// The base of objects handed to outside code; the pointer is for derived classes.
class qIApiObject : public qISerializable
{
    Q_META_CLASS(qIApiObject, 0x0001EFAAu)

public:
    void* m_pApiData = nullptr;
};

// Helpers for UpgradeClassInfo overrides. Names compare byte for byte, whole strings.

// When the file class is from and the expected class is to: the file class becomes to (name and
// registered type id).
bool RenameLoadedClass(qSClassInfoUpgrade& record, const qCTString<qChar>& from, const qCTString<qChar>& to);
// As RenameLoadedClass, and the file version becomes 1.0, from keeps answering version queries,
// and (unless keepSkipCount) the loader skips one more class of the chain.
bool ReplaceLoadedClass(qSClassInfoUpgrade& record, const qCTString<qChar>& from, const qCTString<qChar>& to,
                        bool keepSkipCount);
// When the file class is name: name keeps answering version queries.
bool KeepLoadedClass(qSClassInfoUpgrade& record, const qCTString<qChar>& name);
// When the file id is fromId and the expected id is toId: the file id becomes toId.
bool RetypeLoadedClass(qSClassInfoUpgrade& record, u32 fromId, u32 toId);

// One object graph to or from a file in the binary or the text format. Loading fills object,
// which the caller created.
bool LoadObjectFromFile(qISerializable* object, const qCTString<qChar>& path, bool binary);
bool SaveObjectToFile(qISerializable* object, const qCTString<qChar>& path, bool binary);
