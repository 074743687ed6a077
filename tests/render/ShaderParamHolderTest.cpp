/*
 * Checks the holders that add one typed parameter to a set and later take it out again. The set
 * owns the parameter while the holder keeps a pointer to it, so adding, setting and removing must
 * leave both sides in agreement.
 */
#include "render/ShaderParamSet.h"

#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ShaderParamHolderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(ShaderParamHolderTest, AddToMakesAParameterOfItsKindAndRemoveFromDeletesItAlone)
{
    qCShaderParamSet set;
    // This parameter and the one added last surround the held ones, so a removal that takes a
    // neighbour along is noticed.
    set.AddFloatParam(qCHashId("before"_qs));
    qCVec2ShaderParamHolder fogRange;
    qCTextureShaderParamHolder texture;
    qCMatrix4ShaderParamHolder matrix;
    fogRange.AddTo(set, qCHashId("f2FogRange"_qs));
    texture.AddTo(set, qCHashId("u_diffuse"_qs));
    matrix.AddTo(set, qCHashId("u_matrix"_qs));
    set.AddFloatParam(qCHashId("after"_qs));
    ASSERT_EQ(set.GetCount(), 5u);
    EXPECT_NE(dynamic_cast<qCVec2ShaderParam*>(set.FindParam(qCHashId("f2FogRange"_qs))), nullptr);
    EXPECT_NE(dynamic_cast<qCTextureShaderParam*>(set.FindParam(qCHashId("u_diffuse"_qs))), nullptr);
    // The holder and the set refer to the same object, so a value set through the holder is the
    // one the set hands out.
    EXPECT_EQ(set.FindParam(qCHashId("u_matrix"_qs)), matrix.Get());
    fogRange.Set(qCVec2(1.0f, 2.0f));
    EXPECT_TRUE(fogRange.Get()->IsSet());

    // The index was built above: after the removal the name is found no more, the others are.
    fogRange.RemoveFrom(set);
    EXPECT_EQ(fogRange.Get(), nullptr);
    EXPECT_EQ(set.FindParam(qCHashId("f2FogRange"_qs)), nullptr);
    EXPECT_EQ(set.GetCount(), 4u);
    for (const char* name : {"before", "u_diffuse", "u_matrix", "after"})
        EXPECT_NE(set.FindParam(qCHashId(qCTStringRef<>(name))), nullptr) << name;

    // Empty holders do nothing; a holder whose parameter another set owns leaves it alone.
    fogRange.RemoveFrom(set);
    fogRange.Set(qCVec2(3.0f, 4.0f));
    EXPECT_EQ(set.GetCount(), 4u);
    qCShaderParamSet other;
    // The holder lets go of its parameter even though this set does not own it, while the owning
    // set keeps it. Deleting it here would leave that set with a dangling pointer.
    texture.RemoveFrom(other);
    EXPECT_EQ(texture.Get(), nullptr);
    EXPECT_NE(set.FindParam(qCHashId("u_diffuse"_qs)), nullptr);
}
