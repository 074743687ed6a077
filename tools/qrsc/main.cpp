// qrsc: the resource tool. Finds the resource root as the program does ("-ord=" or the
// application's default folder, beside the executable, in the working folder or above the
// executable) and prints what the resource system makes of it.
//
//     qrsc roots                   the roots and the override pairs
//     qrsc list [-usenocache]      the database as the engine start builds it: archives, entries
//     qrsc sku                     the running SKU read from EngineSettings.ini, and the SKU
//                                  groups, SKUs and filters of the root's "Mastering" section
//     qrsc load <archive\file>...  loads each as a text resource and prints its state
//     qrsc version                 the version text from qBuild.nfo
//     qrsc meta                    the registry: every class, enumeration, value and member,
//                                  one sorted row a line (meta/MetaDump.h)
//     qrsc mkdata <root>           writes the sample "Mastering" section into <root>'s settings
//     qrsc mklevels <root>         writes the sample levels (MkLevels.cpp)
//     qrsc mktests <root>          writes the test objects' level (MkTestsLevel.cpp)
//     qrsc mkshaders <root>        writes the shader file stubs of the "shaders" archive
//     qrsc mkfont <root>           writes the system font and its page into "Ui" (MkFont.cpp)
//     qrsc mkhud <root>            writes the HUD screens and pictures into "Ui\InGame" (MkHud.cpp)
//     qrsc mktextures <root>       writes the sample textures and cooks the root's PNGs
//                                  (MkTextures.cpp)
//     qrsc mkmaterials <root>      writes the sample materials (MkMaterials.cpp)
//     qrsc mkinput <root>          writes the sample pad description (MkInput.cpp)
//     qrsc mkanims <root>          writes the sample skeleton and animations (MkAnimations.cpp)
//     qrsc mkshadergraphs <root>   writes the sample shader graphs, node files and pixel template
//                                  (ShaderGen.cpp)
//     qrsc shadergen <graph> <template>
//                                  prints the pixel shader a file node of <graph> makes with
//                                  the template (ShaderGen.cpp)
//     qrsc mkscalelevels <folder> [count]...
//                                  levels of count dummies in both forms (MkScaleLevels.cpp)
//     qrsc cook <root> [--list]    cooks the root's game streams (Cook.cpp)
//     qrsc cookbanks <root> [platform]
//                                  cooks the root's bank sets and their banks (Cook.cpp)
//     qrsc dump [archive\file]...  the library dump after loading the files as text streams
//     qrsc mkaudio <root>          writes the sample sounds and bank set (MkAudio.cpp)
//     qrsc mkvideo <root>          writes the sample video samples\videos\small.ogv (MkVideo.cpp)
//     qrsc audio <bankset> <event> [-loc=XX]
//                                  plays an event through the audio module (PlayAudio.cpp)
//     qrsc sound <archive\file> [pitch] [fade-in]
//                                  plays a sound of the root through a sound description
//
// Program switches ("-ord=", "-override@A@B", "-usecache", "-usenocache", ...) may follow.
#include "app/Application.h"
#include "app/ApplicationSettings.h"
#include "game/core/TkStartHooks.h"
#include "game_framework/navigation/DetourFlags.h"
#include "kernel/files/IniFile.h"
#include "meta/MetaDump.h"
#include "meta/MetaRegistry.h"
#include "resources/BuildInformation.h"
#include "resources/GlobalResourceRef.h"
#include "resources/Library.h"
#include "resources/MasteringSettings.h"
#include "resources/ResourceDatabase.h"
#include "resources/Sku.h"
#include "resources/TextStream.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

