// Matrix and quaternion hot paths side by side with GLM doing the same work: 4x4 products, point
// transforms over a million points, slerp and the rotation matrix of a quaternion. GLM is
// column-major with column vectors; the engine is row-major with row vectors. The arithmetic per
// result is the same (each output row, or column, is four scaled input rows, or columns, summed).
#include "maths/Matrix.h"
#include "maths/Quaternion.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
// The benchmarks draw on three data sets, one each for matrices, points and quaternions, built
// once on first use and then shared. Each set holds the same inputs in engine and GLM form, so a
// pair of loops differs only in the library called. The timed loops overwrite the output arrays
// and leave the inputs alone, so the order in which benchmarks run does not change the work. The
// first group lets the benchmark library choose the iteration count and reports items per second.
// The ratio group hands both sides as lambdas to ReportRatio, which times them in pairs and
// publishes counters.
constexpr u32 kMatrices = 128;  // three arrays of them stay in the first-level cache
constexpr u32 kPoints = 1'000'000;
constexpr u32 kQuaternions = 1024;

// The kernel's LCG, so both sides see the same numbers.
struct qSBenchRandom
{
    u32 m_uState = 12345;
    f32 Next(f32 lo, f32 hi)
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From the seed
        // 12345 the first state is 2644521496.
        m_uState = m_uState * 214013u + 2531011u;
        // Only bits 16 to 30 are used, giving 32768 possible values; 0 maps to lo and 32767 to hi.
        // The first state yields 7584, so Next(-2, 2) starts at about -2 + 4 * 0.2315 = -1.07.
        return lo + (hi - lo) * f32((m_uState >> 16) & 0x7FFF) / 32767.0f;
    }
};

struct qSMatrixData
{
    std::vector<qCMatrix4> a, b, out;
    // A glm::mat4 is 64 bytes, so the three arrays take 3 * 128 * 64 = 24576 bytes.
    std::vector<glm::mat4> ga, gb, gout;
    qSMatrixData()
    {
        // The generator is local and starts from its fixed seed, so the data are the same on every
        // run and do not depend on which other set was built first.
        qSBenchRandom r;
        a.resize(kMatrices);
        b.resize(kMatrices);
        out.resize(kMatrices);
        ga.resize(kMatrices);
        gb.resize(kMatrices);
        gout.resize(kMatrices);
        for (u32 i = 0; i < kMatrices; ++i)
            for (u32 k = 0; k < 16; ++k)
            {
                // Row-major engine element (r, c) is GLM's column r, row c: the same transform.
                const f32 x = r.Next(-2.0f, 2.0f), y = r.Next(-2.0f, 2.0f);
                a[i].GetData()[k] = x;
                b[i].GetData()[k] = y;
                // k / 4 picks the engine's row and k % 4 its column: k = 6 is row 1, column 2,
                // stored in GLM's column 1 at row 2. Swapping the two indices would give GLM the
                // transposed matrix.
                ga[i][k / 4][k % 4] = x;
                gb[i][k / 4][k % 4] = y;
            }
    }
};

const qSMatrixData& Matrices()
{
    // Built on the first call. Callers fetch the reference before their timed loop, so
    // construction stays off the clock.
    static const qSMatrixData s_Data;
    return s_Data;
}

