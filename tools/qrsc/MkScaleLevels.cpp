// qrsc mkscalelevels <folder> [count]...: writes levels of count dummies (1000, 10000 and 100000
// by default) in both level forms, "Dummies_<count>.level.ot" and "Dummies_<count>.level.ob",
// for the benchmarks that load and join levels of growing size. The files are the same on every run.
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_objects/DummyGo.h"
#include "kernel/files/File.h"
#include "meta/MetaRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// MakeScaleLevels checks the whole command line before it touches the disk, then sets up the meta
// classes, makes the folder and calls WriteScaleLevel for one count after another, stopping at the
// first failure. WriteScaleLevel builds a level in memory and writes that same object as text and
// as binary. The result is 2 for bad arguments, 1 for a folder or file that could not be made and
// 0 on success.
int MakeScaleLevels(int argc, char** argv);

namespace
{
bool WriteScaleLevel(const std::string& folder, u32 count)
{
    qCGameLevel level;
    char name[32];
    for (u32 i = 0; i < count; ++i)
    {
        // Name and position depend on the index alone: object 12345 is "Dummy_12345" at (45, 23,
        // 1).
        auto* dummy = new qCDummyGo();
        std::snprintf(name, sizeof(name), "Dummy_%u", i);
        dummy->SetName(qCTStringRef<qChar>(name));
        // A grid of 100 x 100 cells per floor.
        dummy->SetPosition(qCVec3(f32(i % 100), f32(i / 100 % 100), f32(i / 10000)));
        level.AddGameObject(dummy);
    }
    const std::string base = folder + "/Dummies_" + std::to_string(count) + ".level.";
    const std::string text = base + "ot";
    const std::string binary = base + "ob";
    // The binary form is tried only once the text form is written, so a failure there leaves the
    // text file behind.
    if (!WriteLevelTextFile(&level, FromPosixPath(text.c_str()).CStr(), false, nullptr, nullptr) ||
        !WriteLevelBinaryFile(&level, FromPosixPath(binary.c_str()).CStr(), false, nullptr, nullptr))
    {
        std::fprintf(stderr, "qrsc mkscalelevels: %s could not be written\n", base.c_str());
        return false;
    }
    std::printf("wrote %sot and %sob\n", base.c_str(), base.c_str());
    return true;
}
} // namespace

int MakeScaleLevels(int argc, char** argv)
{
    if (argc < 3 || argv[2][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mkscalelevels <folder> [count]...\n");
        return 2;
    }
    std::vector<u32> counts;
    for (int i = 3; i < argc; ++i)
    {
        char* end = nullptr;
        const unsigned long count = std::strtoul(argv[i], &end, 10);
        // strtoul takes a minus sign and wraps the value, hence the test of the first character.
        // Trailing text such as "12x" leaves *end non-zero, and an empty argument gives count 0.
        if (argv[i][0] == '-' || *end || count == 0 || count > 10000000)
        {
            std::fprintf(stderr, "qrsc mkscalelevels: %s is not an object count (1 to 10000000)\n", argv[i]);
            return 2;
        }
        counts.push_back(u32(count));
    }
    if (counts.empty())
        counts = {1000, 10000, 100000};
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
    const std::string folder = argv[2];
    // A false from CreateFolder is an error only if the folder does not exist afterwards.
    if (!CreateFolder(FromPosixPath(folder.c_str()), true) && !FolderExists(FromPosixPath(folder.c_str())))
    {
        std::fprintf(stderr, "qrsc mkscalelevels: folder %s could not be made\n", folder.c_str());
        return 1;
    }
    for (u32 count : counts)
        if (!WriteScaleLevel(folder, count))
            return 1;
    return 0;
}
