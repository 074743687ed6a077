// Both object loaders given broken and hostile input: what the objects a load makes become, how
// far a count read from the input may allocate, how deep objects may nest, how long a text takes,
// and what is reported.
#include "serialisation/AllocationTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/ObjectTextTestSupport.h"
#include "kernel/containers/BitVector.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

// Owns one node and a list of nodes, and points at one more object without owning it.
class qCFaultNode : public qISerializable
{
    Q_META_CLASS(qCFaultNode, 0x7E5B0301u)

public:
    qCFaultNode() { ++s_iAlive; }
    qCFaultNode(const qCFaultNode&) = delete;
    ~qCFaultNode() override
    {
        --s_iAlive;
        delete m_pOwned;
        for (qCFaultNode* node : m_vList)
            delete node;
    }
    static inline int s_iAlive = 0;

    i32 m_iValue = 0;
    qCFaultNode* m_pOwned = nullptr;
    qISerializable* m_pWeak = nullptr;
    qCTVector<qCFaultNode*> m_vList;

    bool Serialize(qISerializer& s) override
    {
        return s.SerializeInt(m_iValue, "Value") && SerializeTypedReference(s, m_pOwned, "Owned") &&
               s.SerializeReference(&m_pWeak, "Weak") && SerializeVector(s, m_vList);
    }
};

// A bit vector and a vector of floats.
class qCFaultBits : public qISerializable
{
    Q_META_CLASS(qCFaultBits, 0x7E5B0302u)

public:
    qCBitVector m_oBits;
    qCTVector<float> m_vFloats;
    bool Serialize(qISerializer& s) override { return SerializeBitsVector(s, m_oBits) && SerializeVector(s, m_vFloats); }
};

Q_META_CLASS_REGISTER(qCFaultNode, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCFaultBits, qISerializable, MetaClassOption_None, nullptr)

