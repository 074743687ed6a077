// Meta types: what a reflected value can be. qIMetaType is the interface shared by the meta classes
// and by the composite types: a class used by value (qCPlainMetaType), a pointer to a type
// (qCPointerMetaType) and a reference to a type (qCReferenceMetaType). qSMetaTypeKey identifies a
// type, composite ones too; every live meta type is in one global list.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/serialize/ClassVersion.h"
#include "meta/MetaItem.h"

#include <compare>

// Type ids of the meta types and the first ids of the keys of template instances.
enum EMetaTypeId : u32
{
    MetaTypeId_NullClass = 1,
    MetaTypeId_Void = 2,
    MetaTypeId_Ptr = 13,
    MetaTypeId_TypedPtr = 17,
    MetaTypeId_Reference = 20, // the key element of a reference, always marked const
    MetaTypeId_PlainType = 0x007CE80Au,
    MetaTypeId_PointerType = 0x007CE80Bu, // also the key element of a pointer
    MetaTypeId_ReferenceType = 0x007CE80Cu,
    MetaTypeId_Map = 0x010CCA28u,
    MetaTypeId_NodeList = 0x010CCA29u,
    MetaTypeId_CollectionBase = 0x010CCA86u,
    MetaTypeId_Buffer = 0x010CCA87u,
    MetaTypeId_String = 0x010CCA8Au,
    MetaTypeId_Vector = 0x010CCA8Cu, // followed by MetaTypeId_VectorSecond in a key
    MetaTypeId_Array = 0x010CCA8Du,
    MetaTypeId_ResourceRef = 0x010CCA91u,
    MetaTypeId_GoPtr = 0x010CCA92u,
    MetaTypeId_VectorSecond = 0x00002108u,
};

// Up to eight type ids, a const bit per id and the number of ids written. Keys are equal when the
// eight ids and the const mask are; the count does not take part. A key is always built from the
// all-zero key, so the ids beyond the count are 0.
struct qSMetaTypeKey
{
    static constexpr u32 kMaxIds = 8;

    u32 m_aIds[kMaxIds] = {};
    u8 m_uConstMask = 0;
    u8 m_uCount = 0;

    // Appends one id; false (key unchanged, marked overflowed) when the key is full.
    bool Push(u32 id, bool isConst)
    {
        if (m_uCount >= kMaxIds)
        {
            m_bOverflow = true;
            return false;
        }
        m_aIds[m_uCount] = id;
        if (isConst)
            m_uConstMask = u8(m_uConstMask | (1u << m_uCount));
        else
            m_uConstMask = u8(m_uConstMask & ~(1u << m_uCount));
        ++m_uCount;
        return true;
    }
    // Appends a plain (not const) id and returns the old count.
    u8 Append(u32 id)
    {
        const u8 old = m_uCount;
        Push(id, false);
        return old;
    }
    bool IsConst(u32 index) const { return index < kMaxIds && (m_uConstMask >> index) & 1u; }
    // True when an append did not fit: such a type cannot be looked up by key.
    bool HasOverflowed() const { return m_bOverflow; }

    friend bool operator==(const qSMetaTypeKey& a, const qSMetaTypeKey& b)
    {
        for (u32 i = 0; i < kMaxIds; ++i)
            if (a.m_aIds[i] != b.m_aIds[i])
                return false;
        return a.m_uConstMask == b.m_uConstMask;
    }

    bool m_bOverflow = false;
};

struct qSMetaLayout
{
    u64 m_uSize = 0;
    u64 m_uAlignment = 0;
};

class qIMetaType : public qIMetaItem, public qCTGlobalListNode<qIMetaType>
{
public:
    using TypeList = qCTGlobalListNode<qIMetaType>::GlobalList;

    // Trait 0x02 set, 0x04 clear; linked into the global list at once (unlinked by the destructor).
    qIMetaType(u32 id, bool isConst);

    // Appends this type's ids to key (a class: its own id, not const).
    virtual void AppendTypeKey(qSMetaTypeKey& key) const;
    virtual void AppendNameW(qCTString<qCharW>& out) const;
    virtual void AppendName(qCTString<qChar>& out) const;
    // The label, or the name when the label is empty.
    virtual void AppendDisplayNameW(qCTString<qCharW>& out) const;
    virtual void AppendDisplayName(qCTString<qChar>& out) const;
    // Composes names that depend on other types (once all classes exist); nothing here.
    virtual void BuildNames() {}
    // Releases name and label.
    virtual void ClearNames();
    virtual bool IsKindOf(const qIMetaType* other) const = 0;
    virtual bool IsSameType(const qIMetaType* other) const = 0;
    // Size and alignment of a value; {0, 0} for a type that has no layout.
    virtual qSMetaLayout GetLayout() const = 0;
    // The aspect under which values of this type are shown by default; null when none.
    virtual qIMetaAspect* GetDefaultAspect() const = 0;
    // The adapter of an access interface under an aspect; null here.
    virtual qIMetaAdapter* FindAdapter(const qIMetaClass* accessClass, const qIMetaAspect* aspect,
                                             bool searchBases) const;
    // The type of the object's actual class (this type here).
    virtual const qIMetaType* GetDynamicType(const void* object) const;
    // Aligned storage of GetLayout's size; null for a type without layout.
    virtual void* Allocate() const;
    virtual void Free(void* block) const;
    // False (nothing built, a message given) when the type cannot build a value there.
    virtual bool Construct(void* object) const = 0;
    virtual bool CopyConstruct(void* object, const void* source) const = 0;
    virtual void Destruct(void* object) const;
    // The first size bytes of a and b compare equal (always, for a type of size 0).
    virtual bool Equals(const void* a, const void* b) const;
    virtual qSClassVersion GetVersion() const { return {}; }
    // The item's icon user data, or null (classes also look in their bases).
    virtual qIMetaItemUserData* FindIconUserData() const { return FindOwnIconUserData(); }

