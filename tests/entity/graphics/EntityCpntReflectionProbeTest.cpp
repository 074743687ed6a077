// Reflection probe settings: what they store, and the first version's two dropped values.
#include "entity/graphics/EntityCpntReflectionProbe.h"

#include "entity/EntityTestSupport.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "kernel/files/UserFolders.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/Camera.h"
#include "render/Image.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

// The capture's pipeline: each face read back at the view's size, the calls it gets recorded.
class CProbeCapturePipeline : public qCRenderPipeline
{
    Q_META_CLASS(CProbeCapturePipeline, 0x7E57A121u)

public:
    // Static because the capture creates and closes the pipeline itself, so the test never holds
    // an instance to ask. The calls add up across captures and must be cleared before one is
    // checked.
    static inline std::vector<std::string> s_vCalls;
    // Overwritten by each face, so after a capture they hold the size of the last one.
    static inline u32 s_uFaceWidth = 0, s_uFaceHeight = 0;
    void Setup(qCRenderView* view) override
    {
        s_vCalls.push_back("Setup");
        qCRenderPipeline::Setup(view);
    }
    // Unlike Setup, SetScene and Shutdown, these two only record and do not call the base class,
    // so its work on global parameters is left out here.
    void CreateGlobalParams() override { s_vCalls.push_back("CreateGlobalParams"); }
    void ReleaseGlobalParams() override { s_vCalls.push_back("ReleaseGlobalParams"); }
    void SetScene(u64 scene, qCSceneGraph* graph) override
    {
        // Setting a scene and clearing it are recorded under different names, which lets the test
        // check that the scene is let go before shutdown.
        s_vCalls.push_back(graph ? "SetScene" : "SetScene null");
        qCRenderPipeline::SetScene(scene, graph);
    }
    void Shutdown() override
    {
        s_vCalls.push_back("Shutdown");
        qCRenderPipeline::Shutdown();
    }
    // Draws nothing: it gives the image the size of the view's viewport and reports success so the
    // capture carries on. With a viewport of 512 x 512, the face comes out at 512 x 512, which
    // proves that the resolution reached the view.
    bool RenderPanoramaFace(qCCamera&, u32, qCImage& out) override
    {
        s_uFaceWidth = GetView()->m_oViewport.m_uWidth;
        s_uFaceHeight = GetView()->m_oViewport.m_uHeight;
        SetSize(out, s_uFaceWidth, s_uFaceHeight);
        return true;
    }
};
// Registration gives the class the meta class that CProbeGame returns as its pipeline class.
Q_META_CLASS_REGISTER(CProbeCapturePipeline, qCRenderPipeline, MetaClassOption_NoCopy, nullptr)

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
    // Not the default of 512, so a lost value would show. The loop below also uses 256 to find the
    // resolution's record.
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
            // One record becomes two: 256 turns into 1024 and a copy holding 7 goes in front, so
            // the old data reads 7, 1024 where the new layout has a single 256.
            records[i].m_uValue = 1024;
            CRecord extra = records[i];
            extra.m_uValue = 7;
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(i), extra);
            // The insertion has shifted the records behind i, and one replacement is all the old
            // layout needs.
            break;
        }
    qCEntityCpntReflectionProbeSettings old;
    CRecordingLoader oldLoader(records);
    // Without this the data would count as the current version, and 7 would be taken for the
    // resolution.
    oldLoader.m_FileVersions[qCEntityCpntReflectionProbeSettings::kTypeId] = {1, 0};
    ASSERT_TRUE(oldLoader.SerializeRoot(&old, "Root"));
    // 512 is the default, so neither 7 nor 1024 was taken over. The far value of 80 still arrives,
    // so dropping two values did not put the other fields out of step.
    EXPECT_EQ(old.m_uResolution, 512u);
    EXPECT_EQ(old.m_fFar, 80.0f);

    const qIMetaClass* meta = qCEntityCpntReflectionProbeSettings::GetStaticMetaClass();
    EXPECT_EQ(meta->GetVersion().m_u16Minor, 1u);
    EXPECT_EQ(written.GetCpntMetaClass(), qCEntityCpntReflectionProbe::GetStaticMetaClass());
    // Settings offer no copy; the component, a plain data holder, does.
    EXPECT_FALSE(static_cast<const qCMetaClass*>(meta)->CanCopy());
    EXPECT_TRUE(static_cast<const qCMetaClass*>(qCEntityCpntReflectionProbe::GetStaticMetaClass())->CanCopy());
}

