// Reflection probe settings: what they store, and the first version's two dropped values.
#include "entity/graphics/EntityCpntReflectionProbe.h"

#include "entity/EntityTestSupport.h"
#include "game_framework/GameScene.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/pipeline/RenderPipeline.h"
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

// Captures stay below the capture folder and within a sane size: names are single components, the
// resolution is clamped and reported.
TEST_F(ReflectionProbe, CaptureNamesAndResolutionAreChecked)
{
    struct SSize
    {
        u32 m_uIn, m_uOut;
        bool m_bReported;
    };
    for (const SSize& c : {SSize{0, 8, true}, SSize{7, 8, true}, SSize{8, 8, false}, SSize{512, 512, false},
                           SSize{4096, 4096, false}, SSize{4097, 4096, true}, SSize{0xFFFFFFFFu, 4096, true}})
    {
        CLogCapture log;
        EXPECT_EQ(qCEntityCpntReflectionProbe::ClampResolution(c.m_uIn, "Probe"), c.m_uOut) << c.m_uIn;
        EXPECT_EQ(log.Contains("resolution"), c.m_bReported) << c.m_uIn;
    }
    for (const char* good : {"Hall", "hall_01.png", "a b"})
        EXPECT_TRUE(qCEntityCpntReflectionProbe::IsSingleName(qCTStringRef<qChar>(good))) << good;
    for (const char* bad : {"", ".", "..", "..\\x", "a/b", "C:x", "\\\\server\\share", "a\\"})
        EXPECT_FALSE(qCEntityCpntReflectionProbe::IsSingleName(qCTStringRef<qChar>(bad))) << bad;

    // A probe whose name leaves the capture folder captures nothing and says why.
    qCGameScene scene;
    CTestEntityHost host;
    qCEntityCpntReflectionProbeSettings settings;
    settings.m_oName.SetNameString(qCTString<qChar>("Probe"));
    settings.m_sOutputFolder = qCTString<qChar>("..");
    settings.m_sOutputName = qCTString<qChar>("escape");
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    qCEntity entity(&scene);
    entity.SetSceneHost(&host);
    entity.Build(list);
    auto* probe = static_cast<qCEntityCpntReflectionProbe*>(entity.FindCpntBySettings(&settings));
    ASSERT_NE(probe, nullptr);
    qCRenderPipeline pipeline;
    CLogCapture log;
    EXPECT_FALSE(probe->Capture(pipeline));
    EXPECT_TRUE(log.Contains({"Probe", "single names"}, qSLogLevel::Error)) << log.Text();
}
} // namespace
