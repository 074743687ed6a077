#include "entity/GpnIdPicker.h"

#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class CTestLayers : public qIGpnLayerNames
{
public:
    const qCTString<qChar>* FindLayerName(i32 layerId) const override { return layerId == 7 ? &m_sName : nullptr; }
    qCTString<qChar> m_sName{"Flyers"_qs};
};

std::string Label(const qISerializable& object)
{
    qCTString<qChar> out;
    object.GetClassLabel(out);
    return std::string(out.CStr(), out.GetLength());
}
} // namespace

TEST(GpnIdPickerTest, LabelNamesThePickedLayer)
{
    EnsureMetaStarted();
    CTestLayers layers;
    qCGpnIdPicker picker;
    picker.m_iLayerId = 7;
    EXPECT_EQ(Label(picker), "Gpn Picker");
    picker.m_pLayers = &layers;
    EXPECT_EQ(Label(picker), "Flyers");
    picker.m_iLayerId = 8;
    EXPECT_EQ(Label(picker), "(None)");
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
    while (!old.empty() && !(old.back().m_cKind == 'I' && old.back().m_iValue == 22))
        old.pop_back();
    qCGpnFilter readOld;
    CRecordingLoader oldLoader(old);
    oldLoader.m_FileVersions[qCGpnFilter::kTypeId] = {1, 0};
    ASSERT_TRUE(oldLoader.SerializeRoot(&readOld, "Root"));
    EXPECT_EQ(readOld.m_viSecondIds.GetCount(), 2u);
    EXPECT_TRUE(readOld.m_voCustomFlags.IsEmpty());
}
