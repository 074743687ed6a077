// The value helpers built on the serializer operations: vectors (current and old tagged form,
// count limit), hash ids, type keys, bit vectors and the narrow integer forms.
#include "serialisation/RecordingSerializerTestSupport.h"
#include "serialisation/SerializerTestSupport.h"
#include "kernel/containers/BitVector.h"
#include "kernel/hashing/UniqueId.h"
#include "maths/Matrix.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// gtest calls SetUpTestSuite once, before the first test of this suite, so the meta system is
// started before the tests save or load reflected classes. The label test further down only
// formats text and therefore uses a plain TEST.
class SerializerHelpers : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Saves with fn, then loads the records back with fn; false when either side fails or the load
// does not use every record.
template <class Save, class Load>
bool RoundTrip(CRecords& records, Save&& save, Load&& load)
{
    // The saver fills the caller's records and the loader reads those same records back. They stay
    // with the caller afterwards, so a test can also check labels, kinds and raw values.
    CRecordingSaver saver(records);
    if (!save(saver))
        return false;
    CRecordingLoader loader(records);
    // A load that succeeds but stops early would hide a mismatch between the two directions, so
    // the read position must end exactly at the record count.
    return load(loader) && loader.GetPosition() == records.size();
}

// Answers every u32 read from a script and every float read with its read number.
class CScriptLoader : public CRecordingLoader
{
public:
    explicit CScriptLoader(std::vector<u32> uints) : CRecordingLoader(m_Empty), m_UInts(std::move(uints)) {}
    bool SerializeUInt(u32& v, const char*) override
    {
        // Running out of scripted values is a failed read, like reaching the end of real records.
        if (m_uNext >= m_UInts.size())
            return false;
        v = m_UInts[m_uNext++];
        return true;
    }
    bool SerializeFloat(float& v, const char*) override
    {
        // The value is the read's own number, counted from 0, so element i of a loaded float
        // vector holds i without a record for each element.
        v = float(m_uFloats++);
        return true;
    }
    CRecords m_Empty;
    std::vector<u32> m_UInts;
    size_t m_uNext = 0;
    // The number of float reads so far, which is also the next value handed out. Zero after a load
    // shows that no element was asked for.
    u32 m_uFloats = 0;
};

