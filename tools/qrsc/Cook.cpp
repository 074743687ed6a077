// qrsc cook <root> [--list]: cooks every resource of the root whose class loads a cooked copy
// (the game streams of the levels, the textures' images) into <root>/_Cooking/, skipping copies
// that are up to date; --list also copies every other file of the archives there and writes
// <root>/UsedRscList.ot, so that the root runs in cache mode from _Cooking alone.
// A level holding a merged-mesh configuration is merged as it is cooked (LevelMergeCallback): the
// cluster files are written below the root and the cooked level shows them instead of the members.
// qrsc cookbanks <root> [platform]: cooks every ".bankset" of the root (outside _Cooking) to the
// same place below <root>/_Cooking/ with every bank it lists, the banks taken from the platform's
// "FModBanksDir" of the root's qCookingPlatforms.ini; sets up to date are left alone.
// qrsc dump [archive\file...]: loads the files as text streams and prints the library dump.
#include "app/Application.h"
#include "audio_video/fmod/EventGroups.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelMerge.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "meta/MetaRegistry.h"
#include "resources/GameStream.h"
#include "resources/GlobalResourceRef.h"
#include "resources/Library.h"
#include "resources/ResourceCooker.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceMaintenance.h"
#include "resources/TextStream.h"
#include "world/MergeMeshCookConfigGo.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The reflection start-up that the program's start hooks run, then the libraries.
void StartResources()
{
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
    BindAllGlobalReferences();
    RegisterLibraries();
}

// The type id of the merged-mesh configuration object.
constexpr u32 kMergeConfigTypeId = 0x0E53183Du;

struct SMergeCook
{
    u32 m_uLevels = 0;
    qCTVector<qCResourceRef> m_vProduced;
};

// Levels holding a merge configuration are merged as they are cooked, with the cook's root and its
// cooking settings as context.
void MergeCookedLevel(qSGameStreamLevel& level, const qCTString<>& levelFile, void* user)
{
    if (!level.m_pLevel || !LevelMergeCallback || !level.m_pLevel->FindGoOfClass(kMergeConfigTypeId))
        return;
    auto& cook = *static_cast<SMergeCook*>(user);
    qSLevelCookContext context;
    context.m_sSourcePath = levelFile;
    context.m_vRootFolders.Append(GetResourceRoot());
    qCIniFile settings;
    if (settings.Open(GetResourceRoot() + "qCookingPlatforms.ini"_qs))
        context.m_vIniFiles.Append(settings);
    context.m_pProducedResources = &cook.m_vProduced;
    LevelMergeCallback(*level.m_pLevel, context);
    ++cook.m_uLevels;
}

void StopResources()
{
    ReleaseAllGlobalReferences();
    UnloadAllResources();
    CloseResourceDatabase();
}
} // namespace

// The same start and stop for the other steps that read the database.
void StartToolResources()
{
    StartResources();
}

void StopToolResources()
{
    StopResources();
}

// The tool's own cookers (MkTextures.cpp): the PNG images of textures.
qIResourceCooker* ChooseToolCooker(const qIMetaClass& resourceClass);

