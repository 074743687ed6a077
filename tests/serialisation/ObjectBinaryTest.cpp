/*
 * Checks the binary object format from both sides: hand-built byte sequences are compared with
 * what the saver writes or fed to the loader, and object graphs are saved and read back. The
 * fixture's Save and Load go through memory streams and report failure as an empty vector or
 * false, while other tests use the buffer, file and duplicate functions. The small classes at the
 * top register with the meta system, which the fixture starts before its first test. Live counts
 * and the post-load list are static and outlast a test, so tests compare against a baseline or
 * clear them first.
 */
#include "serialisation/ObjectTextTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Saves, but refuses to be read back; counts its live instances.
class qCBinaryUnreadable : public qISerializable
{
    Q_META_CLASS(qCBinaryUnreadable, 0x7E5B0209u)

public:
    qCBinaryUnreadable() { ++s_iAlive; }
    ~qCBinaryUnreadable() override { --s_iAlive; }
    static inline int s_iAlive = 0;
    // Succeeds when saving and fails when loading, without touching the stream. A duplicate of
    // this object can therefore be written but not read, which gives FailedDuplicateLeavesNoCopy
    // its failure.
    bool Serialize(qISerializer& s) override { return s.IsSaving(); }
};

Q_META_CLASS_REGISTER(qCBinaryUnreadable, qISerializable, MetaClassOption_None, nullptr)

// Many small objects of one class held in place, each post-loaded.
class qCBinaryRow;
// The specialisation has to stand before anything that would instantiate the trait for
// qCBinaryRow, such as the vector member of qCBinaryRows; hence the forward declaration above and
// its place ahead of the class.
template <>
struct qSIsRelocatable<qCBinaryRow> : std::true_type
{
};

class qCBinaryRow : public qISerializable
{
    Q_META_CLASS(qCBinaryRow, 0x7E5B0231u)

public:
    i32 m_iValue = 0;
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && s.SerializeInt(m_iValue, "Value"); }
    bool NeedsPostLoad() const override { return true; }
    // Records the value at the time of the call, so the list shows which rows were post-loaded, in
    // what order, and that their values had been read by then.
    void PostLoad(qISerializerPostLoad&) override { PostLoaded().push_back(m_iValue); }
    // One list for the whole process: a test must clear it before a load whose post-loads it wants
    // to look at.
    static std::vector<i32>& PostLoaded()
    {
        static std::vector<i32> s_Values;
        return s_Values;
    }
};

class qCBinaryRows : public qISerializable
{
    Q_META_CLASS(qCBinaryRows, 0x7E5B0232u)

public:
    // The rows are held by value, so they are written inside the root's body and take no entry in
    // the object table.
    qCTVector<qCBinaryRow> m_vRows;
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && SerializeVector(s, m_vRows); }
};

Q_META_CLASS_REGISTER(qCBinaryRow, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCBinaryRows, qISerializable, MetaClassOption_None, nullptr)

namespace
{
class ObjectBinaryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // SetCooked comes before Open because Open already sends the header with its flags to the
    // stream; LargeSavesReachTheStreamWholeAndInOrder shows this with a word written between Open
    // and SerializeRoot.
    static std::vector<u8> Save(qISerializable& root, bool cooked = false)
    {
        qCMemoryBinaryStream stream;
        qCBinarySaver saver;
        saver.SetCooked(cooked);
        if (!saver.Open(stream) || !saver.SerializeRoot(&root, "Object"))
            return {};
        return std::vector<u8>(stream.m_Buffer.begin(), stream.m_Buffer.end());
    }

    static void Fill(qCMemoryBinaryStream& stream, const std::vector<u8>& bytes)
    {
        stream.m_Buffer.Clear();
        for (u8 b : bytes)
            stream.m_Buffer.Append(b);
    }

    static bool Load(const std::vector<u8>& bytes, qISerializable& root)
    {
        qCMemoryBinaryStream stream;
        Fill(stream, bytes);
        qCBinaryLoader loader;
        return loader.Open(stream) && loader.SerializeRoot(&root, "Object");
    }
};

