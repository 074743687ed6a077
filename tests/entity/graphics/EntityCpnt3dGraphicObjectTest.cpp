// The entity 3D graphic component shows the running profile's geometry on its scale node, with one
// override per material slot, an extra layer only for set extra materials, and "u_color" fed from
// its colour value.
#include "entity/graphics/EntityCpnt3dGraphicObject.h"

#include "app/PerformanceProfile.h"
#include "entity/EntityTestSupport.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_framework/GameScene.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "render/ShaderParam.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class EntityGraphicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        m_oSettings.m_oName.SetNameString(qCTString<qChar>("Body"));
        m_oSettings.m_bInitiallyActive = true;
        qC3dGraphicObjectSettings& entry = m_oSettings.m_oProfile.GetForProfile(GetPerformanceProfile());
        entry.m_oGeometry.Set("Meshes"_qs, "Cube.ogeo"_qs);
        entry.m_vrMaterialRef.Resize(1);
        entry.m_vrExtraMaterialRef.Resize(1);
        entry.m_vrExtraMaterialRef[0].Set("Materials"_qs, "Transparent.mat.ot"_qs);
        m_oSettings.m_bColorParam = true;
        m_oSettings.m_oColor.m_oDefault.SetColor(qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    }
    void TearDown() override
    {
        m_pEntity.reset();
        m_oSettings.UnloadResources();
        UnloadAllResources();
        CloseResourceDatabase();
    }
    // requiredFlags stands for the mask that entity settings give their entities.
    qCEntityCpnt3dGraphicObject* Spawn(u64 requiredFlags = 0)
    {
        m_oSettings.LoadResources(nullptr);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->SetRequiredFlags(requiredFlags);
        m_pEntity->Build(list);
        auto* cpnt = static_cast<qCEntityCpnt3dGraphicObject*>(m_pEntity->FindCpntBySettings(&m_oSettings));
        m_pEntity->EnterScene();
        return cpnt;
    }

    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCEntityCpnt3dGraphicObjectSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};

TEST_F(EntityGraphicTest, DrawableOverridesAndColour)
{
    qCEntityCpnt3dGraphicObject* cpnt = Spawn();
    ASSERT_NE(cpnt, nullptr);
    qCGraphic3dObject* drawable = cpnt->GetDrawable();
    ASSERT_NE(drawable, nullptr);
    EXPECT_FALSE(cpnt->IsSkinned());
    EXPECT_EQ(drawable->GetNode(), &cpnt->GetScaleNode());
    EXPECT_EQ(cpnt->GetScaleNode().GetParent(), &cpnt->GetNode());
    EXPECT_EQ(drawable->GetOwner(), cpnt);
    const u32 slots = drawable->GetGeometry()->GetMeshCount();
    ASSERT_EQ(cpnt->GetOverrides().GetCount(), slots);
    EXPECT_EQ(drawable->m_apOverrides[0], &cpnt->GetOverrides()[0]);
    // Only the set extra material gets a pointer in the one extra layer.
    ASSERT_EQ(drawable->m_vExtraOverrideSets.GetCount(), 1u);
    EXPECT_EQ(drawable->m_vExtraOverrideSets[0].m_apOverrides[0], &cpnt->GetExtraOverrides()[0]);
    if (slots > 1)
    {
        EXPECT_EQ(drawable->m_vExtraOverrideSets[0].m_apOverrides[1], nullptr);
    }
    ASSERT_EQ(cpnt->GetColorParams().GetCount(), slots);
    EXPECT_EQ(cpnt->GetColorParams()[0]->GetValue(), qCVec4(1.0f, 0.0f, 0.0f, 1.0f));
    // Set directly or from a value: every "u_color" takes the four floats and is marked set.
    cpnt->GetColorParams()[0]->SetSet(false);
    cpnt->SetShaderColor(qCColor(0.25f, 0.5f, 0.75f, 0.125f));
    EXPECT_EQ(cpnt->GetColorParams()[0]->GetValue(), qCVec4(0.25f, 0.5f, 0.75f, 0.125f));
    EXPECT_TRUE(cpnt->GetColorParams()[0]->IsSet());
    cpnt->SetShaderColor(qCEntityValueUnion(qCColor(0.0f, 1.0f, 0.0f, 0.5f)));
    EXPECT_EQ(cpnt->GetColorParams()[slots - 1]->GetValue(), qCVec4(0.0f, 1.0f, 0.0f, 0.5f));
    // The faded hide and show put the drawable out of and back into the pictures.
    cpnt->HideWithFade();
    EXPECT_FALSE(drawable->m_bVisible);
    cpnt->ShowWithFade();
    EXPECT_TRUE(drawable->m_bVisible);

    m_pEntity.reset();
    EXPECT_EQ(m_oScene.GetSceneGraph().GetRoot().GetChildren().GetCount(), 0u);
}