// One fixed transform applied to a million points. At 12 bytes per glm::vec3 one GLM array is 12
// MB, so these loops measure memory traffic as well as arithmetic.
struct qSPointData
{
    qCMatrix4 m;
    glm::mat4 gm;
    std::vector<qCVec3> in, out;
    std::vector<glm::vec3> gin, gout;
    qSPointData()
    {
        qSBenchRandom r;
        qCQuaternion q;
        q.SetFromEuler({0.3f, -1.1f, 2.0f});
        m.SetRotationScale(q, {1.5f, 2.0f, 0.5f});
        m.SetTranslation({3.0f, -4.0f, 5.0f});
        // The finished engine matrix is copied element by element rather than rebuilt with GLM
        // calls, so both sides hold identical floats. Engine row c becomes GLM column c.
        for (u32 c = 0; c < 4; ++c)
            for (u32 k = 0; k < 4; ++k)
                gm[c][k] = m.m_af[c][k];
        in.resize(kPoints);
        out.resize(kPoints);
        gin.resize(kPoints);
        gout.resize(kPoints);
        for (u32 i = 0; i < kPoints; ++i)
        {
            in[i] = qCVec3(r.Next(-100.0f, 100.0f), r.Next(-100.0f, 100.0f), r.Next(-100.0f, 100.0f));
            // Copied from the engine point, not drawn again: further draws would advance the
            // generator and give GLM different points.
            gin[i] = glm::vec3(in[i].m_fX, in[i].m_fY, in[i].m_fZ);
        }
    }
};

qSPointData& Points()
{
    static qSPointData s_Data;
    return s_Data;
}

// Index i ties together a pair of rotations, their blend factor and the result slots. The engine
// matrices in m are outputs here, unlike the m of the point data.
struct qSQuaternionData
{
    std::vector<qCQuaternion> a, b, out;
    std::vector<glm::quat> ga, gb, gout;
    std::vector<f32> t;
    std::vector<qCMatrix4> m;
    std::vector<glm::mat3> gm3;
    std::vector<glm::mat4> gm4;
    qSQuaternionData()
    {
        qSBenchRandom r;
        for (u32 i = 0; i < kQuaternions; ++i)
        {
            qCQuaternion qa, qb;
            qa.SetFromEuler({r.Next(-3.0f, 3.0f), r.Next(-1.5f, 1.5f), r.Next(-3.0f, 3.0f)});
            qb.SetFromEuler({r.Next(-3.0f, 3.0f), r.Next(-1.5f, 1.5f), r.Next(-3.0f, 3.0f)});
            a.push_back(qa);
            b.push_back(qb);
            // The glm::quat constructor takes w first. Passing x first would still compile but
            // describe another rotation.
            ga.push_back(glm::quat(qa.m_fW, qa.m_fX, qa.m_fY, qa.m_fZ));
            gb.push_back(glm::quat(qb.m_fW, qb.m_fX, qb.m_fY, qb.m_fZ));
            t.push_back(r.Next(0.0f, 1.0f));
        }
        // The outputs get their full size here so that the timed loops only assign to existing
        // elements and never allocate.
        out.resize(kQuaternions);
        gout.resize(kQuaternions);
        m.resize(kQuaternions);
        gm3.resize(kQuaternions);
        gm4.resize(kQuaternions);
    }
};

qSQuaternionData& Quaternions()
{
    static qSQuaternionData s_Data;
    return s_Data;
}

// --- 4x4 product ------------------------------------------------------------------------------------

void BM_Mat4Product_Engine(benchmark::State& state)
{
    qSMatrixData& d = const_cast<qSMatrixData&>(Matrices());
    for (auto _ : state)
    {
        for (u32 i = 0; i < kMatrices; ++i)
            d.out[i].SetProduct(d.a[i], d.b[i]);
        // DoNotOptimize lets the array's address escape and ClobberMemory acts as if all memory
        // were read. Together they force the stores of every pass; without them the compiler could
        // drop results that the next pass overwrites.
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
    }
    // One iteration is 128 products, so the reported rate is per product. The cast comes first to
    // keep the multiplication in 64 bits.
    state.SetItemsProcessed(i64(state.iterations()) * kMatrices);
}
BENCHMARK(BM_Mat4Product_Engine);

