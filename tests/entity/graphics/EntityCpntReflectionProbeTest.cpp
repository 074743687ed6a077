// Reflection probe settings: what they store, and the first version's two dropped values.
#include "entity/graphics/EntityCpntReflectionProbe.h"

#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ReflectionProbe : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(ReflectionProbe, SettingsReadBackAndTheFirstVersionKeepsTheDefaultResolution)
{
    qCEntityCpntReflectionProbeSettings written;
    written.m_sOutputFolder = qCTString<qChar>("Probes");
    written.m_sOutputName = qCTString<qChar>("Hall");
    written.m_uResolution = 256;
    written.m_fNear = 0.5f;
    written.m_fFar = 80.0f;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&written, "Root"));
    qCEntityCpntReflectionProbeSettings read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_sOutputFolder, written.m_sOutputFolder);
    EXPECT_EQ(read.m_sOutputName, written.m_sOutputName);
    EXPECT_EQ(read.m_uResolution, 256u);
    EXPECT_EQ(read.m_fNear, 0.5f);
    EXPECT_EQ(read.m_fFar, 80.0f);

    // Version 1.0: two old values stand where the resolution is now; they are dropped.
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].m_cKind == 'U' && records[i].m_uValue == 256)
        {
            records[i].m_uValue = 1024;
            CRecord extra = records[i];
            extra.m_uValue = 7;
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(i), extra);
            break;
        }
    qCEntityCpntReflectionProbeSettings old;
    CRecordingLoader oldLoader(records);
    oldLoader.m_FileVersions[qCEntityCpntReflectionProbeSettings::kTypeId] = {1, 0};
    ASSERT_TRUE(oldLoader.SerializeRoot(&old, "Root"));
    EXPECT_EQ(old.m_uResolution, 512u);
    EXPECT_EQ(old.m_fFar, 80.0f);

    const qIMetaClass* meta = qCEntityCpntReflectionProbeSettings::GetStaticMetaClass();
    EXPECT_EQ(meta->GetVersion().m_u16Minor, 1u);
    EXPECT_EQ(written.GetCpntMetaClass(), qCEntityCpntReflectionProbe::GetStaticMetaClass());
}
} // namespace
