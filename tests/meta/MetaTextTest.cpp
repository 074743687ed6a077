/*
 * Tests how the reflection turns items, ids, type keys and member names into readable text. The
 * first test prints one member and one key under several patterns and id formats, the second runs
 * the label and prefix helpers on plain strings, and the last runs the label phase on a class with
 * members. The id format is state shared by the whole program, so a test that sets it depends on
 * the fixture to clear it again.
 */
#include "meta/MetaTestSupport.h"

#include "meta/MetaField.h"
#include "meta/MetaText.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

namespace
{
class MetaTextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Runs after each test, so a format such as "x" cannot leak into a test that expects decimal
    // ids.
    void TearDown() override { SetMetaIdFormat(qCTStringRef<qChar>()); }
};

std::string ItemText(const qIMetaItem* item, const char* pattern)
{
    qCTString<qChar> out;
    AppendMetaItemText(item, qCTStringRef<qChar>(pattern), out);
    return ToStdString(out);
}
} // namespace

TEST_F(MetaTextTest, ItemText)
{
    CTestMember member(MetaKind_Attribute);
    member.SetName("Speed"_qs);
    member.SetId(12);
    // An empty pattern gives the label, or the name while there is no label, followed by the id in
    // parentheses.
    EXPECT_EQ(ItemText(&member, ""), "Speed(12)");
    member.SetLabel("Top speed"_qs);
    EXPECT_EQ(ItemText(&member, ""), "Top speed(12)");
    char address[32];
    std::snprintf(address, sizeof(address), "%016" PRIx64, u64(reinterpret_cast<std::uintptr_t>(&member)));
    // The n takes the name although a label is set by now, the dash is copied, and x gives the
    // item's address as 16 hex digits.
    EXPECT_EQ(ItemText(&member, "n-x"), std::string("Speed-") + address);

    // In the "s" row 1536 is 1 * 1024 + 512, and the digits after the point are the 512 bytes left
    // over, not a decimal fraction. The 4000000000 row does not fit a signed 32-bit number, so the
    // default format has to print unsigned.
    const struct
    {
        const char* format;
        u32 id;
        const char* text;
    } formats[] = {
        {"x", 0xBEEF, "0000beef"},      {"s", 1536, "1.0512KB"},      {"", 4000000000u, "4000000000"},
        {"%04u", 7, "0007"},            {"%x!", 255, "ff!"},          {"%ld", 12, "12"},
        {"%s then %d", 5, "%s then 5"}, // a text conversion is never fed the number
        {"%d%d", 5, "5%d"},         // only the first conversion formats
        {"%%%u", 9, "%9"},
    };
    for (const auto& f : formats)
    {
        SetMetaIdFormat(qCTStringRef<qChar>(f.format));
        member.SetId(f.id);
        EXPECT_EQ(ItemText(&member, "i"), f.text) << f.format;
    }

    SetMetaIdFormat("x"_qs);
    qSMetaTypeKey key;
    key.Push(0x010CCA8Cu, false);
    key.Push(0x2108u, false);
    qCTString<qChar> keyText;
    AppendTypeKeyText(key, GetMetaIdFormat(), keyText);
    EXPECT_EQ(ToStdString(keyText), "010cca8c 00002108");
    qCTString<qCharW> wide;
    AppendTypeKeyTextW(key, ""_qs, wide);
    // The format passed in decides, not the shared one, which is still "x" here: an empty format
    // prints 0x2108 as 8456.
    EXPECT_TRUE(wide == qCTStringRef<qCharW>(u"17615500 8456"));
}

