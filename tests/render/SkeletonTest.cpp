/*
 * Builds small skeletons from bone names and parent indices and checks what is derived from them:
 * hierarchy order, root index, name lookup, bounding box, bind matrices and the map between mesh
 * and skeleton bones. Finalize turns the loose bones into a usable skeleton, so most tests add
 * bones, finalize, then compare. The storage tests save a skeleton and load it into a second one;
 * one of them edits the saved text to look like version 1.0. Broken parent links are tried both in
 * memory, where unreachable bones drop out of the order, and on loading, which fails.
 */
#include "render/Skeleton.h"

#include "meta/MetaTestSupport.h"
#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class SkeletonTest : public ::testing::Test
{
protected:
    // googletest runs this once before the first test of the suite, not before each test.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Bones named as given, each with the parent of the same index.
void AddBones(qCSkeleton& skeleton, const std::vector<const char*>& names, const std::vector<u32>& parents)
{
    // The index is stored as given, so a bone may name a parent that is added later or does not
    // exist. parents needs at least as many entries as names.
    for (std::size_t i = 0; i < names.size(); ++i)
        skeleton.AddBone(qCTStringRef<>(names[i])).m_uParent = parents[i];
}

std::vector<u32> Order(const qCSkeleton& skeleton)
{
    return std::vector<u32>(skeleton.m_vHierarchyOrder.begin(), skeleton.m_vHierarchyOrder.end());
}

qCMatrix4 Translation(f32 x, f32 y, f32 z)
{
    // Elements 12 to 14 hold the translation. The rest stays as default constructed, which the
    // bind expectations below need to be the identity.
    qCMatrix4 m;
    m.GetData()[12] = x;
    m.GetData()[13] = y;
    m.GetData()[14] = z;
    return m;
}
} // namespace

TEST_F(SkeletonTest, HierarchyPutsRootsFirstThenChildGroupsDepthFirst)
{
    constexpr u32 kRoot = qCBone::kNoParent;
    qCSkeleton skeleton;
    AddBones(skeleton, {"A", "B", "C", "D", "E"}, {kRoot, 0, 0, 1, kRoot});
    skeleton.Finalize();
    // Roots 0 and 4 come first, then 0's children 1 and 2 as one group, then 3, the child of 1.
    EXPECT_EQ(Order(skeleton), (std::vector<u32>{0, 4, 1, 2, 3}));
    // m_vParents stays in bone order; it is not rearranged to match the hierarchy order.
    EXPECT_EQ(std::vector<u32>(skeleton.m_vParents.begin(), skeleton.m_vParents.end()),
              (std::vector<u32>{kRoot, 0, 0, 1, kRoot}));
    // Of the two roots, 0 and 4, the first is reported.
    EXPECT_EQ(skeleton.GetRootBoneIndex(), 0);

    // A parent outside the skeleton and a two-bone cycle are never reached from a root.
    qCSkeleton broken;
    // X names bone 99 of five, and Y and Z name each other. That leaves R and its child W, so the
    // order can be shorter than the bone list.
    AddBones(broken, {"R", "X", "Y", "Z", "W"}, {kRoot, 99, 3, 2, 0});
    broken.Finalize();
    EXPECT_EQ(Order(broken), (std::vector<u32>{0, 4}));

    // A long chain is expanded without recursion.
    qCSkeleton chain;
    // No parent is set here: a new bone counts as a root until it is given one.
    chain.AddBone("root"_qs);
    for (u32 i = 1; i < 20000; ++i)
        chain.AddBone("b"_qs).m_uParent = i - 1;
    chain.Finalize();
    // Must stop the test on failure, since the next line reads the last entry.
    ASSERT_EQ(chain.m_vHierarchyOrder.GetCount(), 20000u);
    EXPECT_EQ(chain.m_vHierarchyOrder[19999], 19999u);

    qCSkeleton rootless;
    // The single bone is its own parent, so there is no root to report.
    AddBones(rootless, {"a"}, {0});
    rootless.Finalize();
    EXPECT_EQ(rootless.GetRootBoneIndex(), -1);
}

