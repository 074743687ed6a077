// Table objects that fail alone in the binary format: a loader that lets a record's damaged values
// cost that record only finds the next body after it (the format stores no lengths) and reads on;
// where the next body cannot be told for certain, or the damage is not the record's own, the whole
// load fails as before.
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// A flat record: a value and a counted list.
class qCResyncRecord : public qISerializable
{
    Q_META_CLASS(qCResyncRecord, 0x7E5B0401u)

public:
    i32 m_iValue = 0;
    qCTVector<u32> m_vItems;
    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && s.SerializeInt(m_iValue, "Value") && SerializeVector(s, m_vItems);
    }
};

// A record that reads a reference before its list.
class qCResyncLinked : public qCResyncRecord
{
    Q_META_CLASS(qCResyncLinked, 0x7E5B0402u)

public:
    qISerializable* m_pOther = nullptr;
    bool Serialize(qISerializer& s) override
    {
        return qISerializable::Serialize(s) && s.SerializeInt(m_iValue, "Value") &&
               s.SerializeReference(&m_pOther, "Other") && SerializeVector(s, m_vItems);
    }
};

// The root: a list of records it owns.
class qCResyncRoot : public qISerializable
{
    Q_META_CLASS(qCResyncRoot, 0x7E5B0403u)

public:
    ~qCResyncRoot() override
    {
        for (qCResyncRecord* record : m_vpRecords)
            delete record;
    }
    qCTVector<qCResyncRecord*> m_vpRecords;
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && SerializeVector(s, m_vpRecords); }
};

Q_META_CLASS_REGISTER(qCResyncRecord, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCResyncLinked, qCResyncRecord, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCResyncRoot, qISerializable, MetaClassOption_None, nullptr)

namespace
{
// Records fail alone; a record passed over reads -1 and no list.
class CResyncLoader : public qCBinaryLoader
{
public:
    int m_iSkipped = 0;

protected:
    bool MayFailAlone(const qISerializable& object) const override
    {
        return object.GetMetaClass()->IsKindOf(qCResyncRecord::GetStaticMetaClass());
    }
    void AfterBodyFailingAlone(u32 index, qISerializable& object, EBodyOutcome outcome, u64 mark) override
    {
        if (outcome == BodyOutcome_Skipped)
        {
            ++m_iSkipped;
            static_cast<qCResyncRecord&>(object).m_iValue = -1;
            static_cast<qCResyncRecord&>(object).m_vItems.Clear();
        }
        qCBinaryLoader::AfterBodyFailingAlone(index, object, outcome, mark);
    }
};

u32 WordAt(const std::vector<u8>& bytes, size_t at)
{
    u32 value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void SetWord(std::vector<u8>& bytes, size_t at, u32 value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// The opening of the body of the record of that value (its list of 4 - value items after the value,
// or after the reference of the linked one).
size_t BodyOf(const std::vector<u8>& bytes, i32 value, bool linked = false)
{
    const size_t count = linked ? 16 : 12;
    // Bodies follow the class and object tables, each ended by a closing tag.
    size_t start = 0;
    for (int tables = 0; tables < 2 && start + 4 <= bytes.size(); ++start)
        tables += WordAt(bytes, start) == ObjectBinary::kCloseTag ? 1 : 0;
    for (size_t at = start; at + count + 4 <= bytes.size(); ++at)
        if (WordAt(bytes, at) == ObjectBinary::kOpenTag && WordAt(bytes, at + 8) == u32(value) &&
            WordAt(bytes, at + count) == u32(4 - value))
            return at;
    return std::string::npos;
}

class ObjectBinaryResync : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // Records 1 to 3 with lists of 3, 2 and 1 items; the second one linked to the first when linked.
    static std::vector<u8> Image(bool linked = false)
    {
        qCResyncRoot root;
        for (i32 value = 1; value <= 3; ++value)
        {
            qCResyncRecord* record = linked && value == 2 ? new qCResyncLinked : new qCResyncRecord;
            record->m_iValue = value;
            for (i32 i = value; i <= 3; ++i)
                record->m_vItems.Append(u32(10 * value + i));
            root.m_vpRecords.Append(record);
        }
        if (linked)
            static_cast<qCResyncLinked*>(root.m_vpRecords[1])->m_pOther = root.m_vpRecords[0];
        qCTVector<u8> image;
        EXPECT_TRUE(SaveObjectToBinaryBuffer(&root, image));
        return std::vector<u8>(image.begin(), image.end());
    }

    static bool Load(const std::vector<u8>& bytes, qCResyncRoot& root, CResyncLoader& loader)
    {
        qCMemoryViewStream view(bytes.data(), u32(bytes.size()));
        return loader.Open(view) && loader.SerializeRoot(&root, "Object");
    }
};

TEST_F(ObjectBinaryResync, DamagedRecordFailsAloneAndTheRestReads)
{
    const std::vector<u8> image = Image();
    struct Case
    {
        const char* name;
        i32 damaged;
        std::vector<u8> bytes;
    };
    std::vector<Case> cases;
    // A list over the limit: its items are passed over as well.
    cases.push_back({"list count over the limit", 2, image});
    SetWord(cases.back().bytes, BodyOf(image, 2) + 12, 2000000u);
    // Cut short: the list is gone, the closing tag follows the value.
    cases.push_back({"cut short", 2, image});
    cases.back().bytes.erase(cases.back().bytes.begin() + long(BodyOf(image, 2) + 12),
                             cases.back().bytes.begin() + long(BodyOf(image, 2) + 24));
    // The last record cut short: the root's body follows it.
    cases.push_back({"last record cut short", 3, image});
    cases.back().bytes.erase(cases.back().bytes.begin() + long(BodyOf(image, 3) + 12),
                             cases.back().bytes.begin() + long(BodyOf(image, 3) + 16));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        qCResyncRoot root;
        CResyncLoader loader;
        ASSERT_TRUE(Load(c.bytes, root, loader)) << log.Text();
        ASSERT_EQ(root.m_vpRecords.GetCount(), 3u);
        for (i32 value = 1; value <= 3; ++value)
        {
            const qCResyncRecord& record = *root.m_vpRecords[u32(value - 1)];
            EXPECT_EQ(record.m_iValue, value == c.damaged ? -1 : value) << value;
            EXPECT_EQ(record.m_vItems.GetCount(), value == c.damaged ? 0u : u32(4 - value)) << value;
        }
        EXPECT_EQ(loader.m_iSkipped, 1);
        // One error: the record's own reports are held.
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains({"qCResyncRecord", "the read goes on after it"}));
    }

