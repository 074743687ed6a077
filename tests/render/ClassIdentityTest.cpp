// Reflected identities of the effect, animation, image and material-editing classes: name, type id,
// base and abstract flag, as files record them.
#include "meta/CollectionMetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"
#include "render/MaterialDef.h"
#include "render/shadergraph/ImageProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One expected row of the identity test. The type id is the lookup key and the other fields are
// checked against the class it finds, so a wrong id shows up as a missing class or as another
// class's name.
struct qSIdentity
{
    const char* m_pName;
    u32 m_uTypeId;
    // Handed to ExpectRegisteredClass as it stands; the loop does not turn a null into a name
    // first.
    const char* m_pBase;
    // Compared for equality, so a concrete class that carries the abstract flag fails just as an
    // abstract class without it does.
    bool m_bAbstract;
};

// The loop treats each row on its own, so the order is free and covering another class takes only
// a new row. A base is given by name and need not have a row of its own.
const qSIdentity kIdentities[] = {
    {"qIImageProcessor", 0x0CFA24D3u, "", true},
    {"qCLogImageProcessor", 0x0CFA26AFu, "qIImageProcessor", false},
    {"qCMaxSizeImageProcessor", 0x0D146A4Cu, "qIImageProcessor", false},
    {"qCSizeFactorImageProcessor", 0x1413BD59u, "qIImageProcessor", false},
    {"qCOpacifyImageProcessor", 0x0D148D78u, "qIImageProcessor", false},
    {"qCSplitAlphaChannelYImageProcessor", 0x0DE1E15Fu, "qIImageProcessor", false},
    {"qCStretchSqPow2ImageProcessor", 0x0D148D79u, "qIImageProcessor", false},
    {"qCBlitSqPow2ImageProcessor", 0x0D148D7Au, "qIImageProcessor", false},
    {"qCFillTransparentAlphaImageProcessor", 0x100DDB22u, "qIImageProcessor", false},
    {"qI3dBeamEffectorSetting", 0x1245F349u, nullptr, true},
    {"qI3dBeamEffector", 0x1245F35Au, nullptr, true},
    {"qC3dBeamEffectorColorRampSetting", 0x124B494Cu, "qI3dBeamEffectorSetting", false},
    {"qC3dBeamEffectorColorRamp", 0x124B4B6Bu, "qI3dBeamEffector", false},
    {"qC3dBeamEffectorAlphaRampSetting", 0x124B59E5u, "qI3dBeamEffectorSetting", false},
    {"qC3dBeamEffectorAlphaRamp", 0x124B59E9u, "qI3dBeamEffector", false},
    {"qC3dBeamEffectorSizeRampSetting", 0x124B5BD9u, "qI3dBeamEffectorSetting", false},
    {"qC3dBeamEffectorSizeRamp", 0x124B5BDDu, "qI3dBeamEffector", false},
    {"qC3dBeamEffectorFadeSetting", 0x124B8B9Du, "qI3dBeamEffectorSetting", false},
    {"qC3dBeamEffectorFade", 0x124B8BA9u, "qI3dBeamEffector", false},
    {"qC3dBeamEffectorRandomOffsetSetting", 0x1251CFFCu, "qI3dBeamEffectorSetting", false},
    {"qC3dBeamEffectorRandomOffset", 0x1251D00Cu, "qI3dBeamEffector", false},
    {"qC3dBeamEffectorUvOffsetSetting", 0x1251DE7Fu, "qI3dBeamEffectorSetting", false},
    {"qC3dBeamEffectorUvOffset", 0x1251E1BCu, "qI3dBeamEffector", false},
    {"qC3dBeamEffectorOscillationSetting", 0x12536AC6u, "qI3dBeamEffectorSetting", false},
    {"qC3dBeamEffectorOscillation", 0x12536ACAu, "qI3dBeamEffector", false},
    {"qI3dBeamRendererSetting", 0x124FB41Bu, nullptr, true},
    {"qI3dBeamRenderer", 0x124FB422u, nullptr, true},
    {"qC3dMeshBeamRendererSetting", 0x124FB730u, "qI3dBeamRendererSetting", false},
    {"qC3dMeshBeamRenderer", 0x124FB735u, "qI3dBeamRenderer", false},
    {"qIAnimNode", 0x02F54A43u, "", true},
    {"qCAnimLerpNode", 0x02F5A7FCu, "qIAnimNode", false},
    {"qCAnimAutoLerpNode", 0x030F9959u, "qCAnimLerpNode", false},
    {"qCAnimMultiBlendNode", 0x0FA89E0Du, "qIAnimNode", false},
    {"qCAnimQuadDirBlendNode", 0x0FADF24Bu, "qIAnimNode", false},
    {"qCAnimQuadDirTwoSpeedBlendNode", 0x0FB0902Du, "qIAnimNode", false},
    {"qCAnimAddNode", 0x14FF814Eu, "qIAnimNode", false},
    {"qCAnimPhysicNode", 0x1535B50Fu, "qIAnimNode", false},
    {"qIEntityCpntSettings", 0x0C608329u, nullptr, true},
    {"qIEntityCpnt", 0x0C60832Cu, nullptr, true},
    {"qCEntityCpntShaderParamSettings", 0x107342BFu, "qIEntityCpntSettings", false},
    {"qCEntityCpntShaderParam", 0x107342C3u, "qIEntityCpnt", false},
    {"qSParticleOrientType", 0x10A038FBu, nullptr, false},
};

