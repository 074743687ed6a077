// The HUD settings object and its item descriptions: every stored version reads back what it
// holds and leaves the rest at the defaults, older layouts' dropped arrays are consumed, and the
// settings register with the scene's HUD only while in the scene.
#include "game/core/TkGameScene.h"
#include "game/screens/TkHudSettings.h"

#include "game/player/TkLevelReadBack.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// The tests share more than this setup. Class versions live in metaclass objects reached through
// static getters, so a test that lowers one changes it for whatever runs next in the process. Each
// lowering below is paired with a call that puts the class's own kVersionMajor and kVersionMinor
// back.
class TkHudSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }
};

// Casts the const away so that SetVersion can be called on a class's shared metadata. The downcast
// is unchecked: the object behind the pointer must really be a qCMetaClass.
qCMetaClass* MutableMeta(const qIMetaClass* meta)
{
    return static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(meta));
}

// Settings whose every member differs from its default.
void FillChanged(qCTkHudSettingsGo& s)
{
    // EveryStoredVersionReadsItsMembersInBothFormats finds the object in the level by this name,
    // so the two strings must stay equal.
    s.SetName("Tk Hud Settings"_qs);
    s.m_cCriticalAmmoRatio = 0.5f;
    s.m_fNewQuestShowDuration = 6.0f;
    s.m_fHudDurationA = 1.5f;
    s.m_fCompletedQuestShowDuration = 7.0f;
    s.m_fHudDurationB = 2.5f;
    s.m_fHudDurationC = 3.5f;
    s.m_fHudDurationD = 4.5f;
    s.m_cObjectifCompletedTextColors = {0.1f, 0.2f, 0.3f, 0.4f};
    s.m_cObjectifTextColors = {0.5f, 0.6f, 0.7f, 0.8f};
    s.m_fLifeShowMaxDuration = 8.0f;
    s.m_uCriticalLife = 2;
    s.m_fTiklinizerGaugeShowMaxDuration = 9.0f;
    s.m_fCollectibleShowMaxDuration = 11.0f;
    s.m_sHudTextA = "SoftAnim"_qs;
    s.m_sHudTextC = "HardMaxAnim"_qs;
    s.m_fHudDurationE = 12.0f;
    s.m_fHudDurationF = 13.0f;
    s.m_fHudDurationG = 14.0f;
    s.m_fHudScale = 0.25f;
    s.m_cHudColorB = {0.0f, 0.0f, 1.0f, 1.0f};
    // ExpectReadFrom looks at the same array elements that are set from here on (18, 4, 0, 14, 3,
    // then 4, 5 and 3). Move an index on both sides or the check compares an untouched element.
    s.m_aUpgradeNotifications[18].m_sText = "Health 3"_qs;
    s.m_aCollectibleNotifications[4].m_bDisabled = true;
    s.m_oCleanAllNotification[0].m_sText = "All clean"_qs;
    s.m_aLevelCleanNotifications[14].m_rPicture.Set("Textures"_qs, "Clean.png"_qs);
    s.m_aCounterNotifications[3].m_sText = "Counter 4"_qs;
    s.m_fHudDurationH = 15.0f;
    s.m_aHudColors[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    s.m_bHudFlag = true;
    s.m_aHudPictures[5].Set("Textures"_qs, "Hint5.png"_qs);
    s.m_aHudPicturesB[3].Set("Textures"_qs, "P2_3.png"_qs);
}

// Whether each member read back (changed) or kept its default, by the minor version that added it.
void ExpectReadFrom(const qCTkHudSettingsGo& r, u32 minor)
{
    // A default object supplies most of the values expected for members a version lacks, so
    // changing such a default in the class needs no edit here.
    const qCTkHudSettingsGo d;
    // Chooses the expected value: with since = 5, minor 4 gives the default and minor 5 gives the
    // changed value. Both values must convert to one common type, as they are the two branches of
    // one conditional.
    auto pick = [minor](u32 since, auto changed, auto standard) { return minor >= since ? changed : standard; };
    EXPECT_EQ(r.m_cCriticalAmmoRatio, pick(1, 0.5f, d.m_cCriticalAmmoRatio));
    EXPECT_EQ(r.m_fCollectibleShowMaxDuration, pick(1, 11.0f, d.m_fCollectibleShowMaxDuration));
    EXPECT_EQ(r.m_uCriticalLife, pick(1, 2u, d.m_uCriticalLife));
    EXPECT_EQ(r.m_cObjectifCompletedTextColors, pick(1, qCColor(0.1f, 0.2f, 0.3f, 0.4f), d.m_cObjectifCompletedTextColors));
    EXPECT_EQ(r.m_cObjectifTextColors, pick(2, qCColor(0.5f, 0.6f, 0.7f, 0.8f), d.m_cObjectifTextColors));
    EXPECT_EQ(r.m_sHudTextC, pick(3, "HardMaxAnim"_qs, ""_qs));
    EXPECT_EQ(r.m_fHudDurationF, pick(4, 13.0f, d.m_fHudDurationF));
    EXPECT_EQ(r.m_fHudDurationG, pick(5, 14.0f, d.m_fHudDurationG));
    EXPECT_EQ(r.m_cHudColorB, pick(6, qCColor(0.0f, 0.0f, 1.0f, 1.0f), d.m_cHudColorB));
    EXPECT_EQ(r.m_fHudScale, pick(7, 0.25f, d.m_fHudScale));
    EXPECT_EQ(r.m_fHudDurationH, pick(8, 15.0f, d.m_fHudDurationH));
    EXPECT_EQ(r.m_fHudDurationD, pick(9, 4.5f, d.m_fHudDurationD));
    // Expecting plain false below 1.9 also pins the flag's default to false.
    EXPECT_EQ(r.m_bHudFlag, minor >= 9);
    EXPECT_EQ(r.m_aUpgradeNotifications[18].m_sText, pick(10, "Health 3"_qs, ""_qs));
    EXPECT_EQ(r.m_aCollectibleNotifications[4].m_bDisabled, minor >= 10);
    EXPECT_EQ(r.m_oCleanAllNotification[0].m_sText, pick(10, "All clean"_qs, ""_qs));
    // The sense is inverted here: the picture was set by FillChanged, so it must read back empty
    // up to 1.10 and filled from 1.11.
    EXPECT_EQ(r.m_aLevelCleanNotifications[14].m_rPicture.IsEmpty(), minor < 11);
    // White is spelled out instead of taken from the default object, so this line also fixes the
    // default colour.
    EXPECT_EQ(r.m_aHudColors[4], pick(12, qCColor(1.0f, 0.0f, 0.0f, 1.0f), qCColor::White));
    EXPECT_EQ(r.m_aHudPictures[5].IsEmpty(), minor < 13);
    EXPECT_EQ(r.m_aCounterNotifications[3].m_sText, pick(14, "Counter 4"_qs, ""_qs));
    EXPECT_EQ(r.m_aHudPicturesB[3].IsEmpty(), minor < 15);
}

// A level holding the changed settings written at minor (the class's version is lowered for the
// write), in both formats.
bool WriteHudSettingsLevel(u16 minor, const std::string& base)
{
    // The version has to be lowered before the level is written, because it decides which layout
    // the writers store.
    qCMetaClass* meta = MutableMeta(qCTkHudSettingsGo::GetStaticMetaClass());
    meta->SetVersion(1, minor);
    qCGameLevel level;
    auto* settings = new qCTkHudSettingsGo;
    FillChanged(*settings);
    level.AddGameObject(settings);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    // The result is kept in a variable instead of returned at once, so the version is restored on
    // a failed write too. If the text write fails, the binary one is not tried.
    const bool ok = WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links) &&
                    WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links);
    // Restoring here means callers read the old data back with the class at its current version,
    // which is the case under test.
    meta->SetVersion(qCTkHudSettingsGo::kVersionMajor, qCTkHudSettingsGo::kVersionMinor);
    return ok;
}
} // namespace

