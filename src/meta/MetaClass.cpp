/*
 * Implements reflected classes as a chain of bases, each class with its own member lists; lookups
 * walk from the class towards the root, so the nearest match in a list wins. A middle layer links
 * each class into a doubly linked list kept by its base, and the links are undone when either side
 * is destroyed. The concrete class owns its members and makes, copies and destroys instances
 * through function pointers that may be unset. The base has to be set before Finalize, which gives
 * a root without aspects its default one; fields and adapters take their default aspect from the
 * root.
 */
#include "meta/MetaClass.h"

#include "meta/DocWriter.h"
#include "meta/MetaText.h"

#include <cinttypes>
#include <cstring>

namespace
{
// Stands in for a list that a class does not have, so callers can loop over the result without a
// null check. Being static, it stays valid after the return.
const qCMetaMemberVector& EmptyMemberList()
{
    static const qCMetaMemberVector s_Empty;
    return s_Empty;
}

// For messages only; the item must not be null.
const char* NameOf(const qIMetaItem* item)
{
    return item->GetName().IsEmpty() ? "<unnamed>" : item->GetName().CStr();
}

// One byte of the layout dump.
struct SLayoutRow
{
    qCTString<qChar> m_sOwner;
    qCTString<qChar> m_sMember;
    qCTString<qChar> m_sType;
    u32 m_uId = 0;
    // Set for vtable bytes as well as attribute bytes; it stays false for padding.
    bool m_bHasMember = false;
};
} // namespace

template <>
struct qSIsRelocatable<SLayoutRow> : std::true_type
{
};

// ---------------------------------------------------------------------------------------------
// qIMetaClass

qIMetaClass::qIMetaClass(u32 typeId, bool noVTable) : qIMetaType(typeId, false)
{
    // A new class starts neither finalized nor abstract; Finalize sets the first flag later.
    SetFlags(MetaClass_Finalized | MetaClass_Abstract, false);
    SetFlags(MetaClass_NoVTable, noVTable);
}

// Compares meta class objects by address along the base chain. A class is a kind of itself, and a
// null type gives false.
bool qIMetaClass::IsKindOf(const qIMetaType* other) const
{
    if (!other)
        return false;
    for (const qIMetaClass* c = this; c; c = c->GetBaseClass())
        if (c == other)
            return true;
    return false;
}

const qIMetaClass* qIMetaClass::GetRootClass() const
{
    const qIMetaClass* c = this;
    while (const qIMetaClass* base = c->GetBaseClass())
        c = base;
    return c;
}

qIMetaAspect* qIMetaClass::GetDefaultAspect() const
{
    // The first aspect of the root class is the default for the whole hierarchy, so aspects
    // declared by derived classes do not change it. The result is null while the root has no
    // aspect.
    const qCMetaMemberVector& aspects = GetRootClass()->GetMemberList(EMetaMemberList::Aspects);
    return aspects.IsEmpty() ? nullptr : static_cast<qIMetaAspect*>(aspects[0]);
}

qIMetaAdapter* qIMetaClass::FindAdapter(const qIMetaClass* accessClass, const qIMetaAspect* aspect,
                                        bool searchBases) const
{
    // Aspect and interface must both match exactly. The nearest class is searched first, so its
    // adapter hides a base's adapter for the same pair; without searchBases the loop ends after
    // this class.
    for (const qIMetaClass* c = this; c; c = searchBases ? c->GetBaseClass() : nullptr)
        for (qIMetaMember* member : c->GetMemberList(EMetaMemberList::Adapters))
        {
            auto* adapter = static_cast<qIMetaAdapter*>(member);
            if (adapter->GetAspect() == aspect && adapter->GetAccessMetaClass() == accessClass)
                return adapter;
        }
    return nullptr;
}

bool qIMetaClass::Construct(void*) const
{
    MetaMessage("Meta class '%s' cannot construct an instance", NameOf(this));
    return false;
}

