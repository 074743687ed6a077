// The game's settings objects through the object binary format: the root settings, the in-game
// settings and the player's settings profile round-trip, refuse bad values and check themselves.
#include "game/core/TkGame.h"
#include "game/core/TkInGameSettingsGo.h"
#include "audio_video/studio/StudioTypes.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/progression/TkSettingsProfile.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaClass.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Checks the settings objects by writing them to memory or to temporary level files and comparing
// what a fresh object reads back. The fixture starts the meta system before each test, because the
// class versions and the object format depend on it. WriteSettingsLevel writes one level as text
// and as binary under chosen class versions; the sweep over the minors and the hand-run seed
// writer share it, and Find picks the settings out of a level that was read. Values are set away
// from the defaults, so a field that was not stored shows up as its default.
class TkSettingsObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }
};

u32 ErrorCount(const qCCheckReport& report)
{
    // The tests count as errors whatever the report keeps under 2.
    return report.GetCount(2);
}

// A level holding both settings objects written under the given minors (the classes' versions
// are lowered for the write), with values that differ from the defaults.
bool WriteSettingsLevel(u16 rootMinor, u16 inGameMinor, const std::string& text, const std::string& binary)
{
    // The casts drop the const because SetVersion changes the meta object itself. There is one per
    // class, shared by the whole process, so a lowered version affects every later write until it
    // is put back below.
    auto* rootMeta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkRootSettingsGo::GetStaticMetaClass()));
    auto* inGameMeta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCTkInGameSettingsGo::GetStaticMetaClass()));
    rootMeta->SetVersion(1, rootMinor);
    inGameMeta->SetVersion(1, inGameMinor);
    qCGameLevel level;
    auto* root = new qCTkRootSettingsGo();
    root->SetName("Tk Root Settings"_qs);
    root->GetLevel(0).m_oLevelRef.Set("Levels"_qs, "Game\\Sample_Player.level.ot"_qs);
    // The sweep tells stored fields from missing ones by these values: 9 against the default 6,
    // 0.25 against 0.3, and 4 against 1.
    root->m_uMaxHp = 9;
    root->m_fCompletionWeightQuests = 0.25f;
    root->m_fQuestHintInterval = 4.0f;
    level.AddGameObject(root);
    auto* inGame = new qCTkInGameSettingsGo();
    inGame->SetName("Tk InGame Settings"_qs);
    inGame->m_fRespawnDelay = 2.0f;
    inGame->GetColourPointers()[1]->SetPath("Colour Settings"_qs);
    level.AddGameObject(inGame);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    // The result is kept rather than returned at once, so that the versions are restored even when
    // a write fails. A failed text write skips the binary one.
    const bool ok = WriteLevelTextFile(&level, text.c_str(), false, &identifier, &links) &&
                    WriteLevelBinaryFile(&level, binary.c_str(), false, &identifier, &links);
    // Without this, later tests in the same process would save these classes under the lowered
    // minors.
    rootMeta->SetVersion(qCTkRootSettingsGo::kVersionMajor, qCTkRootSettingsGo::kVersionMinor);
    inGameMeta->SetVersion(qCTkInGameSettingsGo::kVersionMajor, qCTkInGameSettingsGo::kVersionMinor);
    return ok;
}

// Gives the first object in list order that is a T or derives from it, or null when there is none.
// The pointer is the level's own entry, not a copy, so use it only while the level lives.
template <class T>
const T* Find(const qCGameLevel& level)
{
    for (auto* object : level.GetGameObjects())
        if (auto* found = dynamic_cast<const T*>(object))
            return found;
    return nullptr;
}
} // namespace

