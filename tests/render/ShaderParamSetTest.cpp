/*
 * Checks the shader parameter set: adding, finding, setting, copying, saving and loading
 * parameters, and the extended set that also carries blocs. Parameters stay in the order they were
 * added, while lookups go through a separate index sorted by identifier. That index is built by
 * the first lookup and becomes invalid when parameters are added, copied in, loaded or cleared.
 * Most cases therefore do a lookup first and then make the change, so that a stale index would
 * show.
 */
#include "render/ShaderParamSet.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderTestSupport.h"
#include "render/ShaderParamBloc.h"
#include "render/ShaderVariant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Makes a name whose identifier is chosen by the caller instead of computed from the text. Cases
// can so place identifiers at the limits of the range or give two parameters the same one.
qCHashId Id(const char* name, u32 id)
{
    qCHashId hash(qCTStringRef<qChar>{name});
    hash.m_uId = id;
    return hash;
}

class ShaderParamSetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(ShaderParamSetTest, AddersMakeTheirKindUnderTheName)
{
    qCShaderParamSet set;
    // All parameters get the same name, and the set must still hold every one of them: adding does
    // not look for an existing entry.
    const qCHashId name("u_value"_qs);
    struct Case
    {
        qIShaderParam* param;
        u32 typeId;
    };
    // Elements of a braced list are evaluated from left to right, so the parameters are added in
    // table order and entry i of the set can be compared with case i.
    const Case cases[] = {
        {set.AddFloatParam(name), 5819u},
        {set.AddIntParam(name), 5820u},
        {set.AddBoolParam(name), 279466005u},
        {set.AddVec2Param(name), 40134103u},
        {set.AddVec3Param(name), 5821u},
        {set.AddVec4Param(name), 40090579u},
        {set.AddMatrix4Param(name), 40089883u},
        {set.AddTextureParam(name), 40061399u},
        {set.AddCubeMapTextureParam(name), 213450224u},
        {set.AddFloatArrayParam(name, 3), 41875461u},
        {set.AddIntArrayParam(name, 3), 41876079u},
        {set.AddVec2ArrayParam(name, 3), 41876113u},
        {set.AddVec3ArrayParam(name, 3), 41876136u},
        {set.AddVec4ArrayParam(name, 3), 41876190u},
        {set.AddMatrix4ArrayParam(name, 3), 41876219u},
        {set.AddTextureArrayParam(name, 3), 41876267u},
    };
    ASSERT_EQ(set.GetCount(), std::size(cases));
    for (u32 i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(set.GetParams()[i], cases[i].param);
        EXPECT_EQ(cases[i].param->GetTypeId(), cases[i].typeId);
        EXPECT_EQ(cases[i].param->GetName().GetId(), name.GetId());
        EXPECT_STREQ(cases[i].param->GetName().GetNameString().CStr(), "u_value");
        EXPECT_FALSE(cases[i].param->IsSet());
    }
    // Entry 13 is the Vec4 array, and the 3 passed to its adder is its capacity.
    EXPECT_EQ(static_cast<qCVec4ArrayShaderParam*>(cases[13].param)->GetCapacity(), 3u);
    // No lookup has happened yet, so there is no valid index.
    EXPECT_FALSE(set.IsSorted());

    qIMetaClass* meta = FindMetaClassById(0x02630F82u);
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetLabel().CStr(), "Shaders params");
    auto* params = meta->FindPropertyByName<qIMetaProperty>("UiGetParams"_qs, false);
    ASSERT_NE(params, nullptr);
    EXPECT_STREQ(params->GetLabel().CStr(), "Params");
    EXPECT_EQ(params->GetValueType(), GetMetaType<qCTVector<qIShaderParam*>>());
    // The second class is the extended set's kind of entry in the meta system: its base must be
    // the class found above, so it inherits the parameter property.
    qIMetaClass* ex = FindMetaClassById(0x0DCF609Bu);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(ex->GetBaseClass(), meta);
}

