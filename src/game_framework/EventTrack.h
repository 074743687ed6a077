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
    // Nothing calls it; each key class says what reaching its time would do.
    virtual void OnReached() = 0;

    static void _RegisterMembers(qIMetaClass* meta);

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
    void OnReached() override {}

    static void _RegisterMembers(qIMetaClass* meta);

    qCTString<qChar> m_sEventName;
};

class qCEventTrack : public qISerializable
{
    Q_META_CLASS(qCEventTrack, 0x06819E71u)

public:
    static constexpr u32 kKeysMemberId = 0x0681A060u;

    qCEventTrack() = default;
    // The copy owns copies of the keys (each duplicated through its binary form).
    qCEventTrack(const qCEventTrack& other);
    qCEventTrack& operator=(const qCEventTrack&) = delete;
    ~qCEventTrack() override { ClearKeys(); }

    static void _RegisterMembers(qIMetaClass* meta);

    // The keys as object references, in insertion order; reading replaces them.
    bool Serialize(qISerializer& s) override;
    // The track owns the key from now on.
    void AddKey(qIEventTrackKey* key);
    // The first entry of key leaves the track and the key is destroyed.
    void RemoveKey(qIEventTrackKey* key);
    void RemoveKeyAt(u32 index);
    // A copy of the key at index, appended.
    void DuplicateKeyAt(u32 index);
    // The type id of the key base: the editor offers the classes derived from it.
    u32 Ui_GetKeyBaseClassId() const { return qIEventTrackKey::kTypeId; }
    // A new key of the class of that type id, when it is a key class.
    void Ui_CreateKey(u32 classId);
    void ClearKeys();
    // A reader that drops the track: the keys go back to the loader that made them, which frees
    // them; the track forgets them.
    void HandBackKeys(qISerializer& s);

    qCTVector<qIEventTrackKey*> m_vpKeys; // owned
};

// Told after the editor made a key by class id, so that an external editor driving the engine can
// take the change as its own command. Installed by the editor control with its behaviour; null
// without one.
using qTEventTrackKeyCreatedHook = void (*)();
void SetEventTrackKeyCreatedHook(qTEventTrackKeyCreatedHook hook);