bool qIMetaClass::CopyConstruct(void*, const void*) const
{
    MetaMessage("Meta class '%s' cannot copy an instance", NameOf(this));
    return false;
}

qIMetaItemUserData* qIMetaClass::FindIconUserData() const
{
    return FindUserDataInBases(this, MetaUserData_Icon);
}

const qCMetaMemberVector& qIMetaClass::GetMemberList(EMetaMemberList) const
{
    return EmptyMemberList();
}

void qIMetaClass::VisitDerivedClasses() const
{
    for (const qIMetaClass* c = GetFirstDerivedClass(); c; c = c->GetNextSiblingClass())
        c->VisitDerivedClasses();
}

// Ids are compared class by class upwards, so a derived member hides a base member with the same
// id in the same list.
qIMetaMember* qIMetaClass::FindMemberInList(EMetaMemberList which, u32 id, bool withBases) const
{
    for (const qIMetaClass* c = this; c; c = withBases ? c->GetBaseClass() : nullptr)
        for (qIMetaMember* member : c->GetMemberList(which))
            if (member->GetId() == id)
                return member;
    return nullptr;
}

qIMetaMember* qIMetaClass::FindMemberById(u32 id, bool withBases) const
{
    // Each list is searched through the bases before the next list is tried, so with withBases an
    // attribute of a base is found ahead of a property of this class with the same id. Functions
    // are not searched.
    static constexpr EMetaMemberList kOrder[] = {EMetaMemberList::Attributes, EMetaMemberList::Properties,
                                                 EMetaMemberList::Methods, EMetaMemberList::Adapters,
                                                 EMetaMemberList::Aspects};
    for (EMetaMemberList which : kOrder)
        if (qIMetaMember* member = FindMemberInList(which, id, withBases))
            return member;
    return nullptr;
}

qIMetaMember* qIMetaClass::FindMemberByName(EMetaMemberList which, const qCTStringRef<qChar>& name,
                                            bool withBases) const
{
    for (const qIMetaClass* c = this; c; c = withBases ? c->GetBaseClass() : nullptr)
        for (qIMetaMember* member : c->GetMemberList(which))
            if (member->GetName() == name)
                return member;
    return nullptr;
}

// Matches only the start of an attribute: for a 4-byte attribute at offset 8, offset 8 finds it
// and offset 10 does not.
qIMetaMember* qIMetaClass::FindAttributeMemberByOffset(u64 offset) const
{
    for (const qIMetaClass* c = this; c; c = c->GetBaseClass())
        for (qIMetaMember* member : c->GetMemberList(EMetaMemberList::Attributes))
            if (member->GetByteOffset() == offset)
                return member;
    return nullptr;
}

void qIMetaClass::CollectFieldMembers(qCMetaMemberVector& out, bool includeBases) const
{
    // Recursing before appending puts the root's fields first and this class's own last.
    if (includeBases)
        if (const qIMetaClass* base = GetBaseClass())
            base->CollectFieldMembers(out, true);
    for (qIMetaMember* field : GetMemberList(EMetaMemberList::Fields))
        out.Append(field);
}

void qIMetaClass::CollectMethodMembers(qCMetaMemberVector& out, bool includeBases) const
{
    if (includeBases)
        if (const qIMetaClass* base = GetBaseClass())
            base->CollectMethodMembers(out, true);
    for (qIMetaMember* method : GetMemberList(EMetaMemberList::Methods))
        out.Append(method);
}

void qIMetaClass::CollectAspects(qCTVector<qIMetaAspect*>& out) const
{
    // Unlike the field and method collections, this one lists the class's own aspects first and
    // the root's last.
    for (const qIMetaClass* c = this; c; c = c->GetBaseClass())
        for (qIMetaMember* aspect : c->GetMemberList(EMetaMemberList::Aspects))
            out.Append(static_cast<qIMetaAspect*>(aspect));
}