TEST_F(SerializerHelpers, VectorsRoundTripWithTheirLabels)
{
    qCTVector<float> floats;
    floats.Append(1.5f);
    floats.Append(-2.0f);
    qCTVector<qCTString<qChar>> strings;
    strings.Append(qCTString<qChar>("a"));
    strings.Append(qCTString<qChar>(""));
    strings.Append(qCTString<qChar>("c d"));
    qCTVector<i32> ints;
    ints.Append(-7);
    qCTVector<u32> uints;
    uints.Append(0xFFFFFFFFu);
    qCTVector<qCMatrix4> matrices;
    // Only one entry is changed. The others keep what the default constructor gave them, and the
    // check for 1 at [0][0] further down relies on that.
    matrices.AppendDefault()->m_af[3][1] = 9.0f;
    qCTVector<qCSerTestValue> values;
    values.AppendDefault()->m_iA = 11;
    values.AppendDefault()->m_iA = 12;

    CRecords records;
    // One lambda serves both directions, so saving and loading visit the six vectors in the same
    // order. Because of the && chain the first failure ends the run.
    auto both = [&](qISerializer& s, qCTVector<float>& f, qCTVector<qCTString<qChar>>& st, qCTVector<i32>& i,
                    qCTVector<u32>& u, qCTVector<qCMatrix4>& m, qCTVector<qCSerTestValue>& v) {
        return SerializeVector(s, f) && SerializeVector(s, st) && SerializeVector(s, i) && SerializeVector(s, u) &&
               SerializeVector(s, m) && SerializeVector(s, v);
    };
    qCTVector<float> f2;
    f2.Append(99.0f); // replaced, not appended to
    qCTVector<qCTString<qChar>> st2;
    qCTVector<i32> i2;
    qCTVector<u32> u2;
    qCTVector<qCMatrix4> m2;
    qCTVector<qCSerTestValue> v2;
    ASSERT_TRUE(RoundTrip(
        records, [&](qISerializer& s) { return both(s, floats, strings, ints, uints, matrices, values); },
        [&](qISerializer& s) { return both(s, f2, st2, i2, u2, m2, v2); }));

    ASSERT_EQ(f2.GetCount(), 2u);
    EXPECT_EQ(f2[0], 1.5f);
    EXPECT_EQ(f2[1], -2.0f);
    ASSERT_EQ(st2.GetCount(), 3u);
    EXPECT_STREQ(st2[2].CStr(), "c d");
    EXPECT_TRUE(st2[1].IsEmpty());
    ASSERT_EQ(i2.GetCount(), 1u);
    EXPECT_EQ(i2[0], -7);
    ASSERT_EQ(u2.GetCount(), 1u);
    EXPECT_EQ(u2[0], 0xFFFFFFFFu);
    ASSERT_EQ(m2.GetCount(), 1u);
    EXPECT_EQ(m2[0].m_af[3][1], 9.0f);
    EXPECT_EQ(m2[0].m_af[0][0], 1.0f);
    ASSERT_EQ(v2.GetCount(), 2u);
    EXPECT_EQ(v2[1].m_iA, 12);

    // Record 0 is the count of the first vector and records 1 and 2 are its two floats, so the
    // label of element 1 is found at index 2.
    EXPECT_EQ(records[0].m_sLabel, "Vector.Length");
    EXPECT_EQ(records[0].m_uValue, 2u);
    EXPECT_EQ(records[2].m_sLabel, "Vector[1]");
    // A matrix element is 16 floats labelled "value[]"; a class element is one object.
    size_t matrixFloats = 0;
    // The floats of the first vector are also of kind 'F' but carry "Vector[i]" labels, so both
    // conditions are needed to count the matrix entries alone.
    for (const CRecord& r : records)
        matrixFloats += r.m_cKind == 'F' && r.m_sLabel == "value[]";
    EXPECT_EQ(matrixFloats, 16u);
    // The last vector holds two class elements, and each leaves an object record followed by its
    // one integer. That makes four records, so the first element's object record is fourth from
    // the end.
    EXPECT_EQ(records[records.size() - 4].m_cKind, 'O');
    EXPECT_EQ(records[records.size() - 4].m_sLabel, "Vector[0]");
}

TEST(SerializerLabels, ElementLabelsShowTheIndexAsASignedInt)
{
    // The index is unsigned but printed as signed: 0x7FFFFFFF is the last positive label,
    // 0x80000000 becomes -2147483648 and 0xFFFFFFFF becomes -1. The longest label here has 19
    // characters, which with its terminator fits well into the 32 bytes below.
    const struct
    {
        u32 index;
        const char* label;
    } cases[] = {{0, "Vector[0]"},           {9, "Vector[9]"},
                 {10, "Vector[10]"},         {1000000, "Vector[1000000]"},
                 {0x7FFFFFFF, "Vector[2147483647]"}, {0x80000000, "Vector[-2147483648]"},
                 {0xFFFFFFFF, "Vector[-1]"}};
    for (const auto& c : cases)
    {
        char label[32];
        // With the buffer full of 'x', the comparison only succeeds if ElementLabel writes the
        // terminator itself.
        std::memset(label, 'x', sizeof(label));
        SerializerDetail::ElementLabel(label, c.index);
        EXPECT_STREQ(label, c.label);
    }
}

