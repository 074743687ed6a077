/*
 * Tests the 64-bit collision filters, the preset and flag tables behind them, and the settings
 * section that supplies flag names and colours. The tables live in one shared qSPhysicFlags
 * instance, which the fixture resets around each test. Filters are checked directly and through a
 * small serializable holder that is saved to text and loaded back. Loading looks the stored preset
 * id up in the shared table, so the result depends on which presets are registered at that moment.
 */
#include "game_framework/physics/PhysicFlags.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

// Stores one filter, as the objects that embed one do.
class qCTestFilterHolder : public qISerializable
{
    Q_META_CLASS(qCTestFilterHolder, 0x7E5A5E31u)

public:
    qCPhysicFilter m_oFilter;
    // The && stops at the first failure, so the filter is not read from a stream whose base part
    // has already failed.
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && m_oFilter.Serialize(s); }
};

Q_META_CLASS_REGISTER(qCTestFilterHolder, qISerializable, MetaClassOption_None, nullptr)

namespace
{
class PhysicFlagsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Tests add presets, apply flag names and install a mask colour function without undoing it
    // themselves; resetting on both sides keeps them independent of their order.
    void SetUp() override { qSPhysicFlags::GetInstance().Reset(); }
    void TearDown() override { qSPhysicFlags::GetInstance().Reset(); }

    static void ExpectColour(const qCColor& c, f32 r, f32 g, f32 b, f32 a)
    {
        EXPECT_FLOAT_EQ(c.m_fR, r);
        EXPECT_FLOAT_EQ(c.m_fG, g);
        EXPECT_FLOAT_EQ(c.m_fB, b);
        EXPECT_FLOAT_EQ(c.m_fA, a);
    }
};

TEST_F(PhysicFlagsTest, FiltersCollideOnlyWhenBothSidesMeetOnAll64Bits)
{
    // Bit 40 lies beyond 32 bits, so words narrowed to u32 would lose this group and fail the
    // first case.
    const u64 high = u64(1) << 40;
    struct Case
    {
        // Each side reads {preset id, group, mask}. Both a.group & b.mask and b.group & a.mask
        // must be non-zero: in the third row b's group 1 meets a's mask 1, but a's bit 40 misses
        // b's mask 2.
        qCPhysicFilter a, b;
        bool collides;
    } cases[] = {
        {{-1, high, high}, {-1, high, high}, true},
        {{-1, high, ~u64(0)}, {-1, 1, high}, true},
        {{-1, high, 1}, {-1, 1, 2}, false},          // one way only
        {{-1, u64(1) << 63, 1}, {-1, 1, 1}, false},  // b's mask misses bit 63
        {{-1, 0, ~u64(0)}, kPhysicFilterAll, false}, // no group
        {kPhysicFilterAll, kPhysicFilterAll, true},
    };
    for (const Case& c : cases)
    {
        // Asked in both orders, because the answer must not depend on which filter is on the left.
        EXPECT_EQ(c.a.Collides(c.b), c.collides) << std::hex << c.a.m_uGroup << " " << c.b.m_uGroup;
        EXPECT_EQ(c.b.Collides(c.a), c.collides);
    }
    EXPECT_TRUE((qCPhysicFilter{3, 1, 2} == qCPhysicFilter{7, 1, 2})) << "the preset id plays no part";
    EXPECT_FALSE((qCPhysicFilter{3, 1, 2} == qCPhysicFilter{3, 1, 3}));
}

TEST_F(PhysicFlagsTest, PresetsAreFoundByIdFirstMatchAndUnknownIdsChangeNothing)
{
    qSPhysicFlags& flags = qSPhysicFlags::GetInstance();
    flags.AddPreset("Ground"_qs, "Editor\\Icon\\icon_colmesh.png"_qs, 42, u64(1) << 33, 4);
    // Shares id 42 with the preset above. The lookup stops at the first one added, so 16 and 32
    // must not show up in the filter.
    flags.AddPreset("Shadowed"_qs, ""_qs, 42, 16, 32);

    qCPhysicFilter filter{-1, 1, 2};
    filter.SetPreset(42);
    EXPECT_EQ(filter.m_iPresetId, 42);
    EXPECT_EQ(filter.m_uGroup, u64(1) << 33);
    EXPECT_EQ(filter.m_uMask, 4u);

    filter.SetPreset(-1);
    EXPECT_EQ(filter.m_iPresetId, -1);
    EXPECT_EQ(filter.m_uGroup, u64(1) << 33) << "dropping the tie keeps the masks";

    // An id without a preset is not even recorded: the filter stays at -1 and does not become 99.
    filter.SetPreset(99);
    EXPECT_EQ(filter.m_iPresetId, -1);
    EXPECT_EQ(filter.m_uMask, 4u);

    flags.ClearPresets();
    EXPECT_EQ(flags.FindPreset(42), nullptr);
    // Zero capacity, not just zero size: clearing also gives the storage back.
    EXPECT_EQ(flags.GetPresets().GetCapacity(), 0u);
}