void qIMetaClass::CollectAdapterAspects(qCTVector<qIMetaAspect*>& out) const
{
    // An aspect can be shared by several adapters, so it is appended only once; adapters without
    // an aspect are passed over.
    for (const qIMetaClass* c = this; c; c = c->GetBaseClass())
        for (qIMetaMember* adapter : c->GetMemberList(EMetaMemberList::Adapters))
            if (qIMetaAspect* aspect = adapter->GetAspect(); aspect && !out.Contains(aspect))
                out.Append(aspect);
}

// Same walk as the vector version, but into a caller's array, which must have room for capacity
// entries. Nothing is allocated here.
u32 qIMetaClass::CollectAdapterAspects(qIMetaAspect** out, u32 capacity) const
{
    u32 count = 0;
    for (const qIMetaClass* c = this; c; c = c->GetBaseClass())
        for (qIMetaMember* adapter : c->GetMemberList(EMetaMemberList::Adapters))
        {
            qIMetaAspect* aspect = adapter->GetAspect();
            if (!aspect)
                continue;
            bool known = false;
            for (u32 i = 0; i < count && !known; ++i)
                known = out[i] == aspect;
            if (known)
                continue;
            // Checked only for a new aspect, so repeats do not end the walk. With capacity 2 and
            // aspects A, B, A, C, the second A is skipped and C returns 2. A result equal to
            // capacity may therefore be incomplete.
            if (count == capacity)
                return count;
            out[count++] = aspect;
        }
    return count;
}

void* qIMetaClass::CreateInstance() const
{
    if (IsAbstract())
    {
        MetaMessage("Cannot create an instance of the abstract class '%s'", NameOf(this));
        return nullptr;
    }
    // A null result is reported as a missing layout; the abstract case was already turned away
    // above.
    void* object = Allocate();
    if (!object)
    {
        MetaMessage("Cannot create an instance of '%s': the class has no layout", NameOf(this));
        return nullptr;
    }
    if (!Construct(object))
    {
        // Construction did not succeed, so the memory is released without calling Destruct on it.
        Free(object);
        return nullptr;
    }
    return object;
}

void* qIMetaClass::CloneInstance(const void* source) const
{
    if (IsAbstract())
    {
        MetaMessage("Cannot copy an instance of the abstract class '%s'", NameOf(this));
        return nullptr;
    }
    // A null source gives null without a message, and before anything is allocated.
    if (!source)
        return nullptr;
    void* object = Allocate();
    if (!object)
    {
        MetaMessage("Cannot copy an instance of '%s': the class has no layout", NameOf(this));
        return nullptr;
    }
    if (!CopyConstruct(object, source))
    {
        Free(object);
        return nullptr;
    }
    return object;
}

void qIMetaClass::DeleteInstance(void* object) const
{
    if (!object)
        return;
    // The object must be destroyed while its memory is still there. It has to come from this
    // class's CreateInstance or CloneInstance, or from the same allocation.
    Destruct(object);
    Free(object);
}