// The drawable carries the object flags of its entity (the cached mask), all 64 bits of it.
TEST_F(EntityGraphicTest, DrawableCarriesTheEntityFlagMask)
{
    for (u64 mask : {u64(0), u64(0x8000000000000005ull)})
    {
        qCEntityCpnt3dGraphicObject* cpnt = Spawn(mask);
        ASSERT_NE(cpnt->GetDrawable(), nullptr);
        EXPECT_EQ(cpnt->GetDrawable()->GetRenderMask(), mask);
        m_pEntity.reset();
        m_oSettings.UnloadResources();
    }
}

TEST_F(EntityGraphicTest, NoExtraMaterialNoLayerAndSettingsReadBack)
{
    qC3dGraphicObjectSettings& entry = m_oSettings.m_oProfile.GetForProfile(GetPerformanceProfile());
    entry.m_vrExtraMaterialRef[0].Clear();
    entry.m_vrExtraMaterialRef[0].UpdateEmpty();
    qCEntityCpnt3dGraphicObject* cpnt = Spawn();
    ASSERT_NE(cpnt->GetDrawable(), nullptr);
    EXPECT_TRUE(cpnt->GetDrawable()->m_vExtraOverrideSets.IsEmpty());
    m_pEntity.reset();
    m_oSettings.UnloadResources();

    m_oSettings.m_fMaxDrawDistance = 80.0f;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&m_oSettings, "Root"));
    qCEntityCpnt3dGraphicObjectSettings read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_fMaxDrawDistance, 80.0f);
    EXPECT_TRUE(read.m_bColorParam);
    EXPECT_EQ(read.m_oProfile.GetForProfile(GetPerformanceProfile()).m_oGeometry.GetName(), "Cube.ogeo"_qs);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Older stored layouts: the light data fuzz seeds of each version read, the old whole-object
// shadow flag lands in the profiles of quality group 0 only, and data older than the 3D node
// settings reads through the class upgrade.

#include "entity/EntityCpnt3dNode.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// A seed of the light data fuzz target: its first byte picks the class, the rest is the file.
bool LoadLightSeed(qISerializable& object, const char* name)
{
    std::string path = __FILE__;
    path = path.substr(0, path.rfind("/tests/")) + "/fuzz/corpus/LightDataFuzz/" + name;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string content = text.str();
    EXPECT_GT(content.size(), 1u) << path;
    if (content.size() < 2)
        return false;
    qCMemoryTextStream stream;
    stream.m_sText.Assign(qCTStringRef<qChar>(content.data() + 1, u32(content.size() - 1)));
    qCTextLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&object, "Object");
}
} // namespace

TEST(EntityGraphicVersions, EveryStoredVersionReads)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= 13; ++minor)
    {
        const std::string name = "entity_graphic_v" + std::to_string(minor) + ".ot";
        qCEntityCpnt3dGraphicObjectSettings settings;
        ASSERT_TRUE(LoadLightSeed(settings, name.c_str())) << name;
        for (u32 profile = 0; profile < kPerformanceProfileCount; ++profile)
        {
            const qC3dGraphicObjectSettings& entry = settings.m_oProfile.GetForProfile(profile);
            EXPECT_EQ(entry.m_bShadowDisabled, GetPerformanceProfileTier(profile) == 0) << name << " " << profile;
            qCTString<> text;
            entry.m_oGeometry.GetDisplayText(text);
            EXPECT_NE(text.IndexOf("Cube.ogeo"_qs), -1) << name << " " << profile;
        }
        EXPECT_EQ(settings.m_oProfile.m_eMode, qSPerformanceProfileMode::Tiers) << name;
        EXPECT_EQ(settings.m_fUniformScale, 1.0f) << name;
    }
    for (u32 minor : {0u, 1u, 2u})
    {
        const std::string name = "node_settings_v" + std::to_string(minor) + ".ot";
        qCEntityCpnt3dNodeSettings settings;
        EXPECT_TRUE(LoadLightSeed(settings, name.c_str())) << name;
    }
}

