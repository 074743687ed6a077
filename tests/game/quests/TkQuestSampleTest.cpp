// The quests sample as the program loads it: through the level set, from its file; the combat
// sample's saved zone.
#include "game/core/TkGameSceneTestSupport.h"

#include "entity/EntitySpawnerGo.h"
#include "game/quests/TkQuestController.h"
#include "game_framework/CheckReport.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_objects/StateStore.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
class TkQuestSample : public TkRootStateFixture
{
protected:
    // The level file read, written to a stream in the binary format and loaded from it, as the
    // program loads a linked level.
    qCGameLevel* LoadSample()
    {
        const std::string file = SampleDataFile("Levels\\Game\\Sample_Quests.level.ot");
        qCGameLevel level;
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        if (!ReadLevelTextFile(&level, file.c_str(), &identifier, &links))
            return nullptr;
        qCMemoryBinaryStream stream;
        if (!WriteLevelBinaryStream(&level, stream, false, &identifier, &links))
            return nullptr;
        stream.m_uReadPos = 0;
        qCLevelRecord* record = nullptr;
        if (!Scene().GetLevelSet().LoadLevelFromStream(
                qSResourcePath("Levels"_qs, "Game\\Sample_Quests.level.ot"_qs), stream, &record))
            return nullptr;
        return record ? &record->m_oLevel : nullptr;
    }
};
} // namespace

TEST_F(TkQuestSample, TheSampleQuestIsSavedByTheLevelsStore)
{
    qCGameLevel* level = LoadSample();
    ASSERT_NE(level, nullptr) << "the build's sample-data step writes the quests sample";
    auto* quest = level->FindGo<qCEntitySpawnerGo>("SampleQuest"_qs);
    ASSERT_NE(quest, nullptr);
    EXPECT_TRUE(quest->IsInStateStore());
    qCCheckReport report;
    level->Check(0, report);
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        EXPECT_EQ(std::string(report.GetEntry(i)->m_sMessage.CStr()).find("Quest is not saved"), std::string::npos)
            << report.GetEntry(i)->m_sMessage.CStr();
}

// Read from the resources as the program reads them, each level's store lists its saved object:
// the quests sample's quest, and the combat sample's zone, which once cleared stays cleared in a
// slot, so that a continued game does not count its care again.
TEST_F(TkQuestSample, TheSavedObjectsAreListedWhenTheirLevelsAreReadFromTheResources)
{
    ASSERT_TRUE(OpenSampleResourceDatabase());
    RegisterLibraries();
    const std::pair<const char*, const char*> saved[] = {{"Game\\Sample_Quests.level.ot", "SampleQuest"},
                                                         {"Game\\Sample_Combat.level.ot", "SampleCorruptionZone"}};
    for (const auto& [level, name] : saved)
    {
        qCLevelRecord* record = nullptr;
        ASSERT_TRUE(Scene().GetLevelSet().LoadLevel(qSResourcePath("Levels"_qs, qCTStringRef<qChar>(level)), &record, true))
            << level;
        auto* spawner = record->m_oLevel.FindGo<qCEntitySpawnerGo>(qCTStringRef<qChar>(name));
        ASSERT_NE(spawner, nullptr) << name;
        EXPECT_TRUE(spawner->IsInStateStore()) << name;
    }
    Scene().GetLevelSet().UnloadAll();
    UnloadAllResources();
    CloseResourceDatabase();
}
