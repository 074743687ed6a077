/*
 * Describes types at run time: a base with simple defaults, and three wrappers that stand for a
 * class with a const flag, a pointer and a reference. A wrapper passes most questions to the type
 * inside it, so names, keys and kind tests walk from the outermost type inwards. Pointer and
 * reference types can fetch their inner type through a getter at each use, so it need not exist
 * when the wrapper is made. For values, Allocate gives raw storage, Construct or CopyConstruct
 * fills it, and Destruct belongs before Free. A pointer or reference value is one stored address.
 */
#include "meta/MetaType.h"

#include "kernel/memory/MemoryManager.h"
#include "meta/MetaClass.h"
#include "meta/NativeMetaClasses.h"

#include <cstring>

namespace
{
// The kind is tested along with the id, so only a class can match; null gives false.
bool IsVoidClass(const qIMetaType* type)
{
    return type && type->GetKind() == MetaKind_Class && type->GetId() == MetaTypeId_Void;
}

// The native class of untyped pointers, which lends its aspect and adapters to every pointer type.
qIMetaClass* PtrClass()
{
    return GetNativeMetaClassById(MetaTypeId_Ptr);
}

// Widens character by character, which suits the plain ASCII literals used here; it serves the
// wide name methods.
template <class C>
void AppendLiteral(qCTString<C>& out, const char* text)
{
    for (; *text; ++text)
        out.AppendChar(C(*text));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// qIMetaType

qIMetaType::qIMetaType(u32 id, bool isConst) : qIMetaItem(true, false, id)
{
    SetFlags(MetaItem_Const, isConst);
}

// The base key is a single id with the const mark off. Types whose constness or inner type matters
// override this.
void qIMetaType::AppendTypeKey(qSMetaTypeKey& key) const
{
    key.Push(GetId(), false);
}

void qIMetaType::AppendNameW(qCTString<qCharW>& out) const
{
    out.AppendNarrow(m_sName);
}

void qIMetaType::AppendName(qCTString<qChar>& out) const
{
    out.Append(m_sName);
}

void qIMetaType::AppendDisplayNameW(qCTString<qCharW>& out) const
{
    out.AppendNarrow(GetDisplayName());
}

void qIMetaType::AppendDisplayName(qCTString<qChar>& out) const
{
    out.Append(GetDisplayName());
}

void qIMetaType::ClearNames()
{
    m_sName.Clear();
    m_sLabel.Clear();
}

// Null means no adapter; the wrappers below override this to ask a class instead.
qIMetaAdapter* qIMetaType::FindAdapter(const qIMetaClass*, const qIMetaAspect*, bool) const
{
    return nullptr;
}

// By default the static type is taken as the dynamic one, and the object is not looked at.
const qIMetaType* qIMetaType::GetDynamicType(const void*) const
{
    return this;
}

// Gives raw storage without running a constructor. A type of size zero gets null and the memory
// manager is not asked; a failed allocation goes to qFatalOutOfMemory instead.
void* qIMetaType::Allocate() const
{
    const qSMetaLayout layout = GetLayout();
    if (layout.m_uSize == 0)
        return nullptr;
    // An alignment of zero is taken as no requirement and becomes 1.
    const u64 alignment = layout.m_uAlignment ? layout.m_uAlignment : 1;
    void* block = GetMemoryManager()->Alloc(layout.m_uSize, alignment);
    if (!block)
        qFatalOutOfMemory(layout.m_uSize, alignment);
    return block;
}

// Returns the storage only; a value that needs teardown must go through Destruct first. Null is
// ignored.
void qIMetaType::Free(void* block) const
{
    if (block)
        GetMemoryManager()->Free(block);
}

void qIMetaType::Destruct(void*) const
{
}

// Compares bytes, so padding counts and what a value points to does not. Size zero makes any two
// values equal, even null ones; otherwise a null on either side gives false, even when both are
// null.
bool qIMetaType::Equals(const void* a, const void* b) const
{
    const u64 size = GetLayout().m_uSize;
    if (size == 0)
        return true;
    return a && b && std::memcmp(a, b, size) == 0;
}

qIMetaType::TypeList* GetMetaTypeList()
{
    return qCTGlobalListNode<qIMetaType>::GetGlobalList();
}

qCTString<qChar> GetScriptTypeName(const qCTStringRef<qChar>& typeName)
{
    qCTString<qChar> text;
    // Every '&' and '*' is dropped, wherever it stands, so "qSz*" and "qSz&" both look up "qSz".
    for (qChar c : typeName)
        if (c != '&' && c != '*')
            text.AppendChar(c);
    static constexpr const char* kMap[][2] = {
        {"qSz", "string"}, {"qInt", "int"}, {"qUInt", "int"}, {"qFloat", "float"}, {"qBool", "bool"}};
    // The whole remaining text must match: "qUInt&" gives "int", but "qInt const*" becomes "qInt
    // const", finds no entry and is returned that way.
    for (const auto& entry : kMap)
        if (text == qCTStringRef<qChar>(entry[0]))
            return qCTString<qChar>(entry[1]);
    return text;
}

// ---------------------------------------------------------------------------------------------
// qCPlainMetaType

qCPlainMetaType::qCPlainMetaType(qIMetaClass* wrapped, bool isConst)
    : qIMetaType(MetaTypeId_PlainType, isConst), m_pWrapped(wrapped)
{
    // These texts name the kind of descriptor. The Append methods do not use them and write the
    // wrapped class's name instead.
    SetName("qCPlainMetaType"_qs);
    SetLabel("Plain meta type"_qs);
}

// Adds the class's id with this type's const flag and no entry for the wrapper itself, so a plain
// type takes one place in the key. Without a class the id is 0.
void qCPlainMetaType::AppendTypeKey(qSMetaTypeKey& key) const
{
    key.Push(m_pWrapped ? m_pWrapped->GetTypeId() : 0, IsConst());
}

// The const mark follows the name: a const plain type around a class named Foo gives "Foo const".
void qCPlainMetaType::AppendName(qCTString<qChar>& out) const
{
    if (m_pWrapped)
        m_pWrapped->AppendName(out);
    if (IsConst())
        out.Append(" const"_qs);
}

void qCPlainMetaType::AppendNameW(qCTString<qCharW>& out) const
{
    if (m_pWrapped)
        m_pWrapped->AppendNameW(out);
    if (IsConst())
        AppendLiteral(out, " const");
}

void qCPlainMetaType::AppendDisplayName(qCTString<qChar>& out) const
{
    if (m_pWrapped)
        m_pWrapped->AppendDisplayName(out);
    if (IsConst())
        out.Append(" const"_qs);
}

void qCPlainMetaType::AppendDisplayNameW(qCTString<qCharW>& out) const
{
    if (m_pWrapped)
        m_pWrapped->AppendDisplayNameW(out);
    if (IsConst())
        AppendLiteral(out, " const");
}

// Only another plain type can match; the bare class gives false because its kind differs.
// Constness plays no part in the answer.
bool qCPlainMetaType::IsKindOf(const qIMetaType* other) const
{
    if (!other || other->GetKind() != MetaKind_PlainType || !m_pWrapped)
        return false;
    return m_pWrapped->IsKindOf(static_cast<const qCPlainMetaType*>(other)->m_pWrapped);
}

// Plain types do not compare the const flag.
bool qCPlainMetaType::IsSameType(const qIMetaType* other) const
{
    // Classes are compared by address, so two plain types without a class count as the same.
    // Pointer and reference types without a target never do.
    return other && other->GetKind() == MetaKind_PlainType &&
           static_cast<const qCPlainMetaType*>(other)->m_pWrapped == m_pWrapped;
}

// A plain type has no layout and no equality of its own: asking is a caller's error, reported
// (rather than stopping the program) and answered with nothing.
qSMetaLayout qCPlainMetaType::GetLayout() const
{
    MetaMessage("The plain type of '%s' has no layout", m_pWrapped ? m_pWrapped->GetName().GetData() : "");
    return {};
}

qIMetaAspect* qCPlainMetaType::GetDefaultAspect() const
{
    return m_pWrapped ? m_pWrapped->GetDefaultAspect() : nullptr;
}

qIMetaAdapter* qCPlainMetaType::FindAdapter(const qIMetaClass* accessClass, const qIMetaAspect* aspect,
                                            bool searchBases) const
{
    return m_pWrapped ? m_pWrapped->FindAdapter(accessClass, aspect, searchBases) : nullptr;
}

// The class's answer is passed on as it is, with no plain type or const flag put around it.
const qIMetaType* qCPlainMetaType::GetDynamicType(const void* object) const
{
    return m_pWrapped ? m_pWrapped->GetDynamicType(object) : this;
}

// Forwarded because the base version would call this type's own GetLayout, which reports an error.
// Free goes to the same class, so both ends of a block's life are handled in one place.
void* qCPlainMetaType::Allocate() const
{
    return m_pWrapped ? m_pWrapped->Allocate() : nullptr;
}

void qCPlainMetaType::Free(void* block) const
{
    if (m_pWrapped)
        m_pWrapped->Free(block);
}

// False means that nothing was constructed, either because there is no class or because the class
// refused.
bool qCPlainMetaType::Construct(void* object) const
{
    return m_pWrapped && m_pWrapped->Construct(object);
}

bool qCPlainMetaType::CopyConstruct(void* object, const void* source) const
{
    return m_pWrapped && m_pWrapped->CopyConstruct(object, source);
}

void qCPlainMetaType::Destruct(void* object) const
{
    if (m_pWrapped)
        m_pWrapped->Destruct(object);
}

// Overridden because the base version would ask for the layout, which a plain type does not have.
bool qCPlainMetaType::Equals(const void*, const void*) const
{
    MetaMessage("The plain type of '%s' has no equality", m_pWrapped ? m_pWrapped->GetName().GetData() : "");
    return false;
}

qSClassVersion qCPlainMetaType::GetVersion() const
{
    return m_pWrapped ? m_pWrapped->GetClassVersion() : qSClassVersion{};
}

// ---------------------------------------------------------------------------------------------
// qCPointerMetaType

qCPointerMetaType::qCPointerMetaType(qIMetaType* pointee, bool isConst)
    : qIMetaType(MetaTypeId_PointerType, isConst), m_pPointee(pointee)
{
    SetName("qCPointerMetaType"_qs);
    SetLabel("Pointer meta type"_qs);
}

// The getter is kept, not called, so the pointee may be created after this type.
qCPointerMetaType::qCPointerMetaType(qFnMetaTypeGetter pointee, bool isConst)
    : qIMetaType(MetaTypeId_PointerType, isConst), m_pfnPointee(pointee)
{
    SetName("qCPointerMetaType"_qs);
    SetLabel("Pointer meta type"_qs);
}

// The getter wins over the stored pointer. The address with all bits set counts as no pointee and
// becomes null, so the other methods go through here rather than read the fields, and need only a
// null test.
qIMetaType* qCPointerMetaType::GetPointee() const
{
    qIMetaType* pointee = m_pfnPointee ? m_pfnPointee() : m_pPointee;
    return pointee == reinterpret_cast<qIMetaType*>(~std::uintptr_t(0)) ? nullptr : pointee;
}

// Goes from the outside in: a const pointer to a class with id 7 gives the pointer id marked
// const, then 7 unmarked. A pointer to a pointer adds one more entry in front.
void qCPointerMetaType::AppendTypeKey(qSMetaTypeKey& key) const
{
    key.Push(MetaTypeId_PointerType, IsConst());
    if (const qIMetaType* pointee = GetPointee())
        pointee->AppendTypeKey(key);
}

void qCPointerMetaType::AppendName(qCTString<qChar>& out) const
{
    if (const qIMetaType* pointee = GetPointee())
        pointee->AppendName(out);
    // The mark stands before the '*', so this type's const flag describes the pointed-to value, as
    // in "Foo const*", and not the pointer itself.
    if (IsConst())
        out.Append(" const"_qs);
    out.AppendChar('*');
}

void qCPointerMetaType::AppendNameW(qCTString<qCharW>& out) const
{
    if (const qIMetaType* pointee = GetPointee())
        pointee->AppendNameW(out);
    if (IsConst())
        AppendLiteral(out, " const");
    out.AppendChar(qCharW('*'));
}

void qCPointerMetaType::AppendDisplayName(qCTString<qChar>& out) const
{
    if (const qIMetaType* pointee = GetPointee())
        pointee->AppendDisplayName(out);
    if (IsConst())
        out.Append(" const"_qs);
    out.AppendChar('*');
}

void qCPointerMetaType::AppendDisplayNameW(qCTString<qCharW>& out) const
{
    if (const qIMetaType* pointee = GetPointee())
        pointee->AppendDisplayNameW(out);
    if (IsConst())
        AppendLiteral(out, " const");
    out.AppendChar(qCharW('*'));
}

// Replaces the constructor's texts with real ones, once.
void qCPointerMetaType::BuildNames()
{
    // Any other name means the work is done or a name was set elsewhere, so it is kept.
    if (GetName() != "qCPointerMetaType"_qs)
        return;
    qIMetaType* pointee = GetPointee();
    // The first name stays in place, so a later call can try again once the pointee is there.
    if (!pointee)
        return;
    // The pointee goes first because its display name becomes part of the label below. For a const
    // pointer to a type named and labelled Foo, the name is "Foo const*" and the label "Pointer to
    // constant Foo".
    pointee->BuildNames();
    qCTString<qChar> name;
    AppendName(name);
    qCTString<qChar> label("Pointer to "_qs);
    if (IsConst())
        label.Append("constant "_qs);
    label.Append(pointee->GetDisplayName());
    SetName(name);
    SetLabel(label);
}

// Tests from the widest target to the narrowest: the untyped pointer class, then a pointer to
// void, then pointees that are themselves kinds of each other. Constness is not compared here,
// unlike in IsSameType.
bool qCPointerMetaType::IsKindOf(const qIMetaType* other) const
{
    if (!other)
        return false;
    if (other->GetKind() == MetaKind_Class && other->GetId() == MetaTypeId_Ptr)
        return true;
    if (other->GetKind() != MetaKind_PointerType)
        return false;
    const qIMetaType* otherPointee = static_cast<const qCPointerMetaType*>(other)->GetPointee();
    // Tested before this type's own pointee is fetched, so even a pointer with no pointee is a
    // kind of void pointer.
    if (IsVoidClass(otherPointee))
        return true;
    const qIMetaType* pointee = GetPointee();
    return pointee && otherPointee && pointee->IsKindOf(otherPointee);
}

// Compares structure and not addresses, so two separate descriptors of the same pointer match.
// Plain pointees ignore their own const flags, which leaves the pointer's flag to tell "Foo
// const*" from "Foo*".
bool qCPointerMetaType::IsSameType(const qIMetaType* other) const
{
    if (!other || other->GetKind() != MetaKind_PointerType || other->IsConst() != IsConst())
        return false;
    const qIMetaType* pointee = GetPointee();
    const qIMetaType* otherPointee = static_cast<const qCPointerMetaType*>(other)->GetPointee();
    return pointee && otherPointee && pointee->IsSameType(otherPointee);
}

// Comes from the untyped pointer class and not from the pointee, so all pointer types share one
// aspect. Null when that class is not found.
qIMetaAspect* qCPointerMetaType::GetDefaultAspect() const
{
    const qIMetaClass* ptr = PtrClass();
    return ptr ? ptr->GetDefaultAspect() : nullptr;
}

qIMetaAdapter* qCPointerMetaType::FindAdapter(const qIMetaClass* accessClass, const qIMetaAspect* aspect,
                                              bool searchBases) const
{
    const qIMetaClass* ptr = PtrClass();
    return ptr ? ptr->FindAdapter(accessClass, aspect, searchBases) : nullptr;
}

// The object is storage for one address, which starts as null.
bool qCPointerMetaType::Construct(void* object) const
{
    if (!object)
        return false;
    *static_cast<void**>(object) = nullptr;
    return true;
}

bool qCPointerMetaType::CopyConstruct(void* object, const void* source) const
{
    if (!object || !source)
        return false;
    // Copies the address and not the target, so both values point to the same object afterwards.
    // The source is the place where the pointer is stored.
    std::memcpy(object, source, sizeof(void*));
    return true;
}

// ---------------------------------------------------------------------------------------------
// qCReferenceMetaType

qCReferenceMetaType::qCReferenceMetaType(qIMetaType* referred)
    : qIMetaType(MetaTypeId_ReferenceType, true), m_pReferred(referred)
{
    SetName("qCReferenceMetaType"_qs);
    SetLabel("Reference meta type"_qs);
}

qCReferenceMetaType::qCReferenceMetaType(qFnMetaTypeGetter referred)
    : qIMetaType(MetaTypeId_ReferenceType, true), m_pfnReferred(referred)
{
    SetName("qCReferenceMetaType"_qs);
    SetLabel("Reference meta type"_qs);
}

// Follows the same rule as GetPointee: getter first, and the address with all bits set becomes
// null.
qIMetaType* qCReferenceMetaType::GetReferred() const
{
    qIMetaType* referred = m_pfnReferred ? m_pfnReferred() : m_pReferred;
    return referred == reinterpret_cast<qIMetaType*>(~std::uintptr_t(0)) ? nullptr : referred;
}

void qCReferenceMetaType::AppendTypeKey(qSMetaTypeKey& key) const
{
    key.Push(MetaTypeId_Reference, true);
    if (const qIMetaType* referred = GetReferred())
        referred->AppendTypeKey(key);
}

// No const mark is written for the reference's own flag; one in the text comes from the referred
// type, as in "Foo const&".
void qCReferenceMetaType::AppendName(qCTString<qChar>& out) const
{
    if (const qIMetaType* referred = GetReferred())
        referred->AppendName(out);
    out.AppendChar('&');
}

void qCReferenceMetaType::AppendNameW(qCTString<qCharW>& out) const
{
    if (const qIMetaType* referred = GetReferred())
        referred->AppendNameW(out);
    out.AppendChar(qCharW('&'));
}

void qCReferenceMetaType::AppendDisplayName(qCTString<qChar>& out) const
{
    if (const qIMetaType* referred = GetReferred())
        referred->AppendDisplayName(out);
    out.AppendChar('&');
}

void qCReferenceMetaType::AppendDisplayNameW(qCTString<qCharW>& out) const
{
    if (const qIMetaType* referred = GetReferred())
        referred->AppendDisplayNameW(out);
    out.AppendChar(qCharW('&'));
}

// Stricter than for pointers: no void or untyped target accepts every reference, and both sides
// need a referred type.
bool qCReferenceMetaType::IsKindOf(const qIMetaType* other) const
{
    if (!other || other->GetKind() != MetaKind_ReferenceType)
        return false;
    const qIMetaType* referred = GetReferred();
    const qIMetaType* otherReferred = static_cast<const qCReferenceMetaType*>(other)->GetReferred();
    return referred && otherReferred && referred->IsKindOf(otherReferred);
}

// The const flag need not be compared, since the constructors set it on both sides.
bool qCReferenceMetaType::IsSameType(const qIMetaType* other) const
{
    if (!other || other->GetKind() != MetaKind_ReferenceType)
        return false;
    const qIMetaType* referred = GetReferred();
    const qIMetaType* otherReferred = static_cast<const qCReferenceMetaType*>(other)->GetReferred();
    return referred && otherReferred && referred->IsSameType(otherReferred);
}

// A reference is stored as an address, so a fresh one holds null until CopyConstruct or the caller
// writes a real one.
bool qCReferenceMetaType::Construct(void* object) const
{
    if (!object)
        return false;
    *static_cast<void**>(object) = nullptr;
    return true;
}

bool qCReferenceMetaType::CopyConstruct(void* object, const void* source) const
{
    if (!object || !source)
        return false;
    // The source holds the stored address; the referred object itself is neither read nor copied.
    std::memcpy(object, source, sizeof(void*));
    return true;
}

