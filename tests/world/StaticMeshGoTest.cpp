/*
 * Exercises the static mesh object through script methods called by name, through its C++
 * interface, and through saved states and object text. The fixture holds one mesh whose scene
 * graph node is already built, so a call can be followed from the object through its geometry
 * component to the node. Checks therefore often look at the same value in several of these places.
 * The uniform scale default is shared by the whole class, so tests that change it put it back at
 * once. The later tests need no fixture and start the meta system themselves.
 */
#include "world/StaticMeshGo.h"

#include "game_objects/GoStateStaticMesh.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "render/GeometryTestSupport.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// A static mesh showing a box, its node built, so that script calls reach the node.
class StaticMeshGoTest : public ::testing::Test
{
protected:
    // Runs once, before the first fixture object and its member go are constructed, so the meta
    // system is up when the mesh's constructor runs.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        qCGeometryPtr geometry = MakeDynamicGeometry();
        geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "body"));
        // The box made in memory is put straight into the pointer behind the resource reference,
        // so showing it needs no named resource. This has to come before BuildGraphicObject, which
        // makes the node from it.
        go.GetGeometry().m_oGeometry.GetPointer() = geometry;
        go.GetGeometry().BuildGraphicObject();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Node()
        // without checking it again.
        ASSERT_NE(Node(), nullptr);
    }
    void TearDown() override
    {
        // The member go is destroyed only after TearDown returns, so the geometry is taken out of
        // the scene here, before the purge of unused resources.
        go.GetGeometry().OnExitScene();
        PurgeUnusedResources();
    }
    qCBasic3dGraphNode* Node() { return go.GetGeometry().GetNode(); }
    bool Call(const char* method, const qCVariantVector& arguments = {}, qCVariant* result = nullptr)
    {
        // The lookup goes through the object's meta class, so a test covers the registered name
        // and the passing of arguments as well as the method itself.
        return InvokeMetaMethodByName(&go, go.GetMetaClass(), qCTStringRef<qChar>(method), arguments, result);
    }
    // Reads the bit on the node, not the geometry's m_bNodeFlag40, so that a test can compare the
    // two ends.
    bool SelfIllum() { return (Node()->GetFlags() & qI3dGraphNode::Flag_SelfIllumination) != 0; }

    // Each test gets a new fixture and so a new mesh: flags and scale do not carry over from one
    // test to the next.
    qCStaticMeshGO go;
};

TEST_F(StaticMeshGoTest, VisibilityScriptsGoThroughTheActiveFlagAndTheNode)
{
    struct SCase
    {
        const char* m_pMethod;
        qCVariantVector m_Arguments;
        bool m_bStartActive;
        bool m_bVisible;
    };
    // In each row the start is the opposite of the expected result, so a method that does nothing
    // fails. Toggling appears twice, once from each side.
    const SCase cases[] = {
        {"Sc_HideMesh", {}, true, false},
        {"Sc_ShowMesh", {}, false, true},
        {"Sc_SetMeshVisible", MakeMetaArguments(false), true, false},
        {"Sc_SetMeshVisible", MakeMetaArguments(true), false, true},
        {"Sc_ToggleVisibility", {}, true, false},
        {"Sc_ToggleVisibility", {}, false, true},
    };
    for (const SCase& c : cases)
    {
        go.SetActive(c.m_bStartActive);
        ASSERT_TRUE(Call(c.m_pMethod, c.m_Arguments)) << c.m_pMethod;
        // Visibility is checked in three places: the object's active flag, the node's enabled
        // state and the answer the script method gives.
        EXPECT_EQ(go.IsActive(), c.m_bVisible) << c.m_pMethod << " from " << c.m_bStartActive;
        EXPECT_EQ(Node()->IsEnabled(), c.m_bVisible) << c.m_pMethod << " from " << c.m_bStartActive;
        qCVariant result;
        ASSERT_TRUE(Call("Sc_IsMeshVisible", {}, &result));
        EXPECT_EQ(*result.GetValueAs<bool>(), c.m_bVisible) << c.m_pMethod;
    }
}

