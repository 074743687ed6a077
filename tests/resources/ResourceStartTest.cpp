#include "resources/ResourceTestSupport.h"

#include "app/Engine.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/StartHook.h"
#include "resources/ResourceRef.h"

#include <gtest/gtest.h>

namespace
{
// data/ of the source tree, from the test program in build/<preset>/tests/.
std::filesystem::path DataFolder()
{
    qCTString<> folder;
    AppendExecutableFolder(folder);
    folder.Append("..\\..\\..\\data\\"_qs);
    NormalisePath(folder, true);
    return ToPosixPath(folder);
}

std::vector<u32> HookPriorities(bool withCallback)
{
    std::vector<u32> priorities;
    if (qSInitHookList* list = GetInitHookList())
        for (qSInitHook* hook = list->m_pFirst; hook != InitHookEnd(); hook = hook->m_pNext)
            if ((hook->m_pCallback != nullptr) == withCallback)
                priorities.push_back(hook->m_uPriority);
    return priorities;
}

qSInitHook* FindHook(u32 priority)
{
    for (qSInitHook* hook = GetInitHookList()->m_pFirst; hook != InitHookEnd(); hook = hook->m_pNext)
        if (hook->m_uPriority == priority && hook->m_pCallback)
            return hook;
    return nullptr;
}

class ResourceStartTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        CloseResourceDatabase();
        GetResourceDatabase().m_vOverrides.Clear();
    }
};

TEST_F(ResourceStartTest, TheSampleRootHasItsArchivesAndFiles)
{
    const std::filesystem::path root = DataFolder() / "TiklinsResources";
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    SetResourceRoots(FromPosixPath((root.string() + "/").c_str()));
    qCIniFile settings;
    ASSERT_TRUE(settings.Open(BuildEngineSettingsPath(GetResourceRoot())));
    ASSERT_TRUE(OpenResourceDatabase(settings));

    const qCResourceDatabase& database = GetResourceDatabase();
    EXPECT_FALSE(database.m_bUseCache);
    EXPECT_TRUE(database.m_bUseCookEntries);
    std::vector<std::string> names;
    // "_LocalData" (the program binary cache) is there once any run of the program has drawn.
    for (qCArchive* archive : database.m_lArchives)
        if (archive->GetName() != "_LocalData"_qs)
            names.emplace_back(archive->GetName().CStr());
    std::sort(names.begin(), names.end());
    // "MergedMesh" holds the cluster files the cook's mesh merge writes, "Videos" the splash videos,
    // "_Cheat_Saves" the developer saves.
    EXPECT_EQ(names, (std::vector<std::string>{"Animations", "Audio", "Collision", "Editor", "Input", "Levels", "Materials",
                                               "MergedMesh", "Meshes", "PostFx", "ShaderBlocks", "ShaderNodes", "Sounds",
                                               "Texts", "Textures", "Ui", "Videos", "_Cheat_Saves", "samples", "shaders"}));

    qCArchive* levels = FindArchive("Levels"_qs, true);
    EXPECT_TRUE(levels->m_bLoaded);
    EXPECT_NE(levels->FindEntry("Test\\ReadMe.txt"_qs), nullptr);
    // Without an Archive.ini a folder loads on demand; Ui was loaded already, when its cooked
    // files were registered.
    EXPECT_TRUE(FindArchive("Texts"_qs, true)->m_bLoadOnDemand);
    qCArchive* ui = FindArchive("Ui"_qs, true);
    EXPECT_TRUE(ui->m_bLoaded);
    EXPECT_NE(ui->FindEntry("readme.txt"_qs), nullptr);
    EXPECT_TRUE(FindArchive("shaders"_qs, true)->m_bAtFolder);
    qCResourceRef hello("Texts"_qs, "Hello.txt"_qs);
    EXPECT_TRUE(hello.FileExists());
    qCResourceRef common;
    ASSERT_TRUE(common.SetFromPath(GetCommonRoot() + "\\Fonts\\Big.ttf"_qs));
    EXPECT_EQ(common, qCResourceRef("Fonts"_qs, "Big.ttf"_qs));
    EXPECT_TRUE(std::filesystem::is_directory(ToPosixPath(GetCommonRoot())));
}

TEST_F(ResourceStartTest, HooksHoldTheirPlacesAndTheEngineStartOpensTheDatabase)
{
    // The roots come first (before the engine settings path at 9500); places are held at 1000,
    // 601, 600 and 0; the engine start at 600 opens the database.
    const std::vector<u32> places = HookPriorities(false);
    for (u32 priority : {1000u, 601u, 600u, 0u})
        EXPECT_NE(std::find(places.begin(), places.end(), priority), places.end()) << priority;
    SortInitHooks();
    const std::vector<u32> started = HookPriorities(true);
    const auto roots = std::find(started.begin(), started.end(), 9600u);
    ASSERT_NE(roots, started.end());
    EXPECT_LT(roots - started.begin(), std::find(started.begin(), started.end(), 9500u) - started.begin());

    qSInitHook* hook = FindHook(9600);
    ASSERT_NE(hook, nullptr);
    const qSEngineServiceCalls calls = GetEngineServiceCalls();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(DataFolder());
    ScopedArguments args({"-override@Texts@Ui"});
    hook->m_pCallback(true);
    std::filesystem::current_path(previous);

    EXPECT_TRUE(GetResourceRoot().EndsWith("data\\TiklinsResources\\"_qs)) << GetResourceRoot().CStr();
    ASSERT_EQ(GetResourceDatabase().m_vOverrides.GetCount(), 1u);
    ASSERT_NE(GetEngineServiceCalls().m_pOpenResourceSystem, nullptr);
    qCIniFile settings;
    ASSERT_TRUE(settings.Open(BuildEngineSettingsPath(GetResourceRoot())));
    GetEngineServiceCalls().m_pOpenResourceSystem(settings);
    EXPECT_EQ(FindArchive("Ui"_qs, true), FindArchive("Texts"_qs, false));

    // The engine's teardown closes the database: no archive and no root are left after it.
    const qCTString<> root = GetResourceRoot();
    ASSERT_NE(GetEngineServiceCalls().m_pUnloadAllResources, nullptr);
    GetEngineServiceCalls().m_pUnloadAllResources();
    EXPECT_TRUE(GetResourceDatabase().m_lArchives.IsEmpty());
    EXPECT_EQ(FindArchive("Ui"_qs, true), nullptr);
    EXPECT_FALSE(HasResourceRoot());

    // The hook acts only when starting.
    SetResourceRoots(root);
    hook->m_pCallback(false);
    EXPECT_EQ(GetResourceRoot(), root);
    EXPECT_NE(GetEngineServiceCalls().m_pOpenResourceSystem, nullptr);
    SetEngineServiceCalls(&calls);
}
} // namespace
