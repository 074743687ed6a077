// The shader-parameter component adds its parameter to the graphic component's overrides (never in
// place of an override's own), follows its value, honours the material filter and reads back.
#include "entity/graphics/EntityCpntShaderParam.h"

#include "app/PerformanceProfile.h"
#include "entity/EntityTestSupport.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "render/MaterialOverride.h"
#include "render/ShaderParamSet.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Key of the global value that one test declares, binds as the parameter's source and then
// changes; the calls only meet because they share it.
constexpr i32 kTintValue = 0x5200;

// Fixture with two settings objects, a graphic and a shader parameter, linked by name. A test
// edits the settings first and then calls Spawn(), which builds an entity from them; the result is
// read from the graphic component's first override.
class EntityShaderParamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        m_pGlobals = m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
        m_oGraphic.m_oName.SetNameString(qCTString<qChar>("Body"));
        m_oGraphic.m_bInitiallyActive = true;
        // Only the entry of the running profile is filled, so the mesh and the material are there
        // for the profile the test runs under.
        qC3dGraphicObjectSettings& entry = m_oGraphic.m_oProfile.GetForProfile(GetPerformanceProfile());
        entry.m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
        entry.m_vrMaterialRef.Resize(1);
        // This is the file name that the material filter test compares its filters with.
        entry.m_vrMaterialRef[0].Set("Materials"_qs, "Transparent.mat.ot"_qs);
        m_oParam.m_oName.SetNameString(qCTString<qChar>("Tint"));
        m_oParam.m_bInitiallyActive = true;
        // The link is the graphic's name, not a pointer. When Spawn(false) leaves the graphic out,
        // the name finds nothing.
        m_oParam.m_oGraphicObject.m_oMainId = m_oGraphic.m_oName;
    }
    void TearDown() override
    {
        // The entity goes first because its components were built from the settings released next;
        // the database closes last.
        m_pEntity.reset();
        m_oGraphic.UnloadResources();
        m_oParam.UnloadResources();
        UnloadAllResources();
        CloseResourceDatabase();
    }
    // Loads both settings, builds an entity from them and enters the scene. A test that spawns
    // more than once resets the entity and unloads both settings in between, so that each load is
    // matched by an unload.
    qCEntityCpntShaderParam* Spawn(bool withGraphic = true)
    {
        m_oGraphic.LoadResources(nullptr);
        m_oParam.LoadResources(nullptr);
        qCTVector<qIEntityCpntSettings*> list;
        if (withGraphic)
            list.Append(&m_oGraphic);
        // The list holds the addresses of the fixture's own settings, and the same addresses are
        // the keys for finding the components afterwards.
        list.Append(&m_oParam);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        // A component that is not found comes back as null through the cast, which is why tests
        // check the result before using it.
        return static_cast<qCEntityCpntShaderParam*>(m_pEntity->FindCpntBySettings(&m_oParam));
    }
    // Needs an entity spawned with the graphic and at least one override on it. The reference
    // points into the component, so it must not be kept past the entity's end.
    const qCShaderParamSet& FirstOverrideSet() const
    {
        auto* graphic = static_cast<qCEntityCpnt3dGraphicObject*>(m_pEntity->FindCpntBySettings(&m_oGraphic));
        return graphic->GetOverrides()[0].m_oPxParams;
    }

    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCGlobalEntityValueSceneContext* m_pGlobals = nullptr;
    qCEntityCpnt3dGraphicObjectSettings m_oGraphic;
    qCEntityCpntShaderParamSettings m_oParam;
    // Declared last and so destroyed first, ahead of the settings, host and scene it was built
    // with.
    std::unique_ptr<qCEntity> m_pEntity;
};

