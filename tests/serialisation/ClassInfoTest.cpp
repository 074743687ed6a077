/*
 * Checks how the class chain recorded in a file is matched against the chain of the object being
 * read, from three sources: a class table, inline chains in text files, and records read one after
 * another. The fixture fills a loader's table or text stream by hand and runs a harvester or a
 * whole load over it. Accepted classes are recorded with their versions in the loader's level map,
 * so a level must be entered before a harvester is run directly and left afterwards. Static
 * switches on qCTextRenamed steer its upgrade and are shared by all tests here.
 */
#include "serialisation/ObjectTextTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ClassInfo.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// In decimal this is 1941868, the id that the text chains and records below write for
// qISerializable.
constexpr u32 kSerializableId = 0x001DA16Cu;
constexpr u32 kNone = qSClassTableEntry::kNoParent;

class ClassInfoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // The switches are static members, so a value left set by one test would change how
    // qCTextRenamed upgrades in the next.
    void TearDown() override
    {
        qCTextRenamed::s_bRefuse = false;
        qCTextRenamed::s_uSkip = 0;
        qCTextRenamed::s_bAcceptAny = false;
    }

    // The parent is given by id, not by position in the table; kNone marks an entry as the end of
    // its chain.
    static qSClassTableEntry Entry(const char* name, u32 id, u16 major, u16 minor, u32 parent)
    {
        qSClassTableEntry e;
        e.m_sName = name;
        e.m_uId = id;
        e.m_uVersionMaj = major;
        e.m_uVersionMin = minor;
        e.m_uParentId = parent;
        return e;
    }

    // Runs a class-table harvester over object's chain, starting at the entry of startId.
    static bool HarvestTable(qISerializer& s, qISerializable& object, std::initializer_list<qSClassTableEntry> table,
                             u32 startId, bool* stopped = nullptr)
    {
        for (const qSClassTableEntry& e : table)
            s.GetClassTable().Append(e);
        // The lookup is built from the finished table, so this has to follow the last Append.
        s._BuildClassLookup();
        qCClassInfoLoaderHarvester harvester(s, object, startId);
        const bool ok = RunClassInfoHarvester(harvester, object.GetMetaClass());
        // Whether the harvester stopped is reported apart from its result, because a walk can
        // succeed and still have stopped before the end of the chain.
        if (stopped)
            *stopped = harvester.IsStopped();
        return ok;
    }

    // The root name has to be the one written in the text, which is "Object" both in the hand-made
    // files and in those saved by the tests here.
    static bool LoadText(const std::string& text, qISerializable& root)
    {
        qCMemoryTextStream stream;
        stream.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
        qCTextLoader loader;
        return loader.Open(stream) && loader.SerializeRoot(&root, "Object");
    }
};

TEST_F(ClassInfoTest, ClassTableVersionsAreMatchedAndRecorded)
{
    // The thing's class is at 1.3: files of 1.0 to 1.3 are read, newer minors and other majors not.
    struct SCase
    {
        u16 major;
        u16 minor;
        bool ok;
    } cases[] = {{1, 0, true}, {1, 3, true}, {1, 4, false}, {2, 0, false}, {0, 3, false}};
    for (const SCase& c : cases)
    {
        qCTextLoader loader;
        // Opens the level whose map receives the harvested versions; the map is read before
        // _LeaveLevel closes it.
        ASSERT_TRUE(loader._EnterLevel());
        qCTextThing thing;
        const bool ok = HarvestTable(loader, thing,
                                     {Entry("qISerializable", kSerializableId, 1, 0, kNone),
                                      Entry("qCTextBase", qCTextBase::kTypeId, 1, 0, kSerializableId),
                                      Entry("qCTextThing", qCTextThing::kTypeId, c.major, c.minor, qCTextBase::kTypeId)},
                                     qCTextThing::kTypeId);
        EXPECT_EQ(ok, c.ok) << c.major << "." << c.minor;
        if (ok)
        {
            const qSClassInfo* recorded = loader._GetLevelMap()->Find(qCTextThing::kTypeId);
            ASSERT_NE(recorded, nullptr);
            EXPECT_EQ(recorded->m_uMinor, c.minor);
            EXPECT_EQ(loader.GetClassVersion(qCTextThing::kTypeId).m_uMinor, c.minor);
            // One record for each class of the chain: qCTextThing, qCTextBase and qISerializable.
            EXPECT_EQ(loader._GetLevelMap()->GetCount(), 3u);
        }
        loader._LeaveLevel();
    }
}

