/*
 * Names, keys and links the meta classes of the containers. Buffers and vectors may exist before
 * their element type does, so they start with placeholder names and compose the real ones in
 * BuildNames; pairs, maps, fixed arrays and tiny node lists compose theirs in the constructor from
 * the types they are given. A buffer looks up its element type on demand and caches it, and a
 * vector asks its base buffer for it. The Collection base is made on first request, and buffers,
 * maps and node lists are linked below it.
 */
#include "meta/CollectionMetaClass.h"

namespace
{
// A missing element adds nothing, so the key of a pair without a second type is just the pair's id
// and the first type's key.
void AppendElementKey(qSMetaTypeKey& key, const qIMetaType* element)
{
    if (element)
        element->AppendTypeKey(key);
}

// The display name of an element: its label, or its name when the label is empty; empty for a
// missing element.
qCTStringRef<qChar> DisplayNameOf(const qIMetaType* element)
{
    return element ? qCTStringRef<qChar>(element->GetDisplayName()) : qCTStringRef<qChar>();
}

qCTStringRef<qChar> ElementNameOf(const qIMetaType* element)
{
    return element ? qCTStringRef<qChar>(element->GetName()) : qCTStringRef<qChar>();
}

// The collection base is created on first need and queued with the reflection's own classes.
void CreateCollectionBase()
{
    // The result can be dropped because the function stores the class in gCollectionBaseMeta
    // itself.
    GetCollectionBaseMetaClass();
}
// The null is a constant initialiser, in place before any static constructor runs. A class stored
// here by an earlier static constructor of another file is therefore not overwritten later.
qIMetaClass* gCollectionBaseMeta = nullptr;
const qSMetaRegistrationStub s_CollectionBaseStub(gCollectionBaseMeta, &CreateCollectionBase);
} // namespace

// ---------------------------------------------------------------------------------------------
// qICollectionMetaClass

void qICollectionMetaClass::Clear()
{
    qCMetaClass::Clear();
    m_sComposedName.Clear();
    m_sComposedLabel.Clear();
}

void qICollectionMetaClass::SetComposedNames(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& label)
{
    // The constructors pass local strings, so the texts are stored first, and name and label are
    // set from the members, which live as long as the class.
    m_sComposedName.Assign(name);
    m_sComposedLabel.Assign(label);
    SetName(m_sComposedName);
    SetLabel(m_sComposedLabel);
}

// ---------------------------------------------------------------------------------------------
// Collection base

qIMetaClass* GetCollectionBaseMetaClass()
{
    // Searching first keeps the base single: later calls find the published class by its type id
    // and only refresh the pointer.
    if (qIMetaClass* found = FindMetaClassById(MetaTypeId_CollectionBase, false))
    {
        gCollectionBaseMeta = found;
        return found;
    }
    auto* meta = new qCMetaClass;
    gCollectionBaseMeta = meta;
    meta->SetName("qICollectionBase"_qs);
    meta->SetLabel("Collection"_qs);
    // The id must be set before publishing, since the search above goes by it.
    meta->SetTypeId(MetaTypeId_CollectionBase);
    PublishMetaClass(meta, nullptr);
    return meta;
}

// ---------------------------------------------------------------------------------------------
// qIBufferMetaClass

qIBufferMetaClass::qIBufferMetaClass(qFnMetaTypeGetter elementType) : m_pfnElementType(elementType)
{
    // Makes sure that the base exists early; the link to it is set in Finalize.
    GetCollectionBaseMetaClass();
    SetName("qCTBuffer<>"_qs);
    SetLabel("Buffer"_qs);
    SetTypeId(MetaTypeId_Buffer);
}

qIMetaType* qIBufferMetaClass::GetElementType() const
{
    // The element's class may be made after the buffer: ask its source until it exists.
    if (!m_pElementType && m_pfnElementType)
    {
        qIMetaType* element = m_pfnElementType();
        // Only a ready class is cached. Until then the call returns null and the next one asks the
        // getter again.
        if (IsMetaClassReady(element))
            m_pElementType = element;
    }
    return m_pElementType;
}