TEST_F(TkHudSettingsTest, EveryStoredVersionReadsItsMembersInBothFormats)
{
    const std::string base = ::testing::TempDir() + "TkHudSettings";
    // The bound is the class's current minor, so a new version joins the loop by itself; its new
    // members still need lines in FillChanged and ExpectReadFrom. Every pass overwrites the same
    // two files.
    for (u16 minor = 0; minor <= qCTkHudSettingsGo::kVersionMinor; ++minor)
    {
        ASSERT_TRUE(WriteHudSettingsLevel(minor, base)) << minor;
        for (bool binary : {false, true})
        {
            // ExpectReadFrom only knows the minor, so the trace adds the format to its failures,
            // for example "9 binary".
            SCOPED_TRACE(std::to_string(minor) + (binary ? " binary" : " text"));
            qCGameLevel read;
            ASSERT_TRUE(TkReadLevelBack(read, base, binary));
            const auto* settings = read.FindGo<qCTkHudSettingsGo>("Tk Hud Settings"_qs);
            ASSERT_NE(settings, nullptr);
            ExpectReadFrom(*settings, minor);
        }
    }
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

TEST_F(TkHudSettingsTest, ItemDescriptionsReadTheirVersions)
{
    // The notification item's fallback text came with 1.1 and its disabled flag with 1.2.
    qCMetaClass* meta = MutableMeta(qCTkNotificationItemDesc::GetStaticMetaClass());
    for (u16 minor = 0; minor <= qCTkNotificationItemDesc::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCTkNotificationItemDesc written;
        written.m_rPicture.Set("Textures"_qs, "Icon.png"_qs);
        written.m_sText = "Fallback"_qs;
        written.m_bDisabled = true;
        meta->SetVersion(1, minor);
        const std::string text = SaveAsText(written);
        // Put back before the load, so the reader meets an older record instead of an equally
        // lowered class.
        meta->SetVersion(qCTkNotificationItemDesc::kVersionMajor, qCTkNotificationItemDesc::kVersionMinor);
        qCTkNotificationItemDesc read;
        ASSERT_TRUE(LoadFromText(read, text));
        // Compared without a condition: the picture is expected from 1.0 on.
        EXPECT_EQ(read.m_rPicture, written.m_rPicture);
        EXPECT_EQ(read.m_sText, minor >= 1 ? "Fallback"_qs : ""_qs);
        EXPECT_EQ(read.m_bDisabled, minor >= 2);
        // Without a sentence index the fallback text is the text shown.
        EXPECT_EQ(read.GetText(), read.m_sText);
    }

    qCTkUpgradeItemDesc upgrade;
    upgrade.m_lsUpgradeTextC.m_sId = "UPGRADE_C"_qs;
    upgrade.m_rUpgradePictureB.Set("Textures"_qs, "Locked.png"_qs);
    upgrade.m_uUpgradeValueA = 300;
    upgrade.m_uUpgradeValueE = 4;
    upgrade.m_bUpgradeFlagB = true;
    upgrade.m_bUpgradeFlagC = true;
    upgrade.m_uUpgradeValueF = 9;
    for (bool binary : {false, true})
    {
        qCTkUpgradeItemDesc read;
        ASSERT_TRUE(binary ? LoadFromBinary(read, SaveAsBinary(upgrade)) : LoadFromText(read, SaveAsText(upgrade)));
        EXPECT_EQ(read.m_lsUpgradeTextC.m_sId, "UPGRADE_C"_qs);
        EXPECT_EQ(read.m_rUpgradePictureB, upgrade.m_rUpgradePictureB);
        EXPECT_EQ(read.m_uUpgradeValueA, 300u);
        EXPECT_EQ(read.m_uUpgradeValueE, 4u);
        EXPECT_TRUE(read.m_bUpgradeFlagB);
        EXPECT_TRUE(read.m_bUpgradeFlagC);
        // Left unset while flags B and C are true, so a reader that mixes up the flags is caught.
        EXPECT_FALSE(read.m_bUpgradeFlagA);
        EXPECT_EQ(read.m_uUpgradeValueF, 9u);
    }

    // The old HUD record stored only its ratio at 1.0.
    qCMetaClass* old = MutableMeta(qCTkHudSettingsDesc::GetStaticMetaClass());
    for (u16 minor : {u16(0), u16(1)})
    {
        qCTkHudSettingsDesc written;
        written.m_cCriticalAmmoRatio = 0.7f;
        written.m_fCollectibleShowMaxDuration = 1.0f;
        old->SetVersion(1, minor);
        const std::string text = SaveAsText(written);
        old->SetVersion(qCTkHudSettingsDesc::kVersionMajor, qCTkHudSettingsDesc::kVersionMinor);
        qCTkHudSettingsDesc read;
        ASSERT_TRUE(LoadFromText(read, text));
        EXPECT_EQ(read.m_cCriticalAmmoRatio, 0.7f);
        // At 1.0 the written 1.0f is not stored, so the member keeps its default of 3.0f; at 1.1
        // it reads back as 1.0f.
        EXPECT_EQ(read.m_fCollectibleShowMaxDuration, minor ? 1.0f : 3.0f);
    }
    // Abstract concerns the metadata only: the C++ type is still constructed directly above.
    EXPECT_TRUE(old->IsAbstract());
}

TEST_F(TkHudSettingsTest, SettingsRegisterWithTheSceneHudWhileInTheScene)
{
    qCTkGameScene scene;
    EXPECT_EQ(scene.GetHud().GetSettings(), nullptr);
    qCTkHudSettingsGo settings;
    settings.m_aUpgradeNotifications[0].m_lsText.m_sId = "NOTIF_UPGRADE"_qs;
    // The scene is set before entering, since OnEnterScene registers with that scene's HUD.
    settings.SetScene(&scene);
    settings.OnEnterScene();
    EXPECT_EQ(scene.GetHud().GetSettings(), &settings);
    // No picture is named: none is loaded.
    EXPECT_EQ(settings.GetHudPicture(0), nullptr);
    EXPECT_EQ(settings.GetHudPicture(10), nullptr);
    settings.OnExitScene();
    EXPECT_EQ(scene.GetHud().GetSettings(), nullptr);
    // Leaving twice, or a second object leaving, clears nothing it does not own.
    qCTkHudSettingsGo other;
    other.SetScene(&scene);
    settings.OnEnterScene();
    // This object never entered, so its exit must leave the registration of the other settings in
    // place.
    other.OnExitScene();
    EXPECT_EQ(scene.GetHud().GetSettings(), &settings);
    settings.OnExitScene();
    // Both objects let go of the scene while it still exists; being declared first, it is
    // destroyed last.
    settings.SetScene(nullptr);
    other.SetScene(nullptr);
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Hud_Settings_1_<minor> for every stored version.
TEST_F(TkHudSettingsTest, DISABLED_WriteFuzzSeeds)
{
    const char* dir = std::getenv("Q_SEED_DIR");
    // Must come before the paths are built, as a std::string cannot be made from a null pointer.
    ASSERT_NE(dir, nullptr);
    for (u16 minor = 0; minor <= qCTkHudSettingsGo::kVersionMinor; ++minor)
    {
        const std::string name = "/Hud_Settings_1_" + std::to_string(minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz" + name;
        ASSERT_TRUE(WriteHudSettingsLevel(minor, text));
        ASSERT_TRUE(WriteHudSettingsLevel(minor, binary));
        // Each call above writes both formats, so the one that does not belong to the corpus is
        // deleted: minor 3 leaves Hud_Settings_1_3.level.ot under LevelTextFuzz and
        // Hud_Settings_1_3.level.ob under LevelBinaryFuzz.
        std::remove((text + ".level.ob").c_str());
        std::remove((binary + ".level.ot").c_str());
    }
}
