/*
 * Drives the animation tester object in two ways: placed in a scene with sample resources, and
 * alone with an animation or mesh built in code. The scene tests share a fixture that opens the
 * resource database, creates a level and hands out a tester; Execute or Refresh then moves its
 * node's time and poses its bones, and a recorder keeps what DebugDraw draws. The dump tests
 * compare formatted text, and the export test swaps in a save dialog that answers from strings at
 * file scope. Scene tests skip when the sample skinned mesh is not there.
 */
#include "samples/AnimTesterGo.h"

#include "animation/AnimGraphic3dObject.h"
#include "effects/StoredVersionsTestSupport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/files/SaveFileDialog.h"
#include "maths/ImRecorderTestSupport.h"
#include "partitioning/BasicOctree.h"
#include "partitioning/NullPartitioner.h"
#include "render/scenegraph/SceneGraph.h"
#include "platform/EnvironmentTestSupport.h"
#include "render/GeometryTestSupport.h"
#include "render/MeshBuffer.h"
#include "render/Mesh.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
// The path the replaced save dialog returns; empty means the user cancelled.
std::string g_sAnswer;
// The path the tester last proposed to the dialog; it stays empty as long as the dialog was not
// asked.
std::string g_sProposed;

// Stands in for the save dialog. It notes the proposed path even when it then cancels, so a test
// can check the proposal without a file being written.
bool AnswerPath(const char*, const qCTVector<qSFileDialogFilter>&, qCTString<qChar>& inOutPath)
{
    // A string without data gives null, which must not be assigned to a std::string.
    g_sProposed = inOutPath.GetData() ? inOutPath.GetData() : "";
    if (g_sAnswer.empty())
        return false;
    inOutPath.Assign(qCTStringRef<qChar>(g_sAnswer.c_str()));
    return true;
}

// Reads in binary, so line ends compare as written. A file that does not exist gives an empty
// string, which the cancelled export relies on.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One track, two keys: the second moved 0.0125 along x and turned 12.5 degrees about z.
void MakeRootAnimation(qCAnimation& animation)
{
    qCAnimationTrack& track = animation.AddTrack("Root"_qs, false);
    qSBoneTransform key;
    key.m_v3Translation = {0.0f, 1.2f, 0.0f};
    // 57.29578 is degrees per radian, so this is -90 degrees about x. The key holds a quaternion,
    // and the dump has to work the angles out again.
    key.m_qRotation.SetFromEuler(qCVec3(-90.0f / 57.29578f, 0.0f, 0.0f));
    track.AddKey(0.0f, key);
    // The z of 0.00004 lies below half a step at four decimals, so the dump shows it as 0.
    key.m_v3Translation = {0.0125f, 1.2f, 0.00004f};
    key.m_qRotation.SetFromEuler(qCVec3(-90.0f / 57.29578f, 0.0f, 12.5f / 57.29578f));
    track.AddKey(0.0333333f, key);
    // The duration equals the time of the last key.
    animation.SetDuration(0.0333333f);
}

// Opens the sample resources and a scene with one empty level for each test, and takes them down
// in reverse: first the tester, then the resources it refers to, then the database.
class AnimTester : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        m_oScene.GetSceneGraph().InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_oScene.GetSceneGraph().InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
        m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel();
    }
    void TearDown() override
    {
        // The pointer is null when a test ended before adding a tester. The object is taken out of
        // the level before it is deleted, so the level keeps no pointer to freed memory.
        if (m_pTester)
        {
            m_pLevel->m_oLevel.RemoveGameObject(m_pTester);
            delete m_pTester;
        }
        UnloadAllResources();
        CloseResourceDatabase();
    }
    // Call it once per test, since TearDown removes and deletes just the tester stored last.
    qCAnimTesterGO* AddTester(bool frozen, f32 fixedTime)
    {
        m_pTester = new qCAnimTesterGO();
        // The mesh, animation and time are set before the object joins the level, so that joining
        // already finds them; the frozen tests read the node's time before any Execute.
        m_pTester->GetGeometry().m_oGeometry.Set("Meshes"_qs, "SkinnedCapsule.ogeo"_qs);
        m_pTester->m_rrAnim.Set("Animations"_qs, "Walk.anim.ot"_qs);
        m_pTester->m_bUseFixedTime = frozen;
        m_pTester->m_fFixedTime = fixedTime;
        m_pLevel->m_oLevel.AddGameObject(m_pTester);
        return m_pTester;
    }

    qCGameScene m_oScene;
    // Comes from the scene's level set, so the fixture does not delete it.
    qCLevelRecord* m_pLevel = nullptr;
    qCAnimTesterGO* m_pTester = nullptr;
};
} // namespace

