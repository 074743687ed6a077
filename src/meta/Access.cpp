#include "meta/Access.h"

#include "app/StartHook.h"
#include "kernel/ValueWriters.h"
#include "meta/Subject.h"

Q_META_CLASS_REGISTER(qIStringFormatAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIValuesUiAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCFuncValuesUiAccess, qIValuesUiAccess, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qIPopupMenuAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIConfirmDestroyAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qISaveRestoreAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDeleteAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDuplicateAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDraw3dAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCFuncDraw3dAccess, qIDraw3dAccess, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qISnap3dAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qITrackEditionAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qI3dPaintAccess, qIAccess, MetaClassOption_Abstract, nullptr)
// Registered as a kind: no layout, callbacks or members.
Q_META_CLASS_REGISTER(qIMemberNotificationAccess, qIAccess, MetaClassOption_Kind | MetaClassOption_Abstract, nullptr)

// ---------------------------------------------------------------------------------------------
// String format

namespace
{
template <class T>
void WriteFormatted(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec)
{
    if constexpr (std::is_same_v<T, float>)
        FormatArgFloat<qChar>(value, out, spec);
    else if constexpr (std::is_same_v<T, u32>)
        FormatArgU32<qChar>(value, out, spec);
    else if constexpr (std::is_same_v<T, i32>)
        FormatArgI32<qChar>(value, out, spec);
    else if constexpr (std::is_same_v<T, bool>)
        FormatArgBool<qChar>(value, out, spec);
    else if constexpr (std::is_same_v<T, void*>)
        FormatArgPointer<qChar>(value, out, spec);
    else
    {
        static_assert(std::is_same_v<T, const qChar*>, "no string format for this type");
        FormatArgCStr(value, out, spec);
    }
}
} // namespace

template <class T>
void qCTStringFormatAccess<T>::Format(const qCSubject& subject, qCTString<qChar>& out, const qCTStringRef<qChar>& spec)
{
    // Only a value of the native type T is formatted here.
    const void* value = subject.GetValueObject();
    if (!value || subject.GetValueType() != GetNativeMetaClass<T>())
        return;
    // The writers read a zero-terminated spec text.
    const qCTString<qChar> text(spec);
    const qCTStringRef<qChar>& textRef = text;
    qSFormatSpec formatSpec;
    formatSpec.m_pText = &textRef;
    WriteFormatted<T>(value, out, formatSpec);
}

template class qCTStringFormatAccess<float>;
template class qCTStringFormatAccess<u32>;
template class qCTStringFormatAccess<i32>;
template class qCTStringFormatAccess<bool>;
template class qCTStringFormatAccess<void*>;
template class qCTStringFormatAccess<const qChar*>;

template <class T>
qIMetaAdapter* AttachStringFormatAdapter(qCMetaClass* meta)
{
    return AttachAdapter<qIStringFormatAccess, qCTStringFormatAccess<T>>(meta);
}

template qIMetaAdapter* AttachStringFormatAdapter<float>(qCMetaClass*);
template qIMetaAdapter* AttachStringFormatAdapter<u32>(qCMetaClass*);
template qIMetaAdapter* AttachStringFormatAdapter<i32>(qCMetaClass*);
template qIMetaAdapter* AttachStringFormatAdapter<bool>(qCMetaClass*);
template qIMetaAdapter* AttachStringFormatAdapter<void*>(qCMetaClass*);
template qIMetaAdapter* AttachStringFormatAdapter<const qChar*>(qCMetaClass*);

namespace
{
template <class T>
void AttachStringFormatAdapterOnce()
{
    auto* meta = dynamic_cast<qCMetaClass*>(GetNativeMetaClass<T>());
    qIMetaClass* accessClass = GetAccessMetaClassOf<qIStringFormatAccess>();
    if (!meta || !accessClass)
        return;
    // Starting twice must not stack a second adapter over the first.
    for (qIMetaAdapter* adapter : meta->GetAdapters())
        if (adapter->GetAccessMetaClass() == accessClass && adapter->GetAspect() == meta->GetDefaultAspect())
            return;
    AttachStringFormatAdapter<T>(meta);
}

void StringFormatAdaptersHook(bool start)
{
    if (start)
        AttachStringFormatAdapters();
}

// After the meta classes are created (7000), before they are filled (4000).
qSInitHook s_StringFormatAdaptersHook(&StringFormatAdaptersHook, 6000);
} // namespace

void AttachStringFormatAdapters()
{
    AttachStringFormatAdapterOnce<float>();
    AttachStringFormatAdapterOnce<u32>();
    AttachStringFormatAdapterOnce<i32>();
    AttachStringFormatAdapterOnce<bool>();
    AttachStringFormatAdapterOnce<void*>();
    AttachStringFormatAdapterOnce<const qChar*>();
}

// ---------------------------------------------------------------------------------------------
// Member notification, confirm destroy

qCFuncMemberNotificationAccess* AttachMemberNotification(qIMetaMember* member, qFnMemberNotification function)
{
    return AttachToMember<qIMemberNotificationAccess, qCFuncMemberNotificationAccess>(member, function);
}

qIMemberNotificationAccess* FindItemNotificationAccess(const qIMetaItem* item, const qIMetaAspect* aspect)
{
    return GetAdapterAccess<qIMemberNotificationAccess>(
        FindItemAdapter(item, qIMemberNotificationAccess::kTypeId, aspect));
}

qIConfirmDestroyAccess* GetConfirmDestroyAccess(const qCSubject& subject)
{
    return subject.GetAccessOf<qIConfirmDestroyAccess>(true);
}
