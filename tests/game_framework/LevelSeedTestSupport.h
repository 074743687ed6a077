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

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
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

// Where an older layout differs from the newest one for a class whose writer keeps the newest
// layout whatever version it names: two writes that differ only in one member show the member's
// first differing line and byte. From there m_uLines lines and m_uBytes bytes are taken out (the
// first m_uLinesBefore lines and m_uBytesBefore bytes of them before that point); or, with an
// inserted line, m_uLines lines and m_uBytes bytes are passed over and the line and bytes put in.
struct SLevelSeedEdit
{
    u32 m_uLinesBefore = 0;
    u32 m_uLines = 1;
    u32 m_uBytesBefore = 0;
    u32 m_uBytes = 0;
    const char* m_pInsertedLine = nullptr;
    std::string m_sInsertedBytes;
};

inline std::string ReadSeedFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

inline size_t FirstSeedDifference(const std::string& a, const std::string& b)
{
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

// The seeds name as WriteLevelSeeds writes them, from build(level, false) with meta given minor,
// edited as edit says (build(level, true) changes the one member); both read back.
template <class TBuild>
void WriteEditedLevelSeeds(const char* dir, const std::string& name, const qIMetaClass* meta, u16 minor, TBuild&& build,
                           const SLevelSeedEdit& edit)
{
    auto* metaClass = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(meta));
    const qSClassVersion current = metaClass->GetVersion();
    std::string texts[2];
    std::string binaries[2];
    for (bool second : {false, true})
    {
        qCGameLevel level;
        build(level, second);
        const std::string base = ::testing::TempDir() + "EditedLevelSeed";
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        metaClass->SetVersion(current.m_u16Major, minor);
        const bool text = WriteLevelTextFile(&level, (base + ".ot").c_str(), false, &identifier, &links);
        const bool binary = WriteLevelBinaryFile(&level, (base + ".ob").c_str(), false, &identifier, &links);
        metaClass->SetVersion(current.m_u16Major, current.m_u16Minor);
        ASSERT_TRUE(text && binary) << name;
        texts[second] = ReadSeedFile(base + ".ot");
        binaries[second] = ReadSeedFile(base + ".ob");
        std::remove((base + ".ot").c_str());
        std::remove((base + ".ob").c_str());
    }
    std::string& text = texts[0];
    size_t lineStart = text.rfind('\n', FirstSeedDifference(texts[0], texts[1])) + 1;
    size_t lineEnd = lineStart;
    for (u32 line = 0; line < edit.m_uLines - edit.m_uLinesBefore; ++line)
        lineEnd = text.find('\n', lineEnd) + 1;
    for (u32 line = 0; line < edit.m_uLinesBefore; ++line)
        lineStart = text.rfind('\n', lineStart - 2) + 1;
    std::string& binary = binaries[0];
    const size_t at = FirstSeedDifference(binaries[0], binaries[1]);
    ASSERT_GE(at, edit.m_uBytesBefore) << name;
    if (edit.m_pInsertedLine)
    {
        text.insert(lineEnd, std::string(edit.m_pInsertedLine) + "\r\n");
        binary.insert(at + edit.m_uBytes, edit.m_sInsertedBytes);
    }
    else
    {
        text.erase(lineStart, lineEnd - lineStart);
        binary.erase(at - edit.m_uBytesBefore, edit.m_uBytes);
    }
    for (const std::string folder : {"/LevelTextFuzz/", "/LevelBinaryFuzz/"})
    {
        const std::string path = std::string(dir) + folder + name;
        std::ofstream(path, std::ios::binary) << (folder == "/LevelTextFuzz/" ? text : binary);
        qCGameLevel read;
        EXPECT_TRUE(folder == "/LevelTextFuzz/" ? ReadLevelTextFile(&read, path.c_str(), nullptr, nullptr)
                                                : ReadLevelBinaryFile(&read, path.c_str(), nullptr, nullptr))
            << path;
    }
}
