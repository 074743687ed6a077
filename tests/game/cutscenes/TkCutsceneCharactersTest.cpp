// Cutscene characters: the database's stored entries, and the animations handler settings at every
// version and under their old class name.
#include "game/cutscenes/TkCutsceneCharacters.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(TkCutsceneCharactersStoredTest, DatabasesKeepTheirKeysAndSpawnerPaths)
{
    EnsureMetaStarted();
    qCTkCutsceneCharactersDatabaseGo database;
    for (const char* key : {"BRWN", "SPC"})
    {
        auto* character = new qCTkCutsceneCharacter();
        character->m_sName = qCTString<>(key);
        character->m_oSpawner.SetPath(qCTString<qChar>((std::string("level:Sample") + key).c_str()));
        database.m_vpCharacters.Append(character);
    }
    const std::string saved = SaveToText(database);
    qCTkCutsceneCharactersDatabaseGo back;
    ASSERT_TRUE(LoadFromText(saved, back)) << saved;
    ASSERT_EQ(back.m_vpCharacters.GetCount(), 2u);
    EXPECT_EQ(std::string(back.m_vpCharacters[1]->m_sName.CStr()), "SPC");
    EXPECT_EQ(Str(back.m_vpCharacters[1]->m_oSpawner.GetPath()), "level:SampleSPC");
    // Out of a scene nothing resolves, so no key is found.
    EXPECT_EQ(back.Find("SPC"_qs), nullptr);
}

TEST(TkCutsceneCharactersStoredTest, HandlerSettingsReadEveryVersionAndTheirOldName)
{
    EnsureMetaStarted();
    qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings settings;
    settings.m_oDialogCorePicker.m_oMainId.SetNameString("Core"_qs);
    settings.m_bLookAtSpeaker = false;
    const std::string saved = SaveToText(settings);
    const std::string name = "qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings";
    const std::string record = name + "[336821960](1.";
    ASSERT_NE(saved.find(record + "5)"), std::string::npos) << saved;
    const std::string tail = "}\nb|=0\n}";
    ASSERT_NE(saved.find(tail), std::string::npos) << saved;
    struct SCase
    {
        const char* m_pName;
        char m_cMinor;
        const char* m_pTail;
        bool m_bLookAt;
    };
    for (const SCase& c : {SCase{"1.1", '1', "}\n}", true}, SCase{"1.3", '3', "}\nu|Vector.Length=0\n}", true},
                           SCase{"1.5", '5', "}\nb|=0\n}", false}, SCase{"old name", '5', "}\nb|=0\n}", false}})
    {
        std::string text = saved;
        text[text.find(record) + record.size()] = c.m_cMinor;
        text.replace(text.find(tail), tail.size(), c.m_pTail);
        if (std::string(c.m_pName) == "old name")
            text.replace(text.find(name), name.size(), "qCTkEntityCpntCutsceneQuestSettings");
        qCTkEntityCpntCutsceneCharactersAnimationsHandlerSettings back;
        ASSERT_TRUE(LoadFromText(text, back)) << c.m_pName << "\n" << text;
        EXPECT_EQ(back.m_oDialogCorePicker.m_oMainId.GetId(), qCHashId("Core"_qs).GetId()) << c.m_pName;
        EXPECT_EQ(back.m_bLookAtSpeaker, c.m_bLookAt) << c.m_pName;
    }
}
} // namespace
