// Fuzz seeds of a level: the level written as text and binary seeds named name under dir (the
// corpus folder) with meta given the stored version minor (its writer then writes that version's
// layout), then both read back.
#pragma once

#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaClass.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

inline void WriteLevelSeeds(const char* dir, const std::string& name, qCGameLevel& level, const qIMetaClass* meta,
                            u16 minor)
{
    auto* metaClass = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(meta));
    const qSClassVersion current = metaClass->GetVersion();
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    metaClass->SetVersion(current.m_u16Major, minor);
    const bool text =
        WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), false, &identifier, &links);
    const bool binary =
        WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/" + name).c_str(), false, &identifier, &links);
    metaClass->SetVersion(current.m_u16Major, current.m_u16Minor);
    EXPECT_TRUE(text && binary) << name;
    for (const std::string folder : {"/LevelTextFuzz/", "/LevelBinaryFuzz/"})
    {
        qCGameLevel read;
        const std::string path = std::string(dir) + folder + name;
        EXPECT_TRUE(folder == "/LevelTextFuzz/" ? ReadLevelTextFile(&read, path.c_str(), nullptr, nullptr)
                                                : ReadLevelBinaryFile(&read, path.c_str(), nullptr, nullptr))
            << path;
    }
}

// One class of a seed set: its meta class and the name its seeds carry.
struct SLevelSeedClass
{
    const qIMetaClass* m_pMeta;
    const char* m_pName;
};

// For each class and each of its stored minors: a level filled by add, written as the seeds
// "<prefix>_<name>_1_<minor>".
template <class TAdd>
void WriteEveryMinorSeeds(const char* dir, const char* prefix, std::initializer_list<SLevelSeedClass> classes, TAdd&& add)
{
    for (const SLevelSeedClass& c : classes)
        for (u16 minor = 0; minor <= c.m_pMeta->GetClassVersion().m_u16Minor; ++minor)
        {
            qCGameLevel level;
            add(level);
            WriteLevelSeeds(dir, std::string(prefix) + "_" + c.m_pName + "_1_" + std::to_string(minor), level, c.m_pMeta,
                            minor);
        }
}