// One expected row for a class that also carries a label and a version. It has no abstract column;
// the test checks that flag separately for one class.
struct qSDescribedClass
{
    const char* m_pName;
    u32 m_uTypeId;
    const char* m_pBase;
    const char* m_pLabel;
    // Paired with a major version of 1 in the test: qCMaterialDef with 18 is expected as {1, 18},
    // and a row with 0 as {1, 0}.
    u16 m_uMinor;
};

// Ids are compared as whole 32-bit values, so short ones such as 0x16C5 stand beside long ones
// such as 0x04180BDA with no special handling.
const qSDescribedClass kMaterialEditing[] = {
    {"qCMaterialDefParam", 0x04180BDAu, "qISerializable", "Material parameter", 0},
    {"qCMaterialDefParamFloat", 0x0418A240u, "qCMaterialDefParam", "Float material parameter", 0},
    {"qCMaterialDefParamInt", 0x1103278Eu, "qCMaterialDefParam", "Int material parameter", 0},
    {"qCMaterialDefParamBool", 0x11032629u, "qCMaterialDefParam", "Bool material parameter", 0},
    {"qCMaterialDefParamFloat2", 0x0418A536u, "qCMaterialDefParam", "Float2 material parameter", 0},
    {"qCMaterialDefParamFloat3", 0x041880E3u, "qCMaterialDefParam", "Float3 material parameter", 0},
    {"qCMaterialDefParamColor", 0x0518C620u, "qCMaterialDefParam", "Color material parameter", 0},
    {"qCMaterialDefParamMatrix4", 0x0C8ED5D5u, "qCMaterialDefParam", "Matrix material parameter", 0},
    {"qCMaterialDefParamTexture", 0x04838D03u, "qCMaterialDefParam", "Texture material parameter", 0},
    {"qCMaterialDefParamCubeMapTexture", 0x0CB8FE47u, "qCMaterialDefParam", "CubeMapTexture material parameter", 0},
    {"qCMaterialDefRenderPass", 0x140BDA60u, "qISerializable", "Material Render Pass", 0},
    {"qCMaterialDefParamList", 0x0C8DBCABu, "qISerializable", "Material param list", 0},
    {"qCMaterialDef", 0x040E5276u, "qISerializable", "Material", 18},
    {"qCMaterialEditionListEntry", 0x04DFD3EEu, "qISerializable", "Material entry", 0},
    {"qCMaterialEditionListGo", 0x04DFD312u, "qCGameObject", "Material edition list", 0},
    {"qCPixelShaderFxGraph", 0x16C5u, "qC2dGraph", "Shader graph", 4},
    {"qC2dGraphPlugBool", 0x169Fu, "qI2dGraphPlug", "Bool plug", 0},
    {"qC2dGraphPlugColor", 0x16A0u, "qI2dGraphPlug", "Color plug", 0},
    {"qC2dGraphPlugInt", 0x16A1u, "qI2dGraphPlug", "Int plug", 0},
    {"qCShaderGraphPlugTexture", 0x16A2u, "qI2dGraphPlug", "Texture plug", 0},
    {"qC2dGraphPlugFloat", 0x16A3u, "qI2dGraphPlug", "Float plug", 0},
    {"qC2dGraphPlugFloat2", 0x16A4u, "qI2dGraphPlug", "Float2 plug", 0},
    {"qC2dGraphPlugFloat3", 0x16A5u, "qI2dGraphPlug", "Float3 plug", 0},
    {"qC2dGraphPlugMatrix4", 0x0C8ED7B8u, "qI2dGraphPlug", "Matrix4 plug", 0},
    {"qCShaderGraphPlugCubeMapTexture", 0x0CB8FCD3u, "qI2dGraphPlug", "CubeMapTexture plug", 0},
    {"qCShaderGraphPlugShadowTexture", 0x13A797A5u, "qI2dGraphPlug", "Comp texture plug", 0},
};

class ClassIdentityTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. The lookups by id below and the direct reads
    // of s_pMetaClass rely on the meta system being started by then.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

