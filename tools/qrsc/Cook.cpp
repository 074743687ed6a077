// qrsc cook <root> [--list]: cooks the root's PNG textures and every resource of the root whose
// class loads a cooked copy (the game streams of the levels) into <root>/_Cooking/, skipping
// copies that are up to date;
// --list also writes <root>/UsedRscList.ot so the root can run in cache mode.
// qrsc dump [archive\file...]: loads the files as text streams and prints the library dump.
#include "app/Application.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "meta/MetaRegistry.h"
#include "resources/GlobalResourceRef.h"
#include "resources/Library.h"
#include "resources/ResourceCooker.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceMaintenance.h"
#include "resources/TextStream.h"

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

void StopResources()
{
    ReleaseAllGlobalReferences();
    UnloadAllResources();
    CloseResourceDatabase();
}
} // namespace

// MkTextures.cpp: the root's PNGs cooked into the form the engine reads.
bool CookRootPngs(u32& cooked, u32& upToDate);

// The same start and stop for the other steps that read the database.
void StartToolResources()
{
    StartResources();
}

void StopToolResources()
{
    StopResources();
}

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
    // The textures first: the engine reads only their cooked copies, which the tool makes from
    // the PNGs (the resource cooker then finds them up to date).
    u32 texturesCooked = 0;
    u32 texturesUpToDate = 0;
    const bool texturesOk = CookRootPngs(texturesCooked, texturesUpToDate);
    std::printf("textures cooked %" PRIu32 ", up to date %" PRIu32 "\n", texturesCooked, texturesUpToDate);
    qSCookReport report;
    const bool ok = CookResourceRoot(writeList, report) && texturesOk;
    std::printf("cooked %" PRIu32 ", up to date %" PRIu32 ", failed %" PRIu32 "\n", report.m_uCooked,
                report.m_uUpToDate, report.m_uFailed);
    StopResources();
    return ok ? 0 : 1;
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