TEST_F(ObjectBinaryTest, SmallGraphIsWrittenByteForByte)
{
    qCTextExampleA a;
    const std::vector<u8> bytes = Save(a);
    SBytes expected;
    // The parts in order: version 16, no flags, then the class table between an opening and a
    // closing tag, with its count of 3 first. A class entry carries the name, the id and the
    // base's id, and qISerializable has 0xFFFFFFFF in place of a base.
    expected.U32(16).U32(0).U32(0xAABB1111u).U32(3);
    expected.Class("qCTextExampleA", 200, 100).Class("qCTextExampleB", 100, kSerializableId);
    expected.Class("qISerializable", kSerializableId, 0xFFFFFFFFu);
    // The object table is empty because the root is not counted in it. The root's body follows:
    // class index 0, the float, and the closing tag.
    expected.U32(0xAABB2222u).U32(0xAABB1111u).U32(0).U32(0xAABB2222u);
    expected.U32(0xAABB1111u).U32(0).Float(1.5f).U32(0xAABB2222u);
    EXPECT_EQ(bytes, expected.v);
    // The tags' and the float's bytes as they sit in the file.
    ASSERT_GE(bytes.size(), 12u);
    // Words are stored low byte first. The two header words take bytes 0 to 7, so the tag
    // 0xAABB1111 starts at byte 8 as 11 11 BB AA.
    EXPECT_EQ(std::vector<u8>(bytes.begin() + 8, bytes.begin() + 12), (std::vector<u8>{0x11, 0x11, 0xBB, 0xAA}));
    // 1.5f has the bits 0x3FC00000, stored as 00 00 C0 3F. The file's last four bytes are the
    // closing tag, so the float sits in the four before them.
    EXPECT_EQ(std::vector<u8>(bytes.end() - 8, bytes.end() - 4), (std::vector<u8>{0x00, 0x00, 0xC0, 0x3F}));

    qCTextExampleA back;
    // A fresh object already holds 1.5, as the untouched one saved above shows; clearing it makes
    // sure the value comes from the bytes.
    back.m_fValue = 0;
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_EQ(back.m_fValue, 1.5f);

    const std::vector<u8> cooked = Save(a, true);
    SBytes flags;
    flags.U32(16).U32(1).Str("Cooked").Str("1");
    ASSERT_GE(cooked.size(), flags.v.size());
    // Compares the header only: a flag count of 1 and the pair "Cooked", "1". What follows it is
    // not checked here.
    EXPECT_EQ(std::vector<u8>(cooked.begin(), cooked.begin() + long(flags.v.size())), flags.v);
}

// A stream that takes up to its limit of bytes, then refuses every write.
class CLimitedStream : public qIWriteBinaryStream
{
public:
    explicit CLimitedStream(u64 limit) : m_uLimit(limit) {}
    i64 Write(const void* source, u64 size) override
    {
        // A write is taken whole or not at all, and one that exactly reaches the limit still fits.
        // After a refusal m_vBytes therefore holds complete earlier writes and no part of the
        // refused one.
        if (m_vBytes.size() + size > m_uLimit)
            return -1;
        const u8* bytes = static_cast<const u8*>(source);
        m_vBytes.insert(m_vBytes.end(), bytes, bytes + size);
        return i64(size);
    }
    std::vector<u8> m_vBytes;
    u64 m_uLimit;
};