TEST_F(SerializerHelpers, VectorOfReferencesKeepsTheObjectsShared)
{
    qCSerTestHolder root;
    qCSerTestNode* shared = new qCSerTestNode;
    shared->m_iValue = 4;
    root.m_pRef1 = shared;
    qCTVector<qISerializable*> refs;
    refs.Append(shared);
    // A null reference takes up an element like any other and must come back as nullptr, without
    // shifting the ones after it.
    refs.Append(nullptr);
    refs.Append(&root);
    refs.Append(shared);

    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.qISerializer::SerializeRoot(&root, "Object")); // fills the object table
    ASSERT_TRUE(SerializeVector(saver, refs));

    CRecordingLoader loader(records);
    qCSerTestHolder loadedRoot;
    loader.SetRoot(&loadedRoot);
    qCSerTestNode other;
    // The loader's table is filled by hand in the order root, then shared node. Since the entries
    // are different objects from the saved ones, the checks below show that references are
    // resolved through the table: both uses of the shared node give &other.
    loader.GetObjectTable().Append(&other);
    qCTVector<qISerializable*> loaded;
    ASSERT_TRUE(SerializeVector(loader, loaded));
    ASSERT_EQ(loaded.GetCount(), 4u);
    EXPECT_EQ(loaded[0], &other);
    EXPECT_EQ(loaded[1], nullptr);
    EXPECT_EQ(loaded[2], &loadedRoot);
    EXPECT_EQ(loaded[3], &other);
    // loadedRoot and other are declared after the loader and so are destroyed before it. Emptying
    // the table first leaves it with no pointers to them.
    loader.GetObjectTable().Clear();
    // The node's reference members and the vector hold plain pointers, so the test owns the shared
    // node and frees it.
    delete shared;
}

TEST_F(SerializerHelpers, VectorCountLimitIsOneMillion)
{
    {
        // The script supplies only the count. The elements come from the read counter, so the last
        // one is 999999, which a float still holds exactly.
        CScriptLoader at({1000000u});
        qCTVector<float> v;
        ASSERT_TRUE(SerializeVector(at, v));
        EXPECT_EQ(v.GetCount(), 1000000u);
        EXPECT_EQ(v[999999], 999999.0f);
    }
    {
        CScriptLoader over({1000001u});
        qCTVector<float> v;
        // The vector starts with one element, so the zero count and capacity checked below show
        // that a refused count also drops the old contents and their storage.
        v.Append(1.0f);
        EXPECT_FALSE(SerializeVector(over, v));
        EXPECT_EQ(v.GetCount(), 0u);
        EXPECT_EQ(v.GetCapacity(), 0u); // nothing allocated
        // The count is refused before the first element is read.
        EXPECT_EQ(over.m_uFloats, 0u);
    }
}

TEST_F(SerializerHelpers, OldTaggedVectorsLoadLikeCurrentOnes)
{
    struct SCase
    {
        const char* className;
        bool baseRecord;
    };
    // The old form opens with a number, a class name and two more numbers. When the name is not
    // yet qISerializable, a second name with two numbers follows for the base. The count, the
    // elements and a closing number come after that in both cases.
    const SCase cases[] = {{"qCTVector<float>", true}, {"qISerializable", false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.className);
        CRecords records = {MakeRecordU('U', 0xAABB1111u), MakeRecordS(c.className), MakeRecordU('U', 1),
                            MakeRecordU('U', 0)};
        if (c.baseRecord)
        {
            records.push_back(MakeRecordS("qISerializable"));
            records.push_back(MakeRecordU('U', 1));
            records.push_back(MakeRecordU('U', 0));
        }
        records.push_back(MakeRecordU('U', 2));
        CRecord f;
        f.m_cKind = 'F';
        f.m_fValue = 0.25f;
        records.push_back(f);
        // push_back stored a copy, so the same record can be changed and added again without
        // touching the first one.
        f.m_fValue = 8.0f;
        records.push_back(f);
        records.push_back(MakeRecordU('U', 0xAABB2222u));

        CRecordingLoader loader(records);
        qCTVector<float> v;
        ASSERT_TRUE(SerializeVector(loader, v));
        // The closing number must be consumed too, or whatever follows the vector would be read
        // from the wrong place.
        EXPECT_EQ(loader.GetPosition(), records.size());
        ASSERT_EQ(v.GetCount(), 2u);
        EXPECT_EQ(v[0], 0.25f);
        EXPECT_EQ(v[1], 8.0f);
    }
    // A tagged vector without its count fails.
    CRecords truncated = {MakeRecordU('U', 0xAABB1111u), MakeRecordS("qISerializable"), MakeRecordU('U', 1),
                          MakeRecordU('U', 0)};
    CRecordingLoader loader(truncated);
    qCTVector<u32> v;
    EXPECT_FALSE(SerializeVector(loader, v));
}

