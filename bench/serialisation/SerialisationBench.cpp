// Object text loading side by side with RapidJSON: a generated text of 100k small reflected
// objects (a name, a weight, a vector of two floats and a vector of one tag), held in the object
// table and listed by the root, is loaded into new objects; RapidJSON parses the same content
// written as JSON into a DOM. Both report the bytes of their own input per second.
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

namespace
{
// The same content in both forms.
struct SBenchInput
{
    qCTString<qChar> m_sText;
    std::string m_sJson;

    SBenchInput()
    {
        EnsureMetaStarted();
        qCBenchList list;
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
        if (!SaveObjectToTextString(&list, m_sText))
            std::fprintf(stderr, "the benchmark text could not be saved\n");
        list.DeleteItems();
    }
};

const SBenchInput& Input()
{
    static const SBenchInput s_Input;
    return s_Input;
}

void BM_ObjectTextLoad(benchmark::State& state)
{
    const SBenchInput& input = Input();
    qCMemoryTextStream stream;
    stream.m_sText = input.m_sText;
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
    state.SetBytesProcessed(i64(state.iterations()) * input.m_sText.GetLength());
    state.counters["MB"] = double(input.m_sText.GetLength()) / 1e6;
}
BENCHMARK(BM_ObjectTextLoad)->Unit(benchmark::kMillisecond);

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
    state.SetBytesProcessed(i64(state.iterations()) * i64(input.m_sJson.size()));
    state.counters["MB"] = double(input.m_sJson.size()) / 1e6;
}
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);
} // namespace