// Saves far larger than the saver's buffer reach the stream whole, after what the caller wrote
// before the root and before what it writes after; a stream that fails midway fails the save.
TEST_F(ObjectBinaryTest, LargeSavesReachTheStreamWholeAndInOrder)
{
    // Each row takes 16 bytes (opening tag, class index, value, closing tag), so the rows alone
    // come to 160000 bytes.
    constexpr u32 kRows = 10000;
    qCBinaryRows rows;
    for (u32 i = 0; i < kRows; ++i)
        rows.m_vRows.AppendDefault()->m_iValue = i32(i * 7919u);
    SBytes expected;
    expected.U32(16).U32(0).U32(0x5A5A5A5Au).U32(ObjectBinary::kOpenTag).U32(3);
    expected.Class("qCBinaryRows", 0x7E5B0232u, kSerializableId).Class("qISerializable", kSerializableId, 0xFFFFFFFFu);
    // The order of this table gives the indices used below: qCBinaryRows is 0, qISerializable 1
    // and qCBinaryRow 2, which is why each row's body names class 2.
    expected.Class("qCBinaryRow", 0x7E5B0231u, kSerializableId);
    expected.U32(ObjectBinary::kCloseTag).U32(ObjectBinary::kOpenTag).U32(0).U32(ObjectBinary::kCloseTag);
    expected.U32(ObjectBinary::kOpenTag).U32(0).U32(kRows);
    for (u32 i = 0; i < kRows; ++i)
        expected.U32(ObjectBinary::kOpenTag).U32(2).U32(i * 7919u).U32(ObjectBinary::kCloseTag);
    expected.U32(ObjectBinary::kCloseTag).U32(0xA5A5A5A5u);

    const u32 before = 0x5A5A5A5Au;
    const u32 after = 0xA5A5A5A5u;
    {
        CLimitedStream stream(~0ull);
        qCBinarySaver saver;
        ASSERT_TRUE(saver.Open(stream));
        // The caller writes to the stream directly, past the saver. The word lands in the right
        // place only if Open has passed its header on, and the one after SerializeRoot only if the
        // saver keeps nothing back when it returns.
        stream.Write(&before, 4);
        ASSERT_TRUE(saver.SerializeRoot(&rows, "Object"));
        stream.Write(&after, 4);
        EXPECT_EQ(stream.m_vBytes, expected.v);
    }
    for (u64 limit : {u64(0), u64(100), u64(expected.v.size() / 2)})
    {
        CLimitedStream stream(limit);
        CLogCapture log;
        qCBinarySaver saver;
        // With no room for the header the failure may already come from Open. Either way the error
        // must be in the log, so that check stands outside the branch.
        if (saver.Open(stream))
        {
            stream.m_uLimit = limit + 4; // room for the caller's word
            stream.Write(&before, 4);
            EXPECT_FALSE(saver.SerializeRoot(&rows, "Object")) << limit;
        }
        EXPECT_TRUE(log.Contains("could not be written", qSLogLevel::Error)) << limit << log.Text();
        // What reached the stream is the save's beginning.
        ASSERT_LE(stream.m_vBytes.size(), expected.v.size());
        // This form of std::equal reads as many bytes from expected as the stream holds, so the
        // size check before it keeps the comparison within bounds.
        EXPECT_TRUE(std::equal(stream.m_vBytes.begin(), stream.m_vBytes.end(), expected.v.begin())) << limit;
    }
}