TEST_F(StaticMeshGoTest, SelfIllumScriptsSetTheGeometryFlagAndTheNodeBit)
{
    // Must start dark, or the activation below would prove nothing. Each later step builds on the
    // one before: on, toggled off, toggled on, off.
    ASSERT_FALSE(SelfIllum());
    ASSERT_TRUE(Call("Sc_ActivateSelfIllum"));
    EXPECT_TRUE(go.GetGeometry().m_bNodeFlag40);
    EXPECT_TRUE(SelfIllum());
    ASSERT_TRUE(Call("Sc_ToggleSelfIllum"));
    EXPECT_FALSE(go.GetGeometry().m_bNodeFlag40);
    EXPECT_FALSE(SelfIllum());
    ASSERT_TRUE(Call("Sc_ToggleSelfIllum"));
    EXPECT_TRUE(SelfIllum());
    ASSERT_TRUE(Call("Sc_DeactivateSelfIllum"));
    EXPECT_FALSE(go.GetGeometry().m_bNodeFlag40);
    EXPECT_FALSE(SelfIllum());
}

// A uniform geometry takes X on every axis: writing Y or Z alone changes nothing.
TEST_F(StaticMeshGoTest, ScaleScriptsFollowTheUniformRule)
{
    struct SCase
    {
        bool m_bUniform;
        const char* m_pMethod;
        f32 m_fValue;
        qCVec3 m_v3Expected;
    };
    // The expected scales start from (1, 1, 1). Sc_SetScaleX with 3 gives (3, 3, 3) under the
    // uniform flag and (3, 1, 1) without it. Sc_SetScaleY with 3 gives (1, 3, 1) without the flag,
    // but leaves (1, 1, 1) under it, since X is still 1.
    const SCase cases[] = {
        {true, "Sc_SetScaleUniform", 2.0f, {2, 2, 2}}, {true, "Sc_SetScaleX", 3.0f, {3, 3, 3}},
        {true, "Sc_SetScaleY", 3.0f, {1, 1, 1}},       {true, "Sc_SetScaleZ", 3.0f, {1, 1, 1}},
        {false, "Sc_SetScaleUniform", 2.0f, {2, 2, 2}}, {false, "Sc_SetScaleX", 3.0f, {3, 1, 1}},
        {false, "Sc_SetScaleY", 3.0f, {1, 3, 1}},      {false, "Sc_SetScaleZ", 0.5f, {1, 1, 0.5f}},
    };
    for (const SCase& c : cases)
    {
        // The rows share one mesh. The reset runs with the flag off and the row's own flag is set
        // afterwards, so that rule governs only the script call being tested.
        go.GetGeometry().m_bFlagU = false;
        go.GetGeometry().SetScale(qCVec3(1, 1, 1));
        go.GetGeometry().m_bFlagU = c.m_bUniform;
        ASSERT_TRUE(Call(c.m_pMethod, MakeMetaArguments(c.m_fValue))) << c.m_pMethod;
        EXPECT_EQ(go.GetGeometry().m_v3Scale, c.m_v3Expected) << c.m_pMethod << " uniform " << c.m_bUniform;
        EXPECT_EQ(Node()->GetScale(), c.m_v3Expected) << c.m_pMethod << " uniform " << c.m_bUniform;
    }
}

