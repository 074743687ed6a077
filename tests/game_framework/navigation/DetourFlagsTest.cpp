/*
 * Tests the six-bit flag set and the manager that gives its flags names, colours, visibility,
 * presets and hooks. The manager is one shared instance, so the fixture resets it before and after
 * each test; a name or hook set by one test would otherwise change the next. The settings section
 * holds its own copy of the names and colours and hands them to the manager in Apply. Storage is
 * tested through a small holder class, and tool access through the reflected fields.
 */
#include "game_framework/navigation/DetourFlags.h"

#include "app/SettingsTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// Stores one flag set, as the objects that embed one do.
class qCTestDetourFlagsHolder : public qISerializable
{
    Q_META_CLASS(qCTestDetourFlagsHolder, 0x7E5A5E41u)

public:
    qCDetourFlagSet m_oFlags;
    // Adds nothing of its own, so a change in the saved size comes from the flag set.
    bool Serialize(qISerializer& s) override { return m_oFlags.Serialize(s); }
};

Q_META_CLASS_REGISTER(qCTestDetourFlagsHolder, qISerializable, MetaClassOption_None, nullptr)

namespace
{
class DetourFlagsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { qCDetourFlagsMgr::GetInstance().Reset(); }
    void TearDown() override { qCDetourFlagsMgr::GetInstance().Reset(); }

    static void ExpectColour(const qCColor& c, f32 r, f32 g, f32 b, f32 a)
    {
        EXPECT_FLOAT_EQ(c.m_fR, r);
        EXPECT_FLOAT_EQ(c.m_fG, g);
        EXPECT_FLOAT_EQ(c.m_fB, b);
        EXPECT_FLOAT_EQ(c.m_fA, a);
    }
};

TEST_F(DetourFlagsTest, FlagSetBitsToggleAndInvertDropTheHighBits)
{
    qCDetourFlagSet f;
    EXPECT_EQ(qCDetourFlagSet::GetStaticMetaClass()->GetTypeId(), 0x0000E1F6u);
    f.SetAll();
    EXPECT_EQ(f.m_u8Flags, 63);
    f.SetFlag(2, false);
    EXPECT_FALSE(f.TestFlag(2));
    EXPECT_TRUE(f.TestFlag(5));
    // Bit 6 goes in on purpose: 0x7F with bit 0 toggled is 0x7E, and dropping the two high bits
    // leaves 0x3E.
    f.Set(0x7F);
    f.Toggle(qCDetourFlagSet{0x01});
    EXPECT_EQ(f.m_u8Flags, 0x3E);
    f.Set(0x3F);
    // Inverting 0x3F sets just the two high bits, which are dropped, so the set ends up empty.
    f.Invert();
    EXPECT_EQ(f.m_u8Flags, 0);
    f.Set(0xC1);
    f.Invert();
    EXPECT_EQ(f.m_u8Flags, 0x3E);
}

TEST_F(DetourFlagsTest, ColoursMixFromTheFlagsAndPackForDrawing)
{
    const qCDetourFlagsMgr& m = qCDetourFlagsMgr::GetInstance();
    ExpectColour(m.GetFlagsColour(0), 0, 0, 0, 1);
    ExpectColour(m.GetFlagsColour(0x01), 0, 0, 1, 1);
    // Red and green: each clamped sum halved, alpha too.
    ExpectColour(m.GetFlagsColour(0x06), 0.5f, 0.5f, 0, 0.5f);
    // Each channel's sum is cut to 1 first and then divided by the number of set flags, so all six
    // together give 1/6 and not an average of the colours.
    ExpectColour(m.GetFlagsColour(63), 1.0f / 6, 1.0f / 6, 1.0f / 6, 1.0f / 6);
    // Bit 6 of 0x44 is not counted as a flag. Bit 2 alone remains, so red is not halved.
    ExpectColour(qCDetourFlagSet{0x44}.GetColour(), 1, 0, 0, 1);
    // Blue flag, library alpha 64: 0xAABBGGRR with alpha 64.
    EXPECT_EQ(m.GetAreaColour(0x41, 64), (64u << 24) | (255u << 16));
    EXPECT_EQ(m.GetAreaColour(0x04, 255), 0xFF0000FFu);
    // The hook replaces the mix altogether, and its result is not clamped: flags 3 come back as a
    // red of 3.
    qCDetourFlagsMgr::GetInstance().SetColourHook([](qCColor& out, u8 flags) { out = qCColor(f32(flags), 0, 0, 1); });
    ExpectColour(m.GetFlagsColour(3), 3, 0, 0, 1);
}

TEST_F(DetourFlagsTest, PresetsAndClear)
{
    qCDetourFlagsMgr& m = qCDetourFlagsMgr::GetInstance();
    m.AddFlagPreset("Water"_qs, "wet"_qs, 7, 0x04, 0x0C);
    // The same id a second time: the lookup below still returns the first preset, with mask 0x0C.
    m.AddFlagPreset("Other"_qs, ""_qs, 7, 0x01, 0x01);
    ASSERT_NE(m.FindFlagPreset(7), nullptr);
    EXPECT_EQ(m.FindFlagPreset(7)->m_u8Mask, 0x0C);
    EXPECT_EQ(m.FindFlagPreset(8), nullptr);
    m.Clear();
    EXPECT_TRUE(m.GetFlagPresets().IsEmpty());
    EXPECT_STREQ(m.GetFlagName(0).CStr(), "");
}

