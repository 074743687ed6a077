// qrsc mktoolsample <data folder> <output folder>: makes the tool UI sample's resource roots in the
// output folder: a copy of the data folder's roots (files newer than their copies only) whose
// "Levels" archive holds one level, "Game\Game_Root.level.ot", with the tool UI sample object. The
// program run from the output folder shows the sample alone; the copied sample levels and their
// cooked copies are left out.
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "kernel/files/File.h"
#include "kernel/hashing/Crc.h"
#include "meta/MetaRegistry.h"
#include "samples/ToolUiSampleGo.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

int MakeToolSample(int argc, char** argv);

namespace
{
namespace fs = std::filesystem;

constexpr const char* kRoots[] = {"TiklinsResources", "CommonResources"};
constexpr const char* kLevelName = "Game\\Game_Root.level.ot";

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Skips the data root's levels and their cooked copies: the sample brings its own.
bool IsLeftOut(const fs::path& relative)
{
    auto part = relative.begin();
    if (part == relative.end())
        return false;
    if (*part == "_Cooking")
        ++part;
    return part != relative.end() && *part == "Levels";
}

bool CopyRoot(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::create_directories(to, error);
    for (fs::recursive_directory_iterator it(from, error), end; !error && it != end; it.increment(error))
    {
        const fs::path relative = fs::relative(it->path(), from, error);
        if (error)
            break;
        if (IsLeftOut(relative))
        {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        const fs::path target = to / relative;
        if (it->is_directory())
            fs::create_directories(target, error);
        else if (it->is_regular_file())
            fs::copy_file(it->path(), target, fs::copy_options::update_existing, error);
        if (error)
        {
            std::fprintf(stderr, "qrsc mktoolsample: %s cannot be copied: %s\n", it->path().c_str(), error.message().c_str());
            return false;
        }
    }
    if (error)
    {
        std::fprintf(stderr, "qrsc mktoolsample: %s cannot be read: %s\n", from.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

bool WriteToolLevel(const fs::path& root)
{
    const fs::path folder = root / "Levels" / "Game";
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path file = folder / "Game_Root.level.ot";
    qCGameLevel level;
    auto* sample = new qCToolUiSampleGo();
    sample->SetName("ToolUiSample"_qs);
    level.AddGameObject(sample);
    qCGameLevelIdentifier identifier;
    identifier.m_oIdentifier.m_oRef = qSResourcePath("Levels"_qs, qCTStringRef<>(kLevelName));
    const std::string key = std::string("Levels\\") + kLevelName + " tool sample";
    qCUniqueId& id = identifier.m_oIdentifier.m_oId;
    id.m_u32Val1 = Crc32(key.data(), u32(key.size()));
    id.m_u32Val2 = Crc32(key.data(), u32(key.size() / 2));
    id.m_u32Val3 = 0x544F4F4Cu;
    id.m_u32Val4 = 0x53414D50u;
    identifier.UiSetShortId(qCTString<qChar>("ToolRoot"));
    identifier.UiSetEditorFolder(qCTString<qChar>("Game"));
    qCGameLevelLinks links;
    const fs::path fresh = file.string() + ".new";
    if (!WriteLevelTextFile(&level, FromPosixPath(fresh.c_str()).CStr(), false, &identifier, &links))
    {
        std::fprintf(stderr, "qrsc mktoolsample: %s could not be written\n", file.c_str());
        return false;
    }
    if (fs::exists(file) && ReadFileBytes(fresh) == ReadFileBytes(file))
    {
        fs::remove(fresh, error);
        std::printf("%s: up to date\n", file.c_str());
        return true;
    }
    fs::rename(fresh, file, error);
    if (error)
    {
        std::fprintf(stderr, "qrsc mktoolsample: %s could not be replaced\n", file.c_str());
        return false;
    }
    std::printf("wrote %s\n", file.c_str());
    return true;
}
} // namespace

int MakeToolSample(int argc, char** argv)
{
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mktoolsample <data folder> <output folder>\n");
        return 2;
    }
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
    const fs::path data(argv[2]);
    const fs::path out(argv[3]);
    for (const char* root : kRoots)
        if (!CopyRoot(data / root, out / root))
            return 1;
    return WriteToolLevel(out / kRoots[0]) ? 0 : 1;
}