TEST_F(SkeletonTest, BonesAreFoundByShortOrFullName)
{
    constexpr u32 kRoot = qCBone::kNoParent;
    qCSkeleton skeleton;
    AddBones(skeleton, {"ns:Spine", "other:Arm", "ns:", "Hand"}, {kRoot, 0, 0, 0});
    struct Case
    {
        const char* name;
        i32 index;
    };
    // A name with a prefix has to match in full, so "other:Spine" does not fall back to "Spine".
    // Case counts, and a mere beginning such as "Spin" is no match.
    const Case cases[] = {
        {"Spine", 0}, {"ns:Spine", 0}, {"other:Spine", -1}, {"Arm", 1}, {"Hand", 3},
        {"", -1},     {"ns:", 2},      {"spine", -1},       {"Spin", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skeleton.FindBoneIndex(qCTStringRef<>(c.name)), c.index) << c.name;
    // Bone 2 has an empty short name, yet looking up "" above gives -1 and not 2.
    EXPECT_TRUE(skeleton.m_vBones[2].GetShortName().IsEmpty());
}

TEST_F(SkeletonTest, StoredFormKeepsBonesAndOlderFilesComputeTheBox)
{
    qCSkeleton skeleton;
    qCBone& root = skeleton.AddBone("rig:Root"_qs);
    root.m_sSkinName = "Root"_qs;
    root.m_mModelBind = Translation(1, 2, 3);
    qCBone& child = skeleton.AddBone("rig:Tip"_qs);
    child.m_uParent = 0;
    child.m_bScaleCompensate = true;
    child.m_mModelBind = Translation(-4, 5, 0.5f);
    child.m_mLocalBind = Translation(-5, 3, -2.5f);
    child.m_mInverseBind = Translation(4, -5, -0.5f);
    skeleton.Finalize();
    // The box spans the model bind positions (1, 2, 3) and (-4, 5, 0.5), taking the smaller and
    // larger value per axis.
    EXPECT_EQ(skeleton.m_oBox, qCBox3(-4, 2, 0.5f, 1, 5, 3));

    qCSkeleton loaded;
    ASSERT_TRUE(BinaryRoundTrip(skeleton, loaded));
    ASSERT_EQ(loaded.GetBoneCount(), 2u);
    const qCBone& tip = loaded.m_vBones[1];
    EXPECT_STREQ(tip.m_sName.CStr(), "rig:Tip");
    // The owner must be the skeleton loaded into, not the one that was saved.
    EXPECT_EQ(tip.m_pOwner, &loaded);
    EXPECT_EQ(tip.m_uParent, 0u);
    EXPECT_TRUE(tip.m_bScaleCompensate);
    EXPECT_EQ(tip.m_mLocalBind, child.m_mLocalBind);
    EXPECT_EQ(tip.m_mInverseBind, child.m_mInverseBind);
    EXPECT_EQ(tip.m_mModelBind, child.m_mModelBind);
    EXPECT_STREQ(loaded.m_vBones[0].m_sSkinName.CStr(), "Root");
    // Finalize is not called on the loaded skeleton, so lookup and order must be ready when
    // loading returns.
    EXPECT_EQ(loaded.FindBoneIndex("Tip"_qs), 1);
    EXPECT_EQ(Order(loaded), (std::vector<u32>{0, 1}));
    EXPECT_EQ(loaded.m_oBox, skeleton.m_oBox);

    // Version 1.0 of both classes: no flag after the parent index, no box after the bones.
    skeleton.m_oBox = qCBox3(9, 9, 9, 9, 9, 9);
    std::string text = SaveAsText(skeleton);
    text = Replaced(text, "qCSkeleton[5655](1.1)", "qCSkeleton[5655](1.0)");
    text = Replaced(text, "qCBone[5652](1.1)", "qCBone[5652](1.0)");
    // Removes the flag line behind each parent index: 0 after the root's 4294967295, 1 after the
    // child's 0.
    for (int i = 0; i < 2; ++i)
        text = Replaced(text, "u|(null)=" + std::to_string(i == 0 ? 4294967295u : 0u) + "\nb|(null)=" +
                                  (i == 0 ? "0" : "1") + "\n",
                        "u|(null)=" + std::to_string(i == 0 ? 4294967295u : 0u) + "\n");
    // Starts at the last parent index so that float lines before it are kept, then cuts up to the
    // closing brace. A failed search ends at the assert, before erase could throw.
    const std::size_t box = text.find("f|", text.rfind("u|(null)=0"));
    ASSERT_NE(box, std::string::npos) << text;
    text.erase(box, text.find("}", box) - box);
    qCSkeleton old;
    ASSERT_TRUE(LoadFromText(old, text)) << text;
    ASSERT_EQ(old.GetBoneCount(), 2u);
    // The saved child had the flag set; without a stored value it falls back to false.
    EXPECT_FALSE(old.m_vBones[1].m_bScaleCompensate);
    EXPECT_EQ(old.m_oBox, qCBox3(-4, 2, 0.5f, 1, 5, 3));

    qCSkeleton empty;
    empty.ComputeBox();
    EXPECT_EQ(empty.m_oBox, qCBox3());
}

TEST_F(SkeletonTest, LoadingRefusesParentsOutsideTheSkeletonAndCycles)
{
    constexpr u32 kRoot = qCBone::kNoParent;
    struct Case
    {
        std::vector<u32> parents;
        bool accepted;
    };
    const Case cases[] = {
        {{kRoot, 0, 1}, true},
        {{kRoot, 0, kRoot, 2}, true},
        {{kRoot, 3}, false},       // parent index equals the bone count
        {{kRoot, 2, 1}, false},    // two-bone cycle below a root
        {{kRoot, 0, 3, 3}, false}, // a bone its own parent
        {{0}, false},
    };
    for (const Case& c : cases)
    {
        qCSkeleton skeleton;
        for (std::size_t i = 0; i < c.parents.size(); ++i)
            skeleton.AddBone("b"_qs).m_uParent = c.parents[i];
        EXPECT_EQ(skeleton.HasValidHierarchy(), c.accepted);
        qCSkeleton loaded;
        EXPECT_EQ(BinaryRoundTrip(skeleton, loaded), c.accepted);
        // A refused load leaves no bones behind, not even the valid ones read before the bad link.
        EXPECT_EQ(loaded.GetBoneCount(), c.accepted ? c.parents.size() : 0u);
    }
}

TEST_F(SkeletonTest, BindMatricesFollowTheParentChain)
{
    qCSkeleton skeleton;
    qCBone& root = skeleton.AddBone("Root"_qs);
    root.SetLocalBind(Translation(1, 0, 0));
    qCMatrix4 scaled;
    scaled.SetRotationScale(qCQuaternion(), {2, 2, 2});
    scaled.SetTranslation({0, 3, 0});
    skeleton.AddBone("Mid"_qs).m_uParent = 0;
    skeleton.m_vBones[1].SetLocalBind(scaled);
    skeleton.AddBone("Tip"_qs).m_uParent = 1;
    skeleton.m_vBones[2].SetLocalBind(Translation(0, 0, 1));
    skeleton.Finalize();
    // Bones were added parent first, so each parent's model bind is computed before its child's.
    for (qCBone& bone : skeleton.m_vBones)
        bone.ComputeModelBind();
    const qCBone& tip = skeleton.m_vBones[2];
    // The tip's (0, 0, 1) is doubled by Mid's scale to (0, 0, 2), then moved by (0, 3, 0) and (1,
    // 0, 0).
    EXPECT_EQ(tip.m_mModelBind.GetTranslation(), qCVec3(1, 3, 2));
    EXPECT_TRUE(tip.IsDescendantOf(skeleton.m_vBones[0]));
    EXPECT_FALSE(skeleton.m_vBones[0].IsDescendantOf(tip));
    EXPECT_EQ(tip.GetParent(), &skeleton.m_vBones[1]);
    EXPECT_EQ(skeleton.m_vBones[1].m_oLocalBindTransform.m_v3Scale, qCVec3(2, 2, 2));

    // Local bind back from the model binds, and the inverse bind undoes the model bind.
    qCBone copy = tip;
    // Cleared so that the 1 expected below can come from the computation alone: the offset 2 from
    // Mid divided by its scale 2.
    copy.m_mLocalBind = qCMatrix4();
    copy.ComputeLocalBind();
    EXPECT_NEAR(copy.m_mLocalBind.GetTranslation().m_fZ, 1.0f, 1e-5f);
    copy.ComputeInverseBind();
    EXPECT_NEAR(copy.m_mInverseBind.TransformPoint({1, 3, 2}).GetNorm(), 0.0f, 1e-5f);
    copy.m_mModelBind = qCMatrix4(); // singular
    // Zero scale on x leaves no inverse; ComputeInverseBind then yields the model bind itself.
    copy.m_mModelBind.SetRotationScale(qCQuaternion(), {0, 1, 1});
    copy.ComputeInverseBind();
    EXPECT_EQ(copy.m_mInverseBind, copy.m_mModelBind);
}

TEST_F(SkeletonTest, SkinBoneMapMatchesAfterTheFirstColon)
{
    qCSkeleton skeleton;
    // "a:b:c" and "x:b:c" both reduce to "b:c", so they match. Names without a colon are compared
    // whole, and the bone's own name plays no part.
    skeleton.AddBone("A"_qs).m_sSkinName = "a:b:c"_qs;
    skeleton.AddBone("B"_qs).m_sSkinName = "Arm"_qs;
    skeleton.AddBone("C"_qs).m_sSkinName = "Leg"_qs;
    qCTVector<qCTString<>> names;
    names.Append("x:b:c"_qs);
    names.Append("Leg"_qs);
    qSSkinBoneMap map;
    // Succeeds although "Arm" has no mesh bone: what counts is that each mesh bone finds a
    // skeleton bone.
    EXPECT_TRUE(map.Build(names, skeleton));
    EXPECT_EQ(map.m_vSkeletonBoneOfMeshBone[0], 0u);
    EXPECT_EQ(map.m_vSkeletonBoneOfMeshBone[1], 2u);
    EXPECT_EQ(map.m_vMeshBoneOfSkeletonBone[1], qSSkinBoneMap::kUnset);
    names.Append("Tail"_qs);
    // "Tail" has no counterpart, so Build reports failure but still fills in the other entries.
    EXPECT_FALSE(map.Build(names, skeleton));
    EXPECT_EQ(map.m_vSkeletonBoneOfMeshBone[2], qSSkinBoneMap::kUnset);
    EXPECT_EQ(map.m_vSkeletonBoneOfMeshBone[1], 2u);
}