TEST_F(ObjectBinaryTest, GraphRoundTripKeepsValuesAndSharedReferences)
{
    qCTextThing thing;
    thing.m_iBase = -12;
    thing.m_fFloat = std::numeric_limits<float>::infinity();
    thing.m_sText = "a\\b\nc\rd";
    // The literal has seven characters, and the appended zero makes eight. A reader that stopped
    // at a terminator would lose the last one.
    thing.m_sText.AppendChar(0);
    thing.m_sWide = u"\u00e9x\uffff";
    thing.m_uByte = 255;
    thing.m_bFlag = true;
    thing.m_uUnsigned = 4294967295u;
    thing.m_iBig = std::numeric_limits<i64>::min();
    thing.m_uBig = std::numeric_limits<u64>::max();
    thing.m_uAdded = 99;
    for (u32 i = 0; i < sizeof(thing.m_aData); ++i)
        thing.m_aData[i] = u8(i * 7);
    std::memcpy(thing.m_aChars, "chars", 5);
    thing.m_oPart.m_sName = "part";
    thing.m_pFirst = new qCTextShared;
    thing.m_pFirst->m_iValue = 5;
    // The graph now holds a cycle (thing to shared and back), one object reached through two
    // members, and a reference from the root to itself.
    thing.m_pFirst->m_pBack = &thing;
    thing.m_pSecond = thing.m_pFirst;
    thing.m_pSelf = &thing;

    qCTVector<u8> buffer;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&thing, buffer));
    // Taken while the source's shared object exists, so a loaded graph should add exactly one to
    // it.
    const int alive = qCTextShared::Alive();
    auto check = [&](qCTextThing& back) {
        EXPECT_EQ(back.m_iBase, -12);
        EXPECT_EQ(back.m_fFloat, thing.m_fFloat);
        EXPECT_TRUE(back.m_sText == thing.m_sText);
        EXPECT_EQ(back.m_sText.GetLength(), 8u); // the zero byte too
        EXPECT_TRUE(back.m_sWide == thing.m_sWide);
        EXPECT_EQ(back.m_uByte, 255);
        EXPECT_TRUE(back.m_bFlag);
        EXPECT_EQ(back.m_uUnsigned, 4294967295u);
        EXPECT_EQ(back.m_iBig, thing.m_iBig);
        EXPECT_EQ(back.m_uBig, thing.m_uBig);
        EXPECT_EQ(back.m_uAdded, 99u);
        EXPECT_EQ(std::memcmp(back.m_aData, thing.m_aData, sizeof(thing.m_aData)), 0);
        EXPECT_STREQ(back.m_aChars, "chars");
        EXPECT_TRUE(back.m_oPart.m_sName == qCTString<qChar>("part"));
        ASSERT_NE(back.m_pFirst, nullptr);
        // The source is still alive, so a different address proves the load made its own object
        // and did not reuse the source's pointer.
        EXPECT_NE(back.m_pFirst, thing.m_pFirst);
        EXPECT_EQ(back.m_pFirst, back.m_pSecond);
        EXPECT_EQ(back.m_pFirst->m_iValue, 5);
        EXPECT_EQ(back.m_pFirst->m_pBack, &back);
        EXPECT_EQ(back.m_pSelf, &back);
        EXPECT_EQ(back.m_pNull, nullptr);
    };
    {
        qCTextThing back;
        // Starts out non-null, so the check for null shows that a stored null reference overwrites
        // the member.
        back.m_pNull = &back;
        ASSERT_TRUE(LoadObjectFromBinaryBuffer(buffer, &back));
        check(back);
        // Two members refer to the shared object, yet the count rises by one: an object is stored
        // once and its references are resolved to the same copy.
        EXPECT_EQ(qCTextShared::Alive(), alive + 1);
    }
    {
        // A duplicate owns new copies of what the source references.
        qISerializable* copy = nullptr;
        ASSERT_TRUE(thing.DuplicateOne(copy));
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->GetTypeId(), qCTextThing::kTypeId);
        check(*static_cast<qCTextThing*>(copy));
        delete copy;
    }
    {
        qCTextThing target;
        ASSERT_TRUE(target.CopySerializedState(thing));
        check(target);
    }
    EXPECT_EQ(qCTextShared::Alive(), alive);
}

TEST_F(ObjectBinaryTest, FailedDuplicateLeavesNoCopy)
{
    qCBinaryUnreadable source;
    // Both slots start non-null, so the null checks below show that a failed Duplicate clears them
    // and does not just leave them alone.
    qISerializable* copies[2] = {&source, &source};
    EXPECT_FALSE(source.Duplicate({2, copies}));
    EXPECT_EQ(copies[0], nullptr);
    EXPECT_EQ(copies[1], nullptr);
    // The one left is source itself; any copy made before the failure has been destroyed.
    EXPECT_EQ(qCBinaryUnreadable::s_iAlive, 1);

    qCTextShared shared;
    shared.m_iValue = 3;
    qISerializable* two[2] = {};
    ASSERT_TRUE(shared.Duplicate({2, two}));
    ASSERT_NE(two[0], two[1]);
    for (qISerializable* copy : two)
    {
        EXPECT_EQ(static_cast<qCTextShared*>(copy)->m_iValue, 3);
        delete copy;
    }
}