TEST_F(TkSettingsObjectsTest, RootSettingsRoundTripAndCheckTheirWeights)
{
    qCTkRootSettingsGo settings;
    settings.GetLevel(0).m_oLevelRef.Set("Levels"_qs, "Game\\Sample_Player.level.ot"_qs);
    settings.GetLevel(0).m_bCanBeLoaded = true;
    // Entries 0 and 21 lie far apart in the level table, so a read that handled only the start of
    // it would lose this 7.
    settings.GetLevel(21).m_iCurrencyMax = 7;
    settings.m_uMaxHp = 9;
    settings.m_aMaxInventoryObjectsUpgrades[3] = 21;
    settings.m_fQuestHintInterval = 2.5f;
    qCTkLoadingLevelItemDesc item;
    item.m_sLevelPath.Set("Levels"_qs, "A.level.ot"_qs);
    item.m_rLoadingPic.Set("Textures"_qs, "A.png"_qs);
    settings.m_vLoadingLevels.Append(item);
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&settings, bytes));

    qCTkRootSettingsGo read;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, bytes));
    EXPECT_EQ(read.GetLevel(0).m_oLevelRef, settings.GetLevel(0).m_oLevelRef);
    EXPECT_TRUE(read.GetLevel(0).m_bCanBeLoaded);
    EXPECT_EQ(read.GetLevel(21).m_iCurrencyMax, 7);
    EXPECT_EQ(read.m_uMaxHp, 9u);
    EXPECT_EQ(read.m_aMaxInventoryObjectsUpgrades[3], 21u);
    // This was not set above: the default 150 has to come through the save and the load unchanged.
    EXPECT_EQ(read.m_aMaxTankLevelUpgrades[0], 150u);
    EXPECT_FLOAT_EQ(read.m_fQuestHintInterval, 2.5f);
    ASSERT_EQ(read.m_vLoadingLevels.GetCount(), 1u);
    // The key is a new reference built from the same two strings, so the picture is found by value
    // and not by address. A null key gives an empty reference.
    const qCResourceRef key("Levels"_qs, "A.level.ot"_qs);
    EXPECT_EQ(read.FindLoadingPicture(&key).GetName(), "A.png"_qs);
    EXPECT_TRUE(read.FindLoadingPicture(nullptr).IsEmpty());

    // A cut file fails to load.
    bytes.Resize(bytes.GetCount() / 2);
    qCTkRootSettingsGo cut;
    CLogCapture log;
    EXPECT_FALSE(LoadObjectFromBinaryBuffer(&cut, bytes));

    // The default weights add up to exactly 1 in that order; 0.3, 0.3, 0.3, 0.1, 0.1, 0.1 do not.
    qCCheckReport report;
    settings.Check(0, report);
    EXPECT_EQ(ErrorCount(report), 0u);
    settings.m_fCompletionWeightCollectibles = 0.3f;
    settings.m_fCompletionWeightDistricts = 0.1f;
    // Three weights of 0.3 and three of 0.1 add up to 1.2, hence the 12 in the message. The report
    // is used a second time without being cleared; the first check added no error, so the single
    // error counted comes from this call.
    settings.Check(0, report);
    ASSERT_EQ(ErrorCount(report), 1u);
    // Entry 0 has to be the weight error itself, so any lesser entry reported ahead of it would
    // fail this line too.
    EXPECT_NE(std::string(report.GetEntry(0)->m_sMessage.CStr()).find("Total completion sum up to 12"),
              std::string::npos);
}

// A scene change reaches every credits line, in order.
TEST_F(TkSettingsObjectsTest, RootSettingsTellEveryCreditsLineOfASceneChange)
{
    // Notes its id in a vector shared by both lines, so the test sees the order of the calls as
    // well as their number. The pointer has to be set before the scene change, since it is
    // followed without a null check.
    struct CLine : qCGameCreditsLine
    {
        std::vector<int>* heard = nullptr;
        int id = 0;
        void OnSceneChanged() override { heard->push_back(id); }
    };
    std::vector<int> heard;
    qCTkRootSettingsGo root;
    for (int id : {1, 2})
    {
        auto* line = new CLine;
        line->heard = &heard;
        line->id = id;
        root.m_oCredits.m_vpLines.Append(line);
    }
    root.OnSceneChanged();
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}

