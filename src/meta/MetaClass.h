// Meta classes: one per reflected class, describing its name, label, type id, base class and
// derived classes, layout, how to construct, copy, destroy and compare an instance, its members
// (attributes, properties, methods, functions), its aspects and access adapters, its user data and
// its version. qIMetaClass is the interface, qCKindMetaClass adds the class tree, qCMetaClass the
// layout, callbacks, member lists and version.
//
// Members are held as qIMetaMember pointers; the typed views (GetAttributes, FindMethodById...)
// cast them to the member kind, so their callers include the header of that kind.
#pragma once

#include "meta/MetaType.h"

#include <type_traits>

class qIDocWriter;
class qIMetaField;
class qIMetaAttribute;
class qIMetaProperty;
class qIMetaMethod;
class qIMetaFunction;
class qCKindMetaClass;

using qCMetaMemberVector = qCTVector<qIMetaMember*>;

// A read-only view of one member list, typed as the member kind T.
template <class T>
class qCTMetaMemberList
{
public:
    class Iterator
    {
    public:
        explicit Iterator(qIMetaMember* const* p) : m_p(p) {}
        T* operator*() const { return static_cast<T*>(*m_p); }
        Iterator& operator++()
        {
            ++m_p;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_p == other.m_p; }

    private:
        qIMetaMember* const* m_p;
    };

    explicit qCTMetaMemberList(const qCMetaMemberVector& members) : m_pMembers(&members) {}

    u32 GetCount() const { return m_pMembers->GetCount(); }
    bool IsEmpty() const { return m_pMembers->IsEmpty(); }
    T* operator[](u32 index) const { return static_cast<T*>((*m_pMembers)[index]); }
    Iterator begin() const { return Iterator(m_pMembers->begin()); }
    Iterator end() const { return Iterator(m_pMembers->end()); }
    const qCMetaMemberVector& GetMembers() const { return *m_pMembers; }

private:
    const qCMetaMemberVector* m_pMembers;
};

// The member lists of a class, for the generic walks and lookups.
enum class EMetaMemberList : u32
{
    Attributes,
    Properties,
    Fields, // attributes and properties in registration order
    Methods,
    Functions,
    Aspects,
    Adapters, // newest first
};

class qIMetaClass : public qIMetaType
{
public:
    // Not finalised, not abstract; the no-virtual-table flag as given.
    qIMetaClass(u32 typeId, bool noVTable);

    u32 GetKind() const override { return MetaKind_Class; }
    // This class or one of its bases.
    bool IsKindOf(const qIMetaType* other) const override;
    bool IsSameType(const qIMetaType* other) const override { return other == this; }
    qSMetaLayout GetLayout() const override { return {}; }
    // The first aspect of the root of this class's tree.
    qIMetaAspect* GetDefaultAspect() const override;
    // The newest own adapter of that access interface and aspect, then the bases' when asked.
    qIMetaAdapter* FindAdapter(const qIMetaClass* accessClass, const qIMetaAspect* aspect,
                               bool searchBases) const override;
    // Refused here (with a message): only classes with callbacks build instances.
    bool Construct(void* object) const override;
    bool CopyConstruct(void* object, const void* source) const override;
    // Own icon, else the nearest base's.
    qIMetaItemUserData* FindIconUserData() const override;

    virtual void Finalize() { SetFlags(MetaClass_Finalized, true); }
    virtual void SetLayout(u64, u64) {}
    // Writes the byte map of an instance: owner class, member and type of every byte.
    virtual void DumpLayout(qIDocWriter& writer) const;
    // The member lists; empty here.
    virtual const qCMetaMemberVector& GetMemberList(EMetaMemberList which) const;
    // Calls itself on every derived class, depth first; nothing else.
    virtual void VisitDerivedClasses() const;
    virtual u32 GetDerivedCount() const { return 0; }
    // Newest first; null when there is none.
    virtual qIMetaClass* GetFirstDerivedClass() const { return nullptr; }
    virtual qIMetaClass* GetNextSiblingClass() const { return nullptr; }
    virtual qIMetaClass* GetBaseClass() const { return nullptr; }
    virtual qSClassVersion GetClassVersion() const { return {}; }

    u32 GetTypeId() const { return GetId(); }
    void SetTypeId(u32 typeId) { SetId(typeId); }
    bool IsFinalized() const { return HasFlags(MetaClass_Finalized); }
    bool IsAbstract() const { return HasFlags(MetaClass_Abstract); }
    bool HasNoVTable() const { return HasFlags(MetaClass_NoVTable); }
    void SetAbstract(bool abstract) { SetFlags(MetaClass_Abstract, abstract); }
    void SetNoVTable(bool noVTable) { SetFlags(MetaClass_NoVTable, noVTable); }
    // The class at the top of this class's base chain.
    const qIMetaClass* GetRootClass() const;

