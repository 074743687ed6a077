// Levels holding every cutscene and dialog settings class (dialog data with its elements, core,
// security, UI, characters handler and database, secondary group, grimoire and its cine bloc,
// play-anim, dialog actor, conversation, quick bubble, animated camera, render-to-texture), written in both level
// formats at every stored layout: they read back with the layout's own members, and they seed the
// level fuzz corpora.
#include "audio_video/studio/StudioTypes.h"
#include "cinematics/CinematicGo.h"
#include "entity/EntitySpawnerGo.h"
#include "game/cameras/TkAnimatedCamera.h"
#include "game/cutscenes/Dialog.h"
#include "game/cutscenes/TkCinematicPlayAnim.h"
#include "game/cutscenes/TkConversation.h"
#include "game/cutscenes/TkCutsceneBlocs.h"
#include "game/cutscenes/TkCutsceneCharacters.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/cutscenes/TkCutsceneGrimoire.h"
#include "game/cutscenes/TkCutsceneSecondary.h"
#include "game/cutscenes/TkCutsceneSecurity.h"
#include "game/cutscenes/TkCutsceneUi.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkQuickBubbleCpnt.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaTestSupport.h"
#include "ui/entity_ui/EntityCpntRenderUiToTexture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Both tests count minors from 0 up to this one. It has to be no lower than the newest minor of
// the other classes in the list, or the last round would write such a class at an older layout
// than its current one.
constexpr u32 kCutsceneSeedNewestMinor = qCTkEntityCpntCutsceneDialogCoreSettings::kVersionMinor;

// These are the classes whose stored version WriteCutsceneSeedLevels lowers. The array is static
// because the caller goes on using the returned pointer after this function has ended. A class
// that gets a new layout has to be listed here for its older layouts to be written.
const qIMetaClass* const* CutsceneSeedClasses(u32& count)
{
    static const qIMetaClass* classes[] = {
        qIDialogBase::GetStaticMetaClass(),
        qCDialogLine::GetStaticMetaClass(),
        qCDialogInterlude::GetStaticMetaClass(),
        qCDialogAnimated::GetStaticMetaClass(),
        qCTkEntityCpntCutsceneDialogDataSettings::GetStaticMetaClass(),
        qCTkEntityCpntCutsceneDialogCoreSettings::GetStaticMetaClass(),
        qCTkEntityCpntCutsceneSecuritySettings::GetStaticMetaClass(),
        qCTkEntityCpntCutsceneUISettings::GetStaticMetaClass(),
        qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings::GetStaticMetaClass(),
        qCTkEntityCpntCutsceneSecondarySettings::GetStaticMetaClass(),
        qCTkGrimoireCineBloc::GetStaticMetaClass(),
        qCTkEntityCpntCinematicPlayAnimSettings::GetStaticMetaClass(),
        qCTkDialogItem::GetStaticMetaClass(),
        qCTkEntityCpntDialogActorSettings::GetStaticMetaClass(),
        qCTkEntityCpntQuickBubbleSettings::GetStaticMetaClass(),
        qCTkEntityCpntAnimatedCameraSettings::GetStaticMetaClass(),
        qCEntityCpntRenderUiToTextureSettings::GetStaticMetaClass(),
    };
    // The length comes from the array itself, so a class added to the list needs no second edit.
    count = sizeof(classes) / sizeof(classes[0]);
    return classes;
}

// Makes a spawner holding a single settings object and gives both the same name. The name is what
// pickers refer to and what CutsceneSeedSettings looks up later. Callers fill the returned
// settings after they were added, so the spawner must hold this very object and not a copy made on
// adding.
template <class T>
T* AddCutsceneSeed(qCGameLevel& level, const char* name)
{
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName(qCTStringRef<qChar>(name));
    level.AddGameObject(spawner);
    auto* settings = new T();
    settings->m_oName.SetNameString(qCTString<qChar>(name));
    spawner->GetSettings().AddCpntSettings(settings);
    return settings;
}

// Sets the main id alone, by name, and does not look for a target. That is why names without a
// spawner in this level, such as "SeedEnd", "SeedShot" or "SeedPage", can be picked: the seeds
// need a stored reference, not one that resolves.
void CutsceneSeedPick(qCEntityCpntPicker& picker, const char* name)
{
    picker.m_oMainId.SetNameString(qCTString<qChar>(name));
}

