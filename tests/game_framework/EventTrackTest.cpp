/*
 * Exercises the event track, an ordered list of polymorphic keys, through storing and loading,
 * creation by class id, duplication, copying, removal and reflection. Keys() flattens a track into
 * one string, so a single comparison covers the order, time and name of its keys. A key class
 * local to the test totals the track's notifications in static counters, which outlive the tracks
 * being counted. Each test starts the meta system first, because keys are found and built through
 * their registered classes.
 */
#include "game_framework/EventTrack.h"

#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Counts the track's calls.
class CCountingKey : public qIEventTrackKey
{
    Q_META_CLASS(CCountingKey, 0x7E8C0140u)

public:
    void OnAddedToTrack() override { ++s_uAdded; }
    void OnRemovedFromTrack() override { ++s_uRemoved; }
    void OnReached() override {}

    // Static, so the totals survive the deletion of the keys and also cover keys the track makes
    // itself. They last for the whole process, so a test that reads them must zero them first.
    static inline u32 s_uAdded = 0;
    static inline u32 s_uRemoved = 0;
};

// The key comes from new and goes straight to AddKey; the track owns it from then on, so a test
// must not delete it.
qCEventTrackKeyString* StringKey(f32 time, const char* name)
{
    auto* key = new qCEventTrackKeyString();
    key->m_fTime = time;
    key->m_sEventName = qCTStringRef<qChar>(name);
    return key;
}

// Joins the key labels with '|', the separator being left out while the result is still empty. An
// empty track therefore gives an empty string.
std::string Keys(const qCEventTrack& track)
{
    std::string out;
    for (const qIEventTrackKey* key : track.m_vpKeys)
    {
        qCTString<qChar> label;
        key->GetClassLabel(label);
        out += (out.empty() ? "" : "|") + std::string(label.CStr());
    }
    return out;
}
} // namespace

Q_META_CLASS_REGISTER(CCountingKey, qIEventTrackKey, MetaClassOption_None, nullptr)

TEST(EventTrackTest, StoredFormKeepsInsertionOrderInBothFormats)
{
    EnsureMetaStarted();
    qCEventTrack empty, emptyRead;
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&empty, text));
    EXPECT_NE(std::string(text.CStr()).find("Vector.Length=0"), std::string::npos);
    ASSERT_TRUE(LoadObjectFromTextString(&emptyRead, text));
    EXPECT_TRUE(emptyRead.m_vpKeys.IsEmpty());

    qCEventTrack track;
    // The times are deliberately out of order: 2 s goes in before 0.5 s, so a track that sorted
    // its keys by time would fail all three comparisons.
    track.AddKey(StringKey(2.0f, "Open"));
    track.AddKey(StringKey(0.5f, "Close"));
    EXPECT_EQ(Keys(track), "2s : Open|0.5s : Close");
    ASSERT_TRUE(SaveObjectToTextString(&track, text));
    qCEventTrack fromText;
    ASSERT_TRUE(LoadObjectFromTextString(&fromText, text));
    EXPECT_EQ(Keys(fromText), "2s : Open|0.5s : Close");
    qCTVector<u8> binary;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&track, binary));
    qCEventTrack fromBinary;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&fromBinary, binary));
    EXPECT_EQ(Keys(fromBinary), "2s : Open|0.5s : Close");
}

TEST(EventTrackTest, KeysMadeByClassIdCopiedAndDestroyed)
{
    EnsureMetaStarted();
    CCountingKey::s_uAdded = CCountingKey::s_uRemoved = 0;
    {
        // The inner block destroys the copy and the track before the last removal count is read.
        qCEventTrack track;
        EXPECT_EQ(track.Ui_GetKeyBaseClassId(), 0x06819E60u);
        // Not a key class, no class, the abstract base: nothing.
        for (u32 id : {0x06819E71u, 0x7E8C01FFu, 0x06819E60u})
            track.Ui_CreateKey(id);
        EXPECT_TRUE(track.m_vpKeys.IsEmpty());
        // The order matters below: the string key lands at index 0 and the counting key at index
        // 1.
        track.Ui_CreateKey(0x0681AB4Du);
        track.Ui_CreateKey(CCountingKey::kTypeId);
        ASSERT_EQ(track.m_vpKeys.GetCount(), 2u);
        EXPECT_EQ(track.m_vpKeys[1]->GetTypeId(), CCountingKey::kTypeId);
        EXPECT_EQ(CCountingKey::s_uAdded, 1u);

        static_cast<qCEventTrackKeyString*>(track.m_vpKeys[0])->m_sEventName = "Go"_qs;
        // The duplicate is appended at index 2, not inserted beside its original.
        track.DuplicateKeyAt(0);
        ASSERT_EQ(track.m_vpKeys.GetCount(), 3u);
        EXPECT_NE(track.m_vpKeys[2], track.m_vpKeys[0]);
        EXPECT_EQ(Keys(track).substr(Keys(track).rfind('|') + 1), "0s : Go");

        // A copy owns keys of its own.
        qCEventTrack copy(track);
        ASSERT_EQ(copy.m_vpKeys.GetCount(), 3u);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_NE(copy.m_vpKeys[i], track.m_vpKeys[i]);
        EXPECT_EQ(Keys(copy), Keys(track));
        // Copying the track notified the counting key's clone, taking the total from 1 to 2.
        // Duplicating the string key did not touch it.
        EXPECT_EQ(CCountingKey::s_uAdded, 2u);
        // After this the copy holds no counting key, so its destruction adds nothing and the
        // track's own key brings the total to 2.
        copy.RemoveKey(copy.m_vpKeys[1]);
        EXPECT_EQ(CCountingKey::s_uRemoved, 1u);
    }
    // Destroying the track told its counting key.
    EXPECT_EQ(CCountingKey::s_uRemoved, 2u);
}

TEST(EventTrackTest, ReflectedMembers)
{
    EnsureMetaStarted();
    const auto* key = static_cast<const qCMetaClass*>(FindMetaClassById(qIEventTrackKey::kTypeId));
    const auto* stringKey = static_cast<const qCMetaClass*>(FindMetaClassById(qCEventTrackKeyString::kTypeId));
    const auto* track = static_cast<const qCMetaClass*>(FindMetaClassById(qCEventTrack::kTypeId));
    ASSERT_TRUE(key && stringKey && track);
    EXPECT_TRUE(key->IsAbstract());
    ASSERT_NE(key->FindAttributeById(0x0681A029u, false), nullptr);
    EXPECT_EQ(std::string(key->FindAttributeById(0x0681A029u, false)->GetName().CStr()), "m_fTime");
    ASSERT_NE(stringKey->FindAttributeById(0x0681A028u, false), nullptr);
    const qIMetaAttribute* keys = track->FindAttributeById(0x0681A060u, false);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(std::string(keys->GetLabel().CStr()), "Keys");
    // The add button is one property named after its getter and its setter, joined by a slash.
    const qIMetaProperty* add = track->FindPropertyByName("Ui_GetKeyBaseClassId/Ui_CreateKey"_qs, false);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(std::string(add->GetLabel().CStr()), "Add new");
    EXPECT_TRUE(add->HasFlags(0x2012u));
}
