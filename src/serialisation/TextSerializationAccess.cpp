#include "serialisation/TextSerializationAccess.h"

#include "kernel/color/Color.h"
#include "kernel/system/StartHook.h"
#include "meta/BuiltinReflection.h"
#include "meta/BuiltinTypes.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/NativeMetaClasses.h"
#include "meta/Variant.h"

namespace
{
qCTString<qChar> TypeName(const qIMetaType* type)
{
    qCTString<qChar> name;
    if (type)
        type->AppendName(name);
    else
        name.Assign("<no type>"_qs);
    return name;
}

// The class registered under a stored key that values can be made of: concrete, with a text
// access. Reports and returns null otherwise.
const qIMetaClass* FindStoredClass(qISerializer& s, const qSMetaTypeKey& key, const char* what)
{
    const qIMetaClass* meta = FindMetaClassByKey(key, false);
    if (!meta)
    {
        s.ReportError("%s of a type that is not registered (type id %u)", what, key.m_uCount ? key.m_aIds[0] : 0u);
        return nullptr;
    }
    // An abstract class cannot be made; its construct callback must never run.
    if (meta->IsAbstract())
    {
        s.ReportError("%s of the abstract class %s", what, meta->GetName().CStr());
        return nullptr;
    }
    if (!FindTextSerializationAccess(meta))
    {
        s.ReportError("%s of type %s, which has no text serialisation access", what, meta->GetName().CStr());
        return nullptr;
    }
    return meta;
}

bool IsStoredField(const qIMetaMember* member)
{
    return member->GetKind() == MetaKind_Attribute;
}

bool ProcessValue(qISerializer& s, qITextSerializationAccess& access, void* value, const qIMetaType* type,
                  const char* label)
{
    qCVariant variant;
    variant.SetReference(value, type);
    return access.Process(s, qCSubject(variant, nullptr, 0), label);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Variants

bool qISerializer::SerializeVariant(qCVariant& variant)
{
    if (IsSaving())
    {
        const qIMetaType* type = variant.IsEmpty() ? nullptr : variant.GetType();
        u32 version = 0;
        bool hasValue = type != nullptr;
        if (!SerializeUInt(version, nullptr) || !SerializeBool(hasValue, nullptr))
            return false;
        if (!hasValue)
            return true;
        qSMetaTypeKey key;
        type->AppendTypeKey(key);
        if (!FindMetaClassByKey(key, false))
        {
            ReportError("a variant holding %s, which is not a registered class", TypeName(type).CStr());
            return false;
        }
        if (!::SerializeTypeKey(*this, key))
            return false;
        qITextSerializationAccess* access = FindTextSerializationAccess(type);
        if (!access)
        {
            ReportError("a variant holding %s, which has no text serialisation access", TypeName(type).CStr());
            return false;
        }
        return ProcessValue(*this, *access, variant.GetValue(), type, "Value");
    }
    u32 version = 0;
    bool hasValue = false;
    if (!SerializeUInt(version, nullptr) || !SerializeBool(hasValue, nullptr))
        return false;
    if (!hasValue)
        return true;
    qSMetaTypeKey key;
    if (!::SerializeTypeKey(*this, key))
        return false;
    // Nothing is made for a key that names no concrete class with a text access.
    const qIMetaClass* meta = FindStoredClass(*this, key, "a variant");
    if (!meta)
        return false;
    void* value = meta->CreateInstance();
    if (!value)
    {
        ReportError("a variant of class %s that could not be made", meta->GetName().CStr());
        return false;
    }
    if (!ProcessValue(*this, *FindTextSerializationAccess(meta), value, meta, "Value"))
    {
        meta->DeleteInstance(value);
        return false;
    }
    variant.Attach(value, meta, true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Field lists

bool qCMetaFieldsTextSerializationAccess::Process(qISerializer& s, const qCSubject& subject, const char*)
{
    return s.IsSaving() ? WriteFields(s, subject) : ReadFields(s, subject);
}

namespace
{
const qIMetaClass* SubjectClass(qISerializer& s, const qCSubject& subject)
{
    const qIMetaType* type = subject.GetValueType();
    if (type && type->GetKind() == MetaKind_Class && subject.GetValueObject())
        return static_cast<const qIMetaClass*>(type);
    s.ReportError("a field list of %s, which is no class value", TypeName(type).CStr());
    return nullptr;
}
} // namespace

bool qCMetaFieldsTextSerializationAccess::WriteFields(qISerializer& s, const qCSubject& subject)
{
    const qIMetaClass* meta = SubjectClass(s, subject);
    if (!meta)
        return false;
    qCTVector<qIMetaField*> fields;
    meta->CollectFields(fields, true);
    u32 count = 0;
    for (const qIMetaField* field : fields)
        count += IsStoredField(field) ? 1 : 0;
    if (!s.SerializeUInt(count, "Fields count"))
        return false;
    for (const qIMetaField* field : fields)
        if (IsStoredField(field) && !WriteField(s, subject.GetValueObject(), *field))
            return false;
    return true;
}

bool qCMetaFieldsTextSerializationAccess::WriteField(qISerializer& s, void* object, const qIMetaField& field)
{
    const qIMetaType* type = field.GetValueType();
    qITextSerializationAccess* access = FindTextSerializationAccess(type);
    if (!access)
    {
        s.ReportError("the field %s of type %s has no text serialisation access", field.GetName().CStr(),
                      TypeName(type).CStr());
        return false;
    }
    u32 id = field.GetId();
    qSMetaTypeKey key;
    type->AppendTypeKey(key);
    bool indexed = field.IsArray();
    u32 count = indexed ? field.GetArraySize(object) : 1;
    if (!s.SerializeUInt(id, "Field id") || !SerializeTypeKey(s, key) || !s.SerializeBool(indexed, "Field indexed"))
        return false;
    if (indexed && !s.SerializeUInt(count, "Field index max"))
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        qCVariant value;
        if (!field.GetValue(object, value, indexed ? i : kMetaWholeValue))
        {
            s.ReportError("the field %s could not be read", field.GetName().CStr());
            return false;
        }
        if (!access->Process(s, qCSubject(value, nullptr, 0), "Field value"))
            return false;
    }
    return true;
}

bool qCMetaFieldsTextSerializationAccess::ReadFields(qISerializer& s, const qCSubject& subject)
{
    const qIMetaClass* meta = SubjectClass(s, subject);
    if (!meta)
        return false;
    u32 count = 0;
    if (!s.SerializeUInt(count, "Fields count"))
        return false;
    // Every entry reads at least one value: a cut input ends the loop.
    for (u32 i = 0; i < count; ++i)
        if (!ReadFieldEntry(s, *meta, subject.GetValueObject()))
            return false;
    return true;
}

bool qCMetaFieldsTextSerializationAccess::ReadFieldEntry(qISerializer& s, const qIMetaClass& meta, void* object)
{
    u32 id = 0;
    qSMetaTypeKey key;
    bool indexed = false;
    u32 storedCount = 1;
    if (!s.SerializeUInt(id, "Field id") || !SerializeTypeKey(s, key) || !s.SerializeBool(indexed, "Field indexed"))
        return false;
    if (indexed && !s.SerializeUInt(storedCount, "Field index max"))
        return false;
    auto* field = meta.FindFieldById<qIMetaField>(id, true);
    // Properties are never stored this way; a field whose type changed is not read as another type.
    // Such values, like those of a field the class no longer has, are read and dropped.
    if (field && IsStoredField(field))
    {
        qSMetaTypeKey current;
        if (field->GetValueType())
            field->GetValueType()->AppendTypeKey(current);
        if (current == key)
            return ReadFieldValues(s, object, *field, storedCount);
    }
    // The stored type is looked up before its values: one no longer registered fails the read,
    // even with no value stored.
    const qIMetaClass* type = FindStoredClass(s, key, "a stored field");
    return type && SkipValues(s, type, storedCount);
}

bool qCMetaFieldsTextSerializationAccess::ReadFieldValues(qISerializer& s, void* object, const qIMetaField& field,
                                                          u32 storedCount)
{
    const qIMetaType* type = field.GetValueType();
    qITextSerializationAccess* access = FindTextSerializationAccess(type);
    if (!access)
    {
        s.ReportError("the field %s of type %s has no text serialisation access", field.GetName().CStr(),
                      TypeName(type).CStr());
        return false;
    }
    const bool indexed = field.IsArray();
    const u32 held = indexed ? field.GetArraySize(object) : 1;
    const u32 read = storedCount < held ? storedCount : held;
    for (u32 i = 0; i < read; ++i)
    {
        qCVariant value;
        if (!field.GetValue(object, value, indexed ? i : kMetaWholeValue))
        {
            s.ReportError("the field %s could not be read into", field.GetName().CStr());
            return false;
        }
        if (!access->Process(s, qCSubject(value, nullptr, 0), "Field value"))
            return false;
    }
    return SkipValues(s, type, storedCount - read);
}

bool qCMetaFieldsTextSerializationAccess::SkipValues(qISerializer& s, const qIMetaType* type, u32 count)
{
    if (count == 0)
        return true;
    qITextSerializationAccess* access = FindTextSerializationAccess(type);
    const qIMetaClass* meta =
        type && type->GetKind() == MetaKind_Class ? static_cast<const qIMetaClass*>(type) : nullptr;
    if (!access || !meta || meta->IsAbstract())
    {
        s.ReportError("stored values of type %s that cannot be skipped", TypeName(type).CStr());
        return false;
    }
    void* temporary = meta->CreateInstance();
    if (!temporary)
    {
        s.ReportError("stored values of type %s: no temporary could be made", TypeName(type).CStr());
        return false;
    }
    bool ok = true;
    for (u32 i = 0; i < count && ok; ++i)
        ok = ProcessValue(s, *access, temporary, meta, "Field value");
    meta->DeleteInstance(temporary);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Start-up attachment

namespace
{
template <class T>
void AttachValueAccess(qIMetaClass* meta)
{
    if (IsMetaClassReady(meta))
        AttachTextSerializationAdapter<qCTProcessTextSerializationAccess<T>>(dynamic_cast<qCMetaClass*>(meta));
}

void TextSerializationAdaptersHook(bool start)
{
    if (start)
        AttachTextSerializationAdapters();
}

// After the meta classes are created (7000), before they are filled (4000).
qSInitHook s_TextSerializationAdaptersHook(&TextSerializationAdaptersHook, 6000);
} // namespace

void AttachTextSerializationAdapters()
{
    AttachValueAccess<bool>(GetNativeMetaClass<bool>());
    AttachValueAccess<u32>(GetNativeMetaClass<u32>());
    AttachValueAccess<i32>(GetNativeMetaClass<i32>());
    AttachValueAccess<u64>(GetNativeMetaClass<u64>());
    AttachValueAccess<i64>(GetNativeMetaClass<i64>());
    AttachValueAccess<float>(GetNativeMetaClass<float>());
    AttachValueAccess<qCTString<qChar>>(qCTStringMetaClass<qChar>::s_pMetaClass);
    AttachValueAccess<qCTString<qCharW>>(qCTStringMetaClass<qCharW>::s_pMetaClass);
    if (qIMetaClass* color = FindMetaClassById(BuiltinTypeId_Color, false))
        AttachTextSerializationAdapter<qCMetaFieldsTextSerializationAccess>(dynamic_cast<qCMetaClass*>(color));
}