// Captures stay below the capture folder and within a sane size: names are single components, the
// resolution is clamped and reported.
TEST_F(ReflectionProbe, CaptureNamesAndResolutionAreChecked)
{
    // An input, its clamped result and whether a message is logged. The limits 8 and 4096 are
    // themselves allowed and pass silently; 7 becomes 8 and 4097 becomes 4096, both with a
    // message.
    struct SSize
    {
        u32 m_uIn, m_uOut;
        bool m_bReported;
    };
    for (const SSize& c : {SSize{0, 8, true}, SSize{7, 8, true}, SSize{8, 8, false}, SSize{512, 512, false},
                           SSize{4096, 4096, false}, SSize{4097, 4096, true}, SSize{0xFFFFFFFFu, 4096, true}})
    {
        // A new capture for each row, so a message from an earlier row cannot count for this one.
        CLogCapture log;
        EXPECT_EQ(qCEntityCpntReflectionProbe::ClampResolution(c.m_uIn, "Probe"), c.m_uOut) << c.m_uIn;
        EXPECT_EQ(log.Contains("resolution"), c.m_bReported) << c.m_uIn;
    }
    for (const char* good : {"Hall", "hall_01.png", "a b"})
        EXPECT_TRUE(qCEntityCpntReflectionProbe::IsSingleName(qCTStringRef<qChar>(good))) << good;
    // Refused are the empty name, the two dot entries, either kind of slash wherever it stands,
    // and a colon. Dots inside a name, as in hall_01.png, are fine.
    for (const char* bad : {"", ".", "..", "..\\x", "a/b", "C:x", "\\\\server\\share", "a\\"})
        EXPECT_FALSE(qCEntityCpntReflectionProbe::IsSingleName(qCTStringRef<qChar>(bad))) << bad;

    // A probe whose name leaves the capture folder captures nothing and says why.
    qCGameScene scene;
    CTestEntityHost host;
    qCEntityCpntReflectionProbeSettings settings;
    settings.m_oName.SetNameString(qCTString<qChar>("Probe"));
    // Only the folder is bad here; "escape" alone would pass. The folder is therefore checked as
    // well as the name.
    settings.m_sOutputFolder = qCTString<qChar>("..");
    settings.m_sOutputName = qCTString<qChar>("escape");
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    qCEntity entity(&scene);
    entity.SetSceneHost(&host);
    entity.Build(list);
    auto* probe = static_cast<qCEntityCpntReflectionProbe*>(entity.FindCpntBySettings(&settings));
    ASSERT_NE(probe, nullptr);
    // Started after the entity is built, so the message has to come from Capture itself. It must
    // be an error that names the probe and gives the reason.
    CLogCapture log;
    EXPECT_FALSE(probe->Capture());
    EXPECT_TRUE(log.Contains({"Probe", "single names"}, qSLogLevel::Error)) << log.Text();
}

// A render module whose views are real, and a game whose pipelines are the recording ones.
class CViewRenderModule : public qCRecordingRenderModule
{
public:
    // Makes a real view on the capture's target, since the pipeline above reads its viewport. The
    // view lives until it is handed to DestroyRenderView, which deletes it.
    qCRenderView* CreateRenderView(const qCTResourcePtr<qCRenderTarget>& target) override
    {
        m_vCalls.push_back("CreateRenderView");
        auto* view = new qCRenderView;
        view->Init(target);
        return view;
    }
    void DestroyRenderView(qCRenderView* view) override
    {
        m_vCalls.push_back("DestroyRenderView");
        delete view;
    }
};

