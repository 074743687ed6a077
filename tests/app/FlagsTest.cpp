/*
 * Checks the tables of 64 named flag definitions, the 64-bit sets that use them and the masks
 * worked out from the performance profile. Storage is tested by saving an object to text and
 * loading it into a fresh one; older or differently sized data is made by editing that text
 * between the two steps. The tests share process-wide state: the current manager of each family,
 * the list of managers and the stored profile. A flag set is stored through the current object
 * flags manager, so one has to be made current before a holder is saved or loaded.
 */
#include "app/Flags.h"

#include "meta/MetaTestSupport.h"
#include "SettingsTestSupport.h"

#include <gtest/gtest.h>

// An owner of an object flag set, which it stores through the current object flags manager.
class qCTestFlagHolder : public qISerializable
{
    Q_META_CLASS(qCTestFlagHolder, 0x7E5A5E02u)

public:
    qCObjectFlagSet m_oFlags;
    bool Serialize(qISerializer& s) override
    {
        // With no current manager the holder reports failure, since the chain below stops before
        // the flag set is touched.
        qCObjectFlagsMgr* manager = GetCurrentObjectFlagsMgr();
        // The base class goes first, then the flag set; values are read by position, so this order
        // is part of the stored form. The last argument is the label that appears on the set's
        // first u32 in the text.
        return qISerializable::Serialize(s) && manager &&
               manager->SerializeFlagSet(s, m_oFlags, "typeof(_qCTFlagSet)");
    }
};

Q_META_CLASS_REGISTER(qCTestFlagHolder, qISerializable, MetaClassOption_None, nullptr)

namespace
{
class FlagsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Read when the fixture is constructed, which happens anew for each test, so TearDown can put
    // the profile back even after a failed ASSERT has left the test body early.
    u32 m_uSavedProfile = GetPerformanceProfile();
    void TearDown() override { StorePerformanceProfile(m_uSavedProfile); }
};
} // namespace

TEST_F(FlagsTest, ManagersNameTheirFlagsAndTrackTheCurrentOne)
{
    qCObjectFlagsMgr manager;
    const qCFlagDef& def = manager.m_aFlagDefs[17];
    EXPECT_STREQ(def.m_sName.CStr(), "Flag 17");
    EXPECT_FALSE(def.m_bOption || def.m_bPerProfile);
    EXPECT_EQ(def.m_oColor, qCColor(1, 1, 1, 1));
    qCTString<qChar> label;
    def.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Flag 17");
    EXPECT_STREQ(manager.m_aFlagDefs[63].m_sName.CStr(), "Flag 63");

    // Construction never makes a manager current; its owner does, and its destruction undoes it.
    qCObjectFlagsMgr* const before = GetCurrentObjectFlagsMgr();
    manager.MakeCurrent();
    {
        qCObjectFlagsMgr other(manager);
        EXPECT_STREQ(other.m_aFlagDefs[5].m_sName.CStr(), "Flag 5");
        EXPECT_EQ(GetCurrentObjectFlagsMgr(), &manager);
    }
    EXPECT_EQ(GetCurrentObjectFlagsMgr(), &manager); // another one's end changes nothing
    bool listed = false;
    for (qIFlagsMgr* m : *qIFlagsMgr::GetGlobalList())
        listed = listed || m == &manager;
    EXPECT_TRUE(listed);
    manager.ClearNames();
    EXPECT_TRUE(manager.m_aFlagDefs[17].m_sName.IsEmpty());
    {
        // The destructor of the current manager leaves null behind and does not return to the one
        // that was current before. That is why the earlier manager is put back by hand below.
        qCObjectFlagsMgr current;
        current.MakeCurrent();
    }
    EXPECT_EQ(GetCurrentObjectFlagsMgr(), nullptr);
    if (before)
        before->MakeCurrent();
}

