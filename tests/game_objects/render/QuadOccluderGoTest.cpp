// The quad occluder object: its occluder record, when it joins the scene's occlusion context,
// every stored version, and a box hidden behind it from a pipeline's occlusion culler.
#include "game_objects/render/QuadOccluderGo.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/OcclusionSceneContext.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "maths/DebugDrawFlags.h"
#include "maths/Frustum.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "meta/Units.h"
#include "render/DebugDrawFlags.h"
#include "render/ViewUtils.h"
#include "render/pipeline/RenderPipeline.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a scene with one empty level. Quads that must enter the scene go through Add,
// which puts them in the level and records them for TearDown; tests of the record, the stored
// bytes or the drawing use a local quad that stays outside it. A quad links its occluder record
// into the context's list, and a pipeline's culler turns that list into volumes when it is
// prepared. So the context has to exist before the quads are added or the game starts, and the
// culler is prepared again after a quad changes.
class QuadOccluderGoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel(); }
    // Runs before the scene member is destroyed, so m_pLevel is still valid. Each quad leaves the
    // level before it is deleted, so the level keeps no pointer to a dead object. This also has to
    // work for a quad whose context has already been deleted.
    void TearDown() override
    {
        for (qCQuadOccluderGo* object : m_vObjects)
        {
            m_pLevel->m_oLevel.RemoveGameObject(object);
            delete object;
        }
    }
    // Takes ownership: the object must come from new and be passed once, because TearDown deletes
    // every recorded entry. Options set before this call are already in place when the quad enters
    // the level.
    qCQuadOccluderGo* Add(qCQuadOccluderGo* object)
    {
        m_pLevel->m_oLevel.AddGameObject(object);
        m_vObjects.push_back(object);
        return object;
    }

    qCGameScene m_oScene;
    qCLevelRecord* m_pLevel = nullptr;
    std::vector<qCQuadOccluderGo*> m_vObjects;
};

// A quad 10 in front of the origin, facing it, 4 x 2 half extents.
void Place(qCQuadOccluderGo& quad)
{
    quad.SetPosition(qCVec3(0.0f, 0.0f, -10.0f));
}

// Image of a quad occluder as a file of version 1.minor wrote it: its last three bools replaced
// by tail (the root's body is the last of the image, before the close tag).
std::vector<u8> OldImage(qCQuadOccluderGo& quad, u32 minor, const std::vector<u8>& tail)
{
    std::vector<u8> bytes = SaveBinaryBytes(quad);
    // The minor version sits 8 bytes after the start of the class entry. It is overwritten in
    // place, so no offset moves before the tail is cut.
    PutU32(bytes, FindClassEntry(bytes, "qCQuadOccluderGo") + 8, minor);
    // The image ends with a four-byte close tag, so the three one-byte bools lie from end - 7 up
    // to end - 4. Once they are erased, end - 4 is the start of the close tag, and the tail goes
    // in right before it. A tail of {1, 1} leaves the image one byte shorter than the current one,
    // {1} two bytes.
    bytes.erase(bytes.end() - 7, bytes.end() - 4);
    bytes.insert(bytes.end() - 4, tail.begin(), tail.end());
    return bytes;
}
} // namespace