TEST_F(ObjectBinaryTest, HeaderVersionsAndFlags)
{
    struct SCase
    {
        const char* name;
        SBytes bytes;
        bool opens;
        u16 minor;
        bool cooked;
    };
    // Flags are read in order and the last "Cooked" wins, while an unknown name is passed over. A
    // file that starts with the opening tag counts as minor 1. Where no version could be taken, as
    // with the empty file or 0x10000, which does not fit 16 bits, the loader still reports 16.
    const SCase cases[] = {
        {"current", SBytes().U32(16).U32(0), true, 16, false},
        {"newer reads alike", SBytes().U32(17).U32(0), true, 17, false},
        {"2 has no flags", SBytes().U32(2), true, 2, false},
        {"1 refused", SBytes().U32(1), false, 1, false},
        {"tag first refused", SBytes().U32(0xAABB1111u).U32(0), false, 1, false},
        {"above 16 bits", SBytes().U32(0x10000), false, 16, false},
        {"cooked", SBytes().U32(16).U32(2).Str("Other").Str("x").Str("Cooked").Str("1"), true, 16, true},
        {"cooked 0 clears", SBytes().U32(16).U32(2).Str("Cooked").Str("1").Str("Cooked").Str("0"), true, 16, false},
        {"cut flags", SBytes().U32(16).U32(1).Str("Cooked"), false, 16, false},
        {"empty", SBytes(), false, 16, false},
    };
    for (const SCase& c : cases)
    {
        qCMemoryBinaryStream stream;
        Fill(stream, c.bytes.v);
        qCBinaryLoader loader;
        EXPECT_EQ(loader.Open(stream), c.opens) << c.name;
        EXPECT_EQ(loader.GetVersion().m_u16Minor, c.minor) << c.name;
        EXPECT_EQ(loader.IsCooked(), c.cooked) << c.name;
    }
    qCBinaryLoader unopened;
    qCTString<qChar> name;
    unopened.GetStreamName(name);
    EXPECT_TRUE(name == qCTString<qChar>("<Null Binary Stream>"));
}

TEST_F(ObjectBinaryTest, FormatErrorsFailAndFreeTheTableObjects)
{
    const u32 kAbstractId = 0x7E5B0105u;
    struct SCase
    {
        const char* name;
        SBytes bytes;
        bool ok;
    };
    // One table object of class 0; the root refers to what the last word names.
    auto graph = [](u32 extraClasses, u32 reference) {
        SBytes b;
        b.SharedHeader(extraClasses).U32(0xAABB1111u).U32(1).U32(0).U32(0xAABB2222u);
        return b.SharedBody(3, 0xFFFFFFFFu).SharedBody(7, reference);
    };
    SBytes badTag = graph(0, 0);
    // The last byte is the high byte of the root's closing tag, so the damage shows up after all
    // values have been read.
    badTag.v.back() = 0;
    SBytes badIndex = SBytes().SharedHeader().U32(0xAABB1111u).U32(1).U32(2).U32(0xAABB2222u);
    SBytes abstractClass = SBytes().U32(16).U32(0).U32(0xAABB1111u).U32(3);
    abstractClass.Class("qCTextShared", kSharedId, kSerializableId).Class("qISerializable", kSerializableId, 0xFFFFFFFFu);
    abstractClass.Class("qCTextAbstract", kAbstractId, kSerializableId).U32(0xAABB2222u);
    // Copied before the object table is added, so that the offset from the end used below still
    // points into the class table.
    SBytes unknownClass = abstractClass;
    // The first of the two objects is of a sound class and the second of the abstract one, so a
    // loader that creates them in turn has one to free when it refuses.
    abstractClass.U32(0xAABB1111u).U32(2).U32(0).U32(2).U32(0xAABB2222u);
    unknownClass.v[unknownClass.v.size() - 20] ^= 1; // the third class's id no longer registered
    unknownClass.U32(0xAABB1111u).U32(2).U32(0).U32(2).U32(0xAABB2222u);
    // Claims 4294967295 objects with a single word left in the stream.
    SBytes lyingCount = SBytes().SharedHeader().U32(0xAABB1111u).U32(0xFFFFFFFFu).U32(0);
    const SCase cases[] = {
        {"512 classes", graph(510, 0), true},
        {"513 classes", graph(511, 0), false},
        {"reference equal to the count", graph(0, 1), false},
        {"closing tag", badTag, false},
        {"class index outside the table", badIndex, false},
        {"abstract class", abstractClass, false},
        {"unregistered class", unknownClass, false},
        {"object count beyond the stream", lyingCount, false},
        {"cut body", SBytes().SharedHeader().U32(0xAABB1111u).U32(0).U32(0xAABB2222u).U32(0xAABB1111u).U32(0), false},
    };
    for (const SCase& c : cases)
    {
        const int alive = qCTextShared::Alive();
        {
            qCTextShared root;
            EXPECT_EQ(Load(c.bytes.v, root), c.ok) << c.name;
            if (c.ok)
            {
                // The table object's body holds 3 and the root's 7, so this also confirms that the
                // root's body comes last.
                EXPECT_EQ(root.m_iValue, 7) << c.name;
            }
            // Loaded or not, a table object the graph was given is the graph's to free.
            if (root.m_pBack && root.m_pBack != &root)
                delete root.m_pBack;
        }
        EXPECT_EQ(qCTextShared::Alive(), alive) << c.name;
    }
}

