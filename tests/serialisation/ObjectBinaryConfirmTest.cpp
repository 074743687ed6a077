// Edge cases of the object binary format that the format's own tests leave out: the saver's class
// limit, a failing close, object tables naming classes that are not stored, records that need
// an upgrade in files of many objects, and one loader reading two files.
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/ObjectTextTestSupport.h"
#include "platform/FileSizeLimitTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// An object whose meta class is its own, made at run time: many of them need many classes.
class qCManyClassesObject : public qISerializable
{
public:
    explicit qCManyClassesObject(qIMetaClass* meta) : m_pMeta(meta) {}
    qIMetaClass* GetMetaClass() const override { return m_pMeta; }
    u32 GetTypeId() const override { return m_pMeta->GetTypeId(); }

private:
    qIMetaClass* m_pMeta;
};

// A root that refers to every object of a list.
class qCConfirmRoot : public qISerializable
{
    Q_META_CLASS(qCConfirmRoot, 0x7E5C0901u)

public:
    qCTVector<qISerializable*> m_vRefs; // not owned
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && SerializeVector(s, m_vRefs); }
};

Q_META_CLASS_REGISTER(qCConfirmRoot, qISerializable, MetaClassOption_None, nullptr)

namespace
{
class ObjectBinaryConfirmTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(ObjectBinaryConfirmTest, SaverRefusesMoreClassesThanTheFormatHolds)
{
    // The root and qISerializable take two entries; n more classes make n + 2.
    auto save = [](u32 extra) {
        std::vector<qCMetaClass*> classes;
        std::vector<qCManyClassesObject*> objects;
        qCConfirmRoot root;
        auto* base = static_cast<qCKindMetaClass*>(qISerializable::GetStaticMetaClass());
        for (u32 i = 0; i < extra; ++i)
        {
            auto* meta = new qCMetaClass;
            meta->SetName(qCTStringRef<qChar>("qCManyClass"));
            meta->SetTypeId(0x7E5D0000u + i);
            meta->SetBaseClass(base);
            classes.push_back(meta);
            objects.push_back(new qCManyClassesObject(meta));
            root.m_vRefs.Append(objects.back());
        }
        qCTVector<u8> bytes;
        const bool ok = SaveObjectToBinaryBuffer(&root, bytes);
        for (auto* object : objects)
            delete object;
        for (auto* meta : classes)
            delete meta;
        return ok;
    };
    CLogCapture log;
    EXPECT_TRUE(save(510));
    EXPECT_TRUE(log.Lines().empty()) << log.Text();
    EXPECT_FALSE(save(511));
    EXPECT_TRUE(log.Contains({"513 classes", "512"}, qSLogLevel::Error)) << log.Text();
}

TEST_F(ObjectBinaryConfirmTest, FailedCloseFailsTheSave)
{
    // The writes fit the stream's buffer; the disk (a file-size limit here) refuses them when they
    // are flushed at the close, and the old file stays.
    const std::string path = ::testing::TempDir() + "failed_close.ob";
    std::ofstream(path, std::ios::binary) << "old";
    CLogCapture log;
    qCTextShared shared;
    {
        ScopedFileSizeLimit limit(8);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(SaveObjectToBinaryFile(&shared, path.c_str()));
    }
    EXPECT_TRUE(log.Contains({"failed_close.ob", "last bytes could not be written"}, qSLogLevel::Error)) << log.Text();
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    std::remove(path.c_str());
    // A device is no file to replace: /dev/full is refused at the open.
    log.Clear();
    EXPECT_FALSE(SaveObjectToBinaryFile(&shared, "/dev/full"));
    EXPECT_TRUE(log.Contains({"/dev/full", "cannot be opened for writing"}, qSLogLevel::Error)) << log.Text();
}

TEST_F(ObjectBinaryConfirmTest, ObjectTablesNamingNoStoredClassAreRefused)
{
    // A registered class that is not a kind of qISerializable, and an abstract one, as an
    // object-table entry.
    const struct
    {
        const char* name;
        u32 id;
        const char* refusal;
    } kCases[] = {{"qIAccess", 0x001C5253u, "not a stored class"}, {"qIGoPtr", 0x022E97D6u, "is abstract"}};
    for (const auto& c : kCases)
    {
        SBytes b;
        b.U32(16).U32(0).U32(ObjectBinary::kOpenTag).U32(3);
        b.Class("qCTextShared", kSharedId, kSerializableId).Class("qISerializable", kSerializableId, 0xFFFFFFFFu);
        b.Class(c.name, c.id, 0xFFFFFFFFu).U32(ObjectBinary::kCloseTag);
        b.U32(ObjectBinary::kOpenTag).U32(1).U32(2).U32(ObjectBinary::kCloseTag);
        b.SharedBody(1, 0xFFFFFFFFu);
        CLogCapture log;
        qCTextShared root;
        EXPECT_FALSE(LoadBinaryBytes(b.v, root)) << c.name;
        EXPECT_TRUE(log.Contains({c.name, c.refusal})) << log.Text();
    }
}

TEST_F(ObjectBinaryConfirmTest, UpgradedRecordsApplyToEveryObjectOfTheClass)
{
    // Three objects of a class stored under its old name: each body's record goes through the
    // upgrade rule, not only the first one's.
    SBytes b;
    b.U32(16).U32(0).U32(ObjectBinary::kOpenTag).U32(3);
    b.Class("qCConfirmRoot", 0x7E5C0901u, kSerializableId).Class("qISerializable", kSerializableId, 0xFFFFFFFFu);
    b.Class("qCTextOldName", 0x7E5B0106u, kSerializableId).U32(ObjectBinary::kCloseTag);
    b.U32(ObjectBinary::kOpenTag).U32(3).U32(2).U32(2).U32(2).U32(ObjectBinary::kCloseTag);
    for (i32 value : {4, 5, 6})
        b.U32(ObjectBinary::kOpenTag).U32(2).U32(u32(value)).U32(ObjectBinary::kCloseTag);
    b.U32(ObjectBinary::kOpenTag).U32(0).U32(3).U32(0).U32(1).U32(2).U32(ObjectBinary::kCloseTag);
    qCConfirmRoot root;
    ASSERT_TRUE(LoadBinaryBytes(b.v, root));
    ASSERT_EQ(root.m_vRefs.GetCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        auto* renamed = dynamic_cast<qCTextRenamed*>(root.m_vRefs[i]);
        ASSERT_NE(renamed, nullptr);
        EXPECT_EQ(renamed->m_iValue, i32(4 + i));
        delete renamed;
    }

    // Refused by the rule: every object of the class fails, the first as the later ones.
    qCTextRenamed::s_bRefuse = true;
    CLogCapture log;
    qCConfirmRoot refused;
    const bool loaded = LoadBinaryBytes(b.v, refused);
    qCTextRenamed::s_bRefuse = false;
    EXPECT_FALSE(loaded);
    for (qISerializable* object : refused.m_vRefs)
        delete object;
}

TEST_F(ObjectBinaryConfirmTest, OneLoaderReadsTwoFilesAfresh)
{
    // The second file's class 0 is another class: what matched in the first file is not taken for
    // granted in the second.
    SBytes first;
    first.SharedHeader().U32(ObjectBinary::kOpenTag).U32(0).U32(ObjectBinary::kCloseTag).SharedBody(3, 0xFFFFFFFFu);
    SBytes second;
    second.U32(16).U32(0).U32(ObjectBinary::kOpenTag).U32(2);
    second.Class("qCConfirmRoot", 0x7E5C0901u, kSerializableId).Class("qISerializable", kSerializableId, 0xFFFFFFFFu);
    second.U32(ObjectBinary::kCloseTag).U32(ObjectBinary::kOpenTag).U32(0).U32(ObjectBinary::kCloseTag);
    second.SharedBody(3, 0xFFFFFFFFu);
    qCBinaryLoader loader;
    qCMemoryBinaryStream one;
    FillStream(one, first.v);
    qCTextShared root;
    ASSERT_TRUE(loader.Open(one) && loader.SerializeRoot(&root, "Object"));
    EXPECT_EQ(root.m_iValue, 3);
    qCMemoryBinaryStream two;
    FillStream(two, second.v);
    CLogCapture log;
    qCTextShared again;
    EXPECT_FALSE(loader.Open(two) && loader.SerializeRoot(&again, "Object"));
}
} // namespace
