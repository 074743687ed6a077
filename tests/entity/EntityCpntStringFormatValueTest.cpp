/*
 * Checks a component that fills numbered places in a format text from its entries and publishes
 * the resulting string. It publishes when activated and again when an entry's value changes while
 * it is active; a sentence from a text file, when set, takes the place of the plain format.
 * Publish covers the one-shot cases, while the test for changing values builds and listens by
 * itself to keep the entity alive between values. The stored-form test saves six entries and then
 * cuts the records down to four.
 */
#include "EntityLogicTestSupport.h"

#include "entity/EntityCpntStringFormatValue.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <algorithm>

namespace
{
class StringFormatTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oFormat, "Format");
        Add(m_oFormat);
    }
    // Builds an entity, collects what one activation publishes and destroys the entity again, so
    // the settings can be edited between calls. Listening has to start before Activate, since the
    // text is published during that call.
    std::string Publish()
    {
        Build();
        CValueLog log;
        Listen("Format", qCEntityCpntStringFormatValue::kTextValueId, log);
        Find("Format")->Activate();
        m_pEntity.reset();
        return log.Joined();
    }

    qCEntityCpntStringFormatValueSettings m_oFormat;
};
} // namespace

TEST_F(StringFormatTest, FormatsTheEntriesByTheirTypes)
{
    // Display 3 turns 125 seconds into 02:05, as 2 x 60 + 5. Display 1 cuts off instead of
    // rounding: 0.109 gives 10 %, not 11 %. An untouched entry, here {1}, shows as 0, and a format
    // without places ignores the values.
    const struct
    {
        const char* format;
        u32 type;
        u32 display;
        f32 floatValue;
        i32 intValue;
        const char* published;
    } kCases[] = {
        {"{0}", 1, 0, 0, -12, "s:-12"},
        {"{0}", 0, 3, 125.0f, 0, "s:02:05"},
        {"{0}", 0, 1, 0.109f, 0, "s:10 %"},
        {"[{0}|{1}]", 0, 0, 2.5f, 0, "s:[2.5|0]"},
        {"no place", 1, 0, 0, 7, "s:no place"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.published);
        m_oFormat.m_sFormat = qCTStringRef<qChar>(c.format);
        m_oFormat.m_aEntries[0].m_uValueType = c.type;
        m_oFormat.m_aEntries[0].m_uFloatDisplay = c.display;
        if (c.type == 0)
            m_oFormat.m_aEntries[0].m_oValue.m_oDefault.SetFloat(c.floatValue);
        else
            m_oFormat.m_aEntries[0].m_oValue.m_oDefault.SetInt(c.intValue);
        EXPECT_EQ(Publish(), c.published);
    }
}

TEST_F(StringFormatTest, EntryChangesRepublishAndSentencesOverrideThePlainFormat)
{
    m_oFormat.m_sFormat = "{0}/{1}"_qs;
    m_oFormat.m_aEntries[0].m_oValue.m_oDefault.SetInt(3);
    // The picked source has published nothing at activation, so the default 3 is used first and
    // the text is 3/5.
    PickSource(m_oFormat.m_aEntries[0].m_oValue, qCEntityValueUnion::Type_Int);
    m_oFormat.m_aEntries[1].m_oValue.m_oDefault.SetInt(5);
    Build();
    CValueLog log;
    Listen("Format", qCEntityCpntStringFormatValue::kTextValueId, log);
    Find("Format")->Activate();
    Source()->Publish(MakeInt(4));
    Find("Format")->Deactivate();
    // The component is inactive by now, so 6 must not show up in the log.
    Source()->Publish(MakeInt(6));
    EXPECT_EQ(log.Joined(), "s:3/5 s:4/5");
    m_pEntity.reset();

    // Once a sentence is set the plain format is out of use, even if the index picks nothing: -1
    // gives an empty text and not 3/5.
    m_oFormat.m_oSentence.m_oText.Set("Text\\"_qs, "Menus"_qs);
    m_oFormat.m_oSentence.m_iIndex = -1;
    EXPECT_EQ(Publish(), "s:");
    // An index into a text that is not loaded gives a visible placeholder, so the gap can be seen
    // on screen.
    m_oFormat.m_oSentence.m_iIndex = 4;
    EXPECT_EQ(Publish(), "s:<local sentence text not loaded>");
}

TEST(StringFormatStoredForm, RoundTripsAndShortArraysKeepDefaults)
{
    EnsureMetaStarted();
    qCEntityCpntStringFormatValueSettings source;
    source.m_sFormat = "{3}!"_qs;
    source.m_oSentence.m_oText.Set("Text\\"_qs, "Menus"_qs);
    source.m_oSentence.m_iIndex = 2;
    source.m_oSentence.m_sId = "TITLE"_qs;
    // A different number per entry makes it possible to tell stored entries from defaults after
    // loading.
    for (u32 i = 0; i < 6; ++i)
        source.m_aEntries[i].m_uFloatDisplay = i;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    EXPECT_EQ(std::count(saver.m_Comments.begin(), saver.m_Comments.end(), "typeof(_qCArray)"), 1);
    {
        CRecordingLoader loader(records);
        qCEntityCpntStringFormatValueSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_TRUE(read.m_sFormat == "{3}!"_qs);
        EXPECT_EQ(read.m_oSentence.m_iIndex, 2);
        EXPECT_TRUE(read.m_oSentence.m_sId == "TITLE"_qs);
        EXPECT_EQ(read.m_aEntries[5].m_uFloatDisplay, 5u);
    }
    // Four stored entries: the last two keep their defaults.
    auto length = std::find_if(records.begin(), records.end(), [](const CRecord& r) { return r.m_sLabel == "Array.Length"; });
    ASSERT_NE(length, records.end());
    // Only the count changes here. The records of the entries beyond it must be removed too, or
    // the loader would read them as the plain format.
    length->m_uValue = 4;
    auto isEntry = [](const CRecord& r) { return r.m_cKind == 'O' && r.m_uValue == qCStringFormatEntryPicker::kTypeId; };
    auto fifth = length;
    // The search starts one past the previous match, so five passes from the length record end on
    // the fifth entry. Erasing from there up to the last record removes entries four and five,
    // counted from 0, with their nested records.
    for (int i = 0; i < 5; ++i)
        fifth = std::find_if(fifth + 1, records.end(), isEntry);
    // The plain format, the last record, stays.
    records.erase(fifth, records.end() - 1);
    CRecordingLoader loader(records);
    qCEntityCpntStringFormatValueSettings read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(loader.GetPosition(), records.size());
    EXPECT_EQ(read.m_aEntries[3].m_uFloatDisplay, 3u);
    // Saved as 4, so 0 shows that the entry was not read and kept its default.
    EXPECT_EQ(read.m_aEntries[4].m_uFloatDisplay, 0u);
    EXPECT_EQ(read.m_aEntries[5].m_uValueType, u32(qCEntityValueUnion::Type_Int));
    EXPECT_TRUE(read.m_sFormat == "{3}!"_qs);
}
