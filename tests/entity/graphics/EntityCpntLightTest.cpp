// Entity lights: the omni light hangs under its entity's node, joins the graph's list and takes
// its shape, colour and intensity from its values; settings read back what they wrote.
#include "entity/EntityTestSupport.h"

#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/graphics/EntityCpntLight.h"
#include "game_framework/GameScene.h"
#include "kernel/files/IniFile.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderModuleTestSupport.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
// Ids of the two global values. Range and intensity are bound to them, so tests can change a light
// while it runs.
constexpr i32 kRangeValue = 0x5100;
constexpr i32 kIntensityValue = 0x5101;

// Fixture for the lights. Spawn builds the omni light from m_pSettings; the tests of other light
// types use their own settings and a local entity, but share this scene, host and the global
// values.
class EntityLightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pGlobals = m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
        m_pGlobals->DeclareValue(kRangeValue, qCEntityValueUnion(5.0f), "Range"_qs, ""_qs);
        m_pGlobals->DeclareValue(kIntensityValue, qCEntityValueUnion(3.0f), "Intensity"_qs, ""_qs);
        m_pSettings = std::make_unique<qCEntityCpntOmniLightSettings>();
        m_pSettings->m_oName.SetNameString(qCTString<qChar>("Lamp"));
        m_pSettings->m_bInitiallyActive = true;
        // Falloff width and value are constants held in the settings, while range and intensity
        // follow the global values declared above. With range 5 and width 8 the falloff is wider
        // than the range.
        m_pSettings->m_oFalloffWidth.m_oDefault.SetFloat(8.0f);
        m_pSettings->m_oFalloffValue.m_oDefault.SetFloat(1.5f);
        m_pSettings->m_oRange.SetGlobalSource(kRangeValue);
        m_pSettings->m_oIntensity.SetGlobalSource(kIntensityValue);
        m_pSettings->m_bCastShadows = true;
    }
    // The entity leaves while its settings and the scene still exist.
    void TearDown() override { m_pEntity.reset(); }
    // Builds the entity, looks up the light component and then enters the scene. The result must
    // be checked for null before use.
    qCEntityCpntOmniLight* Spawn()
    {
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(m_pSettings.get());
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->SetPositionRaw(qCVec3(4.0f, 0.0f, 0.0f), "");
        m_pEntity->Build(settings);
        auto* light = static_cast<qCEntityCpntOmniLight*>(m_pEntity->FindCpntBySettings(m_pSettings.get()));
        m_pEntity->EnterScene();
        return light;
    }

    // The scene is declared first and the entity last, so even without TearDown the entity would
    // be destroyed before what it refers to.
    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCGlobalEntityValueSceneContext* m_pGlobals = nullptr;
    std::unique_ptr<qCEntityCpntOmniLightSettings> m_pSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};

TEST_F(EntityLightTest, OmniLightTakesItsShapeFromItsValues)
{
    qCEntityCpntOmniLight* cpnt = Spawn();
    ASSERT_NE(cpnt, nullptr);
    qC3dOmniLight& light = cpnt->GetOmniLight();
    // The light hangs under the component's own node and so moves with the entity. The point
    // light, tested further down, hangs under the graph's root.
    EXPECT_EQ(light.GetParent(), &cpnt->GetNode());
    EXPECT_EQ(m_oScene.GetSceneGraph().GetPartitionSet().m_lOmniLights.GetCount(), 1u);
    // Range 5 with a falloff width of 8: the minimum distance stops at 0.
    EXPECT_EQ(light.m_fRange, 5.0f);
    EXPECT_EQ(light.m_fDistMax, 5.0f);
    EXPECT_EQ(light.m_fDistMin, 0.0f);
    EXPECT_EQ(light.m_fFalloff, 1.5f);
    EXPECT_EQ(light.m_fDiffuseIntensity, 3.0f);
    EXPECT_TRUE(light.m_bCastShadows);
    EXPECT_EQ(light.m_uShadowParamD, qIEntityCpntLightSettings::kDefaultShadowMultiplier);

    // The new range reaches the light at once, without an update call. The minimum distance is
    // range less falloff width: 9 - 8 = 1, where 5 - 8 = -3 was held at 0.
    m_pGlobals->SetValue(kRangeValue, qCEntityValueUnion(9.0f));
    EXPECT_EQ(light.m_fDistMax, 9.0f);
    EXPECT_EQ(light.m_fDistMin, 1.0f);

    // Destroying the entity must take the light out of the graph's list; the scene itself lives
    // on.
    m_pEntity.reset();
    EXPECT_EQ(m_oScene.GetSceneGraph().GetPartitionSet().m_lOmniLights.GetCount(), 0u);
}