TEST_F(TkSettingsObjectsTest, InGameSettingsKeepTheirPointersAndDelay)
{
    // The sizes and the delay checked first are those of a newly built object: 20 character
    // pointers, 9 colour pointers and 3 seconds.
    qCTkInGameSettingsGo settings;
    EXPECT_EQ(settings.GetCharacterPointers().size(), 20u);
    EXPECT_EQ(settings.GetColourPointers().size(), 9u);
    EXPECT_FLOAT_EQ(settings.GetRespawnDelay(), 3.0f);
    settings.GetCharacterPointers()[3]->SetPath("Player Settings"_qs);
    // Grows the list from 20 to 25. The object that reads it starts with 20 of its own, so getting
    // 25 back shows that the stored count decides.
    while (settings.GetCharacterPointers().size() < 25)
        settings.GetCharacterPointers().push_back(std::make_unique<qCTkInGameSettingsGo::Pointer>(&settings, 3));
    settings.m_fRespawnDelay = 1.5f;
    // The game event is stored as the event object it is, with its bank set and id.
    settings.m_oGameEvent.m_rProject.Set("Audio"_qs, "Bank\\Tiklins.bankset"_qs);
    // Asserted because the later comparison of ids would prove little if the text had not been
    // parsed: two ids left at their defaults could match as well.
    ASSERT_TRUE(qStudio::ParseGuid("{6a1c0001-0000-4000-8000-000000000004}", settings.m_oGameEvent.m_oId));
    settings.m_oGameEvent.m_fVolume = 0.5f;
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&settings, bytes));
    qCTkInGameSettingsGo read;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, bytes));
    EXPECT_EQ(read.m_oGameEvent.m_rProject.GetName(), "Bank\\Tiklins.bankset"_qs);
    EXPECT_TRUE(read.m_oGameEvent.m_oId == settings.m_oGameEvent.m_oId);
    EXPECT_FLOAT_EQ(read.m_oGameEvent.m_fVolume, 0.5f);
    EXPECT_EQ(read.GetCharacterPointers().size(), 25u);
    EXPECT_EQ(read.GetCharacterPointers()[3]->GetPath(), "Player Settings"_qs);
    EXPECT_FLOAT_EQ(read.GetRespawnDelay(), 1.5f);
    // Pointer 3 has its path back, but nothing has tied it to an object, so it gives null. Index
    // 99 lies beyond the 25 entries and gives null as well.
    EXPECT_EQ(read.GetCharacterSettings(3), nullptr) << "unbound";
    EXPECT_EQ(read.GetCharacterSettings(99), nullptr);
}

TEST_F(TkSettingsObjectsTest, TheSettingsProfileRoundTripsRefusesBadMembersAndApplies)
{
    qCTkSettingsProfile profile;
    // The defaults are checked first, so that Return in slot 0 further down is known to be a
    // change from Space.
    EXPECT_EQ(profile.m_auPrimaryBindings[0], u32(qSInputKeyCode::Space));
    EXPECT_EQ(profile.m_auSecondaryBindings[14], u32(qSInputKeyCode::MouseLeft));
    profile.m_uTextLanguage = 1;
    profile.m_bInvertCameraY = true;
    profile.m_fCameraSensitivity = 0.25f;
    profile.m_fVibrationStrength = 0.5f;
    profile.m_auPrimaryBindings[0] = qSInputKeyCode::Return;
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&profile, bytes));
    qCTkSettingsProfile read;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&read, bytes));
    EXPECT_EQ(read.m_uTextLanguage, 1u);
    EXPECT_TRUE(read.m_bInvertCameraY);
    EXPECT_FLOAT_EQ(read.m_fCameraSensitivity, 0.25f);
    EXPECT_FLOAT_EQ(read.m_fVibrationStrength, 0.5f);
    EXPECT_EQ(read.m_auPrimaryBindings[0], u32(qSInputKeyCode::Return));

    qCTkGame game;
    // Applies the profile that was read, not the one that was saved, so the values go the whole
    // way from the buffer into the game. The names differ on the two sides: the camera's inverted
    // Y becomes m_bInvertRotationY, and its sensitivity becomes m_fMouseSensitivity.
    read.Apply(game);
    EXPECT_TRUE(game.m_bInvertRotationY);
    EXPECT_FLOAT_EQ(game.m_fMouseSensitivity, 0.25f);

    // Out of range: the language 34 is refused, the member keeps its value; a strength of 2 is
    // a float like any other and loads.
    qCTkSettingsProfile bad;
    // Saving does not check the range, so a buffer with a bad language can be made here; only the
    // load refuses it.
    bad.m_uTextLanguage = 34;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&bad, bytes));
    qCTkSettingsProfile target;
    CLogCapture log;
    EXPECT_FALSE(LoadObjectFromBinaryBuffer(&target, bytes));
    EXPECT_EQ(target.m_uTextLanguage, qCTkSettingsProfile::kNoLanguage);
    // The language goes back to a valid value, which leaves the strength as the only odd one. The
    // same target is loaded again, so an earlier refusal must not stop a later good read.
    bad.m_uTextLanguage = 0;
    bad.m_fVibrationStrength = 2.0f;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&bad, bytes));
    EXPECT_TRUE(LoadObjectFromBinaryBuffer(&target, bytes));
    EXPECT_FLOAT_EQ(target.m_fVibrationStrength, 2.0f);
}

