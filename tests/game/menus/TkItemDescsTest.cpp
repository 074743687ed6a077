// The level settings and loading-level items through the object binary format: an item stored at
// class version 1.0 keeps the defaults of everything added later, and the loading-level item keeps
// its references' stored order; a skin set's item reads back whole in both formats. A disabled
// case writes the level fuzz corpora's seeds; the player sample holds all 22 level items.
#include "game/menus/TkItemDescs.h"

#include "audio_video/fmod/FModEventGo.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/screens/TkHudSettings.h"
#include "resources/GameStream.h"
#include "resources/Library.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/files/File.h"
#include "kernel/system/ExecutablePath.h"

#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "ui/navigation/ElementAnimGo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Pins down what tools and stored files depend on: the labels, the class versions and the order of
// the properties.
TEST(TkItemDescs, TheItemsGiveTheirLabelsVersionsAndPropertyOrder)
{
    EnsureMetaStarted();
    const auto* level = static_cast<const qCMetaClass*>(qCTkLevelSettingsItemDesc::GetStaticMetaClass());
    const auto* loading = static_cast<const qCMetaClass*>(qCTkLoadingLevelItemDesc::GetStaticMetaClass());
    EXPECT_STREQ(level->GetLabel().CStr(), "Tiklins LevelSettingsItemDesc");
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument
    // in two.
    EXPECT_EQ(level->GetVersion(), (qSClassVersion{1, 8}));
    EXPECT_STREQ(loading->GetLabel().CStr(), "Tiklins level info item desc");
    EXPECT_EQ(loading->GetVersion(), (qSClassVersion{1, 0}));
    // Tools list the properties in this order.
    const char* const order[] = {"m_lsLevelName",       "m_rPicture",           "m_PictureLoading",
                                 "m_PictureMenus",      "m_oLevelRef",          "m_lsZoneName",
                                 "m_rHardCurrencyPicture", "m_iCurrencyMax",    "m_iHealthUpgradeMax",
                                 "m_iTankUpgradeMax",   "m_iCorruptionBatchMax", "m_bCanBeLoaded",
                                 "m_vLevelToPreload"};
    // The names are held as std::string so that they compare by content. Comparing whole vectors
    // checks the number too: a property added to the class fails the test until it is listed among
    // these thirteen.
    std::vector<std::string> got;
    for (const qIMetaAttribute* attribute : level->GetAttributes())
        got.push_back(attribute->GetName().CStr());
    EXPECT_EQ(got, std::vector<std::string>(std::begin(order), std::end(order)));
}

// A reference has to know its resource class even while it is empty, so these checks run on
// objects that were only constructed.
TEST(TkItemDescs, TheReferencesStartEmptyKnowingTheirClassesAndTheSpawnerPointerItsTarget)
{
    EnsureMetaStarted();
    const qCTkLevelSettingsItemDesc level;
    const qIMetaClass* texture = qCTexture::GetStaticMetaClass();
    const qIMetaClass* stream = qCGameStream::GetStaticMetaClass();
    for (const qCResourceRef* picture :
         {&level.m_rPicture, &level.m_PictureLoading, &level.m_PictureMenus, &level.m_rHardCurrencyPicture})
    {
        EXPECT_TRUE(picture->IsEmpty());
        EXPECT_EQ(picture->GetResourceClass(), texture);
    }
    EXPECT_TRUE(level.m_oLevelRef.IsEmpty());
    EXPECT_EQ(level.m_oLevelRef.GetResourceClass(), stream);
    const qCTkRootSettingsGo root;
    // Index 21 is the last of the 22 level items, so this shows that the pointers' target class
    // and owner are set up to the end of the array.
    EXPECT_EQ(root.GetLevel(21).m_oLevelSpawner.GetTargetClass(), qCEntitySpawnerGo::GetStaticMetaClass());
    // The cast gives the address of the owner base within the root, which may differ from the
    // address of the root itself.
    EXPECT_EQ(root.GetLevel(21).m_oLevelSpawner.GetOwner(), static_cast<const qIGoPtrOwner*>(&root));

    const qCTkLoadingLevelItemDesc loading;
    EXPECT_EQ(loading.m_rLoadingPic.GetResourceClass(), texture);
    EXPECT_EQ(loading.m_rInGamePic.GetResourceClass(), texture);
    EXPECT_EQ(loading.m_sLevelPath.GetResourceClass(), stream);
}

