// The serializer interface that every Serialize receives. Savers write each value, loaders read
// it back in the same order; labels name values in the text format and are ignored by loaders.
// Every value operation returns true on success.
#pragma once

#include "kernel/HashId.h"
#include "kernel/Vector.h"
#include "meta/MetaType.h"

class qISerializable;

// What PostLoad talks back to.
class qISerializerPostLoad
{
public:
    virtual ~qISerializerPostLoad() = default;
    // The serializer deletes object when the operation ends.
    virtual void AddOwnedObject(qISerializable* object) = 0;
    // Takes object (first occurrence) out of the post-load list.
    virtual void RemovePostLoadObject(qISerializable* object) = 0;
    // A name for messages.
    virtual void GetStreamName(qCTString<qChar>& out) = 0;
};

class qISerializer : public qISerializerPostLoad
{
public:
    qISerializer() = default;
    // Deletes the owned objects still held; objects of the other lists are not deleted.
    ~qISerializer() override;
    qISerializer(const qISerializer&) = delete;
    qISerializer& operator=(const qISerializer&) = delete;

    void AddOwnedObject(qISerializable* object) override;
    void RemovePostLoadObject(qISerializable* object) override;
    void GetStreamName(qCTString<qChar>& out) override;

    // True for savers (and the dependency parser), false for loaders.
    virtual bool IsSaving() const = 0;
    // Saves or loads a whole file rooted at root.
    virtual bool SerializeRoot(qISerializable* root, const char* rootName) = 0;
    virtual void SetCooked(bool cooked) { m_bCooked = cooked; }
    // Only the text saver writes comments.
    virtual void Comment(const char*) {}
    virtual bool SerializeData(void* data, u32 size, const char* label) = 0;
    virtual bool SerializeWideChars(qCharW* chars, u32 count, const char* label) = 0;
    virtual bool SerializeChars(qChar* chars, u32 length, const char* label) = 0;
    virtual bool SerializeWideString(qCTString<qCharW>& value, const char* label) = 0;
    virtual bool SerializeString(qCTString<qChar>& value, const char* label) = 0;
    virtual bool SerializeUChar(u8& value, const char* label) = 0;
    virtual bool SerializeBool(bool& value, const char* label) = 0;
    virtual bool SerializeFloat(float& value, const char* label) = 0;
    virtual bool SerializeUInt64(u64& value, const char* label) = 0;
    virtual bool SerializeInt64(i64& value, const char* label) = 0;
    virtual bool SerializeUInt(u32& value, const char* label) = 0;
    virtual bool SerializeInt(i32& value, const char* label) = 0;
    // An object the member owns, written in place.
    virtual bool SerializeObject(qISerializable& object, const char* label) = 0;
    // A pointer to an object held elsewhere: null, the root or a shared object.
    virtual bool SerializeReference(qISerializable** object, const char* label) = 0;
    // The object format's version.
    virtual qSClassVersion GetVersion() const = 0;

    bool IsCooked() const { return m_bCooked; }

    // A hashed name is stored as its name alone; reading recomputes the id (case kept). A failed
    // read leaves id unchanged.
    bool SerializeHashId(qCHashId& id);

    // Deletes the objects handed to AddOwnedObject.
    void _DeleteOwnedObjects();

protected:
    qCTVector<qISerializable*> m_vPostLoad;
    qCTVector<qISerializable*> m_vOwned;
    bool m_bCooked = false;
};
