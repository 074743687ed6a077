// Entity values against the same values in std::variant (libstdc++):
// - Publish: a Float or a Vec3 built on the stack and handed to 8 listeners ((object, function)
//   pairs called with the value), as components publish each frame.
// - Copy: a String value (text and empty localised sentence) copy-constructed, and assigned
//   alternately from two different texts.
// The peer's String alternative holds the same fields: the text, the sentence's text folder and
// file, its id and its index. CopyText copies the engine's string alone against std::string: the
// floor of a String copy.
#include "entity/EntityValue.h"

#include <benchmark/benchmark.h>

#include <string>
#include <variant>

namespace
{
// Times the engine's tagged entity value against a std::variant peer in publishing, copying and
// assigning. For publishing, a value is built once per iteration and passed by reference to a row
// of listeners, which add a number from it to one shared sum. For copying and assigning, the
// sources are prepared before the loop, so only the copy or the compare-and-assign is measured.
// The two sides use the same payloads, listener count and texts; a change to one side has to be
// made to the other for the comparison to hold.
constexpr int kListeners = 8;

struct qSPeerVec3
{
    float x, y, z;
};
struct qSPeerColor
{
    float r, g, b, a;
};
struct qSPeerVec2
{
    float x, y;
};
struct qSPeerInt
{
    int value;
    const void* enumeration;
};
// Four strings and an index make this the largest alternative, so it sets the size of the whole
// variant: even a float is published in an object with room for all of it.
struct qSPeerString
{
    std::string text;
    std::string folder, file, id;
    int index = -1;
};
struct qSPeerTexture
{
    std::string folder, file;
    void* resolved = nullptr;
    void* held = nullptr;
};
struct qSPeerPointer
{
    void* object;
    const void* metaClass;
};
using qTPeerValue = std::variant<float, qSPeerInt, bool, qSPeerVec3, qSPeerColor, qSPeerString, qSPeerTexture,
                                 qSPeerVec2, qSPeerPointer>;

// Gives the listeners a visible effect; without a result that is read afterwards, their work could
// be optimised away.
struct qSSink
{
    float m_fSum = 0.0f;
};

// Handles the two published types only: whatever is not a Float is read as a Vec3, so publishing
// another type needs a branch here and in OnPeerValue.
void OnValue(qSSink* sink, const qCEntityValueUnionArg& arg)
{
    const qCEntityValueUnion& value = arg.GetValue();
    if (value.GetType() == qCEntityValueUnion::Type_Float)
        sink->m_fSum += value.GetFloat();
    else
        sink->m_fSum += value.GetVec3().m_fX;
}

using qTPeerListener = void (*)(void*, const qTPeerValue&);
struct qSPeerPair
{
    void* object;
    qTPeerListener function;
};

void OnPeerValue(void* object, const qTPeerValue& value)
{
    auto* sink = static_cast<qSSink*>(object);
    // get_if yields null for another alternative, which selects the Vec3 branch; std::get there
    // throws if the value holds neither type.
    if (const float* f = std::get_if<float>(&value))
        sink->m_fSum += *f;
    else
        sink->m_fSum += std::get<qSPeerVec3>(value).x;
}

// Both listener lists store the address of m_oSink inside this object, so it must stay where it
// was constructed. The benchmarks keep it as a local for their whole run.
struct qSListeners
{
    qSSink m_oSink;
    qCEntityValueListeners m_vListeners;
    qSPeerPair m_aPeers[kListeners];

