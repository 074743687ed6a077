/*
 * Implements the shared behaviour of reflection items: heap allocation, owned user data, message
 * output and the process-wide state used during registration. The message handler, the member-id
 * counter and the two pending group texts are globals that the free functions read and change
 * without locking. An item keeps its user data as a list of owned pointers searched from the
 * front, and both Clear and the destructor empty it through ReleaseUserData. Registration sets the
 * pending sub-group first, because InitRegisteredMember copies it into the member at the time of
 * the call.
 */
#include "meta/MetaItem.h"

#include "kernel/memory/MemoryManager.h"
#include "kernel/system/Log.h"

#include <cstdarg>
#include <cstdio>

namespace
{
void DefaultMetaMessage(const char* text)
{
    qLog(qSLogLevel::Error, "[Meta] %s", text);
}

// Null selects DefaultMetaMessage at each call, so messages work before a handler is installed.
constinit qFnMetaMessage gMetaMessageHandler = nullptr;
constinit u32 gNextMemberId = 0xFFFFFFFFu;
constinit qCTString<qChar> gPendingGroup;
constinit qCTString<qChar> gPendingSubGroup;

void* AllocItem(std::size_t size)
{
    void* block = GetMemoryManager()->Alloc(size, alignof(std::max_align_t));
    if (!block)
        qFatalOutOfMemory(size, alignof(std::max_align_t));
    return block;
}
} // namespace

qFnMetaMessage SetMetaMessageHandler(qFnMetaMessage handler)
{
    const qFnMetaMessage previous = gMetaMessageHandler;
    gMetaMessageHandler = handler;
    return previous;
}

void MetaMessage(const char* format, ...)
{
    // Longer messages are cut to 511 characters plus the terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    (gMetaMessageHandler ? gMetaMessageHandler : &DefaultMetaMessage)(text);
}

u32 NextMemberId()
{
    return gNextMemberId--;
}

u32 PeekNextMemberId()
{
    return gNextMemberId;
}

qCTString<qChar>& MetaMemberGroup()
{
    return gPendingGroup;
}

qCTString<qChar>& MetaMemberSubGroup()
{
    return gPendingSubGroup;
}

// ---------------------------------------------------------------------------------------------

void* qIMetaItemUserData::operator new(std::size_t size)
{
    return AllocItem(size);
}

void qIMetaItemUserData::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}

// ---------------------------------------------------------------------------------------------

qIMetaItem::qIMetaItem(bool trait1, bool trait2, u32 id)
    : m_uId(id), m_uFlags((trait1 ? MetaItem_Trait1 : 0u) | (trait2 ? MetaItem_Trait2 : 0u))
{
}

// User data is deleted without a Clear call first, unlike in Clear.
qIMetaItem::~qIMetaItem()
{
    ReleaseUserData(false);
}

void* qIMetaItem::operator new(std::size_t size)
{
    return AllocItem(size);
}

void qIMetaItem::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}

// The id and flag word survive.
void qIMetaItem::Clear()
{
    ReleaseUserData(true);
    m_sDescription.Clear();
    m_sLabel.Clear();
    m_sName.Clear();
}

void qIMetaItem::ReleaseUserData(bool clearFirst)
{
    for (qIMetaItemUserData* userData : m_vUserData)
    {
        if (clearFirst)
            userData->Clear();
        delete userData;
    }
    // Drops the pointers just deleted, so a cleared item can take new entries and a later release
    // deletes nothing twice.
    m_vUserData.Clear();
}

qIMetaItemUserData* qIMetaItem::FindUserData(u32 id) const
{
    for (qIMetaItemUserData* userData : m_vUserData)
        if (userData->GetUserDataId() == id)
            return userData;
    return nullptr;
}

// Takes ownership; null is ignored. An entry whose id is already present goes behind the older
// one, and FindUserData returns it only once that one is removed.
void qIMetaItem::AddUserData(qIMetaItemUserData* userData)
{
    if (userData)
        m_vUserData.Append(userData);
}

bool qIMetaItem::RemoveUserData(u32 id)
{
    for (u32 i = 0; i < m_vUserData.GetCount(); ++i)
    {
        if (m_vUserData[i]->GetUserDataId() != id)
            continue;
        qIMetaItemUserData* userData = m_vUserData[i];
        // Unlinked before deletion, so the list never holds a pointer to a destroyed entry.
        m_vUserData.RemoveAt(i);
        delete userData;
        return true;
    }
    return false;
}

void qIMetaItem::AddFileFilter(const qCTStringRef<qChar>& patterns)
{
    if (qCTString<qChar>* filter = FindUserDataValue<qCTString<qChar>>(MetaUserData_FileFilter))
    {
        // "*.a" followed by "*.b" is stored as "*.a;*.b" in the same entry.
        filter->AppendChar(';');
        filter->Append(patterns);
        return;
    }
    AttachUserData(MetaUserData_FileFilter, qCTString<qChar>(patterns));
}

const qCTString<qChar>* qIMetaItem::FindFileFilter() const
{
    return FindUserDataValue<qCTString<qChar>>(MetaUserData_FileFilter);
}

// ---------------------------------------------------------------------------------------------

void qIMetaMember::Clear()
{
    qIMetaItem::Clear();
    m_sGroup.Clear();
    m_sSubGroup.Clear();
    // Only the pointer is dropped, the aspect is not deleted; owner and value type stay set.
    m_pAspect = nullptr;
}

void SetIdAndName(qIMetaItem* item, u32 id, const qCTStringRef<qChar>& name)
{
    item->SetId(id);
    item->SetName(name);
}

void InitRegisteredMember(qIMetaMember* member, u32 id, const qCTStringRef<qChar>& name,
                          const qCTStringRef<qChar>& group)
{
    SetIdAndName(member, id, name);
    // An empty group leaves the member's current group alone, whereas the sub-group is overwritten
    // even when the pending text is empty.
    if (!group.IsEmpty())
        member->SetGroup(group);
    member->SetSubGroupFromPending();
}

// Every constructed argument uses up one id, so creating arguments shifts the ids drawn
// afterwards.
qCMetaArgument::qCMetaArgument() : qIMetaItem(true, true, NextMemberId())
{
}

// ---------------------------------------------------------------------------------------------

u32 qIMetaAspect::GetSubjectCount(const qCVariant&, qCTVector<qCSubject>&, u32) const
{
    return 1;
}

void qIMetaAspect::CollectSubjectRecords(const qCVariant&, qCTVector<qSSubjectRecord>&, u32) const
{
}

bool qIMetaAspect::AppliesTo(const qIMetaType*) const
{
    return false;
}

void qIMetaAdapter::Clear()
{
    qIMetaMember::Clear();
}