TEST_F(ClassInfoTest, UpgradesSettleRenamesSkipsAndRefusals)
{
    // The object's chain is qCTextRenamed, qISerializable; the file records one class for the
    // first, with the given parent, and qISerializable.
    struct SCase
    {
        // A row describes the file's first class and the switches for the object's upgrade. With
        // "chain ends early" the file has no entry left for qISerializable and the load fails;
        // with "upgrade skips the base" the same short chain passes, because a skip of 1 accounts
        // for that missing class.
        const char* name;
        const char* fileName;
        u32 parent;
        bool refuse;
        u32 skip;
        bool acceptAny;
        bool ok;
        bool stopped;
        bool retired = false; // the file also records the current class, as the first one's parent
    } cases[] = {
        {"same name", "qCTextRenamed", kSerializableId, false, 0, false, true, false},
        // A retired subclass read as its parent: the file names the current class as its parent
        // and records it next; the object reads as that class.
        {"retired subclass", "qCTextOldName", qCTextRenamed::kTypeId, false, 0, false, true, false, true},
        {"retired subclass, parent not recorded", "qCTextOldName", qCTextRenamed::kTypeId, false, 0, false, false,
         false},
        {"renamed", "qCTextOldName", kSerializableId, false, 0, false, true, false},
        {"upgrade refuses", "qCTextOldName", kSerializableId, true, 0, false, false, false},
        {"no rule for the name", "qCTextOther", kSerializableId, false, 0, false, false, false},
        {"chain ends early", "qCTextRenamed", kNone, false, 0, false, false, false},
        {"upgrade skips the base", "qCTextOldName", kNone, false, 1, false, true, false},
        // True without settling: this level is compared, the rest of the chain is not.
        {"unsettled", "qCTextOther", kNone, false, 0, true, true, true},
    };
    for (const SCase& c : cases)
    {
        qCTextRenamed::s_bRefuse = c.refuse;
        qCTextRenamed::s_uSkip = c.skip;
        qCTextRenamed::s_bAcceptAny = c.acceptAny;
        // Any name but the current one gets a foreign id, so the class cannot be matched by id and
        // the upgrade has to decide.
        const u32 fileId = std::string(c.fileName) == "qCTextRenamed" ? qCTextRenamed::kTypeId : 0x7E5B0F00u;
        qCTextLoader loader;
        qCTextRenamed object;
        bool stopped = false;
        // Both tables start the walk at fileId. The retired form adds an entry for qCTextRenamed,
        // so the parent id named by the first class can be found; without that entry the same
        // parent id leads nowhere and the load fails.
        const bool ok =
            c.retired ? HarvestTable(loader, object,
                                     {Entry("qISerializable", kSerializableId, 1, 0, kNone),
                                      Entry(c.fileName, fileId, 1, 0, c.parent),
                                      Entry("qCTextRenamed", qCTextRenamed::kTypeId, 1, 0, kSerializableId)},
                                     fileId, &stopped)
                      : HarvestTable(loader, object,
                                     {Entry("qISerializable", kSerializableId, 1, 0, kNone),
                                      Entry(c.fileName, fileId, 1, 0, c.parent)},
                                     fileId, &stopped);
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(stopped, c.stopped) << c.name;
    }
}

TEST_F(ClassInfoTest, InlineChainsOfOlderTextFiles)
{
    // Builds a complete file with a single object whose body sets Value to 4, so the chain is the
    // one part that differs between cases.
    auto file = [](const char* chain) {
        return std::string("//QPROJECT qCTextSaver\n//V1.9\n//FLAGS=0\n*Objects=0\nObject=") + chain +
               "\n{\ni|Value=4\n}\n";
    };
    struct SCase
    {
        // An element is a name, an optional id in brackets and a version in parentheses, closed by
        // a comma. The bracketed id must be a number, so "[12x]" is refused, as are a version
        // without its closing parenthesis and a name without a version.
        const char* chain;
        bool ok;
    } cases[] = {
        {"qCTextRenamed[2119893254](1.0),qISerializable[1941868](1.0),", true},
        {"qCTextRenamed(1.0),qISerializable(1.0),", true},
        {"qCTextOldName(1.0),qISerializable(1.0),", true},
        {"qCTextRenamed(1.0),", false}, // fewer classes than the chain, no upgrade supplies one
        {"qCTextRenamed(1.1),qISerializable(1.0),", false},
        {"qCTextRenamed[12x](1.0),qISerializable(1.0),", false},
        {"qCTextRenamed(1.0", false},
        {"qCTextRenamed", false},
    };
    for (const SCase& c : cases)
    {
        qCTextRenamed object;
        EXPECT_EQ(LoadText(file(c.chain), object), c.ok) << c.chain;
        // A refused chain stops the load before the body is read, so the value keeps its initial 0
        // instead of becoming 4.
        EXPECT_EQ(object.m_iValue, c.ok ? 4 : 0) << c.chain;
    }
}

