// A resource folder built from the input, odd entries included: folder links (up the tree too),
// pipes in place of files, a store file of any size. Scanning it ends, lists no real folder twice,
// and every reader the program points at it (ini files, levels, the store, any listed file) either
// reads or refuses; none waits.
//
// Input: records until it ends, each a kind byte, a relative path (zero-terminated) and for files
// their content or for links their target (zero-terminated). A file's content is a head text
// (zero-terminated) then a u32 repeat count and a body text (zero-terminated) written that many
// times, each "#" in it replaced by the repeat's number: a small input describes a large file. Kinds
// (byte % 4): 0 file, 1 folder, 2 link, 3 pipe. Paths keep only letters, digits, ".", "_", "-"
// and "/"; a link target only "." and ".." steps that stay inside the folder, then names.
#include "FuzzSupport.h"

#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "platform/LocalStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
constexpr u32 kMaxEntries = 64;
constexpr u32 kMaxFileBytes = 2u << 20;

// The path with only the characters kept, no empty, "." or ".." component; empty when nothing is left.
std::string CleanPath(const qCTString<qChar>& text)
{
    std::string out;
    std::string part;
    auto flush = [&] {
        if (!part.empty() && part != "." && part != "..")
            out += (out.empty() ? "" : "/") + part;
        part.clear();
    };
    for (u32 i = 0; i < text.GetLength() && i < 120; ++i)
    {
        const char c = text[i];
        if (c == '/')
            flush();
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                 c == '-')
            part += c;
    }
    flush();
    return out;
}

// A relative link target that never leaves the root: at most as many ".." as the link is deep.
std::string CleanTarget(const qCTString<qChar>& text, const std::string& linkPath)
{
    u32 depth = 0;
    for (const char c : linkPath)
        depth += c == '/';
    std::string out;
    u32 at = 0;
    for (; at + 1 < text.GetLength() && (text[at] == '.' || text[at] == '/'); ++at)
    {
        if (text[at] == '.' && text[at + 1] == '.' && depth > 0)
        {
            out += "../";
            --depth;
            ++at;
        }
    }
    const std::string rest = CleanPath(qCTString<qChar>(text.GetData() + at, text.GetLength() - at));
    out += rest;
    return out.empty() ? std::string(".") : out;
}

void MakeParents(const std::string& root, const std::string& path)
{
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir((root + path.substr(0, slash)).c_str(), 0700);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    static qCFuzzFile s_Place("Root");
    const qCTString<qChar> root = s_Place.GetPath() + "\\"_qs;
    std::string posixRoot = ToPosixPath(root);
    if (posixRoot.empty())
        return 0;
    if (posixRoot.back() != '/')
        posixRoot += '/';
    DeleteFolderTree(root);
    if (!CreateFolder(root, false))
        return 0;

    qCFuzzInput input(data, size);
    for (u32 n = 0; n < kMaxEntries && !input.IsEmpty(); ++n)
    {
        const u8 kind = input.Byte() % 4;
        const std::string path = CleanPath(input.Text());
        if (path.empty())
            continue;
        MakeParents(posixRoot, path);
        const std::string full = posixRoot + path;
        if (kind == 0)
        {
            const qCTString<qChar> head = input.Text();
            std::string bytes(head.GetData(), head.GetLength());
            const u32 count = input.U32();
            const qCTString<qChar> body = input.Text();
            for (u32 i = 0; i < count && !body.IsEmpty() && bytes.size() < kMaxFileBytes; ++i)
                for (u32 c = 0; c < body.GetLength(); ++c)
                    bytes += body[c] == '#' ? std::to_string(i) : std::string(1, body[c]);
            (void)WriteBinaryFile(FromPosixPath(full.c_str()), bytes.data(), bytes.size());
        }
        else if (kind == 1)
            ::mkdir(full.c_str(), 0700);
        else if (kind == 2)
            (void)!::symlink(CleanTarget(input.Text(), path).c_str(), full.c_str());
        else
            ::mkfifo(full.c_str(), 0600);
    }

    qCFileList files;
    ListFolderRecursive(root, files, "*"_qs, true);
    // Each real folder once: no more names than the entries made could give without loops.
    Q_FUZZ_CHECK(files.GetCount() <= kMaxEntries * kMaxEntries);
    for (const qSFileListEntry& file : files)
    {
        qCTVector<u8> bytes;
        (void)ReadBinaryFile(file.m_Path, bytes);
        if (file.m_Name.EndsWith(".level.ot"_qs))
        {
            qCGameLevel level;
            (void)ReadLevelTextFile(&level, file.m_Path.CStr(), nullptr, nullptr);
        }
    }
    for (const char* name : {"EngineSettings.ini", "Archive.ini"})
    {
        qCIniFile ini;
        i32 value = 0;
        if (ini.Open(root + qCTStringRef<qChar>(name)))
            (void)ini.GetInt("Updates", "WatchUpdates", &value);
    }
    qCLocalStore store;
    store.RefuseWrites(true);
    store.Init("", "", posixRoot.c_str());
    Q_FUZZ_CHECK(store.GetLoadResult() != qCLocalStore::ELoad::Memory);
    return 0;
}
