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
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Bones named as given, each with the parent of the same index.
void AddBones(qCSkeleton& skeleton, const std::vector<const char*>& names, const std::vector<u32>& parents)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        skeleton.AddBone(qCTStringRef<>(names[i])).m_uParent = parents[i];
}

std::vector<u32> Order(const qCSkeleton& skeleton)
{
    return std::vector<u32>(skeleton.m_vHierarchyOrder.begin(), skeleton.m_vHierarchyOrder.end());
}

qCMatrix4 Translation(f32 x, f32 y, f32 z)
{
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
    EXPECT_EQ(Order(skeleton), (std::vector<u32>{0, 4, 1, 2, 3}));
    EXPECT_EQ(std::vector<u32>(skeleton.m_vParents.begin(), skeleton.m_vParents.end()),
              (std::vector<u32>{kRoot, 0, 0, 1, kRoot}));
    EXPECT_EQ(skeleton.GetRootBoneIndex(), 0);

    // A parent outside the skeleton and a two-bone cycle are never reached from a root.
    qCSkeleton broken;
    AddBones(broken, {"R", "X", "Y", "Z", "W"}, {kRoot, 99, 3, 2, 0});
    broken.Finalize();
    EXPECT_EQ(Order(broken), (std::vector<u32>{0, 4}));

    // A long chain is expanded without recursion.
    qCSkeleton chain;
    chain.AddBone("root"_qs);
    for (u32 i = 1; i < 20000; ++i)
        chain.AddBone("b"_qs).m_uParent = i - 1;
    chain.Finalize();
    ASSERT_EQ(chain.m_vHierarchyOrder.GetCount(), 20000u);
    EXPECT_EQ(chain.m_vHierarchyOrder[19999], 19999u);

    qCSkeleton rootless;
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
    const Case cases[] = {
        {"Spine", 0}, {"ns:Spine", 0}, {"other:Spine", -1}, {"Arm", 1}, {"Hand", 3},
        {"", -1},     {"ns:", 2},      {"spine", -1},       {"Spin", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skeleton.FindBoneIndex(qCTStringRef<>(c.name)), c.index) << c.name;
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
    EXPECT_EQ(skeleton.m_oBox, qCBox3(-4, 2, 0.5f, 1, 5, 3));

    qCSkeleton loaded;
    ASSERT_TRUE(BinaryRoundTrip(skeleton, loaded));
    ASSERT_EQ(loaded.GetBoneCount(), 2u);
    const qCBone& tip = loaded.m_vBones[1];
    EXPECT_STREQ(tip.m_sName.CStr(), "rig:Tip");
    EXPECT_EQ(tip.m_pOwner, &loaded);
    EXPECT_EQ(tip.m_uParent, 0u);
    EXPECT_TRUE(tip.m_bScaleCompensate);
    EXPECT_EQ(tip.m_mLocalBind, child.m_mLocalBind);
    EXPECT_EQ(tip.m_mInverseBind, child.m_mInverseBind);
    EXPECT_EQ(tip.m_mModelBind, child.m_mModelBind);
    EXPECT_STREQ(loaded.m_vBones[0].m_sSkinName.CStr(), "Root");
    EXPECT_EQ(loaded.FindBoneIndex("Tip"_qs), 1);
    EXPECT_EQ(Order(loaded), (std::vector<u32>{0, 1}));
    EXPECT_EQ(loaded.m_oBox, skeleton.m_oBox);

    // Version 1.0 of both classes: no flag after the parent index, no box after the bones.
    skeleton.m_oBox = qCBox3(9, 9, 9, 9, 9, 9);
    std::string text = SaveAsText(skeleton);
    text = Replaced(text, "qCSkeleton[5655](1.1)", "qCSkeleton[5655](1.0)");
    text = Replaced(text, "qCBone[5652](1.1)", "qCBone[5652](1.0)");
    for (int i = 0; i < 2; ++i)
        text = Replaced(text, "u|(null)=" + std::to_string(i == 0 ? 4294967295u : 0u) + "\nb|(null)=" +
                                  (i == 0 ? "0" : "1") + "\n",
                        "u|(null)=" + std::to_string(i == 0 ? 4294967295u : 0u) + "\n");
    const std::size_t box = text.find("f|", text.rfind("u|(null)=0"));
    ASSERT_NE(box, std::string::npos) << text;
    text.erase(box, text.find("}", box) - box);
    qCSkeleton old;
    ASSERT_TRUE(LoadFromText(old, text)) << text;
    ASSERT_EQ(old.GetBoneCount(), 2u);
    EXPECT_FALSE(old.m_vBones[1].m_bScaleCompensate);
    EXPECT_EQ(old.m_oBox, qCBox3(-4, 2, 0.5f, 1, 5, 3));

    qCSkeleton empty;
    empty.ComputeBox();
    EXPECT_EQ(empty.m_oBox, qCBox3());
}
