/*
 * Builds a sample's resource folders on disk and writes its levels, screens and pictures into
 * them. CopySampleRoots walks each source root through CopyRoot, which asks IsLeftOut what to pass
 * over. Level writing ends in WriteSampleRootLevel, which WriteSampleScreen also uses after
 * building a one-screen level in memory. StartSampleMeta has to run before the level writers.
 * Failures come back as false, and the copy and level steps also print a message under the tool's
 * name.
 */
#include "SampleRoot.h"

#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "kernel/files/File.h"
#include "kernel/hashing/Crc.h"
#include "meta/MetaRegistry.h"
#include "platform/PngImage.h"
#include "ui/game_states/WindowDesc.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so callers check that it exists when the
// difference matters.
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
    // Only the leading parts count: "Levels/a" and "_Cooking/Levels/a" are left out, while
    // "Meshes/Levels/a" is copied.
    if (*part == "_Cooking")
        ++part;
    return part != relative.end() && *part == "Levels";
}

// Nothing is deleted from the target, so levels written there by an earlier run survive a new
// copy. The walk yields a folder before its contents, so a file's target folder is made before the
// file is copied.
bool CopyRoot(const fs::path& from, const fs::path& to, const char* tool)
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
            // Spares walking the folder; its contents begin with the same parts and would be left
            // out one by one anyway.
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
            std::fprintf(stderr, "qrsc %s: %s cannot be copied: %s\n", tool, it->path().c_str(), error.message().c_str());
            return false;
        }
    }
    // Reached with an error when the walk could not start, could not advance or could not form a
    // relative path; copy errors have returned above.
    if (error)
    {
        std::fprintf(stderr, "qrsc %s: %s cannot be read: %s\n", tool, from.c_str(), error.message().c_str());
        return false;
    }
    return true;
}
} // namespace

void StartSampleMeta()
{
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
}

bool CopySampleRoots(const fs::path& data, const fs::path& out, const char* tool)
{
    for (const char* root : kSampleRoots)
        if (!CopyRoot(data / root, out / root, tool))
            return false;
    return true;
}

bool WriteSampleRootLevel(const fs::path& root, const char* archive, const char* name, qCGameLevel& level,
                          const char* key, const char* shortId, const char* editorFolder, const char* tool)
{
    // The disk path needs forward slashes, while the identifier keeps name with its backslashes:
    // "A\B" is written to archive/A/B.
    std::string relative = name;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    const fs::path file = root / archive / relative;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    qCGameLevelIdentifier identifier;
    identifier.m_oIdentifier.m_oRef = qSResourcePath(qCTStringRef<>(archive), qCTStringRef<>(name));
    const std::string idKey = std::string(archive) + "\\" + name + " " + key;
    qCUniqueId& id = identifier.m_oIdentifier.m_oId;
    // The id depends only on archive, name and key, so a rerun gives the same id and the text
    // comparison below can match. The second value hashes just the first half of the string (10 of
    // 21 characters), and the last two are the same for every level.
    id.m_u32Val1 = Crc32(idKey.data(), u32(idKey.size()));
    id.m_u32Val2 = Crc32(idKey.data(), u32(idKey.size() / 2));
    id.m_u32Val3 = 0x544F4F4Cu;
    id.m_u32Val4 = 0x53414D50u;
    identifier.UiSetShortId(qCTString<qChar>(shortId));
    identifier.UiSetEditorFolder(qCTString<qChar>(editorFolder));
    qCGameLevelLinks links;
    // Written beside the target and renamed over it only once complete, so a failed write leaves
    // the previous level as it was.
    const fs::path fresh = file.string() + ".new";
    if (!WriteLevelTextFile(&level, FromPosixPath(fresh.c_str()).CStr(), false, &identifier, &links))
    {
        std::fprintf(stderr, "qrsc %s: %s could not be written\n", tool, file.c_str());
        return false;
    }
    // An unchanged level keeps its file untouched, modification time included.
    if (fs::exists(file) && ReadFileBytes(fresh) == ReadFileBytes(file))
    {
        fs::remove(fresh, error);
        std::printf("%s: up to date\n", file.c_str());
        return true;
    }
    fs::rename(fresh, file, error);
    if (error)
    {
        std::fprintf(stderr, "qrsc %s: %s could not be replaced\n", tool, file.c_str());
        return false;
    }
    std::printf("wrote %s\n", file.c_str());
    return true;
}

// rgba must hold width * height * 4 bytes, 16 for a 2 x 2 picture, since the encoder receives only
// its pointer and the dimensions.
bool WriteSamplePng(const std::filesystem::path& file, const std::vector<u8>& rgba, u32 width, u32 height)
{
    std::vector<u8> png;
    if (!EncodePngRgba8(rgba.data(), width, height, png))
        return false;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

// key names the screen and its root element and serves as the level's short id, while levelKey is
// what goes into the level's identifier. fill runs once, before the write, so it may capture the
// caller's locals by reference.
bool WriteSampleScreen(const std::filesystem::path& root, const char* archive, const char* file, const char* key,
                       const char* levelKey, const char* tool, const std::function<void(qC2dElementDesc&)>& fill)
{
    qCGameLevel level;
    auto* screen = new qC2dWindowDescGo();
    screen->SetName(qCTString<>(key));
    screen->m_fShowHideTime = 0.0f;
    screen->m_oRootElement.m_sName = qCTString<>(key);
    fill(screen->m_oRootElement);
    level.AddGameObject(screen);
    return WriteSampleRootLevel(root, archive, file, level, levelKey, key, "Ui", tool);
}