void qIMetaClass::DumpLayout(qIDocWriter& writer) const
{
    // The table has one row per byte of the object, with the row index as the byte's offset.
    const u64 size = GetLayout().m_uSize;
    qCTVector<SLayoutRow> rows;
    rows.Resize(u32(size));

    for (const qIMetaClass* c = this; c; c = c->GetBaseClass())
    {
        const qIMetaClass* base = c->GetBaseClass();
        // A class owns the bytes that it adds behind its base. With a base of 8 bytes and a class
        // of 24, bytes 0 to 7 go to the base and 8 to 23 to the class.
        const u64 from = base ? base->GetLayout().m_uSize : 0;
        const u64 to = c->GetLayout().m_uSize;
        for (u64 i = from; i < to && i < size; ++i)
            rows[u32(i)].m_sOwner.Assign(c->GetName());
        // Only the root gets the vtable pointer, shown as its first 8 bytes. The flag is read from
        // the dumped class, not from the root.
        if (!base && !HasNoVTable())
            for (u64 i = 0; i < 8 && i < size; ++i)
            {
                rows[u32(i)].m_sMember.Assign("vftp"_qs);
                rows[u32(i)].m_bHasMember = true;
            }
        for (qIMetaMember* attribute : c->GetMemberList(EMetaMemberList::Attributes))
        {
            const u64 offset = attribute->GetByteOffset();
            const qIMetaType* type = attribute->GetValueType();
            // Without an offset or a type there is no byte range to mark.
            if (offset == qIMetaMember::kNoByteOffset || !type)
                continue;
            qCTString<qChar> member(attribute->GetName());
            member.Append(" : "_qs);
            type->AppendName(member);
            qCTString<qChar> typeName;
            type->AppendName(typeName);
            const u64 typeSize = type->GetLayout().m_uSize;
            // Marks every byte the value covers: a 4-byte type at offset 8 fills rows 8 to 11. The
            // size check cuts off a value reaching past the object, and comparing i - offset
            // avoids adding two 64-bit values that could overflow.
            for (u64 i = offset; i < size && i - offset < typeSize; ++i)
            {
                SLayoutRow& row = rows[u32(i)];
                row.m_sMember = member;
                row.m_sType = typeName;
                row.m_uId = attribute->GetId();
                row.m_bHasMember = true;
            }
        }
    }

    // A byte that neither the vtable pointer nor an attribute claimed counts as padding. In a
    // 16-byte class with a vtable pointer and a 4-byte attribute at 8, bytes 12 to 15 give a
    // padding of 4.
    u64 padding = 0;
    for (const SLayoutRow& row : rows)
        padding += row.m_sMember.IsEmpty() ? 1 : 0;

    writer.Heading1(GetName());
    writer.Line(qCTString<qChar>::FromFormat("Size : %" PRIu64, size), nullptr);
    writer.Line(qCTString<qChar>::FromFormat("Align : %" PRIu64, GetLayout().m_uAlignment), nullptr);
    writer.Line(qCTString<qChar>::FromFormat("Padding : %" PRIu64, padding), nullptr);
    const qCTStringRef<qChar> none;
    writer.TableHeader("Address"_qs, "Class"_qs, "Attribute"_qs, "Type"_qs, "Id"_qs, none, none, none);
    for (u32 i = 0; i < rows.GetCount(); ++i)
    {
        const SLayoutRow& row = rows[i];
        writer.BeginRow();
        writer.Cell(qCTString<qChar>::FromFormat("%03" PRIu32, i));
        writer.Cell(row.m_sOwner);
        if (!row.m_sMember.IsEmpty())
            writer.Cell(row.m_sMember);
        if (!row.m_sType.IsEmpty())
            writer.Cell(row.m_sType);
        // Vtable bytes have a member text but no type, so they get no id cell; padding rows end
        // after the owner.
        if (row.m_bHasMember && !row.m_sType.IsEmpty())
        {
            qCTString<qChar> id;
            AppendMetaId(row.m_uId, id);
            writer.Cell(id);
        }
        writer.EndRow();
    }
    writer.EndTable();
}

// ---------------------------------------------------------------------------------------------
// qCKindMetaClass

qCKindMetaClass::qCKindMetaClass(u32 typeId) : qIMetaClass(typeId, false)
{
    SetFlags(MetaClass_Finalized | MetaClass_NoVTable | MetaClass_Abstract, false);
}

qCKindMetaClass::~qCKindMetaClass()
{
    // Both directions must be undone, or the derived classes and the base would keep pointers to a
    // destroyed object.
    DetachDerivedClasses();
    UnlinkFromBase();
}

void qCKindMetaClass::Clear()
{
    qIMetaClass::Clear();
    DetachDerivedClasses();
}