// Writes one filled item at several older class versions and reads each result into a new item.
// Members that the stored version did not have yet must come back with their defaults.
TEST(TkItemDescs, AnItemOfVersionOneZeroKeepsTheLaterMembersDefaults)
{
    EnsureMetaStarted();
    // The meta class is handed out as const, but the test has to change its version, and that one
    // object is shared by all users of the class.
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkLevelSettingsItemDesc::GetStaticMetaClass()));
    // Every member checked below gets a value that differs from its default, so a member that was
    // not stored can be told from one that was.
    qCTkLevelSettingsItemDesc item;
    item.m_rPicture.Set("Ui"_qs, "Travel.png"_qs);
    item.m_PictureLoading.Set("Ui"_qs, "Loading.png"_qs);
    item.m_oLevelRef.Set("Levels"_qs, "Game\\Sample_Player.level.ot"_qs);
    item.m_iCurrencyMax = 4;
    item.m_iHealthUpgradeMax = 2;
    item.m_bCanBeLoaded = true;
    item.m_vLevelToPreload.Append(qCResourceRef("Levels"_qs, "Game\\Game_Sub.level.ot"_qs));
    // Each row gives a minor version and what should survive it. At minor 3 the level reference
    // comes back, but the loading picture and the preload list do not; at minor 6 the loading
    // picture does too; at minor 8 the one preload entry follows.
    const struct
    {
        u16 m_uMinor;
        bool m_bLevel;
        bool m_bLoadingPicture;
        u32 m_uPreloads;
    } cases[] = {{0, false, false, 0}, {3, true, false, 0}, {6, true, true, 0}, {8, true, true, 1}};
    for (const auto& c : cases)
    {
        // Lowering the version on the meta class makes the save write the item as that older
        // version would, although the item itself is unchanged.
        meta->SetVersion(1, c.m_uMinor);
        qCTVector<u8> bytes;
        const bool saved = SaveObjectToBinaryBuffer(&item, bytes);
        // The current version is put back before the result is asserted, since a failed ASSERT
        // leaves the test and the shared class would keep the old version. The load below
        // therefore runs as the current class reading older data.
        meta->SetVersion(qCTkLevelSettingsItemDesc::kVersionMajor, qCTkLevelSettingsItemDesc::kVersionMinor);
        ASSERT_TRUE(saved);
        // A new item for each row, so nothing read for the row before can pass for a default.
        qCTkLevelSettingsItemDesc read;
        ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, bytes)) << c.m_uMinor;
        // The first picture belongs to version 1.0 already, so it is expected in every row.
        EXPECT_EQ(read.m_rPicture, item.m_rPicture);
        EXPECT_EQ(read.m_oLevelRef.IsEmpty(), !c.m_bLevel) << c.m_uMinor;
        EXPECT_EQ(read.m_PictureLoading.IsEmpty(), !c.m_bLoadingPicture) << c.m_uMinor;
        // These three came with minors 5, 2 and 4. For the row of minor 3 that gives not loadable,
        // a currency maximum of 4 and a health maximum of 0.
        EXPECT_EQ(read.m_bCanBeLoaded, c.m_uMinor >= 5);
        EXPECT_EQ(read.m_iCurrencyMax, c.m_uMinor >= 2 ? 4 : 0);
        EXPECT_EQ(read.m_iHealthUpgradeMax, c.m_uMinor >= 4 ? 2 : 0);
        EXPECT_EQ(read.m_vLevelToPreload.GetCount(), c.m_uPreloads);
    }
}

// Checks the values after a round trip and then the stored bytes, because reading back alone would
// not show a changed order.
TEST(TkItemDescs, ALoadingLevelItemRoundTripsItsThreeReferences)
{
    EnsureMetaStarted();
    // Only its vectors make one: the meta class has no construct, copy or destroy operation.
    const auto* meta = static_cast<const qCMetaClass*>(qCTkLoadingLevelItemDesc::GetStaticMetaClass());
    EXPECT_FALSE(meta->CanConstruct());
    EXPECT_FALSE(meta->CanCopy());
    qCTkLoadingLevelItemDesc item;
    item.m_rLoadingPic.Set("Ui"_qs, "Loading.png"_qs);
    item.m_rInGamePic.Set("Ui"_qs, "InGame.png"_qs);
    item.m_sLevelPath.Set("Levels"_qs, "Game\\Sample_Player.level.ot"_qs);
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&item, bytes));
    qCTkLoadingLevelItemDesc read;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, bytes));
    EXPECT_EQ(read.m_rLoadingPic, item.m_rLoadingPic);
    EXPECT_EQ(read.m_sLevelPath, item.m_sLevelPath);
    EXPECT_EQ(read.m_rInGamePic, item.m_rInGamePic);
    // The stored order is loading picture, level path, in-game picture: the level's path lies
    // between the two picture names.
    const std::string text(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetCount());
    // The buffer is searched as text. The string was built with an explicit length, so zero bytes
    // in the binary data do not cut it short.
    const size_t loading = text.find("Loading.png"), level = text.find("Sample_Player"), inGame = text.find("InGame.png");
    // Asserted first because npos is larger than any position: a missing level name would
    // otherwise pass the first comparison below.
    ASSERT_NE(level, std::string::npos);
    EXPECT_LT(loading, level);
    EXPECT_LT(level, inGame);
}