TEST_F(FlagsTest, FlagSetsKeepEveryBitThroughTheirStoredForm)
{
    qCObjectFlagsMgr manager;
    qCObjectFlagsMgr* const before = GetCurrentObjectFlagsMgr();
    manager.MakeCurrent();
    qCTestFlagHolder holder;
    holder.m_oFlags.Set(0, true);
    holder.m_oFlags.Set(63, true);
    holder.m_oFlags.Set(67, true); // modulo 64: bit 3
    // Bit 67 lands on 67 - 64 = 3, so this call clears it again and leaves bits 0 and 63.
    holder.m_oFlags.Set(3, false);
    const std::string text = SaveToText(holder);
    // The mask is written as one decimal number: 2^63 + 1 = 9223372036854775809, so the top bit
    // must survive as unsigned.
    const std::string stored = "u|typeof(_qCTFlagSet)=0\n// typeof(_qCTBitField)\nu|=9223372036854775809\n"
                               "// typeof(_qCTBitField)\nu|=0\nu|(null)=0\n";
    EXPECT_NE(text.find(stored), std::string::npos) << text;
    qCTestFlagHolder back;
    // Loading has to replace the mask, not merge into it: 0x5555 has bit 2 set, which would show
    // up in the result.
    back.m_oFlags.m_uMask = 0x5555;
    ASSERT_TRUE(LoadFromText(text, back));
    EXPECT_EQ(back.m_oFlags.m_uMask, (u64(1) << 63) | 1u);
    // Files whose first u32 was written unnamed read the same (values go by position).
    std::string older = text;
    ASSERT_TRUE(ReplaceOnce(older, "u|typeof(_qCTFlagSet)=0\n", "u|(null)=0\n"));
    qCTestFlagHolder fromOlder;
    ASSERT_TRUE(LoadFromText(older, fromOlder)) << older;
    EXPECT_EQ(fromOlder.m_oFlags.m_uMask, (u64(1) << 63) | 1u);

    qCObjectFlagSet copy;
    copy.Assign(back.m_oFlags);
    EXPECT_EQ(copy.m_uMask, (u64(1) << 63) | 1u);
    copy.Set(5, true);
    EXPECT_TRUE(copy != back.m_oFlags);
    copy.Set(5, false);
    EXPECT_TRUE(copy == back.m_oFlags);
    // The local manager is destroyed after this. It is no longer current by then, so its
    // destructor leaves the restored one in place.
    if (before)
        before->MakeCurrent();
}

TEST_F(FlagsTest, StoredManagersWithMoreOrFewerDefinitions)
{
    qCObjectFlagsMgr manager;
    // Names unlike the default "Flag n" show later which slots were loaded and which kept their
    // constructed value.
    for (u32 i = 0; i < 64; ++i)
        manager.m_aFlagDefs[i].m_sName = qCTString<qChar>::FromFormat("Stored %u", i);
    manager.m_aFlagDefs[9].m_bOption = true;
    manager.m_aFlagDefs[9].m_oColor = qCColor(0, 0.5f, 1, 0.25f);
    const std::string text = SaveToText(manager);
    qCObjectFlagsMgr back;
    ASSERT_TRUE(LoadFromText(text, back));
    EXPECT_EQ(SaveToText(back), text);
    EXPECT_TRUE(back.m_aFlagDefs[9].m_bOption);
    EXPECT_EQ(back.m_aFlagDefs[9].m_oColor, qCColor(0, 0.5f, 1, 0.25f));

    // Ten stored definitions: those change, the others stay as they were.
    std::string ten = text;
    ASSERT_TRUE(ReplaceOnce(ten, "u|Array.Length=64\n", "u|Array.Length=10\n"));
    // Cuts from definition 10 up to the last closing brace. The + 2 steps over the "}" and newline
    // that end the final definition, so the manager's own brace stays.
    ten.erase(ten.find("<array>[10]="), ten.rfind("}\n}") + 2 - ten.find("<array>[10]="));
    qCObjectFlagsMgr fromTen;
    ASSERT_TRUE(LoadFromText(ten, fromTen)) << ten;
    EXPECT_STREQ(fromTen.m_aFlagDefs[9].m_sName.CStr(), "Stored 9");
    EXPECT_STREQ(fromTen.m_aFlagDefs[10].m_sName.CStr(), "Flag 10");

    // Seventy: the first 64 are taken, the rest read and dropped.
    std::string seventy = text;
    ASSERT_TRUE(ReplaceOnce(seventy, "u|Array.Length=64\n", "u|Array.Length=70\n"));
    const size_t firstDef = seventy.find("<array>[0]=");
    const size_t secondDef = seventy.find("<array>[1]=");
    std::string extra;
    // Six copies of definition 0 bring the text to 64 + 6 = 70 entries. Their repeated index label
    // does no harm, as values go by position.
    for (int i = 64; i < 70; ++i)
        extra += seventy.substr(firstDef, secondDef - firstDef);
    // The last brace closes the manager, so the copies go in just before it, after definition 63.
    seventy.insert(seventy.rfind("}\n"), extra);
    qCObjectFlagsMgr fromSeventy;
    ASSERT_TRUE(LoadFromText(seventy, fromSeventy)) << seventy;
    EXPECT_STREQ(fromSeventy.m_aFlagDefs[63].m_sName.CStr(), "Stored 63");
}