namespace
{
constexpr u32 kNull = 0xFFFFFFFFu;
constexpr u32 kMain = 0xFFFFFFFEu;
constexpr u32 kNestId = 0x7E5B0107u; // qCTextNest

// One object of a hand-written graph: a qCFaultNode, or a qCTextShared (whose Back is weak).
struct SObject
{
    i32 value = 0;
    u32 owned = kNull;
    u32 weak = kNull;
    std::vector<u32> list;
    bool shared = false;
    bool broken = false; // its body names a class the file does not have
};

SObject Node(i32 value = 0, u32 owned = kNull, u32 weak = kNull, std::vector<u32> list = {})
{
    SObject o;
    o.value = value;
    o.owned = owned;
    o.weak = weak;
    o.list = std::move(list);
    return o;
}

// The classes: 0 qCFaultNode, 1 qISerializable, 2 qCTextShared.
u32 ClassOf(const SObject& o)
{
    return o.broken ? 9 : o.shared ? 2 : 0;
}

std::vector<u8> BinaryGraph(const std::vector<SObject>& table, const SObject& root)
{
    SBytes b;
    b.U32(16).U32(0).U32(ObjectBinary::kOpenTag).U32(3);
    b.Class("qCFaultNode", qCFaultNode::kTypeId, kSerializableId).Class("qISerializable", kSerializableId, kNull);
    b.Class("qCTextShared", kSharedId, kSerializableId).U32(ObjectBinary::kCloseTag);
    b.U32(ObjectBinary::kOpenTag).U32(u32(table.size()));
    for (const SObject& o : table)
        b.U32(o.shared ? 2 : 0);
    b.U32(ObjectBinary::kCloseTag);
    auto body = [&b](const SObject& o) {
        b.U32(ObjectBinary::kOpenTag).U32(ClassOf(o)).U32(u32(o.value));
        if (o.shared)
            b.U32(o.weak);
        else
        {
            b.U32(o.owned).U32(o.weak).U32(u32(o.list.size()));
            for (u32 r : o.list)
                b.U32(r);
        }
        b.U32(ObjectBinary::kCloseTag);
    };
    for (const SObject& o : table)
        body(o);
    body(root);
    return b.v;
}

std::string TextReference(u32 r)
{
    return r == kNull ? "NULL" : r == kMain ? "MAIN" : "&" + std::to_string(r);
}

std::string TextGraph(const std::vector<SObject>& table, const SObject& root)
{
    std::string t = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=3\n"
                    "*Class0=qCFaultNode[2119893761](1.0)<[1941868]\n*Class1=qISerializable[1941868](1.0)\n"
                    "*Class2=qCTextShared[2656764163](1.0)<[1941868]\n";
    t += "*Objects=" + std::to_string(table.size()) + "\n";
    for (size_t i = 0; i < table.size(); ++i)
        t += "*SingleObject" + std::to_string(i) + "=C" + (table[i].shared ? "2" : "0") + "\n";
    auto body = [&t](const std::string& name, const SObject& o) {
        t += name + "=C" + std::to_string(ClassOf(o)) + "\n{\ni|Value=" + std::to_string(o.value) + "\n";
        if (o.shared)
            t += "Back=" + TextReference(o.weak) + "\n";
        else
        {
            t += "Owned=" + TextReference(o.owned) + "\nWeak=" + TextReference(o.weak) + "\n";
            t += "u|Vector.Length=" + std::to_string(o.list.size()) + "\n";
            for (size_t i = 0; i < o.list.size(); ++i)
                t += "Vector[" + std::to_string(i) + "]=" + TextReference(o.list[i]) + "\n";
        }
        t += "}\n";
    };
    for (size_t i = 0; i < table.size(); ++i)
        body("SingleObject" + std::to_string(i), table[i]);
    body("Object", root);
    return t;
}

bool LoadBinary(const std::vector<u8>& bytes, qISerializable& root)
{
    qCTVector<u8> buffer;
    for (u8 b : bytes)
        buffer.Append(b);
    return LoadObjectFromBinaryBuffer(&root, buffer);
}

bool LoadText(const std::string& text, qISerializable& root)
{
    return LoadObjectFromTextString(&root, qCTString<qChar>(text.c_str(), u32(text.size())));
}

// A binary stream that cannot tell how many bytes it has left.
class CUnsizedStream : public qIReadBinaryStream
{
public:
    explicit CUnsizedStream(const std::vector<u8>& bytes) { FillStream(m_oMemory, bytes); }
    bool Read(void* destination, u64 size) override { return m_oMemory.Read(destination, size); }
    bool IsEof() override { return m_oMemory.IsEof(); }
    void Rewind() override { m_oMemory.Rewind(); }

private:
    qCMemoryBinaryStream m_oMemory;
};

class LoaderFaults : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Every object a load makes ends up held by the graph the root reaches or freed, never both and
// never neither, in both formats; refused input is reported.
TEST_F(LoaderFaults, EveryObjectALoadMakesIsHeldOrFreed)
{
    struct SCase
    {
        const char* name;
        std::vector<SObject> table;
        SObject root;
        bool ok;
        int held; // table nodes alive while the root lives
    };
    SObject shared;
    shared.shared = true;
    SObject broken;
    broken.broken = true;
    const SCase cases[] = {
        {"an object nothing refers to", {Node(1)}, Node(), true, 0},
        {"held only by an unreached owner", {Node(1, 1), Node(2)}, Node(), true, 0},
        {"held only by an unreached weak pointer", {Node(1, kNull, 1), Node(2)}, Node(), true, 0},
        {"a cycle of owners", {Node(1, 1), Node(2, 0)}, Node(), true, 0},
        {"an owner of itself", {Node(1, 0)}, Node(), true, 0},
        {"reached, and owned by an unreached one", {Node(1, 1), Node(2)}, Node(0, 1), true, 1},
        {"an unreached owner of the root", {Node(1, kMain, kMain, {kMain})}, Node(), true, 0},
        {"the whole graph", {Node(1, 1, kMain), Node(2, kNull, 0)}, Node(0, 0), true, 2},
        {"a list element of another class", {Node(1), shared}, Node(0, 0, kNull, {1}), false, 1},
        {"a table body that fails", {Node(1, kNull, 1), broken}, Node(), false, 0},
        {"a root that fails", {Node(1, 0)}, broken, false, 0},
    };
    for (bool binary : {true, false})
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (binary ? " (binary)" : " (text)"));
            const int nodes = qCFaultNode::s_iAlive;
            const int shareds = qCTextShared::Alive();
            {
                CLogCapture capture;
                qCFaultNode root;
                const bool ok = binary ? LoadBinary(BinaryGraph(c.table, c.root), root)
                                       : LoadText(TextGraph(c.table, c.root), root);
                EXPECT_EQ(ok, c.ok);
                EXPECT_EQ(capture.Lines().empty(), c.ok) << capture.Text();
                EXPECT_EQ(qCFaultNode::s_iAlive - nodes - 1, c.held);
                EXPECT_EQ(qCTextShared::Alive(), shareds);
            }
            EXPECT_EQ(qCFaultNode::s_iAlive, nodes);
        }
}