TEST_F(EntityLightTest, SettingsReadBackAndOldMultipliersFillEveryProfile)
{
    // Path 2 is a valid value and also what the loop below looks for when it spoils the records.
    m_pSettings->m_uRenderPath = 2;
    // Only profile 3 gets a multiplier of 4, so reading it back shows that the profiles are stored
    // separately.
    m_pSettings->m_oShadowMultiplier.GetForProfile(3) = qCUIntLightWithDropDown(4);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(m_pSettings.get(), "Root"));
    qCEntityCpntOmniLightSettings read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_uRenderPath, 2u);
    EXPECT_EQ(read.m_oShadowMultiplier.GetForProfile(3).m_uCount, 4u);
    EXPECT_EQ(read.m_oFalloffWidth.m_oDefault.GetFloat(), 8.0f);
    EXPECT_TRUE(read.m_bCastShadows);

    // A render path above 3 fails the read.
    for (CRecord& record : records)
        if (record.m_cKind == 'U' && record.m_uValue == 2)
            record.m_uValue = 7;
    // The loop above changed each unsigned record holding 2 to 7, which is outside the allowed
    // paths 0 to 3. Fresh settings and a fresh loader keep the first read out of this one.
    qCEntityCpntOmniLightSettings refused;
    CRecordingLoader refusing(records);
    EXPECT_FALSE(refusing.SerializeRoot(&refused, "Root"));
}
// Writes the fields of an older layout, one call per field, behind the root's header.
class COldLayout
{
public:
    // The fields are written straight to the saver and not through SerializeRoot, so the header
    // record that Load's SerializeRoot reads first has to be added by hand.
    COldLayout() { m_vRecords.emplace_back().m_cKind = 'N'; }
    // Gives access to the saver for whole objects. The calls must come in the order of the old
    // layout, since the records are read back in sequence.
    CRecordingSaver& Saver() { return m_oSaver; }
    void Float(f32 v) { m_oSaver.SerializeFloat(v, ""); }
    // Reads the records as version 1.minor of the given type. The version is set for that type
    // alone and before the read begins, as the reader picks its layout by it.
    bool Load(qISerializable& object, u32 typeId, u16 minor)
    {
        CRecordingLoader loader(m_vRecords);
        loader.m_FileVersions[typeId] = {1, minor};
        return loader.SerializeRoot(&object, "Root");
    }

private:
    // Declared before the saver, which is constructed from it; the other order would hand over a
    // vector that doesn't exist yet.
    CRecords m_vRecords;
    CRecordingSaver m_oSaver{m_vRecords};
};