TEST_F(FlagsTest, PerProfileActivation)
{
    qCFlagsApplicationSettingsSection section;
    EXPECT_EQ(ComputeActiveObjectFlags(&section.m_oFlagsMgr, &section), ~u64(0));
    section.m_oFlagSetProfile.m_aValues[5].m_eMode = qSPerformanceProfileMode::Individual;
    section.m_oFlagSetProfile.m_aValues[5].m_aValues[qSPerformanceProfile::PS4_Pro] = false;
    StorePerformanceProfile(qSPerformanceProfile::PS4_Pro);
    // No definition asks for per-profile activation: the table has no effect.
    EXPECT_EQ(ComputeActiveObjectFlags(&section.m_oFlagsMgr, &section), ~u64(0));

    // One definition with the option switches on the whole table, not just its own bit: definition
    // 40 asks, yet entry 5 is what clears bit 5. Bit 40 stays set because its entry is still all
    // true.
    section.m_oFlagsMgr.m_aFlagDefs[40].m_bPerProfile = true;
    EXPECT_EQ(ComputeActiveObjectFlags(&section.m_oFlagsMgr, &section), ~(u64(1) << 5));
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
    {
        if (p == qSPerformanceProfile::PS4_Pro)
            continue;
        StorePerformanceProfile(p);
        EXPECT_EQ(ComputeActiveObjectFlags(&section.m_oFlagsMgr, &section), ~u64(0)) << p;
    }
}

TEST_F(FlagsTest, FlagsSectionsOfVersion10KeepTheAllTrueTable)
{
    qCFlagsApplicationSettingsSection section;
    section.m_oFlagsMgr.m_aFlagDefs[2].m_sName.Assign("Water"_qs);
    section.m_oFlagSetProfile.m_aValues[1].SetAll(false);
    std::string text = SaveToText(section);
    qCFlagsApplicationSettingsSection back;
    ASSERT_TRUE(LoadFromText(text, back));
    EXPECT_FALSE(back.m_oFlagSetProfile.m_aValues[1].m_aValues[0]);

    ASSERT_TRUE(SetRecordedVersion(text, "qCFlagsApplicationSettingsSection", "1.0"));
    // Removes the table from the text along with the version change, keeping the section's closing
    // brace. The loaded section then shows the values it was constructed with.
    text.erase(text.find("m_oFlagSetProfile="), text.rfind("}\n}") + 2 - text.find("m_oFlagSetProfile="));
    qCFlagsApplicationSettingsSection old;
    ASSERT_TRUE(LoadFromText(text, old)) << text;
    EXPECT_STREQ(old.m_oFlagsMgr.m_aFlagDefs[2].m_sName.CStr(), "Water");
    EXPECT_TRUE(old.m_oFlagSetProfile.m_aValues[1].m_aValues[0]);
}