TEST_F(SerializerHelpers, HashIdReadsRecomputeTheIdWithCaseKept)
{
    qCHashId saved("u_DiffuseColor"_qs);
    qCHashId loaded;
    CRecords records;
    ASSERT_TRUE(RoundTrip(
        records, [&](qISerializer& s) { return SerializeHashId(s, saved); },
        [&](qISerializer& s) { return SerializeHashId(s, loaded); }));
    EXPECT_EQ(loaded.GetId(), MakeHashId("u_DiffuseColor"_qs, 0));
    EXPECT_EQ(loaded.GetId(), saved.GetId());
    EXPECT_STREQ(loaded.GetNameString().CStr(), "u_DiffuseColor");
    EXPECT_EQ(records.size(), 1u);
    // A single string record is all that gets written. The id itself is not stored, so the equal
    // ids above can only come from hashing the loaded name again.
    EXPECT_EQ(records[0].m_cKind, 'S');

    // A failed read leaves the id alone.
    const CRecords wrong = {MakeRecordU('U', 3)};
    CRecordingLoader loader(wrong);
    qCHashId kept("keep"_qs);
    EXPECT_FALSE(SerializeHashId(loader, kept));
    EXPECT_EQ(kept.GetId(), MakeHashId("keep"_qs, 0));
    EXPECT_STREQ(kept.GetNameString().CStr(), "keep");
}

TEST_F(SerializerHelpers, TypeKeysRoundTripAndRefuseMoreThanEightLevels)
{
    qSMetaTypeKey key;
    key.Push(0x10u, false);
    key.Push(0x20u, true);
    key.Push(0x80000001u, true);
    qSMetaTypeKey loaded;
    loaded.Push(0x99u, true);
    loaded.Push(0x98u, true);
    loaded.Push(0x97u, true);
    loaded.Push(0x96u, true); // a stale fourth level must go
    CRecords records;
    ASSERT_TRUE(RoundTrip(
        records, [&](qISerializer& s) { return SerializeTypeKey(s, key); },
        [&](qISerializer& s) { return SerializeTypeKey(s, loaded); }));
    EXPECT_TRUE(loaded == key);
    EXPECT_EQ(loaded.m_uCount, 3u);
    // One record for the count and two for each of the three levels, the id and its const flag: 1
    // + 3 * 2 = 7.
    EXPECT_EQ(records.size(), 7u);

    // Eight levels are accepted. For 9 the file really contains nine levels, so the refusal comes
    // from the limit and not from missing records.
    for (u32 count : {8u, 9u, 0xFFFFFFFFu})
    {
        CRecords file = {MakeRecordU('U', count)};
        for (u32 i = 0; i < 9; ++i)
        {
            file.push_back(MakeRecordU('U', i + 1));
            // Odd levels are const and level i has the id i + 1, so level 7 must come back with id
            // 8, level 1 const and level 2 not.
            file.push_back(MakeRecordU('B', i & 1));
        }
        CRecordingLoader loader(file);
        qSMetaTypeKey k;
        EXPECT_EQ(SerializeTypeKey(loader, k), count == 8u) << count;
        if (count == 8u)
        {
            EXPECT_EQ(k.m_uCount, 8u);
            EXPECT_EQ(k.m_aIds[7], 8u);
            EXPECT_TRUE(k.IsConst(1));
            EXPECT_FALSE(k.IsConst(2));
        }
    }
}