TEST(TkItemDescs, ASkinItemReadsBackItsTwoNamesAndPictures)
{
    EnsureMetaStarted();
    // One function fills the item for both the byte comparison and the member checks, so both look
    // at the same content.
    const auto make = [](qCTkSkinItemDesc& item) {
        item.m_sName.Set("Texts"_qs, "Menus.csv"_qs, "SkinName_Viking"_qs);
        item.m_rAvailablePicture.Set("Ui"_qs, "SkinViking.png"_qs);
        item.m_sUnavailableName.Set("Texts"_qs, "Menus.csv"_qs, "SkinTitle_Viking"_qs);
        item.m_rUnavailablePicture.Set("Ui"_qs, "SkinLocked.png"_qs);
    };
    // Identical bytes show that the format is stable, but not that each member holds the right
    // value, so the members are compared one by one afterwards.
    ExpectByteIdenticalRoundTrips<qCTkSkinItemDesc>(make);
    qCTkSkinItemDesc item;
    make(item);
    qCTkSkinItemDesc read;
    ASSERT_TRUE(LoadFromBinary(read, SaveAsBinary(item)));
    // The names are compared by their sentence id only, the pictures as whole references.
    EXPECT_EQ(read.m_sName.m_sId, item.m_sName.m_sId);
    EXPECT_EQ(read.m_rAvailablePicture, item.m_rAvailablePicture);
    EXPECT_EQ(read.m_sUnavailableName.m_sId, item.m_sUnavailableName.m_sId);
    EXPECT_EQ(read.m_rUnavailablePicture, item.m_rUnavailablePicture);
    EXPECT_EQ(qCTkSkinItemDesc::GetStaticMetaClass()->GetVersion().m_u16Minor, 0);
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: one text and one binary
// level per minor of the level settings item, held by a root settings object with a loading-level
// item and a skin set.
TEST(TkItemDescs, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Without the variable the test stops here, before anything is written.
    ASSERT_NE(dir, nullptr);
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkLevelSettingsItemDesc::GetStaticMetaClass()));
    // The current minor is included. With version 1.8 that makes nine rounds, from 0 to 8, and two
    // files in each.
    for (u16 minor = 0; minor <= qCTkLevelSettingsItemDesc::kVersionMinor; ++minor)
    {
        qCGameLevel level;
        auto* root = new qCTkRootSettingsGo();
        root->SetName("Tk Root Settings"_qs);
        // Taken by reference, so the values below go into the root's own first item.
        qCTkLevelSettingsItemDesc& item = root->GetLevel(0);
        item.m_oLevelRef.Set("Levels"_qs, "Game\\Sample_Player.level.ot"_qs);
        item.m_PictureLoading.Set("Ui"_qs, "Splash.png"_qs);
        item.m_iCurrencyMax = 3;
        item.m_bCanBeLoaded = true;
        item.m_vLevelToPreload.Append(qCResourceRef("Levels"_qs, "Game\\Game_Sub.level.ot"_qs));
        qCTkLoadingLevelItemDesc loading;
        loading.m_sLevelPath.Set("Levels"_qs, "Game\\Sample_Player.level.ot"_qs);
        loading.m_rLoadingPic.Set("Ui"_qs, "Splash.png"_qs);
        root->m_vLoadingLevels.Append(loading);
        root->m_aSkins[1].m_sName.Set("Texts"_qs, "Menus.csv"_qs, "SkinName_Legionary"_qs);
        root->m_aSkins[1].m_rAvailablePicture.Set("Ui"_qs, "Splash.png"_qs);
        level.AddGameObject(root);
        // The minor is part of the file name, so the rounds do not overwrite each other: minor 3
        // gives Tk_LevelItems_1_3 with both endings.
        const std::string base = std::string(dir) + "/Tk_LevelItems_1_" + std::to_string(minor);
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        // The older version is in force only for the two writes.
        meta->SetVersion(1, minor);
        // If the text file fails, the binary one is not tried, and the single result covers both.
        const bool ok = WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links) &&
                        WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links);
        // Restored before the assertion, which would otherwise leave the shared class at the older
        // version when a write fails.
        meta->SetVersion(qCTkLevelSettingsItemDesc::kVersionMajor, qCTkLevelSettingsItemDesc::kVersionMinor);
        ASSERT_TRUE(ok) << minor;
    }
}