    // Typed views of the member lists.
    qCTMetaMemberList<qIMetaAttribute> GetAttributes() const
    {
        return qCTMetaMemberList<qIMetaAttribute>(GetMemberList(EMetaMemberList::Attributes));
    }
    qCTMetaMemberList<qIMetaProperty> GetProperties() const
    {
        return qCTMetaMemberList<qIMetaProperty>(GetMemberList(EMetaMemberList::Properties));
    }
    qCTMetaMemberList<qIMetaMethod> GetMethods() const
    {
        return qCTMetaMemberList<qIMetaMethod>(GetMemberList(EMetaMemberList::Methods));
    }
    qCTMetaMemberList<qIMetaFunction> GetFunctions() const
    {
        return qCTMetaMemberList<qIMetaFunction>(GetMemberList(EMetaMemberList::Functions));
    }
    qCTMetaMemberList<qIMetaAspect> GetAspects() const
    {
        return qCTMetaMemberList<qIMetaAspect>(GetMemberList(EMetaMemberList::Aspects));
    }
    qCTMetaMemberList<qIMetaAdapter> GetAdapters() const
    {
        return qCTMetaMemberList<qIMetaAdapter>(GetMemberList(EMetaMemberList::Adapters));
    }

    // Generic lookups: the first member of the list whose id matches, own class first, then (with
    // bases) each base up to the root; null when none.
    qIMetaMember* FindMemberInList(EMetaMemberList which, u32 id, bool withBases) const;
    // Attributes, properties, methods, adapters, aspects, in this order.
    qIMetaMember* FindMemberById(u32 id, bool withBases) const;

    template <class T = qIMetaAttribute>
    T* FindAttributeById(u32 id, bool withBases) const
    {
        return static_cast<T*>(FindMemberInList(EMetaMemberList::Attributes, id, withBases));
    }
    template <class T = qIMetaProperty>
    T* FindPropertyById(u32 id, bool withBases) const
    {
        return static_cast<T*>(FindMemberInList(EMetaMemberList::Properties, id, withBases));
    }
    // An attribute, else a property.
    template <class T = qIMetaField>
    T* FindFieldById(u32 id, bool withBases) const
    {
        qIMetaMember* field = FindMemberInList(EMetaMemberList::Attributes, id, withBases);
        if (!field)
            field = FindMemberInList(EMetaMemberList::Properties, id, withBases);
        return static_cast<T*>(field);
    }
    template <class T = qIMetaMethod>
    T* FindMethodById(u32 id, bool withBases) const
    {
        return static_cast<T*>(FindMemberInList(EMetaMemberList::Methods, id, withBases));
    }
    // Functions of this class and all its bases.
    template <class T = qIMetaFunction>
    T* FindFunctionById(u32 id) const
    {
        return static_cast<T*>(FindMemberInList(EMetaMemberList::Functions, id, true));
    }
    qIMetaAspect* FindAspectById(u32 id, bool withBases) const
    {
        return static_cast<qIMetaAspect*>(FindMemberInList(EMetaMemberList::Aspects, id, withBases));
    }
    qIMetaAdapter* FindAdapterById(u32 id, bool withBases) const
    {
        return static_cast<qIMetaAdapter*>(FindMemberInList(EMetaMemberList::Adapters, id, withBases));
    }
    // The member of the list whose name is exactly name.
    qIMetaMember* FindMemberByName(EMetaMemberList which, const qCTStringRef<qChar>& name, bool withBases) const;
    template <class T = qIMetaProperty>
    T* FindPropertyByName(const qCTStringRef<qChar>& name, bool withBases) const
    {
        return static_cast<T*>(FindMemberByName(EMetaMemberList::Properties, name, withBases));
    }
    template <class T = qIMetaMethod>
    T* FindMethodByName(const qCTStringRef<qChar>& name, bool withBases) const
    {
        return static_cast<T*>(FindMemberByName(EMetaMemberList::Methods, name, withBases));
    }
    // The attribute stored at that byte offset, in this class and all its bases.
    qIMetaMember* FindAttributeMemberByOffset(u64 offset) const;
    template <class T = qIMetaAttribute>
    T* FindAttributeByOffset(u64 offset) const
    {
        return static_cast<T*>(FindAttributeMemberByOffset(offset));
    }