    // Without a loader that lets records fail alone the first case fails the load as before.
    qCTVector<u8> first;
    first.InsertRangeCopyAt(0, cases[0].bytes.data(), u32(cases[0].bytes.size()));
    qCResyncRoot plain;
    CLogCapture log;
    EXPECT_FALSE(LoadObjectFromBinaryBuffer(&plain, first));
}

// Damage that is not the record's values alone, or a next body that cannot be told for certain,
// fails the load with one error.
TEST_F(ObjectBinaryResync, UncertainDamageFailsTheLoad)
{
    const std::vector<u8> image = Image();
    const std::vector<u8> linked = Image(true);
    struct Case
    {
        const char* name;
        std::vector<u8> bytes;
    };
    std::vector<Case> cases;
    // The closing tag damaged: the first tag pair found is the next record's end.
    cases.push_back({"closing tag", image});
    SetWord(cases.back().bytes, BodyOf(image, 3) - 4, 0x12345678u);
    SetWord(cases.back().bytes, BodyOf(image, 2) + 12, 2000000u);
    // The opening names another class.
    cases.push_back({"opening", image});
    SetWord(cases.back().bytes, BodyOf(image, 2) + 4, 0x00FFFFFFu);
    // Nothing after the damage.
    cases.push_back({"cut at the damage", image});
    cases.back().bytes.resize(BodyOf(image, 2) + 14);
    // A record that read a reference before its damaged list keeps it: it cannot be reset.
    cases.push_back({"reference held", linked});
    SetWord(cases.back().bytes, BodyOf(linked, 2, true) + 16, 2000000u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        qCResyncRoot root;
        CResyncLoader loader;
        EXPECT_FALSE(Load(c.bytes, root, loader));
        EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
    }
}
} // namespace
