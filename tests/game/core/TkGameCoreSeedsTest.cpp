// Level seeds of the game core's stored classes (Q_SEED_DIR: the fuzz corpus folder): a signal
// holding every game call of the game, the placement object with its spawn points, a spawner with
// the Perlin-noise and sun-identifier components and a character's interest point whose spot
// carries animation options; each class written at each of its stored minors in both level
// formats. Then an achievement out of range, which the read refuses.
// And the credits data the root settings hold: lines of each kind and one of no known kind, in
// both formats, and in text as class version 1.0 stored them (the kind as its number).
#include "entity/SeedSpawnerTestSupport.h"
#include "game/core/TkEntityCpntPerlinNoise.h"
#include "game/core/TkEntityCpntSunIdentifier.h"
#include "game/core/TkGameCalls.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/core/TkPlayerPlacement.h"
#include "game/core/TkSmallClasses.h"
#include "game/level_mechanics/TkPnjInterestPoint.h"
#include "game/screens/TkHudSettings.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "game_objects/BasicSignal.h"
#include "game_objects/DummyGo.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace TkGameCoreSeeds
{
// The objects of the level AddSeedObjects built last whose newer members the older layouts vary.
struct SSeedHandles
{
    // Overwritten each time the seed objects are built, so read these handles right after building
    // and do not keep them for an earlier level.
    qCTkChangeLevelGameCall* m_pChange;
    qCTkAcquireAbilityGameCall* m_pAbility;
    qCTkChangeTinkwellPNJGameCall* m_pTinkwell;
    qCTkUnlockPNJGameCall* m_pPnj;
    qCTkTpPlayerOnStartDependingOnPreviousLevel* m_pPlacement;
    qCTkPnjSpot* m_pSpot;
} s_oSeedHandles;

// Returns the new call so that the caller can set a member in the same statement. The signal takes
// the call over, as the true argument says, so nothing here deletes it.
template <class C>
C* AddCall(qCBasicSignalGo& signal)
{
    auto* call = new C();
    signal.m_oSignal.AddCall(call, true);
    return call;
}

// Puts sixteen calls on one signal, the same sixteen that head the class table of the seed writer.
// A call class added to that table needs an instance here too, or its seeds would not contain the
// class they are named after.
void AddCallSignal(qCGameLevel& level)
{
    auto* signal = new qCBasicSignalGo();
    signal->SetName("Calls"_qs);
    level.AddGameObject(signal);
    auto* change = AddCall<qCTkChangeLevelGameCall>(*signal);
    s_oSeedHandles.m_pChange = change;
    change->m_oLevelResource.Set("Levels"_qs, "Game\\Sample_Travel.level.ot"_qs);
    // Names the spawner that is added only later, after the signal and the placement. That works
    // because the pointer stores a path and not an object.
    change->m_oSpawnerGo.SetPath("level:Perlin"_qs);
    change->m_oLevelToMove = qSTkLevel::EType(1);
    s_oSeedHandles.m_pAbility = AddCall<qCTkAcquireAbilityGameCall>(*signal);
    s_oSeedHandles.m_pAbility->m_eAbilityToAcquire = qSTkAbilities::Sprint;
    AddCall<qCTkUnlockVillageDistrictGameCall>(*signal)->m_eDistrictToUnlock = qSTkVillageDistricts::EType(2);
    AddCall<qCTkUnlockTravelPointGameCall>(*signal)->m_eNewMaxLevelCanTravel = qSTkLevel::EType(4);
    AddCall<qCTkLoseTiklinizerGameCall>(*signal)->m_bGiveBack = true;
    AddCall<qCTkBlockFastTravelGameCall>(*signal)->m_bUnblock = true;
    AddCall<qCTkDisableAllInputsExceptCameraGameCall>(*signal)->m_bDisable = false;
    AddCall<qCTkUnlockPlayableCharacterGameCall>(*signal)->m_eCharacter = 2;
    AddCall<qCTkChangePlayerCharacterGameCall>(*signal)->m_eCharacter = 0;
    AddCall<qCTkEncounterFirstFerrinGameCall>(*signal);
    auto* tinkwell = AddCall<qCTkChangeTinkwellPNJGameCall>(*signal);
    tinkwell->m_bCutscene = true;
    tinkwell->m_bPresent = false;
    s_oSeedHandles.m_pTinkwell = tinkwell;
    auto* pnj = AddCall<qCTkUnlockPNJGameCall>(*signal);
    pnj->m_eCharacter = 3;
    pnj->m_bUnlock = false;
    s_oSeedHandles.m_pPnj = pnj;
    // The highest index that the read accepts. The seed writer later searches the text seed for
    // exactly this number to turn it into 28, so the two have to change together.
    AddCall<qCTkProgressAchievementGameCall>(*signal)->m_eAchievement = 27;
    AddCall<qCTkUpgradeAvailableGameCall>(*signal)->m_eUpgrade = 5;
    AddCall<qCTkOpenPauseMenuGameCall>(*signal)->m_ePauseMenuToOpen = qSTkGamePauseSubMenus::EType(1);
    auto* notification = AddCall<qCTkNotificationGameCall>(*signal);
    notification->m_oItem.m_sText = qCTString<>("Seed notification");
    notification->m_oItem.m_bDisabled = true;
}

void AddPlacement(qCGameLevel& level)
{
    // The names must match the paths set on the placement below, since the link between them is by
    // name only.
    for (const char* name : {"Spawn_From_0", "Spawn_From_5", "Spawn_Sprint"})
    {
        auto* point = new qCDummyGo();
        point->SetName(qCTString<qChar>(qCTStringRef<qChar>(name)));
        level.AddGameObject(point);
    }
    auto* placement = new qCTkTpPlayerOnStartDependingOnPreviousLevel();
    placement->SetName("Placement"_qs);
    placement->m_aSpawnPoints[0].SetPath("level:Spawn_From_0"_qs);
    placement->m_aSpawnPoints[5].SetPath("level:Spawn_From_5"_qs);
    // The last slot gets a path to a name that none of the objects added here carries, so the
    // seeds hold an unresolved pointer as well as resolved ones.
    placement->m_aSpawnPoints[qCTkTpPlayerOnStartDependingOnPreviousLevel::kLevelCount - 1].SetPath(
        "level:Missing"_qs);
    // The text is 18 characters long, and the older layout of this class counts on that length
    // when it cuts the pointer out. A different name needs a new size there.
    placement->m_oSprintSpawnPoint.SetPath("level:Spawn_Sprint"_qs);
    level.AddGameObject(placement);
    s_oSeedHandles.m_pPlacement = placement;
}

// Builds the complete level that nearly all seeds share, so a file named after one class still
// carries the others. It also refills the handles, which is why it has to run before any variation
// is applied.
void AddSeedObjects(qCGameLevel& level)
{
    AddCallSignal(level);
    AddPlacement(level);
    qCEntitySpawnerGo& spawner = AddSeedSpawner(level, "Perlin");
    auto* noise = AddSeedCpnt<qCTkEntityCpntPerlinNoiseSettings>(spawner, "Noise");
    noise->m_fBase = -2.0f;
    noise->m_fAmplitude = 3.0f;
    noise->m_fFrequency = 1e9f; // far lattice cells, clamped by the component
    noise->m_fPhase = -50.0f;
    AddSeedCpnt<qCTkEntityCpntSunIdentifierSettings>(spawner, "Sun");
    auto* interest = AddSeedCpnt<qCTkEntityCpntPnjInterestPointSettings>(spawner, "Interest");
    auto* spot = new qCTkPnjSpot();
    spot->m_oAnimOptions.m_fSpeed = 2.0f;
    spot->m_oAnimOptions.m_bLoop = true;
    spot->m_oAnimOptions.m_uLoopCount = 3;
    spot->m_oAnimOptions.m_fMaxDuration = 4.5f;
    // The animation options are reached only through this spot, so it must be added to the
    // interest point for that class to appear in the file.
    interest->AddSpot(spot);
    s_oSeedHandles.m_pSpot = spot;
}

// These classes write their newest layout whatever version the file names: their 1.0 seeds are
// the newest files with the newer member taken out (or the dropped one put back).
struct SOlderLayout
{
    const qIMetaClass* m_pMeta;
    // Sets the newer member to one of two values, so that two levels built alike differ in that
    // member alone. With second false it repeats what the shared level already holds, for example
    // level 1 against level 2. It is a plain function pointer, so an entry cannot capture anything
    // and reaches the level through the handles.
    void (*m_pVary)(const SSeedHandles& handles, bool second);
    SLevelSeedEdit m_oEdit;
};

// Built on first use: the meta classes exist once the reflection has started.
const std::vector<SOlderLayout>& OlderLayouts()
{
    // Five of the entries take a member out. The ability entry puts the dropped bool back, given
    // once as a text line and once as a single byte with value 1, for the two formats. The
    // placement entry removes 4 bytes of reason, 4 of count and 18 of text, 26 in total.
    static const std::vector<SOlderLayout> s_vLayouts = {
        {qCTkChangeLevelGameCall::GetStaticMetaClass(),
         [](const SSeedHandles& h, bool b) { h.m_pChange->m_oLevelToMove = qSTkLevel::EType(b ? 2 : 1); },
         {0, 1, 0, 4, nullptr, {}}},
        {qCTkAcquireAbilityGameCall::GetStaticMetaClass(),
         [](const SSeedHandles& h, bool b) { h.m_pAbility->m_eAbilityToAcquire = qSTkAbilities::EType(b ? 1 : 2); },
         {0, 1, 0, 4, "b|(null)=1", std::string(1, '\1')}},
        {qCTkChangeTinkwellPNJGameCall::GetStaticMetaClass(),
         [](const SSeedHandles& h, bool b) { h.m_pTinkwell->m_bPresent = b; }, {0, 1, 0, 1, nullptr, {}}},
        {qCTkUnlockPNJGameCall::GetStaticMetaClass(), [](const SSeedHandles& h, bool b) { h.m_pPnj->m_bUnlock = b; },
         {0, 1, 0, 1, nullptr, {}}},
        {qCTkAnimationOptions::GetStaticMetaClass(),
         [](const SSeedHandles& h, bool b) { h.m_pSpot->m_oAnimOptions.m_fSpeed = b ? 1.1f : 2.0f; },
         {0, 1, 0, 4, nullptr, {}}},
        // The pointer: its reason, then its path (count and text).
        {qCTkTpPlayerOnStartDependingOnPreviousLevel::GetStaticMetaClass(),
         [](const SSeedHandles& h, bool b) { h.m_pPlacement->m_oSprintSpawnPoint.SetPath(b ? ""_qs : "level:Spawn_Sprint"_qs); },
         {1, 2, 4, 4 + 4 + 18, nullptr, {}}},
    };
    return s_vLayouts;
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get TkCore_<class>_1_<minor> for each listed class and stored minor.
TEST(TkGameCoreSeeds, DISABLED_WriteFuzzSeeds)
{
    // Must come before the class table, which asks the classes for their meta classes and later
    // for their versions.
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Without the folder the test stops here, before a file is written.
    ASSERT_NE(dir, nullptr);
    const SLevelSeedClass classes[] = {
        {qCTkChangeLevelGameCall::GetStaticMetaClass(), "ChangeLevelCall"},
        {qCTkAcquireAbilityGameCall::GetStaticMetaClass(), "AcquireAbilityCall"},
        {qCTkUnlockVillageDistrictGameCall::GetStaticMetaClass(), "UnlockDistrictCall"},
        {qCTkUnlockTravelPointGameCall::GetStaticMetaClass(), "UnlockTravelPointCall"},
        {qCTkLoseTiklinizerGameCall::GetStaticMetaClass(), "LoseTiklinizerCall"},
        {qCTkBlockFastTravelGameCall::GetStaticMetaClass(), "BlockFastTravelCall"},
        {qCTkDisableAllInputsExceptCameraGameCall::GetStaticMetaClass(), "DisableInputsCall"},
        {qCTkUnlockPlayableCharacterGameCall::GetStaticMetaClass(), "UnlockPlayableCall"},
        {qCTkChangePlayerCharacterGameCall::GetStaticMetaClass(), "ChangePlayerCall"},
        {qCTkEncounterFirstFerrinGameCall::GetStaticMetaClass(), "EncounterFerrinCall"},
        {qCTkChangeTinkwellPNJGameCall::GetStaticMetaClass(), "ChangeTinkwellCall"},
        {qCTkUnlockPNJGameCall::GetStaticMetaClass(), "UnlockPnjCall"},
        {qCTkProgressAchievementGameCall::GetStaticMetaClass(), "ProgressAchievementCall"},
        {qCTkUpgradeAvailableGameCall::GetStaticMetaClass(), "UpgradeAvailableCall"},
        {qCTkOpenPauseMenuGameCall::GetStaticMetaClass(), "OpenPauseMenuCall"},
        {qCTkNotificationGameCall::GetStaticMetaClass(), "NotificationCall"},
        {qCTkNotificationItemDesc::GetStaticMetaClass(), "NotificationItem"},
        {qCTkTpPlayerOnStartDependingOnPreviousLevel::GetStaticMetaClass(), "Placement"},
        {qCTkEntityCpntPerlinNoiseSettings::GetStaticMetaClass(), "PerlinNoise"},
        {qCTkEntityCpntSunIdentifierSettings::GetStaticMetaClass(), "SunIdentifier"},
        {qCTkAnimationOptions::GetStaticMetaClass(), "AnimationOptions"},
    };
    // Minor versions run from 0 up to and including the current one, so a class still at 1.0 gives
    // one name per format and a class at 1.1 gives two.
    for (const SLevelSeedClass& c : classes)
        for (u16 minor = 0; minor <= c.m_pMeta->GetClassVersion().m_u16Minor; ++minor)
        {
            // Stays null unless the class has an older layout and the minor is 0. The newest
            // version of a listed class therefore takes the plain path below, as do classes that
            // never changed their layout.
            const SOlderLayout* older = nullptr;
            for (const SOlderLayout& layout : OlderLayouts())
                if (layout.m_pMeta == c.m_pMeta && minor == 0)
                    older = &layout;
            // For the change level call at minor 0 this gives TkCore_ChangeLevelCall_1_0. The
            // achievement seed is opened again by such a name further down.
            const std::string name = std::string("TkCore_") + c.m_pName + "_1_" + std::to_string(minor);
            if (older)
            {
                // The callback may keep the pointer to the layout because the list is a static
                // that is never changed after it is built.
                WriteEditedLevelSeeds(
                    dir, name, c.m_pMeta, minor,
                    [older](qCGameLevel& level, bool second) {
                        // The order matters: building the level fills the handles, and the
                        // variation writes through them. The other way round it would write to
                        // objects of an earlier level.
                        AddSeedObjects(level);
                        older->m_pVary(s_oSeedHandles, second);
                    },
                    older->m_oEdit);
                continue;
            }
            qCGameLevel level;
            AddSeedObjects(level);
            WriteLevelSeeds(dir, name, level, c.m_pMeta, minor);
        }

    // Achievement 27 stored as 28: the read fails, logged, without a crash.
    std::string edited = ReadSeedFile(std::string(dir) + "/LevelTextFuzz/TkCore_ProgressAchievementCall_1_0");
    // The line break belongs to the search text, so a longer number starting with 27 cannot match.
    // The replacement has the same length, which leaves the rest of the file where it was.
    const std::string stored = "i|(null)=27\r\n";
    const size_t at = edited.find(stored);
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, stored.size(), "i|(null)=28\r\n");
    const std::string bad = std::string(dir) + "/LevelTextFuzz/TkCore_AchievementOutOfRange";
    // Binary mode keeps the line breaks as they are. The stream is a temporary that closes at the
    // end of the statement, so the file is complete when the read below opens it.
    std::ofstream(bad, std::ios::binary) << edited;
    qCGameLevel refused;
    // One value out of range fails the read of the whole level, not just of the call that holds
    // it.
    EXPECT_FALSE(ReadLevelTextFile(&refused, bad.c_str(), nullptr, nullptr));
}

// Takes the kind as free text without checking it, which is how a line of an unknown kind gets
// into the seeds. Lines keep the order in which they are added, and the checks at the end rely on
// that.
void AddCreditsLine(qCGameCredits& credits, const char* kind, const char* id)
{
    auto* line = new qCGameCreditsLine();
    line->m_sKind = qCTString<>(kind);
    line->m_oText.Set("Texts"_qs, "Credits.txt"_qs, qCTStringRef<>(id));
    credits.m_vpLines.Append(line);
}

// Run by hand as above: both level corpora get TkCore_Credits (current layout), the text corpus
// TkCore_Credits_1_0 (the kinds as numbers, 7 naming no kind).
TEST(TkGameCoreSeeds, DISABLED_WriteCreditsFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    auto* root = new qCTkRootSettingsGo();
    root->SetName("Tk Root Settings"_qs);
    qCGameCredits& credits = root->m_oCredits;
    credits.m_oTextFile.Set("Texts"_qs, "Credits.txt"_qs);
    credits.m_oSentence.Set("Texts"_qs, "Credits.txt"_qs, "CREDITS_TITLE"_qs);
    AddCreditsLine(credits, "BigTitle", "CREDITS_GAME");
    AddCreditsLine(credits, "Title", "CREDITS_CODE");
    AddCreditsLine(credits, "Name", "CREDITS_NAME_1");
    // No known kind has this name, yet the current layout stores it, because there the kind is
    // text. It becomes number 7 in the older file.
    AddCreditsLine(credits, "Footer", "CREDITS_UNKNOWN");
    level.AddGameObject(root);
    WriteLevelSeeds(dir, "TkCore_Credits", level, qCGameCreditsLine::GetStaticMetaClass(),
                    qCGameCreditsLine::kVersionMinor);

    std::string edited = ReadSeedFile(std::string(dir) + "/LevelTextFuzz/TkCore_Credits");
    // The version in this text is fixed at 1.1, so raising the class version makes the search fail
    // and the assert below stop the test until the text is adapted.
    const std::string header = "qCGameCreditsLine[" + std::to_string(qCGameCreditsLine::kTypeId) + "](1.1)";
    const size_t version = edited.find(header);
    ASSERT_NE(version, std::string::npos);
    // The header ends in "1.1)", four characters, so stepping back four from its end lands on the
    // first digit, and replacing three leaves the bracket in place.
    edited.replace(version + header.size() - 4, 3, "1.0");
    // The old layout stored an unsigned number where the new one has a string, so both the type
    // letter and the value of each line are replaced: "s" with BigTitle becomes "u" with 0.
    for (const auto& [kind, number] : {std::pair{"BigTitle", "0"}, {"Title", "1"}, {"Name", "2"}, {"Footer", "7"}})
    {
        // Searching with the equals sign in front keeps Title from matching inside BigTitle. Each
        // search starts from the beginning again because the replacements change the length of the
        // text.
        const std::string stored = std::string("s|(null)=") + kind + "\r\n";
        const size_t at = edited.find(stored);
        ASSERT_NE(at, std::string::npos) << kind;
        edited.replace(at, stored.size(), std::string("u|(null)=") + number + "\r\n");
    }
    const std::string old = std::string(dir) + "/LevelTextFuzz/TkCore_Credits_1_0";
    std::ofstream(old, std::ios::binary) << edited;
    qCGameLevel read;
    // The read must succeed although 7 names no kind: unlike an achievement out of range, an
    // unknown kind does not fail the level.
    ASSERT_TRUE(ReadLevelTextFile(&read, old.c_str(), nullptr, nullptr));
    const auto* back = read.FindGo<qCTkRootSettingsGo>("Tk Root Settings"_qs);
    ASSERT_NE(back, nullptr);
    // Asserted before the lines are indexed. Four lines also show that the one with the unknown
    // kind was kept.
    ASSERT_EQ(back->m_oCredits.m_vpLines.GetCount(), 4u);
    // Number 1 has been turned back into the text that the current layout uses, so code working on
    // loaded credits sees only text kinds.
    EXPECT_EQ(back->m_oCredits.m_vpLines[1]->m_sKind, qCTString<>("Title"));
    // The unknown number leaves the kind empty, so users of the credits have to cope with a line
    // that has no kind.
    EXPECT_TRUE(back->m_oCredits.m_vpLines[3]->m_sKind.IsEmpty());
}
} // namespace TkGameCoreSeeds