TEST_F(EntityLightTest, OldPointLightLocatorBecomesThePositionNode)
{
    qCEntityCpntPointLightSettings written;
    COldLayout old;
    // The qualified call bypasses the virtual one and writes the base class's fields alone. The
    // rest follows by hand in the order of layout 1.2: range, colour, node, flag, intensity.
    ASSERT_TRUE(written.qIEntityCpntSettings::Serialize(old.Saver()));
    ASSERT_TRUE(old.Saver().SerializeObject(written.m_oRange, ""));
    ASSERT_TRUE(old.Saver().SerializeObject(written.m_oColor, ""));
    qCEntity3dNodeCpntLocatorSettings node;
    // Name and offset are both set, so the checks below show that the whole node was taken over
    // and not just one part.
    node.m_sNodeName = qCTString<qChar>("Lamp_Socket");
    node.m_mOffset.SetTranslation(qCVec3(0.0f, 2.0f, 0.0f));
    ASSERT_TRUE(old.Saver().SerializeObject(node, ""));
    // The old layout has an unsigned flag in this place. Its 1 comes back as material index 1.
    u32 flagE = 1;
    ASSERT_TRUE(old.Saver().SerializeUInt(flagE, ""));
    ASSERT_TRUE(old.Saver().SerializeObject(written.m_oIntensity, ""));

    qCEntityCpntPointLightSettings read;
    ASSERT_TRUE(old.Load(read, qCEntityCpntPointLightSettings::kTypeId, 2));
    EXPECT_EQ(read.m_oLocator.m_oPositionNode.m_sNodeName, node.m_sNodeName);
    EXPECT_EQ(read.m_oLocator.m_oPositionNode.m_mOffset.GetTranslation(), qCVec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(read.m_uMaterialIndex, 1u);
}

TEST_F(EntityLightTest, OlderDataSetOmniSettingsCarryExtraFloats)
{
    // The resource root is global state and decides how these settings are read, so it is kept
    // here and put back after the loop.
    const qCTString<> previousRoot = GetResourceRoot();
    // Each case names a root, the minor version to read as, and how many extra floats the old
    // layout then holds.
    struct SCase
    {
        const char* m_pRoot;
        u16 m_uMinor;
        u32 m_uExtra;
    };
    // Minor 0 has no extra float, minor 1 one, minors 2 and 3 two; only under the named root.
    for (const SCase& c : {SCase{"D:\\Games\\LegacyData\\", 3, 2}, SCase{"D:\\Games\\legacydata\\", 1, 1},
                           SCase{"D:\\Games\\LegacyData\\", 0, 0}, SCase{"D:\\Games\\Data\\", 3, 0}})
    {
        // The root must be set before the read. The second case spells the folder in small letters
        // and still expects its extra float, so the match ignores case. The last case has a newer
        // minor but another folder and expects none.
        SetResourceRoots(qCTString<>(c.m_pRoot));
        qCEntityCpntOmniLightSettings written;
        COldLayout old;
        // Again the base class's fields alone; the locator and the plain floats follow in the
        // order of the old layout.
        ASSERT_TRUE(written.qIEntityCpntLightSettings::Serialize(old.Saver()));
        qCEntity3dLocatorSettings locator;
        ASSERT_TRUE(old.Saver().SerializeObject(locator, ""));
        // Range first, then the extra floats, then falloff width and falloff value. For minor 3
        // under the named root this is 6, 99, 99, 1.5, 3.
        old.Float(6.0f);
        for (u32 i = 0; i < c.m_uExtra; ++i)
            old.Float(99.0f);
        old.Float(1.5f);
        old.Float(3.0f);
        qCEntityCpntOmniLightSettings read;
        ASSERT_TRUE(old.Load(read, qCEntityCpntOmniLightSettings::kTypeId, c.m_uMinor)) << c.m_pRoot << c.m_uMinor;
        // The old plain floats arrive as the default values of today's settings. Skipping too few
        // extras would leave 99 in the falloff width, and skipping too many would move the 3
        // there.
        EXPECT_EQ(read.m_oRange.m_oDefault.GetFloat(), 6.0f);
        EXPECT_EQ(read.m_oFalloffWidth.m_oDefault.GetFloat(), 1.5f) << c.m_pRoot << c.m_uMinor;
        EXPECT_EQ(read.m_oFalloffValue.m_oDefault.GetFloat(), 3.0f);
    }
    // Puts the root back so that later tests read their data by the usual rules.
    SetResourceRoots(previousRoot);
}

TEST_F(EntityLightTest, PointLightShinesItsColourTimesItsIntensity)
{
    // Declared before the entity built from it, so the entity is destroyed first when the test
    // ends.
    qCEntityCpntPointLightSettings settings;
    settings.m_oName.SetNameString(qCTString<qChar>("Bulb"));
    settings.m_bInitiallyActive = true;
    settings.m_oColor.m_oDefault.SetColor(qCColor(1.0f, 0.5f, 0.0f, 1.0f));
    settings.m_oIntensity.m_oDefault.SetFloat(2.0f);
    settings.m_oRange.SetGlobalSource(kRangeValue);
    settings.m_uMaterialIndex = 2;
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    qCEntity entity(&m_oScene);
    entity.SetSceneHost(&m_oHost);
    entity.Build(list);
    auto* cpnt = static_cast<qCEntityCpntPointLight*>(entity.FindCpntBySettings(&settings));
    ASSERT_NE(cpnt, nullptr);
    entity.EnterScene();
    qC3dOmniLight& light = cpnt->GetOmniLight();
    // The parent is the graph's root and not the component's node, unlike the omni light above.
    EXPECT_EQ(light.GetParent(), &m_oScene.GetSceneGraph().GetRoot());
    // Each channel is multiplied by the intensity, alpha included: (1, 0.5, 0, 1) times 2 is (2,
    // 1, 0, 2).
    EXPECT_EQ(light.m_cColor, qCColor(2.0f, 1.0f, 0.0f, 2.0f));
    EXPECT_EQ(light.m_fDistMax, 5.0f);
    // The point light has no falloff width set here, so the falloff begins at 0 and ends at the
    // range of 5.
    EXPECT_EQ(light.m_fDistMin, 0.0f);
    EXPECT_EQ(light.m_uMaterialIndex, 2);
    EXPECT_EQ(light.m_uRenderPath, u32(LightRenderPath_Deferred));
    EXPECT_TRUE(light.IsEnabled());
    m_pGlobals->SetValue(kRangeValue, qCEntityValueUnion(7.0f));
    // LastUpdate is called by hand between the change and the check, because no scene update runs
    // in this test.
    cpnt->LastUpdate(qSTime());
    EXPECT_EQ(light.m_fRange, 7.0f);
}

// Keeps the last texel size sent to it. The start value 0 matches none of the expected sizes, so a
// listener that is never called fails the test.
struct CTexelLog
{
    void OnTexel(const qCEntityValueUnionArg& value) { m_fTexel = value.GetValue().GetFloat(); }
    f32 m_fTexel = 0.0f;
};

// The engine's "ShadowMapSize" of section "Render", as the shadow layer reads it.
class CShadowMapSizeIni
{
public:
    explicit CShadowMapSizeIni(u32 size)
    {
        // Process id and size in the name keep test processes that run at the same time from
        // sharing a file.
        m_oPath = std::filesystem::temp_directory_path() / ("q_light_ini_" + std::to_string(getpid()) + "_" + std::to_string(size) + ".ini");
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before Open reads it.
        std::ofstream(m_oPath) << "[Render]\nShadowMapSize=" << size << "\n";
        EXPECT_TRUE(m_oIni.Open(qCTStringRef<qChar>(m_oPath.string().c_str())));
        m_oModule->SetSettingsIni(&m_oIni);
    }
    ~CShadowMapSizeIni()
    {
        // The module holds a pointer to m_oIni, so it is cleared before that member is destroyed.
        // The file can then be removed.
        m_oModule->SetSettingsIni(nullptr);
        std::filesystem::remove(m_oPath);
    }

private:
    // The module scope is declared last and therefore destroyed first, while the ini it was given
    // still exists.
    std::filesystem::path m_oPath;
    qCIniFile m_oIni;
    qCRecordingRenderModuleScope m_oModule;
};

TEST_F(EntityLightTest, DirectionalBoxAndTexelSize)
{
    struct SCase
    {
        f32 m_fWidth, m_fHeight;
        u32 m_uMultiplier, m_uMapSize;
        // Expected results: the width the light really uses and the texel size sent to the
        // listeners.
        f32 m_fUsedWidth, m_fTexel;
        // The setting is stored wide but the light keeps a signed byte.
        i32 m_iDrawOrder, m_iUsedOrder;
        u32 m_uMode, m_uTwoWay;
    };
    // The texel size is the box side divided by map size times multiplier. In the first case a
    // width of 0 becomes 1 and the side of 50 counts: 50 / 512. The second and third cases reach
    // the same 100 / 1024, once by 512 * 2 and once by 1024 * 1. The order 0x17F, which is 383,
    // arrives as 127, its low byte; -1 stays -1.
    for (const SCase& c : {SCase{0.0f, 50.0f, 1, 512, 1.0f, 50.0f / 512.0f, -1, -1, 0, 0},
                           SCase{100.0f, 100.0f, 2, 512, 100.0f, 100.0f / 1024.0f, 0x17F, 127, 1, 1},
                           SCase{100.0f, 100.0f, 1, 1024, 100.0f, 100.0f / 1024.0f, 0, 0, 1, 0},
                           SCase{100.0f, 100.0f, 1, 2048, 100.0f, 100.0f / 2048.0f, 0, 0, 0, 1}})
    {
        // Must exist before the entity enters the scene, as the texel size depends on it. It is
        // declared before the entity and so outlives it in each round.
        CShadowMapSizeIni ini(c.m_uMapSize);
        qCEntityCpntDirectionalLightSettings settings;
        settings.m_oName.SetNameString(qCTString<qChar>("Sun"));
        settings.m_bInitiallyActive = true;
        settings.m_fWidth = c.m_fWidth;
        settings.m_fHeight = c.m_fHeight;
        settings.m_iDrawOrder = c.m_iDrawOrder;
        settings.m_uMode = c.m_uMode;
        settings.m_uTwoWay = c.m_uTwoWay;
        // Set for all profiles, so the result doesn't depend on which one is current.
        settings.m_oShadowMultiplier.SetAll(qCUIntLightWithDropDown(c.m_uMultiplier));
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        qCEntity entity(&m_oScene);
        entity.SetSceneHost(&m_oHost);
        entity.Build(list);
        auto* cpnt = static_cast<qCEntityCpntDirectionalLight*>(entity.FindCpntBySettings(&settings));
        ASSERT_NE(cpnt, nullptr);
        CTexelLog log;
        // Added before EnterScene because the texel size is sent while entering; a listener added
        // afterwards would still hold 0.
        cpnt->GetValueListeners(qCEntityCpntDirectionalLight::kTexelValueId)
            ->Append(qCEntityValueListener::FromMember<&CTexelLog::OnTexel>(&log));
        entity.EnterScene();
        const qC3dDirectionalLight& light = cpnt->GetDirectionalLight();
        EXPECT_EQ(light.m_fWidth, c.m_fUsedWidth);
        EXPECT_EQ(light.m_fHeight, c.m_fHeight);
        EXPECT_FLOAT_EQ(log.m_fTexel, c.m_fTexel) << c.m_fWidth << " " << c.m_uMapSize;
        EXPECT_EQ(light.m_iDrawOrder, c.m_iUsedOrder);
        EXPECT_EQ(light.m_uMode, c.m_uMode);
        EXPECT_EQ(light.m_uTwoWay, c.m_uTwoWay);
        // Exactly one, which also shows that the lights of earlier rounds left the list when their
        // entities were destroyed.
        EXPECT_EQ(m_oScene.GetSceneGraph().GetPartitionSet().m_lDirectionalLights.GetCount(), 1u);
        // The editor shows one mode's fields; the shadow box is the first mode's.
        EXPECT_EQ(settings.IsModeZero(), c.m_uMode == 0);
        EXPECT_EQ(settings.IsModeOne(), c.m_uMode == 1);
        EXPECT_TRUE(settings.IsDirectionalLightSettings());
        EXPECT_EQ(settings.UsesShadowBox(), c.m_uMode == 0);
    }
}

// What cinematics set goes to the light with the next settings applied.
TEST_F(EntityLightTest, SettersReachTheLight)
{
    CShadowMapSizeIni ini(512);
    qCEntityCpntDirectionalLightSettings settings;
    settings.m_oName.SetNameString(qCTString<qChar>("Sun"));
    settings.m_bInitiallyActive = true;
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    qCEntity entity(&m_oScene);
    entity.SetSceneHost(&m_oHost);
    entity.Build(list);
    auto* cpnt = static_cast<qCEntityCpntDirectionalLight*>(entity.FindCpntBySettings(&settings));
    ASSERT_NE(cpnt, nullptr);
    // The setters change the settings after Build but before EnterScene. The light has to show
    // these values once the entity has entered, which proves that entering applies the settings as
    // they are then.
    settings.SetDrawOrder(3);
    settings.SetShadowParamB(0.25f);
    settings.SetShadowParamC(5);
    settings.SetCastShadows(true);
    settings.SetNear(2.0f);
    settings.SetFar(60.0f);
    settings.SetWidth(30.0f);
    settings.SetHeight(40.0f);
    settings.SetRange(70.0f);
    settings.SetTwoWay(1);
    settings.SetFlagG(true);
    settings.SetUseRangeAsFar(true);
    entity.EnterScene();
    // Each setter has its own check, mostly with a number used just once, so a setter that wrote
    // to the wrong field would show.
    const qC3dDirectionalLight& light = cpnt->GetDirectionalLight();
    EXPECT_EQ(light.m_iDrawOrder, 3);
    EXPECT_EQ(light.m_fShadowParamB, 0.25f);
    EXPECT_EQ(light.m_uShadowParamC, 5u);
    EXPECT_TRUE(light.m_bCastShadows);
    EXPECT_EQ(light.m_fNear, 2.0f);
    EXPECT_EQ(light.m_fFar, 60.0f);
    EXPECT_EQ(light.m_fWidth, 30.0f);
    EXPECT_EQ(light.m_fHeight, 40.0f);
    EXPECT_EQ(light.m_fRange, 70.0f);
    EXPECT_EQ(light.m_uTwoWay, 1u);
    EXPECT_TRUE(light.m_bFlagG);
    EXPECT_TRUE(light.m_bUseRangeAsFar);
    // An empty material reference holds nothing.
    settings.SetMaterial(qCMaterialRef());
    EXPECT_EQ(settings.m_oMaterial.Get(), nullptr);
}
} // namespace

