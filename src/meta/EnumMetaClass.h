// Enumeration meta classes: one qCEnumMetaClass per reflected enumeration, with its values
// (qCMetaEnumValue: name, display label, item id, number) in registration order, read and
// written at the enumeration's width (1, 2 or 4 bytes), and the common base of every enumeration,
// the interface class qIEnumSuperType ("Enum super type", type id 1754).
//
// Registering an enumeration E:
//     // visible wherever E is used as a reflected type (usually beside E):
//     Q_META_ENUM(qSLogLevel::EType, 2000)
//     // in one source file, at namespace scope:
//     Q_META_ENUM_REGISTER(qSLogLevel::EType, &FillLogLevel)
// The creation callback finds the class by type id alone or makes it (layout 4/4); the fill
// callback names it and adds the values, item id = type id + 1 + value (AddEnumValues).
#pragma once

#include "meta/MetaTypeKeyOf.h"

#include <type_traits>

class qCMetaEnumValue : public qIMetaItem
{
public:
    // Trait bits 0x02 and 0x04 set. The item id is unique per value and is not the value itself.
    qCMetaEnumValue(u32 itemId, u32 value) : qIMetaItem(true, true, itemId), m_uValue(value) {}

    u32 GetKind() const override { return MetaKind_EnumValue; }
    u32 GetValue() const { return m_uValue; }

private:
    u32 m_uValue;
};

class qCEnumMetaClass : public qIMetaClass
{
public:
    // No virtual table (flag 0x20); width 0 until SetLayout.
    explicit qCEnumMetaClass(u32 typeId);
    ~qCEnumMetaClass() override;

    // Clears the item part, then deletes every owned value.
    void Clear() override;
    // True only for the enumeration itself: the super type is reported as base, yet an
    // enumeration is not a kind of it.
    bool IsKindOf(const qIMetaType* other) const override { return other == this; }
    qSMetaLayout GetLayout() const override { return {m_uWidth, m_uAlignment}; }
    qIMetaAspect* GetDefaultAspect() const override;
    // Writes 0 at the width.
    bool Construct(void* object) const override;
    bool CopyConstruct(void* object, const void* source) const override;
    void Destruct(void*) const override {}
    bool Equals(const void* a, const void* b) const override;
    // Width and alignment both take the alignment (registrations pass equal values).
    void SetLayout(u64 size, u64 alignment) override;
    qIMetaClass* GetBaseClass() const override;

    qCMetaEnumValue* AddValue(u32 itemId, u32 value, const qCTStringRef<qChar>& name);
    qCMetaEnumValue* AddValueWithLabel(u32 itemId, u32 value, const qCTStringRef<qChar>& name,
                                       const qCTStringRef<qChar>& label);
    // The first value registered with that number, or null.
    qCMetaEnumValue* FindValue(u32 value) const;
    // Null for an index at or beyond the count.
    qCMetaEnumValue* GetValueAt(u32 index) const;
    u32 GetValueCount() const { return m_vValues.GetCount(); }

    // One, two or (any other width) four bytes; 0 for null storage.
    u32 ReadValue(const void* stored) const;
    // Writes value truncated to the width (nothing for null storage); returns the bytes written - 1.
    u64 WriteValue(void* stored, u32 value) const;
    u64 GetWidth() const { return m_uWidth; }

private:
    void DeleteValues();

    u64 m_uWidth = 0;
    u64 m_uAlignment = 0;
    qCTVector<qCMetaEnumValue*> m_vValues;
};

// The common base of every enumeration. Abstract: its meta class refuses to make instances.
class qIEnumSuperType
{
    Q_META_CLASS(qIEnumSuperType, 0x000006DAu)

public:
    virtual ~qIEnumSuperType() = default;
};

// The meta class of the Enum super type, created when still missing.
qIMetaClass* GetEnumSuperTypeMetaClass();

// One value of an enumeration's fill list.
struct qSMetaEnumValueDesc
{
    u32 m_uValue;
    const char* m_pName;
    const char* m_pLabel; // null: no label
};

// Names the enumeration and adds the values in order, item id = type id + 1 + value.
void FillEnumMetaClass(qIMetaClass* meta, const char* name, const char* label,
                       const qSMetaEnumValueDesc* values, u32 count);

// The creation callback of an enumeration: found by type id (any kind of class with that id is
// taken), else made with layout 4/4 and published with its fill callback.
qIMetaClass* CreateEnumMetaClass(u32 typeId, qFnMetaClassFill fill);

// Enumerations declared to the reflection.
template <class E>
struct qSTMetaEnum
{
    static constexpr bool kIsDeclared = false;
};

#define Q_META_ENUM(E, typeId)                                                                                   \
    template <>                                                                                                  \
    struct qSTMetaEnum<E>                                                                                        \
    {                                                                                                            \
        static constexpr bool kIsDeclared = true;                                                                \
        static constexpr u32 kTypeId = (typeId);                                                                 \
        static inline constinit qIMetaClass* s_pMetaClass = nullptr;                                             \
        static void _CreateMetaClass();                                                                          \
        static u8 _AppendTypeKey(qSMetaTypeKey& key) { return key.Append(kTypeId); }                             \
    };

#define Q_META_ENUM_REGISTER(E, fill)                                                                            \
    void qSTMetaEnum<E>::_CreateMetaClass() { s_pMetaClass = CreateEnumMetaClass(kTypeId, (fill)); }              \
    static const qSMetaRegistrationStub Q_META_CONCAT(s_MetaEnumRegistrationStub_, __COUNTER__)(                  \
        qSTMetaEnum<E>::s_pMetaClass, &qSTMetaEnum<E>::_CreateMetaClass);

template <class E>
struct qSTMetaTypeOf<E, std::enable_if_t<std::is_enum_v<E> && qSTMetaEnum<E>::kIsDeclared>>
{
    static qIMetaType* Get()
    {
        qIMetaClass* meta = qSTMetaEnum<E>::s_pMetaClass;
        return IsMetaClassReady(meta) ? meta : nullptr;
    }
};

template <class E>
struct qSTMetaTypeKeyOf<E, std::enable_if_t<std::is_enum_v<E> && qSTMetaEnum<E>::kIsDeclared>>
{
    static void Append(qSMetaTypeKey& key) { qSTMetaEnum<E>::_AppendTypeKey(key); }
};