TEST_F(SerializerHelpers, BitsVectorsRoundTripAndAnEmptyOneLeavesTheTargetAlone)
{
    qCBitVector bits;
    // Eleven bits take two bytes, and only the low 3 bits of the second are in use. The value 0x05
    // set below stays within them.
    bits.Resize(11);
    bits.GetData()[0] = 0xA5;
    bits.GetData()[1] = 0x05;
    qCBitVector loaded;
    CRecords records;
    std::vector<std::string> comments;
    {
        CRecordingSaver saver(records);
        ASSERT_TRUE(SerializeBitsVector(saver, bits));
        // The saver ends with this block, so its comments are copied out for the check below.
        comments = saver.m_Comments;
    }
    CRecordingLoader loader(records);
    ASSERT_TRUE(SerializeBitsVector(loader, loaded));
    EXPECT_EQ(comments, std::vector<std::string>{"qCBitsVector"});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].m_sLabel, "BitsCount");
    EXPECT_EQ(records[1].m_sLabel, "Bytes");
    EXPECT_EQ(records[1].m_vData.size(), 2u);
    ASSERT_EQ(loaded.GetBitCount(), 11u);
    EXPECT_EQ(loaded.GetData()[0], 0xA5);
    // The mask keeps the 3 bits that belong to the vector (11 - 8). Nothing is demanded of the 5
    // unused ones.
    EXPECT_EQ(loaded.GetData()[1] & 0x07, 0x05);

    // Only a count is present, so the load must succeed without asking for a byte block. The
    // target keeps its earlier 11 bits instead of becoming empty.
    const CRecords empty = {MakeRecordU('U', 0)};
    CRecordingLoader emptyLoader(empty);
    ASSERT_TRUE(SerializeBitsVector(emptyLoader, loaded));
    EXPECT_EQ(loaded.GetBitCount(), 11u);
}

TEST_F(SerializerHelpers, NarrowIntegersIndexesAndIds)
{
    i16 s = -2;
    // The same 16 bits as -2 in an i16, but this one must come back as 65534 without a sign.
    u16 u = 0xFFFE;
    qCUniqueId id;
    id.m_u32Val1 = 1;
    id.m_u32Val4 = 0xDEADBEEFu;
    u32 a = 5, b = 6;
    float four[4] = {1, 2, 3, 4};
    i16 s2 = 0;
    u16 u2 = 0;
    qCUniqueId id2;
    u32 a2 = 0, b2 = 0;
    float four2[4] = {};
    CRecords records;
    ASSERT_TRUE(RoundTrip(
        records,
        [&](qISerializer& ser) {
            return SerializeShort(ser, s, "S") && SerializeUShort(ser, u, "U") && SerializeUniqueId(ser, id) &&
                   SerializeUInt2(ser, a, b) && SerializeFloat4(ser, four);
        },
        [&](qISerializer& ser) {
            return SerializeShort(ser, s2, "S") && SerializeUShort(ser, u2, "U") && SerializeUniqueId(ser, id2) &&
                   SerializeUInt2(ser, a2, b2) && SerializeFloat4(ser, four2);
        }));
    EXPECT_EQ(s2, -2);
    EXPECT_EQ(records[0].m_iValue, -2); // sign-extended
    EXPECT_EQ(u2, 0xFFFE);
    EXPECT_EQ(id2, id);
    // The two short values take records 0 and 1, so the four parts of the id are records 2 to 5.
    EXPECT_EQ(records[5].m_sLabel, "m_u32Val4");
    EXPECT_EQ(a2, 5u);
    EXPECT_EQ(b2, 6u);
    EXPECT_EQ(four2[3], 4.0f);

    struct SCase
    {
        i64 stored;
        bool ok;
    };
    // With a limit of 5 the valid indexes are 0 to 4. The limit itself fails, and so do negative
    // values, down to the smallest i32.
    const SCase cases[] = {{-1, false}, {0, true}, {4, true}, {5, false}, {-2147483648LL, false}};
    for (const SCase& c : cases)
    {
        CRecords file = {MakeRecordU('I', 0)};
        // The signed field is set directly, so that the record can hold the negative cases.
        file[0].m_iValue = c.stored;
        CRecordingLoader loader(file);
        i32 index = 77;
        EXPECT_EQ(SerializeIndex(loader, index, 5, "Index"), c.ok) << c.stored;
    }
}
} // namespace
