// Level files for the level tests: a temporary resource root whose "Levels" archive holds level
// files written by the engine's writer, with the game-stream library registered so that the
// level set loads them as the game does.
#pragma once

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "resources/GameStream.h"
#include "resources/Library.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "resources/ResourceTestSupport.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

inline qSResourcePath LevelPath(const char* name)
{
    return qSResourcePath("Levels"_qs, qCTStringRef<>(name));
}

inline qCGameLevelLink Link(const char* name, u32 flags = qCGameLevelLink::kNewLinkFlags)
{
    return qCGameLevelLink(LevelPath(name), flags);
}

// The sample root level holds entity spawners, which need the entity scene context that the game's
// scenes carry; that layer is above this one, so the context is made by its class name. The scene
// owns it.
inline void AddEntitySceneContext(qIGameScene& scene)
{
    if (const qIMetaClass* meta = FindMetaClassByName("qCEntitySceneContext", false))
        scene.AddContext(static_cast<qIGameSceneContext*>(meta->CreateInstance()));
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LevelFolderTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        RegisterLibraries();
    }
    void TearDown() override
    {
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }

    // Root/Levels/<name>, with an identifier naming it (short id given or none) and these links.
    void WriteLevel(const char* name, std::vector<qCGameLevelLink> subLevels = {},
                    std::vector<qCGameLevelLink> neighbours = {}, const char* shortId = "")
    {
        qCGameLevel level;
        WriteLevelWith(name, level, std::move(subLevels), std::move(neighbours), shortId);
    }
    // The same with the level's objects.
    void WriteLevelWith(const char* name, qCGameLevel& level, std::vector<qCGameLevelLink> subLevels = {},
                        std::vector<qCGameLevelLink> neighbours = {}, const char* shortId = "")
    {
        MakeFolder("Root/Levels");
        qCGameLevelIdentifier identifier;
        identifier.m_oIdentifier.m_oRef = LevelPath(name);
        identifier.m_oIdentifier.m_oId.m_u32Val1 = 1;
        identifier.UiSetShortId(qCTString<qChar>(shortId));
        qCGameLevelLinks links;
        for (const qCGameLevelLink& link : subLevels)
            links.m_vSubLevels.Append(link);
        for (const qCGameLevelLink& link : neighbours)
            links.m_vNeighbours.Append(link);
        const qCTString<> path = EnginePath(std::string("Root/Levels/") + name);
        ASSERT_TRUE(WriteLevelTextFile(&level, path.CStr(), false, &identifier, &links));
        Cook(name, path);
    }
    // The cooked copy of a level file, as the cook tool writes it: a game stream holding the
    // level's binary form.
    void Cook(const char* name, const qCTString<>& path)
    {
        qIGameStreamLevelReader* reader = GetGameStreamLevelReader();
        ASSERT_NE(reader, nullptr);
        qSGameStreamLevel parts;
        reader->CreateLevel(parts);
        qCGameStream stream;
        const bool read = reader->ReadLevelText(parts, path);
        const bool written = read && reader->WriteLevelBinary(parts, stream.m_oBuffer);
        reader->DestroyLevel(parts);
        ASSERT_TRUE(written);
        stream.m_sSourcePath = path;
        MakeFolder("Root/_Cooking/Levels");
        ASSERT_TRUE(SaveObjectToFile(&stream, EnginePath(std::string("Root/_Cooking/Levels/") + name +
                                                         ".GameStream.gen"),
                                     true));
    }
    // Builds the database from the folders written so far.
    void Open() { ASSERT_TRUE(BuildDatabaseFromFolders()); }
    std::string FilePath(const char* relative) const { return m_sTemp + "/" + relative; }
};