TEST_F(QuadOccluderGoTest, RegistersWithItsMembersAndDefaults)
{
    qIMetaClass* meta = qCQuadOccluderGo::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(meta->GetTypeId(), 0x0BE73868u);
    EXPECT_EQ(meta->GetLabel(), "Quad occluder"_qs);
    EXPECT_EQ(meta->GetBaseClass(), qCMatrixGo::GetStaticMetaClass());
    EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1u);
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 3u);
    EXPECT_EQ(GetClassCategory(meta).GetName(), "Render"_qs);
    EXPECT_TRUE(meta->HasFlags(MetaClass_Hidden));
    const struct
    {
        u32 m_uId;
        const char* m_pName;
    } members[] = {
        {0x0BE77020u, "_UiGetActiveInEdition/_UiSetActiveInEdition"},
        {0x1369737Bu, "_UiGetReverse/_UiSetReverse"},
        {0x141D1286u, "_UiGetSize/_UiSetSize"},
        {0x141D1343u, "_UiGetCameraCulling/_UiSetCameraCulling"},
        {0x141D1344u, "_UiGetShadowCulling/_UiSetShadowCulling"},
    };
    for (const auto& member : members)
    {
        const qIMetaMember* item = meta->FindMemberById(member.m_uId, false);
        // A failed ASSERT leaves the test body at once, so the lookups of the size and reverse
        // fields below, which cast and dereference without a check, are reached only when every
        // listed id was found.
        ASSERT_NE(item, nullptr) << member.m_pName;
        EXPECT_EQ(item->GetName(), qCTStringRef<qChar>(member.m_pName));
    }
    // The half extents are distances; the switches have no unit.
    const auto* size = static_cast<const qIMetaField*>(meta->FindMemberById(0x141D1286u, false));
    EXPECT_EQ(size->GetUnitConvert().GetStorageUnit(), &qUnits::Meters);
    const auto* reverse = static_cast<const qIMetaField*>(meta->FindMemberById(0x1369737Bu, false));
    EXPECT_EQ(reverse->GetUnitConvert().GetStorageUnit(), nullptr);
    EXPECT_TRUE(IsMetaClassReady(qCOcclusionSceneContext::GetStaticMetaClass()));
    EXPECT_EQ(qCOcclusionSceneContext::GetStaticMetaClass()->GetTypeId(), 0x0BE736D0u);
    EXPECT_EQ(qCOcclusionSceneContext::GetStaticMetaClass()->GetLabel(), "Occlusion scene context"_qs);

    qCQuadOccluderGo quad;
    EXPECT_EQ(quad._UiGetSize(), qCVec2(4.0f, 2.0f));
    EXPECT_FALSE(quad._UiGetActiveInEdition());
    EXPECT_FALSE(quad._UiGetReverse());
    EXPECT_TRUE(quad._UiGetCameraCulling());
    EXPECT_TRUE(quad._UiGetShadowCulling());
    qCOBox3 debug;
    quad.GetDebugBox(debug);
    // The debug box reaches 0.51 to each side of the quad's plane, while the record's world box
    // and the drawn box reach just 0.01.
    EXPECT_EQ(debug.m_b3Box.m_v3Min, qCVec3(-4.0f, -2.0f, -0.51f));
    EXPECT_EQ(debug.m_b3Box.m_v3Max, qCVec3(4.0f, 2.0f, 0.51f));
}

TEST_F(QuadOccluderGoTest, TheRecordFollowsEveryChange)
{
    qCQuadOccluderGo quad;
    // Turned a quarter about y: the quad's x axis runs along -z in the world.
    const f32 h = std::sqrt(0.5f);
    // The quaternion (0, h, 0, h) is a turn of 90 degrees. The half width of 3 then runs along
    // world z, from 3 - 3 = 0 to 3 + 3 = 6, the thin side of 0.01 lies along x around 1, and y
    // starts at 2 - 1.5 = 0.5.
    quad.SetRotation(qCQuaternion(0.0f, h, 0.0f, h));
    quad.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    quad._UiSetSize(qCVec2(3.0f, 1.5f));
    // The reference is taken once and read again after the later setters, so they must update this
    // same record in place.
    const qSRenderOccluder& record = quad.GetOccluder();
    EXPECT_EQ(record.m_eShape, u32(RenderOccluderShape_Quad));
    EXPECT_EQ(record.m_fQuadHalfWidth, 3.0f);
    EXPECT_EQ(record.m_fQuadTop, 1.5f);
    EXPECT_EQ(record.m_fQuadBottom, -1.5f);
    EXPECT_EQ(record.m_mTransform, quad.GetMatrix());
    EXPECT_NEAR(record.m_oWorldBox.m_v3Min.m_fX, 1.0f - 0.01f, 1e-5f);
    EXPECT_NEAR(record.m_oWorldBox.m_v3Max.m_fX, 1.0f + 0.01f, 1e-5f);
    EXPECT_NEAR(record.m_oWorldBox.m_v3Min.m_fY, 0.5f, 1e-5f);
    EXPECT_NEAR(record.m_oWorldBox.m_v3Max.m_fZ, 6.0f, 1e-5f);
    EXPECT_EQ(quad.GetWorldBox(), record.m_oWorldBox);

    quad._UiSetReverse(true);
    EXPECT_EQ(record.m_eShape, u32(RenderOccluderShape_PlaneWithWindow));
    quad._UiSetCameraCulling(false);
    quad._UiSetShadowCulling(false);
    EXPECT_FALSE(record.m_bOccludesCamera);
    EXPECT_FALSE(record.m_bOccludesShadows);
}