TEST(AnimTesterObject, NewTesterDrawsNothingWithoutMeshAndOldFilesKeepDefaults)
{
    EnsureMetaStarted();
    qCAnimTesterGO tester;
    EXPECT_EQ(tester.GetGeometry().GetOwnerGo(), &tester);
    qCTString<qChar> label;
    tester.GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "Geometry");
    CImCallRecorder none;
    tester.DebugDraw(&none, qSGoDebugDrawParams());
    EXPECT_TRUE(none.m_vCalls.empty());

    // Four values are moved off their defaults. At version 3 just the play speed comes back as 2,
    // while the bone name, its angle and the box flag keep the reader's defaults; at version 7 the
    // name and the flag come back too.
    tester.m_sBone1.Assign("Spine"_qs);
    tester.m_fBone1Angle = 1.0f;
    tester.m_bDrawGrownPoseBox = true;
    tester.m_fPlaySpeed = 2.0f;
    qCAnimTesterGO older;
    ASSERT_TRUE(ReadBackAtVersion(tester, older, 3, 3));
    EXPECT_STREQ(older.m_sBone1.GetData(), "Bone1");
    EXPECT_EQ(older.m_fBone1Angle, 0.0f);
    EXPECT_STREQ(older.m_sBone2.GetData(), "Bone2");
    EXPECT_EQ(older.m_fPlaySpeed, 2.0f);
    EXPECT_FALSE(older.m_bDrawGrownPoseBox);
    qCAnimTesterGO current;
    ASSERT_TRUE(ReadBackAtVersion(tester, current, 7, 7));
    EXPECT_STREQ(current.m_sBone1.GetData(), "Spine");
    EXPECT_TRUE(current.m_bDrawGrownPoseBox);
}

TEST_F(AnimTester, FreezesAtTheClampedTimeAndTwistsANamedBone)
{
    qCAnimTesterGO* tester = AddTester(true, 100.0f);
    qCAnimGraphic3dObject* animated = tester->GetAnimatedObject();
    if (!animated)
        GTEST_SKIP() << "no sample skinned mesh";
    // The fixed time of 100 is past the end of the animation, so it is clamped to the duration.
    const f32 duration = tester->m_rrAnim.Get()->GetDuration();
    EXPECT_FLOAT_EQ(tester->GetAnimNode().m_fCurrentTime, duration);

    qSTime step;
    // Half a second would move the time of a running tester; a frozen one must not react to it.
    step.Advance(0.5f);
    tester->Execute(step);
    ASSERT_FALSE(tester->GetLocalPose().IsEmpty());
    EXPECT_FLOAT_EQ(tester->GetAnimNode().m_fCurrentTime, duration) << "frozen";
    // The addresses are compared: the drawn object uses the tester's own world pose, not a copy.
    EXPECT_EQ(&animated->GetCurrentWorldPose(), &tester->GetWorldPose());
    // Copied by value, because the next Execute poses the bones again. The time is frozen, so the
    // twist is the one difference between the two runs.
    const qCQuaternion before = tester->GetLocalPose().m_vTransforms[2].m_qRotation;

    // A quarter turn of the tip about its local z.
    tester->m_sBone1.Assign("Tip"_qs);
    tester->m_fBone1Angle = 1.5707964f;
    tester->Execute(step);
    EXPECT_EQ(tester->GetBone1Index(), 2);
    qCQuaternion expected;
    // A quarter turn about z has sine and cosine of 45 degrees, 0.70710677, as its z and w. It
    // stands on the left of the product, with the animated rotation on the right.
    expected.SetProduct(qCQuaternion(0.0f, 0.0f, 0.70710677f, 0.70710677f), before);
    const qCQuaternion& twisted = tester->GetLocalPose().m_vTransforms[2].m_qRotation;
    EXPECT_NEAR(twisted.m_fZ, expected.m_fZ, 1e-5f);
    EXPECT_NEAR(twisted.m_fW, expected.m_fW, 1e-5f);

    // Unknown names twist nothing; hiding disables the node at the next run.
    tester->m_sBone1.Assign("NoSuchBone"_qs);
    tester->Execute(step);
    // The index is looked up again at each run here: it was 2 for "Tip" and falls back to -1 for a
    // name the skeleton lacks.
    EXPECT_EQ(tester->GetBone1Index(), -1);
    tester->m_bShow = false;
    tester->Execute(step);
    EXPECT_FALSE(tester->GetGeometry().GetNode()->IsEnabled());

    // The new tester draws the rest pose twice and nothing else.
    CImCallRecorder drawn;
    qSGoDebugDrawParams view;
    // The depth test is turned off to mark the view's parameters, so the passes below can be told
    // apart by it.
    view.m_oDrawParams.m_bDepthTest = false;
    tester->DebugDraw(&drawn, view);
    EXPECT_GT(drawn.Count("Line"), 0u);
    EXPECT_EQ(drawn.Count("Box"), 0u);
    // The white pass keeps the view's parameters, the blue one the defaults.
    for (bool white : {true, false})
    {
        tester->m_bDrawSkeleton = white;
        tester->m_bDrawSkeletonDefault = !white;
        CImCallRecorder one;
        tester->DebugDraw(&one, view);
        ASSERT_FALSE(one.m_vCalls.empty());
        // Each pass alone makes half of the calls counted with both on, so neither leaves anything
        // out or adds to the other.
        EXPECT_EQ(one.m_vCalls.size() * 2, drawn.m_vCalls.size());
        for (const CImCallRecorder::SCall& call : one.m_vCalls)
            EXPECT_EQ(call.m_oParams.m_bDepthTest, !white) << call.m_sSlot;
        // Red separates the two colours: 1 in white, 0 in blue.
        EXPECT_EQ(one.m_vCalls.front().m_oParams.m_oColor.m_fR, white ? 1.0f : 0.0f);
    }

    // Game start to stop: a member of the scene's steps at priority 0.
    m_oScene.StartGame();
    EXPECT_TRUE(tester->IsInStep());
    m_oScene.StopGame();
    EXPECT_FALSE(tester->IsInStep());
}

