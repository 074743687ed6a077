/*
 * Keeps an owned list of timed keys, with their stored form, their labels and the editor's way of
 * adding one. Adding goes through AddKey, which tells the key after it is listed, and removal
 * tells the key before deleting it. Loading replaces the list, while HandBackKeys gives the keys
 * to the loader instead of deleting them.
 */
#include "game_framework/EventTrack.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"

#include <cstdio>

// Registered as abstract because OnReached is pure virtual; Ui_CreateKey checks this before it
// makes an instance.
Q_META_CLASS_REGISTER(qIEventTrackKey, qISerializable, MetaClassOption_Abstract, &qIEventTrackKey::_RegisterMembers)
Q_META_CLASS_REGISTER(qCEventTrackKeyString, qIEventTrackKey, MetaClassOption_None,
                      &qCEventTrackKeyString::_RegisterMembers)
Q_META_CLASS_REGISTER(qCEventTrack, qISerializable, MetaClassOption_None, &qCEventTrack::_RegisterMembers)
// The key vector's reflected type.
Q_META_COLLECTION_INSTANCE(qIEventTrackKey*)

void qIEventTrackKey::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Event track key"_qs);
    Q_META_ATTRIBUTE(meta, qIEventTrackKey, m_fTime, 0x0681A029u);
}

void qCEventTrackKeyString::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("String key"_qs);
    Q_META_ATTRIBUTE(meta, qCEventTrackKeyString, m_sEventName, 0x0681A028u);
}

void qCEventTrack::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCEventTrack;
    meta->SetLabel("Event track"_qs);
    if (auto* keys = Q_META_ATTRIBUTE(meta, C, m_vpKeys, kKeysMemberId))
        keys->SetLabel("Keys"_qs);
    // The property's getter gives the base class to choose from, and its setter takes the chosen
    // class id and creates a key, so writing the property adds to the track.
    if (auto* add = RegisterMetaProperty<C>(meta, 0, "Ui_GetKeyBaseClassId/Ui_CreateKey"_qs, &C::Ui_GetKeyBaseClassId,
                                            &C::Ui_CreateKey))
    {
        // The item's ownership bit (0x01) stays the registry's: the other flags are the property's.
        add->SetFlags(0x2012u, true);
        add->SetLabel("Add new"_qs);
    }
}

qCEventTrack::qCEventTrack(const qCEventTrack& other) : qISerializable(other)
{
    for (u32 i = 0; i < other.m_vpKeys.GetCount(); ++i)
    {
        qISerializable* copy = nullptr;
        // Null keys and keys that fail to duplicate are left out, so later keys may sit at a lower
        // index than in the source.
        if (other.m_vpKeys[i] && other.m_vpKeys[i]->DuplicateOne(copy))
            AddKey(static_cast<qIEventTrackKey*>(copy));
    }
}

bool qIEventTrackKey::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeFloat(m_fTime, "");
}

void qIEventTrackKey::FormatLabel(qCTString<qChar>& out, const qCTStringRef<qChar>& what) const
{
    char time[48];
    // A time of 1.5 gives "1.5s : ". The %g form keeps six significant digits and switches to an
    // exponent for extreme values, so the text stays well within the buffer.
    std::snprintf(time, sizeof(time), "%gs : ", double(m_fTime));
    // The output is cleared before the label is appended, so the label must not refer to the
    // output's own text. GetClassLabel uses a separate string for this reason.
    out.Clear();
    out.Append(qCTStringRef<qChar>(time));
    out.Append(what);
}

void qIEventTrackKey::GetClassLabel(qCTString<qChar>& out) const
{
    qCTString<qChar> label;
    qISerializable::GetClassLabel(label);
    FormatLabel(out, label);
}

bool qCEventTrackKeyString::Serialize(qISerializer& s)
{
    return qIEventTrackKey::Serialize(s) && s.SerializeString(m_sEventName, "");
}

void qCEventTrackKeyString::GetClassLabel(qCTString<qChar>& out) const
{
    FormatLabel(out, m_sEventName);
}

bool qCEventTrack::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // A releasing walk only hands back the keys the loader made: nothing is deleted.
    if (!s.IsSaving() && !s.IsReleasing())
        ClearKeys();
    // The result is held back so that ownership is settled even for a list that was read only in
    // part.
    const bool read = SerializeVector(s, m_vpKeys);
    const bool taken = TakeOwnedReferences(s, m_vpKeys, "an event track's keys");
    return read && taken;
}

void qCEventTrack::AddKey(qIEventTrackKey* key)
{
    if (!key)
        return;
    m_vpKeys.Append(key);
    key->OnAddedToTrack();
}

void qCEventTrack::RemoveKey(qIEventTrackKey* key)
{
    u32 index = 0;
    // A key that is not in this track is left alone and not deleted.
    if (key && m_vpKeys.IndexOf(key, index))
        RemoveKeyAt(index);
}

void qCEventTrack::DuplicateKeyAt(u32 index)
{
    qISerializable* copy = nullptr;
    if (index < m_vpKeys.GetCount() && m_vpKeys[index] && m_vpKeys[index]->DuplicateOne(copy))
        AddKey(static_cast<qIEventTrackKey*>(copy));
}

namespace
{
// One hook for all tracks: setting another replaces it, and null turns it off.
qTEventTrackKeyCreatedHook s_pfnKeyCreated = nullptr;
}

void SetEventTrackKeyCreatedHook(qTEventTrackKeyCreatedHook hook)
{
    s_pfnKeyCreated = hook;
}

void qCEventTrack::Ui_CreateKey(u32 classId)
{
    qIMetaClass* meta = FindMetaClassById(classId, false);
    // An unknown id, an abstract class or a class that is not a key adds nothing, and the hook is
    // not called.
    if (!meta || meta->IsAbstract() || !meta->IsKindOf(qIEventTrackKey::s_pMetaClass))
        return;
    auto* key = dynamic_cast<qIEventTrackKey*>(static_cast<qISerializable*>(meta->CreateInstance()));
    if (!key)
        return;
    // Added before the hook runs, so the receiver finds the new key already in the track.
    AddKey(key);
    if (s_pfnKeyCreated)
        s_pfnKeyCreated();
}

void qCEventTrack::RemoveKeyAt(u32 index)
{
    if (index >= m_vpKeys.GetCount())
        return;
    qIEventTrackKey* key = m_vpKeys[index];
    // Taken out of the list first, so the key is told and deleted when the track no longer refers
    // to it.
    m_vpKeys.RemoveAt(index);
    if (key)
    {
        key->OnRemovedFromTrack();
        delete key;
    }
}

void qCEventTrack::ClearKeys()
{
    // The list is emptied only after the loop, so an OnRemovedFromTrack override must not read the
    // track's keys: earlier entries are already deleted.
    for (qIEventTrackKey* key : m_vpKeys)
        if (key)
        {
            key->OnRemovedFromTrack();
            delete key;
        }
    m_vpKeys.Clear();
}

void qCEventTrack::HandBackKeys(qISerializer& s)
{
    for (qIEventTrackKey* key : m_vpKeys)
        s._ReleaseReference(key);
    // Forgetting the pointers keeps the destructor's ClearKeys from deleting keys that now belong
    // to the loader. OnRemovedFromTrack is not called on this path.
    m_vpKeys.Clear();
}