int MakeSampleData(const char* root);
int RunCook(int argc, char** argv);
int RunCookBanks(int argc, char** argv);
int MakeSampleLevels(int argc, char** argv);
int MakeTestsLevel(int argc, char** argv);
int MakeToolSample(int argc, char** argv);
int MakeUiSample(int argc, char** argv);
int MakeNavigationSample(int argc, char** argv);
int MakeNavigationDebugSample(int argc, char** argv);
int MakeLosSample(int argc, char** argv);
int MakeUiElements(int argc, char** argv);
int MakeHudScreens(const char* root);
int MakeEngineMenusSample(int argc, char** argv);
int MakeMenus(int argc, char** argv);
int MakeSampleVideo(const char* root);
int MakeLangFamily(int argc, char** argv);
int MakeShaderStubs(const char* root);
int MakeScaleLevels(int argc, char** argv);
int MakeSampleTextures(const char* root);
int MakeSampleMaterials(const char* root);
int MakeSystemFont(const char* root);
int MakeSampleInput(const char* root);
int MakeSampleAnimations(const char* root);
int MakeShaderGraphSamples(const char* root);
int RunShaderGen(int argc, char** argv);
int RunDump(int argc, char** argv);
int PlayAudioEvent(int argc, char** argv);
int MakeSampleAudio(const char* root);
int PlaySoundFile(int argc, char** argv);
int WriteSettingsProfile(int argc, char** argv);

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: qrsc roots|list|sku|version|meta|cook|cookbanks <root> [platform]|dump|load <archive\\file>...|mkdata <root>|mklevels <root>|mktests <root>|mkshaders <root>|mkfont <root>|mkhud <root>|mktextures <root>|mkmaterials <root>|mkinput <root>|mkanims <root>|mkshadergraphs <root>|shadergen <graph> <template>|mkaudio <root>|mkvideo <root>|mktoolsample <data> <output>|mkuisample <data> <output>|mknavsample <data> <output>|mknavdebug <data> <output>|mklossample <data> <output>|mkuielements <data> <output>|mkenginemenus <data> <output>|mkmenus <root>|mklang <table.csv> <text file> [--cooked]|audio <bankset> <event> [-loc=XX]|settings <name=value>...|sound <archive\\file> [pitch] [fade-in]|"
                         "mkscalelevels <folder> [count]... [-usenocache] [-ord=<folder>] "
                         "[-override@A@B]...\n");
    return 2;
}

void PrintRoots()
{
    std::printf("root: %s\n", GetResourceRoot().CStr());
    std::printf("common root: %s\n", GetCommonRoot().CStr());
    for (const qSArchiveOverride& pair : GetResourceDatabase().m_vOverrides)
        std::printf("override: %s overrides %s\n", pair.m_sOverriding.CStr(), pair.m_sOverridden.CStr());
}

void PrintArchive(qCArchive& archive)
{
    std::printf("archive %s%s: %s\n", archive.GetName().CStr(), archive.m_bAtFolder ? " (@)" : "",
                archive.GetFolderPath().CStr());
    for (const qCTString<>& folder : archive.GetFolders())
        std::printf("  folder %s\n", folder.CStr());
    if (archive.GetFallback())
        std::printf("  falls back to %s\n", archive.GetFallback()->GetName().CStr());
    if (archive.GetRedirect())
        std::printf("  redirected to %s\n", archive.GetRedirect()->GetName().CStr());
    const bool onDemand = archive.m_bLoadOnDemand && !archive.m_bLoaded;
    for (qSResourceDbEntry* entry : archive.GetEntries())
    {
        std::printf("  %s", entry->GetRelativePath().CStr());
        if (!entry->m_sFullPath.IsEmpty())
            std::printf(" -> %s", entry->m_sFullPath.CStr());
        if (!entry->m_sCookedPath.IsEmpty())
            std::printf(" [cooked %s]", entry->m_sCookedPath.CStr());
        std::printf("\n");
    }
    std::printf("  %" PRIu32 " entries%s\n", archive.GetEntryCount(), onDemand ? " (scanned on first lookup)" : "");
}

int List()
{
    qCIniFile settings;
    settings.Open(BuildEngineSettingsPath(GetResourceRoot()));
    const bool opened = OpenResourceDatabase(&settings);
    const qCResourceDatabase& database = GetResourceDatabase();
    std::printf("mode: %s\n", database.m_bUseCache ? "cache (UsedRscList.ot)" : "folders");
    PrintRoots();
    // The list walks front to back, newest archive first; print in the order they were made.
    qCTVector<qCArchive*> archives;
    for (qCArchive* archive : database.m_lArchives)
        archives.Append(archive);
    for (u32 i = archives.GetCount(); i > 0; --i)
        PrintArchive(*archives[i - 1]);
    if (GetDefaultArchive()->GetEntryCount() > 0)
        PrintArchive(*GetDefaultArchive());
    CloseResourceDatabase();
    return opened ? 0 : 1;
}

void PrintFilter(const char* what, const qCTString<qChar>& name, const qCSkuFiltering& filter)
{
    qCTString<qChar> label;
    filter.GetClassLabel(label);
    std::printf("  %s %s: %s\n", what, name.CStr(), label.CStr());
}

