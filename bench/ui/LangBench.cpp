// Localised texts against glibc's gettext on the same 10,000 sentences (ids as message ids, the
// French texts as translations): loading the text's family (ids, French, raw) against opening a
// msgfmt catalog and its first lookup, and 1,000,000 sentence lookups (by index, as sentences hold
// them) against 1,000,000 gettext lookups by message id.
// BM_LangLoadRatio and BM_LangLookupRatio time one load (one block of lookups) of each side in turn,
// the same work as the rows above, and report the median of ours over the median of gettext's
// (counter "ratio", goal within 2; "ours" and "gettext" are the medians, in the row's unit): a
// slow stretch of the machine falls on both sides alike. BM_LangLoadRatio also times, in each pair,
// the opening, reading and closing of the family's three files alone ("part", "part_ratio").
#include "LangFile.h"
#include "kernel/files/File.h"
#include "kernel/text/Language.h"
#include "ui/LocalText.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

#include <libintl.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr u32 kSentences = 10000;
constexpr u32 kLookups = 1000000;

struct SCorpus
{
    // Each run writes its own folder (others may run at the same time) and removes it at exit.
    ~SCorpus()
    {
        std::error_code error;
        std::filesystem::remove_all(m_sFolder, error);
    }

    std::string m_sFolder;
    qCTString<> m_sTextPath;
    std::string m_sCatalogFolder;
    std::vector<std::string> m_vIds;
    bool m_bCatalog = false;
};

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The family and the catalog, made once in a temporary folder.
const SCorpus& Corpus()
{
    // Made in place: the folder goes with the one corpus, at exit.
    static SCorpus s_Corpus;
    [[maybe_unused]] static const bool s_bMade = [](SCorpus& corpus) {
        corpus.m_sFolder =
            (std::filesystem::temp_directory_path() / ("qLangBench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(corpus.m_sFolder + "/C.utf8/LC_MESSAGES");
        std::vector<std::string> english, french;
        std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        for (u32 i = 0; i < kSentences; ++i)
        {
            char id[32], en[64], fr[64];
            std::snprintf(id, sizeof(id), "SENTENCE_%05u", i);
            std::snprintf(en, sizeof(en), "Sentence number %u", i);
            std::snprintf(fr, sizeof(fr), "Phrase num\xC3\xA9ro %u", i);
            corpus.m_vIds.push_back(id);
            english.push_back(en);
            french.push_back(fr);
            po += std::string("msgid \"") + id + "\"\nmsgstr \"" + fr + "\"\n\n";
        }
        const std::string text = corpus.m_sFolder + "/Bench~BEN.csv";
        WriteFile(text, LangFamilyFile(corpus.m_vIds));
        WriteFile(text + ".LangRAW", LangFamilyFile(english));
        WriteFile(text + ".LangFR", LangFamilyFile(french));
        corpus.m_sTextPath = FromPosixPath(text.c_str());
        WriteFile(corpus.m_sFolder + "/bench.po", po);
        const std::string command = "msgfmt -o " + corpus.m_sFolder + "/C.utf8/LC_MESSAGES/bench.mo " +
                                    corpus.m_sFolder + "/bench.po";
        corpus.m_bCatalog = std::system(command.c_str()) == 0;
        corpus.m_sCatalogFolder = corpus.m_sFolder;
        std::setlocale(LC_ALL, "C.utf8");
        // The texts follow "SYS", in French.
        if (!FindLanguageSlot("SYS"_qs))
            AddLanguageSlot("SYS"_qs, qLanguageFR);
        SetSlotLanguage("SYS"_qs, qLanguageFR);
        return true;
    }(s_Corpus);
    return s_Corpus;
}

void BM_LangLoad(benchmark::State& state)
{
    const SCorpus& corpus = Corpus();
    for (auto _ : state)
    {
        qCLocalText text;
        if (!text.LoadFile(corpus.m_sTextPath) || text.GetSentenceCount() != kSentences)
        {
            state.SkipWithError("the family does not load");
            return;
        }
        benchmark::DoNotOptimize(text.GetSentence(kSentences - 1).GetLength());
    }
    state.SetItemsProcessed(state.iterations() * kSentences);
}
BENCHMARK(BM_LangLoad)->Iterations(200)->Unit(benchmark::kMicrosecond);

// A catalog is opened once per domain: every iteration binds a new domain to the same file.
void BM_GettextLoad(benchmark::State& state)
{
    const SCorpus& corpus = Corpus();
    if (!corpus.m_bCatalog)
    {
        state.SkipWithError("msgfmt (package gettext) made no catalog");
        return;
    }
    static u32 s_uDomain = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string domain = "bench" + std::to_string(++s_uDomain);
        std::filesystem::create_directories(corpus.m_sCatalogFolder + "/C.utf8/LC_MESSAGES");
        std::filesystem::copy_file(corpus.m_sCatalogFolder + "/C.utf8/LC_MESSAGES/bench.mo",
                                   corpus.m_sCatalogFolder + "/C.utf8/LC_MESSAGES/" + domain + ".mo",
                                   std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        bindtextdomain(domain.c_str(), corpus.m_sCatalogFolder.c_str());
        bind_textdomain_codeset(domain.c_str(), "UTF-8");
        const char* found = dgettext(domain.c_str(), corpus.m_vIds.back().c_str());
        if (found == corpus.m_vIds.back().c_str())
        {
            state.SkipWithError("the catalog gives no translation");
            return;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kSentences);
}
BENCHMARK(BM_GettextLoad)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_LangLookups(benchmark::State& state)
{
    const SCorpus& corpus = Corpus();
    qCLocalText text;
    if (!text.LoadFile(corpus.m_sTextPath))
    {
        state.SkipWithError("the family does not load");
        return;
    }
    for (auto _ : state)
    {
        u64 length = 0;
        for (u32 i = 0; i < kLookups; ++i)
            length += text.GetSentence((i * 7919u) % kSentences).GetLength();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_LangLookups)->Unit(benchmark::kMillisecond);

void BM_GettextLookups(benchmark::State& state)
{
    const SCorpus& corpus = Corpus();
    if (!corpus.m_bCatalog)
    {
        state.SkipWithError("msgfmt (package gettext) made no catalog");
        return;
    }
    bindtextdomain("bench", corpus.m_sCatalogFolder.c_str());
    bind_textdomain_codeset("bench", "UTF-8");
    for (auto _ : state)
    {
        u64 length = 0;
        for (u32 i = 0; i < kLookups; ++i)
            length += std::strlen(dgettext("bench", corpus.m_vIds[(i * 7919u) % kSentences].c_str()));
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_GettextLookups)->Unit(benchmark::kMillisecond);

// Seconds one call of work takes; false from the work is kept in failed.
template <class Work> f64 TimeOne(Work& work, bool& failed)
{
    const auto start = std::chrono::steady_clock::now();
    const bool done = work();
    const f64 seconds = std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
    failed = failed || !done;
    return seconds;
}

// One pair an iteration, prepare() untimed before it; the peer goes first on every other pair so
// neither side always runs in the caches the other left. A side returning false has set the
// row's error and ends it. A part of ours (when given) is timed right after ours in each pair and
// reported against the peer too ("part", "part_ratio").
template <class Prepare, class Ours, class Peer, class Part = std::nullptr_t>
void RunPairs(benchmark::State& state, Prepare prepare, Ours ours, Peer peer, f64 unit, Part part = nullptr)
{
    std::vector<f64> oursTimes, peerTimes, partTimes;
    bool failed = false;
    for (auto _ : state)
    {
        prepare();
        const bool peerFirst = oursTimes.size() % 2 == 1;
        const f64 peerEarly = peerFirst ? TimeOne(peer, failed) : 0.0;
        const f64 oursTime = TimeOne(ours, failed);
        if constexpr (!std::is_same_v<Part, std::nullptr_t>)
            partTimes.push_back(TimeOne(part, failed));
        const f64 peerTime = peerFirst ? peerEarly : TimeOne(peer, failed);
        if (failed)
            return;
        oursTimes.push_back(oursTime);
        peerTimes.push_back(peerTime);
    }
    const f64 oursMedian = BenchMedian(oursTimes), peerMedian = BenchMedian(peerTimes);
    state.counters["ratio"] = peerMedian > 0.0 ? oursMedian / peerMedian : 0.0;
    state.counters["ours"] = oursMedian * unit;
    state.counters["gettext"] = peerMedian * unit;
    if constexpr (!std::is_same_v<Part, std::nullptr_t>)
    {
        const f64 partMedian = BenchMedian(partTimes);
        state.counters["part"] = partMedian * unit;
        state.counters["part_ratio"] = peerMedian > 0.0 ? partMedian / peerMedian : 0.0;
    }
}

// The part: what any load of the family does before it looks at a byte (open the three files, take
// their sizes, read them whole into one block as the load does, close them), which tells how much
// of the ratio is this machine's file reading.
void BM_LangLoadRatio(benchmark::State& state)
{
    const SCorpus& corpus = Corpus();
    if (!corpus.m_bCatalog)
    {
        state.SkipWithError("msgfmt (package gettext) made no catalog");
        return;
    }
    const std::string text = corpus.m_sFolder + "/Bench~BEN.csv";
    const std::string paths[3] = {text, text + ".LangFR", text + ".LangRAW"};
    const auto load = [&] {
        qCLocalText family;
        if (!family.LoadFile(corpus.m_sTextPath) || family.GetSentenceCount() != kSentences)
        {
            state.SkipWithError("the family does not load");
            return false;
        }
        benchmark::DoNotOptimize(family.GetSentence(kSentences - 1).GetLength());
        return true;
    };
    const auto files = [&] {
        int fds[3];
        u64 sizes[3];
        u64 total = 0;
        for (u32 i = 0; i < 3; ++i)
        {
            struct stat info;
            fds[i] = open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fds[i] < 0 || fstat(fds[i], &info) != 0)
            {
                for (u32 j = 0; j <= i; ++j)
                    if (fds[j] >= 0)
                        close(fds[j]);
                state.SkipWithError("a family file does not open");
                return false;
            }
            sizes[i] = u64(info.st_size);
            total += sizes[i] + 4;
        }
        qCTVector<u8> block;
        block.Reserve(u32(total));
        block.SetCountGrow(u32(total));
        u8* at = block.GetData();
        bool read = true;
        for (u32 i = 0; i < 3; ++i)
        {
            read = read && ::read(fds[i], at, sizes[i]) == ssize_t(sizes[i]);
            close(fds[i]);
            at += sizes[i] + 4;
        }
        if (!read)
            state.SkipWithError("a family file reads short");
        benchmark::DoNotOptimize(block.GetData());
        return read;
    };
    const std::string messages = corpus.m_sCatalogFolder + "/C.utf8/LC_MESSAGES/";
    // Domain names are never used twice in a run: gettext keeps every catalog it opened.
    static u32 s_uPair = 0;
    std::string domain;
    // A new domain each pair, as in BM_GettextLoad; the last pair's copy goes (its catalog stays
    // mapped) so the folder keeps one.
    const auto prepare = [&] {
        if (!domain.empty())
            std::filesystem::remove(messages + domain + ".mo");
        domain = "ratio" + std::to_string(++s_uPair);
        std::filesystem::copy_file(messages + "bench.mo", messages + domain + ".mo",
                                   std::filesystem::copy_options::overwrite_existing);
    };
    const auto peer = [&] {
        bindtextdomain(domain.c_str(), corpus.m_sCatalogFolder.c_str());
        bind_textdomain_codeset(domain.c_str(), "UTF-8");
        const char* found = dgettext(domain.c_str(), corpus.m_vIds.back().c_str());
        if (found == corpus.m_vIds.back().c_str())
        {
            state.SkipWithError("the catalog gives no translation");
            return false;
        }
        benchmark::DoNotOptimize(found);
        return true;
    };
    RunPairs(state, prepare, load, peer, 1e6, files);
    if (!domain.empty())
        std::filesystem::remove(messages + domain + ".mo");
    state.SetItemsProcessed(state.iterations() * kSentences);
}
BENCHMARK(BM_LangLoadRatio)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_LangLookupRatio(benchmark::State& state)
{
    const SCorpus& corpus = Corpus();
    if (!corpus.m_bCatalog)
    {
        state.SkipWithError("msgfmt (package gettext) made no catalog");
        return;
    }
    qCLocalText text;
    if (!text.LoadFile(corpus.m_sTextPath))
    {
        state.SkipWithError("the family does not load");
        return;
    }
    bindtextdomain("bench", corpus.m_sCatalogFolder.c_str());
    bind_textdomain_codeset("bench", "UTF-8");
    const auto ours = [&] {
        u64 length = 0;
        for (u32 i = 0; i < kLookups; ++i)
            length += text.GetSentence((i * 7919u) % kSentences).GetLength();
        benchmark::DoNotOptimize(length);
        return true;
    };
    const auto peer = [&] {
        u64 length = 0;
        for (u32 i = 0; i < kLookups; ++i)
            length += std::strlen(dgettext("bench", corpus.m_vIds[(i * 7919u) % kSentences].c_str()));
        benchmark::DoNotOptimize(length);
        return true;
    };
    RunPairs(state, [] {}, ours, peer, 1e3);
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_LangLookupRatio)->Iterations(20)->Unit(benchmark::kMillisecond);
} // namespace