void qIBufferMetaClass::ComposeNames(const char* prefix, const char* labelPrefix, qIMetaType* element)
{
    // A missing element leaves the flag clear, so a later call can still compose the names.
    if (m_bNamesBuilt || !element)
        return;
    // Set before the element builds its names, so that a chain of element types leading back to
    // this buffer stops at the check above.
    m_bNamesBuilt = true;
    // The element goes first because its texts are copied into this one. A buffer of vectors of
    // qFloat becomes "qCTBuffer<qCTVector<qFloat>>", labelled "Buffer of Vector of qFloat";
    // otherwise it would pick up the vector's placeholder.
    element->BuildNames();
    qCTString<qChar> name(qCTStringRef<qChar>{prefix});
    name.Append(element->GetName());
    name.AppendChar('>');
    qCTString<qChar> label(qCTStringRef<qChar>{labelPrefix});
    label.Append(element->GetDisplayName());
    SetName(name);
    SetLabel(label);
}

void qIBufferMetaClass::BuildNames()
{
    ComposeNames("qCTBuffer<", "Buffer of ", GetElementType());
}

void qIBufferMetaClass::ClearNames()
{
    qCMetaClass::ClearNames();
    // Without this reset the next BuildNames would return early and leave the class without its
    // composed name. The element, cleared below, is rebuilt by ComposeNames before its name is
    // read.
    m_bNamesBuilt = false;
    if (qIMetaType* element = GetElementType())
        element->ClearNames();
}

void qIBufferMetaClass::Finalize()
{
    auto* base = dynamic_cast<qCKindMetaClass*>(GetCollectionBaseMetaClass());
    // At the head of the Collection base's derived classes, as every class joins its base: the
    // buffer finalised last comes first.
    if (base && GetBaseClass() != base)
        SetBaseClass(base);
    // The link to the base is set beforehand, so the general finalising already sees the class in
    // its place.
    qCMetaClass::Finalize();
    // Refresh the element type now that every class exists.
    m_pElementType = nullptr;
    // The cache had to be emptied first, because GetElementType does not ask the getter while it
    // holds a type. If the element is still not ready, the cache stays null and later calls try
    // again.
    GetElementType();
}

// ---------------------------------------------------------------------------------------------
// qIVectorMetaClass

qIVectorMetaClass::qIVectorMetaClass()
{
    // No element type is known here: the derived template sets layout and callbacks and links the
    // buffer that supplies it.
    SetName("qCTVectorr<>"_qs);
    SetLabel("Vector"_qs);
    SetTypeId(MetaTypeId_Vector);
}

qIBufferMetaClass* qIVectorMetaClass::GetBufferMetaClass() const
{
    // The cast gives null both without a base and for a base that is not a buffer.
    return dynamic_cast<qIBufferMetaClass*>(GetBaseClass());
}

qIMetaType* qIVectorMetaClass::GetElementType() const
{
    const qIBufferMetaClass* buffer = GetBufferMetaClass();
    return buffer ? buffer->GetElementType() : nullptr;
}

void qIVectorMetaClass::BuildNames()
{
    qIMetaType* element = GetElementType();
    if (m_bNamesBuilt || !element)
        return;
    // As in ComposeNames, the flag goes up before the element is asked, which ends a cycle of
    // element types. The vector composes its own texts because the buffer is its base only among
    // meta classes, not in C++.
    m_bNamesBuilt = true;
    element->BuildNames();
    qCTString<qChar> name("qCTVector<"_qs);
    name.Append(element->GetName());
    name.AppendChar('>');
    qCTString<qChar> label("Vector of "_qs);
    label.Append(element->GetDisplayName());
    SetName(name);
    SetLabel(label);
}

void qIVectorMetaClass::ClearNames()
{
    qCMetaClass::ClearNames();
    m_bNamesBuilt = false;
    if (qIMetaType* element = GetElementType())
        element->ClearNames();
}

// ---------------------------------------------------------------------------------------------
// Pair, map, fixed array, node lists

qIPairMetaClass::qIPairMetaClass(qIMetaType* first, qIMetaType* second) : m_pFirst(first), m_pSecond(second)
{
    // The names are composed once, from what the elements are called at this moment; a vector
    // whose names are not yet built contributes its placeholder. A missing first type gives
    // "qCTPair<, B>".
    SetTypeId(CollectionTypeId_Pair);
    qCTString<qChar> name("qCTPair<"_qs);
    name.Append(ElementNameOf(first));
    name.Append(", "_qs);
    name.Append(ElementNameOf(second));
    name.AppendChar('>');
    // The second element contributes its name, not its label.
    qCTString<qChar> label("Pair of "_qs);
    label.Append(DisplayNameOf(first));
    label.Append(" and "_qs);
    label.Append(ElementNameOf(second));
    SetComposedNames(name, label);
}

