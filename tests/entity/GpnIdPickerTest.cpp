/*
 * Checks a picker that labels itself with the name of a world, and a filter that turns lists of
 * flag states into a tester for nodes. Both find their world by id in a scene context. A filter is
 * first sized to the flags of that world, then its states are edited, and SetupTester hands them
 * to the tester. Filters are also saved to records in memory and loaded again, with the records
 * cut or altered to imitate old and damaged data.
 */
#include "entity/GpnIdPicker.h"
#include "game_framework/navigation/Gpn.h"

#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Label(const qISerializable& object)
{
    qCTString<qChar> out;
    object.GetClassLabel(out);
    return std::string(out.CStr(), out.GetLength());
}
} // namespace

// The world's name comes from the scene's point networks; an unknown id shows the empty name.
TEST(GpnIdPickerTest, LabelNamesThePickedWorld)
{
    EnsureMetaStarted();
    // The picker is given only the address of this context, so it is declared first and outlives
    // the picker.
    qCGpnSceneContext context;
    context.AddBodyWorld();
    qCGpnIdPicker picker;
    picker.m_iLayerId = i32(0x13A7A5C6u);
    EXPECT_EQ(Label(picker), "Gpn Picker");
    picker.m_pSceneContext = &context;
    EXPECT_EQ(Label(picker), "Body");
    // The copy must take over the context pointer as well as the id, or its label would fall back
    // to "Gpn Picker".
    const qCGpnIdPicker copy(picker);
    EXPECT_EQ(Label(copy), "Body");
    picker.m_iLayerId = 8;
    EXPECT_EQ(Label(picker), "");
}

TEST(GpnIdPickerTest, FiltersRoundTripAndOldOnesHaveNoCustomFlags)
{
    EnsureMetaStarted();
    qCGpnFilter source;
    source.m_iValue = 3;
    source.m_viFirstIds.Append(11);
    source.m_viSecondIds.Append(21);
    source.m_viSecondIds.Append(22);
    qCGpnFilterCustomFlag* flag = source.m_voCustomFlags.AppendDefault();
    flag->m_oName.Assign("Body"_qs, 0);
    flag->m_bValue = true;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));

    qCGpnFilter read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_iValue, 3);
    ASSERT_EQ(read.m_viSecondIds.GetCount(), 2u);
    EXPECT_EQ(read.m_viSecondIds[1], 22);
    ASSERT_EQ(read.m_voCustomFlags.GetCount(), 1u);
    EXPECT_EQ(read.m_voCustomFlags[0].m_oName.GetId(), flag->m_oName.GetId());
    EXPECT_TRUE(read.m_voCustomFlags[0].m_bValue);

    // Version 1.0 data end after the two id vectors.
    CRecords old(records.begin(), records.end());
    // Records are dropped from the back until the last one is the integer 22, the final element of
    // m_viSecondIds. That removes what was written for the custom flags.
    while (!old.empty() && !(old.back().m_cKind == 'I' && old.back().m_iValue == 22))
        old.pop_back();
    qCGpnFilter readOld;
    CRecordingLoader oldLoader(old);
    // The loader has to report the old version, since the shortened records hold nothing for the
    // custom flags.
    oldLoader.m_FileVersions[qCGpnFilter::kTypeId] = {1, 0};
    ASSERT_TRUE(oldLoader.SerializeRoot(&readOld, "Root"));
    EXPECT_EQ(readOld.m_viSecondIds.GetCount(), 2u);
    EXPECT_TRUE(readOld.m_voCustomFlags.IsEmpty());
}

TEST(GpnIdPickerTest, FilterSizesItsStatesToTheWorldAndBuildsItsTester)
{
    EnsureMetaStarted();
    qCGpnSceneContext context;
    context.AddBodyWorld();
    qCGpnFilter filter;
    filter.m_iValue = i32(qCGpnSceneContext::kBodyId);
    filter.m_viFirstIds.Append(1); // any: Hero set
    filter.UpdateFlagCount(&context);
    ASSERT_EQ(filter.m_viFirstIds.GetCount(), 5u);
    ASSERT_EQ(filter.m_viSecondIds.GetCount(), 5u);
    EXPECT_EQ(filter.m_viFirstIds[0], 1);
    // Growing from one entry to five keeps the 1 and fills up with 2, which puts no condition on
    // its flag. A 1 asks for a set flag and a 0 for a clear one.
    EXPECT_EQ(filter.m_viFirstIds[4], 2);
    filter.m_viSecondIds[1] = 0; // all: Enemy clear
    qCGpnFilterCustomFlag* present = filter.m_voCustomFlags.AppendDefault();
    EXPECT_TRUE(present->m_bValue) << "a new condition asks for its flag";
    present->m_oName.Assign("Boss"_qs, 0);
    qCGpnFilterCustomFlag* absent = filter.m_voCustomFlags.AppendDefault();
    absent->m_oName.Assign("Asleep"_qs, 0);
    absent->m_bValue = false;

    qCGpnFlagTester tester;
    // The node below never gets flag 99, so Test can only succeed if SetupTester discards this
    // requirement.
    tester.AddRequiredCustomFlag(99); // replaced
    filter.SetupTester(tester);
    qCGpn node;
    node.SetFlag(0, true);
    node.AddCustomFlag(present->m_oName.GetId());
    EXPECT_TRUE(tester.Test(node));
    node.SetFlag(1, true);
    EXPECT_FALSE(tester.Test(node)) << "Enemy must be clear";
    // Enemy is cleared again so that the next failure can come only from the forbidden custom
    // flag.
    node.SetFlag(1, false);
    node.AddCustomFlag(absent->m_oName.GetId());
    EXPECT_FALSE(tester.Test(node)) << "forbidden custom flag";

    // An unknown world empties the lists; no context changes nothing.
    filter.m_iValue = 1234;
    // Without a context the id 1234 cannot be looked up, so the lists keep their five states. They
    // are emptied only once a context shows that the world is unknown.
    filter.UpdateFlagCount(nullptr);
    EXPECT_EQ(filter.m_viFirstIds.GetCount(), 5u);
    filter.UpdateFlagCount();
    EXPECT_EQ(filter.m_viFirstIds.GetCount(), 5u) << "no owner, no context";
    filter.UpdateFlagCount(&context);
    EXPECT_TRUE(filter.m_viFirstIds.IsEmpty());
    EXPECT_TRUE(filter.m_viSecondIds.IsEmpty());
}

TEST(GpnIdPickerTest, FilterRefusesAVectorClaimingOverAMillionElements)
{
    EnsureMetaStarted();
    qCGpnFilter source;
    source.m_viFirstIds.Append(1);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    bool patched = false;
    // Only m_viFirstIds has one element, so the first length record of 1 belongs to it.
    for (CRecord& r : records)
        if (!patched && r.m_sLabel == "Vector.Length" && r.m_uValue == 1)
        {
            r.m_uValue = 1000001;
            patched = true;
        }
    // If no record matched, the data would load normally and the limit would go untested.
    ASSERT_TRUE(patched);
    qCGpnFilter read;
    CRecordingLoader loader(records);
    EXPECT_FALSE(loader.SerializeRoot(&read, "Root"));
}
