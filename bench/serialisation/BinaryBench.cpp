// The object binary format against cereal's binary archive: saving and loading 100,000 small
// reflected objects, and the same plain structures through cereal, both into and out of memory.
// BinaryLoadRatio times the two loads in alternating pairs: the engine's median over cereal's.
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "meta/Serializable.h"
#include "serialisation/ObjectBinary.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>
#include <cereal/archives/binary.hpp>
#include <cereal/types/vector.hpp>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

// Builds one fixed data set twice, as a graph of reflected objects and as a vector of plain
// structures, and times how fast each is turned into bytes and back. Both copies take their values
// from Fill and are kept in function statics, so the first bench to ask for one pays for building
// it before its timed loop starts. The save benches write into a fresh buffer or stream on each
// iteration. The load benches make their bytes once up front, then read them into a new, empty
// target each time.
class qCBinaryBenchItem;
// Has to stand before qCBinaryBenchRoot, whose vector member may use the trait: specialising a
// template after its first implicit use is ill-formed. The item's own fields are numbers and a
// bool; a field pointing into the item itself would make this claim false.
template <>
struct qSIsRelocatable<qCBinaryBenchItem> : std::true_type
{
};

// One small object: an id, a position, flags and a switch.
class qCBinaryBenchItem : public qISerializable
{
    Q_META_CLASS(qCBinaryBenchItem, 0x7E5C0B01u)

public:
    i32 m_iId = 0;
    f32 m_fX = 0;
    f32 m_fY = 0;
    f32 m_fZ = 0;
    u32 m_uFlags = 0;
    bool m_bOn = false;

    // The && chain stops at the first field that fails and hands false to the caller. A field
    // added here also belongs in SPlainItem and Fill, or the two sides no longer carry the same
    // data.
    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && s.SerializeInt(m_iId, "Id") && s.SerializeFloat(m_fX, "X") &&
               s.SerializeFloat(m_fY, "Y") && s.SerializeFloat(m_fZ, "Z") && s.SerializeUInt(m_uFlags, "Flags") &&
               s.SerializeBool(m_bOn, "On");
    }
};

class qCBinaryBenchRoot : public qISerializable
{
    Q_META_CLASS(qCBinaryBenchRoot, 0x7E5C0B02u)

public:
    qCTVector<qCBinaryBenchItem> m_vItems;
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && SerializeVector(s, m_vItems); }
};

Q_META_CLASS_REGISTER(qCBinaryBenchItem, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCBinaryBenchRoot, qISerializable, MetaClassOption_None, nullptr)

namespace
{
constexpr u32 kObjectCount = 100000;

// The same fields as a plain structure for cereal.
struct SPlainItem
{
    i32 m_iId = 0;
    f32 m_fX = 0;
    f32 m_fY = 0;
    f32 m_fZ = 0;
    u32 m_uFlags = 0;
    bool m_bOn = false;