void qIPairMetaClass::AppendTypeKey(qSMetaTypeKey& key) const
{
    // The order counts: a pair of A and B and a pair of B and A get different keys when the keys
    // of A and B differ.
    key.Append(CollectionTypeId_Pair);
    AppendElementKey(key, m_pFirst);
    AppendElementKey(key, m_pSecond);
}

qIMapMetaClass::qIMapMetaClass(qIMetaType* key, qIMetaType* value) : m_pKey(key), m_pValue(value)
{
    SetTypeId(MetaTypeId_Map);
    qCTString<qChar> name("qCTMap<"_qs);
    name.Append(ElementNameOf(key));
    name.Append(", "_qs);
    name.Append(ElementNameOf(value));
    name.AppendChar('>');
    qCTString<qChar> label("Map of "_qs);
    label.Append(DisplayNameOf(key));
    label.Append(" to "_qs);
    label.Append(DisplayNameOf(value));
    SetComposedNames(name, label);
    // Linked right here, not in Finalize as buffers are; the call makes the base if it does not
    // exist yet.
    if (auto* base = dynamic_cast<qCKindMetaClass*>(GetCollectionBaseMetaClass()))
        SetBaseClass(base);
}

void qIMapMetaClass::AppendTypeKey(qSMetaTypeKey& key) const
{
    key.Append(MetaTypeId_Map);
    AppendElementKey(key, m_pKey);
    AppendElementKey(key, m_pValue);
}

qIFixedArrayMetaClass::qIFixedArrayMetaClass(qIMetaType* element, u32 count, u64 size, u64 alignment)
    : m_pElement(element), m_uCount(count)
{
    SetTypeId(MetaTypeId_Array);
    qCTString<qChar> name("qCTArray<"_qs);
    name.Append(ElementNameOf(element));
    // With a count of 4 the name ends in ", 4>" and the label begins with "Array of 4 ".
    name.AppendFormat(", %u>", count);
    qCTString<qChar> label;
    label.AppendFormat("Array of %u ", count);
    label.Append(DisplayNameOf(element));
    SetComposedNames(name, label);
    // The size is that of the whole array as the caller gives it; it is not worked out from the
    // count.
    SetLayout(size, alignment);
}

void qIFixedArrayMetaClass::AppendTypeKey(qSMetaTypeKey& key) const
{
    key.Append(MetaTypeId_Array);
    AppendElementKey(key, m_pElement);
}

qITinyNodeListMetaClass::qITinyNodeListMetaClass(qIMetaType* element, i32 argument)
    : m_pElement(element), m_iArgument(argument)
{
    SetTypeId(CollectionTypeId_TinyNodeList);
    qCTString<qChar> name("qCTTinyNodeList<"_qs);
    name.Append(ElementNameOf(element));
    name.AppendFormat(", %d>", argument);
    qCTString<qChar> label("Tiny node list of "_qs);
    label.Append(DisplayNameOf(element));
    SetComposedNames(name, label);
    // Size and alignment are 8 whatever the element type and the argument.
    SetLayout(8, 8);
}

void qITinyNodeListMetaClass::AppendTypeKey(qSMetaTypeKey& key) const
{
    key.Append(CollectionTypeId_TinyNodeList);
    AppendElementKey(key, m_pElement);
}

qINodeListMetaClass::qINodeListMetaClass(qIMetaType* element) : m_pElement(element)
{
    SetTypeId(MetaTypeId_NodeList);
    // The name is the same for every element type and is not composed later, so node lists of
    // different elements are told apart by their keys.
    SetName("qCTNodeList<>"_qs);
    SetLabel("Node list"_qs);
    if (auto* base = dynamic_cast<qCKindMetaClass*>(GetCollectionBaseMetaClass()))
        SetBaseClass(base);
}

void qINodeListMetaClass::AppendTypeKey(qSMetaTypeKey& key) const
{
    key.Append(MetaTypeId_NodeList);
    AppendElementKey(key, m_pElement);
}