// The groups, SKUs and filters of the root's "Mastering" section, if it has one.
void PrintMasteringSection()
{
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
    qGlApplicationSettings.Load();
    const qCMasteringApplicationSettingsSection* section = qCMasteringApplicationSettingsSection::Find();
    if (!section)
    {
        std::printf("no mastering section\n");
        return;
    }
    std::printf("mastering section: application %s\n", section->m_sApplicationName.CStr());
    qCTString<qChar> label;
    for (const qCSkuGroup& group : section->m_vSkuGroups)
    {
        group.GetClassLabel(label);
        std::printf("  group %s\n", label.CStr());
    }
    for (const qCSku* sku : section->m_vpSkus)
    {
        sku->m_oMasteringOptions.m_oSkuGroup.GetClassLabel(label);
        std::printf("  SKU %s: %s\n", sku->m_sSkuId.CStr(), label.CStr());
    }
    for (const qCMasteringDefine* define : section->m_vpMasteringDefines)
        PrintFilter("define", define->m_sDefine, define->m_oSkuFiltering);
    for (const qCTVector<qISerializable*>* list : {&section->m_vpObjectsA, &section->m_vpObjectsB})
    {
        for (qISerializable* object : *list)
        {
            if (const auto* action = dynamic_cast<const qIMasteringAction*>(object))
                PrintFilter("action", action->GetMetaClass()->GetName(), action->m_oSkuFiltering);
        }
    }
    qGlApplicationSettings.DeleteAllSections();
}

int PrintRunningSku()
{
    qCTString<qChar> path = GetResourceRoot();
    path.Append("EngineSettings.ini");
    ReadRunningSku(path);
    const qCCurrentSku& sku = qCCurrentSku::GetRunning();
    qCTString<qChar> group;
    sku.m_oSkuGroup.GetClassLabel(group);
    std::printf("running SKU: %s\n", group.CStr());
    std::printf("  product: %s\n", sku.m_oSkuGroup.m_sProduct.CStr());
    std::printf("  platform: %s\n", GetPlatformLabel(sku.m_oSkuGroup.m_ePlatform));
    std::printf("  cheats: %s\n", sku.m_bCheatsEnabled ? "enabled" : "disabled");
    std::printf("  distributions: Windows %s, Mac %s, PS4 %s, PS5 %s\n", kWinDistribLabels[sku.m_eWinDistrib],
                kMacDistribLabels[sku.m_eMacDistrib], kSceDistribLabels[sku.m_ePs4Distrib],
                kSceDistribLabels[sku.m_ePs5Distrib]);
    PrintMasteringSection();
    return 0;
}

// The registry as the program's start-up fills it.
int PrintMetaRows()
{
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
    std::vector<std::string> rows;
    CollectMetaRows(rows);
    for (const std::string& row : rows)
        std::printf("%s\n", row.c_str());
    return 0;
}

