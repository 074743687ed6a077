// Animation dictionaries: named animation references, so that code asks for an animation by a
// short name instead of a file. Names compare exactly (case and length); duplicates are allowed
// and searches stop at the first match. The dictionary never resolves its references: its owner
// does.
#pragma once

#include "animation/Animation.h"
#include "meta/Serializable.h"
#include "resources/ResourceRef.h"

class qCAnimDictionnaryEntry : public qISerializable
{
    Q_META_CLASS(qCAnimDictionnaryEntry, 0x02D2FEBFu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // Name, text, animation reference; the hidden flag is not stored.
    bool Serialize(qISerializer& s) override;
    // The entry's name.
    void GetClassLabel(qCTString<qChar>& out) const override;

    qCTString<> m_sText;
    qCTResourceRef<qCAnimation> m_rAnimation;
    bool m_bHidden = false;
    qCTString<> m_sName;
};
template <>
struct qSIsRelocatable<qCAnimDictionnaryEntry> : std::true_type
{
};

class qCAnimDictionnary : public qISerializable
{
    Q_META_CLASS(qCAnimDictionnary, 0x02D2FB72u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The entry vector; reading replaces the entries held before.
    bool Serialize(qISerializer& s) override;
    // Old files record the dictionary under any class where "qISerializable" is expected.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    // The first entry of that name's animation pointer; a shared null pointer when that entry
    // holds none or no entry has the name.
    const qCAnimationPtr& FindAnimation(const qCTStringRef<>& name) const;
    qCAnimDictionnaryEntry* FindEntry(const qCTStringRef<>& name);
    // Whether an entry that is not hidden has the name.
    bool Contains(const qCTStringRef<>& name) const;
    // Removes the first entry of that name, hidden or not.
    void Remove(const qCTStringRef<>& name);
    qCAnimDictionnaryEntry& AddEntry(const qCTStringRef<>& name);
    qCAnimDictionnaryEntry& AddEntry(const qCTStringRef<>& name, const qCTStringRef<>& text);
    qCAnimDictionnaryEntry& AddHiddenEntry(const qCTStringRef<>& name);
    static void SetHidden(qCAnimDictionnaryEntry& entry) { entry.m_bHidden = true; }
    u32 GetCount() const { return m_vEntries.GetCount(); }

    qCTVector<qCAnimDictionnaryEntry> m_vEntries;
};