const qIMetaType* qCKindMetaClass::GetDynamicType(const void* object) const
{
    // The hook may return null for an object it does not know; this class is then the answer, as
    // it is without a hook or an object.
    if (m_pfnDynamicClass && object)
        if (const qIMetaClass* dynamic = m_pfnDynamicClass(object))
            return dynamic;
    return this;
}

void qCKindMetaClass::VisitDerivedClasses() const
{
    for (const qCKindMetaClass* c = m_pFirstDerived; c; c = c->m_pNextSibling)
        c->VisitDerivedClasses();
}

void qCKindMetaClass::SetBaseClass(qCKindMetaClass* base)
{
    // Leaves the old base first, since the sibling links can serve only one list at a time. Null
    // just detaches the class. The base must not be this class or derive from it, or the walks
    // along the bases would not end.
    UnlinkFromBase();
    m_pBaseClass = base;
    if (!base)
        return;
    m_pPrevSibling = nullptr;
    // Inserted at the front: if the base lists A, adding B gives B, A, with B as first and A still
    // last. In an empty list the class becomes both first and last.
    m_pNextSibling = base->m_pFirstDerived;
    if (base->m_pFirstDerived)
        base->m_pFirstDerived->m_pPrevSibling = this;
    else
        base->m_pLastDerived = this;
    base->m_pFirstDerived = this;
    ++base->m_uDerivedCount;
}

// Teardown destroys bases first (their destructor detaches the derived classes); unlinking here
// keeps a live base's list valid whatever order classes die in.
void qCKindMetaClass::UnlinkFromBase()
{
    qCKindMetaClass* base = m_pBaseClass;
    if (!base)
        return;
    // Without a previous sibling the class is the head, so the base's first pointer moves on; the
    // block below does the same for the tail. Removing B from B, A leaves A as both first and
    // last.
    if (m_pPrevSibling)
        m_pPrevSibling->m_pNextSibling = m_pNextSibling;
    else if (base->m_pFirstDerived == this)
        base->m_pFirstDerived = m_pNextSibling;
    if (m_pNextSibling)
        m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
    else if (base->m_pLastDerived == this)
        base->m_pLastDerived = m_pPrevSibling;
    // The guard keeps the unsigned count from wrapping below zero.
    if (base->m_uDerivedCount)
        --base->m_uDerivedCount;
    m_pNextSibling = m_pPrevSibling = nullptr;
    m_pBaseClass = nullptr;
}

void qCKindMetaClass::DetachDerivedClasses()
{
    qCKindMetaClass* c = m_pFirstDerived;
    while (c)
    {
        // The next pointer is read before the links are cleared, or the walk would stop after one
        // class. With its base pointer null, a detached class later returns early from
        // UnlinkFromBase.
        qCKindMetaClass* next = c->m_pNextSibling;
        c->m_pNextSibling = c->m_pPrevSibling = nullptr;
        c->m_pBaseClass = nullptr;
        c = next;
    }
    m_pFirstDerived = m_pLastDerived = nullptr;
    m_uDerivedCount = 0;
}

// ---------------------------------------------------------------------------------------------
// qCMetaClass

qCMetaClass::qCMetaClass() : qCKindMetaClass(0)
{
}

qCMetaClass::~qCMetaClass()
{
    // Members go first, while the class is still linked to its base; the base destructor then
    // undoes the links.
    ReleaseMembers(false);
}

void qCMetaClass::Clear()
{
    qCKindMetaClass::Clear();
    ReleaseMembers(true);
}

// Destruction: attributes are cleared and deleted unless flagged not-owned, every other member is
// deleted. Clearing: every member is cleared and deleted unless flagged not-owned.
void qCMetaClass::ReleaseMembers(bool clearing)
{
    // The field list repeats pointers held by the attribute and property lists and owns nothing.
    // It is emptied first so that it does not keep pointers to deleted members.
    m_vFields.Clear();
    for (qIMetaMember* attribute : m_vAttributes)
    {
        attribute->Clear();
        if (!attribute->IsNotOwned())
            delete attribute;
    }
    m_vAttributes.Clear();
    for (qCMetaMemberVector* list : {&m_vProperties, &m_vMethods, &m_vFunctions, &m_vAspects, &m_vAdapters})
    {
        for (qIMetaMember* member : *list)
        {
            if (clearing)
            {
                member->Clear();
                if (member->IsNotOwned())
                    continue;
            }
            delete member;
        }
        list->Clear();
    }
}