TEST_F(PhysicFlagsTest, StoredFiltersReloadTheirPresetAndRoundTrip)
{
    qCTestFilterHolder holder;
    holder.m_oFilter = {42, 1, 2};
    const std::string text = SaveToText(holder);

    // No preset 42: the stored masks and id stay.
    qCTestFilterHolder back;
    ASSERT_TRUE(LoadFromText(text, back));
    EXPECT_EQ(back.m_oFilter.m_iPresetId, 42);
    EXPECT_EQ(back.m_oFilter.m_uGroup, 1u);
    EXPECT_EQ(back.m_oFilter.m_uMask, 2u);
    EXPECT_EQ(SaveToText(back), text) << "byte-identical round trip";

    // Once preset 42 exists, the same text loads as 4 and 8: the preset takes precedence over the
    // stored 1 and 2.
    qSPhysicFlags::GetInstance().AddPreset("P"_qs, ""_qs, 42, 4, 8);
    ASSERT_TRUE(LoadFromText(text, back));
    EXPECT_EQ(back.m_oFilter.m_uGroup, 4u);
    EXPECT_EQ(back.m_oFilter.m_uMask, 8u);
    // A preset id never written in a stored filter comes out whole past bit 31.
    holder.m_oFilter = {-1, u64(1) << 62, ~u64(0)};
    ASSERT_TRUE(LoadFromText(SaveToText(holder), back));
    EXPECT_EQ(back.m_oFilter.m_uGroup, u64(1) << 62);
    EXPECT_EQ(back.m_oFilter.m_uMask, ~u64(0));
}

TEST_F(PhysicFlagsTest, FlagSetsWrapBitsAndDefaultPaletteAndMaskColours)
{
    qCPhysicFlagSet set;
    // Bit indices wrap at 64: 67 becomes 3, which gives 1 << 3 = 8.
    set.Set(64 + 3, true);
    EXPECT_EQ(set.m_uFlags, 8u);
    set.SetAll();
    set.Set(63, false);
    EXPECT_EQ(set.m_uFlags, ~u64(0) >> 1);
    set.Clear();
    EXPECT_EQ(set.m_uFlags, 0u);

    const qSPhysicFlags& flags = qSPhysicFlags::GetInstance();
    // With no section applied, a name is made from the index and the flag counts as used.
    EXPECT_STREQ(flags.GetFlagName(63).CStr(), "Flag 63");
    EXPECT_TRUE(flags.IsFlagUsed(0));
    ExpectColour(flags.GetFlagColour(15), 1, 0.6f, 0, 1);
    ExpectColour(flags.GetFlagColour(17), 1, 0.6f, 0, 1);
    ExpectColour(flags.GetFlagColour(18), 0.5f, 0.5f, 1, 1);
    ExpectColour(flags.GetFlagColour(24), 0.5f, 0.5f, 1, 1);
    ExpectColour(flags.GetFlagColour(19), 0.5f, 1, 0.5f, 1);
    ExpectColour(flags.GetFlagColour(63), 1, 0.6f, 0, 1);

    ExpectColour(flags.GetMaskColour(0), 0, 0, 0, 1);
    ExpectColour(flags.GetMaskColour(1), 0, 0, 1, 1);
    // Two set bits halve the channels, alpha included: bit 0 alone is opaque blue, bits 0 and 2
    // together are half red, half blue with alpha 0.5.
    ExpectColour(flags.GetMaskColour(0b101), 0.5f, 0, 0.5f, 0.5f);
    qSPhysicFlags::GetInstance().SetMaskColourFunction([](u64) { return qCColor(0.25f, 0.25f, 0.25f, 0.25f); });
    ExpectColour(flags.GetMaskColour(1), 0.25f, 0.25f, 0.25f, 0.25f);
}

TEST_F(PhysicFlagsTest, SectionAppliesNamesAndReadsShortAndLongArrays)
{
    qCPhysicFlagsApplicationSettingsSection section;
    section.m_aFlags[3].m_sName.Assign("Walls"_qs);
    section.m_aFlags[3].m_oColour = {0.1f, 0.2f, 0.3f, 1};
    // Apply also carries empty names over, so flag 5 loses its generated default name and becomes
    // unused.
    section.Apply();
    qSPhysicFlags& flags = qSPhysicFlags::GetInstance();
    EXPECT_STREQ(flags.GetFlagName(3).CStr(), "Walls");
    EXPECT_TRUE(flags.IsFlagUsed(3));
    EXPECT_FALSE(flags.IsFlagUsed(5)) << "an empty name marks the flag unused";
    EXPECT_STREQ(flags.GetFlagName(5).CStr(), "");
    ExpectColour(flags.GetFlagColour(3), 0.1f, 0.2f, 0.3f, 1);

    qCTString<qChar> label;
    section.m_aFlags[5].GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "(Hidden)");
    section.m_aFlags[3].GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Walls");

    for (u32 i = 0; i < 64; ++i)
        section.m_aFlags[i].m_sName.Assign("Named"_qs);
    section.m_aFlags[20].m_oColour = {0, 0, 0, 0};
    const std::string text = SaveToText(section);
    qCPhysicFlagsApplicationSettingsSection back;
    ASSERT_TRUE(LoadFromText(text, back));
    EXPECT_EQ(SaveToText(back), text);

    // Ten entries: the rest go back to their defaults.
    std::string shortText = text;
    ASSERT_TRUE(ReplaceOnce(shortText, "Array.Length=64", "Array.Length=10")) << text.substr(0, 600);
    // The target still holds 64 named entries from the previous load, so this shows that entries
    // from 10 on are reset and not merely left alone: entry 9 keeps its name, entry 20 loses both
    // name and colour.
    ASSERT_TRUE(LoadFromText(shortText, back));
    EXPECT_STREQ(back.m_aFlags[9].m_sName.CStr(), "Named");
    EXPECT_STREQ(back.m_aFlags[20].m_sName.CStr(), "");
    ExpectColour(back.m_aFlags[20].m_oColour, 1, 1, 1, 1);
}
} // namespace
