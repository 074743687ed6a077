// Kernel hot paths side by side with their usual peers: CRC-32 against zlib, qCTVector against
// std::vector, qCTString against std::string.
#include "kernel/hashing/Crc.h"
#include "kernel/text/String.h"
#include "kernel/containers/Vector.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace
{
// Each group of benchmarks runs one workload through the engine's type or function and through its
// peer. The inputs come from fixed seeds and are built once, on first use, outside the timed
// loops, so both sides work on identical data in every run. Results go through DoNotOptimize,
// which keeps the compiler from dropping the work.
const std::vector<u8>& MiBBuffer()
{
    static const std::vector<u8> s_Buffer = [] {
        std::vector<u8> v(1u << 20);
        u32 s = 1;
        for (auto& b : v)
        {
            // A linear congruential step that wraps modulo 2^32. The byte comes from bits 16 to 23
            // because the low bits of such a generator repeat after short periods; from seed 1 the
            // first state is 2,745,024 and the first byte 41.
            s = s * 214013u + 2531011u;
            b = u8(s >> 16);
        }
        return v;
    }();
    return s_Buffer;
}

void BM_Crc32(benchmark::State& state)
{
    const auto& buf = MiBBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32(buf.data(), u32(buf.size())));
    state.SetBytesProcessed(i64(state.iterations()) * i64(buf.size()));
}
BENCHMARK(BM_Crc32);

void BM_Crc32Static(benchmark::State& state)
{
    const auto& buf = MiBBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32Static(buf.data(), buf.size()));
    state.SetBytesProcessed(i64(state.iterations()) * i64(buf.size()));
}
BENCHMARK(BM_Crc32Static);

void BM_ZlibCrc32(benchmark::State& state)
{
    const auto& buf = MiBBuffer();
    // 0 is zlib's starting value for a new checksum.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, buf.data(), uInt(buf.size())));
    state.SetBytesProcessed(i64(state.iterations()) * i64(buf.size()));
}
BENCHMARK(BM_ZlibCrc32);

constexpr int kInts = 1'000'000;

void BM_QVectorPushSum(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Made anew in each iteration with no reserve, so growth and the final release are timed
        // too.
        qCTVector<int> v;
        for (int i = 0; i < kInts; ++i)
            v.Append(i);
        // The sum is 499,999,500,000, too large for 32 bits.
        long long sum = 0;
        for (int x : v)
            sum += x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(i64(state.iterations()) * kInts);
}
BENCHMARK(BM_QVectorPushSum);

void BM_StdVectorPushSum(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int> v;
        for (int i = 0; i < kInts; ++i)
            v.push_back(i);
        long long sum = 0;
        for (int x : v)
            sum += x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(i64(state.iterations()) * kInts);
}
BENCHMARK(BM_StdVectorPushSum);

constexpr u32 kStrings = 100'000;

// Short names of 3 to 12 characters, as engine names mostly are.
const std::vector<std::string>& Words()
{
    static const std::vector<std::string> s_Words = [] {
        std::vector<std::string> w;
        w.reserve(kStrings);
        u32 s = 7;
        for (u32 i = 0; i < kStrings; ++i)
        {
            s = s * 214013u + 2531011u;
            // The remainder 0 to 9 gives 3 to 12 letters: seed 7 leads to 4,029,102, whose upper
            // half is 61, so the first word has 4.
            const u32 n = 3 + (s >> 16) % 10;
            std::string t;
            for (u32 k = 0; k < n; ++k)
            {
                s = s * 214013u + 2531011u;
                // Letters run from a to t, so the searches for "ab" and 'q' can both hit, and the
                // '_' separator never occurs inside a word.
                t += char('a' + (s >> 16) % 20);
            }
            w.push_back(t);
        }
        return w;
    }();
    return s_Words;
}

// Per string: build it from two pieces and a separator, search it, compare it with the last.
void BM_QStringAppendFindCompare(benchmark::State& state)
{
    // Each side reads its pieces from its own string type.
    qCTVector<qCTString<qChar>> words;
    // Converted before the loop, so the copies are not timed.
    for (const auto& w : Words())
        words.Append(qCTString<qChar>(w.c_str(), u32(w.size())));
    const qCTStringRef<qChar> needle("ab", 2);
    for (auto _ : state)
    {
        u64 acc = 0;
        qCTString<qChar> last;
        for (u32 i = 0; i < kStrings; ++i)
        {
            qCTString<qChar> s;
            s.Append(words[i]);
            s.AppendChar('_');
            // The index wraps, so the last word is joined with the first. The results are 7 to 25
            // characters long.
            s.Append(words[(i + 1) % kStrings]);
            acc += u64(s.IndexOf(needle) + 1);
            acc += u64(s.IndexOf('q') + 1);
            acc += s == last;
            last.Swap(s);
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(i64(state.iterations()) * kStrings);
}
BENCHMARK(BM_QStringAppendFindCompare);

void BM_StdStringAppendFindCompare(benchmark::State& state)
{
    const auto& words = Words();
    for (auto _ : state)
    {
        u64 acc = 0;
        std::string last;
        for (u32 i = 0; i < kStrings; ++i)
        {
            std::string s;
            s.append(words[i]);
            s.push_back('_');
            s.append(words[(i + 1) % kStrings]);
            // npos becomes -1 as i64, so a miss adds 0 and a hit at index 4 adds 5. The explicit
            // length 2 saves measuring the literal, as the needle does on the other side.
            acc += u64(i64(s.find("ab", 0, 2)) + 1);
            acc += u64(i64(s.find('q')) + 1);
            acc += s == last;
            // Keeps this string for the next comparison without allocating a copy; last is empty
            // for the first one of each iteration.
            last.swap(s);
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(i64(state.iterations()) * kStrings);
}
BENCHMARK(BM_StdStringAppendFindCompare);
} // namespace