TEST_F(AnimTester, FreezesAtZeroForNoFixedTime)
{
    // A negative fixed time freezes at the start, not at some time before it.
    qCAnimTesterGO* tester = AddTester(true, -1.0f);
    if (!tester->GetAnimatedObject())
        GTEST_SKIP() << "no sample skinned mesh";
    EXPECT_EQ(tester->GetAnimNode().m_fCurrentTime, 0.0f);
}

TEST_F(AnimTester, ARefreshStepsTheNodeByTheScenesFrameTime)
{
    qCAnimTesterGO* tester = AddTester(false, 0.0f);
    if (!tester->GetAnimatedObject())
        GTEST_SKIP() << "no sample skinned mesh";
    // Joining the level may already have set a time, so the step is measured from here.
    const f32 before = tester->GetAnimNode().m_fCurrentTime;
    qSTime frame;
    frame.Advance(0.01f);
    // Refresh takes no time of its own and uses the scene's, so the scene has to be updated first.
    m_oScene.Update(frame);
    tester->Refresh();
    EXPECT_NEAR(tester->GetAnimNode().m_fCurrentTime, before + 0.01f, 1e-5f);
}

TEST(AnimTesterDumps, AnimationTextMatchesTheKnownBytes)
{
    qCAnimation animation;
    MakeRootAnimation(animation);
    const qCTString<> text = FormatAnimationDump(animation);
    // One row per channel and one column per key, each value closed by a semicolon. The angles are
    // in degrees. The "-0" belongs to the expected bytes, as the y angle comes back from the
    // quaternion as a negative zero.
    EXPECT_STREQ(text.GetData(), "Root\n"
                                 "\tTIME;0;0.0333333;\n"
                                 "\ttX;0;0.0125;\n"
                                 "\ttY;1.2;1.2;\n"
                                 "\ttZ;0;0;\n"
                                 "\trX;-90;-90;\n"
                                 "\trY;0;-0;\n"
                                 "\trZ;0;12.5;\n"
                                 "\tsX;1;1;\n"
                                 "\tsY;1;1;\n"
                                 "\tsZ;1;1;\n");
    // Translations at 4 decimals: 0.00005 rounds up, 0.00004 down, -0.00004 to a negative zero.
    qCAnimation rounding;
    qSBoneTransform key;
    key.m_v3Translation = {0.00005f, 0.00004f, -0.00004f};
    rounding.AddTrack("T"_qs, false).AddKey(0.0f, key);
    // Just the three translation rows matter here, so they are searched for in the text.
    const std::string rounded = FormatAnimationDump(rounding).GetData();
    EXPECT_NE(rounded.find("\ttX;0.0001;\n\ttY;0;\n\ttZ;-0;\n"), std::string::npos) << rounded;
}

