// Reading back the level files the settings tests write at each stored layout, in both formats, and
// checking that each class's spawner still holds a component of that class.
#pragma once

#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaClass.h"

#include <gtest/gtest.h>

#include <string>

// Reads base + ".level.ob" (binary) or ".level.ot" into level.
inline bool TkReadLevelBack(qCGameLevel& level, const std::string& base, bool binary)
{
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    const std::string file = base + (binary ? ".level.ob" : ".level.ot");
    return binary ? ReadLevelBinaryFile(&level, file.c_str(), &identifier, &links)
                  : ReadLevelTextFile(&level, file.c_str(), &identifier, &links);
}

// Every class has a spawner of its name holding a component of that class.
inline void TkExpectSpawnersHoldTheirClasses(qCGameLevel& level, const qIMetaClass* const* classes, u32 count)
{
    for (u32 i = 0; i < count; ++i)
    {
        auto* spawner = level.FindGo<qCEntitySpawnerGo>(classes[i]->GetName());
        ASSERT_NE(spawner, nullptr) << classes[i]->GetName().CStr();
        EXPECT_NE(spawner->GetSettings().FindCpntSettings(0, classes[i], false), nullptr)
            << classes[i]->GetName().CStr();
    }
}