TEST_F(LoaderFaults, RefusalsNameTheStreamAndTheReason)
{
    SObject shared;
    shared.shared = true;
    const std::string path = ::testing::TempDir() + "loader_faults_refusal.ob";
    {
        const std::vector<u8> bytes = BinaryGraph({Node(1), shared}, Node(0, 0, kNull, {1}));
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    CLogCapture capture;
    {
        qCFaultNode root;
        EXPECT_FALSE(LoadObjectFromBinaryFile(&root, path.c_str()));
    }
    EXPECT_TRUE(capture.Contains({path, "class qCTextShared where one of class qCFaultNode"}, qSLogLevel::Error))
        << capture.Text();
    EXPECT_EQ(capture.Lines().size(), 1u) << capture.Text();
    std::remove(path.c_str());

    struct SCase
    {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"unknown class", TextGraph({Node(1)}, Node()).replace(TextGraph({}, Node()).find("2119893761"), 10, "12345"),
         "object 0 of the object table: class qCFaultNode [12345] is not a registered class"},
        {"bad value", TextGraph({}, Node()).replace(TextGraph({}, Node()).find("Value=0"), 7, "Value=seven"),
         "line 11: expected an integer, found \"seven\""},
        {"cut", TextGraph({}, Node()).substr(0, TextGraph({}, Node()).find("Weak=")),
         "line 13: the text ends where a reference is expected"},
    };
    for (const SCase& c : cases)
    {
        capture.Clear();
        qCFaultNode root;
        EXPECT_FALSE(LoadText(c.text, root)) << c.name;
        EXPECT_TRUE(capture.Contains(c.message)) << c.name << "\n" << capture.Text();
        EXPECT_EQ(capture.Lines().size(), 1u) << c.name << "\n" << capture.Text();
    }
}