TEST_F(ObjectBinaryTest, StringsAndBuffersKeepToTheirLimits)
{
    // Values read straight after a version-2 header (no flags block).
    struct SReader
    {
        // Declared before the loader, so it is destroyed after it and outlives the loader that
        // reads from it.
        qCMemoryBinaryStream stream;
        qCBinaryLoader loader;
        explicit SReader(const SBytes& body)
        {
            SBytes b;
            b.U32(2);
            b.v.insert(b.v.end(), body.v.begin(), body.v.end());
            Fill(stream, b.v);
            opened = loader.Open(stream);
        }
        bool opened = false;
    };
    {
        SReader r(SBytes().U32(0));
        ASSERT_TRUE(r.opened);
        qCTString<qChar> s("old");
        EXPECT_TRUE(r.loader.SerializeString(s, nullptr));
        EXPECT_EQ(s.GetLength(), 0u);
    }
    {
        // The length claims 67108865 characters, while four bytes follow.
        SReader r(SBytes().U32(0x4000001u).U32(0));
        qCTString<qChar> s;
        EXPECT_FALSE(r.loader.SerializeString(s, nullptr));
    }
    {
        // Five wide characters need ten bytes and four are there. The old content "x" must not
        // survive the failed read.
        SReader r(SBytes().U32(5).U32(0x41414141u));
        qCTString<qCharW> w(u"x");
        EXPECT_FALSE(r.loader.SerializeWideString(w, nullptr));
        EXPECT_EQ(w.GetLength(), 0u);
    }
    {
        // The bytes are 01 00 00 00 02 00 00 00. The bool takes the first and the next read gets
        // the second, which is 0; a bool stored as a whole word would have left 2 for it.
        SReader r(SBytes().U32(1).U32(2));
        u8 b = 0;
        bool flag = false;
        EXPECT_TRUE(r.loader.SerializeBool(flag, nullptr));
        EXPECT_TRUE(flag); // any non-zero byte
        EXPECT_TRUE(r.loader.SerializeUChar(b, nullptr));
        EXPECT_EQ(b, 0);
    }
    {
        // Characters: the stored count must fit the buffer; a terminator follows when it has room.
        SReader r(SBytes().Str("abc").Str("abcd").Str("abcde"));
        // One byte longer than the size passed on, so the fifth serves as a guard. "abc" gets a
        // terminator, "abcd" fills all four without one, and "abcde" is refused before anything is
        // copied.
        char buf[5];
        std::memset(buf, 'x', sizeof(buf));
        EXPECT_TRUE(r.loader.SerializeChars(buf, 4, nullptr));
        EXPECT_STREQ(buf, "abc");
        std::memset(buf, 'x', sizeof(buf));
        EXPECT_TRUE(r.loader.SerializeChars(buf, 4, nullptr));
        EXPECT_EQ(std::string(buf, 5), "abcdx");
        std::memset(buf, 'x', sizeof(buf));
        EXPECT_FALSE(r.loader.SerializeChars(buf, 4, nullptr));
        EXPECT_EQ(std::string(buf, 5), "xxxxx");
    }
    {
        // The stored count of 3 is more than the two bytes the caller has room for.
        SReader r(SBytes().U32(3).U32(0x00000201u));
        u8 data[2] = {};
        EXPECT_FALSE(r.loader.SerializeData(data, 2, nullptr));
    }
    {
        // Saving a wide character buffer stops at its terminator.
        qCMemoryBinaryStream stream;
        qCBinarySaver saver;
        ASSERT_TRUE(saver.Open(stream));
        // Two characters are stored, not four, so they fit the three-element buffer below with
        // room for a terminator.
        qCharW wide[4] = {u'a', u'b', 0, u'z'};
        ASSERT_TRUE(saver.SerializeWideChars(wide, 4, nullptr));
        qCBinaryLoader loader;
        stream.SetReadPos(0);
        ASSERT_TRUE(loader.Open(stream));
        qCharW back[3] = {u'q', u'q', u'q'};
        EXPECT_TRUE(loader.SerializeWideChars(back, 3, nullptr));
        EXPECT_EQ(back[0], u'a');
        EXPECT_EQ(back[1], u'b');
        EXPECT_EQ(back[2], 0);
    }
}