// Runs every kind in the table through a full spawn and checks both the class of the parameter
// made and the value it carries.
TEST_F(EntityShaderParamTest, EachKindMakesItsParameterWithTheValue)
{
    struct SCase
    {
        qSEntityCpntShaderParam::EType m_eKind;
        qCEntityValueUnion m_oValue;
        u32 m_uParamTypeId;
    };
    const SCase cases[] = {
        {qSEntityCpntShaderParam::Color, qCEntityValueUnion(qCColor(0.5f, 0.25f, 1.0f, 1.0f)), qCVec4ShaderParam::kTypeId},
        {qSEntityCpntShaderParam::Float, qCEntityValueUnion(2.5f), qCFloatShaderParam::kTypeId},
        {qSEntityCpntShaderParam::Vec3, qCEntityValueUnion(qCVec3(1.0f, 2.0f, 3.0f)), qCVec3ShaderParam::kTypeId},
        {qSEntityCpntShaderParam::Int, qCEntityValueUnion(i32(7)), qCIntShaderParam::kTypeId},
        {qSEntityCpntShaderParam::Vec2, qCEntityValueUnion(qCVec2(4.0f, 5.0f)), qCVec2ShaderParam::kTypeId},
    };
    for (const SCase& c : cases)
    {
        m_oParam.m_eKind = c.m_eKind;
        m_oParam.m_sParamName = qCTString<qChar>("u_tint");
        m_oParam.m_oValue.m_oDefault = c.m_oValue;
        qCEntityCpntShaderParam* cpnt = Spawn();
        ASSERT_NE(cpnt, nullptr);
        ASSERT_NE(cpnt->GetGraphicObject(), nullptr);
        const qIShaderParam* param = FirstOverrideSet().FindParam(qCHashId("u_tint"_qs));
        ASSERT_NE(param, nullptr) << c.m_eKind;
        // The type id shows which class stands behind the interface; the casts in the switch rely
        // on this pairing of kind and class.
        EXPECT_EQ(param->GetMetaClass()->GetTypeId(), c.m_uParamTypeId) << c.m_eKind;
        EXPECT_TRUE(param->IsSet());
        switch (c.m_eKind)
        {
        case qSEntityCpntShaderParam::Color:
            // A colour arrives as four floats in the same order: (0.5, 0.25, 1, 1) stays (0.5,
            // 0.25, 1, 1).
            EXPECT_EQ(static_cast<const qCVec4ShaderParam*>(param)->GetValue(), qCVec4(0.5f, 0.25f, 1.0f, 1.0f));
            break;
        case qSEntityCpntShaderParam::Float: EXPECT_EQ(static_cast<const qCFloatShaderParam*>(param)->GetValue(), 2.5f); break;
        case qSEntityCpntShaderParam::Vec3:
            EXPECT_EQ(static_cast<const qCVec3ShaderParam*>(param)->GetValue(), qCVec3(1.0f, 2.0f, 3.0f));
            break;
        case qSEntityCpntShaderParam::Int: EXPECT_EQ(static_cast<const qCIntShaderParam*>(param)->GetValue(), 7); break;
        // Vec2 is the one kind of the table without a case of its own, so it ends up here.
        default: EXPECT_EQ(static_cast<const qCVec2ShaderParam*>(param)->GetValue(), qCVec2(4.0f, 5.0f)); break;
        }
        // The next round spawns again from the same settings objects, so this round's entity and
        // loads must be gone by then.
        m_pEntity.reset();
        m_oGraphic.UnloadResources();
        m_oParam.UnloadResources();
    }
}

// A copy made through the meta class keeps the graphic object link but none of the parameters:
// they stay the original's, so the copy's end leaves the override's parameter in place.
TEST_F(EntityShaderParamTest, ACopyOwnsNoneOfItsSourcesParameters)
{
    m_oParam.m_eKind = qSEntityCpntShaderParam::Float;
    m_oParam.m_sParamName = qCTString<qChar>("u_tint");
    qCEntityCpntShaderParam* cpnt = Spawn();
    ASSERT_NE(cpnt, nullptr);
    ASSERT_NE(cpnt->GetParam(), nullptr);
    // Raw aligned bytes, because CopyConstruct builds the object in place. The array will not run
    // the component's destructor by itself.
    alignas(qCEntityCpntShaderParam) unsigned char storage[sizeof(qCEntityCpntShaderParam)];
    ASSERT_TRUE(qCEntityCpntShaderParam::GetStaticMetaClass()->CopyConstruct(storage, cpnt));
    auto* copy = reinterpret_cast<qCEntityCpntShaderParam*>(storage);
    EXPECT_EQ(copy->GetGraphicObject(), cpnt->GetGraphicObject());
    EXPECT_EQ(copy->GetParam(), nullptr);
    EXPECT_TRUE(copy->GetAddedParams().IsEmpty());
    // Called by hand to end the copy while the original is still alive; the lookup after it shows
    // whether the copy took the parameter along.
    copy->~qCEntityCpntShaderParam();
    EXPECT_NE(FirstOverrideSet().FindParam(qCHashId("u_tint"_qs)), nullptr);
}