    qSListeners()
    {
        for (int i = 0; i < kListeners; ++i)
        {
            m_vListeners.Append(qCEntityValueListener::FromFunction<&OnValue>(&m_oSink));
            m_aPeers[i] = {&m_oSink, &OnPeerValue};
        }
    }
};

// Kept out of line so the compiler cannot merge building the variant and the listener calls into
// the caller's loop. The payload's type picks the alternative, and the variant is built once for
// all eight calls.
template <class TValue>
[[gnu::noinline]] void PublishPeer(const qSPeerPair* pairs, const TValue& payload)
{
    const qTPeerValue value(payload);
    for (int i = 0; i < kListeners; ++i)
        pairs[i].function(pairs[i].object, value);
}

void BM_PublishFloat_Union(benchmark::State& state)
{
    qSListeners listeners;
    float f = 0.5f;
    for (auto _ : state)
    {
        qCEntityValueUnionArg arg;
        arg.GetValue().SetFloat(f);
        PublishEntityValue(listeners.m_vListeners, arg);
        // Changing the payload every time keeps the compiler from treating the published value as
        // a constant.
        f += 1.0f;
    }
    // Reading the sum once after the loop is enough to keep all the additions, and adds no cost
    // per iteration.
    benchmark::DoNotOptimize(listeners.m_oSink.m_fSum);
}
BENCHMARK(BM_PublishFloat_Union);

void BM_PublishFloat_Variant(benchmark::State& state)
{
    qSListeners listeners;
    float f = 0.5f;
    for (auto _ : state)
    {
        PublishPeer(listeners.m_aPeers, f);
        f += 1.0f;
    }
    benchmark::DoNotOptimize(listeners.m_oSink.m_fSum);
}
BENCHMARK(BM_PublishFloat_Variant);

void BM_PublishVec3_Union(benchmark::State& state)
{
    qSListeners listeners;
    float f = 0.5f;
    for (auto _ : state)
    {
        qCEntityValueUnionArg arg;
        arg.GetValue().SetVec3(f, 2.0f, 3.0f);
        PublishEntityValue(listeners.m_vListeners, arg);
        f += 1.0f;
    }
    benchmark::DoNotOptimize(listeners.m_oSink.m_fSum);
}
BENCHMARK(BM_PublishVec3_Union);

void BM_PublishVec3_Variant(benchmark::State& state)
{
    qSListeners listeners;
    float f = 0.5f;
    for (auto _ : state)
    {
        PublishPeer(listeners.m_aPeers, qSPeerVec3{f, 2.0f, 3.0f});
        f += 1.0f;
    }
    benchmark::DoNotOptimize(listeners.m_oSink.m_fSum);
}
BENCHMARK(BM_PublishVec3_Variant);

// At 25 characters the texts exceed the 15 that libstdc++ stores inside a std::string, so a copy
// has to allocate. They have equal length and differ first in their nineteenth character, so
// comparing lengths cannot tell them apart.
const char kTextA[] = "Treasures found: 12 of 40";
const char kTextB[] = "Treasures found: 13 of 40";

void BM_CopyString_Union(benchmark::State& state)
{
    qCEntityValueUnion source;
    source.SetString(qCTString<qChar>(kTextA));
    for (auto _ : state)
    {
        qCEntityValueUnion copy(source);
        // Handing over the address makes the copy escape, so it has to be really built in memory.
        // Its destruction at the end of the iteration is timed too.
        benchmark::DoNotOptimize(&copy);
    }
}
BENCHMARK(BM_CopyString_Union);

void BM_CopyString_Variant(benchmark::State& state)
{
    qTPeerValue source(qSPeerString{kTextA, {}, {}, {}, -1});
    for (auto _ : state)
    {
        qTPeerValue copy(source);
        benchmark::DoNotOptimize(&copy);
    }
}
BENCHMARK(BM_CopyString_Variant);

void BM_CopyText_Engine(benchmark::State& state)
{
    const qCTString<qChar> source(kTextA);
    for (auto _ : state)
    {
        qCTString<qChar> copy(source);
        benchmark::DoNotOptimize(&copy);
    }
}
BENCHMARK(BM_CopyText_Engine);

void BM_CopyText_Std(benchmark::State& state)
{
    const std::string source(kTextA);
    for (auto _ : state)
    {
        std::string copy(source);
        benchmark::DoNotOptimize(&copy);
    }
}
BENCHMARK(BM_CopyText_Std);

void BM_AssignString_Union(benchmark::State& state)
{
    qCEntityValueUnion a, b, target;
    a.SetString(qCTString<qChar>(kTextA));
    b.SetString(qCTString<qChar>(kTextB));
    target.SetString(qCTString<qChar>(kTextA));
    bool flip = false;
    for (auto _ : state)
    {
        // The target starts with the text of a and the first pass picks b, so every assignment
        // meets a different text and none can end early as unchanged.
        flip = !flip;
        benchmark::DoNotOptimize(target.Assign(flip ? b : a));
    }
}
BENCHMARK(BM_AssignString_Union);

// The peer reports a change the same way: compare, then copy when different.
void BM_AssignString_Variant(benchmark::State& state)
{
    const qTPeerValue a(qSPeerString{kTextA, {}, {}, {}, -1});
    const qTPeerValue b(qSPeerString{kTextB, {}, {}, {}, -1});
    qTPeerValue target(a);
    bool flip = false;
    for (auto _ : state)
    {
        flip = !flip;
        const qTPeerValue& source = flip ? b : a;
        bool changed = true;
        // Both hold a String here, but std::get would throw on a different alternative, so the
        // index is checked first; a differing index leaves changed true.
        if (target.index() == source.index())
        {
            const auto& t = std::get<qSPeerString>(target);
            const auto& s = std::get<qSPeerString>(source);
            // The text is compared first and always differs here, so the remaining comparisons are
            // skipped.
            changed = !(t.text == s.text && t.id == s.id && t.folder == s.folder && t.file == s.file);
        }
        if (changed)
            target = source;
        benchmark::DoNotOptimize(changed);
    }
}
BENCHMARK(BM_AssignString_Variant);
} // namespace