TEST_F(ClassInfoTest, BinaryClassRecordsAreReadThroughTheLoader)
{
    // The records are read through the serializer's own operations, so a text loader stands in.
    struct SCase
    {
        // The file version decides the record layout: at 1.9 a record is name, id, major, minor,
        // while at 1.4 it has no id. The 1.4 case therefore succeeds with nothing recorded under
        // the class's id, and the one that ends after its major fails for want of a minor.
        const char* version;
        const char* records;
        bool ok;
        // The fourth number of the first record is its minor. A minor of 0 is accepted and
        // recorded, while 1 is newer than the class and refuses the object before a second record
        // is needed.
        u32 recordedMinor; // of recordedId in the level map; ~0 for none
        u32 recordedId = qCTextRenamed::kTypeId;
        bool refuse = false; // the object refuses every upgrade
    } cases[] = {
        {"//V1.9\n//FLAGS=0\n", "s|ClassName=qCTextRenamed\nu|=2119893254\nu|=1\nu|=0\n"
                                "s|ClassName=qISerializable\nu|=1941868\nu|=1\nu|=0\n", true, 0},
        {"//V1.9\n//FLAGS=0\n", "s|ClassName=qCTextRenamed\nu|=2119893254\nu|=1\nu|=1\n", false, ~0u},
        {"//V1.4\n//FLAGS=0\n", "s|ClassName=qCTextOldName\nu|=1\nu|=0\ns|ClassName=qISerializable\nu|=1\nu|=0\n",
         true, ~0u},
        {"//V1.4\n//FLAGS=0\n", "s|ClassName=qCTextOldName\nu|=1\n", false, ~0u},
        // A stored id of 0 counts as none: the renamed class is upgraded by name and nothing is
        // recorded under 0.
        {"//V1.9\n//FLAGS=0\n", "s|ClassName=qCTextOldName\nu|=0\nu|=1\nu|=0\n"
                                "s|ClassName=qISerializable\nu|=1941868\nu|=1\nu|=0\n", true, ~0u, 0},
        // The upgrade is asked, and its refusal refuses the object.
        {"//V1.9\n//FLAGS=0\n", "s|ClassName=qCTextOldName\nu|=0\nu|=1\nu|=0\n", false, ~0u, 0, true},
    };
    for (const SCase& c : cases)
    {
        // Set anew for each case, so that the refusal asked for by the last one does not reach any
        // other.
        qCTextRenamed::s_bRefuse = c.refuse;
        const std::string text = std::string("//QPROJECT qCTextSaver\n") + c.version + c.records;
        qCMemoryTextStream stream;
        stream.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
        qCTextLoader loader;
        ASSERT_TRUE(loader.Open(stream));
        ASSERT_TRUE(loader._EnterLevel());
        qCTextRenamed object;
        qCBinaryLoaderHarvester harvester(loader, object);
        EXPECT_EQ(RunClassInfoHarvester(harvester, object.GetMetaClass()), c.ok) << c.records;
        const qSClassInfo* recorded = loader._GetLevelMap()->Find(c.recordedId);
        // A missing record is mapped to ~0, which keeps it apart from a recorded minor of 0.
        EXPECT_EQ(recorded ? recorded->m_uMinor : ~0u, c.recordedMinor) << c.records;
        loader._LeaveLevel();
    }
}

TEST_F(ClassInfoTest, RecordedNestingStopsAtThirtyLevels)
{
    for (u32 depth : {29u, 30u})
    {
        qCTextNest nest;
        nest.m_uDepth = depth;
        qCMemoryTextStream stream;
        qCTextSaver saver;
        // Saving must succeed at both depths, as the limit under test applies to reading: depth 30
        // gives 31 levels, is written in full and is then refused.
        ASSERT_TRUE(saver.Open(stream) && saver.SerializeRoot(&nest, "Object"));
        qCTextNest back;
        const std::string text(stream.m_sText.CStr(), stream.m_sText.GetLength());
        // The root and 29 nested objects make 30 levels.
        EXPECT_EQ(LoadText(text, back), depth == 29) << depth;
    }
}
} // namespace

namespace
{
TEST_F(ClassInfoTest, ClassVersionOnItsOwnIsTwoNamedWords)
{
    qCMemoryTextStream stream;
    {
        qCTextSaver saver;
        ASSERT_TRUE(saver.Open(stream));
        qSClassVersion version{2, 7};
        ASSERT_TRUE(SerializeClassVersion(saver, version));
    }
    const std::string text(stream.m_sText.CStr(), stream.m_sText.GetLength());
    EXPECT_NE(text.find("u|m_u16Major=2\nu|m_u16Minor=7\n"), std::string::npos);
    // The loader reads 32-bit words but keeps 16 bits of each: 65537 is 65536 + 1, so the major
    // comes back as 1. The text is appended behind the saved version, hence the first read below
    // still gives 2.7 and the second gives 1.1.
    stream.m_sText.Append("u|m_u16Major=65537\nu|m_u16Minor=1\n"_qs);
    qCTextLoader loader;
    ASSERT_TRUE(loader.Open(stream));
    qSClassVersion version;
    ASSERT_TRUE(SerializeClassVersion(loader, version));
    EXPECT_EQ(version, (qSClassVersion{2, 7}));
    ASSERT_TRUE(SerializeClassVersion(loader, version));
    EXPECT_EQ(version, (qSClassVersion{1, 1}));
}
} // namespace
