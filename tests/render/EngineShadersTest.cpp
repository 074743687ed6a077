/*
 * Checks the global references to the engine's post-processing shaders. Each accessor is paired
 * with the file it must name, and after binding the references each one must know its resource
 * class and sit in the global list while still holding no resource. The alpha flag is checked by
 * address, so it has to select one of the two existing references and not an equal copy.
 */
#include "render/EngineShaders.h"

#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class EngineShadersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

// The references exist before the program starts, in the global list, named but not loaded.
TEST_F(EngineShadersTest, ReferencesNameTheirShadersAndTheAlphaFlagPicksTheFinalOne)
{
    struct qSCase
    {
        // A reference, not a copy: the global list is searched for the address of this very
        // object.
        qCEngineShaderRef& m_rRef;
        const char* m_pFile;
    };
    const qSCase cases[] = {
        {GetFinalCombineShaderRef(), "IbFinalCombine16.px.ot"},
        {GetFinalCombineAlphaShaderRef(), "IbFinalCombine16Alpha.px.ot"},
        {GetCombinePassShaderRef(), "IbCombinePass16.px.ot"},
        {GetDownSampleShaderRef(), "IbDownSample16.px.ot"},
        {GetHorizontalBlurShaderRef(), "IbHorizontalBlurFx.px.ot"},
        {GetVerticalBlurShaderRef(), "IbVerticalBlurFx.px.ot"},
        {GetDirectCopyShaderRef(), "DirectCopy.px.ot"},
    };
    // Comes before the loop, which expects the resource class to be set but the resource itself
    // still to be null.
    BindAllGlobalReferences();
    for (const qSCase& c : cases)
    {
        EXPECT_STREQ(c.m_rRef.GetFolder().CStr(), "shaders");
        EXPECT_STREQ(c.m_rRef.GetName().CStr(), c.m_pFile);
        EXPECT_FALSE(c.m_rRef.IsEmpty()) << c.m_pFile;
        EXPECT_EQ(c.m_rRef.GetGroup(), 0u);
        EXPECT_EQ(c.m_rRef.GetResource(), nullptr) << c.m_pFile;
        EXPECT_EQ(c.m_rRef.GetResourceClass(), qCShader::s_pMetaClass) << c.m_pFile;
        ASSERT_NE(GetGlobalReferenceList(), nullptr);
        EXPECT_TRUE(GetGlobalReferenceList()->Contains(&c.m_rRef)) << c.m_pFile;
    }
    EXPECT_EQ(&GetFinalCombineShaderRef(false), &GetFinalCombineShaderRef());
    EXPECT_EQ(&GetFinalCombineShaderRef(true), &GetFinalCombineAlphaShaderRef());
}