TEST_F(FlagsTest, FindFlagMatchesWholeNamesExactlyAndStopHookClearsEveryManager)
{
    qCObjectFlagsMgr manager;
    EXPECT_EQ(manager.FindFlag("Flag 63"_qs), 63);
    EXPECT_EQ(manager.FindFlag("Flag 0"_qs), 0);
    EXPECT_EQ(manager.FindFlag("flag 63"_qs), -1);
    EXPECT_EQ(manager.FindFlag("Flag 6"_qs), 6); // not a prefix of "Flag 63"
    EXPECT_EQ(manager.FindFlag("Flag 64"_qs), -1);
    manager.m_aFlagDefs[40].m_sName = "Dup"_qs;
    manager.m_aFlagDefs[20].m_sName = "Dup"_qs;
    // With duplicate names the lowest index wins, although slot 40 was named first.
    EXPECT_EQ(manager.FindFlag("Dup"_qs), 20);

    EXPECT_FALSE(manager.HasFlagWithSecondOption());
    manager.m_aFlagDefs[63].m_bPerProfile = true;
    EXPECT_TRUE(manager.HasFlagWithSecondOption());

    qCObjectFlagsMgr second;
    ClearFlagNamesHook(true); // nothing at start
    EXPECT_EQ(second.FindFlag("Flag 1"_qs), 1);
    // Neither manager was made current, yet both lose their names.
    ClearFlagNamesHook(false);
    EXPECT_EQ(manager.FindFlag("Dup"_qs), -1);
    EXPECT_EQ(second.FindFlag("Flag 1"_qs), -1);
    EXPECT_EQ(second.FindFlag(""_qs), 0);
}

TEST_F(FlagsTest, PhysicsUserFlagsShareTheTemplateAndItsProfileMasks)
{
    qCObjectFlagsMgr* const objectFlags = GetCurrentObjectFlagsMgr();
    // The physics subsystem's own manager; this test makes its own current for a while.
    qCPhysicUserFlagsMgr* const engineManager = qCPhysicUserFlagsMgr::GetCurrent();
    {
        qCPhysicUserFlagsMgr manager;
        EXPECT_EQ(qCPhysicUserFlagsMgr::GetCurrent(), &manager) << "current from its construction";
        EXPECT_EQ(GetCurrentObjectFlagsMgr(), objectFlags) << "the families are apart";
        EXPECT_STREQ(manager.m_aFlagDefs[0].m_sName.CStr(), "Flag 0");
        EXPECT_EQ(manager.FindFlag("Flag 63"_qs), 63);
        bool listed = false;
        for (qIFlagsMgr* m : *qIFlagsMgr::GetGlobalList())
            listed = listed || m == &manager;
        EXPECT_TRUE(listed);

        manager.m_aFlagDefs[12].m_sName.Assign("Ladder"_qs);
        const std::string text = SaveToText(manager);
        {
            qCPhysicUserFlagsMgr copy(manager);
            EXPECT_EQ(qCPhysicUserFlagsMgr::GetCurrent(), &manager) << "a copy is not made current";
            EXPECT_EQ(copy.FindFlag("Ladder"_qs), 12);
            qCPhysicUserFlagsMgr back;
            ASSERT_TRUE(LoadFromText(text, back));
            EXPECT_EQ(back.FindFlag("Ladder"_qs), 12);
            // Constructing "back" made it current. Without this call its destruction at the end of
            // the block would leave null instead of the outer manager.
            manager.MakeCurrent();
        }
        EXPECT_EQ(qCPhysicUserFlagsMgr::GetCurrent(), &manager);

        // Per-profile masks as for the object flags.
        qCFlagSetPerformanceProfileValue table;
        table.m_aValues[63].m_eMode = qSPerformanceProfileMode::Individual;
        table.m_aValues[63].m_aValues[qSPerformanceProfile::PS4_Pro] = false;
        StorePerformanceProfile(qSPerformanceProfile::PS4_Pro);
        EXPECT_EQ(ComputeActiveFlags(&manager, &table), ~u64(0)) << "no definition asks for it";
        manager.m_aFlagDefs[0].m_bPerProfile = true;
        EXPECT_EQ(ComputeActiveFlags(&manager, &table), ~(u64(1) << 63));
        // If either the table or the manager is missing, nothing can be masked out and all 64 bits
        // stay active.
        EXPECT_EQ(ComputeActiveFlags(&manager, nullptr), ~u64(0));
        EXPECT_EQ(ComputeActiveFlags(nullptr, &table), ~u64(0));
    }
    EXPECT_EQ(qCPhysicUserFlagsMgr::GetCurrent(), nullptr) << "destroying the current one clears it";
    if (engineManager)
        engineManager->MakeCurrent();
}