// SetScale and the geometry's own changes (an editor writing it) go through the same rules: no
// minimum, X on every axis under the uniform flag, an axis that is not a finite number kept.
TEST_F(StaticMeshGoTest, ScaleOperationsAndTheGeometryDelegate)
{
    // The lowest finite float on each axis: zero and negative scales pass unchanged, as the row
    // asking for (-1, 0, 5) shows.
    EXPECT_EQ(go.GetMinScale(), qCVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
    struct SCase
    {
        bool m_bUniform;
        bool m_bThroughGeometry;
        qCVec3 m_v3Asked;
        qCVec3 m_v3Expected;
    };
    const f32 nan = std::nanf("");
    const f32 inf = HUGE_VALF;
    // Starting from (1, 1, 1), asking for (nan, 3, inf) changes only Y and gives (1, 3, 1). Under
    // the uniform flag (nan, 3, 4) gives (1, 1, 1): X keeps its 1, and that 1 is then used on
    // every axis, whatever Y and Z ask.
    const SCase cases[] = {
        {false, false, {2, 3, 4}, {2, 3, 4}},     {true, false, {2, 3, 4}, {2, 2, 2}},
        {false, true, {2, 3, 4}, {2, 3, 4}},      {true, true, {2, 3, 4}, {2, 2, 2}},
        {false, false, {-1, 0, 5}, {-1, 0, 5}},   {false, false, {nan, 3, inf}, {1, 3, 1}},
        {false, true, {nan, 3, -inf}, {1, 3, 1}}, {true, true, {nan, 3, 4}, {1, 1, 1}},
    };
    for (const SCase& c : cases)
    {
        // The row number is a pointer difference, which works only because c is a reference into
        // cases; a copy would not lie in the array.
        SCOPED_TRACE(testing::Message() << "uniform " << c.m_bUniform << " through the geometry "
                                        << c.m_bThroughGeometry << " case " << (&c - cases));
        go.GetGeometry().m_bFlagU = false;
        go.SetScale(qCVec3(1, 1, 1));
        go.GetGeometry().m_bFlagU = c.m_bUniform;
        // Both entries must end in the same result, so the three checks below do not depend on
        // which one was taken.
        if (c.m_bThroughGeometry)
            go.GetGeometry().SetScale(c.m_v3Asked);
        else
            go.SetScale(c.m_v3Asked);
        EXPECT_EQ(go.GetGeometry().m_v3Scale, c.m_v3Expected);
        EXPECT_EQ(Node()->GetScale(), c.m_v3Expected);
        EXPECT_EQ(go.GetScale(), c.m_v3Expected);
    }
}

TEST_F(StaticMeshGoTest, NewObjectsTakeTheUniformDefault)
{
    // The default is static and read when a mesh is constructed; the fixture's mesh was built
    // while it was true.
    ASSERT_TRUE(qCStaticMeshGO::GetUniformScaleDefault());
    EXPECT_TRUE(go.GetGeometry().m_bFlagU);
    qCStaticMeshGO::SetUniformScaleDefault(false);
    qCStaticMeshGO free;
    // Restored before any check can fail, so later tests still find true. The mesh just built
    // keeps the false it was constructed with.
    qCStaticMeshGO::SetUniformScaleDefault(true);
    EXPECT_FALSE(free.GetGeometry().m_bFlagU);
    free.Sc_SetScaleY(2.0f);
    // Y alone changes, which the uniform rule would not allow: it would have left (1, 1, 1). This
    // mesh never had its node built, so the call must also work without one.
    EXPECT_EQ(free.GetGeometry().m_v3Scale, qCVec3(1, 2, 1));
}

TEST_F(StaticMeshGoTest, StateKeepsVisibilitySelfIllumAndTheAskedPlace)
{
    EXPECT_EQ(go.GetSaveStateClass(), qCGoStateStaticMesh::GetStaticMetaClass());
    // Only the position is asked for. The rotation is changed as well, to a half turn about Y, to
    // show that it is not stored without its own flag.
    go.m_bSaveRuntimePosition = true;
    go.SetWorldPosition(qCVec3(1, 2, 3));
    go.SetWorldRotation(qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f));
    go.Sc_HideMesh();
    go.Sc_ActivateSelfIllum();
    qCGoStateStaticMesh state;
    go.SaveState(&state);
    EXPECT_FALSE(state.m_bVisible);
    EXPECT_EQ(state.m_bSelfIllumActivated, qCTriBool(qCTriBool::True));
    EXPECT_TRUE(state.m_bSaveRuntimePosition);
    EXPECT_EQ(state.m_v3RuntimePosition, qCVec3(1, 2, 3));
    // The rotation was not asked for: the state keeps its own.
    EXPECT_FALSE(state.m_bSaveRuntimeOrientation);
    EXPECT_EQ(state.m_qRuntimeOrientation, qCQuaternion());

    // Visibility, light and position are set to the opposite of what was saved, so the checks
    // after loading can pass only if LoadState brings them back. The rotation is left alone:
    // loading must not replace it with the state's unused default.
    go.Sc_ShowMesh();
    go.Sc_DeactivateSelfIllum();
    go.SetWorldPosition(qCVec3(0, 0, 0));
    go.LoadState(&state);
    EXPECT_FALSE(go.IsActive());
    EXPECT_FALSE(Node()->IsEnabled());
    EXPECT_TRUE(SelfIllum());
    EXPECT_EQ(go.GetWorldPosition(), qCVec3(1, 2, 3));
    EXPECT_EQ(Node()->GetTranslation(), qCVec3(1, 2, 3));
    EXPECT_EQ(go.GetWorldRotation(), qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f));

    // Self-illumination left to the default keeps the object's own.
    state.m_bSelfIllumActivated = qCTriBool();
    // The previous load switched the light on. It is switched off here so that applying the
    // earlier True again would show.
    go.Sc_DeactivateSelfIllum();
    go.LoadState(&state);
    EXPECT_FALSE(SelfIllum());
}