TEST_F(ObjectBinaryTest, OldFilesCarryClassRecordsInEachBody)
{
    // Minor 5: the object table names classes by id and name, each body its class chain.
    auto file = [](u32 baseMinor) {
        SBytes b;
        // There is no class table here and no tags around the object table: a count of 1, then the
        // id and name of its only object.
        b.U32(5).U32(0).U32(1).U32(kSharedId).Str("qCTextShared");
        auto body = [&b, baseMinor](i32 value, u32 reference) {
            b.U32(0xAABB1111u).Str("qCTextShared").U32(kSharedId).U32(1).U32(0);
            b.Str("qISerializable").U32(kSerializableId).U32(1).U32(baseMinor);
            b.U32(u32(value)).U32(reference).U32(0xAABB2222u);
        };
        // The table object's body comes first and refers to the root with 0xFFFFFFFE; the root's
        // body follows and refers to table object 0. The two point at each other after loading.
        body(4, 0xFFFFFFFEu);
        body(9, 0);
        return b;
    };
    const int alive = qCTextShared::Alive();
    {
        qCTextShared root;
        ASSERT_TRUE(Load(file(0).v, root));
        EXPECT_EQ(root.m_iValue, 9);
        ASSERT_NE(root.m_pBack, nullptr);
        auto* shared = static_cast<qCTextShared*>(root.m_pBack);
        EXPECT_EQ(shared->m_iValue, 4);
        EXPECT_EQ(shared->m_pBack, &root);
        delete shared;
    }
    {
        // A class version newer than the code's refuses the file.
        qCTextShared root;
        // The table object belongs to the refused graph, so the count below also checks that the
        // loader freed it.
        EXPECT_FALSE(Load(file(1).v, root));
    }
    EXPECT_EQ(qCTextShared::Alive(), alive);
}