// Counts read from the input size nothing the input cannot back: each refused before any large
// block, or read as the data arrive.
TEST_F(LoaderFaults, CountsAllocateOnlyWhatTheInputHolds)
{
#if defined(__SANITIZE_ADDRESS__)
    ASSERT_TRUE(CAllocationProbe::Tracks());
#endif
    struct SCase
    {
        const char* name;
        SBytes body; // after a version-2 header (no flags)
        bool string; // a string, else a qCFaultBits
        const char* message;
    } cases[] = {
        {"a string stated at the limit in 17 bytes", SBytes().U32(0x4000000u).Str("abcde"), true, "a string of 67108864"},
        // (2^32 - 7 + 7) / 8 wraps to 0 in 32 bits.
        {"bits near 2^32 with no bytes", SBytes().U32(0xFFFFFFF9u).U32(0), false, "where 536870912 are expected"},
        {"bits with a matching block that is not there", SBytes().U32(0xFFFFFFF9u).U32(0x20000000u).U32(0), false,
         "a byte block of 536870912 needs"},
        {"bits with a short block", SBytes().U32(16).U32(1).U32(0xFF), false, "a byte block of 1 bytes where 2"},
        {"a million floats in 8 bytes", SBytes().U32(0).U32(1000000).U32(0).U32(0), false,
         "the data ends inside a float"},
    };
    for (const SCase& c : cases)
    {
        CLogCapture capture;
        std::vector<u8> bytes = SBytes().U32(2).v;
        bytes.insert(bytes.end(), c.body.v.begin(), c.body.v.end());
        qCMemoryBinaryStream stream;
        FillStream(stream, bytes);
        qCBinaryLoader loader;
        ASSERT_TRUE(loader.Open(stream)) << c.name;
        CAllocationProbe probe;
        qCFaultBits bits;
        qCTString<qChar> string;
        EXPECT_FALSE(c.string ? loader.SerializeString(string, nullptr) : bits.Serialize(loader)) << c.name;
        EXPECT_LT(probe.Largest(), 4096u) << c.name;
        EXPECT_EQ(bits.m_oBits.GetCapacity(), 0u) << c.name;
        EXPECT_TRUE(capture.Contains(c.message)) << c.name << "\n" << capture.Text();
    }

    // The same counts in the text format, current and old.
    const char* texts[] = {
        "//V1.15\n//FLAGS=0\nu|BitsCount=4294967289\nBytes(bin)=LEN 0 CHUNKS 0 CHUNKSIZE 2048\n",
        "//V1.15\n//FLAGS=0\nu|BitsCount=16\nBytes(bin)=LEN 1 CHUNKS 1 CHUNKSIZE 2048\nChunk0=AQ==\n",
        "//V1.12\n//FLAGS=0\nu|BitsCount=4294967289\nBytes=bacpz\n",
        "//V1.15\n//FLAGS=0\nu|BitsCount=0\nu|Vector.Length=1000000\nf|V=1\n",
        "//V1.15\n//FLAGS=0\nqCStringW|W\nver=0\nu|length=4000000000\nu|char=65\n",
    };
    for (const char* text : texts)
    {
        CLogCapture capture;
        qCMemoryTextStream stream;
        stream.m_sText = qCTString<qChar>("//QPROJECT qCTextSaver\n") + qCTString<qChar>(text);
        qCTextLoader loader;
        ASSERT_TRUE(loader.Open(stream)) << text;
        CAllocationProbe probe;
        qCFaultBits bits;
        qCTString<qCharW> wide;
        EXPECT_FALSE(std::strstr(text, "qCStringW") ? loader.SerializeWideString(wide, nullptr) : bits.Serialize(loader))
            << text;
        EXPECT_LT(probe.Largest(), 70000u) << text; // the line buffer's size at most
        EXPECT_EQ(bits.m_oBits.GetCapacity(), 0u) << text;
        EXPECT_EQ(capture.Lines().size(), 1u) << text << "\n" << capture.Text();
    }
}

// Blocks and strings that the input does hold still load, whether the stream can tell its size
// or not, and old byte lines longer than the line buffer too.
TEST_F(LoaderFaults, LargeBlocksThatAreThereLoad)
{
    std::string text(200000, 'x');
    SBytes body = SBytes().U32(2).Str(text.c_str()).U32(20).U32(3).U32(0x000A0B0C);
    for (bool sized : {true, false})
    {
        qCMemoryBinaryStream memory;
        FillStream(memory, body.v);
        CUnsizedStream unsized(body.v);
        qCBinaryLoader loader;
        ASSERT_TRUE(sized ? loader.Open(memory) : loader.Open(unsized));
        qCTString<qChar> s;
        qCBitVector bits;
        ASSERT_TRUE(loader.SerializeString(s, nullptr)) << sized;
        EXPECT_EQ(std::string(s.CStr(), s.GetLength()), text);
        ASSERT_TRUE(SerializeBitsVector(loader, bits)) << sized;
        EXPECT_EQ(bits.GetBitCount(), 20u);
        EXPECT_EQ(bits.GetData()[2] & 0x0F, 0x0A);
    }
    {
        // A stated length the unsized stream does not hold fails as its pieces run out.
        CUnsizedStream unsized(SBytes().U32(2).U32(0x4000000u).Str("abc").v);
        qCBinaryLoader loader;
        ASSERT_TRUE(loader.Open(unsized));
        CAllocationProbe probe;
        qCTString<qChar> s;
        EXPECT_FALSE(loader.SerializeString(s, nullptr));
        EXPECT_LE(probe.Largest(), 64u * 1024u + 64u);
    }
    {
        // 40000 bytes as 80000 letters and "z": one line longer than the line buffer.
        std::string letters;
        for (u32 i = 0; i < 40000; ++i)
            letters += std::string(1, char('a' + (i & 15))) + char('a' + ((i >> 4) & 15));
        qCMemoryTextStream stream;
        const std::string file = "//QPROJECT qCTextSaver\n//V1.12\n//FLAGS=0\nu|BitsCount=320000\n\t// x\nBytes=" +
                                 letters + "z\n";
        stream.m_sText = qCTString<qChar>(file.c_str(), u32(file.size()));
        qCTextLoader loader;
        ASSERT_TRUE(loader.Open(stream));
        qCBitVector bits;
        ASSERT_TRUE(SerializeBitsVector(loader, bits));
        ASSERT_EQ(bits.GetBitCount(), 320000u);
        EXPECT_EQ(bits.GetData()[0], 0x00);
        EXPECT_EQ(bits.GetData()[39999], u8(39999 & 0xFF));
    }
}