TEST(AnimTesterDumps, MeshTextNumbersPartsVerticesTrianglesAndBones)
{
    EnsureMetaStarted();
    RegisterLibraries();
    qCMeshPtr first = MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "a");
    qCMeshPtr second = MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(2, 2, 2), "b");
    // The name is added to the second part alone, so its bone line must be the last one of the
    // whole text.
    second->m_pMeshBuffer->m_oMeshSet.GetFirstMesh()->m_vNames.Append("Tip"_qs);
    qCTVector<qCMesh*> parts;
    parts.Append(first.Get());
    parts.Append(second.Get());
    const std::string text = FormatMeshDump(parts).GetData();
    const qSTriangleMesh& mesh = *first->m_pMeshBuffer->m_oMeshSet.GetFirstMesh();
    const qSVertex& v = mesh.m_vVertices[0];
    char line[256];
    // The line is built from the mesh's own first vertex with the same number format, so the test
    // does not depend on how the box orders its corners. The colour is written out as plain white.
    std::snprintf(line, sizeof(line), "VX[0] P=[%g|%g|%g] N=[%g|%g|%g] UV=[%g|%g] C=[1|1|1|1]\n",
                  v.m_v3Position.m_fX, v.m_v3Position.m_fY, v.m_v3Position.m_fZ, v.m_v3Normal.m_fX, v.m_v3Normal.m_fY,
                  v.m_v3Normal.m_fZ, v.m_v2TexCoord.m_fX, v.m_v2TexCoord.m_fY);
    // A reverse search limited to position 0 tests that the text starts with the header.
    EXPECT_EQ(text.rfind("############# MESH 0 #############\n", 0), 0u);
    EXPECT_NE(text.find(std::string("#\n") + line), std::string::npos) << text.substr(0, 200);
    // Vertex numbers start again at 0 in each part.
    EXPECT_NE(text.find("############# MESH 1 #############\nVX[0] "), std::string::npos);
    const qSTriangle& t = mesh.m_vTriangles[0];
    std::snprintf(line, sizeof(line), "TRI[0] A=%u B=%u C=%u\n", t.m_auIndex[0], t.m_auIndex[1], t.m_auIndex[2]);
    EXPECT_NE(text.find(line), std::string::npos);
    // "BONE[0] Tip\n" is 12 characters long.
    EXPECT_EQ(text.substr(text.size() - 12), "BONE[0] Tip\n");
}

TEST(AnimTesterDumps, ExportsThroughTheDialogAndStopsWhenCancelled)
{
    EnsureMetaStarted();
    ScopedEnv display("DISPLAY", ":99");
    // The presenter is shared by the whole process, so the old one is kept and put back at the
    // end.
    const qTSaveFileDialogPresenter previous = SetSaveFileDialogPresenter(&AnswerPath);
    qCAnimation animation;
    MakeRootAnimation(animation);
    // The animation was filled in code and not by a loader, so its loaded mark is set by hand.
    animation.m_uLoaded = 1;
    qCAnimTesterGO tester;
    tester.DumpAnimation(); // no animation: nothing asked
    EXPECT_TRUE(g_sProposed.empty());
    tester.m_rrAnim.Set("Animations"_qs, "Walk.anim"_qs);
    // Points the reference straight at the local animation, past the resource lookup. It is
    // cleared before the test ends, while the animation still exists.
    tester.m_rrAnim.GetPointer() = qCAnimationPtr(&animation);

    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/animdumpXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/Walk.anim.csv";
    g_sAnswer.clear();
    tester.DumpAnimation();
    EXPECT_NE(g_sProposed.find("Walk.anim.csv"), std::string::npos);
    // "Walk.anim.csv" has 13 characters, so nothing follows it: the proposal is the resource's
    // name with ".csv" added.
    EXPECT_EQ(g_sProposed.size() - g_sProposed.find("Walk.anim.csv"), 13u);
    EXPECT_TRUE(ReadFile(path).empty()) << "cancelled: nothing written";

    g_sAnswer = path;
    tester.DumpAnimation();
    EXPECT_EQ(ReadFile(path), FormatAnimationDump(animation).GetData());
    // The file has to go first, as rmdir removes just empty folders.
    std::remove(path.c_str());
    rmdir(folder);
    tester.m_rrAnim.GetPointer() = qCAnimationPtr();
    SetSaveFileDialogPresenter(previous);
    g_sAnswer.clear();
}