    // Walks. Fields go newest first, class by class up the bases when asked; methods in
    // registration order.
    template <class F>
    void ForEachField(F&& visit, bool withBases) const
    {
        for (const qIMetaClass* c = this; c; c = withBases ? c->GetBaseClass() : nullptr)
        {
            const qCMetaMemberVector& fields = c->GetMemberList(EMetaMemberList::Fields);
            for (u32 i = fields.GetCount(); i-- > 0;)
                visit(fields[i]);
        }
    }
    template <class F>
    void ForEachMethod(F&& visit, bool withBases) const
    {
        for (const qIMetaClass* c = this; c; c = withBases ? c->GetBaseClass() : nullptr)
            for (qIMetaMember* method : c->GetMemberList(EMetaMemberList::Methods))
                visit(method);
    }
    // Appends the fields of the bases (root first, when asked), then this class's fields, each
    // class's in registration order.
    void CollectFieldMembers(qCMetaMemberVector& out, bool includeBases) const;
    template <class T = qIMetaField>
    void CollectFields(qCTVector<T*>& out, bool includeBases) const
    {
        qCMetaMemberVector fields;
        CollectFieldMembers(fields, includeBases);
        for (qIMetaMember* field : fields)
            out.Append(static_cast<T*>(field));
    }
    // The bases' methods first when asked, then this class's.
    void CollectMethodMembers(qCMetaMemberVector& out, bool includeBases) const;
    template <class T = qIMetaMethod>
    void CollectMethods(qCTVector<T*>& out, bool includeBases) const
    {
        qCMetaMemberVector methods;
        CollectMethodMembers(methods, includeBases);
        for (qIMetaMember* method : methods)
            out.Append(static_cast<T*>(method));
    }
    // The aspects of this class and of every base.
    void CollectAspects(qCTVector<qIMetaAspect*>& out) const;
    // Each distinct aspect that an adapter of the class or of a base uses (skipping those already
    // in out); the second form writes at most capacity of them and returns how many it wrote.
    void CollectAdapterAspects(qCTVector<qIMetaAspect*>& out) const;
    u32 CollectAdapterAspects(qIMetaAspect** out, u32 capacity) const;

    // Instances: null (with a message naming the class) when the class cannot build one.
    void* CreateInstance() const;
    void* CloneInstance(const void* source) const;
    // Destruct then Free; nothing for null.
    void DeleteInstance(void* object) const;
};

// Returns the meta class of an object's actual class.
using qFnDynamicMetaClass = qIMetaClass* (*)(const void* object);

class qCKindMetaClass : public qIMetaClass
{
public:
    // Not finalised, no flags of the class kind.
    explicit qCKindMetaClass(u32 typeId);
    // Detaches the derived classes (not destroyed) and leaves the base's list.
    ~qCKindMetaClass() override;

    // Also detaches every derived class.
    void Clear() override;
    const qIMetaType* GetDynamicType(const void* object) const override;
    void VisitDerivedClasses() const override;
    u32 GetDerivedCount() const override { return m_uDerivedCount; }
    qIMetaClass* GetFirstDerivedClass() const override { return m_pFirstDerived; }
    qIMetaClass* GetNextSiblingClass() const override { return m_pNextSibling; }
    qIMetaClass* GetBaseClass() const override { return m_pBaseClass; }

    // Sets the base and links this class at the head of the base's derived classes.
    void SetBaseClass(qCKindMetaClass* base);
    void SetDynamicClassGetter(qFnDynamicMetaClass getter) { m_pfnDynamicClass = getter; }

private:
    void DetachDerivedClasses();
    void UnlinkFromBase();

    qCKindMetaClass* m_pNextSibling = nullptr;
    qCKindMetaClass* m_pPrevSibling = nullptr;
    qCKindMetaClass* m_pBaseClass = nullptr;
    u32 m_uDerivedCount = 0;
    qCKindMetaClass* m_pFirstDerived = nullptr;
    qCKindMetaClass* m_pLastDerived = nullptr;
    qFnDynamicMetaClass m_pfnDynamicClass = nullptr;
};

// Callbacks of a class: each does nothing when given null storage.
using qFnMetaConstruct = void (*)(void* object);
using qFnMetaCopyConstruct = void (*)(void* object, const void* source);
using qFnMetaDestroy = void (*)(void* object);
using qFnMetaEquals = bool (*)(const void* a, const void* b);

class qCMetaClass : public qCKindMetaClass
{
public:
    // An empty, unnamed class: type id 0, version 1.0, no callbacks, layout 0/0.
    qCMetaClass();
    // Destroys the members (an attribute flagged not-owned survives), aspects and adapters.
    ~qCMetaClass() override;

