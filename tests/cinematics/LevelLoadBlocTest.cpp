/*
 * Checks a bloc that keeps a level loaded in a scene from its start to its stop. The tests call
 * OnStart and OnStop directly and look at the scene's level set to see the effect. Loads are
 * counted there, so a level stays until the last bloc or other user has given it back. The
 * cinematic has no scene until a test assigns one.
 */
#include "cinematics/LevelLoadBloc.h"

#include "game_framework/Cinematic.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/LevelTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class LevelLoadBloc : public LevelFolderTest
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        LevelFolderTest::SetUp();
        WriteLevel("Extra");
        Open();
        m_pScene = std::make_unique<qCGameScene>();
    }
    void TearDown() override
    {
        // The blocs go while the scene still exists, since one may hold a level of its level set;
        // the scene in turn goes before the folder fixture is torn down.
        m_oCinematic.ClearBlocs();
        m_pScene.reset();
        LevelFolderTest::TearDown();
    }
    qCSceneLevelSet& Manager() { return m_pScene->GetLevelSet(); }
    qCLevelLoadBloc* AddBloc(const char* level = "Extra")
    {
        auto* bloc = new qCLevelLoadBloc;
        bloc->m_rrStream.Set("Levels"_qs, qCTStringRef<>(level));
        m_oCinematic.AddBloc(bloc);
        return bloc;
    }
    // Whether the extra level is in the scene.
    bool Loaded()
    {
        // A record alone is not enough: its level must also belong to this scene.
        const qCLevelRecord* record = Manager().FindRecord(LevelPath("Extra"));
        return record && record->m_oLevel.GetScene() == m_pScene.get();
    }

    std::unique_ptr<qCGameScene> m_pScene;
    qCCinematic m_oCinematic;
};

TEST_F(LevelLoadBloc, TheLevelIsInTheSceneForTheSpanOnly)
{
    EXPECT_STREQ(qCLevelLoadBloc::GetStaticMetaClass()->GetLabel().CStr(), "Level Load Bloc");
    qCLevelLoadBloc* bloc = AddBloc();
    // The cinematic has no scene yet, so the start must load nothing and the stop must cope with
    // having nothing to unload.
    bloc->OnStart({});
    bloc->OnStop({});
    EXPECT_EQ(Manager().FindRecord(LevelPath("Extra")), nullptr) << "outside a scene nothing loads";

    m_oCinematic.m_pScene = m_pScene.get();
    bloc->OnStart({});
    EXPECT_TRUE(bloc->IsPlaying());
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(bloc->m_pLoadedLevel, Manager().FindRecord(LevelPath("Extra")));
    bloc->OnStop({});
    EXPECT_FALSE(bloc->IsPlaying());
    EXPECT_FALSE(Loaded());
}

TEST_F(LevelLoadBloc, UsesAreCountedAcrossBlocsAndOtherLoads)
{
    m_oCinematic.m_pScene = m_pScene.get();
    qCLevelLoadBloc* first = AddBloc();
    qCLevelLoadBloc* second = AddBloc();
    first->OnStart({});
    second->OnStart({});
    // Two starts make two uses; this stop leaves one, and the next brings the count to zero and
    // unloads the level.
    first->OnStop({});
    EXPECT_TRUE(Loaded()) << "the second bloc still holds it";
    second->OnStop({});
    EXPECT_FALSE(Loaded());

    // This direct load is a use of its own: the span raises the count from 1 to 2 and back to 1,
    // so the level remains.
    ASSERT_TRUE(Manager().LoadLevel(LevelPath("Extra"), nullptr, false));
    first->OnStart({});
    first->OnStop({});
    EXPECT_TRUE(Loaded()) << "loaded before the span, loaded after it";
}

TEST_F(LevelLoadBloc, AStreamThatCannotLoadIsNamedByTheLevelSetAlone)
{
    m_oCinematic.m_pScene = m_pScene.get();
    qCLevelLoadBloc* missing = AddBloc("Missing");
    CLogCapture log;
    missing->OnStart({});
    EXPECT_TRUE(log.Contains({"Missing"}, qSLogLevel::Error)) << log.Text();
    EXPECT_FALSE(log.Contains({"Level load bloc"})) << "the bloc itself ignores the failure\n" << log.Text();
    // The failed start took no use, so the stop has none to give back, and no record may be left
    // behind for the path.
    missing->OnStop({});
    EXPECT_FALSE(missing->IsPlaying());
    EXPECT_EQ(Manager().FindRecord(LevelPath("Missing")), nullptr);
    EXPECT_EQ(Manager().GetLoadedPaths().GetCount(), 0u);
}

TEST_F(LevelLoadBloc, TheStreamIsStoredAndCopiedButNotTheLogSwitch)
{
    qCLevelLoadBloc* bloc = AddBloc();
    bloc->SetDuration(3.0f);
    bloc->m_bLogEnable = true;
    // The log switch is left out of this lambda because it is not stored.
    ExpectByteIdenticalRoundTrips<qCLevelLoadBloc>([](qCLevelLoadBloc& b) {
        b.m_rrStream.Set("Levels"_qs, "Extra"_qs);
        b.SetDuration(3.0f);
    });
    qCCinematic copy;
    copy.CopyFrom(m_oCinematic);
    ASSERT_EQ(copy.m_vpBlocs.GetCount(), 1u);
    auto* duplicate = static_cast<qCLevelLoadBloc*>(copy.m_vpBlocs[0]);
    EXPECT_EQ(duplicate->GetDuration(), 3.0f);
    EXPECT_TRUE(duplicate->m_rrStream == bloc->m_rrStream);
    EXPECT_FALSE(duplicate->m_bLogEnable) << "not part of the stored form";
    // The copy constructor takes the members directly and so keeps the switch, unlike CopyFrom
    // above.
    const qCLevelLoadBloc constructed(*bloc);
    EXPECT_TRUE(constructed.m_bLogEnable);
    EXPECT_TRUE(constructed.m_rrStream == bloc->m_rrStream);
}
} // namespace
