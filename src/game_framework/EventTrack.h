// Event tracks: stored lists of time-stamped keys, the string key naming an event. Nothing fires
// them; old animatic data embeds one that its reader reads and drops.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

class qIEventTrackKey : public qISerializable
{
    Q_META_CLASS(qIEventTrackKey, 0x06819E60u)

public:
    // The time.
    bool Serialize(qISerializer& s) override;
    // "<time>s : <class label>".
    void GetClassLabel(qCTString<qChar>& out) const override;
    virtual void OnAddedToTrack() {}
    virtual void OnRemovedFromTrack() {}

    f32 m_fTime = 0.0f;

protected:
    void FormatLabel(qCTString<qChar>& out, const qCTStringRef<qChar>& what) const;
};

class qCEventTrackKeyString : public qIEventTrackKey
{
    Q_META_CLASS(qCEventTrackKeyString, 0x0681AB4Du)

public:
    // The time, then the event's name.
    bool Serialize(qISerializer& s) override;
    // "<time>s : <event name>".
    void GetClassLabel(qCTString<qChar>& out) const override;

    qCTString<qChar> m_sEventName;
};

class qCEventTrack : public qISerializable
{
    Q_META_CLASS(qCEventTrack, 0x06819E71u)

public:
    qCEventTrack() = default;
    qCEventTrack(const qCEventTrack&) = delete;
    qCEventTrack& operator=(const qCEventTrack&) = delete;
    ~qCEventTrack() override { ClearKeys(); }

    // The keys as object references, in insertion order; reading replaces them.
    bool Serialize(qISerializer& s) override;
    // The track owns the key from now on.
    void AddKey(qIEventTrackKey* key);
    void RemoveKeyAt(u32 index);
    void ClearKeys();
    // A reader that drops the track: the keys go back to the loader that made them, which frees
    // them; the track forgets them.
    void HandBackKeys(qISerializer& s);

    qCTVector<qIEventTrackKey*> m_vpKeys; // owned
};