    // Releases the members, aspects and adapters; flagged members are removed but kept alive.
    void Clear() override;
    qSMetaLayout GetLayout() const override { return m_oLayout; }
    void SetLayout(u64 size, u64 alignment) override { m_oLayout = {size, alignment}; }
    // Call the callbacks; a missing construct or copy callback refuses with a message.
    bool Construct(void* object) const override;
    bool CopyConstruct(void* object, const void* source) const override;
    void Destruct(void* object) const override;
    // The equality callback when one is set, else the byte comparison.
    bool Equals(const void* a, const void* b) const override;
    qSClassVersion GetVersion() const override { return m_oVersion; }
    qSClassVersion GetClassVersion() const override { return m_oVersion; }
    // A class without base gets its "Default aspect" (first aspect, flagged default).
    void Finalize() override;
    const qCMetaMemberVector& GetMemberList(EMetaMemberList which) const override;

    void SetVersion(u16 major, u16 minor) { m_oVersion = {major, minor}; }
    void SetCallbacks(qFnMetaConstruct construct, qFnMetaCopyConstruct copy, qFnMetaDestroy destroy)
    {
        m_pfnConstruct = construct;
        m_pfnCopyConstruct = copy;
        m_pfnDestroy = destroy;
    }
    void SetEqualsCallback(qFnMetaEquals equals) { m_pfnEquals = equals; }
    bool CanConstruct() const { return m_pfnConstruct != nullptr; }
    bool CanCopy() const { return m_pfnCopyConstruct != nullptr; }

    // Attaching members (from the fill phase on: fields and adapters take the default aspect).
    // A field: owner set, an id drawn when it has none, "<unnamed meta member>" when unnamed,
    // the default aspect, appended to its list and to the field order.
    void AddAttribute(qIMetaMember* attribute);
    void AddProperty(qIMetaMember* property);
    // A call: owner, id and name as for fields; not a field.
    void AddMethod(qIMetaMember* method);
    void AddFunction(qIMetaMember* function);
    // A non-zero id is stored, else one is drawn when the aspect has none; an empty name gives
    // "<unnamed aspect>".
    void AddAspect(qIMetaAspect* aspect, u32 id, const qCTStringRef<qChar>& name);
    // A null aspect means the default aspect; ids as for aspects; an empty name gives
    // "<unnamed meta adapter>". The adapter goes to the head of the adapter list.
    void AddAdapter(qIMetaAdapter* adapter, qIMetaAspect* aspect, u32 id, const qCTStringRef<qChar>& name);

private:
    void AddField(qIMetaMember* field, qCMetaMemberVector& list);
    void AddCall(qIMetaMember* call, qCMetaMemberVector& list);
    void ReleaseMembers(bool clearing);

    qSClassVersion m_oVersion{1, 0};
    qCMetaMemberVector m_vAttributes;
    qCMetaMemberVector m_vProperties;
    qCMetaMemberVector m_vFields;
    qCMetaMemberVector m_vMethods;
    qCMetaMemberVector m_vFunctions;
    qCMetaMemberVector m_vAspects;
    qCMetaMemberVector m_vAdapters;
    qFnMetaConstruct m_pfnConstruct = nullptr;
    qFnMetaCopyConstruct m_pfnCopyConstruct = nullptr;
    qFnMetaDestroy m_pfnDestroy = nullptr;
    qFnMetaEquals m_pfnEquals = nullptr;
    qSMetaLayout m_oLayout;
};

// Construct, copy and destroy callbacks for a C++ type T (nothing for null storage).
template <class T>
void qMetaConstruct(void* object)
{
    if (object)
        ::new (object) T();
}
template <class T>
void qMetaCopyConstruct(void* object, const void* source)
{
    if (object && source)
        ::new (object) T(*static_cast<const T*>(source));
}
template <class T>
void qMetaDestroy(void* object)
{
    if (object)
        static_cast<T*>(object)->~T();
}

// Categories: the category user data of the class or of its nearest base that has one.
// AddCategory appends a copy and returns the stored category (null without an item).
qCMetaClassCategory* AddCategory(qIMetaItem* item, const qCMetaClassCategory& category);
const qCMetaClassCategory* FindCategory(const qIMetaClass* meta);
// FindCategory, else the default category {"Default", "Editor\Icon\16-file-archive.png"}.
const qCMetaClassCategory& GetCategory(const qIMetaClass* meta);
const qCMetaClassCategory& DefaultCategory();
// The first user data with the id on the class, then on each base in turn; null when none.
qIMetaItemUserData* FindUserDataInBases(const qIMetaClass* meta, u32 id);
