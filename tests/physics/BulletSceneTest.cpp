#include "physics/BulletPhysicModule.h"
#include "physics/BulletSceneContext.h"
#include "physics/BulletSettings.h"
#include "physics/CollisionMesh.h"

#include "app/SettingsTestSupport.h"
#include "game_framework/GameScene.h"
#include "game_framework/GoDebugDrawParams.h"
#include "kernel/files/File.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaTestSupport.h"
#include "physics/BulletWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

// The library's default flags as they are before any settings section is applied (the engine
// library's statics are initialised before this program's).
const u32 gCollisionMeshFlagsAtStart = GetCollisionMeshDefaultFlags();

namespace
{
class BulletSceneTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(BulletSceneTest, SettingsRoundTripAndOlderVersionsKeepDefaults)
{
    qCBulletApplicationSettingsSection section;
    section.m_bStretchTimeStep = true;
    section.m_iMaxSubSteps = 4;
    section.m_fFixedTimeStep = 0.02f;
    section.m_bKeepCollisionMeshSources = false;
    section.m_abShareByShapeType[31] = false;
    const std::string text = SaveToText(section);
    qCBulletApplicationSettingsSection back;
    ASSERT_TRUE(LoadFromText(text, back));
    EXPECT_EQ(SaveToText(back), text) << "byte-identical round trip";
    EXPECT_EQ(back.m_iMaxSubSteps, 4);
    EXPECT_FALSE(back.m_abShareByShapeType[31]);