// A name that forms no resource path is named; a path whose animation fails to load is reported.
TEST_F(StaticMeshGoTest, ScriptPlaysWarnWhenNothingCanPlay)
{
    struct SCase
    {
        const char* m_pFile;
        const char* m_pWarning;
    };
    // The first name has no folder in front of it and fails before any load; the second forms a
    // path and fails while loading. The two therefore give different warnings.
    const SCase cases[] = {
        {"Missing", "Anim 'Missing' could not be loaded"},
        {"Animations\\Missing.anim.ot", "had error while loading"},
    };
    for (const SCase& c : cases)
        for (const char* method : {"Sc_PlayAnim", "Sc_PlayAnimLoop", "Sc_PlayAnimOnce"})
        {
            // A new capture for each call, so the count below covers the lines of that call alone.
            CLogCapture log;
            // The call itself succeeds although nothing plays; the failure shows only in the log.
            ASSERT_TRUE(Call(method, MakeMetaArguments(c.m_pFile, 0.2f, 1.0f))) << method;
            // Besides the warning, the library names a missing archive (once per resource).
            const auto warnings =
                std::count_if(log.Lines().begin(), log.Lines().end(), [](const CLogCapture::SLine& line) {
                    return line.m_sText.find("has no archive folder") == std::string::npos;
                });
            // The archive line may come with one call and be absent from the next for the same
            // resource. Leaving it out makes the count one for every method, in whatever order
            // they run.
            EXPECT_EQ(warnings, 1) << method << " " << c.m_pFile << ": " << log.Text();
            // The count takes lines of any level, so the text and its warning level are checked
            // separately.
            EXPECT_TRUE(log.Contains({c.m_pWarning}, qSLogLevel::Warn)) << method << " " << c.m_pFile;
        }
}

TEST(StaticMeshGo, MergePolicyIsStoredAndReadBack)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCStaticMeshGO>([](qCStaticMeshGO& g) {
        g.m_bIgnoredByMerge = qCTriBool(qCTriBool::True);
        g.m_bSaveRuntimeOrientation = true;
    });
    // The round trip above covers True. False is checked apart, and the last line shows that a new
    // object holds Default, so False must have come from the text.
    qCStaticMeshGO source;
    source.m_bIgnoredByMerge = qCTriBool(qCTriBool::False);
    qCStaticMeshGO read;
    ASSERT_TRUE(LoadFromText(read, SaveAsText(source)));
    EXPECT_EQ(read.m_bIgnoredByMerge, qCTriBool(qCTriBool::False));
    EXPECT_EQ(qCStaticMeshGO().m_bIgnoredByMerge, qCTriBool(qCTriBool::Default));
}
// A 1.8 file kept the scale, the texture slide, the label and the lighting on the object: they move
// into the geometry, whose scale then follows the uniform rule of the day.
TEST(StaticMeshGo, AVersion18FileMovesItsOldFieldsIntoTheGeometry)
{
    EnsureMetaStarted();
    qCStaticMeshGO source;
    source.SetPosition(qCVec3(1, 2, 3));
    // The old file is made by saving in the current layout and then rewriting the parts that
    // differ, so the rest stays as the saver writes it.
    std::string text = SaveAsText(source);
    // Changes the first match only. A pattern that is not found fails the test and prints the
    // whole text, but the ASSERT leaves only this lambda, not the test body.
    const auto replace = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in\n" << text;
        text.replace(at, from.size(), to);
    };
    // The version in the header tells the reader which layout follows, so it must change together
    // with the fields below.
    replace("qCStaticMeshGO[5722](1.13)", "qCStaticMeshGO[5722](1.8)");
    // The reference the object itself held, then the old fields in place of the geometry and the
    // flags of later versions.
    replace("s|(null)=\ns|(null)=\nf|(null)=1\n", "s|(null)=Meshes\ns|(null)=Cube.ogeo\nf|(null)=1\n");
    const size_t from = text.find("m_oGeometry=");
    // The merge line of an untouched object: 2 is how its default is written. It is the last line
    // to be cut out.
    const std::string last = "u|m_bIgnoredByMerge=2\n";
    const size_t to = text.find(last);
    // Both positions go into the length below, where npos would give a meaningless count.
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << text;
    // The count reaches past the end of the merge line: with from at 100, to at 400 and 22
    // characters in last, 322 are replaced. The values 2, 3, 4 come back as the scale, 0.25 and
    // -0.5 as the slide speed.
    text.replace(from, to + last.size() - from,
                 "f|(null)=2\nf|(null)=3\nf|(null)=4\nb|(null)=1\ns|(null)=\ns|(null)=\ns|(null)=\ns|(null)=\n"
                 "f|(null)=0.25\nf|(null)=-0.5\ns|(null)=Old label\nb|(null)=0\nb|(null)=1\n");
    for (const bool uniform : {true, false})
    {
        SCOPED_TRACE(uniform);
        // The default matters only while read is constructed, so it is put back before loading.
        // The file is the same in both passes; only the object's flag differs.
        qCStaticMeshGO::SetUniformScaleDefault(uniform);
        qCStaticMeshGO read;
        qCStaticMeshGO::SetUniformScaleDefault(true);
        ASSERT_TRUE(LoadFromText(read, text)) << text;
        const qCGoCptGeometry& geometry = read.GetGeometry();
        EXPECT_EQ(read.GetPosition(), qCVec3(1, 2, 3));
        // The stored (2, 3, 4) becomes (2, 2, 2) under the uniform flag, since X is taken for
        // every axis.
        EXPECT_EQ(geometry.m_v3Scale, uniform ? qCVec3(2, 2, 2) : qCVec3(2, 3, 4));
        EXPECT_EQ(geometry.m_v2UvSlideSpeed, qCVec2(0.25f, -0.5f));
        EXPECT_STREQ(geometry.m_sLabel.CStr(), "Old label");
        EXPECT_STREQ(geometry.m_oGeometry.GetName().CStr(), "Cube.ogeo");
        EXPECT_TRUE(geometry.m_bNodeFlag40) << "unlit: self-illuminated";
        EXPECT_FALSE(geometry.m_bNodeFlag10);
        EXPECT_FALSE(geometry.m_bNodeFlag20);
        EXPECT_TRUE(geometry.m_bGraphicFlag) << "accepts decals";
    }
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus/ObjectTextFuzz:
// the object text seed of a static mesh with its merge policy and save flags.
TEST(StaticMeshGo, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // Opened in binary mode so that line ends are written as they are on every platform. A failed
    // open leaves only the lambda, with the test marked as failed.
    const auto write = [&](const char* name, const std::string& text) {
        FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
    qCStaticMeshGO go;
    go.m_bIgnoredByMerge = qCTriBool(qCTriBool::True);
    go.m_bSaveRuntimePosition = true;
    go.GetGeometry().m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
    // The version in the file name is written by hand and matches the header of the current
    // layout; it has to be changed when that version changes.
    write("static-mesh-1.13.ot", SaveAsText(go));
}
} // namespace