// Loading and unloading the items' pictures: an empty reference keeps its slot empty, a second
// load and unload leave every slot empty and every texture's reference count as it was.
TEST(TkItemDescs, ItemPicturesAreHeldFromLoadToUnload)
{
    EnsureMetaStarted();
    qCTkLevelSettingsItemDesc level;
    // This picture is used by all three items, so its reference count shows whether each of them
    // gives back what it took.
    level.m_rPicture.Set("UiTest"_qs, "ItemTravel.png"_qs);
    level.m_PictureLoading.Set("UiTest"_qs, "ItemLoading.png"_qs);
    level.m_rHardCurrencyPicture.Set("UiTest"_qs, "ItemCurrency.png"_qs);
    qCTkUpgradeItemDesc upgrade;
    upgrade.m_rUpgradePictureA.Set("UiTest"_qs, "ItemTravel.png"_qs);
    qCTkSkinItemDesc skin;
    skin.m_rUnavailablePicture.Set("UiTest"_qs, "ItemTravel.png"_qs);
    qCTexturePtr travel;
    // The test holds the texture itself, so it stays alive after the items unload and its count
    // can still be read.
    GetTextureLibrary().GetResource(level.m_rPicture, nullptr, travel);
    ASSERT_TRUE(travel);
    // Includes the test's own hold, so it is the level the count has to return to after each
    // unload.
    const i32 before = travel->GetReferenceCount();
    // Only a starting value: the first round replaces it before it is compared.
    i32 loaded = -1;
    // The second round shows that loading works again after an unload and takes the same number of
    // references.
    for (int round = 0; round < 2; ++round)
    {
        level.LoadResources();
        upgrade.LoadResources();
        skin.LoadResources();
        // One slot set and one left empty on the same item: the skin has only its unavailable
        // picture.
        EXPECT_TRUE(skin.m_pUnavailablePicture && !skin.m_pAvailablePicture) << round;
        EXPECT_TRUE(level.m_pPicture && level.m_pPictureLoading && level.m_pHardCurrencyPicture) << round;
        EXPECT_FALSE(level.m_pPictureMenus) << "an empty reference loads nothing";
        EXPECT_TRUE(upgrade.m_pUpgradePictureA);
        EXPECT_FALSE(upgrade.m_pUpgradePictureB);
        EXPECT_GT(travel->GetReferenceCount(), before) << round;
        if (round == 0)
            loaded = travel->GetReferenceCount();
        EXPECT_EQ(travel->GetReferenceCount(), loaded) << "the same holds at each load";
        level.UnloadResources();
        upgrade.UnloadResources();
        skin.UnloadResources();
        EXPECT_FALSE(skin.m_pUnavailablePicture);
        EXPECT_FALSE(level.m_pPicture || level.m_pPictureLoading || level.m_pPictureMenus || level.m_pHardCurrencyPicture);
        EXPECT_FALSE(upgrade.m_pUpgradePictureA);
        // The three items share this texture, so the count comes back to its first value only if
        // every one of them lets it go.
        EXPECT_EQ(travel->GetReferenceCount(), before) << round;
    }
}