int RunCook(int argc, char** argv)
{
    const char* root = nullptr;
    bool writeList = false;
    for (int i = 2; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--list") == 0)
            writeList = true;
        else if (argv[i][0] != '-' && !root)
            root = argv[i];
    }
    if (!root)
    {
        std::fprintf(stderr, "usage: qrsc cook <root> [--list]\n");
        return 2;
    }
    char* absolute = ::realpath(root, nullptr);
    if (!absolute)
    {
        std::fprintf(stderr, "qrsc cook: the root %s does not exist\n", root);
        return 1;
    }
    const std::string folder = std::string(absolute) + "/";
    std::free(absolute);
    SetResourceRoots(FromPosixPath(folder.c_str()));
    StartResources();
    qSCookReport report;
    SMergeCook merge;
    // The tool runs no start hooks: the slot gets the world module's merge as the program's start
    // would give it.
    if (!LevelMergeCallback)
        LevelMergeCallback = &CookMergeLevel;
    SetGameStreamLevelHook(&MergeCookedLevel, &merge);
    const bool ok = CookResourceRoot(writeList, report, &ChooseToolCooker);
    SetGameStreamLevelHook(nullptr, nullptr);
    if (merge.m_uLevels)
        std::printf("merged %" PRIu32 " levels into %" PRIu32 " mesh files\n", merge.m_uLevels,
                    merge.m_vProduced.GetCount());
    if (writeList)
        std::printf("copied %" PRIu32 " for the resource cache\n", report.m_uCopied);
    std::printf("cooked %" PRIu32 ", up to date %" PRIu32 ", failed %" PRIu32 "\n", report.m_uCooked,
                report.m_uUpToDate, report.m_uFailed);
    StopResources();
    return ok ? 0 : 1;
}

int RunCookBanks(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: qrsc cookbanks <root> [platform]\n");
        return 2;
    }
    char* absolute = ::realpath(argv[2], nullptr);
    if (!absolute)
    {
        std::fprintf(stderr, "qrsc cookbanks: the root %s does not exist\n", argv[2]);
        return 1;
    }
    const qCTString<> root = FromPosixPath((std::string(absolute) + "/").c_str());
    std::free(absolute);
    SetResourceRoots(root);
    const qCTString<> platform(argc > 3 ? qCTStringRef<>(argv[3]) : qCTStringRef<>(GetCookingPlatform()));
    qCFileList sets;
    ListFolderRecursive(qCFilePath(root), sets, qCFilePath("*.bankset"_qs), true);
    u32 cooked = 0, upToDate = 0, failed = 0;
    const qCTString<> cookingFolder = root + "_Cooking\\"_qs;
    for (const qSFileListEntry& entry : sets)
    {
        const qCTString<>& set = entry.m_Path;
        if (set.GetLength() >= cookingFolder.GetLength() &&
            EqualsIgnoringCase(qCTStringRef<>(set.GetData(), cookingFolder.GetLength()), cookingFolder))
            continue;
        const qCTString<> output =
            cookingFolder + qCTStringRef<>(set.GetData() + root.GetLength(), set.GetLength() - root.GetLength());
        if (qCFModEventCooker::IsBankSetUpToDate(set, output, platform, 0))
            ++upToDate;
        else if (qCFModEventCooker::CookBankSet(set, output, platform, 0))
            ++cooked;
        else
        {
            std::fprintf(stderr, "qrsc cookbanks: %s could not be cooked\n", set.CStr());
            ++failed;
        }
    }
    std::printf("bank sets cooked %" PRIu32 ", up to date %" PRIu32 ", failed %" PRIu32 "\n", cooked, upToDate, failed);
    return failed == 0 ? 0 : 1;
}

int RunDump(int argc, char** argv)
{
    qCIniFile settings;
    settings.Open(BuildEngineSettingsPath(GetResourceRoot()));
    StartResources();
    const bool opened = OpenResourceDatabase(&settings);
    qCTVector<qCTResourcePtr<qCTextStream>> held;
    for (int i = 2; i < argc; ++i)
    {
        if (argv[i][0] == '-')
            continue;
        const qCTStringRef<> text(argv[i]);
        i32 split = text.IndexOf('\\');
        if (split < 0)
            split = text.IndexOf('/');
        qCResourceRef ref;
        if (split < 0)
            ref.Set(text, qCTStringRef<>());
        else
            ref.Set(qCTStringRef<>(argv[i], u32(split)),
                    qCTStringRef<>(argv[i] + split + 1, text.GetLength() - u32(split) - 1));
        held.Append(GetTextStream(ref, nullptr));
    }
    qCTString<> dump;
    DumpLibraries(dump);
    std::fputs(dump.CStr(), stdout);
    held.Clear();
    StopResources();
    return opened ? 0 : 1;
}
