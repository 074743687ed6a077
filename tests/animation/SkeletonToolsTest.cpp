#include "animation/SkeletonTools.h"

#include "animation/Pose.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "partitioning/VertexLayer.h"
#include "render/VertexLayers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Records lines, names and polylines.
class RecordingRenderer : public qCImRenderer
{
public:
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams&) override { lines.push_back({a, b}); }
    void DrawText3d(const qCTString<>& text, const qCVec3& position, f32, const qSImDrawParams&) override
    {
        names.push_back(text.CStr());
        namePositions.push_back(position);
    }
    void DrawPolyline(const qSImPointView& points, bool, const qSImDrawParams&) override
    {
        polylines.emplace_back(points.m_pPoints, points.m_pPoints + points.m_uCount);
    }
    std::vector<std::pair<qCVec3, qCVec3>> lines;
    std::vector<std::string> names;
    std::vector<qCVec3> namePositions;
    std::vector<std::vector<qCVec3>> polylines;
};

qCMatrix4 Translation(f32 x, f32 y, f32 z)
{
    qCMatrix4 m;
    m.SetTranslation(qCVec3(x, y, z));
    return m;
}

// Bones 0 A (root), 1 B (child of A), 2 C (child of A), 3 D (child of B), 4 E (root); each child
// one unit above its parent.
class SkeletonToolsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        const u32 parents[5] = {qCBone::kNoParent, 0, 0, 1, qCBone::kNoParent};
        const char* names[5] = {"A", "ns:B", "C", "D", "E"};
        for (u32 i = 0; i < 5; ++i)
        {
            qCBone& bone = skeleton.AddBone(qCTStringRef<>(names[i]));
            bone.m_uParent = parents[i];
            bone.m_sSkinName = bone.GetShortName();
            bone.SetLocalBind(parents[i] == qCBone::kNoParent ? Translation(f32(i), 0, 0) : Translation(0, 1, 0));
        }
        for (qCBone& bone : skeleton.m_vBones)
        {
            bone.ComputeModelBind();
            bone.ComputeInverseBind();
        }
        skeleton.Finalize();
    }
    qCSkeletonPtr Skeleton() { return qCSkeletonPtr(&skeleton); }

    // Moves bone D from (0, 2, 0) (model) by x over the duration; the other bones hold their
    // bind place.
    qCAnimationPtr MakeAnimation(f32 x, f32 duration)
    {
        qCAnimation& animation = *animations.emplace_back(std::make_unique<qCAnimation>());
        for (const qCBone& bone : skeleton.m_vBones)
            if (bone.m_sName != "D"_qs)
                animation.AddTrack(bone.m_sName, false).AddKey(0.0f, bone.m_oLocalBindTransform);
        qCAnimationTrack& track = animation.AddTrack("D"_qs, false);
        qSBoneTransform key;
        key.m_v3Translation = {0, 1, 0};
        track.AddKey(0.0f, key);
        key.m_v3Translation = {x, 1, 0};
        track.AddKey(duration, key);
        animation.SetDuration(duration);
        animation.m_uLoaded = 1;
        return qCAnimationPtr(&animation);
    }

    qCSkeleton skeleton;
    std::vector<std::unique_ptr<qCAnimation>> animations;
};

TEST_F(SkeletonToolsTest, BoneTreeListsRootsThenDescendantsDepthFirst)
{
    qCTVector<qCTString<>> lines;
    skeleton.ListBoneTree(lines, "--"_qs);
    std::vector<std::string> got;
    for (const qCTString<>& line : lines)
        got.emplace_back(line.CStr());
    EXPECT_EQ(got, (std::vector<std::string>{"A", "--ns:B", "----D", "--C", "E"}));

    // A long chain is listed without deep recursion.
    qCSkeleton chain;
    for (u32 i = 0; i < 20000; ++i)
        chain.AddBone("b"_qs).m_uParent = i ? i - 1 : qCBone::kNoParent;
    lines.Clear();
    chain.ListBoneTree(lines, ""_qs);
    EXPECT_EQ(lines.GetCount(), 20000u);
}