TEST_F(DetourFlagsTest, StoredFlagSetsCarrySpareValuesAndTheHooksOwn)
{
    qCTestDetourFlagsHolder holder;
    holder.m_oFlags.Set(0x15);
    ExpectByteIdenticalRoundTrips<qCTestDetourFlagsHolder>([](qCTestDetourFlagsHolder& h) { h.m_oFlags.Set(0x15); });
    // Has to be saved before the hook is installed, as it is the size to compare with.
    const std::string plain = SaveAsBinary(holder);
    // The game's hook adds one i32.
    qCDetourFlagsMgr::GetInstance().SetSerializeHook([](qISerializer& s, qCDetourFlagSet&, u32) {
        i32 spare = 0;
        return s.SerializeInt(spare, nullptr);
    });
    const std::string hooked = SaveAsBinary(holder);
    EXPECT_EQ(hooked.size(), plain.size() + 4);
    qCTestDetourFlagsHolder back;
    // The hook is still in place, so the load reads the extra i32 as well.
    ASSERT_TRUE(LoadFromBinary(back, hooked));
    EXPECT_EQ(back.m_oFlags.m_u8Flags, 0x15);
    // A cut record fails.
    EXPECT_FALSE(LoadFromBinary(back, hooked.substr(0, hooked.size() - 1)));
}

TEST_F(DetourFlagsTest, SectionAppliesNamesColoursAndVisibility)
{
    EXPECT_EQ(ToStdString(qCDetourFlagsApplicationSettingsSection::GetStaticMetaClass()->GetLabel()), "Detour Flags");
    qCDetourFlagsApplicationSettingsSection section;
    section.Apply();
    qCDetourFlagsMgr& m = qCDetourFlagsMgr::GetInstance();
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_STREQ(m.GetFlagName(i).CStr(), "");
        EXPECT_FALSE(m.IsVisible(i));
        ExpectColour(m.GetColour(i), 1, 1, 1, 1);
    }
    // Name and colour are all that is set here, yet after Apply the flag is visible too.
    section.m_aFlags[2].m_sName.Assign("Walk"_qs);
    section.m_aFlags[2].m_oColour = {0.1f, 0.2f, 0.3f, 1};
    section.Apply();
    EXPECT_STREQ(m.GetFlagName(2).CStr(), "Walk");
    EXPECT_TRUE(m.IsVisible(2));
    ExpectColour(m.GetColour(2), 0.1f, 0.2f, 0.3f, 1);

    const std::string text = SaveToText(section);
    qCDetourFlagsApplicationSettingsSection back;
    ASSERT_TRUE(LoadFromText(text, back));
    EXPECT_EQ(SaveToText(back), text);
    std::string shortText = text;
    ASSERT_TRUE(ReplaceOnce(shortText, "Array.Length=6", "Array.Length=2")) << text.substr(0, 600);
    // back still holds "Walk" from the load above. The shortened array stores elements 0 and 1, so
    // element 2 must be reset and not keep its old name.
    ASSERT_TRUE(LoadFromText(shortText, back));
    EXPECT_STREQ(back.m_aFlags[2].m_sName.CStr(), "");
}
// Tools reach flag n of a set through the member 0x10174164 + n, labelled with the flag's name.
TEST_F(DetourFlagsTest, EachFlagHasAnAccessorLabelledWithItsName)
{
    const qIMetaClass* meta = qCDetourFlagSet::GetStaticMetaClass();
    qCDetourFlagsMgr& m = qCDetourFlagsMgr::GetInstance();
    m.SetFlagName(3, "Swim"_qs);
    qCDetourFlagSet flags;
    // 0x08 is bit 3 alone, so the accessor for flag 3 reads true and the other five read false.
    flags.Set(0x08);
    for (u32 n = 0; n < 6; ++n)
    {
        const qIMetaField* field = meta->FindFieldById(0x10174164u + n, false);
        ASSERT_NE(field, nullptr) << n;
        EXPECT_EQ(ToStdString(field->GetLabel()), n == 3 ? "Swim" : "Flag " + std::to_string(n));
        qCVariant read;
        ASSERT_TRUE(field->GetValue(&flags, read)) << n;
        EXPECT_EQ(*static_cast<const bool*>(read.GetValue()), n == 3) << n;
    }
    bool on = true;
    qCVariant write;
    write.Attach(&on, GetMetaType<bool>(), false);
    ASSERT_TRUE(meta->FindFieldById(0x10174164u + 5, false)->SetValue(&flags, write));
    // Writing flag 5 adds 0x20 and leaves flag 3 set: 0x08 | 0x20 = 0x28.
    EXPECT_EQ(flags.m_u8Flags, 0x28);
    m.Clear();
    // The label follows the manager's current name at the time of the call, so a field that read
    // "Swim" earlier no longer does after Clear.
    EXPECT_EQ(ToStdString(meta->FindFieldById(0x10174164u + 3, false)->GetLabel()), "");
}

} // namespace