// One entry for each AddCutsceneSeed call in FillCutsceneSeedLevel, spelled the same; the read
// test looks up a spawner for each. The database and the cinematic are left out because they are
// game objects of their own types, not spawners, and are looked up separately.
const char* const kCutsceneSeedNames[] = {"SeedData",      "SeedCore",     "SeedSecurity", "SeedUi",
                                          "SeedHandler",   "SeedSecondary", "SeedGrimoire", "SeedPlayAnim",
                                          "SeedActor",     "SeedTalk",     "SeedBubble",   "SeedCamera",
                                          "SeedTexture"};

// Builds the one level that all layouts are written from. Several values are chosen to differ from
// what a fresh object holds, so that a member which was not stored shows up on reading: the
// character type is 19 against 4, the duration without voice 2 against 3, and m_bHideHud false
// against true.
void FillCutsceneSeedLevel(qCGameLevel& level)
{
    auto* data = AddCutsceneSeed<qCTkEntityCpntCutsceneDialogDataSettings>(level, "SeedData");
    auto* line = new qCDialogLine();
    line->m_lsText.Set("Texts"_qs, "Cutscenes.csv"_qs, "CUT_SEED_Q01_L01_X_BRWN"_qs);
    line->m_oVoiceEvent.m_rProject.Set("Audio"_qs, "Bank\\Tiklins.bankset"_qs);
    // The id must not be zero, since the read test tells a stored voice event from a lost one by
    // IsZero.
    qStudio::ParseGuid("{6a1c0001-0000-4000-8000-000000000020}", line->m_oVoiceEvent.m_oId);
    line->m_fMinDuration = 1.5f;
    // Two actors are needed to tell the layouts apart: 1.1 gives back the first alone, 1.2 gives
    // back both. With one actor the two would read the same.
    CutsceneSeedPick(*line->m_vActorPickers.AppendDefault(), "SeedActor");
    CutsceneSeedPick(*line->m_vActorPickers.AppendDefault(), "SeedCamera");
    // The order of the three appends matters to the read test, which casts element 0 to
    // qCDialogLine without a check and expects the 2.5 of the interlude from element 1.
    data->m_vpDialogs.Append(line);
    auto* interlude = new qCDialogInterlude(2.5f);
    CutsceneSeedPick(*interlude->m_vActorPickers.AppendDefault(), "SeedActor");
    data->m_vpDialogs.Append(interlude);
    auto* animated = new qCDialogAnimated();
    animated->m_lsText.m_sId = "CUT_SEED_Q01_L02_X_SPC"_qs;
    animated->m_oCharacter.m_sName = "SPC"_qs;
    auto* other = new qCDialogAnimatedCharacter();
    other->m_sName = "BRWN"_qs;
    animated->m_vpCharacters.Append(other);
    data->m_vpDialogs.Append(animated);
    data->m_vsCharacterKeys.Append("ELTIK"_qs);
    auto* fallback = new qCDialogAnimatedCharacter();
    fallback->m_sName = "SPC"_qs;
    data->m_vpCharacters.Append(fallback);
    data->m_eCharacterType = 19;

    auto* core = AddCutsceneSeed<qCTkEntityCpntCutsceneDialogCoreSettings>(level, "SeedCore");
    CutsceneSeedPick(core->m_oDialogDataPicker, "SeedData");
    core->m_fNoVoiceLineDuration = 2.0f;
    CutsceneSeedPick(core->m_oEndCpntPicker, "SeedEnd");
    core->m_bNextInput = true;
    core->m_bUnreadFlag = true;
    core->m_bFitCinematics = true;
    core->m_eCutsceneType = 4;
    CutsceneSeedPick(core->m_oCameraShotCpntPicker, "SeedShot");
    core->m_bResetAnimatedCameras = true;
    CutsceneSeedPick(core->m_oWalkieTalkieCpntPicker, "SeedRadio");
    core->m_bFadeOutFModEvents = true;

    auto* security = AddCutsceneSeed<qCTkEntityCpntCutsceneSecuritySettings>(level, "SeedSecurity");
    CutsceneSeedPick(security->m_oDialogCorePicker, "SeedCore");
    CutsceneSeedPick(security->m_oAbortStatePicker, "SeedAbort");
    auto* ui = AddCutsceneSeed<qCTkEntityCpntCutsceneUISettings>(level, "SeedUi");
    CutsceneSeedPick(ui->m_oDialogCorePicker, "SeedCore");
    ui->m_bHideHud = false;
    auto* handler = AddCutsceneSeed<qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings>(level, "SeedHandler");
    CutsceneSeedPick(handler->m_oDialogCorePicker, "SeedCore");
    handler->m_bLookAtSpeaker = false;
    auto* secondary = AddCutsceneSeed<qCTkEntityCpntCutsceneSecondarySettings>(level, "SeedSecondary");
    auto* group = new qCTkCutsceneSecondaryGroup();
    group->m_oCutsceneSpawners.Append("level:SeedCutsceneA"_qs);
    group->m_oCutsceneSpawners.Append("level:SeedCutsceneB"_qs);
    secondary->m_vpGroups.Append(group);
    secondary->AdoptGroups();
    auto* grimoire = AddCutsceneSeed<qCTkEntityCpntCutsceneGrimoireSettings>(level, "SeedGrimoire");
    CutsceneSeedPick(*grimoire->m_vPagePickers.AppendDefault(), "SeedPage");
    auto* playAnim = AddCutsceneSeed<qCTkEntityCpntCinematicPlayAnimSettings>(level, "SeedPlayAnim");
    // Targets and spawner links are paths and carry the "level:" prefix, while the pickers filled
    // by CutsceneSeedPick take the bare name.
    playAnim->m_oTarget.SetPath("level:SeedData"_qs);
    playAnim->m_bPlayTop = true;
    auto* actor = AddCutsceneSeed<qCTkEntityCpntDialogActorSettings>(level, "SeedActor");
    actor->m_fVoiceCooldown = 1.0f;
    actor->m_fTextMaxDistance = 4.0f;
    auto* talk = AddCutsceneSeed<qCTkEntityCpntConversationSettings>(level, "SeedTalk");
    CutsceneSeedPick(talk->m_oFirstActorPicker, "SeedActor");
    auto* sentence = new qCTkSentenceItem();
    sentence->m_lsSentence.m_sId = "VIL_SEED_D01_L01_X_VILA"_qs;
    sentence->m_fDuration = 0.5f;
    talk->m_pItem->m_voSentences.Append(sentence);
    auto* bubble = AddCutsceneSeed<qCTkEntityCpntQuickBubbleSettings>(level, "SeedBubble");
    bubble->m_bSequential = true;
    bubble->m_bVoiceRequired = true;
    bubble->m_fMaxDistance = 12.0f;
    // Each list gets an item of its own rather than one pointer put into both. The read test looks
    // at list 19, so that index has to stay among the types filled here.
    for (u32 type : {0u, 19u})
    {
        auto* item = new qCTkQuickBubbleItem();
        item->m_lsSentence.m_sId = "BUB_SEED_B01_L01_X_VILC"_qs;
        bubble->m_avpItems[type].Append(item);
    }
    auto* camera = AddCutsceneSeed<qCTkEntityCpntAnimatedCameraSettings>(level, "SeedCamera");
    camera->m_fBlendInTime = 0.5f;
    camera->m_bOverrideNearFar = true;
    auto* texture = AddCutsceneSeed<qCEntityCpntRenderUiToTextureSettings>(level, "SeedTexture");
    texture->m_uWidth = 64;
    texture->m_sWindowName = "PAGE"_qs;

    auto* database = new qCTkCutsceneCharactersDatabaseGo();
    database->SetName("SeedDatabase"_qs);
    auto* character = new qCTkCutsceneCharacter();
    character->m_sName = "BRWN"_qs;
    character->m_oSpawner.SetPath("level:SeedActor"_qs);
    database->m_vpCharacters.Append(character);
    level.AddGameObject(database);

    auto* cinematic = new qCCinematicGo();
    cinematic->SetName("SeedCinematic"_qs);
    // The three blocs added below, one with its own values and two as constructed, are the count
    // that the read test expects from this cinematic.
    level.AddGameObject(cinematic);
    cinematic->GetComponent().GetCinematic().SetDuration(3.0f);
    auto* turn = new qCTkGrimoireCineBloc();
    turn->m_uPage = 1;
    turn->m_uLayer = 2;
    turn->m_bBookMode = true;
    cinematic->GetComponent().GetCinematic().AddBloc(turn);
    cinematic->GetComponent().GetCinematic().AddBloc(new qCTkSkipCineBloc());
    cinematic->GetComponent().GetCinematic().AddBloc(new qCTkVibrationCineBloc());
}