TEST_F(MetaTextTest, DisplayLabelsAndCallPrefixes)
{
    // A capital or a digit after a small letter starts a new word, an underscore becomes a space,
    // and just the first letter of the result stays large.
    const struct
    {
        const char* in;
        const char* out;
    } labels[] = {{"maxSpeed2", "Max speed 2"}, {"SpeedMax", "Speed max"}, {"a_b", "A b"}, {"", ""}, {"x", "X"}};
    for (const auto& c : labels)
    {
        qCTString<qChar> out;
        MakeDisplayLabel(qCTStringRef<qChar>(c.in), out);
        EXPECT_EQ(ToStdString(out), c.out) << c.in;
    }
    // Prefixes go one after another, so UiScFind loses both, along with the underscores around
    // them. There is no check for a word boundary, which is why Scale becomes ale.
    const struct
    {
        const char* in;
        const char* out;
    } prefixes[] = {{"_Ui_Reset", "Reset"}, {"Sc_Reset", "Reset"}, {"Sc", ""},         {"UiScFind", "Find"},
                    {"Scale", "ale"},       {"Reset", "Reset"},    {"__UI__Do", "Do"}, {"", ""}};
    for (const auto& c : prefixes)
        EXPECT_EQ(ToStdString(StripCallPrefix(qCTStringRef<qChar>(c.in))), c.out) << c.in;
}

namespace
{
struct SLabelledThing
{
    f32 m_fSize = 0.0f;
    f32 GetSize() const { return m_fSize; }
    void SetSize(f32 size) { m_fSize = size; }
};
} // namespace

TEST_F(MetaTextTest, LabelPhaseNamesUnlabelledMembers)
{
    auto* meta = new qCMetaClass; // stays registered until teardown
    meta->SetName("qCLabelledThing"_qs);
    meta->SetTypeId(0x7E573001u);
    PublishMetaClass(meta, nullptr);
    meta->Finalize();
    // Island keeps its first letters because no capital follows "Is", and Get stays whole because
    // nothing would be left of it. GetRadius/ takes the empty part after the slash and so ends up
    // without a label.
    const struct
    {
        u32 kind;
        const char* name;
        const char* label;
    } cases[] = {
        {MetaKind_Method, "Sc_FindGo", "Find go"},
        {MetaKind_Method, "_Ui_Reset", "Reset"},
        {MetaKind_Attribute, "m_fSpeedMax", "Speed max"},
        {MetaKind_Attribute, "count", ""},
        {MetaKind_Property, "_Ui_Reset", "Reset"},
        {MetaKind_Property, "IsOpen", "Open"},
        {MetaKind_Property, "Island", "Island"},
        {MetaKind_Property, "GetRadius/SetRadius", "Radius"},
        {MetaKind_Property, "GetRadius/", ""},
        {MetaKind_Property, "Get", "Get"},
    };
    std::vector<CTestMember*> members;
    for (const auto& c : cases)
    {
        CTestMember* member = MakeMember(c.kind, c.name, 1);
        members.push_back(member);
        if (c.kind == MetaKind_Method)
            meta->AddMethod(member);
        else if (c.kind == MetaKind_Attribute)
            meta->AddAttribute(member);
        else
            meta->AddProperty(member);
    }
    // Only a property that reads and writes takes the part after '/'.
    auto* writable = RegisterMetaProperty<SLabelledThing>(meta, 2, "GetSize/SetSize"_qs, &SLabelledThing::GetSize,
                                                           &SLabelledThing::SetSize);
    auto* readOnly = RegisterMetaProperty<SLabelledThing>(meta, 3, "GetSize/SetSize"_qs, &SLabelledThing::GetSize);
    ASSERT_NE(writable, nullptr);
    ASSERT_NE(readOnly, nullptr);
    CTestMember* labelled = MakeMember(MetaKind_Attribute, "m_fKept", 1);
    labelled->SetLabel("Given"_qs);
    meta->AddAttribute(labelled);

    // The start hooks ran before this class existed, so the phase is run again by hand, after the
    // last member was added.
    BuildMetaClassLabels();

    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(ToStdString(members[i]->GetLabel()), cases[i].label) << cases[i].name;
    // A label that was set by hand is kept.
    EXPECT_EQ(ToStdString(labelled->GetLabel()), "Given");
    EXPECT_EQ(ToStdString(writable->GetLabel()), "Size");
    // Without a setter the slash has no meaning: "Get" is dropped and the rest, Size/SetSize, is
    // split into words as it stands.
    EXPECT_EQ(ToStdString(readOnly->GetLabel()), "Size/ set size");
}
