/*
 * Checks what shader parameter bloc definitions and values keep when they are saved and loaded,
 * and how values hold on to their definition. The same source goes through the text format and the
 * binary format, and both must give the same result.
 */
#include "render/ShaderParamBloc.h"

#include "meta/MetaTestSupport.h"
#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class ShaderParamBlocTest : public ::testing::Test
{
protected:
    // googletest runs this once before the first case of the suite, so the meta system is up
    // before any parameter is made or loaded.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

// Only the parameters are stored: identifier, index and name come back as 0 and empty.
TEST_F(ShaderParamBlocTest, DefinitionsAndValuesStoreTheirParametersOnly)
{
    qCShaderParamBlocDef source;
    source.m_oParams.AddVec4Param(qCHashId("u_tint"_qs))->SetValue(qCVec4(1, 2, 3, 4));
    source.m_oParams.AddFloatParam(qCHashId("u_gain"_qs))->SetValue(0.5f);
    source.m_uId = 12;
    source.m_uIndex = 3;
    source.m_sName.Assign("Tint"_qs);
    for (bool text : {true, false})
    {
        qCShaderParamBlocDef loaded;
        // A value that is neither the source's 12 nor the default shows whether loading touches
        // the identifier.
        loaded.m_uId = 99;
        ASSERT_TRUE(text ? LoadFromText(loaded, SaveAsText(source)) : BinaryRoundTrip(source, loaded));
        ASSERT_EQ(loaded.m_oParams.GetCount(), 2u);
        const auto* tint = dynamic_cast<const qCVec4ShaderParam*>(loaded.m_oParams.FindParam(qCHashId("u_tint"_qs)));
        ASSERT_NE(tint, nullptr);
        EXPECT_EQ(tint->GetValue(), qCVec4(1, 2, 3, 4));
        EXPECT_EQ(loaded.m_uId, 99u); // not stored: what the object held stays
        EXPECT_EQ(loaded.m_uIndex, 0u);
        EXPECT_TRUE(loaded.m_sName.IsEmpty());
    }

    // Values hold their definition counted and let it go with them.
    qCShaderParamBlocDef definition;
    {
        // The inner scope destroys the values before the count is read again. The definition is
        // declared outside it and so outlives its user: the count is 1 inside and 0 afterwards.
        qCShaderParamBlocValues values;
        values.m_pDef = &definition;
        values.m_oParams.CopyFrom(source.m_oParams);
        EXPECT_EQ(definition.GetReferenceCount(), 1);
        qCShaderParamBlocValues loaded;
        ASSERT_TRUE(BinaryRoundTrip(values, loaded));
        EXPECT_EQ(loaded.m_oParams.GetCount(), 2u);
        // The link to the definition is not stored, so loaded values come back without one and the
        // caller has to set it.
        EXPECT_FALSE(loaded.m_pDef);
    }
    EXPECT_EQ(definition.GetReferenceCount(), 0);
}