// Bodies read in place from memory (views and memory streams) and bodies read through a file give
// the same objects, post-loads and reports, for sound and damaged runs of objects of one class.
TEST_F(ObjectBinaryTest, InPlaceAndFileReadsAgree)
{
    qCBinaryRows rows;
    // Values unlikely to turn up elsewhere in the file, since the search below finds a row by its
    // value's bytes: 0x5101 is looked for as 01 51 00 00.
    for (i32 value : {0x5101, 0x5102, 0x5103, 0x5104})
        rows.m_vRows.AppendDefault()->m_iValue = value;
    const std::vector<u8> good = Save(rows);
    ASSERT_FALSE(good.empty());
    // Where row value's bytes sit: its class index is the word before, its closing tag the word after.
    auto at = [&](u32 value) {
        for (size_t i = 0; i + 4 <= good.size(); ++i)
            if (good[i] == u8(value) && good[i + 1] == u8(value >> 8) && good[i + 2] == 0 && good[i + 3] == 0)
                return i;
        ADD_FAILURE() << value;
        return size_t(0);
    };
    // Overwrites one word in a copy of the sound file. Relative to a row's value, -8 is its
    // opening tag, -4 its class index and +4 its closing tag.
    auto changed = [&](size_t offset, u32 word) {
        std::vector<u8> bytes = good;
        std::memcpy(bytes.data() + offset, &word, 4);
        return bytes;
    };
    u32 otherIndex = 0;
    std::memcpy(&otherIndex, good.data() + at(0x5101) - 4, 4);
    ++otherIndex; // the row's base class
    // The last case keeps six bytes from the fourth value on: the value itself and half of its
    // closing tag.
    const std::pair<const char*, std::vector<u8>> cases[] = {
        {"sound", good},
        {"third closing tag", changed(at(0x5103) + 4, 0)},
        {"second opening tag", changed(at(0x5102) - 8, 0)},
        {"third class index", changed(at(0x5103) - 4, otherIndex)},
        {"class index outside the table", changed(at(0x5102) - 4, 99)},
        {"cut in the last closing tag", std::vector<u8>(good.begin(), good.begin() + long(at(0x5104) + 6))},
    };
    const std::string path = ::testing::TempDir() + "object_binary_in_place.ob";
    for (const auto& [name, bytes] : cases)
    {
        struct SResult
        {
            bool ok = false;
            std::vector<i32> values;
            std::vector<i32> postLoaded;
            std::vector<std::string> reports; // without the stream's name
        };
        auto load = [&](int way) {
            SResult r;
            CLogCapture capture;
            // The list is static, so without this the post-loads of the previous load would be
            // counted again.
            qCBinaryRow::PostLoaded().clear();
            qCBinaryRows back;
            if (way == 0)
                r.ok = LoadBinaryBytes(bytes, back);
            else if (way == 1)
                r.ok = Load(bytes, back);
            else
            {
                std::FILE* file = std::fopen(path.c_str(), "wb");
                EXPECT_TRUE(file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
                if (file)
                    std::fclose(file);
                r.ok = LoadObjectFromBinaryFile(&back, path.c_str());
            }
            // Values are collected after a failed load as well: the ways of reading must agree on
            // how much of a damaged file reached the object.
            for (const qCBinaryRow& row : back.m_vRows)
                r.values.push_back(row.m_iValue);
            r.postLoaded = qCBinaryRow::PostLoaded();
            for (const CLogCapture::SLine& line : capture.Lines())
                r.reports.push_back(line.m_sText.substr(line.m_sText.find(": ") + 2));
            return r;
        };
        // The file read is the yardstick: it is checked on its own first, then both memory reads
        // must match it in result, values, post-loads and reports.
        const SResult file = load(2);
        EXPECT_EQ(file.ok, name == std::string("sound")) << name;
        // A damaged file must give exactly one report, so a failure is not logged again by the
        // callers further up.
        EXPECT_EQ(file.reports.size(), file.ok ? 0u : 1u) << name;
        if (file.ok)
        {
            EXPECT_EQ(file.values, (std::vector<i32>{0x5101, 0x5102, 0x5103, 0x5104}));
            EXPECT_EQ(file.postLoaded, file.values);
        }
        for (int way : {0, 1})
        {
            const SResult memory = load(way);
            EXPECT_EQ(memory.ok, file.ok) << name << way;
            EXPECT_EQ(memory.values, file.values) << name << way;
            EXPECT_EQ(memory.postLoaded, file.postLoaded) << name << way;
            EXPECT_EQ(memory.reports, file.reports) << name << way;
        }
    }
    std::remove(path.c_str());
}

TEST_F(ObjectBinaryTest, FilesInBothFormats)
{
    qCTextShared shared;
    shared.m_iValue = 42;
    // The self-reference must come back pointing to the loaded object, not to the one that was
    // saved.
    shared.m_pBack = &shared;
    for (bool binary : {true, false})
    {
        const std::string path = ::testing::TempDir() + (binary ? "object_binary_file.ob" : "object_binary_file.ot");
        const qCTString<qChar> name(path.c_str());
        ASSERT_TRUE(SaveObjectToFile(&shared, name, binary)) << binary;
        qCTextShared back;
        ASSERT_TRUE(LoadObjectFromFile(&back, name, binary)) << binary;
        EXPECT_EQ(back.m_iValue, 42);
        EXPECT_EQ(back.m_pBack, &back);
        // The other format does not read the file.
        qCTextShared wrong;
        EXPECT_FALSE(LoadObjectFromFile(&wrong, name, !binary)) << binary;
        std::remove(path.c_str());
        // The file is gone by now, so opening it has to fail in either format.
        EXPECT_FALSE(LoadObjectFromFile(&back, name, binary)) << binary;
    }
    const qCTString<qChar> folder((::testing::TempDir() + "no_such_folder_b1/x.ob").c_str());
    EXPECT_FALSE(SaveObjectToFile(&shared, folder, true));
}
} // namespace