void BM_Mat4Product_Glm(benchmark::State& state)
{
    qSMatrixData& d = const_cast<qSMatrixData&>(Matrices());
    for (auto _ : state)
    {
        // Column vectors: b applied first is a * b, the same transform as SetProduct(a, b).
        for (u32 i = 0; i < kMatrices; ++i)
            d.gout[i] = d.ga[i] * d.gb[i];
        benchmark::DoNotOptimize(d.gout.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kMatrices);
}
BENCHMARK(BM_Mat4Product_Glm);

// The four-float form SetProduct keeps for processors without AVX.
void BM_Mat4Product_FourFloat(benchmark::State& state)
{
    qSMatrixData& d = const_cast<qSMatrixData&>(Matrices());
    for (auto _ : state)
    {
        // Operands stay in SetProduct's order, since this form works on the raw float arrays with
        // the same convention.
        for (u32 i = 0; i < kMatrices; ++i)
            qMatrixDetail::ProductSse(d.out[i].GetData(), d.a[i].GetData(), d.b[i].GetData());
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kMatrices);
}
BENCHMARK(BM_Mat4Product_FourFloat);

// The AVX forms compute a b: with the operands swapped they make the same transform as above.
template <void (qCMatrix4::*Form)(const qCMatrix4&, const qCMatrix4&)>
void BM_Mat4ProductAvx(benchmark::State& state)
{
    // Must come before any call to Form: AVX instructions fault on a processor that lacks them.
    // Returning ahead of the timed loop leaves the row marked as skipped with an error.
    if (!qCMatrix4::HasAvx())
    {
        state.SkipWithError("no AVX on this processor");
        return;
    }
    qSMatrixData& d = const_cast<qSMatrixData&>(Matrices());
    for (auto _ : state)
    {
        // Form is a template argument, so the target is known at compile time and no pointer has
        // to be loaded per product.
        for (u32 i = 0; i < kMatrices; ++i)
            (d.out[i].*Form)(d.b[i], d.a[i]);
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kMatrices);
}
// The explicit names replace the template text and keep both forms under the BM_Mat4Product
// prefix, so one filter selects the whole group.
BENCHMARK(BM_Mat4ProductAvx<&qCMatrix4::SetProductAvx>)->Name("BM_Mat4Product_Avx");
BENCHMARK(BM_Mat4ProductAvx<&qCMatrix4::SetProductAvxBroadcast>)->Name("BM_Mat4Product_AvxBroadcast");

// --- Point transform of a million points ------------------------------------------------------------

void BM_TransformPoints_Engine(benchmark::State& state)
{
    qSPointData& d = Points();
    for (auto _ : state)
    {
        d.m.TransformPoints(d.in.data(), d.out.data(), kPoints);
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kPoints);
}
BENCHMARK(BM_TransformPoints_Engine)->Unit(benchmark::kMicrosecond);

void BM_TransformPoints_Glm(benchmark::State& state)
{
    qSPointData& d = Points();
    for (auto _ : state)
    {
        // The stores to gout cannot alter a local copy, so the compiler may keep the matrix in
        // registers instead of reloading it for each point.
        const glm::mat4 m = d.gm;
        // The fourth component of 1 makes the translation count: the origin lands on (3, -4, 5).
        // Converting back to vec3 drops the fourth component without dividing by it.
        for (u32 i = 0; i < kPoints; ++i)
            d.gout[i] = glm::vec3(m * glm::vec4(d.gin[i], 1.0f));
        benchmark::DoNotOptimize(d.gout.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kPoints);
}
BENCHMARK(BM_TransformPoints_Glm)->Unit(benchmark::kMicrosecond);

// --- Slerp ------------------------------------------------------------------------------------------

void BM_Slerp_Engine(benchmark::State& state)
{
    qSQuaternionData& d = Quaternions();
    for (auto _ : state)
    {
        for (u32 i = 0; i < kQuaternions; ++i)
            qCQuaternion::Slerp(d.out[i], d.a[i], d.b[i], d.t[i]);
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kQuaternions);
}
BENCHMARK(BM_Slerp_Engine);

// GLM's slerp does not normalise its result; the engine's does.
void BM_Slerp_Glm(benchmark::State& state)
{
    qSQuaternionData& d = Quaternions();
    for (auto _ : state)
    {
        for (u32 i = 0; i < kQuaternions; ++i)
            d.gout[i] = glm::slerp(d.ga[i], d.gb[i], d.t[i]);
        benchmark::DoNotOptimize(d.gout.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kQuaternions);
}
BENCHMARK(BM_Slerp_Glm);

// Adds the normalisation that plain glm::slerp leaves out, so this is the row that matches the
// engine's work step for step.
void BM_SlerpNormalized_Glm(benchmark::State& state)
{
    qSQuaternionData& d = Quaternions();
    for (auto _ : state)
    {
        for (u32 i = 0; i < kQuaternions; ++i)
            d.gout[i] = glm::normalize(glm::slerp(d.ga[i], d.gb[i], d.t[i]));
        benchmark::DoNotOptimize(d.gout.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kQuaternions);
}
BENCHMARK(BM_SlerpNormalized_Glm);

// --- Matrix from quaternion -------------------------------------------------------------------------

void BM_MatrixFromQuaternion_Engine(benchmark::State& state)
{
    qSQuaternionData& d = Quaternions();
    for (auto _ : state)
    {
        for (u32 i = 0; i < kQuaternions; ++i)
            d.m[i].SetRotationFromQuaternion(d.a[i]);
        benchmark::DoNotOptimize(d.m.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kQuaternions);
}
BENCHMARK(BM_MatrixFromQuaternion_Engine);

// The engine writes the nine rotation elements into an existing matrix: mat3_cast is the same work,
// mat4_cast also writes the translation and fourth column.
void BM_MatrixFromQuaternion_GlmMat3(benchmark::State& state)
{
    qSQuaternionData& d = Quaternions();
    for (auto _ : state)
    {
        for (u32 i = 0; i < kQuaternions; ++i)
            d.gm3[i] = glm::mat3_cast(d.ga[i]);
        benchmark::DoNotOptimize(d.gm3.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kQuaternions);
}
BENCHMARK(BM_MatrixFromQuaternion_GlmMat3);

void BM_MatrixFromQuaternion_GlmMat4(benchmark::State& state)
{
    qSQuaternionData& d = Quaternions();
    for (auto _ : state)
    {
        for (u32 i = 0; i < kQuaternions; ++i)
            d.gm4[i] = glm::mat4_cast(d.ga[i]);
        benchmark::DoNotOptimize(d.gm4.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kQuaternions);
}
BENCHMARK(BM_MatrixFromQuaternion_GlmMat4);

// --- Ratio rows: each side's block timed in alternating pairs, medians compared ---------------------

constexpr u32 kPairs = 201;
// A block is 64 * 128 = 8192 matrix products, or 64 * 1024 = 65536 quaternion operations.
constexpr u32 kBlockRounds = 64; // about 0.1 ms a block: many pairs, each short next to a load swing

template <class TRound>
f64 TimeRounds(TRound round)
{
    // The clock is read once before and once after the whole block, so its own cost is spread over
    // all the rounds. The steady clock never steps backwards.
    const auto start = std::chrono::steady_clock::now();
    for (u32 r = 0; r < kBlockRounds; ++r)
    {
        round();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
}

// The engine's time over GLM's (goal: at most 1).
template <class TEngine, class TGlm>
void ReportRatio(benchmark::State& state, u32 items, TEngine engine, TGlm glm)
{
    // GLM is passed first and the engine second, the reverse of this function's parameters. The
    // counters below depend on that order: m_fFirst is GLM and m_fSecond the engine. Medians are
    // overwritten on each iteration, so only the last one is reported.
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(kPairs, [&] { return TimeRounds(glm); }, [&] { return TimeRounds(engine); });
    state.counters["ratio"] = medians.Ratio();
    // Seconds per block become nanoseconds per item. A median of 0.0001 s over 1024 items gives
    // 100000 / 65536, about 1.5 ns.
    state.counters["ns_glm"] = medians.m_fFirst * 1e9 / (f64(kBlockRounds) * items);
    state.counters["ns_engine"] = medians.m_fSecond * 1e9 / (f64(kBlockRounds) * items);
}

// Calls ProductSse directly, so the row measures the four-float form even on a processor where
// SetProduct would use AVX.
void Mat4ProductFourFloatRatio(benchmark::State& state)
{
    qSMatrixData& d = const_cast<qSMatrixData&>(Matrices());
    ReportRatio(
        state, kMatrices,
        [&] {
            for (u32 i = 0; i < kMatrices; ++i)
                qMatrixDetail::ProductSse(d.out[i].GetData(), d.a[i].GetData(), d.b[i].GetData());
            // Only the address escapes here; TimeRounds adds the ClobberMemory after each round.
            benchmark::DoNotOptimize(d.out.data());
        },
        [&] {
            for (u32 i = 0; i < kMatrices; ++i)
                d.gout[i] = d.ga[i] * d.gb[i];
            benchmark::DoNotOptimize(d.gout.data());
        });
}
// One iteration already holds all the timed pairs. Left to choose, the library could repeat the
// whole set to fill its minimum time.
BENCHMARK(Mat4ProductFourFloatRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

// The engine's rotation rows against GLM's mat3_cast or mat4_cast into out (a lambda: inlined as
// the direct call would be).
template <class TMatrix, class TCast>
void MatrixFromQuaternionRatio(benchmark::State& state, std::vector<TMatrix>& out, TCast cast)
{
    // The out argument belongs to this same data set, so both sides read the same quaternions and
    // write to arrays sized in its constructor.
    qSQuaternionData& d = Quaternions();
    ReportRatio(
        state, kQuaternions,
        [&] {
            for (u32 i = 0; i < kQuaternions; ++i)
                d.m[i].SetRotationFromQuaternion(d.a[i]);
            benchmark::DoNotOptimize(d.m.data());
        },
        [&] {
            for (u32 i = 0; i < kQuaternions; ++i)
                out[i] = cast(d.ga[i]);
            benchmark::DoNotOptimize(out.data());
        });
}

void MatrixFromQuaternionMat3Ratio(benchmark::State& state)
{
    MatrixFromQuaternionRatio(state, Quaternions().gm3, [](const glm::quat& q) { return glm::mat3_cast(q); });
}
BENCHMARK(MatrixFromQuaternionMat3Ratio)->Iterations(1)->Unit(benchmark::kMillisecond);

// GLM fills sixteen floats here against the engine's nine, so the mat3 row is the one that
// compares equal work.
void MatrixFromQuaternionMat4Ratio(benchmark::State& state)
{
    MatrixFromQuaternionRatio(state, Quaternions().gm4, [](const glm::quat& q) { return glm::mat4_cast(q); });
}
BENCHMARK(MatrixFromQuaternionMat4Ratio)->Iterations(1)->Unit(benchmark::kMillisecond);

// The engine's slerp (normalised result) against glm::slerp (not normalised).
void SlerpRatio(benchmark::State& state)
{
    // The engine's time includes its normalisation and GLM's has none, so a ratio of 1 means the
    // engine absorbs that extra step.
    qSQuaternionData& d = Quaternions();
    ReportRatio(
        state, kQuaternions,
        [&] {
            for (u32 i = 0; i < kQuaternions; ++i)
                qCQuaternion::Slerp(d.out[i], d.a[i], d.b[i], d.t[i]);
            benchmark::DoNotOptimize(d.out.data());
        },
        [&] {
            for (u32 i = 0; i < kQuaternions; ++i)
                d.gout[i] = glm::slerp(d.ga[i], d.gb[i], d.t[i]);
            benchmark::DoNotOptimize(d.gout.data());
        });
}
BENCHMARK(SlerpRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