// Arguments that are not switches, after the command.
int Load(int argc, char** argv)
{
    qCIniFile settings;
    settings.Open(BuildEngineSettingsPath(GetResourceRoot()));
    // The reflection start-up that the program's start hooks run.
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
    BindAllGlobalReferences();
    RegisterLibraries();
    const bool opened = OpenResourceDatabase(&settings);
    for (int i = 2; i < argc; ++i)
    {
        if (argv[i][0] == '-')
            continue;
        qCResourceRef ref;
        const qCTStringRef<> text(argv[i]);
        i32 split = text.IndexOf('\\');
        if (split < 0)
            split = text.IndexOf('/');
        if (split < 0)
            ref.Set(text, qCTStringRef<>());
        else
            ref.Set(qCTStringRef<>(argv[i], u32(split)), qCTStringRef<>(argv[i] + split + 1, text.GetLength() - u32(split) - 1));
        const qCTResourcePtr<qCTextStream> stream = GetTextStream(ref, nullptr);
        if (!stream)
        {
            std::printf("%s: none\n", argv[i]);
            continue;
        }
        const qIResource& resource = *stream.Get();
        const bool placeholder = &resource == GetTextStreamLibrary().GetCurrentDefaultResource();
        std::printf("%s: %s%s%s, flags 0x%" PRIx32 "\n", argv[i],
                    placeholder ? "default" : (resource.IsMissing() ? "missing" : "loaded"),
                    resource.IsLoaded() ? ", load done" : "", resource.IsLoadCancelled() ? ", cancelled" : "",
                    resource.GetLoadFlags());
    }
    ReleaseAllGlobalReferences();
    UnloadAllResources();
    CloseResourceDatabase();
    return opened ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    qIApplication* application = qIApplication::GetInstance();
    if (!application)
        return 1;
    application->GetArgs().Set(u32(argc), argv);
    // The game's navigation flag sets carry its extra word: the levels qrsc writes and cooks are
    // the game's, read with the game's hook.
    qCDetourFlagsMgr::GetInstance().SetSerializeHook(&qSTkStartHooks::SerializeDetourFlagsExtra);
    SetUpResourceRoots(GetResourceRootName());
    // The level writers build their objects from code: they load nothing through the objects'
    // references, which name resources this process has no library for and archives a later step
    // makes (the shaders).
    if (std::strcmp(argv[1], "mklevels") == 0 || std::strcmp(argv[1], "mktests") == 0 ||
        std::strcmp(argv[1], "mkscalelevels") == 0)
        GetResourceDatabase().m_bResolveReferences = false;
    if (std::strcmp(argv[1], "roots") == 0)
    {
        PrintRoots();
        return 0;
    }
    if (std::strcmp(argv[1], "list") == 0)
        return List();
    if (std::strcmp(argv[1], "sku") == 0)
        return PrintRunningSku();
    if (std::strcmp(argv[1], "meta") == 0)
        return PrintMetaRows();
    if (std::strcmp(argv[1], "load") == 0)
        return Load(argc, argv);
    if (std::strcmp(argv[1], "mklevels") == 0)
        return MakeSampleLevels(argc, argv);
    if (std::strcmp(argv[1], "mktests") == 0)
        return MakeTestsLevel(argc, argv);
    if (std::strcmp(argv[1], "mkshaders") == 0)
        return argc > 2 ? MakeShaderStubs(argv[2]) : Usage();
    if (std::strcmp(argv[1], "mkfont") == 0)
        return MakeSystemFont(argc > 2 ? argv[2] : nullptr);
    if (std::strcmp(argv[1], "mktextures") == 0)
        return MakeSampleTextures(argc > 2 ? argv[2] : nullptr);
    if (std::strcmp(argv[1], "mkmaterials") == 0)
        return MakeSampleMaterials(argc > 2 ? argv[2] : nullptr);
    if (std::strcmp(argv[1], "mkscalelevels") == 0)
        return MakeScaleLevels(argc, argv);
    if (std::strcmp(argv[1], "mkanims") == 0)
        return MakeSampleAnimations(argc > 2 ? argv[2] : nullptr);
    if (std::strcmp(argv[1], "mkinput") == 0)
        return argc > 2 ? MakeSampleInput(argv[2]) : Usage();
    if (std::strcmp(argv[1], "mkshadergraphs") == 0)
        return argc > 2 ? MakeShaderGraphSamples(argv[2]) : Usage();
    if (std::strcmp(argv[1], "shadergen") == 0)
        return RunShaderGen(argc, argv);
    if (std::strcmp(argv[1], "mkdata") == 0)
        return argc > 2 ? MakeSampleData(argv[2]) : Usage();
    if (std::strcmp(argv[1], "cook") == 0)
        return RunCook(argc, argv);
    if (std::strcmp(argv[1], "cookbanks") == 0)
        return RunCookBanks(argc, argv);
    if (std::strcmp(argv[1], "dump") == 0)
        return RunDump(argc, argv);
    if (std::strcmp(argv[1], "mktoolsample") == 0)
        return MakeToolSample(argc, argv);
    if (std::strcmp(argv[1], "mkuisample") == 0)
        return MakeUiSample(argc, argv);
    if (std::strcmp(argv[1], "mknavsample") == 0)
        return MakeNavigationSample(argc, argv);
    if (std::strcmp(argv[1], "mknavdebug") == 0)
        return MakeNavigationDebugSample(argc, argv);
    if (std::strcmp(argv[1], "mklossample") == 0)
        return MakeLosSample(argc, argv);
    if (std::strcmp(argv[1], "mkuielements") == 0)
        return MakeUiElements(argc, argv);
    if (std::strcmp(argv[1], "mkhud") == 0)
        return MakeHudScreens(argc > 2 ? argv[2] : nullptr);
    if (std::strcmp(argv[1], "mkenginemenus") == 0)
        return MakeEngineMenusSample(argc, argv);
    if (std::strcmp(argv[1], "mkmenus") == 0)
        return MakeMenus(argc, argv);
    if (std::strcmp(argv[1], "mklang") == 0)
        return MakeLangFamily(argc, argv);
    if (std::strcmp(argv[1], "mkaudio") == 0)
        return argc > 2 ? MakeSampleAudio(argv[2]) : Usage();
    if (std::strcmp(argv[1], "mkvideo") == 0)
        return argc > 2 ? MakeSampleVideo(argv[2]) : Usage();
    if (std::strcmp(argv[1], "audio") == 0)
        return argc > 3 ? PlayAudioEvent(argc, argv) : Usage();
    if (std::strcmp(argv[1], "sound") == 0)
        return argc > 2 ? PlaySoundFile(argc, argv) : Usage();
    if (std::strcmp(argv[1], "settings") == 0)
        return WriteSettingsProfile(argc, argv);
    if (std::strcmp(argv[1], "version") == 0)
    {
        ReadBuildInfo();
        qCTString<> version;
        FormatBuildVersion(version);
        std::printf("%s\n", version.CStr());
        return 0;
    }
    return Usage();
}