// Objects nested in place stop at the level limit in every loader, also where no class versions
// are recorded (binary files with a class table), instead of running out of stack.
TEST_F(LoaderFaults, NestingStopsAtTheLevelLimitInEveryState)
{
    auto nested = [](u32 depth) {
        SBytes b;
        b.U32(16).U32(0).U32(ObjectBinary::kOpenTag).U32(2);
        b.Class("qCTextNest", kNestId, kSerializableId).Class("qISerializable", kSerializableId, kNull);
        b.U32(ObjectBinary::kCloseTag).U32(ObjectBinary::kOpenTag).U32(0).U32(ObjectBinary::kCloseTag);
        for (u32 i = 0; i <= depth; ++i)
            b.U32(ObjectBinary::kOpenTag).U32(0).U32(depth - i);
        for (u32 i = 0; i <= depth; ++i)
            b.U32(ObjectBinary::kCloseTag);
        return b.v;
    };
    for (u32 depth : {29u, 30u, 20000u})
    {
        CLogCapture capture;
        qCTextNest root;
        // The root and 29 nested objects make 30 levels.
        EXPECT_EQ(LoadBinary(nested(depth), root), depth == 29) << depth;
        if (depth != 29)
        {
            EXPECT_TRUE(capture.Contains("nested more than 30 levels deep")) << capture.Text();
            EXPECT_EQ(capture.Lines().size(), 1u) << capture.Text();
        }
    }
}

// Reading a text held in memory is linear in its length: a large vector loads at once.
TEST_F(LoaderFaults, MemoryTextsLoadInLinearTime)
{
    std::string text = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=2\n"
                       "*Class0=qCFaultBits[2119893762](1.0)<[1941868]\n*Class1=qISerializable[1941868](1.0)\n"
                       "*Objects=0\nObject=C0\n{\nu|BitsCount=0\nu|Vector.Length=200000\n";
    for (u32 i = 0; i < 200000; ++i)
        text += "f|Vector[" + std::to_string(i) + "]=" + std::to_string(i % 1000) + "\n";
    text += "}\n";
    const auto start = std::chrono::steady_clock::now();
    qCFaultBits root;
    ASSERT_TRUE(LoadText(text, root));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Not a speed figure (bench/ has those): a pass that rescans the text per line would take
    // minutes here, a linear one well under a second even on a loaded sanitised build.
    EXPECT_LT(seconds, 20.0);
    ASSERT_EQ(root.m_vFloats.GetCount(), 200000u);
    EXPECT_EQ(root.m_vFloats[199999], 999.0f);

    // The stream alone: every line read and every end test costs only the line.
    qCMemoryTextStream stream;
    stream.m_sText = qCTString<qChar>(text.c_str(), u32(text.size()));
    char line[64];
    u32 lines = 0;
    while (!stream.IsEof())
    {
        stream.ReadLine(line);
        ++lines;
    }
    EXPECT_EQ(lines, u32(std::count(text.begin(), text.end(), '\n')));
    EXPECT_EQ(stream.GetRemaining(), 0);
}
} // namespace