// Fills a fresh level and writes it twice, as base.level.ot in text and base.level.ob in binary,
// with the listed classes at the given minor. It returns void because the ASSERT macros need that;
// a failed assertion leaves this function only, and the calling test goes on.
void WriteCutsceneSeedLevels(const std::string& base, u32 minor)
{
    qCGameLevel level;
    FillCutsceneSeedLevel(level);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    u32 count = 0;
    const qIMetaClass* const* classes = CutsceneSeedClasses(count);
    // Has to stay alive across both writes, as the lowered versions last as long as this object.
    // The callers read the files after the function has returned, when it is gone and the classes
    // are at their current versions again.
    const CMetaOlderVersions older(classes, count, minor);
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links));
}

// Gives null when the spawner is missing, when it does not own exactly one component, or when that
// component is of another class, so one null check in the test covers all three. The pointer leads
// into the level and is good only as long as the level is.
template <class T>
const T* CutsceneSeedSettings(qCGameLevel& level, const char* name)
{
    auto* spawner = level.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(name));
    return spawner && spawner->GetSettings().GetOwnCpnts().GetCount() == 1
               ? dynamic_cast<const T*>(spawner->GetSettings().GetOwnCpnts()[0])
               : nullptr;
}

// At each stored layout, both formats give back every settings class under its spawner, with the
// members that layout stores.
TEST(TkCutsceneSettingsLevels, EveryLayoutReadsBackInBothFormats)
{
    EnsureMetaStarted();
    const std::string base = ::testing::TempDir() + "Cutscene_Settings";
    // Every round writes over the same two files, so the reads below must follow the write of
    // their own minor before the next round starts.
    for (u32 minor = 0; minor <= kCutsceneSeedNewestMinor; ++minor)
    {
        WriteCutsceneSeedLevels(base, minor);
        for (bool binary : {false, true})
        {
            SCOPED_TRACE(std::string(binary ? "binary 1." : "text 1.") + std::to_string(minor));
            // A new level for each read, so nothing from the other format or an earlier minor can
            // satisfy the lookups.
            qCGameLevel read;
            qCGameLevelIdentifier identifier;
            qCGameLevelLinks links;
            const std::string file = base + (binary ? ".level.ob" : ".level.ot");
            ASSERT_TRUE(binary ? ReadLevelBinaryFile(&read, file.c_str(), &identifier, &links)
                               : ReadLevelTextFile(&read, file.c_str(), &identifier, &links));
            for (const char* name : kCutsceneSeedNames)
            {
                auto* spawner = read.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(name));
                ASSERT_NE(spawner, nullptr) << name;
                EXPECT_EQ(spawner->GetSettings().GetOwnCpnts().GetCount(), 1u) << name;
            }
            const auto* data = CutsceneSeedSettings<qCTkEntityCpntCutsceneDialogDataSettings>(read, "SeedData");
            ASSERT_NE(data, nullptr);
            // Asserted rather than expected, because elements 0 and 1 are used just below. Layout
            // 1.0 of the data stores no elements, hence 0 there and 3 from 1.1 on.
            ASSERT_EQ(data->m_vpDialogs.GetCount(), minor >= 1 ? 3u : 0u);
            if (minor >= 1)
            {
                const auto* line = static_cast<const qCDialogLine*>(data->m_vpDialogs[0]);
                // Actors: none in 1.0 elements, the first alone in 1.1, all from 1.2.
                EXPECT_EQ(line->m_vActorPickers.GetCount(), minor >= 2 ? 2u : 1u);
                // The least duration is stored from 1.2 on. At 1.1 the line itself is there but
                // keeps the 0 it was constructed with.
                EXPECT_EQ(line->m_fMinDuration, minor >= 2 ? 1.5f : 0.0f);
                EXPECT_EQ(line->m_oVoiceEvent.m_oId.IsZero(), false);
                EXPECT_EQ(data->m_vpDialogs[1]->GetDuration(), 2.5f);
            }
            EXPECT_EQ(data->m_eCharacterType, minor >= 4 ? 19u : 4u);
            const auto* core = CutsceneSeedSettings<qCTkEntityCpntCutsceneDialogCoreSettings>(read, "SeedCore");
            ASSERT_NE(core, nullptr);
            // Each limit is the minor at which the core began to store that member. At minor 9,
            // for example, the duration reads back as 2, while the cutscene type is still 0 and
            // the fade-out flag still false.
            EXPECT_EQ(core->m_fNoVoiceLineDuration, minor >= 2 ? 2.0f : 3.0f);
            EXPECT_EQ(core->m_eCutsceneType, minor >= 10 ? 4u : 0u);
            EXPECT_EQ(core->m_bFadeOutFModEvents, minor >= 14);
            const auto* ui = CutsceneSeedSettings<qCTkEntityCpntCutsceneUISettings>(read, "SeedUi");
            ASSERT_NE(ui, nullptr);
            // The level was filled with false. Minors 0 to 2 do not store the flag, so the
            // constructed true comes back; from 3 on the stored false does.
            EXPECT_EQ(ui->m_bHideHud, minor < 3) << "hidden by default";
            const auto* secondary = CutsceneSeedSettings<qCTkEntityCpntCutsceneSecondarySettings>(read, "SeedSecondary");
            ASSERT_NE(secondary, nullptr);
            ASSERT_EQ(secondary->m_vpGroups.GetCount(), 1u);
            EXPECT_EQ(secondary->m_vpGroups[0]->m_oCutsceneSpawners.GetCount(), 2u);
            const auto* bubble = CutsceneSeedSettings<qCTkEntityCpntQuickBubbleSettings>(read, "SeedBubble");
            ASSERT_NE(bubble, nullptr);
            // Layouts before 1.4 held no lists of their own; they come back empty.
            EXPECT_EQ(bubble->m_avpItems[19].GetCount(), minor >= 4 ? 1u : 0u);
            auto* database = read.FindGo<qCTkCutsceneCharactersDatabaseGo>("SeedDatabase"_qs);
            ASSERT_NE(database, nullptr);
            EXPECT_EQ(database->m_vpCharacters.GetCount(), 1u);
            auto* cinematic = read.FindGo<qCCinematicGo>("SeedCinematic"_qs);
            ASSERT_NE(cinematic, nullptr);
            EXPECT_EQ(cinematic->GetComponent().GetCinematic().m_vpBlocs.GetCount(), 3u);
        }
    }
    // Done after all rounds, since they share the files. A failed assertion in the test body ends
    // it earlier and leaves the last pair in the temporary directory.
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Cutscene_Settings (current layouts) and Cutscene_Settings_1_<minor> (each class at
// that minor, or its own newest when older).
TEST(TkCutsceneSettingsLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Must stop the test here when the variable is not set: building a std::string from a null
    // pointer below is undefined.
    ASSERT_NE(dir, nullptr);
    for (u32 minor = 0; minor <= kCutsceneSeedNewestMinor; ++minor)
    {
        // Only the newest round goes without a suffix. Minor 3, for example, gives
        // "Cutscene_Settings_1_3".
        const std::string name =
            minor == kCutsceneSeedNewestMinor ? "Cutscene_Settings" : "Cutscene_Settings_1_" + std::to_string(minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz/" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz/" + name;
        // Each call writes both formats next to each other, so each corpus directory first
        // receives one file of the wrong kind. The two removals below take the binary file out of
        // the text corpus and the text file out of the binary one.
        WriteCutsceneSeedLevels(text, minor);
        WriteCutsceneSeedLevels(binary, minor);
        std::remove((text + ".level.ob").c_str());
        std::remove((binary + ".level.ot").c_str());
    }
}
} // namespace
