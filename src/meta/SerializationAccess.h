// The serialisation access interfaces: how a value type exchanges its values with a qISerializer
// when a saver or loader meets it through reflection (variants, field lists). Unlike the other
// access interfaces they derive from nothing: GetMetaClass, GetTypeId, then the destructor.
//
// Only the text access has an operation; the binary and tree accesses exist as registered
// interfaces that nothing implements. "Text" names values exchanged through their own serializer
// operation rather than as raw memory: the text access serves the binary formats as well.
#pragma once

#include "kernel/serialize/Serializer.h"
#include "meta/MetaAdapter.h"
#include "meta/Subject.h"

class qITextSerializationAccess
{
    Q_META_CLASS(qITextSerializationAccess, 0x001C5257u)

public:
    virtual ~qITextSerializationAccess() = default;
    // Writes the subject's value under label when s saves, else reads it in place. False when the
    // exchange failed.
    virtual bool Process(qISerializer& s, const qCSubject& subject, const char* label) = 0;
};

class qIBinarySerializationAccess
{
    Q_META_CLASS(qIBinarySerializationAccess, 0x001C5258u)

public:
    virtual ~qIBinarySerializationAccess() = default;
};

class qITreeSerializationAccess
{
    Q_META_CLASS(qITreeSerializationAccess, 0x001C5259u)

public:
    virtual ~qITreeSerializationAccess() = default;
};

namespace SerializationAccessDetail
{
inline bool Exchange(qISerializer& s, bool& v, const char* label) { return s.SerializeBool(v, label); }
inline bool Exchange(qISerializer& s, u32& v, const char* label) { return s.SerializeUInt(v, label); }
inline bool Exchange(qISerializer& s, i32& v, const char* label) { return s.SerializeInt(v, label); }
inline bool Exchange(qISerializer& s, u64& v, const char* label) { return s.SerializeUInt64(v, label); }
inline bool Exchange(qISerializer& s, i64& v, const char* label) { return s.SerializeInt64(v, label); }
inline bool Exchange(qISerializer& s, float& v, const char* label) { return s.SerializeFloat(v, label); }
inline bool Exchange(qISerializer& s, qCTString<qChar>& v, const char* label) { return s.SerializeString(v, label); }
inline bool Exchange(qISerializer& s, qCTString<qCharW>& v, const char* label)
{
    return s.SerializeWideString(v, label);
}
} // namespace SerializationAccessDetail

// The text access of one value type T: the serializer's own operation for T on the subject's value.
template <class T>
class qCTProcessTextSerializationAccess : public qITextSerializationAccess
{
public:
    bool Process(qISerializer& s, const qCSubject& subject, const char* label) override
    {
        T* value = static_cast<T*>(subject.GetValueObject());
        return value && SerializationAccessDetail::Exchange(s, *value, label);
    }
};

// The text access a type offers under its default aspect (its bases searched); null when none.
qITextSerializationAccess* FindTextSerializationAccess(const qIMetaType* type);

// Attaches the text access adapter A to meta under its default aspect, unless meta already has a
// text access adapter there. Returns the adapter (the existing one when there was one).
template <class A>
qIMetaAdapter* AttachTextSerializationAdapter(qCMetaClass* meta)
{
    qIMetaClass* accessClass = GetAccessMetaClassOf<qITextSerializationAccess>();
    if (!meta || !accessClass)
        return nullptr;
    // Starting twice must not stack a second adapter over the first.
    for (qIMetaAdapter* adapter : meta->GetAdapters())
        if (adapter->GetAccessMetaClass() == accessClass && adapter->GetAspect() == meta->GetDefaultAspect())
            return adapter;
    return AttachAdapter<qITextSerializationAccess, A>(meta);
}