TEST_F(ShaderParamSetTest, TheIndexSortsIdsAsUnsignedAndKeepsEqualIdsInOrder)
{
    qCShaderParamSet set;
    EXPECT_EQ(set.FindParam(Id("a", 5)), nullptr);
    EXPECT_TRUE(set.IsSorted()); // an empty index is a valid one

    // Identifiers are added out of order, several with the top bit set. Compared as signed
    // numbers, 0xFFFFFFFF would be -1 and sort before 0; as unsigned it has to come last.
    qIShaderParam* high = set.AddFloatParam(Id("high", 0xFFFFFFFFu));
    EXPECT_FALSE(set.IsSorted());
    qIShaderParam* zero = set.AddIntParam(Id("zero", 0));
    qIShaderParam* firstMid = set.AddVec2Param(Id("mid", 0x80000000u));
    qIShaderParam* low = set.AddBoolParam(Id("low", 7));
    qIShaderParam* secondMid = set.AddVec3Param(Id("mid", 0x80000000u));
    qIShaderParam* other = set.AddVec4Param(Id("other", 0x90000000u));

    EXPECT_EQ(set.FindParam(Id("high", 0xFFFFFFFFu)), high);
    EXPECT_TRUE(set.IsSorted());
    const u32 ids[] = {0, 7, 0x80000000u, 0x80000000u, 0x90000000u, 0xFFFFFFFFu};
    // The two parameters with identifier 0x80000000 keep the order in which they were added.
    const qIShaderParam* order[] = {zero, low, firstMid, secondMid, other, high};
    ASSERT_EQ(set.GetIndex().GetCount(), 6u);
    for (u32 i = 0; i < 6; ++i)
    {
        EXPECT_EQ(set.GetIndex()[i].m_uId, ids[i]) << i;
        EXPECT_EQ(set.GetIndex()[i].m_pParam, order[i]) << i;
    }
    EXPECT_EQ(set.FindParam(0u), zero);
    EXPECT_EQ(set.FindParam(7u), low);
    EXPECT_EQ(set.FindParam(0x90000000u), other);
    const qIShaderParam* mid = set.FindParam(0x80000000u);
    // With equal identifiers the lookup may return either parameter, so callers must not count on
    // getting the first.
    EXPECT_TRUE(mid == firstMid || mid == secondMid);
    // These values lie right beside stored ones, where a search that is off by one would return a
    // neighbour.
    for (u32 absent : {1u, 8u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFEu})
        EXPECT_EQ(set.FindParam(absent), nullptr) << absent;

    // Searches of every size find each id.
    qCShaderParamSet many;
    // 7919 leaves 41 when divided by 101, so the identifiers run 0, 123, 246, 66 and so on,
    // unsorted. As 101 is prime, the 37 values are all different. Multiplying by 3 leaves gaps, so
    // id + 1 is never stored.
    for (u32 i = 0; i < 37; ++i)
        many.AddFloatParam(Id("p", (i * 7919u) % 101u * 3u));
    for (u32 i = 0; i < 37; ++i)
    {
        const u32 id = (i * 7919u) % 101u * 3u;
        ASSERT_NE(many.FindParam(id), nullptr) << id;
        EXPECT_EQ(many.FindParam(id)->GetName().GetId(), id);
        EXPECT_EQ(many.FindParam(id + 1), nullptr) << id + 1;
    }
}

TEST_F(ShaderParamSetTest, SettersChangeOnlyParametersOfTheirKindThatExist)
{
    qCShaderParamSet set;
    qCFloatShaderParam* time = set.AddFloatParam(qCHashId("time"_qs));
    qCVec3ArrayShaderParam* points = set.AddVec3ArrayParam(qCHashId("u_points"_qs), 2);

    EXPECT_TRUE(set.SetValue<qCFloatShaderParam>(qCHashId("time"_qs), 2.5f));
    EXPECT_TRUE(time->IsSet());
    EXPECT_EQ(time->GetValue(), 2.5f);
    EXPECT_FALSE(set.SetValue<qCFloatShaderParam>(qCHashId("absent"_qs), 1.0f));
    EXPECT_FALSE(set.SetValue<qCIntShaderParam>(qCHashId("time"_qs), 1)); // another kind
    // The failed calls above must neither add a parameter nor change the existing one.
    EXPECT_EQ(set.GetCount(), 2u);
    EXPECT_EQ(time->GetValue(), 2.5f);

    qCTVector<qCVec3> values;
    values.Append(qCVec3(1, 2, 3));
    EXPECT_TRUE(set.SetValues<qCVec3ArrayShaderParam>(qCHashId("u_points"_qs), values));
    // The array has room for 2 elements but received 1, and the count follows the values given,
    // not the capacity.
    EXPECT_EQ(points->GetCount(), 1u);

    qCTextureShaderParam* texture = set.FindOrAddTextureParam(qCHashId("u_diffuse"_qs));
    // The second call finds the first parameter instead of adding another, so the count rises from
    // 2 to 3 only.
    EXPECT_EQ(set.FindOrAddTextureParam(qCHashId("u_diffuse"_qs)), texture);
    EXPECT_EQ(set.GetCount(), 3u);
}