// Light data of minor 6 and older recorded the plain component settings where the 3D node
// settings now sit: the record is read as those settings at 1.0 and the loader passes one over.
TEST_F(EntityLightTest, OldLightDataRecordsThePlainSettingsAsTheNodeSettings)
{
    qCEntityCpntSpotLightSettings settings;
    // Receives the number of records the loader has to pass over. The upgrade writes to it through
    // the pointer in the record.
    u32 skipped = 0;
    // Filled by hand: the name and version found in the data, and the name the reader expects in
    // that place.
    qSClassInfoUpgrade record;
    record.m_sFileName.Assign("qIEntityCpntSettings"_qs);
    record.m_sExpectedName.Assign("qCEntityCpnt3dNodeSettings"_qs);
    record.m_uFileMajor = 1;
    record.m_uFileMinor = 9;
    record.m_pSkipCount = &skipped;
    // The result must be true here, and the record itself is rewritten in place for the loader to
    // go on with.
    ASSERT_TRUE(settings.UpgradeClassInfo(record));
    EXPECT_TRUE(record.m_sFileName == "qCEntityCpnt3dNodeSettings"_qs);
    // Name, id and version change together. The 1.9 belonged to the plain settings' own numbering,
    // so it is replaced by 1.0 and not carried over to the other class.
    EXPECT_EQ(record.m_uFileId, 0x1349036Cu);
    EXPECT_EQ(record.m_uFileMajor, 1u);
    EXPECT_EQ(record.m_uFileMinor, 0u);
    EXPECT_EQ(skipped, 1u);

    // Here the reader expects the plain settings and the data has them, so the name must stay as
    // it is. Without this check, a rewrite that looked at the file's name alone would pass
    // unnoticed.
    qSClassInfoUpgrade other;
    other.m_sFileName.Assign("qIEntityCpntSettings"_qs);
    other.m_sExpectedName.Assign("qIEntityCpntSettings"_qs);
    settings.UpgradeClassInfo(other);
    EXPECT_TRUE(other.m_sFileName == "qIEntityCpntSettings"_qs);
}