bool qCMetaClass::Construct(void* object) const
{
    if (!object)
        return false;
    // No constructor hook means that the class cannot be built; the message tells an abstract
    // class from one that merely lacks the hook. False makes CreateInstance free the memory.
    if (!m_pfnConstruct)
    {
        MetaMessage(IsAbstract() ? "Cannot construct an instance of the abstract class '%s'"
                                 : "Meta class '%s' has no constructor",
                    NameOf(this));
        return false;
    }
    m_pfnConstruct(object);
    return true;
}

bool qCMetaClass::CopyConstruct(void* object, const void* source) const
{
    if (!object || !source)
        return false;
    // Copying has its own hook, so a class can be constructible and still refuse copies.
    if (!m_pfnCopyConstruct)
    {
        MetaMessage(IsAbstract() ? "Cannot copy an instance of the abstract class '%s'"
                                 : "Instances of '%s' cannot be copied",
                    NameOf(this));
        return false;
    }
    m_pfnCopyConstruct(object, source);
    return true;
}

void qCMetaClass::Destruct(void* object) const
{
    // Without a destroy hook nothing is run, and DeleteInstance still frees the memory afterwards.
    if (m_pfnDestroy && object)
        m_pfnDestroy(object);
}

bool qCMetaClass::Equals(const void* a, const void* b) const
{
    // The hook replaces the general comparison of qIMetaType instead of adding to it.
    if (m_pfnEquals)
        return m_pfnEquals(a, b);
    return qIMetaType::Equals(a, b);
}

void qCMetaClass::Finalize()
{
    SetFlags(MetaClass_Finalized, true);
    // A derived class uses the aspect of its root, and a root that already has aspects keeps its
    // first one as the default. Otherwise one is made here, which GetDefaultAspect finds at index
    // 0.
    if (GetBaseClass() || !m_vAspects.IsEmpty())
        return;
    const u32 id = NextMemberId();
    auto* aspect = new qCBasicMetaAspect;
    AddAspect(aspect, id, "Default aspect"_qs);
    aspect->SetDefaultAspect(true);
}

const qCMetaMemberVector& qCMetaClass::GetMemberList(EMetaMemberList which) const
{
    switch (which)
    {
    case EMetaMemberList::Attributes:
        return m_vAttributes;
    case EMetaMemberList::Properties:
        return m_vProperties;
    case EMetaMemberList::Fields:
        return m_vFields;
    case EMetaMemberList::Methods:
        return m_vMethods;
    case EMetaMemberList::Functions:
        return m_vFunctions;
    case EMetaMemberList::Aspects:
        return m_vAspects;
    case EMetaMemberList::Adapters:
        return m_vAdapters;
    }
    return EmptyMemberList();
}

// Shared by methods, functions and fields. An id or name set beforehand is kept; id 0 means none
// and draws a fresh one. The list takes the pointer, and ReleaseMembers later deletes it under its
// ownership rules.
void qCMetaClass::AddCall(qIMetaMember* call, qCMetaMemberVector& list)
{
    call->SetOwner(this);
    if (call->GetId() == 0)
        call->SetId(NextMemberId());
    if (call->GetName().IsEmpty())
        call->SetName("<unnamed meta member>"_qs);
    list.Append(call);
}

