#include "game_framework/EventTrack.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cstdio>

namespace
{
void FillKey(qIMetaClass* meta)
{
    meta->SetLabel("Event track key"_qs);
}

void FillStringKey(qIMetaClass* meta)
{
    meta->SetLabel("String key"_qs);
}

void FillTrack(qIMetaClass* meta)
{
    meta->SetLabel("Event track"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qIEventTrackKey, qISerializable, MetaClassOption_Abstract, &FillKey)
Q_META_CLASS_REGISTER(qCEventTrackKeyString, qIEventTrackKey, MetaClassOption_NoCopy, &FillStringKey)
Q_META_CLASS_REGISTER(qCEventTrack, qISerializable, MetaClassOption_NoCopy, &FillTrack)

bool qIEventTrackKey::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeFloat(m_fTime, "");
}

void qIEventTrackKey::FormatLabel(qCTString<qChar>& out, const qCTStringRef<qChar>& what) const
{
    char time[48];
    std::snprintf(time, sizeof(time), "%gs : ", double(m_fTime));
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

void qCEventTrack::RemoveKeyAt(u32 index)
{
    if (index >= m_vpKeys.GetCount())
        return;
    qIEventTrackKey* key = m_vpKeys[index];
    m_vpKeys.RemoveAt(index);
    if (key)
    {
        key->OnRemovedFromTrack();
        delete key;
    }
}

void qCEventTrack::ClearKeys()
{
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
    m_vpKeys.Clear();
}