class CProbeGame : public qIGame
{
public:
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
    qIMetaClass* GetRenderPipelineClass() const override { return CProbeCapturePipeline::GetStaticMetaClass(); }
};

// The provider is a plain function and cannot carry state, so the folder is passed through this
// global. It has to be set before a capture asks for it.
std::string g_sProbeUserData;
void ProbeUserDataFolder(qCTString<qChar>& out)
{
    out = qCTStringRef<qChar>(g_sProbeUserData.c_str());
}

// Folder "Probes", name "Hall", resolution 512: the scene is drawn through a view of its own at
// 512 x 512, with a pipeline made for it in the secondary-view mode and closed afterwards.
TEST_F(ReflectionProbe, CaptureDrawsThroughAViewOfItsOwnAtTheResolution)
{
    // The process id keeps test runs at the same time apart. Whatever an earlier run left there is
    // removed first, so a file found later was written by this capture.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("q_probe_capture_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    // The path has no slash at its end, so one is added to make it a folder prefix.
    g_sProbeUserData = root.string() + "/";
    // The provider is shared by the whole process, so the previous one is kept and put back at the
    // end.
    const qTUserDataFolderProvider previous = GetUserDataFolderProvider();
    SetUserDataFolderProvider(&ProbeUserDataFolder);
    CProbeCapturePipeline::s_vCalls.clear();
    {
        // The module is declared first and so outlives the game, scene and entity. The block ends
        // before the provider is restored and the folder deleted.
        CViewRenderModule module;
        CProbeGame game;
        qCGameScene scene;
        CTestEntityHost host;
        qCEntityCpntReflectionProbeSettings settings;
        settings.m_oName.SetNameString(qCTString<qChar>("Probe"));
        settings.m_sOutputFolder = qCTString<qChar>("Probes");
        settings.m_sOutputName = qCTString<qChar>("Hall");
        settings.m_uResolution = 512;
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        qCEntity entity(&scene);
        entity.SetSceneHost(&host);
        entity.Build(list);
        auto* probe = static_cast<qCEntityCpntReflectionProbe*>(entity.FindCpntBySettings(&settings));
        ASSERT_NE(probe, nullptr);
        CLogCapture log;
        EXPECT_TRUE(probe->Capture()) << log.Text();
        EXPECT_EQ(CProbeCapturePipeline::s_uFaceWidth, 512u);
        EXPECT_EQ(CProbeCapturePipeline::s_uFaceHeight, 512u);
        // The path is made of the user folder, "Captures", the probe's folder and its name with a
        // suffix. Only the file's existence is checked, not its pixels.
        EXPECT_TRUE(std::filesystem::exists(root / "Captures" / "Probes" / "Hall_ALB.png"));
        // Closing mirrors opening: the scene is cleared first, then the global parameters are
        // released, and the shutdown comes last.
        const std::vector<std::string> calls{"Setup",         "CreateGlobalParams",  "SetScene",
                                             "SetScene null", "ReleaseGlobalParams", "Shutdown"};
        EXPECT_EQ(CProbeCapturePipeline::s_vCalls, calls);
        // One view serves the whole capture and is given back exactly once.
        EXPECT_EQ(std::count(module.m_vCalls.begin(), module.m_vCalls.end(), "CreateRenderView"), 1);
        EXPECT_EQ(std::count(module.m_vCalls.begin(), module.m_vCalls.end(), "DestroyRenderView"), 1);
        // Resources are released while the module still exists: first the defaults, then what the
        // libraries no longer use. The release limit is raised to the largest value before the one
        // ReleaseGpuObjects call.
        module.ReleaseDefaultResources();
        GetRenderTargetLibrary().DeleteUnusedResources();
        GetTextureLibrary().DeleteUnusedResources();
        module.SetReleaseLimit(~0ull);
        module.ReleaseGpuObjects();
    }
    SetUserDataFolderProvider(previous);
    std::filesystem::remove_all(root);
}
} // namespace

