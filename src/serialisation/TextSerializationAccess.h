// Values exchanged through their types' text serialisation accesses: variants (type key, then the
// value) and objects written field by field, each field with its member id and type key so that a
// reader finds fields again by id, skips those the class no longer has and leaves those the file
// lacks at their defaults. No class version is involved.
#pragma once

#include "meta/SerializationAccess.h"

class qIMetaField;
class qIMetaClass;

// The field-list access: attached to classes whose values are stored field by field (qCColor).
// Fields are the class's attributes (bases first); their value types need a text access.
class qCMetaFieldsTextSerializationAccess : public qITextSerializationAccess
{
public:
    bool Process(qISerializer& s, const qCSubject& subject, const char* label) override;

    // The two directions; each fails for a subject whose type is no class.
    static bool WriteFields(qISerializer& s, const qCSubject& subject);
    static bool ReadFields(qISerializer& s, const qCSubject& subject);
    static bool WriteField(qISerializer& s, void* object, const qIMetaField& field);
    // One stored field entry, found again by member id.
    static bool ReadFieldEntry(qISerializer& s, const qIMetaClass& meta, void* object);
    // Reads up to storedCount values into field (in place), skipping those beyond its elements.
    static bool ReadFieldValues(qISerializer& s, void* object, const qIMetaField& field, u32 storedCount);
    // Reads count values of type into a temporary that is then destroyed.
    static bool SkipValues(qISerializer& s, const qIMetaType* type, u32 count);
};

// The start-up attachment (hook 6000): the value accesses of bool, u32, i32, u64, i64, float and
// both strings, and the field-list access of qCColor. Attaching twice adds nothing.
void AttachTextSerializationAdapters();
