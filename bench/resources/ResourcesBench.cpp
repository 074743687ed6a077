// The resource database's folder-mode build against the plain standard-library way, side by side:
// a generated tree of 50 000 files (10 archives x 50 folders x 100 files) is listed and indexed,
// then every file is looked up once by its archive and its relative path in another case.
// - Database: OpenResourceDatabase in folder mode (archives scanned while building), then
//   FindEntryForReference per file.
// - Peer: std::filesystem::recursive_directory_iterator filling a std::unordered_map keyed by the
//   lower-cased path below the root, then the same lookups (lower-cased, then found).
#include "resources/ResourceDatabase.h"

#include "kernel/files/File.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <stdlib.h>

namespace
{
constexpr int kArchives = 10;
constexpr int kFolders = 50;
constexpr int kFiles = 100;

struct qSTree
{
    std::string m_sRoot; // POSIX, with its trailing slash
    // Archive name and relative path as a caller holds them ("/" separators, other case).
    std::vector<std::pair<std::string, std::string>> m_vLookups;

    qSTree()
    {
        char pattern[] = "/tmp/qResourcesBenchXXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        m_sRoot = std::string(pattern) + "/Root/";
        for (int a = 0; a < kArchives; ++a)
        {
            const std::string archive = "Archive" + std::to_string(a);
            std::filesystem::create_directories(m_sRoot + archive);
            std::ofstream(m_sRoot + archive + "/Archive.ini") << "[Updates]\nLoadOnDemand=0\n";
            for (int f = 0; f < kFolders; ++f)
            {
                const std::string folder = "Folder" + std::to_string(f);
                std::filesystem::create_directories(m_sRoot + archive + "/" + folder);
                for (int i = 0; i < kFiles; ++i)
                {
                    const std::string file = "Texture_" + std::to_string(i) + ".png";
                    std::ofstream(m_sRoot + archive + "/" + folder + "/" + file);
                    m_vLookups.emplace_back("archive" + std::to_string(a), "folder" + std::to_string(f) + "/TEXTURE_" +
                                                                              std::to_string(i) + ".PNG");
                }
            }
        }
    }
    ~qSTree()
    {
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(m_sRoot).parent_path().parent_path(), error);
    }
};

const qSTree& Tree()
{
    static const qSTree s_Tree;
    return s_Tree;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void BM_DatabaseFolderBuildAndLookups(benchmark::State& state)
{
    const qSTree& tree = Tree();
    const qCTString<> root = FromPosixPath(tree.m_sRoot.c_str());
    u64 found = 0;
    for (auto _ : state)
    {
        SetResourceRoots(root);
        GetResourceDatabase().m_bUseCache = false;
        GetResourceDatabase().m_bLoadNotCooked = true;
        if (!BuildDatabaseFromFolders())
            state.SkipWithError("no archive");
        for (const auto& [archive, path] : tree.m_vLookups)
            found += FindEntryForReference(qCTStringRef<>(archive.data(), u32(archive.size())),
                                           qCTStringRef<>(path.data(), u32(path.size()))) != nullptr;
        CloseResourceDatabase();
    }
    if (found != tree.m_vLookups.size() * state.iterations())
        state.SkipWithError("a file was not found");
    state.SetItemsProcessed(i64(state.iterations()) * i64(tree.m_vLookups.size()));
}

void BM_PeerDirectoryIteratorAndMap(benchmark::State& state)
{
    const qSTree& tree = Tree();
    u64 found = 0;
    for (auto _ : state)
    {
        std::unordered_map<std::string, std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.m_sRoot))
        {
            if (!entry.is_regular_file())
                continue;
            std::string key = Lower(entry.path().string().substr(tree.m_sRoot.size()));
            files.emplace(std::move(key), entry.path());
        }
        for (const auto& [archive, path] : tree.m_vLookups)
            found += files.find(Lower(archive + "/" + path)) != files.end();
    }
    if (found != tree.m_vLookups.size() * state.iterations())
        state.SkipWithError("a file was not found");
    state.SetItemsProcessed(i64(state.iterations()) * i64(tree.m_vLookups.size()));
}

BENCHMARK(BM_DatabaseFolderBuildAndLookups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDirectoryIteratorAndMap)->Unit(benchmark::kMillisecond);
} // namespace