TEST_F(TkSettingsObjectsTest, LevelFilesOfEveryMinorReadBack)
{
    const std::string text = ::testing::TempDir() + "settings.level.ot";
    const std::string binary = ::testing::TempDir() + "settings.level.ob";
    for (u16 minor = 0; minor <= qCTkRootSettingsGo::kVersionMinor; ++minor)
    {
        // The two classes count their minors separately. Once the root minor passes the newest
        // in-game one, the in-game object stays at its newest, since a higher minor would name a
        // version it does not have.
        const u16 inGameMinor = minor < qCTkInGameSettingsGo::kVersionMinor ? minor : qCTkInGameSettingsGo::kVersionMinor;
        ASSERT_TRUE(WriteSettingsLevel(minor, inGameMinor, text, binary)) << minor;
        for (const std::string& path : {text, binary})
        {
            const std::string where = path + " minor " + std::to_string(minor);
            qCGameLevel back;
            const bool read = path == text ? ReadLevelTextFile(&back, path.c_str(), nullptr, nullptr)
                                           : ReadLevelBinaryFile(&back, path.c_str(), nullptr, nullptr);
            ASSERT_TRUE(read) << where;
            const qCTkRootSettingsGo* root = Find<qCTkRootSettingsGo>(back);
            const qCTkInGameSettingsGo* inGame = Find<qCTkInGameSettingsGo>(back);
            ASSERT_NE(root, nullptr) << where;
            ASSERT_NE(inGame, nullptr) << where;
            // Each line gives the minor from which a field is stored; below it the default stays.
            // A root of minor 10 has its level reference (10 is not below 4), but still 6 health,
            // a weight of 0.3 and an interval of 1. At minor 16 the health is 9 and the weight
            // 0.25, while the interval waits for 19.
            EXPECT_EQ(root->GetLevel(0).m_oLevelRef.IsEmpty(), minor < 4) << where;
            EXPECT_EQ(root->m_uMaxHp, minor >= 11 ? 9u : 6u) << where;
            // The writer leaves this field alone, so it must be the default 110 whichever minor
            // was written.
            EXPECT_EQ(root->m_uMaxTankLevel, 110u) << where;
            EXPECT_FLOAT_EQ(root->m_fCompletionWeightQuests, minor >= 16 ? 0.25f : 0.3f) << where;
            EXPECT_FLOAT_EQ(root->m_fQuestHintInterval, minor >= 19 ? 4.0f : 1.0f) << where;
            EXPECT_FLOAT_EQ(inGame->GetRespawnDelay(), inGameMinor >= 2 ? 2.0f : 3.0f) << where;
            // The const is dropped only to call the accessor; nothing is changed through it. There
            // are 9 pointers at every minor, but the path set on entry 1 comes back only from
            // in-game minor 3 on.
            const auto& colours = const_cast<qCTkInGameSettingsGo*>(inGame)->GetColourPointers();
            ASSERT_EQ(colours.size(), 9u) << where;
            EXPECT_EQ(colours[1]->GetPath().IsEmpty(), inGameMinor < 3) << where;
        }
    }
    // An assertion that fails above returns early and leaves both files in the temporary
    // directory.
    std::remove(text.c_str());
    std::remove(binary.c_str());
}