TEST_F(SkeletonToolsTest, PoseDrawingJoinsParentsAndStopsAtMissingParents)
{
    RecordingRenderer renderer;
    skeleton.DrawBindPose(renderer, Translation(0, 0, 10), qCColor(1, 1, 1, 1));
    ASSERT_EQ(renderer.lines.size(), 5u);
    // D: from B (0, 1, 0) to (0, 2, 0), moved by the matrix; its name at the middle.
    EXPECT_EQ(renderer.lines[3].first, qCVec3(0, 1, 10));
    EXPECT_EQ(renderer.lines[3].second, qCVec3(0, 2, 10));
    EXPECT_EQ(renderer.names[3], "D");
    EXPECT_EQ(renderer.namePositions[3], qCVec3(0, 1.5f, 10));
    // A root starts at the origin.
    EXPECT_EQ(renderer.lines[4].first, qCVec3(0, 0, 10));

    // As many bones as matrices.
    qSWorldPose pose;
    skeleton.InitWorldPose(pose);
    struct Case
    {
        u32 matrices;
        size_t drawn;
    };
    for (const Case c : {Case{5, 5}, Case{3, 3}, Case{0, 0}})
    {
        qCTVector<qCMatrix4> matrices;
        for (u32 i = 0; i < c.matrices; ++i)
            matrices.Append(pose.m_vMatrices[i]);
        RecordingRenderer r;
        skeleton.DrawWorldPose(r, matrices, qCMatrix4::Identity, qCColor(1, 1, 1, 1));
        EXPECT_EQ(r.lines.size(), c.drawn) << c.matrices;
    }
    // Bone 1's parent index pointing past the matrices stops the drawing there.
    skeleton.m_vBones[1].m_uParent = 3;
    qCTVector<qCMatrix4> two;
    two.Append(pose.m_vMatrices[0]);
    two.Append(pose.m_vMatrices[1]);
    RecordingRenderer r;
    skeleton.DrawWorldPose(r, two, qCMatrix4::Identity, qCColor(1, 1, 1, 1));
    EXPECT_EQ(r.lines.size(), 1u);
}

TEST_F(SkeletonToolsTest, TrajectoriesAndBoxFollowTheSampledBones)
{
    const qCAnimationPtr moving = MakeAnimation(2.0f, 0.25f);
    RecordingRenderer renderer;
    DrawTrajectories(Skeleton(), renderer, qCMatrix4::Identity, moving, 0.0f, 0.25f, qCColor(1, 1, 1, 1));
    ASSERT_EQ(renderer.polylines.size(), 5u);
    // 0, 0.1, 0.2 and the end 0.25 exactly.
    const std::vector<qCVec3>& d = renderer.polylines[3];
    ASSERT_EQ(d.size(), 4u);
    EXPECT_NEAR(d[1].m_fX, 0.8f, 1e-5f);
    EXPECT_EQ(d[3], qCVec3(2, 2, 0));

    // Samples at 0, 0.1, 0.2 and 0.3 (below 0.25 + 0.1, looped to 0.05): D's x reaches -6.4.
    qCBox3 box = qCBox3::Empty;
    ComputeAnimationBox(Skeleton(), MakeAnimation(-8.0f, 0.25f), box);
    EXPECT_NEAR(box.m_v3Min.m_fX, -6.4f, 1e-5f);
    EXPECT_EQ(box.m_v3Max, qCVec3(4, 2, 0));
    // An empty range draws one sample per bone; a reversed one nothing.
    RecordingRenderer once;
    DrawTrajectories(Skeleton(), once, qCMatrix4::Identity, moving, 0.1f, 0.1f, qCColor(1, 1, 1, 1));
    ASSERT_EQ(once.polylines.size(), 5u);
    EXPECT_EQ(once.polylines[0].size(), 1u);
    RecordingRenderer none;
    DrawTrajectories(Skeleton(), none, qCMatrix4::Identity, moving, 1.0f, 0.0f, qCColor(1, 1, 1, 1));
    EXPECT_TRUE(none.polylines.empty());
}