// The root settings hold their own pictures and their loading entries' while in a scene; an entry
// without a level, like an empty key, matches no key.
TEST(TkItemDescs, TheRootSettingsHoldTheirPicturesWhileInAScene)
{
    // The enter and exit calls are made directly, with no scene around the settings.
    EnsureMetaStarted();
    qCTkRootSettingsGo root;
    root.m_rPicture1.Set("UiTest"_qs, "ItemTravel.png"_qs);
    root.m_rDefaultLoadingPicture.Set("UiTest"_qs, "ItemLoading.png"_qs);
    qCTkLoadingLevelItemDesc item;
    item.m_rLoadingPic.Set("UiTest"_qs, "ItemCurrency.png"_qs);
    // The same texture as the root's first picture, so it is held by the root and by its loading
    // entry at once.
    item.m_rInGamePic.Set("UiTest"_qs, "ItemTravel.png"_qs);
    root.m_vLoadingLevels.Append(item);
    qCTexturePtr travel;
    GetTextureLibrary().GetResource(root.m_rPicture1, nullptr, travel);
    ASSERT_TRUE(travel);
    const i32 before = travel->GetReferenceCount();
    // Loads the root's own pictures and those of its loading entries in one call.
    root.OnEnterScene();
    EXPECT_TRUE(root.m_pPicture1 && root.m_pDefaultLoadingPicture);
    EXPECT_FALSE(root.m_pPicture2 || root.m_pDefaultLoadingPicture2) << "an empty reference loads nothing";
    // Looks at the entry inside the root's list and not at the local item it was made from.
    EXPECT_TRUE(root.m_vLoadingLevels[0].m_pLoadingPic && root.m_vLoadingLevels[0].m_pInGamePic);
    EXPECT_GT(travel->GetReferenceCount(), before);
    root.OnExitScene();
    EXPECT_FALSE(root.m_pPicture1 || root.m_pDefaultLoadingPicture || root.m_vLoadingLevels[0].m_pLoadingPic);
    // Both holds on the shared texture, the root's and the entry's, have to be gone for the count
    // to match.
    EXPECT_EQ(travel->GetReferenceCount(), before);

    const qCResourceRef empty;
    // The entry was given no level path, so its key is empty like the one asked for. The result is
    // still the default loading picture and not the entry's ItemCurrency.png. This also works
    // after the scene is left, when the textures are unloaded.
    EXPECT_EQ(root.FindLoadingPicture(&empty).GetName(), "ItemLoading.png"_qs);
}

// The root level's settings (under the menus too) hold all 22 level items: the start level, the
// player sample, loadable under its zone name, the travel level its own, the others the
// placeholder (the start level again, not loadable).
TEST(TkItemDescs, TheRootLevelHoldsTheTwentyTwoLevelItems)
{
    // Reads the real level data from disk, so this test depends on the content of the file as well
    // as on the code.
    EnsureMetaStarted();
    qCTString<> path;
    // The data is found relative to the test program, three folders up from it, and not relative
    // to the working directory.
    AppendExecutableFolder(path);
    path.Append("..\\..\\..\\data\\TiklinsResources\\Levels\\Game\\Game_Root.level.ot"_qs);
    NormalisePath(path, false);
    qCGameLevel level;
    ASSERT_TRUE(ReadLevelTextFile(&level, ToPosixPath(path).c_str(), nullptr, nullptr));
    // Looked up by class and by name, so renaming the object in the level makes this null and
    // stops the test below.
    const auto* root = level.FindGo<qCTkRootSettingsGo>("Tk Root Settings"_qs);
    ASSERT_NE(root, nullptr);
    for (u32 i = 0; i < qCTkRootSettingsGo::kLevelCount; ++i)
    {
        const qCTkLevelSettingsItemDesc& item = root->GetLevel(i);
        // Items 0 and 1 have their own zone names and every later index shares the placeholder's.
        // Index 5, for example, must have the placeholder zone, the level of item 0 and no
        // permission to load.
        const char* zone = i == 0 ? "LEVEL_ZonePlayer" : i == 1 ? "LEVEL_ZoneTravel" : "LEVEL_ZonePlaceholder";
        EXPECT_STREQ(item.m_lsZoneName.m_sId.CStr(), zone) << i;
        EXPECT_FALSE(item.m_oLevelRef.IsEmpty()) << i;
        // Item 0 is the only one that may be loaded; the travel level at index 1 is not.
        EXPECT_EQ(item.m_bCanBeLoaded, i == 0) << i;
        // Item 0 would only be compared with itself, and item 1 has a level of its own, so the
        // comparison starts at index 2.
        if (i >= 2)
        {
            EXPECT_EQ(item.m_oLevelRef, root->GetLevel(0).m_oLevelRef) << i;
        }
    }    EXPECT_EQ(root->GetLevel(0).m_oLevelRef, qCResourceRef("Levels"_qs, "Game\\Sample_Player.level.ot"_qs));
    // Under the menus nothing plays: besides the settings, the menus' music and element animations.
    for (qCGameObject* object : level.GetGameObjects())
    {
        // The check is a list of what is allowed: an object whose type id is not one of the three
        // fails the test, and the message gives its name.
        const u32 type = object->GetTypeId();
        EXPECT_TRUE(type == qCTkRootSettingsGo::kTypeId || type == qCBasicFModEventGo::kTypeId ||
                    type == qC2dElementAnimGo::kTypeId)
            << object->GetName().CStr();
    }
}