    // cereal calls this one template for both saving and loading, so the argument order is the
    // byte order. An item takes 5 * 4 + 1 = 21 bytes, as the binary archive writes no padding.
    template <class Archive>
    void serialize(Archive& archive)
    {
        archive(m_iId, m_fX, m_fY, m_fZ, m_uFlags, m_bOn);
    }
};

// Values depend on i alone, so both sides get identical data. For i = 3: x = 1.5, y = -0.75, z =
// 0.25, on = true, and flags wraps modulo 2^32 to 3668339987. The + 1 under z avoids a division by
// zero at i = 0.
void Fill(u32 i, i32& id, f32& x, f32& y, f32& z, u32& flags, bool& on)
{
    id = i32(i);
    x = f32(i) * 0.5f;
    y = f32(i) * -0.25f;
    z = 1.0f / f32(i + 1);
    flags = i * 2654435761u;
    on = (i & 1) != 0;
}

const qCBinaryBenchRoot& EngineGraph()
{
    // Built on the first call and never deleted, so the reference stays valid until the process
    // ends and no destructor runs at exit.
    static qCBinaryBenchRoot* s_pRoot = [] {
        EnsureMetaStarted();
        auto* root = new qCBinaryBenchRoot;
        // Sized once before the loop, so the item references taken below are not invalidated by
        // growth.
        root->m_vItems.Resize(kObjectCount);
        for (u32 i = 0; i < kObjectCount; ++i)
        {
            qCBinaryBenchItem& item = root->m_vItems[i];
            Fill(i, item.m_iId, item.m_fX, item.m_fY, item.m_fZ, item.m_uFlags, item.m_bOn);
        }
        return root;
    }();
    return *s_pRoot;
}

const std::vector<SPlainItem>& PlainItems()
{
    static const std::vector<SPlainItem> s_Items = [] {
        std::vector<SPlainItem> items(kObjectCount);
        for (u32 i = 0; i < kObjectCount; ++i)
            Fill(i, items[i].m_iId, items[i].m_fX, items[i].m_fY, items[i].m_fZ, items[i].m_uFlags, items[i].m_bOn);
        return items;
    }();
    return s_Items;
}

void BM_ObjectBinarySave(benchmark::State& state)
{
    // Serialize is not const because it takes the fields by reference. The cast is legal since the
    // root was created as a non-const object, but the graph is shared with the other engine
    // benches and must keep its values.
    auto& root = const_cast<qCBinaryBenchRoot&>(EngineGraph());
    u64 bytes = 0;
    for (auto _ : state)
    {
        qCTVector<u8> buffer;
        if (!SaveObjectToBinaryBuffer(&root, buffer))
            state.SkipWithError("the save failed");
        bytes = buffer.GetCount();
        benchmark::DoNotOptimize(buffer.GetData());
    }
    state.SetItemsProcessed(i64(state.iterations()) * kObjectCount);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ObjectBinarySave)->Unit(benchmark::kMillisecond);

void BM_CerealBinarySave(benchmark::State& state)
{
    const std::vector<SPlainItem>& items = PlainItems();
    u64 bytes = 0;
    for (auto _ : state)
    {
        std::ostringstream stream(std::ios::binary);
        {
            // The inner scope destroys the archive before the stream is read, which is how cereal
            // expects output to be completed.
            cereal::BinaryOutputArchive archive(stream);
            archive(items);
        }
        bytes = stream.str().size();
        benchmark::DoNotOptimize(stream);
    }
    state.SetItemsProcessed(i64(state.iterations()) * kObjectCount);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_CerealBinarySave)->Unit(benchmark::kMillisecond);

void BM_ObjectBinaryLoad(benchmark::State& state)
{
    auto& root = const_cast<qCBinaryBenchRoot&>(EngineGraph());
    qCTVector<u8> buffer;
    if (!SaveObjectToBinaryBuffer(&root, buffer))
    {
        state.SkipWithError("the save failed");
        return;
    }
    for (auto _ : state)
    {
        qCBinaryBenchRoot back;
        // The count check catches a load that reports success with the wrong number of items. The
        // root is destroyed at the end of each iteration, so freeing the items is part of this
        // row's time.
        if (!LoadObjectFromBinaryBuffer(&back, buffer) || back.m_vItems.GetCount() != kObjectCount)
            state.SkipWithError("the load failed");
        benchmark::DoNotOptimize(back.m_vItems.GetData());
    }
    state.SetItemsProcessed(i64(state.iterations()) * kObjectCount);
}
BENCHMARK(BM_ObjectBinaryLoad)->Unit(benchmark::kMillisecond);

void BM_CerealBinaryLoad(benchmark::State& state)
{
    std::ostringstream out(std::ios::binary);
    {
        cereal::BinaryOutputArchive archive(out);
        archive(PlainItems());
    }
    const std::string bytes = out.str();
    for (auto _ : state)
    {
        std::istringstream in(bytes, std::ios::binary);
        std::vector<SPlainItem> back;
        {
            cereal::BinaryInputArchive archive(in);
            archive(back);
        }
        if (back.size() != kObjectCount)
            state.SkipWithError("the load failed");
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(i64(state.iterations()) * kObjectCount);
}
BENCHMARK(BM_CerealBinaryLoad)->Unit(benchmark::kMillisecond);
void BinaryLoadRatio(benchmark::State& state)
{
    auto& root = const_cast<qCBinaryBenchRoot&>(EngineGraph());
    qCTVector<u8> buffer;
    std::ostringstream out(std::ios::binary);
    {
        cereal::BinaryOutputArchive archive(out);
        archive(PlainItems());
    }
    const std::string bytes = out.str();
    if (!SaveObjectToBinaryBuffer(&root, buffer))
    {
        state.SkipWithError("the save failed");
        return;
    }
    // Shared by both timed callables and never set back to true, so one bad load in any pair marks
    // the whole row as failed.
    bool whole = true;
    auto seconds = [](auto start) { return std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count(); };
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(
            31,
            [&] {
                const auto start = std::chrono::steady_clock::now();
                std::istringstream in(bytes, std::ios::binary);
                std::vector<SPlainItem> back;
                {
                    cereal::BinaryInputArchive archive(in);
                    archive(back);
                }
                whole = whole && back.size() == kObjectCount;
                benchmark::DoNotOptimize(back.data());
                // The elapsed time is computed before the locals are destroyed, so freeing the
                // loaded items is left out here and in the engine's callable, unlike in the
                // separate load rows.
                return seconds(start);
            },
            [&] {
                const auto start = std::chrono::steady_clock::now();
                qCBinaryBenchRoot back;
                // Once whole is false the && skips the load, so later engine times mean nothing;
                // the error set after the loop covers that.
                whole = whole && LoadObjectFromBinaryBuffer(&back, buffer) && back.m_vItems.GetCount() == kObjectCount;
                benchmark::DoNotOptimize(back.m_vItems.GetData());
                return seconds(start);
            });
    if (!whole)
        state.SkipWithError("a load failed");
    state.counters["ratio"] = medians.Ratio();
    // The first callable is cereal's and the second the engine's, so swapping them would swap
    // these counters. The medians are in seconds: 0.004 is shown as 4.
    state.counters["ms_cereal"] = medians.m_fFirst * 1e3;
    state.counters["ms_engine"] = medians.m_fSecond * 1e3;
}
// One iteration is enough because the repeats happen inside TimePairs; further iterations would
// only overwrite medians.
BENCHMARK(BinaryLoadRatio)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