TEST_F(QuadOccluderGoTest, JoinsTheContextWhileTheGameRunsOrWhileInTheSceneWhenActiveInEdition)
{
    qCOcclusionSceneContext* context = m_oScene.CreateContext<qCOcclusionSceneContext>();
    EXPECT_EQ(m_oScene.GetOcclusionSceneContext(), context);
    EXPECT_EQ(qCOcclusionSceneContext::FindOccluderList(&m_oScene), &context->GetOccluderList());
    EXPECT_EQ(qCOcclusionSceneContext::Find(&m_oScene), context);
    if (qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance())
    {
        qCTString<qChar> label;
        flags->GetFlagLabel(qCOcclusionSceneContext::kDebugDrawFlag, label);
        EXPECT_EQ(label, "Occluders"_qs);
    }

    qCQuadOccluderGo* inGame = Add(new qCQuadOccluderGo);
    qCQuadOccluderGo* always = new qCQuadOccluderGo;
    always->_UiSetActiveInEdition(true);
    EXPECT_FALSE(always->IsLinked()) << "not in a scene yet";
    Add(always);
    EXPECT_FALSE(inGame->IsLinked());
    EXPECT_TRUE(always->IsLinked());
    EXPECT_EQ(context->GetOccluderList().m_uCount, 1u);

    // The game start links inGame in front of always, which was linked when it entered the scene.
    // Stopping the game takes out inGame and leaves always, whose link does not depend on the game
    // running.
    m_oScene.StartGame();
    EXPECT_TRUE(inGame->IsLinked());
    EXPECT_EQ(context->GetOccluderList().m_pFirst, &inGame->GetOccluder()) << "newest first";
    m_oScene.StopGame();
    EXPECT_FALSE(inGame->IsLinked());
    EXPECT_TRUE(always->IsLinked());

    // Switching the option links or unlinks at once; setting the same value does nothing.
    always->_UiSetActiveInEdition(false);
    EXPECT_FALSE(always->IsLinked());
    inGame->_UiSetActiveInEdition(true);
    inGame->_UiSetActiveInEdition(true);
    EXPECT_TRUE(inGame->IsLinked());
    // The count of 1 is inGame alone: always was just unlinked, and setting the option twice must
    // not link the same record twice.
    EXPECT_EQ(context->GetOccluderList().m_uCount, 1u);

    // Leaving the scene always unlinks.
    m_pLevel->m_oLevel.RemoveGameObject(inGame);
    EXPECT_FALSE(inGame->IsLinked());
    // Goes straight to the level instead of through Add: m_vObjects already holds this quad, and a
    // second entry would make TearDown delete it twice.
    m_pLevel->m_oLevel.AddGameObject(inGame);
    EXPECT_TRUE(inGame->IsLinked());

    // The context may go first: the occluders stay behind unlinked.
    m_oScene.RemoveContext(context);
    EXPECT_EQ(m_oScene.GetOcclusionSceneContext(), nullptr);
    delete context;
    EXPECT_FALSE(inGame->IsLinked());
    EXPECT_EQ(qCOcclusionSceneContext::FindOccluderList(&m_oScene), nullptr);
}

