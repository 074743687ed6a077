#include "world/AnimatedMeshControllerCineBloc.h"

#include "app/Scheduler.h"
#include "app/SettingsTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/PosRotGo.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
qSTime MeshAt(f32 local)
{
    qSTime time;
    time.m_fTotal = local;
    return time;
}

// A mesh at (1, 0, 0) and a start object at (0, 0, 9) in a level, and two controller blocs.
class AnimatedMeshControllerTest : public ::testing::Test
{
protected:
    AnimatedMeshControllerTest()
    {
        EnsureMetaStarted();
        m_pMesh = new qCAnimatedMeshGo;
        m_pMesh->SetName("Mesh"_qs);
        m_pMesh->SetPosition(qCVec3(1, 0, 0));
        m_oLevel.AddGameObject(m_pMesh);
        auto* start = new qCPosRotGo;
        start->SetName("Start"_qs);
        start->SetPosition(qCVec3(0, 0, 9));
        m_oLevel.AddGameObject(start);
        m_oScene.AddLevel(&m_oLevel, true);
        m_oCinematic.m_pScene = &m_oScene;
        m_oCinematic.m_pLevel = &m_oLevel;
        for (auto*& bloc : m_apBlocs)
        {
            bloc = new qCAnimatedMeshGoControllerCineBloc;
            bloc->m_pTarget.SetPath("level:Mesh"_qs);
            bloc->m_pStartTransform.SetPath("level:Start"_qs);
            bloc->m_oAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
            m_oCinematic.AddBloc(bloc);
        }
    }
    ~AnimatedMeshControllerTest() override
    {
        m_oCinematic.Deactivate();
        m_oCinematic.ClearBlocs();
        m_oScene.RemoveLevel(&m_oLevel);
    }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qCCinematic m_oCinematic;
    qCAnimatedMeshGo* m_pMesh = nullptr;
    qCAnimatedMeshGoControllerCineBloc* m_apBlocs[2] = {};
};

TEST_F(AnimatedMeshControllerTest, ItTakesTheMeshPlacesItAndPutsItBack)
{
    qCAnimatedMeshGoControllerCineBloc& bloc = *m_apBlocs[0];
    qCTString<qChar> label;
    bloc.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "level:Mesh : Walk.anim.ot");
    bloc.OnStart(MeshAt(0.0f));
    EXPECT_EQ(bloc.GetControlledMesh(), m_pMesh);
    EXPECT_EQ(m_pMesh->GetListener(), &bloc);
    EXPECT_EQ(m_pMesh->GetWorldPosition(), qCVec3(0, 0, 9)) << "placed on the start object";
    bloc.OnUpdate(MeshAt(0.5f));
    bloc.OnStop(MeshAt(1.0f));
    EXPECT_EQ(m_pMesh->GetListener(), nullptr);
    EXPECT_EQ(m_pMesh->GetWorldPosition(), qCVec3(1, 0, 0)) << "restored";
    EXPECT_EQ(bloc.m_pTarget.GetTarget(), nullptr);

    // Without a start object: neither moved nor restored.
    bloc.m_pStartTransform.SetPath(""_qs);
    bloc.OnStart(MeshAt(0.0f));
    m_pMesh->SetWorldPosition(qCVec3(2, 0, 0));
    bloc.OnStop(MeshAt(1.0f));
    EXPECT_EQ(m_pMesh->GetWorldPosition(), qCVec3(2, 0, 0));

    // A placeholder animation of the default archive, or none: nothing at start.
    for (const char* folder : {">DEFARCHIVE", ""})
    {
        bloc.m_oAnimation.Set(qCTStringRef<>(folder), qCTStringRef<>(*folder ? "Walk.anim.ot" : ""));
        bloc.OnStart(MeshAt(0.0f));
        EXPECT_EQ(bloc.GetControlledMesh(), nullptr) << folder;
        bloc.OnStop(MeshAt(1.0f));
    }
}

TEST_F(AnimatedMeshControllerTest, OfTwoOverlappingBlocsTheLaterStartWins)
{
    m_apBlocs[0]->OnStart(MeshAt(0.0f));
    m_apBlocs[1]->OnStart(MeshAt(0.0f));
    EXPECT_EQ(m_pMesh->GetListener(), m_apBlocs[1]);
    m_apBlocs[0]->OnStop(MeshAt(1.0f));
    EXPECT_EQ(m_pMesh->GetListener(), m_apBlocs[1]) << "the earlier bloc leaves the later one's link";
    m_apBlocs[1]->OnStop(MeshAt(1.0f));
    EXPECT_EQ(m_pMesh->GetListener(), nullptr);
}

TEST(AnimatedMeshControllerStoredTest, EveryStoredVersionReadsItsFields)
{
    EnsureMetaStarted();
    qCAnimatedMeshGoControllerCineBloc bloc;
    bloc.m_fStartTime = 2.0f;
    bloc.m_bApplyStartRotation = true;
    bloc.m_bRestoreTransform = false;
    bloc.m_pStartTransform.SetPath("level:Start"_qs);
    const std::string saved = SaveToText(bloc);
    const std::string version = "qCAnimatedMeshGoControllerCineBloc[27086058](1.4)";
    ASSERT_NE(saved.find(version), std::string::npos) << saved;
    const std::string tail = "f|m_fStartTime=2\ni|(null)=2\ns|Path=level:Start\nb|m_bApplyStartRotation=1\n"
                             "b|m_bRestoreTransform=0\n";
    ASSERT_NE(saved.find(tail), std::string::npos) << saved;
    const char* tails[] = {"", "f|m_fStartTime=2\n", "f|m_fStartTime=2\ni|(null)=2\ns|Path=level:Start\n",
                           "f|m_fStartTime=2\ni|(null)=2\ns|Path=level:Start\nb|m_bApplyStartRotation=1\n",
                           tail.c_str()};
    for (u32 minor = 0; minor <= 4; ++minor)
    {
        SCOPED_TRACE(minor);
        std::string text = saved;
        ASSERT_TRUE(ReplaceOnce(text, version,
                                "qCAnimatedMeshGoControllerCineBloc[27086058](1." + std::to_string(minor) + ")"));
        ASSERT_TRUE(ReplaceOnce(text, tail, tails[minor]));
        qCAnimatedMeshGoControllerCineBloc back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.m_fStartTime, minor >= 1 ? 2.0f : 0.0f);
        EXPECT_EQ(back.m_pStartTransform.GetPath().IsEmpty(), minor < 2);
        EXPECT_EQ(back.m_bApplyStartRotation, minor >= 3);
        EXPECT_EQ(back.m_bRestoreTransform, minor < 4);
        if (minor == 4)
        {
            EXPECT_EQ(SaveToText(back), saved);
        }
    }
}
} // namespace
