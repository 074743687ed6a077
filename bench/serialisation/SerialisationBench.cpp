// Object text loading side by side with RapidJSON: a generated text of 100k small reflected
// objects (a name, a weight, a vector of two floats and a vector of one tag) is loaded into new
// objects, once with the objects owned in place by the root's vector (about 14 MB) and once held
// in the object table and listed by reference (about 19 MB: table lines, bodies named and
// references); RapidJSON parses the same content written as JSON into a DOM. Each reports the
// bytes of its own input per second.
#include "kernel/containers/Vector.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaTestSupport.h"
#include "meta/Serializable.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/SerializableText.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <string>

namespace
{
constexpr u32 kObjects = 100'000;
constexpr u32 kValues = 2;

class qCBenchItem : public qISerializable
{
    Q_META_CLASS(qCBenchItem, 0x7E5D0001u)

public:
    qCTString<qChar> m_sName;
    float m_fWeight = 0;
    qCTVector<float> m_vValues;
    qCTVector<qCTString<qChar>> m_vTags;

    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && s.SerializeString(m_sName, "Name") &&
               s.SerializeFloat(m_fWeight, "Weight") && SerializeVector(s, m_vValues) &&
               SerializeVector(s, m_vTags);
    }
};

class qCBenchItem;
} // namespace

// An item holds no pointer into itself: a vector of items moves them as bytes.
template <>
struct qSIsRelocatable<qCBenchItem> : std::true_type
{
};

namespace
{
// The items owned in place.
class qCBenchOwner : public qISerializable
{
    Q_META_CLASS(qCBenchOwner, 0x7E5D0003u)

public:
    qCTVector<qCBenchItem> m_vItems;

    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && SerializeVector(s, m_vItems);
    }
};

// The items held in the object table.
class qCBenchList : public qISerializable
{
    Q_META_CLASS(qCBenchList, 0x7E5D0002u)

public:
    qCTVector<qCBenchItem*> m_vItems; // not owned

    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && SerializeVector(s, m_vItems);
    }
    void DeleteItems()
    {
        for (qCBenchItem* item : m_vItems)
            delete item;
        m_vItems.Clear();
    }
};
} // namespace

Q_META_CLASS_REGISTER(qCBenchItem, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCBenchList, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCBenchOwner, qISerializable, MetaClassOption_None, nullptr)

namespace
{
// The same content in both forms.
struct SBenchInput
{
    qCTString<qChar> m_sInPlace;
    qCTString<qChar> m_sTable;
    std::string m_sJson;

    SBenchInput()
    {
        EnsureMetaStarted();
        qCBenchList list;
        qCBenchOwner owner;
        u32 state = 12345;
        auto next = [&state] {
            state = state * 214013u + 2531011u;
            return (state >> 16) & 0x7FFF;
        };
        m_sJson = "{\"items\":[";
        char buffer[64];
        for (u32 i = 0; i < kObjects; ++i)
        {
            auto* item = new qCBenchItem;
            std::snprintf(buffer, sizeof(buffer), "item %u", i);
            item->m_sName = buffer;
            item->m_fWeight = float(next() % 100) / 8.0f;
            for (u32 k = 0; k < kValues; ++k)
                item->m_vValues.Append(float(next() % 4000) / 4.0f);
            item->m_vTags.Append(qCTString<qChar>(i % 2 ? "static" : "dynamic"));
            list.m_vItems.Append(item);

            // Floats as "%.9g" writes them, as the text does.
            m_sJson += i ? ",{" : "{";
            std::snprintf(buffer, sizeof(buffer), "\"Name\":\"item %u\",\"Weight\":%.9g,\"Values\":[", i,
                          double(item->m_fWeight));
            m_sJson += buffer;
            for (u32 k = 0; k < kValues; ++k)
            {
                std::snprintf(buffer, sizeof(buffer), k ? ",%.9g" : "%.9g", double(item->m_vValues[k]));
                m_sJson += buffer;
            }
            m_sJson += "],\"Tags\":[\"";
            m_sJson += item->m_vTags[0].CStr();
            m_sJson += "\"]}";
        }
        m_sJson += "]}";
        for (qCBenchItem* item : list.m_vItems)
            owner.m_vItems.Append(*item);
        if (!SaveObjectToTextString(&list, m_sTable) || !SaveObjectToTextString(&owner, m_sInPlace))
            std::fprintf(stderr, "the benchmark texts could not be saved\n");
        list.DeleteItems();
    }
};

const SBenchInput& Input()
{
    static const SBenchInput s_Input;
    return s_Input;
}

void SetBytes(benchmark::State& state, u64 bytes)
{
    state.SetBytesProcessed(i64(state.iterations()) * i64(bytes));
    state.counters["MB"] = double(bytes) / 1e6;
}

void BM_ObjectTextLoad_InPlace(benchmark::State& state)
{
    const SBenchInput& input = Input();
    qCMemoryTextStream stream;
    stream.m_sText = input.m_sInPlace;
    for (auto _ : state)
    {
        stream.m_iReadPos = 0;
        qCBenchOwner owner;
        if (!LoadObjectFromTextStream(&owner, stream) || owner.m_vItems.GetCount() != kObjects)
        {
            state.SkipWithError("the object text did not load");
            break;
        }
        benchmark::DoNotOptimize(owner.m_vItems.GetData());
        state.PauseTiming();
        owner.m_vItems.Clear();
        state.ResumeTiming();
    }
    SetBytes(state, input.m_sInPlace.GetLength());
}
BENCHMARK(BM_ObjectTextLoad_InPlace)->Unit(benchmark::kMillisecond);

void BM_ObjectTextLoad_Table(benchmark::State& state)
{
    const SBenchInput& input = Input();
    qCMemoryTextStream stream;
    stream.m_sText = input.m_sTable;
    for (auto _ : state)
    {
        stream.m_iReadPos = 0;
        qCBenchList list;
        if (!LoadObjectFromTextStream(&list, stream) || list.m_vItems.GetCount() != kObjects)
        {
            state.SkipWithError("the object text did not load");
            break;
        }
        benchmark::DoNotOptimize(list.m_vItems.GetData());
        state.PauseTiming();
        list.DeleteItems();
        state.ResumeTiming();
    }
    SetBytes(state, input.m_sTable.GetLength());
}
BENCHMARK(BM_ObjectTextLoad_Table)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDom(benchmark::State& state)
{
    const SBenchInput& input = Input();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse(input.m_sJson.c_str(), input.m_sJson.size());
        if (document.HasParseError() || document["items"].Size() != kObjects)
        {
            state.SkipWithError("the JSON did not parse");
            break;
        }
        benchmark::DoNotOptimize(&document);
    }
    SetBytes(state, input.m_sJson.size());
}
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);
} // namespace
