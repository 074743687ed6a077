// Fuzz seeds of effect settings: one level per stored version of a class, written in the level
// text and binary forms under a corpus folder and read back.
#pragma once

#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaClass.h"

#include <gtest/gtest.h>

#include <string>

// For each minor version of meta up to its own: a level filled by fill, written with meta at that
// version to <dir>/LevelTextFuzz/<prefix>_1_<minor> and <dir>/LevelBinaryFuzz/<prefix>_1_<minor>.
template <class F>
void WriteLevelSeedVersions(const char* dir, const qIMetaClass* cmeta, const std::string& prefix, F&& fill)
{
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(cmeta));
    const qSClassVersion current = meta->GetVersion();
    for (u16 minor = 0; minor <= current.m_u16Minor; ++minor)
    {
        qCGameLevel level;
        fill(level);
        const std::string name = prefix + "_1_" + std::to_string(minor);
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        meta->SetVersion(current.m_u16Major, minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz/" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz/" + name;
        const bool written = WriteLevelTextFile(&level, text.c_str(), false, &identifier, &links) &&
                             WriteLevelBinaryFile(&level, binary.c_str(), false, &identifier, &links);
        meta->SetVersion(current.m_u16Major, current.m_u16Minor);
        EXPECT_TRUE(written) << name;
        qCGameLevel fromText, fromBinary;
        EXPECT_TRUE(ReadLevelTextFile(&fromText, text.c_str(), nullptr, nullptr)) << text;
        EXPECT_TRUE(ReadLevelBinaryFile(&fromBinary, binary.c_str(), nullptr, nullptr)) << binary;
    }
}