    // A version-1 file ends after the two version-1 flags; thirty flags leave the rest false.
    std::string old = text;
    ASSERT_TRUE(SetRecordedVersion(old, "qCBulletApplicationSettingsSection", "1.1"));
    const size_t end = old.rfind("}");
    size_t cut = end;
    for (int i = 0; i < 4; ++i)
        cut = old.rfind("\n", cut - 1);
    old.erase(cut + 1, end - cut - 1);
    ASSERT_TRUE(ReplaceOnce(old, "Array.Length=36", "Array.Length=30"));
    for (int i = 30; i < 36; ++i)
    {
        // The entry's line and the two comment lines after it.
        const size_t at = old.find("b|Array[" + std::to_string(i) + "]");
        ASSERT_NE(at, std::string::npos) << old;
        size_t stop = at;
        for (int line = 0; line < 3; ++line)
            stop = old.find("\n", stop) + 1;
        old.erase(at, stop - at);
    }
    qCBulletApplicationSettingsSection v1;
    ASSERT_TRUE(LoadFromText(old, v1)) << old;
    EXPECT_FALSE(v1.m_bStretchTimeStep);
    EXPECT_EQ(v1.m_iMaxSubSteps, 0);
    EXPECT_FLOAT_EQ(v1.m_fFixedTimeStep, 1.0f / 60.0f);
    EXPECT_TRUE(v1.m_bKeepCollisionMeshSources);
    EXPECT_TRUE(v1.m_abShareByShapeType[29]);
    EXPECT_FALSE(v1.m_abShareByShapeType[30]);
    EXPECT_FALSE(v1.m_abShareByShapeType[35]);
    EXPECT_STREQ(qCBulletApplicationSettingsSection::GetShapeTypeName(27), "EMPTY");
}

TEST_F(BulletSceneTest, WorldsReadTheSectionAndRefuseABadFixedStep)
{
    ASSERT_EQ(qGlApplicationSettings.FindSection<qCBulletApplicationSettingsSection>(), nullptr);
    qGlApplicationSettings.AddDefaultSection(qCBulletApplicationSettingsSection::kTypeId, "Bullet");
    auto* section = qGlApplicationSettings.FindSection<qCBulletApplicationSettingsSection>();
    ASSERT_NE(section, nullptr);
    section->m_iMaxSubSteps = 3;
    section->m_bStretchTimeStep = true;
    section->m_fFixedTimeStep = 0.0f;
    {
        CLogCapture log;
        qCBulletWorld world;
        EXPECT_EQ(world.GetMaxSubSteps(), 3);
        EXPECT_TRUE(world.GetStretchTimeStep());
        EXPECT_FLOAT_EQ(world.GetFixedTimeStep(), 1.0f / 60.0f) << "a zero step is refused";
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    qGlApplicationSettings.DeleteAllSections();
}

// The box's position after each simulation step a run of frames reached, by step number.
using StepPath = std::map<u32, qCVec3>;

// A spun box dropped on a floor, stepped frame after frame of the given lengths (in turn) for
// seconds.
StepPath DropBox(const std::vector<f32>& frames, f32 seconds)
{
    qCBulletWorld world;
    qSPhysicPlacement below;
    below.m_mTransform.m_af[3][1] = -0.5f;
    qIStaticBox* floor = world.CreateStaticBox(kPhysicFilterAll, {5, 0.5f, 5}, below);
    floor->SetActive(true);
    qIDynamicBox* box = world.CreateDynamicBox(kPhysicFilterAll, 1.0f, {0.3f, 0.3f, 0.3f});
    box->SetPosition({0, 3, 0});
    box->SetActive(true);
    box->ApplyImpulse({0.8f, 0, 0.3f}, {0, 0.3f, 0.2f});
    StepPath path;
    f32 total = 0.0f;
    for (size_t i = 0; total < seconds; ++i)
    {
        const f32 dt = frames[i % frames.size()];
        world.Step(&dt);
        total += dt;
        path[world.GetSimulationStepCount()] = box->GetPosition();
    }
    world.DestroyDynamicBox(box);
    world.DestroyStaticBox(floor);
    return path;
}

// The sample data's "Bullet" section makes the worlds advance in fixed steps: at 30, at 2,000 and at
// uneven frames per second (up to the engine's clamp of 0.1 s) a body goes through the same states,
// so the sample levels log the same events at any frame rate.
TEST_F(BulletSceneTest, TheSampleSettingsStepWorldsAlikeAtAnyFrameRate)
{
    qCTString<qChar> file;
    AppendExecutableFolder(file);
    file.Append("..\\..\\..\\data\\TiklinsResources\\ApplicationSettings.ot"_qs);
    NormalisePath(file, true);
    struct SDropSections
    {
        ~SDropSections() { qGlApplicationSettings.DeleteAllSections(); }
    } dropSections;
    ASSERT_TRUE(qGlApplicationSettings.LoadFrom(file)) << file.CStr();
    const auto* section = qGlApplicationSettings.FindSection<qCBulletApplicationSettingsSection>();
    ASSERT_NE(section, nullptr) << "the sample settings hold no Bullet section";
    EXPECT_FLOAT_EQ(section->m_fFixedTimeStep, 1.0f / 60.0f);
    // A frame of at most 0.1 s never needs more sub-steps than the limit: no simulated time is lost.
    EXPECT_GE(f32(section->m_iMaxSubSteps) * section->m_fFixedTimeStep, 0.1f + section->m_fFixedTimeStep);

    // Every step, a little longer than the runs it is compared with.
    const StepPath every = DropBox({1.0f / 2000.0f}, 3.2f);
    const std::vector<std::vector<f32>> rates = {{1.0f / 30.0f}, {0.1f}, {0.004f, 0.1f, 0.023f, 0.0005f, 0.061f, 0.017f}};
    for (const std::vector<f32>& frames : rates)
    {
        const StepPath path = DropBox(frames, 3.0f);
        ASSERT_GE(path.rbegin()->first, 180u) << "three seconds of steps";
        for (const auto& [step, position] : path)
        {
            const auto same = every.find(step);
            ASSERT_NE(same, every.end()) << "step " << step;
            EXPECT_EQ(position.m_fX, same->second.m_fX) << "step " << step << ", frames of " << frames[0] << " s";
            EXPECT_EQ(position.m_fY, same->second.m_fY) << "step " << step;
            EXPECT_EQ(position.m_fZ, same->second.m_fZ) << "step " << step;
        }
    }
    EXPECT_NEAR(every.rbegin()->second.m_fY, 0.3f, 0.02f) << "the box came to rest on the floor";
    qGlApplicationSettings.DeleteAllSections();

    // Without sub-steps each frame is one step of its own length: the box ends elsewhere.
    const StepPath variable = DropBox({1.0f / 30.0f}, 3.2f);
    EXPECT_NE(variable.rbegin()->second.m_fX, every.rbegin()->second.m_fX);
}

TEST_F(BulletSceneTest, ScenesHaveIndependentWorldsAndLeftoversAreDestroyedWithAWarning)
{
    qCGameScene first, second;
    auto* a = first.CreateContext<qCBulletSceneContext>();
    auto* b = second.CreateContext<qCBulletSceneContext>();
    EXPECT_EQ(first.GetPhysicWorld(), a->GetWorld());
    EXPECT_NE(a->GetWorld(), b->GetWorld());

    qSPhysicPlacement placement;
    qIStaticBox* box = a->GetBulletWorld().CreateStaticBox(kPhysicFilterAll, {1, 1, 1}, placement);
    box->SetActive(true);
    box->SetUserData(nullptr, qCGameScene::GetStaticMetaClass());
    EXPECT_TRUE(a->GetWorld()->RayCastClosest(kPhysicFilterAll, {0, 5, 0}, {0, -5, 0}, nullptr, nullptr, nullptr));
    EXPECT_FALSE(b->GetWorld()->RayCastClosest(kPhysicFilterAll, {0, 5, 0}, {0, -5, 0}, nullptr, nullptr, nullptr));

    // The scene steps its world through the context.
    qSTime time;
    time.m_fElapsed = 0.1f;
    first.GetScaledSteps().Update(time);
    EXPECT_EQ(a->GetBulletWorld().GetSimulationStepCount(), 1u);
    EXPECT_EQ(b->GetBulletWorld().GetSimulationStepCount(), 0u);

    CLogCapture log;
    first.RemoveContext(a);
    delete a;
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].m_sText.find("Static box"), std::string::npos) << log.Lines()[0].m_sText;
    EXPECT_NE(log.Lines()[0].m_sText.find("qCGameScene"), std::string::npos);
}
// Records the line width each line is drawn with.
class CLineWidthRecorder : public qCImRenderer
{
public:
    std::vector<f32> m_vSizes;
    void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams& params) override { m_vSizes.push_back(params.m_fSize); }
};