namespace
{
// The records of the 3D node part alone (without the component settings' base).
CRecords NodePartRecords(qCEntityCpnt3dNodeSettings& settings)
{
    CRecords base;
    CRecordingSaver baseSaver(base);
    EXPECT_TRUE(settings.qIEntityCpntSettings::Serialize(baseSaver));
    CRecords all;
    CRecordingSaver saver(all);
    EXPECT_TRUE(settings.qCEntityCpnt3dNodeSettings::Serialize(saver));
    all.erase(all.begin(), all.begin() + std::ptrdiff_t(std::min(base.size(), all.size())));
    return all;
}

std::string Describe(const CRecord& r)
{
    std::ostringstream text;
    text << r.m_cKind << " u" << r.m_uValue << " i" << r.m_iValue << " f" << r.m_fValue << " '" << r.m_sText << "'";
    return text.str();
}
} // namespace

// Seeds of minors 0 to 8 hang the object under the "Hand" node of component "Arm" at a matrix
// turned a quarter about Z and moved to (1, 2, 3), scaled by value 7 of "Size" (2 by default);
// from minor 3 value 9 of "Switch" (false) shows it, from minor 6 value 11 of "Mover" places it
// in the world. Each reads into the node settings that a current record of that placement holds.
TEST(EntityGraphicVersions, OldPlacementReadsAsTheNodeSettingsOfACurrentRecord)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= 8; ++minor)
    {
        const std::string name = "entity_graphic_v" + std::to_string(minor) + ".ot";
        qCEntityCpnt3dGraphicObjectSettings old;
        ASSERT_TRUE(LoadLightSeed(old, name.c_str())) << name;

        qCEntityCpnt3dGraphicObjectSettings placed;
        qCMatrix4 matrix;
        matrix.SetIdentity();
        matrix.m_af[0][0] = 0.0f;
        matrix.m_af[0][1] = 1.0f;
        matrix.m_af[1][0] = -1.0f;
        matrix.m_af[1][1] = 0.0f;
        matrix.m_af[3][0] = 1.0f;
        matrix.m_af[3][1] = 2.0f;
        matrix.m_af[3][2] = 3.0f;
        placed.m_oParent.m_oCpnt.m_oMainId.SetNameString(qCTString<qChar>("Arm"));
        placed.m_oParent.m_sNodeName.Assign("Hand"_qs);
        placed.m_oParent.m_mOffset = matrix;
        qCEntity3dTransformPicker& offset = placed.m_oOffset;
        const f32 expected[6] = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 1.5707964f};
        for (u32 i = 0; i < 6; ++i)
            offset.m_aoValues[i].m_oDefault.SetFloat(expected[i]);
        offset.m_aoValues[qCEntity3dTransformPicker::ScaleX].SetSource("Size"_qs, 7);
        offset.m_aoValues[qCEntity3dTransformPicker::ScaleX].m_oDefault.SetFloat(2.0f);
        if (minor >= 3)
        {
            placed.m_oVisibility.SetSource("Switch"_qs, 9);
            placed.m_oVisibility.m_oDefault.SetBool(false);
        }
        if (minor >= 6)
        {
            placed.m_eAttachMode = qSEntityCpnt3dNodeAttachMode::WorldAttach;
            placed.m_oLocator.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldPositionValue;
            placed.m_oLocator.m_oPositionValue.SetSource("Mover"_qs, 11);
            placed.m_oLocator.m_oPositionValue.m_oDefault.SetVec3(4.0f, 5.0f, 6.0f);
        }
        CRecords stored;
        CRecordingSaver saver(stored);
        ASSERT_TRUE(saver.SerializeRoot(&placed, "Root"));
        qCEntityCpnt3dGraphicObjectSettings current;
        CRecordingLoader loader(stored);
        ASSERT_TRUE(loader.SerializeRoot(&current, "Root"));

        const CRecords a = NodePartRecords(old), b = NodePartRecords(current);
        ASSERT_EQ(a.size(), b.size()) << name;
        for (size_t i = 0; i < a.size(); ++i)
        {
            // Angles from the matrix may differ in the last bits.
            const bool same = a[i].m_cKind == b[i].m_cKind && a[i].m_uValue == b[i].m_uValue &&
                              a[i].m_iValue == b[i].m_iValue && std::abs(a[i].m_fValue - b[i].m_fValue) < 1e-5f &&
                              a[i].m_sText == b[i].m_sText;
            EXPECT_TRUE(same) << name << " record " << i << ": " << Describe(a[i]) << " / " << Describe(b[i]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Stored profile arrays of other lengths: entries are whole objects, so the ones past 13 must be
// read through (not left in the way of the next field) and the missing ones reset.

#include "app/SettingsTestSupport.h"

TEST(EntityGraphicVersions, ProfileArraysOfFifteenAndTenEntries)
{
    EnsureMetaStarted();
    qC3dGraphicObjectPerformanceProfile profile;
    profile.m_eMode = qSPerformanceProfileMode::Individual;
    for (u32 i = 0; i < kPerformanceProfileCount; ++i)
        profile.GetForProfile(i).m_oGeometry.Set("Meshes"_qs, qCTString<qChar>(("G" + std::to_string(i)).c_str()));
    // A field after the array shows that reading went on at the right place.
    qCEntityCpnt3dGraphicObjectSettings settings;
    settings.m_oProfile = profile;
    settings.m_fMaxDrawDistance = 42.0f;
    const std::string text = SaveToText(settings);
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const size_t last = text.find("Array[12]=");
    ASSERT_NE(last, std::string::npos);
    const size_t lastEnd = text.find(eol + "}" + eol, last) + eol.size() + 1 + eol.size();
    const std::string entry12 = text.substr(last, lastEnd - last);

    std::string longer = text;
    std::string extra;
    for (int i : {13, 14})
    {
        std::string entry = entry12;
        ASSERT_TRUE(ReplaceOnce(entry, "Array[12]", "Array[" + std::to_string(i) + "]"));
        ASSERT_TRUE(ReplaceOnce(entry, "=G12", "=G" + std::to_string(i)));
        extra += entry;
    }
    longer.insert(lastEnd, extra);
    ASSERT_TRUE(ReplaceOnce(longer, "Array.Length=13", "Array.Length=15"));
    qCEntityCpnt3dGraphicObjectSettings fromLonger;
    ASSERT_TRUE(LoadFromText(longer, fromLonger)) << longer;
    for (u32 i = 0; i < kPerformanceProfileCount; ++i)
        EXPECT_EQ(fromLonger.m_oProfile.GetForProfile(i).m_oGeometry.GetName(),
                  qCTString<qChar>(("G" + std::to_string(i)).c_str()));
    EXPECT_EQ(fromLonger.m_fMaxDrawDistance, 42.0f);

    std::string shorter = text;
    const size_t tenth = shorter.find("Array[10]=");
    ASSERT_NE(tenth, std::string::npos);
    shorter.erase(tenth, lastEnd - tenth);
    ASSERT_TRUE(ReplaceOnce(shorter, "Array.Length=13", "Array.Length=10"));
    qCEntityCpnt3dGraphicObjectSettings fromShorter;
    fromShorter.m_oProfile = profile;
    ASSERT_TRUE(LoadFromText(shorter, fromShorter)) << shorter;
    EXPECT_EQ(fromShorter.m_oProfile.GetForProfile(9).m_oGeometry.GetName(), "G9"_qs);
    for (u32 i = 10; i < kPerformanceProfileCount; ++i)
        EXPECT_TRUE(fromShorter.m_oProfile.GetForProfile(i).m_oGeometry.IsEmpty()) << i;
    EXPECT_EQ(fromShorter.m_fMaxDrawDistance, 42.0f);
}

// Modes compare whole entries: geometry, both material vectors and the shadow flag.
// One profile's entry shows its two material lists and the shadow flag to the editor; the
// geometry reference is not reflected.
TEST(EntityGraphicVersions, EntryReflectsItsMaterialListsAndShadowFlag)
{
    EnsureMetaStarted();
    const auto* meta = static_cast<const qCMetaClass*>(qC3dGraphicObjectSettings::GetStaticMetaClass());
    for (const char* name : {"m_vrMaterialRef", "m_vrExtraMaterialRef", "m_bShadowDisabled"})
    {
        const auto* member = static_cast<const qIMetaField*>(
            meta->FindMemberByName(EMetaMemberList::Attributes, qCTStringRef<qChar>(name), false));
        ASSERT_NE(member, nullptr) << name;
        EXPECT_NE(member->GetValueType(), nullptr) << name;
    }
    const auto* lists = static_cast<const qIMetaField*>(
        meta->FindMemberByName(EMetaMemberList::Attributes, "m_vrMaterialRef"_qs, false));
    EXPECT_EQ(lists->GetValueType(), qCTVectorMetaClass<qCTVector<qCMaterialRef>>::s_pMetaClass);
    EXPECT_EQ(meta->FindMemberByName(EMetaMemberList::Attributes, "m_oGeometry"_qs, false), nullptr);
}

TEST(EntityGraphicVersions, ProfileModesCompareAndCopyWholeEntries)
{
    EnsureMetaStarted();
    qC3dGraphicObjectPerformanceProfile profile;
    EXPECT_FALSE(profile.NeedsMode(qSPerformanceProfileMode::Single));
    // Profile 4 is in the tier that profile 1 represents.
    const auto differ = [](qC3dGraphicObjectSettings& entry, u32 field) {
        if (field == 0)
            entry.m_oGeometry.Set("Meshes"_qs, "Other"_qs);
        else if (field == 1)
            entry.m_vrMaterialRef.Resize(1);
        else if (field == 2)
            entry.m_vrExtraMaterialRef.Resize(2);
        else
            entry.m_bShadowDisabled = true;
    };
    for (u32 field = 0; field < 4; ++field)
    {
        profile.m_eMode = qSPerformanceProfileMode::Individual;
        profile.SetAll(qC3dGraphicObjectSettings());
        differ(profile.GetForProfile(4), field);
        EXPECT_TRUE(profile.NeedsMode(qSPerformanceProfileMode::Single)) << field;
        EXPECT_TRUE(profile.NeedsMode(qSPerformanceProfileMode::Tiers)) << field;
        EXPECT_FALSE(profile.NeedsMode(qSPerformanceProfileMode::Individual)) << field;
        differ(profile.GetForProfile(1), field);
        EXPECT_FALSE(profile.NeedsMode(qSPerformanceProfileMode::Tiers)) << field;
        // Tiers copy each representative over its tier: profile 10 takes profile 3's entry.
        differ(profile.GetForProfile(10), field);
        profile.m_eMode = qSPerformanceProfileMode::Tiers;
        profile.ApplyMode();
        EXPECT_TRUE(profile.GetForProfile(10) == profile.GetForProfile(3)) << field;
        EXPECT_TRUE(profile.GetForProfile(4) == profile.GetForProfile(1)) << field;
        EXPECT_FALSE(profile.GetForProfile(4) == profile.GetForProfile(0)) << field;
        profile.m_eMode = qSPerformanceProfileMode::Single;
        profile.ApplyMode();
        EXPECT_FALSE(profile.NeedsMode(qSPerformanceProfileMode::Single)) << field;
    }
}

namespace
{
std::string ReadLightSeedText(const char* name)
{
    std::string path = __FILE__;
    path = path.substr(0, path.rfind("/tests/")) + "/fuzz/corpus/LightDataFuzz/" + name;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string content = text.str();
    return content.empty() ? content : content.substr(1);
}
} // namespace

// Before the colour-parameter flag was stored (minor 12), a colour picker with a source turned it on.
TEST(EntityGraphicVersions, OldColourPickerWithASourceTurnsTheColourParameterOn)
{
    EnsureMetaStarted();
    struct SCase
    {
        const char* m_szSeed;
        bool m_bSource;
        bool m_bExpected;
    };
    for (const SCase& c : {SCase{"entity_graphic_v11.ot", false, false}, SCase{"entity_graphic_v11.ot", true, true},
                           SCase{"entity_graphic_v13.ot", true, false}})
    {
        std::string text = ReadLightSeedText(c.m_szSeed);
        if (c.m_bSource)
        {
            ASSERT_EQ(ReplaceAllOf(text, "s|(null)=\ni|=-1\n=C5\n{\nu|=4\n", "s|(null)=Tint\ni|=5\n=C5\n{\nu|=4\n"), 1)
                << c.m_szSeed;
        }
        qCEntityCpnt3dGraphicObjectSettings settings;
        ASSERT_TRUE(LoadFromText(text, settings)) << c.m_szSeed;
        EXPECT_EQ(settings.m_oColor.m_iValueId, c.m_bSource ? 5 : qCEntityCpntValuePicker::kNoValue) << c.m_szSeed;
        EXPECT_EQ(settings.m_bColorParam, c.m_bExpected) << c.m_szSeed << " " << c.m_bSource;
    }
}