// Looks each row up by id, lets the shared helper compare the identity, then checks the abstract
// flag here. The version and label arguments are left empty, since these rows hold neither.
TEST_F(ClassIdentityTest, EffectAnimationAndImageClassesAreRegisteredUnderTheirIds)
{
    for (const qSIdentity& row : kIdentities)
    {
        const qIMetaClass* meta = FindMetaClassById(row.m_uTypeId, false);
        ExpectRegisteredClass(meta, {row.m_pName, row.m_uTypeId, row.m_pBase, {}, nullptr});
        // The pointer went to the helper unchecked. This guard keeps an unregistered class from
        // being dereferenced, so the loop still reaches the rows after it.
        if (meta)
        {
            EXPECT_EQ(meta->HasFlags(MetaClass_Abstract), row.m_bAbstract) << row.m_pName;
        }
    }
    // Kind-of follows the bases, not the reverse.
    const qIMetaClass* lerp = FindMetaClassById(0x02F5A7FCu, false);
    // The two ids are qCAnimLerpNode and qCAnimAutoLerpNode. The second is the one row of
    // kIdentities whose base is itself a derived class.
    const qIMetaClass* autoLerp = FindMetaClassById(0x030F9959u, false);
    // Must be fatal, because both pointers are dereferenced next.
    ASSERT_TRUE(lerp && autoLerp);
    EXPECT_TRUE(autoLerp->IsKindOf(lerp));
    EXPECT_FALSE(lerp->IsKindOf(autoLerp));
}

TEST_F(ClassIdentityTest, MaterialEditingClassesCarryTheirDescriptions)
{
    for (const qSDescribedClass& row : kMaterialEditing)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false),
                              {row.m_pName, row.m_uTypeId, row.m_pBase, {1, row.m_uMinor}, row.m_pLabel});
    // Looks the class up through its compile-time constant instead of the table's literal, which
    // also ties kTypeId to a registered class.
    EXPECT_TRUE(FindMetaClassById(qCMaterialDefParam::kTypeId, false)->HasFlags(MetaClass_Abstract));
}

// Creating a meta class a second time must hand back the first one. The test keeps the pointers
// and the class count from before, repeats the creation for two classes, and compares by address
// and by number.
TEST_F(ClassIdentityTest, RegisteringAKnownIdAgainReusesItsClass)
{
    MetaRegistry();
    // Taken before the repeated creation: a duplicate entry would raise the count even if the
    // static pointers stayed the same.
    const u32 classes = MetaRegistry().m_vClasses.GetCount();
    qIMetaClass* processor = qCOpacifyImageProcessor::s_pMetaClass;
    qIMetaClass* def = qCMaterialDef::s_pMetaClass;
    qCOpacifyImageProcessor::_CreateMetaClass();
    qCMaterialDef::_CreateMetaClass();
    EXPECT_EQ(qCOpacifyImageProcessor::s_pMetaClass, processor);
    EXPECT_EQ(qCMaterialDef::s_pMetaClass, def);
    EXPECT_EQ(MetaRegistry().m_vClasses.GetCount(), classes);
}

TEST_F(ClassIdentityTest, BoneAttachRegistersItsMembersAndScriptMethods)
{
    // The cast gives null both for an unknown id and for a meta class of another kind, so the one
    // assertion below covers both.
    const auto* meta = dynamic_cast<const qCMetaClass*>(FindMetaClassById(0x07282682u, false));
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->HasFlags(0x4));
    // The members are looked up by id alone; a failure prints the id in hexadecimal, as it is
    // written here.
    for (u32 id : {0x07283FF7u, 0x07283FC2u, 0x079D36ABu})
        EXPECT_NE(meta->FindAttributeById<qIMetaMember>(id, false), nullptr) << std::hex << id;
    // The setter is the one script method here that takes an argument, so it is checked apart from
    // the four in the loop.
    const auto* set = meta->FindMethodByName<qIMetaMethod>("Sc_SetAttached"_qs, false);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetArgumentCount(), 1u);
    EXPECT_STREQ(set->GetArgument(0)->GetDisplayName().CStr(), "Attached");
    // Names are matched as registered, so the spelling of Sc_ToggleAttachement has to stay in step
    // with the registration.
    for (const char* name : {"Sc_IsAttached", "Sc_ToggleAttachement", "Sc_Attach", "Sc_Detach"})
    {
        const auto* method = meta->FindMethodByName<qIMetaMethod>(qCTStringRef<qChar>(name), false);
        ASSERT_NE(method, nullptr) << name;
        EXPECT_EQ(method->GetArgumentCount(), 0u) << name;
    }
}

TEST_F(ClassIdentityTest, MaterialReferenceListsReportTheMaterialReferenceAsElement)
{
    // Fetched through the same qSTMetaTypeOf the containers use for their own types. The
    // comparisons below are by address: an equal but separate meta type for the element would
    // fail.
    const qIMetaType* reference = qSTMetaTypeOf<qCTResourceRef<qCMaterial>>::Get();
    ASSERT_NE(reference, nullptr);
    // The casts also prove the kind of each container: a list described by some other meta class
    // gives null and stops the test at the assertion.
    const auto* vector = dynamic_cast<const qIVectorMetaClass*>(qSTMetaTypeOf<qCTVector<qCTResourceRef<qCMaterial>>>::Get());
    const auto* buffer = dynamic_cast<const qIBufferMetaClass*>(qSTMetaTypeOf<qCTBuffer<qCTResourceRef<qCMaterial>>>::Get());
    ASSERT_TRUE(vector && buffer);
    EXPECT_EQ(vector->GetElementType(), reference);
    EXPECT_EQ(buffer->GetElementType(), reference);
}