    bool IsConst() const { return HasFlags(MetaItem_Const); }
    // A key holding just this type.
    qSMetaTypeKey MakeTypeKey() const
    {
        qSMetaTypeKey key;
        AppendTypeKey(key);
        return key;
    }
};

// The list of every live meta type (newest first), or null while there is none.
qIMetaType::TypeList* GetMetaTypeList();

// The name of a type for scripts: '&' and '*' removed, then "qSz" is "string", "qInt" and "qUInt"
// "int", "qFloat" "float" and "qBool" "bool".
qCTString<qChar> GetScriptTypeName(const qCTStringRef<qChar>& typeName);

// A meta class used by value, const or not.
class qCPlainMetaType : public qIMetaType
{
public:
    explicit qCPlainMetaType(qIMetaClass* wrapped, bool isConst = false);

    u32 GetKind() const override { return MetaKind_PlainType; }
    void AppendTypeKey(qSMetaTypeKey& key) const override;
    void AppendNameW(qCTString<qCharW>& out) const override;
    void AppendName(qCTString<qChar>& out) const override;
    void AppendDisplayNameW(qCTString<qCharW>& out) const override;
    void AppendDisplayName(qCTString<qChar>& out) const override;
    bool IsKindOf(const qIMetaType* other) const override;
    bool IsSameType(const qIMetaType* other) const override;
    qSMetaLayout GetLayout() const override;
    qIMetaAspect* GetDefaultAspect() const override;
    qIMetaAdapter* FindAdapter(const qIMetaClass* accessClass, const qIMetaAspect* aspect,
                               bool searchBases) const override;
    const qIMetaType* GetDynamicType(const void* object) const override;
    void* Allocate() const override;
    void Free(void* block) const override;
    bool Construct(void* object) const override;
    bool CopyConstruct(void* object, const void* source) const override;
    void Destruct(void* object) const override;
    bool Equals(const void* a, const void* b) const override;
    qSClassVersion GetVersion() const override;

    qIMetaClass* GetWrappedClass() const { return m_pWrapped; }

private:
    qIMetaClass* m_pWrapped;
};

// Resolves a type on demand (for types built before the class they point to exists).
using qFnMetaTypeGetter = qIMetaType* (*)();

// A pointer to a type. The const flag marks a pointer to a const value ("X const*").
class qCPointerMetaType : public qIMetaType
{
public:
    explicit qCPointerMetaType(qIMetaType* pointee, bool isConst = false);
    explicit qCPointerMetaType(qFnMetaTypeGetter pointee, bool isConst = false);

    u32 GetKind() const override { return MetaKind_PointerType; }
    void AppendTypeKey(qSMetaTypeKey& key) const override;
    void AppendNameW(qCTString<qCharW>& out) const override;
    void AppendName(qCTString<qChar>& out) const override;
    void AppendDisplayNameW(qCTString<qCharW>& out) const override;
    void AppendDisplayName(qCTString<qChar>& out) const override;
    // Once, while the name is still the constructor's: name "X*", label "Pointer to X".
    void BuildNames() override;
    bool IsKindOf(const qIMetaType* other) const override;
    bool IsSameType(const qIMetaType* other) const override;
    qSMetaLayout GetLayout() const override { return {8, 8}; }
    qIMetaAspect* GetDefaultAspect() const override;
    qIMetaAdapter* FindAdapter(const qIMetaClass* accessClass, const qIMetaAspect* aspect,
                               bool searchBases) const override;
    bool Construct(void* object) const override;
    bool CopyConstruct(void* object, const void* source) const override;

    // The pointed-to type; null while it does not exist yet.
    qIMetaType* GetPointee() const;

private:
    qIMetaType* m_pPointee = nullptr;
    qFnMetaTypeGetter m_pfnPointee = nullptr;
};

// A reference to a type; always const in keys.
class qCReferenceMetaType : public qIMetaType
{
public:
    explicit qCReferenceMetaType(qIMetaType* referred);
    explicit qCReferenceMetaType(qFnMetaTypeGetter referred);

    u32 GetKind() const override { return MetaKind_ReferenceType; }
    void AppendTypeKey(qSMetaTypeKey& key) const override;
    void AppendNameW(qCTString<qCharW>& out) const override;
    void AppendName(qCTString<qChar>& out) const override;
    void AppendDisplayNameW(qCTString<qCharW>& out) const override;
    void AppendDisplayName(qCTString<qChar>& out) const override;
    bool IsKindOf(const qIMetaType* other) const override;
    bool IsSameType(const qIMetaType* other) const override;
    qSMetaLayout GetLayout() const override { return {8, 8}; }
    // A reference has no aspect of its own: null.
    qIMetaAspect* GetDefaultAspect() const override { return nullptr; }
    bool Construct(void* object) const override;
    bool CopyConstruct(void* object, const void* source) const override;

    qIMetaType* GetReferred() const;

private:
    qIMetaType* m_pReferred = nullptr;
    qFnMetaTypeGetter m_pfnReferred = nullptr;
};
