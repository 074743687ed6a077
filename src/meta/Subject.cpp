/*
 * Implements subjects, which pair a value with the aspect it is seen through, and the tree of
 * subjects that reaches members and elements through fields. A child reads and writes through its
 * accessed field on the parent's value, so it must be linked to a parent first. Writes then travel
 * towards the root, passing owned copies on. Change notices climb the same parent links, and the
 * tree never deletes its nodes.
 */
#include "meta/Subject.h"

#include "meta/Access.h"
#include "meta/MetaField.h"

namespace
{
qIMetaAspect* DefaultAspectOf(const qCVariant& value)
{
    return value.GetType() ? value.GetType()->GetDefaultAspect() : nullptr;
}

const qCTStringRef<qChar>& EmptyText()
{
    static const qCTStringRef<qChar> s_Empty;
    return s_Empty;
}

u32 AccessTypeIdOf(const qIMetaClass* accessClass)
{
    return accessClass ? accessClass->GetTypeId() : 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// qCSubject

qCSubject::qCSubject(const qCVariant& value, qIMetaAspect* aspect, u32 index)
    : m_oValue(value), m_pAspect(aspect ? aspect : DefaultAspectOf(value)), m_uIndex(index)
{
}

qCSubject& qCSubject::operator=(const qCSubject& other)
{
    if (this != &other)
    {
        m_oValue = other.m_oValue;
        m_pAspect = other.m_pAspect;
        m_uIndex = other.m_uIndex;
    }
    return *this;
}

void* qCSubject::GetAccess(const qIMetaClass* accessClass, bool searchBases) const
{
    const qIMetaType* type = m_oValue.GetType();
    if (m_oValue.IsEmpty() || !type || !accessClass)
        return nullptr;
    qIMetaAdapter* adapter = type->FindAdapter(accessClass, m_pAspect, searchBases);
    return adapter ? adapter->GetAccess() : nullptr;
}

void qCSubject::SetValue(void* value, const qIMetaType* type)
{
    // The aspect and index belonged to the old value, so both are replaced along with it.
    m_oValue.Attach(value, type, false);
    m_pAspect = type ? type->GetDefaultAspect() : nullptr;
    m_uIndex = 0;
}

// ---------------------------------------------------------------------------------------------
// qCRecSubject

qCRecSubject::qCRecSubject(const qCRecSubject& other)
    : qCSubject(other), m_pDisplayedField(other.m_pDisplayedField), m_pAccessedField(other.m_pAccessedField),
      m_uElementIndex(other.m_uElementIndex)
{
}

qCRecSubject::qCRecSubject(const qCVariant& value, qIMetaAspect* aspect, u32 index, const qIMetaField* field,
                           u32 elementIndex)
    : qCSubject(value, aspect, index), m_pDisplayedField(field), m_pAccessedField(field), m_uElementIndex(elementIndex)
{
}

qCRecSubject& qCRecSubject::operator=(const qCRecSubject& other)
{
    if (this != &other)
    {
        qCSubject::operator=(other);
        m_pDisplayedField = other.m_pDisplayedField;
        m_pAccessedField = other.m_pAccessedField;
        m_uElementIndex = other.m_uElementIndex;
    }
    return *this;
}

// Children are detached, not deleted, so they may outlive their parent and whoever made them still
// has to destroy them.
qCRecSubject::~qCRecSubject()
{
    Unlink();
    for (qCRecSubject* child = m_pFirstChild; child;)
    {
        // The next link is read before it is cleared, or the walk would end after one child.
        qCRecSubject* next = child->m_pNextSibling;
        child->m_pParent = nullptr;
        child->m_pNextSibling = nullptr;
        child->m_pPrevSibling = nullptr;
        child = next;
    }
    m_pFirstChild = nullptr;
    m_pLastChild = nullptr;
    m_uChildCount = 0;
}

// An adapter found for the accessed field wins over the one the value's type offers; the type is
// asked only when the field has none.
void* qCRecSubject::GetAccess(const qIMetaClass* accessClass, bool searchBases) const
{
    if (m_pAccessedField && accessClass)
        if (qIMetaAdapter* adapter = FindItemAdapter(m_pAccessedField, AccessTypeIdOf(accessClass), m_pAspect))
            return adapter->GetAccess();
    return qCSubject::GetAccess(accessClass, searchBases);
}

void qCRecSubject::Set(const qCVariant& value, qIMetaAspect* aspect, const qIMetaField* field, u32 elementIndex)
{
    m_oValue = value;
    m_pAspect = aspect ? aspect : DefaultAspectOf(m_oValue);
    m_uIndex = 0;
    m_pDisplayedField = field;
    m_pAccessedField = field;
    m_uElementIndex = elementIndex;
}

// Drops the value and the accessed field but keeps a field to display, so the subject still has a
// name while ReadValue and WriteValue return false.
void qCRecSubject::Reset(const qIMetaField* field)
{
    m_oValue.Release();
    m_pAspect = nullptr;
    m_uIndex = 0;
    m_pAccessedField = nullptr;
    m_pDisplayedField = field;
    m_uElementIndex = kNoElement;
}

void qCRecSubject::AddChild(qCRecSubject* child)
{
    if (!child || child == this)
        return;
    // Walks from this subject to the root; linking one of its own ancestors below it would close a
    // loop, and walks over the parents would never end.
    for (const qCRecSubject* s = this; s; s = s->m_pParent)
        if (s == child)
            return; // a subject cannot become its own descendant
    // Leaves the old parent first, while the sibling links still describe that list. This also
    // makes adding a child twice to the same parent move it to the front without counting it
    // twice.
    child->Unlink();
    child->m_pParent = this;
    child->m_pPrevSibling = nullptr;
    // New children go to the front: adding A, then B, gives the order B, A.
    child->m_pNextSibling = m_pFirstChild;
    if (m_pFirstChild)
        m_pFirstChild->m_pPrevSibling = child;
    else
        m_pLastChild = child;
    m_pFirstChild = child;
    ++m_uChildCount;
}

void qCRecSubject::Unlink()
{
    if (!m_pParent)
        return;
    // A missing neighbour means this subject is at that end of the list, so the parent's first or
    // last pointer is moved instead. For an only child both become null.
    if (m_pPrevSibling)
        m_pPrevSibling->m_pNextSibling = m_pNextSibling;
    else
        m_pParent->m_pFirstChild = m_pNextSibling;
    if (m_pNextSibling)
        m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
    else
        m_pParent->m_pLastChild = m_pPrevSibling;
    --m_pParent->m_uChildCount;
    m_pParent = nullptr;
    m_pNextSibling = nullptr;
    m_pPrevSibling = nullptr;
}

const qCTStringRef<qChar>& qCRecSubject::GetDisplayName() const
{
    if (m_pDisplayedField)
        return m_pDisplayedField->GetDisplayName();
    if (const qIMetaType* type = m_oValue.GetType())
        return type->GetDisplayName();
    return EmptyText();
}

// Recursion reaches the root before anything is appended, so names come out root first: with
// separator ".", Light, Position and X give "Light.Position.X".
void qCRecSubject::AppendPath(qCTString<qChar>& out, const qCTStringRef<qChar>& separator) const
{
    if (m_pParent)
    {
        m_pParent->AppendPath(out, separator);
        out.Append(separator);
    }
    out.Append(GetDisplayName());
}

void qCRecSubject::ToString(qCTString<qChar>& out) const
{
    out.AppendChar('{');
    AppendPath(out, "."_qs);
    out.AppendChar('}');
}

void qCRecSubject::ToStringW(qCTString<qCharW>& out) const
{
    qCTString<qChar> text;
    ToString(text);
    out.AppendNarrow(text);
}

u32 qCRecSubject::GetElementCount() const
{
    // kNoElement here means that there is no count to give, which differs from an array of size 0.
    if (!m_pDisplayedField || !m_pParent || m_pParent->m_oValue.IsEmpty())
        return kNoElement;
    return m_pDisplayedField->GetArraySize(m_pParent->m_oValue.GetValue());
}

bool qCRecSubject::ReadValue(qCVariant& out) const
{
    // Without an accessed field the subject's own value is the answer; with one, the value is read
    // afresh from the parent and m_oValue is not consulted.
    if (!m_pAccessedField)
    {
        out = m_oValue;
        return !out.IsEmpty();
    }
    if (!m_pParent || m_pParent->m_oValue.IsEmpty())
        return false;
    return m_pAccessedField->GetValue(m_pParent->m_oValue.GetValue(), out, m_uElementIndex,
                                      i32(m_pParent->m_uIndex));
}

namespace
{
// Steps 2 and 3 of a write: the field's checks, then its constrained write into the parent's value.
bool WriteThroughField(const qIMetaField* field, qCRecSubject& parent, const qCVariant& value, u32 elementIndex)
{
    if (!IsWritable(field) || parent.GetValue().IsEmpty())
        return false;
    return field->SetValueConstrained(parent.GetValue().GetValue(), value, elementIndex, i32(parent.GetIndex()));
}
} // namespace

// Writes to the parent's value and leaves this subject's own m_oValue as it was. False can also
// mean that the first write succeeded but a later one towards the root failed.
bool qCRecSubject::WriteValue(const qCVariant& value)
{
    if (!m_pAccessedField || !m_pParent)
        return false;
    if (!WriteThroughField(m_pAccessedField, *m_pParent, value, m_uElementIndex))
        return false;
    // Owned copies on the way to the root carry the change into the real object.
    return m_pParent->CarryOwnedCopiesUp();
}

bool qCRecSubject::CarryOwnedCopiesUp()
{
    bool result = true;
    // Runs from the changed subject to the root, so each copy already holds the change when it is
    // written into its parent. Values that are not owned are skipped, but the climb goes on past
    // them.
    for (qCRecSubject* s = this; s->m_pParent && s->m_pAccessedField; s = s->m_pParent)
        if (s->m_oValue.IsOwned() && !s->m_oValue.IsEmpty())
            result = WriteThroughField(s->m_pAccessedField, *s->m_pParent, s->m_oValue, s->m_uElementIndex) && result;
    return result;
}

const qCUnitConvert& qCRecSubject::FindInheritedFieldPair() const
{
    // The nearest field with a conversion set wins. The search ends at the first subject without
    // an accessed field, even if it has parents.
    for (const qCRecSubject* s = this; s && s->m_pAccessedField; s = s->m_pParent)
        if (s->m_pAccessedField->GetUnitConvert().IsSet())
            return s->m_pAccessedField->GetUnitConvert();
    // Static because a reference is returned, which must stay valid after the call.
    static const qCUnitConvert s_None;
    return s_None;
}

// ---------------------------------------------------------------------------------------------

bool IsWritable(const qIMetaField* field)
{
    return field && !field->IsReadOnly() && field->CanWrite();
}

// Tells the changed subject first, then each parent up to the root. At every level both the
// field's access and the type's access may be notified, so the result counts notices and can
// exceed the number of subjects: two levels with both give 4.
u32 NotifyMemberChange(const qCRecSubject& changed, u32 kind)
{
    u32 told = 0;
    qIMetaClass* notificationClass = GetAccessMetaClassOf<qIMemberNotificationAccess>();
    for (const qCRecSubject* s = &changed; s; s = s->GetParent())
    {
        if (const qIMetaField* field = s->GetAccessedField())
            if (qIMemberNotificationAccess* access = FindItemNotificationAccess(field, s->GetAspect()))
            {
                access->Notify(*s, changed, kind);
                ++told;
            }
        const qIMetaType* type = s->GetValueType();
        if (s->HasValue() && type && notificationClass)
            if (qIMetaAdapter* adapter = type->FindAdapter(notificationClass, s->GetAspect(), true))
                if (auto* access = static_cast<qIMemberNotificationAccess*>(adapter->GetAccess()))
                {
                    access->Notify(*s, changed, kind);
                    ++told;
                }
    }
    return told;
}