TEST_F(EntityShaderParamTest, EmptyNameExistingNamesAndFollowingTheValue)
{
    // An empty name gives "Empty"; the value follows a global value while active.
    m_oParam.m_eKind = qSEntityCpntShaderParam::Float;
    m_pGlobals->DeclareValue(kTintValue, qCEntityValueUnion(1.0f), "Tint"_qs, ""_qs);
    // The default of 0 differs from the global's 1, so reading 1 after the spawn shows that the
    // value came from the global source.
    m_oParam.m_oValue.m_oDefault.SetFloat(0.0f);
    m_oParam.m_oValue.SetGlobalSource(kTintValue);
    qCEntityCpntShaderParam* cpnt = Spawn();
    // The name was never set in this test, so it is still empty. The pointer found here is kept
    // across the changes below, which shows that the value is updated inside the same parameter
    // object.
    auto* empty = dynamic_cast<const qCFloatShaderParam*>(FirstOverrideSet().FindParam(qCHashId("Empty"_qs)));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetValue(), 1.0f);
    m_pGlobals->SetValue(kTintValue, qCEntityValueUnion(3.0f));
    EXPECT_EQ(empty->GetValue(), 3.0f);
    cpnt->Deactivate();
    m_pGlobals->SetValue(kTintValue, qCEntityValueUnion(4.0f));
    // The global is 4 by now, but the inactive component no longer passes it on and the parameter
    // keeps its last value, 3.
    EXPECT_EQ(empty->GetValue(), 3.0f);
    // Leaving the scene takes the parameter out of the override again.
    const u32 before = FirstOverrideSet().GetCount();
    // Takes out exactly one parameter. The pointer held in "empty" is not read after this point.
    cpnt->UnresolveLinks();
    EXPECT_EQ(FirstOverrideSet().GetCount(), before - 1);
    EXPECT_EQ(FirstOverrideSet().FindParam(qCHashId("Empty"_qs)), nullptr);
    cpnt->ResolveLinks();
    m_pEntity.reset();
    m_oGraphic.UnloadResources();
    m_oParam.UnloadResources();

    // The graphic component's own "u_color" stays, and no second one joins it.
    m_oGraphic.m_bColorParam = true;
    // The graphic's own colour is red and the component will offer green, so the final value tells
    // which of the two won.
    m_oGraphic.m_oColor.m_oDefault.SetColor(qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    m_oParam.m_eKind = qSEntityCpntShaderParam::Color;
    m_oParam.m_sParamName = qCTString<qChar>("u_color");
    // The picker still has the global source from the first part, so it is replaced whole instead
    // of only getting a new default.
    m_oParam.m_oValue = qCEntityCpntValuePicker(&m_oParam, qCEntityValueUnion(qCColor(0.0f, 1.0f, 0.0f, 1.0f)), false);
    Spawn();
    // Each match adds 1 to the sum, so a second "u_color" beside the first would give 2.
    u32 colours = 0;
    for (const qIShaderParam* param : FirstOverrideSet().GetParams())
        colours += param->GetName().GetId() == qCHashId("u_color"_qs).GetId();
    EXPECT_EQ(colours, 1u);
    auto* colour = static_cast<const qCVec4ShaderParam*>(FirstOverrideSet().FindParam(qCHashId("u_color"_qs)));
    EXPECT_EQ(colour->GetValue(), qCVec4(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(EntityShaderParamTest, MaterialFilterAndMissingGraphicObject)
{
    struct SCase
    {
        const char* m_pFilter;
        bool m_bAdded;
    };
    // Only the file name counts: its folder is not compared.
    for (const SCase& c : {SCase{"Transparent.mat.ot", true}, SCase{"Old\\Transparent.mat.ot", true},
                           SCase{"Transparent.mat", false}, SCase{"Other.mat.ot", false}})
    {
        m_oParam.m_sParamName = qCTString<qChar>("u_glow");
        // The whole file name with its ending has to match: "Old\Transparent.mat.ot" counts as
        // "Transparent.mat.ot" and passes, while "Transparent.mat" lacks the last ending and is
        // refused.
        m_oParam.m_oMaterialFilter.Set("Materials"_qs, qCTStringRef<>(c.m_pFilter));
        qCEntityCpntShaderParam* cpnt = Spawn();
        // The parameter is made even when the filter refuses the material; the filter only decides
        // whether it joins the override.
        EXPECT_NE(cpnt->GetParam(), nullptr);
        EXPECT_EQ(FirstOverrideSet().FindParam(qCHashId("u_glow"_qs)) != nullptr, c.m_bAdded) << c.m_pFilter;
        m_pEntity.reset();
        m_oGraphic.UnloadResources();
        m_oParam.UnloadResources();
    }
    // Without a graphic object nothing is made, and the value is still picked.
    qCEntityCpntShaderParam* alone = Spawn(false);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->GetGraphicObject(), nullptr);
    EXPECT_EQ(alone->GetParam(), nullptr);
    EXPECT_TRUE(alone->IsActive());
}

// Records the settings once and loads the records three ways: as they are, as version 1.0, and
// with a kind that is out of range.
TEST_F(EntityShaderParamTest, SettingsReadBackAndBadKindFails)
{
    m_oParam.m_eKind = qSEntityCpntShaderParam::Int;
    m_oParam.m_sParamName = qCTString<qChar>("u_offset");
    m_oParam.m_oMaterialFilter.Set("Materials"_qs, "Rock.mat.ot"_qs);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&m_oParam, "Root"));
    qCEntityCpntShaderParamSettings read;
    {
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    }
    EXPECT_EQ(read.m_eKind, qSEntityCpntShaderParam::Int);
    EXPECT_EQ(read.m_sParamName, m_oParam.m_sParamName);
    EXPECT_EQ(read.m_oMaterialFilter.GetName(), "Rock.mat.ot"_qs);
    EXPECT_EQ(read.GetOrderPriority(), 1101);
    // The kind was set to Int directly, yet the value keeps its colour type: neither the
    // assignment nor loading converts it.
    EXPECT_EQ(read.m_oValue.m_oDefault.GetType(), qCEntityValueUnion::Type_Color);

    // Version 1.0 data end before the filter.
    {
        CRecordingLoader loader(records);
        // The records still contain the filter. The version alone makes the reader stop before it,
        // and the load succeeds with the filter left empty.
        loader.m_FileVersions[qCEntityCpntShaderParamSettings::kTypeId] = {1, 0};
        qCEntityCpntShaderParamSettings old;
        ASSERT_TRUE(loader.SerializeRoot(&old, "Root"));
        EXPECT_TRUE(old.m_oMaterialFilter.IsEmpty());
    }
    // Kind 6 does not exist.
    u32 kinds = 0;
    for (CRecord& record : records)
        if (record.m_cKind == 'U' && record.m_uValue == qSEntityCpntShaderParam::Int)
        {
            // Changes the shared records in place, so the intact loads have to come before this
            // loop.
            record.m_uValue = 6;
            ++kinds;
        }
    // The kind is found by its value alone. A second match would mean that another field was
    // changed too, and the refusal could then come from that one.
    ASSERT_EQ(kinds, 1u);
    CRecordingLoader refusing(records);
    qCEntityCpntShaderParamSettings refused;
    EXPECT_FALSE(refusing.SerializeRoot(&refused, "Root"));
}
} // namespace