TEST_F(SkeletonToolsTest, SkinningSumsWeightedBoneMatricesAndSkipsUnknownBones)
{
    // Mesh bones "B" and "D"; at 0.5 s D's pose moves it 2 along x from its bind place.
    qSTriangleMesh part;
    part.m_vNames.Append("B"_qs);
    part.m_vNames.Append("D"_qs);
    qSVertex* v = part.AddVertices(4);
    for (u32 i = 0; i < 4; ++i)
    {
        v[i].m_v3Position = {0, 2, 0};
        v[i].m_v3Normal = {0, 0, 1};
    }
    auto* layer = static_cast<qCSkinning8VertexLayer*>(part.GetOrAddSkinningLayer());
    ASSERT_NE(layer, nullptr);
    struct Case
    {
        u8 bones[2];
        f32 weights[2];
        f32 x;
    };
    const Case cases[4] = {
        {{0, 0}, {1.0f, 0.0f}, 0.0f}, // B alone: unmoved
        {{1, 0}, {1.0f, 0.0f}, 2.0f}, // D alone
        {{0, 1}, {0.5f, 0.5f}, 1.0f}, // half each
        {{7, 1}, {0.5f, 0.5f}, 1.0f}, // mesh bone 7 does not exist: adds nothing
    };
    for (u32 i = 0; i < 4; ++i)
    {
        layer->m_vData[i] = qSSkinningWeights8();
        for (u32 k = 0; k < 2; ++k)
        {
            layer->m_vData[i].m_auBones[k] = cases[i].bones[k];
            layer->m_vData[i].m_afWeights[k] = cases[i].weights[k];
        }
    }
    qCTVector<qSVertex> out;
    ASSERT_TRUE(SkinAtTime(Skeleton(), part, out, 0.5f, MakeAnimation(4.0f, 1.0f)));
    ASSERT_EQ(out.GetCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        const f32 total = i == 3 ? 0.5f : 1.0f;
        EXPECT_NEAR(out[i].m_v3Position.m_fX, cases[i].x, 1e-5f) << i;
        EXPECT_NEAR(out[i].m_v3Position.m_fY, i == 3 ? 1.0f : 2.0f, 1e-5f) << i;
        EXPECT_NEAR(out[i].m_v3Normal.m_fZ, total, 1e-5f) << i;
    }

    // Without a skinning layer the vertices come back unskinned.
    qSTriangleMesh plain;
    plain.AddVertices(1)->m_v3Position = {3, 4, 5};
    EXPECT_FALSE(SkinAtTime(Skeleton(), plain, out, 0.5f, MakeAnimation(4.0f, 1.0f)));
    ASSERT_EQ(out.GetCount(), 1u);
    EXPECT_EQ(out[0].m_v3Position, qCVec3(3, 4, 5));
}

TEST(SolveTwoSegmentChain, KeepsSegmentLengthsAndPicksTheSideOfTheOldMiddle)
{
    const qCVec3 a(0, 0, 0), b(1, 1, 0), c(2, 0, 0);
    const f32 l1 = (a - b).GetNorm(), l2 = (b - c).GetNorm();
    struct Case
    {
        qCVec3 d;
        bool solved;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},     // the chain itself: b again
        {{0.5f, 0, 0}, true},  // shorter reach
        {{-2, 0, 0}, false},   // c out of reach (k above l1 + l2)
        {{2, 0, 0}, false},    // d on c: no direction
    };
    for (const Case& t : cases)
    {
        qCVec3 out(9, 9, 9);
        ASSERT_EQ(SolveTwoSegmentChain(a, b, c, t.d, out), t.solved);
        if (!t.solved)
        {
            EXPECT_EQ(out, qCVec3(9, 9, 9));
            continue;
        }
        EXPECT_NEAR((out - t.d).GetNorm(), l1, 1e-4f);
        EXPECT_NEAR((out - c).GetNorm(), l2, 1e-4f);
        EXPECT_GT(out.m_fY, 0.0f); // b's side
        EXPECT_NEAR(out.m_fZ, 0.0f, 1e-5f);
    }
    qCVec3 out(9, 9, 9);
    EXPECT_TRUE(SolveTwoSegmentChain(a, b, c, a, out));
    EXPECT_NEAR((out - b).GetNorm(), 0.0f, 1e-4f);
    // Collinear a, b, c define no plane.
    EXPECT_FALSE(SolveTwoSegmentChain(a, qCVec3(1, 0, 0), c, a, out));
}
} // namespace