#include "game_objects/DebugDrawTestSupport.h"

namespace
{
// Its meta class is marked as exposing script methods (class flag 4), as the decal's is.
TEST(StaticMeshGo, MetaClassIsMarkedScriptFacing)
{
    EnsureMetaStarted();
    EXPECT_TRUE(qCStaticMeshGO::GetStaticMetaClass()->HasFlags(0x4u));
}

TEST(StaticMeshGo, LabelsAfterItsGeometryAndDrawsItsBoxWhenSelected)
{
    EnsureMetaStarted();
    qCStaticMeshGO mesh;
    // Named so that a label taken from the object's name would be noticed.
    mesh.SetName("Rock"_qs);
    qCTString<qChar> label;
    qCTString<qChar> geometry;
    mesh.GetClassLabel(label);
    mesh.GetGeometry().GetClassLabel(geometry);
    EXPECT_EQ(std::string(label.GetData()), std::string(geometry.GetData())) << "the geometry's, not the object's name";
    EXPECT_NE(std::string(label.GetData()), "Rock");

    CImRecorder recorder;
    qSGoDebugDrawParams params;
    mesh.DebugDraw(&recorder, params);
    EXPECT_TRUE(recorder.m_vBoxes.empty()) << "not selected";
    // Request 1 stands for a selected object. The recorder was empty until now, so the single box
    // must come from the second call.
    params.m_abRequests[1] = true;
    mesh.DebugDraw(&recorder, params);
    ASSERT_EQ(recorder.m_vBoxes.size(), 1u);

    // Out of a scene the box stands at the stored place, turned and scaled: a quarter turn about Y
    // and a scale of 2 take the X axis to Z, twice as long.
    mesh.SetScale(qCVec3(2.0f, 2.0f, 2.0f));
    mesh.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    mesh.SetRotation(qCQuaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    qCOBox3 box;
    mesh.GetDebugBox(box);
    // (1, 0, 0) is scaled to (2, 0, 0), turned onto the Z axis and moved by (1, 2, 3), which gives
    // X 1, Y 2 and Z 1 or 5. The absolute distance from 3 accepts either sense of rotation.
    const qCVec3 x = box.m_m4Transform.TransformPoint(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(x.m_fX, 1.0f, 1e-5f);
    EXPECT_NEAR(x.m_fY, 2.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(x.m_fZ - 3.0f), 2.0f, 1e-5f);
}
} // namespace