TEST_F(QuadOccluderGoTest, WithoutAContextNothingIsLinked)
{
    qCQuadOccluderGo* quad = new qCQuadOccluderGo;
    quad->_UiSetActiveInEdition(true);
    Add(quad);
    // The option is on and the game runs, so either condition would link the quad; the absent
    // context is the one thing that keeps it out.
    m_oScene.StartGame();
    EXPECT_FALSE(quad->IsLinked());
    m_oScene.StopGame();
}

TEST_F(QuadOccluderGoTest, EveryStoredVersionLoads)
{
    qCQuadOccluderGo original;
    Place(original);
    original._UiSetSize(qCVec2(5.0f, 3.0f));
    // Reverse on and camera culling off both differ from the defaults, so a value that was not
    // read shows up. The old images below come from this same quad and must still give camera
    // culling on.
    original._UiSetReverse(true);
    original._UiSetCameraCulling(false);
    const std::vector<u8> current = SaveBinaryBytes(original);
    {
        qCQuadOccluderGo loaded;
        ASSERT_TRUE(LoadBinaryBytes(current, loaded));
        EXPECT_EQ(SaveBinaryBytes(loaded), current);
        EXPECT_TRUE(loaded._UiGetReverse());
        EXPECT_FALSE(loaded._UiGetCameraCulling());
        EXPECT_TRUE(loaded._UiGetShadowCulling());
        EXPECT_EQ(loaded.GetOccluder().m_eShape, u32(RenderOccluderShape_PlaneWithWindow)) << "updated after the read";
        EXPECT_EQ(loaded.GetWorldBox(), original.GetWorldBox());
    }
    // (minor, stored bools, ActiveInEdition, Reverse): old files keep both culling flags on.
    const struct
    {
        u32 m_uMinor;
        std::vector<u8> m_vTail;
        bool m_bActiveInEdition;
        bool m_bReverse;
    } cases[] = {
        {0, {1}, true, false},
        {1, {1}, true, false},
        {2, {1, 1}, true, true},
        {2, {0, 0}, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_uMinor);
        qCQuadOccluderGo loaded;
        ASSERT_TRUE(LoadBinaryBytes(OldImage(original, c.m_uMinor, c.m_vTail), loaded));
        EXPECT_EQ(loaded._UiGetSize(), qCVec2(5.0f, 3.0f));
        EXPECT_EQ(loaded._UiGetActiveInEdition(), c.m_bActiveInEdition);
        EXPECT_EQ(loaded._UiGetReverse(), c.m_bReverse);
        EXPECT_TRUE(loaded._UiGetCameraCulling());
        EXPECT_TRUE(loaded._UiGetShadowCulling());
        // The box depends on placement and size alone: it matches the original's even in the cases
        // that load with Reverse off.
        EXPECT_EQ(loaded.GetOccluder().m_oWorldBox, original.GetWorldBox());
    }
    // A 1.2 image cut before its Reverse flag fails, as does a current one cut short.
    qCQuadOccluderGo cut;
    // One bool is stored where version 1.2 reads two.
    EXPECT_FALSE(LoadBinaryBytes(OldImage(original, 2, {1}), cut));
    std::vector<u8> shortened = current;
    // end - 5 is the last byte before the close tag, so the body is one byte short while the tag
    // itself stays whole.
    shortened.erase(shortened.end() - 5);
    EXPECT_FALSE(LoadBinaryBytes(shortened, cut));
}