// A root settings object that the level does not list is let go by the reader: the credits lines
// it holds are the reader's own objects, dropped once (their second deletion was a use after free).
TEST_F(TkSettingsObjectsTest, UnlistedRootSettingsWithCreditsAreLetGoOnce)
{
    qCGameLevel level;
    auto* root = new qCTkRootSettingsGo();
    root->SetName("Tk Root Settings"_qs);
    for (const char* kind : {"Title", "Name"})
    {
        auto* line = new qCGameCreditsLine();
        line->m_sKind = qCTString<>(kind);
        root->m_oCredits.m_vpLines.Append(line);
    }
    level.AddGameObject(root);
    const std::string path = ::testing::TempDir() + "Tk_Unlisted_Credits.level.ot";
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    ASSERT_TRUE(WriteLevelTextFile(&level, path.c_str(), false, &identifier, &links));
    std::string text;
    {
        // Binary mode keeps the line ends as they were written; the search text below contains
        // \r\n and would not match converted ones. The inner block closes the file before it is
        // written again.
        std::ifstream in(path, std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        text = whole.str();
    }
    // The level's object list, one reference long, emptied.
    const std::string listed = "*a_pLevel=C0\r\n{\r\nu|Vector.Length=1\r\nVector[0]=&";
    const size_t at = text.find(listed);
    ASSERT_NE(at, std::string::npos) << text.substr(text.size() - 200);
    // The name after the & is not known here, so the end is looked for from behind it. The cut
    // takes in that line's newline, so the whole element goes and the new length of 0 matches a
    // list without entries.
    const size_t end = text.find('\n', at + listed.size()) + 1;
    text.replace(at, end - at, "*a_pLevel=C0\r\n{\r\nu|Vector.Length=0\r\n");
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // read below opens it.
    std::ofstream(path, std::ios::binary) << text;
    qCGameLevel read;
    // An object that nobody lists is no error: the read succeeds and the level simply ends up
    // empty.
    EXPECT_TRUE(ReadLevelTextFile(&read, path.c_str(), nullptr, nullptr));
    EXPECT_EQ(read.GetGameObjects().GetCount(), 0u);
    std::remove(path.c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: one text and one binary
// level per minor of the root settings (the in-game settings at the same minor up to their own).
TEST_F(TkSettingsObjectsTest, DISABLED_WriteFuzzSeeds)
{
    const char* dir = std::getenv("Q_SEED_DIR");
    // Has to come before the path is built, because a std::string must not be made from a null
    // pointer.
    ASSERT_NE(dir, nullptr);
    for (u16 minor = 0; minor <= qCTkRootSettingsGo::kVersionMinor; ++minor)
    {
        const u16 inGameMinor = minor < qCTkInGameSettingsGo::kVersionMinor ? minor : qCTkInGameSettingsGo::kVersionMinor;
        // Minor 4, for example, gives Tk_Settings_1_4.level.ot and Tk_Settings_1_4.level.ob.
        const std::string base = std::string(dir) + "/Tk_Settings_1_" + std::to_string(minor);
        ASSERT_TRUE(WriteSettingsLevel(minor, inGameMinor, base + ".level.ot", base + ".level.ob")) << minor;
    }
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: a default and a changed
// settings profile.
TEST_F(TkSettingsObjectsTest, DISABLED_WriteProfileFuzzSeeds)
{
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCTkSettingsProfile profile;
    // Written before any member is changed, since the same object then serves for the second file.
    ASSERT_TRUE(SaveObjectToBinaryFile(&profile, (std::string(dir) + "/Default_Settings.ob").c_str()));
    // 27 is below the refused 34 and differs from the default, which is no language.
    profile.m_uTextLanguage = 27;
    profile.m_bVibration = false;
    profile.m_fCameraSensitivity = 1.0f;
    profile.m_auPrimaryBindings[0] = qSInputKeyCode::Return;
    profile.m_auSecondaryBindings[48] = qSInputKeyCode::NoKey - 1;
    ASSERT_TRUE(SaveObjectToBinaryFile(&profile, (std::string(dir) + "/Changed_Settings.ob").c_str()));
}
