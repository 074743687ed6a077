// Value types that the reflection registers itself because every subsystem uses them as field,
// argument or result types: the unique id, the unit pair, the colour, the variant, the typed
// pointer and the easing enumeration (the strings and the hashed name are in BuiltinTypes.h).
// Each accessor returns the type's meta class, creating it when its creation is still pending.
#pragma once

#include "maths/Ease.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaTypeKeyOf.h"

class qCUniqueId;
class qCColor;
class qCVariant;
class qCTypedPtr;

// Type ids of the built-in value types.
enum EBuiltinTypeId : u32
{
    BuiltinTypeId_UniqueId = 0x010CCA2Au,
    BuiltinTypeId_Color = 0x010CCA26u,
    BuiltinTypeId_Variant = 0x010CCA2Bu,
    BuiltinTypeId_TypedPtr = 0x00000011u,
    BuiltinTypeId_UnitConvert = 0x10B2D4D5u,
    BuiltinTypeId_EaseType = 0x0FB3230Fu, // its values' item ids are 0x0FB32310 + value
};

// Member ids of their fields.
enum EBuiltinMemberId : u32
{
    BuiltinMemberId_HashIdName = 0x104178FFu,
    BuiltinMemberId_UniqueIdWord1 = 17852, // to 17855
    BuiltinMemberId_ColorR = 17842,        // R, G, B, A: 17842 to 17845
    BuiltinMemberId_VariantValue = 1810,
};

qIMetaClass* GetUniqueIdMetaClass();
qIMetaClass* GetColorMetaClass();
qIMetaClass* GetVariantMetaClass();
qIMetaClass* GetTypedPtrMetaClass();
qIMetaClass* GetUnitConvertMetaClass();
qIMetaClass* GetEaseTypeMetaClass();

// The fill callback of qCHashId: its "Name" property (BuiltinTypes.cpp publishes the class).
void FillHashIdMetaClass(qIMetaClass* meta);

template <>
struct qSTMetaTypeOf<qCUniqueId>
{
    static qIMetaType* Get() { return GetUniqueIdMetaClass(); }
};
template <>
struct qSTMetaTypeOf<qCColor>
{
    static qIMetaType* Get() { return GetColorMetaClass(); }
};
template <>
struct qSTMetaTypeOf<qCVariant>
{
    static qIMetaType* Get() { return GetVariantMetaClass(); }
};
template <>
struct qSTMetaTypeOf<qCTypedPtr>
{
    static qIMetaType* Get() { return GetTypedPtrMetaClass(); }
};

template <>
struct qSTMetaTypeKeyOf<qCUniqueId>
{
    static void Append(qSMetaTypeKey& key) { key.Append(BuiltinTypeId_UniqueId); }
};
template <>
struct qSTMetaTypeKeyOf<qCColor>
{
    static void Append(qSMetaTypeKey& key) { key.Append(BuiltinTypeId_Color); }
};
template <>
struct qSTMetaTypeKeyOf<qCVariant>
{
    static void Append(qSMetaTypeKey& key) { key.Append(BuiltinTypeId_Variant); }
};
template <>
struct qSTMetaTypeKeyOf<qCTypedPtr>
{
    static void Append(qSMetaTypeKey& key) { key.Append(BuiltinTypeId_TypedPtr); }
};

Q_META_ENUM(qSEase::EType, BuiltinTypeId_EaseType)