TEST_F(ShaderParamSetTest, CopyResetAndClearWorkOnEveryParameter)
{
    qCShaderParamSet source;
    source.AddFloatParam(qCHashId("a"_qs))->SetValue(1.5f);
    qCVec2ArrayShaderParam* array = source.AddVec2ArrayParam(qCHashId("b"_qs), 3);
    array->SetAt(0, qCVec2(1, 2));
    source.AddMatrix4Param(qCHashId("c"_qs));

    qCShaderParamSet copy;
    copy.AddIntParam(qCHashId("old"_qs));
    // This lookup builds an index that points to the old parameter. The copy replaces the
    // parameters, so keeping that index would leave it pointing at a removed one.
    ASSERT_NE(copy.FindParam(qCHashId("old"_qs)), nullptr);
    copy.CopyFrom(source);
    EXPECT_FALSE(copy.IsSorted());
    ASSERT_EQ(copy.GetCount(), 3u);
    EXPECT_EQ(copy.FindParam(qCHashId("old"_qs)), nullptr);
    for (u32 i = 0; i < 3; ++i)
    {
        // The copy holds its own objects of the same classes, so changing or deleting one set
        // leaves the other alone.
        EXPECT_NE(copy.GetParams()[i], source.GetParams()[i]);
        EXPECT_EQ(copy.GetParams()[i]->GetMetaClass(), source.GetParams()[i]->GetMetaClass());
        // This also holds for the matrix, which was never given a value in the source: a copied
        // parameter counts as set.
        EXPECT_TRUE(copy.GetParams()[i]->IsSet());
    }
    EXPECT_EQ(static_cast<qCFloatShaderParam*>(copy.GetParams()[0])->GetValue(), 1.5f);
    EXPECT_EQ(copy.GetParams()[1]->GetCount(), 3u); // a clone uses the whole storage

    // The result does not matter; the call only builds the index. Resetting changes values but no
    // identifiers, so the index stays valid.
    copy.FindParam(0u);
    copy.ResetParams();
    EXPECT_TRUE(copy.IsSorted());
    EXPECT_EQ(static_cast<qCFloatShaderParam*>(copy.GetParams()[0])->GetValue(), 0.0f);
    // Resetting empties an array, while a single value goes back to zero.
    EXPECT_EQ(copy.GetParams()[1]->GetCount(), 0u);

    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(copy.IsSorted());
    EXPECT_EQ(copy.FindParam(qCHashId("a"_qs)), nullptr);
}

TEST_F(ShaderParamSetTest, ReadingReplacesTheParametersAndTheIndex)
{
    qCShaderParamSet set;
    set.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(1, 0.5f, 0, 1));
    set.AddFloatArrayParam(qCHashId("u_weights"_qs), 2)->SetAt(1, 4.0f);
    set.AddBoolParam(qCHashId("u_on"_qs))->SetValue(true);
    const std::string text = SaveAsText(set);
    EXPECT_NE(text.find("Vector.Length=3"), std::string::npos) << text;

    qCShaderParamSet loaded;
    loaded.AddIntParam(qCHashId("stale"_qs));
    EXPECT_EQ(loaded.FindParam(qCHashId("u_color"_qs)), nullptr); // the index is built
    ASSERT_TRUE(LoadFromText(loaded, text));
    // Loading has thrown the earlier index away. Without that, the lookup of the stale name below
    // could reach a parameter that is gone.
    EXPECT_FALSE(loaded.IsSorted());
    ASSERT_EQ(loaded.GetCount(), 3u);
    EXPECT_EQ(loaded.FindParam(qCHashId("stale"_qs)), nullptr);
    auto* color = dynamic_cast<qCVec4ShaderParam*>(loaded.FindParam(qCHashId("u_color"_qs)));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->GetValue(), qCVec4(1, 0.5f, 0, 1));
    EXPECT_TRUE(color->IsSet());
    // Array names are not stored: the array comes back unnamed, with its elements.
    auto* weights = dynamic_cast<qCFloatArrayShaderParam*>(loaded.GetParams()[1]);
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights->GetCapacity(), 2u);
    EXPECT_EQ(*weights->GetAt(1), 4.0f);

    qCShaderParamSet binary;
    ASSERT_TRUE(BinaryRoundTrip(set, binary));
    ASSERT_EQ(binary.GetCount(), 3u);
    EXPECT_NE(binary.FindParam(qCHashId("u_on"_qs)), nullptr);
}

