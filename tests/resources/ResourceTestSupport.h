// Temporary resource folders for the resource tests: <temp>/Root/ is the resource root and
// <temp>/CommonResources/ sits beside it. The fixture sets the roots, clears the database flags and
// override pairs, and closes the database and puts the command line back when it ends.
#pragma once

#include "app/Application.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/files/Path.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/Process.h"
#include "meta/MetaTestSupport.h"
#include "resources/ResourceDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

// Opens the database of the sample root the data tool writes (data/TiklinsResources/ of the
// source tree, seen from the test binary's folder); false when its settings cannot be read.
inline bool OpenSampleResourceDatabase()
{
    qCTString<> root;
    AppendExecutableFolder(root);
    root.Append("..\\..\\..\\data\\TiklinsResources\\"_qs);
    NormalisePath(root, true);
    SetResourceRoots(root);
    qCIniFile settings;
    return settings.Open(BuildEngineSettingsPath(GetResourceRoot())) && OpenResourceDatabase(settings);
}

// The command line for the length of a test: the arguments are published as the current list,
// the previous list comes back at the end.
class ScopedArguments
{
public:
    explicit ScopedArguments(std::initializer_list<const char*> arguments)
        : m_pPrevious(qSApplicationArgs::GetInstance()), m_vTexts(arguments.begin(), arguments.end())
    {
        m_vTexts.insert(m_vTexts.begin(), "qTest");
        std::vector<const char*> pointers;
        for (const std::string& text : m_vTexts)
            pointers.push_back(text.c_str());
        m_pArgs = std::make_unique<qSApplicationArgs>();
        m_pArgs->Set(u32(pointers.size()), pointers.data());
    }
    ~ScopedArguments()
    {
        m_pArgs.reset();
        if (m_pPrevious)
            m_pPrevious->SetInstance();
    }
    ScopedArguments(const ScopedArguments&) = delete;
    ScopedArguments& operator=(const ScopedArguments&) = delete;

private:
    qSApplicationArgs* m_pPrevious;
    std::vector<std::string> m_vTexts;
    std::unique_ptr<qSApplicationArgs> m_pArgs;
};

class ResourceFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        char pattern[] = "/tmp/qResourceTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_sTemp = pattern;
        std::filesystem::create_directories(m_sTemp + "/Root");
        m_sRoot = FromPosixPath((m_sTemp + "/Root/").c_str());
        SetResourceRoots(m_sRoot);
        qCResourceDatabase& database = GetResourceDatabase();
        database.m_vOverrides.Clear();
        database.m_bUseCache = database.m_bUseCookEntries = false;
        database.m_bLoadNotCooked = true;
    }
    void TearDown() override
    {
        CloseResourceDatabase();
        GetResourceDatabase().m_vOverrides.Clear();
        std::error_code error;
        std::filesystem::remove_all(m_sTemp, error);
    }

    // Writes a file below the temporary folder ("Root/Ui/A.png"), making its folders.
    void Write(const std::string& relative, const std::string& text = "x") const
    {
        const std::filesystem::path path(m_sTemp + "/" + relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(m_sTemp + "/" + relative); }
    // The engine form of a path below the temporary folder.
    qCTString<> EnginePath(const std::string& relative) const { return FromPosixPath((m_sTemp + "/" + relative).c_str()); }

    std::string m_sTemp;
    qCTString<> m_sRoot;
};