void qCMetaClass::AddField(qIMetaMember* field, qCMetaMemberVector& list)
{
    AddCall(field, list);
    // A field sits in two lists, its own kind's and the combined one, which keeps attributes and
    // properties in the order they were added.
    m_vFields.Append(field);
    // Read at this moment: the aspect is null if the root has none yet, and an aspect added later
    // is not filled in here.
    field->SetAspect(GetDefaultAspect());
}

void qCMetaClass::AddAttribute(qIMetaMember* attribute)
{
    if (attribute)
        AddField(attribute, m_vAttributes);
}

void qCMetaClass::AddProperty(qIMetaMember* property)
{
    if (property)
        AddField(property, m_vProperties);
}

void qCMetaClass::AddMethod(qIMetaMember* method)
{
    if (method)
        AddCall(method, m_vMethods);
}

void qCMetaClass::AddFunction(qIMetaMember* function)
{
    if (function)
        AddCall(function, m_vFunctions);
}

void qCMetaClass::AddAspect(qIMetaAspect* aspect, u32 id, const qCTStringRef<qChar>& name)
{
    if (!aspect)
        return;
    aspect->SetOwner(this);
    // A given id replaces the aspect's own; with 0 the aspect keeps its id, and only one without
    // an id draws a new one.
    if (id != 0)
        aspect->SetId(id);
    else if (aspect->GetId() == 0)
        aspect->SetId(NextMemberId());
    // The name is set in either case, so an empty argument replaces an earlier name with the
    // placeholder, unlike in AddCall.
    aspect->SetName(name.IsEmpty() ? "<unnamed aspect>"_qs : name);
    m_vAspects.Append(aspect);
}

void qCMetaClass::AddAdapter(qIMetaAdapter* adapter, qIMetaAspect* aspect, u32 id, const qCTStringRef<qChar>& name)
{
    if (!adapter)
        return;
    // The default aspect comes from the root, so a root needs an aspect before adapters are added
    // without one.
    adapter->SetAspect(aspect ? aspect : GetDefaultAspect());
    adapter->SetOwner(this);
    if (id != 0)
        adapter->SetId(id);
    else if (adapter->GetId() == 0)
        adapter->SetId(NextMemberId());
    // The adapter then goes to the front of the list, so FindAdapter meets the newest first and it
    // hides an older one with the same interface and aspect.
    adapter->SetName(name.IsEmpty() ? "<unnamed meta adapter>"_qs : name);
    *m_vAdapters.InsertAt(0) = adapter;
}

// ---------------------------------------------------------------------------------------------
// Categories and user data along the bases

qIMetaItemUserData* FindUserDataInBases(const qIMetaClass* meta, u32 id)
{
    // The nearest class holding the id decides, so user data on a derived class overrides that of
    // its bases.
    for (const qIMetaClass* c = meta; c; c = c->GetBaseClass())
        if (qIMetaItemUserData* userData = c->FindUserData(id))
            return userData;
    return nullptr;
}

qCMetaClassCategory* AddCategory(qIMetaItem* item, const qCMetaClassCategory& category)
{
    return item ? item->AttachUserData(MetaUserData_Category, category) : nullptr;
}

const qCMetaClassCategory* FindCategory(const qIMetaClass* meta)
{
    // A class without a category inherits the nearest one above it.
    for (const qIMetaClass* c = meta; c; c = c->GetBaseClass())
        if (const qCMetaClassCategory* category = c->FindUserDataValue<qCMetaClassCategory>(MetaUserData_Category))
            return category;
    return nullptr;
}

// Never fails: a null class or a chain without a category gives the shared default.
const qCMetaClassCategory& GetCategory(const qIMetaClass* meta)
{
    const qCMetaClassCategory* category = FindCategory(meta);
    return category ? *category : DefaultCategory();
}

const qCMetaClassCategory& DefaultCategory()
{
    // Built on first use and kept for the rest of the run, so the returned reference stays valid
    // for callers.
    static const qCMetaClassCategory s_Default("Default"_qs, "Editor\\Icon\\16-file-archive.png"_qs);
    return s_Default;
}
