// Replays inputs through one fuzz target without libFuzzer: the target named first on the command
// line gets every file named after it, and every file of every folder named there (sorted, so runs
// are repeatable). A fault stops the program under the sanitizers; otherwise it prints how many
// inputs ran.
#include <fcntl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

// The targets write only scratch files in a private temporary folder, removed as the replay goes
// on, through the engine's atomic replace, which syncs each file and its folder to the disk: on a
// busy disk those waits were most of a large corpus's replay. The replay program's fsync, found
// before the C library's, checks the descriptor and returns at once.
extern "C" int fsync(int fd)
{
    return ::fcntl(fd, F_GETFD) == -1 ? -1 : 0;
}

// Every target's entry point, renamed after the target by the build.
#define Q_FUZZ_TARGET(name) extern "C" int qFuzzEntry_##name(const uint8_t* data, size_t size);
#include "FuzzTargets.inc"
#undef Q_FUZZ_TARGET

namespace
{
struct SFuzzTarget
{
    const char* m_pName;
    FuzzEntry m_pEntry;
};

#define Q_FUZZ_TARGET(name) {#name, &qFuzzEntry_##name},
const SFuzzTarget s_Targets[] = {
#include "FuzzTargets.inc"
};
#undef Q_FUZZ_TARGET

bool RunFile(FuzzEntry entry, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A block of exactly the input's size (never null, as with libFuzzer), so that reading past it
    // is caught.
    const std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    entry(data.get(), bytes.size());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s target file-or-folder...\ntargets:", argv[0]);
        for (const SFuzzTarget& target : s_Targets)
            std::fprintf(stderr, " %s", target.m_pName);
        std::fprintf(stderr, "\n");
        return 2;
    }
    FuzzEntry fuzz = nullptr;
    for (const SFuzzTarget& target : s_Targets)
        if (std::strcmp(target.m_pName, argv[1]) == 0)
            fuzz = target.m_pEntry;
    if (!fuzz)
    {
        std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
        return 2;
    }
    int runs = 0;
    bool ok = true;
    for (int i = 2; i < argc; ++i)
    {
        const std::filesystem::path arg(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(arg, error))
        {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
                runs += RunFile(fuzz, file) ? 1 : 0;
            if (files.empty())
            {
                std::fprintf(stderr, "no inputs in %s\n", argv[i]);
                ok = false;
            }
        }
        else if (RunFile(fuzz, arg))
            ++runs;
        else
            ok = false;
    }
    std::printf("%d input(s) replayed\n", runs);
    return ok ? 0 : 1;
}