TEST_F(ShaderParamSetTest, NullAndRepeatedParametersInAFileAreLeftOutAndReported)
{
    qCShaderParamSet set;
    set.AddFloatParam(qCHashId("a"_qs));
    set.AddFloatParam(qCHashId("b"_qs));
    const std::string text = SaveAsText(set);
    // The saved text is edited by hand: the line of the second element is cut out up to its line
    // end and replaced, and the text around it stays as saved.
    const std::size_t at = text.find("Vector[1]");
    ASSERT_NE(at, std::string::npos) << text;
    const std::size_t end = text.find('\n', at);
    // The second element names no object, or the first one again (which would be deleted twice).
    for (const char* second : {"NULL", "&0"})
    {
        SCOPED_TRACE(second);
        const std::string edited = text.substr(0, at) + "Vector[1]=" + second + text.substr(end);
        CLogCapture log;
        qCShaderParamSet loaded;
        // A bad element does not make the load fail. It is dropped with an error in the log, and
        // the valid first element can still be found.
        EXPECT_TRUE(LoadFromText(loaded, edited));
        ASSERT_EQ(loaded.GetCount(), 1u);
        EXPECT_NE(loaded.FindParam(qCHashId("a"_qs)), nullptr);
        EXPECT_TRUE(log.Contains({"null or repeated parameters"}, qSLogLevel::Error));
    }
}

TEST_F(ShaderParamSetTest, ExtendedSetsDeleteTheirBlocs)
{
    qCShaderParamSetEx set;
    auto* bloc = new qCShaderParamBlocValues;
    bloc->m_oParams.AddFloatParam(qCHashId("u_bloc"_qs));
    set.m_vBlocs.Append(bloc);
    set.m_vBlocParamIds.Append(qCHashId("u_bloc"_qs).GetId());
    // The set owns its blocs, so clearing deletes them. The identifier list belongs to the blocs
    // and has to be emptied along with them.
    set.ClearBlocs();
    EXPECT_TRUE(set.m_vBlocs.IsEmpty());
    EXPECT_TRUE(set.m_vBlocParamIds.IsEmpty());
    set.m_vBlocs.Append(new qCShaderParamBlocValues); // freed with the set

    // No case in this file adds to the global set, so it is expected to be empty here.
    EXPECT_TRUE(GetGlobalShaderParams().IsEmpty());
}

namespace
{
// Records which sets are applied and in which order. The options are checked inside the call, so
// every application must arrive with stage 3 and the flag off.
class qCApplyRecordingModule : public qCRecordingRenderModule
{
public:
    void ApplyShaderParams(qCShaderVariant&, qCShaderParamSet& set, const qSShaderParamsOptions& options) override
    {
        m_vApplied.push_back(&set);
        EXPECT_EQ(options.m_uStage, 3u);
        EXPECT_FALSE(options.m_bFlag);
    }
    std::vector<const qCShaderParamSet*> m_vApplied;
};
} // namespace

TEST_F(ShaderParamSetTest, AnExtendedSetAppliesItselfThenEachBlocThatHoldsParameters)
{
    // The module has to exist before ApplyTo is called, because that is where the calls are
    // recorded.
    qCApplyRecordingModule module;
    qCShaderVariant variant;
    qCShaderParamSetEx set;
    set.ApplyTo(variant); // nothing to apply
    EXPECT_TRUE(module.m_vApplied.empty());

    auto* empty = new qCShaderParamBlocValues;
    auto* filled = new qCShaderParamBlocValues;
    filled->m_oParams.AddFloatParam(qCHashId("u_bloc"_qs));
    set.m_vBlocs.Append(empty);
    set.m_vBlocs.Append(filled);
    set.ApplyTo(variant);
    // Neither the set itself nor the first bloc holds a parameter, so only the filled bloc reaches
    // the module.
    EXPECT_EQ(module.m_vApplied, (std::vector<const qCShaderParamSet*>{&filled->m_oParams}));

    module.m_vApplied.clear();
    set.AddFloatParam(qCHashId("time"_qs));
    set.ApplyTo(variant);
    // Now that the set has a parameter of its own it is applied first, and the filled bloc
    // follows; the empty bloc is still skipped.
    EXPECT_EQ(module.m_vApplied, (std::vector<const qCShaderParamSet*>{&set, &filled->m_oParams}));
}