TEST_F(BulletSceneTest, TheContextDrawsItsWorldWithTheDrawContextsParameters)
{
    qCGameScene scene;
    auto* context = scene.CreateContext<qCBulletSceneContext>();
    qSPhysicPlacement placement;
    qIStaticBox* box = context->GetBulletWorld().CreateStaticBox(kPhysicFilterAll, {1, 1, 1}, placement);
    box->SetActive(true);
    context->GetBulletWorld().SetDebugDrawEnabled(true);

    qSGoDebugDrawParams drawContext;
    drawContext.m_oDrawParams.m_fSize = 3.0f;
    CLineWidthRecorder recorder;
    context->DebugDraw(&recorder, drawContext);
    ASSERT_FALSE(recorder.m_vSizes.empty());
    for (f32 size : recorder.m_vSizes)
        EXPECT_FLOAT_EQ(size, 3.0f);
    context->GetBulletWorld().DestroyStaticBox(box);
}

TEST_F(BulletSceneTest, TheModuleIsCurrentAndMakesContextsOnTheirOwnWorlds)
{
    qIPhysicModule* module = qIPhysicModule::GetCurrent();
    ASSERT_EQ(module, &GetBulletPhysicModule());
    EXPECT_STREQ(module->GetName(), "Bullet physic module");
    qIPhysicSceneContext* context = module->CreateSceneContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetTypeId(), 0x015060FCu);
    // Never attached: its world still works.
    qIPhysicWorld* world = context->GetWorld();
    const f32 dt = 0.1f;
    world->Step(&dt);
    EXPECT_EQ(static_cast<qCBulletWorld*>(world)->GetSimulationStepCount(), 1u);
    module->DestroySceneContext(context);
    EXPECT_EQ(GetBulletPhysicModule().GetEmptyShape().getShapeType(), 27);

    // The section's default at start and the profiling release at shutdown.
    const std::pair<qInitHookCallback, u32> hooks[] = {{&CreateBulletSectionHook, 3200}, {&BulletProfilingHook, 3000}};
    for (const auto& [callback, priority] : hooks)
    {
        u32 found = 0;
        for (const qSInitHook* hook = GetInitHookList()->m_pFirst; hook && hook != InitHookEnd(); hook = hook->m_pNext)
            found += hook->m_pCallback == callback && hook->m_uPriority == priority;
        EXPECT_EQ(found, 1u) << priority;
    }

    qCBulletApplicationSettingsSection section;
    section.m_bConvexMeshesAsHulls = true;
    section.Apply();
    EXPECT_TRUE(GetBulletPhysicModule().m_bConvexMeshesAsHulls);
    section.m_bConvexMeshesAsHulls = false;
    section.Apply();

    // Collision meshes keep their sources only once the section asks for it.
    EXPECT_EQ(gCollisionMeshFlagsAtStart, u32(ResourceLoad_CreateApiObject));
    const u32 before = GetCollisionMeshDefaultFlags();
    section.m_bKeepCollisionMeshSources = false;
    section.Apply();
    EXPECT_EQ(GetCollisionMeshDefaultFlags() & CollisionMesh_KeepSources, 0u);
    section.m_bKeepCollisionMeshSources = true;
    section.Apply();
    EXPECT_EQ(GetCollisionMeshDefaultFlags(), u32(ResourceLoad_CreateApiObject) | u32(CollisionMesh_KeepSources));
    GetCollisionMeshDefaultFlags() = before;
}
} // namespace