// A pipeline's occlusion culler sees the scene's occluders: a box behind the quad is hidden, one
// beside it is not, and a reversed quad hides nothing.
TEST_F(QuadOccluderGoTest, HidesABoxBehindItFromThePipelinesCuller)
{
    qCOcclusionSceneContext* context = m_oScene.CreateContext<qCOcclusionSceneContext>();
    qCQuadOccluderGo* quad = Add(new qCQuadOccluderGo);
    Place(*quad);
    // The quad is not active in edition, so the game has to run for it to be linked.
    m_oScene.StartGame();
    ASSERT_TRUE(quad->IsLinked());

    qCRenderPipeline pipeline;
    pipeline.SetOccluderList(qCOcclusionSceneContext::FindOccluderList(&m_oScene));
    qCOcclusionRenderCuller culler(&pipeline);
    culler.SetNeedsCameraFlag(true);
    qCMatrix4 view, projection, viewProjection;
    SetLookAt(view, qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, -1.0f), qCVec3(0.0f, 1.0f, 0.0f));
    projection.SetPerspective(1.2f, 1.0f, 0.5f, 500.0f);
    viewProjection.SetProduct(projection, view);
    qSFrustumPlaneList frustum;
    ExtractFrustumPlanes(frustum.m_av4Storage, viewProjection);
    // Seen from the origin, the quad at distance 10 with half extents 4 x 2 covers 8 x 4 at
    // distance 20. The first box, within 0.5 of the axis, lies wholly in that shadow; the second
    // starts at x = 10, outside it.
    const qCBox3 behind(-0.5f, -0.5f, -20.5f, 0.5f, 0.5f, -19.5f);
    const qCBox3 beside(10.0f, -0.5f, -20.5f, 11.0f, 0.5f, -19.5f);
    const auto prepare = [&] { culler.Prepare(view, frustum, qCVec3(0.0f, 0.0f, 0.0f), 0.5f, 500.0f, false); };

    prepare();
    EXPECT_EQ(culler.GetVolumes().size(), 1u);
    EXPECT_TRUE(culler.IsBoxCulled(behind));
    EXPECT_FALSE(culler.IsBoxCulled(beside));

    quad->_UiSetCameraCulling(false);
    prepare();
    EXPECT_FALSE(culler.IsBoxCulled(behind)) << "not for camera views";
    // Switched back on so that the next check depends on Reverse alone; with camera culling still
    // off the box would be visible anyway.
    quad->_UiSetCameraCulling(true);

    quad->_UiSetReverse(true);
    prepare();
    EXPECT_TRUE(culler.GetVolumes().empty());
    EXPECT_FALSE(culler.IsBoxCulled(behind));
    m_oScene.StopGame();
    (void)context;
}

TEST_F(QuadOccluderGoTest, DrawsItsQuadInItsFrameAndReversedInGreen)
{
    qCQuadOccluderGo quad;
    quad.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    quad._UiSetSize(qCVec2(3.0f, 1.5f));
    qSGoDebugDrawParams params;
    params.m_uColor = 0xFFFF0000u;
    for (const bool reverse : {false, true})
    {
        quad._UiSetReverse(reverse);
        // The request is switched together with Reverse, so the second round checks two things at
        // once: Reverse gives the green, and the request turns the depth test off.
        params.m_abRequests[0] = reverse;
        CImRecorder recorder;
        quad.DebugDraw(&recorder, params);
        ASSERT_EQ(recorder.m_vBoxes.size(), 2u) << "filled, then wires";
        const CImRecorder::SBox& wires = recorder.m_vBoxes[1];
        // The corners are in the quad's own space and do not contain its position (1, 2, 3), which
        // reaches the renderer through the matrix.
        EXPECT_EQ(wires.m_oBox.m_v3Min, qCVec3(-3.0f, -1.5f, -0.01f));
        EXPECT_EQ(wires.m_oBox.m_v3Max, qCVec3(3.0f, 1.5f, 0.01f));
        EXPECT_EQ(wires.m_oParams.m_m4Transform, quad.GetMatrix());
        // The caller's 0xFFFF0000 is opaque red and is used for the normal quad; a reversed one
        // ignores it.
        EXPECT_EQ(wires.m_oParams.m_oColor,
                  reverse ? qCColor(0.0f, 0.75f, 0.0f, 1.0f) : qCColor(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(wires.m_oParams.m_bDepthTest, !reverse) << "a requested quad shows through the scene";
    }
}
