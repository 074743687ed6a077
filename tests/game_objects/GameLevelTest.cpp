/*
 * Tests a game level through its life: finding, adding, renaming and deleting objects, streaming
 * as text and binary, and refusing stored data that breaks ownership. Helpers build small levels,
 * and several tests save one as text, edit the string and load it into a second level. Two test
 * classes count their live instances, and after each test both counts must be back at zero, which
 * exposes leaks. Level events are recorded as codes whose order the tests compare. The last part
 * feeds the game stream from a reader that builds its level in code.
 */
#include "game_framework/GameLevel.h"
#include "game_framework/GoGraph.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelStreamReader.h"
#include "game_objects/GameObject.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Counts live instances, so tests see what a level destroys.
class qCLevelTestGo : public qCGameObject
{
    Q_META_CLASS(qCLevelTestGo, 0x7E5D0001u)

public:
    qCLevelTestGo() { ++s_iAlive; }
    ~qCLevelTestGo() override { --s_iAlive; }
    // Shared by the tests of the process, so each test has to bring it back to zero for the next
    // one.
    static inline int s_iAlive = 0;
};

// A plug with fixed answers, enough for Fill to give its graph node something that is streamed as
// an object of its own.
class qCLevelTestPlug : public qI2dGraphPlug
{
    Q_META_CLASS(qCLevelTestPlug, 0x7E5D0003u)

public:
    const char* GetTypeName() const override { return "float"; }
    void GetDefaultValueCode(qCTString<qChar>& out) const override { out = "0"_qs; }
};

// An object that can be streamed but is no game object. Levels hold it as an owned object, and
// their object list must refuse it.
class qCLevelTestOwned : public qISerializable
{
    Q_META_CLASS(qCLevelTestOwned, 0x7E5D0002u)

public:
    qCLevelTestOwned() { ++s_iAlive; }
    ~qCLevelTestOwned() override { --s_iAlive; }
    // The value is the whole stored content. The 42 set by Fill shows after a load whether the
    // content came along.
    bool Serialize(qISerializer& s) override { return s.SerializeInt(m_iValue, "Value"); }
    i32 m_iValue = 0;
    static inline int s_iAlive = 0;
};
} // namespace

Q_META_CLASS_REGISTER(qCLevelTestGo, qCGameObject, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCLevelTestOwned, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCLevelTestPlug, qI2dGraphPlug, MetaClassOption_None, nullptr)

namespace
{
// Every event a level sends, in order.
struct CEvents
{
    // The codes as the tests meet them: 0 for a read, 1 for clearing, 4 for an added object, 5 for
    // a removal and 6 for a new name.
    std::vector<i32> m_vCodes;
    void On(const qSGameLevelEvent& event) { m_vCodes.push_back(event.m_iEvent); }
    // The level keeps a pointer to this recorder. The tests create the recorder before the level,
    // so it still exists for events sent while the level is destroyed.
    void Watch(qCGameLevel& level) { level.GetEventListeners().ConnectMember<&CEvents::On>(this); }
};

// The object is named before it is added, so the level sees an addition and no renaming. From then
// on the level owns it, unless it is removed again. With test set, the object is of the counted
// class.
qCGameObject* Go(qCGameLevel& level, const char* name, bool test = false)
{
    qCGameObject* object = test ? new qCLevelTestGo() : new qCGameObject();
    object->SetName(qCTStringRef<qChar>(name));
    level.AddGameObject(object);
    return object;
}

std::string Name(const qCGameObject* object)
{
    return object->GetName().CStr();
}

// Yields a distinct pointer for comparisons, with no game behind it, so it must not be
// dereferenced. Two ints in one test give two different games.
qIGame* FakeGame(int& storage)
{
    return reinterpret_cast<qIGame*>(&storage);
}

std::string SaveText(qCGameLevel& level)
{
    qCTString<qChar> text;
    EXPECT_TRUE(SaveObjectToTextString(&level, text));
    return text.CStr();
}

// The assertion makes a case fail when the stored form has changed, where a silent miss would load
// the unedited text. It ends this helper, not the calling test.
void ReplaceOnce(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

class GameLevelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Runs after the test body has returned, so its local levels are gone and must have destroyed
    // what they held.
    void TearDown() override
    {
        EXPECT_EQ(qCLevelTestGo::s_iAlive, 0);
        EXPECT_EQ(qCLevelTestOwned::s_iAlive, 0);
    }

    // Two objects, a graph node standing for the second, an owned object.
    static void Fill(qCGameLevel& level)
    {
        // The order matters to tests that go by index: in an empty level Door becomes object 0 and
        // Lamp object 1. Filling a level that already holds something appends to it.
        Go(level, "Door", true);
        qCGameObject* lamp = Go(level, "Lamp", true);
        auto* node = new qCGoGraphNodeObject();
        node->SetObject(lamp);
        node->AddOutputPlug<qCLevelTestPlug>("Out"_qs);
        level.GetGoGraph()->AddNode(node);
        auto* owned = new qCLevelTestOwned();
        owned->m_iValue = 42;
        // The node, its plug and the owned object pass to the level just as the game objects do,
        // so nothing is deleted here.
        level.AddOwnedObject(owned);
    }
};
} // namespace

TEST_F(GameLevelTest, FindsObjectsByNameAndClass)
{
    qCGameLevel level;
    EXPECT_EQ(level.GetGoGraph()->GetName(), "GoGraph"_qs);
    EXPECT_TRUE(level.GetGoGraph()->GetNodes().IsEmpty());
    qCGameObject* plain = Go(level, "Door");
    qCGameObject* unnamed = Go(level, "", true);
    qCGameObject* lamp = Go(level, "Lamp", true);

    EXPECT_EQ(level.FindGo(""_qs), nullptr); // even though an object has an empty name
    EXPECT_EQ(level.FindGo("Lamp"_qs), lamp);
    EXPECT_EQ(level.FindGo("lamp"_qs), nullptr);
    EXPECT_EQ(level.Sc_FindGo("Door"), plain);
    EXPECT_EQ(level.Sc_FindGo(nullptr), nullptr);
    // The search goes in order of adding and takes the first match: unnamed comes before lamp, and
    // plain is skipped because it is of the base class.
    EXPECT_EQ(level.FindGoOfClass(qCLevelTestGo::kTypeId), unnamed);
    EXPECT_EQ(level.FindGoOfClass(0x12345u), nullptr);
    // For the typed search an empty name means the first object of the class, while the plain
    // FindGo above answers null for it.
    EXPECT_EQ(level.FindGo<qCLevelTestGo>(""_qs), unnamed);
    EXPECT_EQ(level.FindGo<qCLevelTestGo>("Door"_qs), nullptr); // not of the class
    EXPECT_EQ(level.FindGo<qCLevelTestGo>("Lamp"_qs), lamp);
    EXPECT_EQ(level.FindGo<qCGameObject>("Lamp"_qs), lamp); // a kind of it
}

// The script method carries its help text as its description.
TEST_F(GameLevelTest, TheScriptMethodFindsAnObjectByItsName)
{
    const auto* meta = static_cast<const qCMetaClass*>(qCGameLevel::s_pMetaClass);
    const qIMetaMethod* method = meta->FindMethodByName("Sc_FindGo"_qs, false);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->GetDescription(), qCTString<qChar>("Find game object by name"));
    ASSERT_EQ(method->GetArgumentCount(), 1u);
    EXPECT_EQ(method->GetArgument(0)->GetName(), qCTString<qChar>("Name"));
}

TEST_F(GameLevelTest, AddingAndRemovingKeepBackReferencesAndTellListeners)
{
    int game = 0;
    CEvents events;
    qCGameLevel level;
    events.Watch(level);
    // The owner is set before objects are added, so each takes over the game pointer on being
    // added.
    level.SetOwner(FakeGame(game));
    qCGameObject* a = Go(level, "A", true);
    qCGameObject* b = Go(level, "B", true);
    qCGameObject* c = Go(level, "C", true);
    EXPECT_EQ(a->GetLevel(), &level);
    EXPECT_EQ(a->GetGame(), FakeGame(game));
    auto* node = new qCGoGraphNodeObject();
    node->SetObject(b);
    level.GetGoGraph()->AddNode(node);

    // Removal detaches without destroying: b is read afterwards and deleted by the test at the
    // end.
    level.RemoveGameObject(b);
    EXPECT_EQ(b->GetLevel(), nullptr);
    EXPECT_EQ(b->GetGame(), nullptr);
    // The node of a removed object goes with it: it would point at a destroyed object.
    EXPECT_EQ(level.GetGoGraph()->FindNodeOfObject(b), nullptr);
    // The level's own list is passed as the list to remove, so the method has to cope with its
    // argument shrinking while it works.
    level.RemoveGameObjects(level.GetGameObjects());
    EXPECT_TRUE(level.GetGameObjects().IsEmpty());
    // Three additions, the removal of b, and a single 5 for the two objects removed together.
    EXPECT_EQ(events.m_vCodes, (std::vector<i32>{4, 4, 4, 5, 5}));

    int other = 0;
    level.AddGameObject(c);
    // A new owner is also passed on to objects that are already in the level.
    level.SetOwner(FakeGame(other));
    EXPECT_EQ(c->GetGame(), FakeGame(other));
    // Both a and b lie outside the level by now. c was added again and is destroyed with the
    // level, so deleting it here too would destroy it twice.
    delete a;
    delete b;
}

TEST_F(GameLevelTest, RenameMakesNamesUnique)
{
    struct SCase
    {
        std::vector<const char*> m_vOthers; // names other objects of the level carry
        const char* m_pOwn;
        const char* m_pWanted;
        bool m_bMakeUnique;
        bool m_bResult;
        const char* m_pResultName;
        bool m_bEvent;
    };
    // A taken name gets "_1" or, if it ends in a number, the next free number, with leading zeros
    // kept where they fit: "Lamp07" gives "Lamp08", and "Lamp09" with "Lamp10" also taken gives
    // "Lamp11". Without m_bMakeUnique a taken name is refused and the old one stays.
    const SCase cases[] = {
        {{"Door"}, "X", "Door", true, true, "Door_1", true},
        {{"Door", "Door_1"}, "X", "Door_1", true, true, "Door_2", true},
        {{"Lamp07"}, "X", "Lamp07", true, true, "Lamp08", true},
        {{"A_9"}, "X", "A_9", true, true, "A_10", true},
        {{"Lamp09", "Lamp10"}, "X", "Lamp09", true, true, "Lamp11", true},
        {{"7"}, "X", "7", true, true, "8", true},
        {{"Door"}, "X", "Door", false, false, "X", false},
        {{}, "Same", "Same", false, true, "Same", false},
        {{"Other"}, "X", "Free", false, true, "Free", true},
    };
    for (const SCase& c : cases)
    {
        CEvents events;
        qCGameLevel level;
        for (const char* name : c.m_vOthers)
            Go(level, name);
        qCGameObject* object = Go(level, c.m_pOwn);
        // Connected after the objects were added, so the list holds nothing but what Rename sends.
        // Renaming an object to its own name succeeds without an event.
        events.Watch(level);
        EXPECT_EQ(level.Rename(object, qCTStringRef<qChar>(c.m_pWanted), c.m_bMakeUnique), c.m_bResult) << c.m_pWanted;
        EXPECT_EQ(Name(object), c.m_pResultName);
        EXPECT_EQ(events.m_vCodes, c.m_bEvent ? std::vector<i32>{6} : std::vector<i32>{}) << c.m_pWanted;
    }
}

TEST_F(GameLevelTest, DeletesMarkedObjectsAndClears)
{
    CEvents events;
    qCGameLevel level;
    Fill(level);
    Go(level, "Keep", true);
    events.Watch(level);
    // Two neighbours marked: the walk goes on at the same index after a removal.
    level.GetGameObjects()[0]->SetMarkedForDeletion(true);
    level.GetGameObjects()[1]->SetMarkedForDeletion(true);
    level.DeleteMarkedGameObjects();
    ASSERT_EQ(level.GetGameObjects().GetCount(), 1u);
    EXPECT_EQ(Name(level.GetGameObjects()[0]), "Keep");
    // The marked objects are destroyed and not just taken out, and the node that stood for Lamp
    // goes with them.
    EXPECT_EQ(qCLevelTestGo::s_iAlive, 1);
    EXPECT_TRUE(level.GetGoGraph()->GetNodes().IsEmpty());

    // The owned object of the first Fill is still held, so Clear has two of them to destroy.
    Fill(level);
    level.Clear();
    EXPECT_EQ(qCLevelTestGo::s_iAlive, 0);
    EXPECT_EQ(qCLevelTestOwned::s_iAlive, 0);
    EXPECT_TRUE(level.GetGameObjects().IsEmpty());
    EXPECT_TRUE(level.GetOwnedObjects().IsEmpty());
    EXPECT_TRUE(level.GetGoGraph()->GetNodes().IsEmpty());
    // The two deletions and two additions give an event each, while Clear sends a single 1 for
    // everything it removes.
    EXPECT_EQ(events.m_vCodes, (std::vector<i32>{5, 5, 4, 4, 1}));

    // The destructor destroys what the level still holds.
    auto* level2 = new qCGameLevel();
    Fill(*level2);
    // No check follows here: TearDown finds the counts wrong if the destructor left something
    // alive.
    delete level2;
}

TEST_F(GameLevelTest, OwnedObjectsAndActivation)
{
    std::vector<bool> seen;
    qCGameLevel level;
    auto* first = new qCLevelTestOwned();
    auto* second = new qCLevelTestOwned();
    level.AddOwnedObject(first);
    level.AddOwnedObject(second);
    // Both owned objects are of this kind, and the one added first is returned.
    EXPECT_EQ(level.FindOwnedObjectOfKind(qCLevelTestOwned::s_pMetaClass), first);
    EXPECT_EQ(level.FindOwnedObjectOfKind(qCGameObject::s_pMetaClass), nullptr);
    level.RemoveOwnedObject(first);
    EXPECT_EQ(level.FindOwnedObjectOfKind(qCLevelTestOwned::s_pMetaClass), second);
    // A removed owned object belongs to the caller again. The second one stays with the level,
    // which destroys it.
    delete first;

    struct CActivation
    {
        std::vector<bool>* m_pSeen;
        void On(bool active) { m_pSeen->push_back(active); }
    } listener{&seen};
    level.GetActivationListeners().ConnectMember<&CActivation::On>(&listener);
    level.SetActive(true);
    level.SetActive(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(level.IsActive());
}

TEST_F(GameLevelTest, TextAndBinaryFormsRoundTrip)
{
    qCGameLevel level;
    Fill(level);
    const std::string text = SaveText(level);

    CEvents events;
    qCGameLevel loaded;
    Fill(loaded); // a read replaces what the level held
    events.Watch(loaded);
    ASSERT_TRUE(LoadObjectFromTextString(&loaded, qCTString<qChar>(text.c_str())));
    // Saving the loaded level again and comparing the texts covers content that the single checks
    // below do not name.
    EXPECT_EQ(SaveText(loaded), text);
    // One 0 stands for the whole read: neither the replaced objects nor the new ones are reported
    // one by one.
    EXPECT_EQ(events.m_vCodes, std::vector<i32>{0});
    ASSERT_EQ(loaded.GetGameObjects().GetCount(), 2u);
    qCGameObject* lamp = loaded.FindGo("Lamp"_qs);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetLevel(), &loaded);
    ASSERT_NE(loaded.GetGoGraph(), nullptr);
    EXPECT_EQ(loaded.GetGoGraph()->GetName(), "GoGraph"_qs);
    // The node has to stand for the loaded Lamp, which shows that the reference inside the graph
    // was resolved to the new object.
    EXPECT_NE(loaded.GetGoGraph()->FindNodeOfObject(lamp), nullptr);
    auto* owned = static_cast<qCLevelTestOwned*>(loaded.FindOwnedObjectOfKind(qCLevelTestOwned::s_pMetaClass));
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->m_iValue, 42);

    qCTVector<u8> binary;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&level, binary));
    qCGameLevel fromBinary;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&fromBinary, binary));
    qCTVector<u8> again;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&fromBinary, again));
    // The counts are compared first because std::equal with three iterators reads as many bytes
    // from the second range as the first one has.
    EXPECT_TRUE(again.GetCount() == binary.GetCount() &&
                std::equal(binary.begin(), binary.end(), again.begin()));
}

TEST_F(GameLevelTest, OlderStoredVersionsRead)
{
    qCGameLevel level;
    Fill(level);
    const std::string current = SaveText(level);
    const std::string levelClass = "qCGameLevel[5776](1.6)";
    ASSERT_NE(current.find(levelClass), std::string::npos);
    // The level's body: the object list, "GoGraph=&n", the owned objects, "}".
    const size_t graph = current.find("GoGraph=&", current.find("Object=C"));
    const size_t owned = current.find('\n', graph) + 1;
    // The first closing brace after the graph reference ends the level's body, since that stretch
    // holds references and no nested objects.
    const size_t end = current.find('}', graph);

    struct SCase
    {
        u32 m_uMinor;
        bool m_bGraph;
        bool m_bOwned;
    };
    // Below minor version 2 the body ends after the object list, below 4 it ends after the graph,
    // and version 5 carries an extra list of strings. Versions 4 and 6 keep the body as saved.
    for (const SCase& c : {SCase{1, false, false}, SCase{3, true, false}, SCase{4, true, true},
                           SCase{5, true, true}, SCase{6, true, true}})
    {
        std::string text = current;
        if (c.m_uMinor < 2)
            text.erase(graph, end - graph);
        else if (c.m_uMinor < 4)
            text.erase(owned, end - owned);
        else if (c.m_uMinor == 5)
            text.insert(end, "u|Vector.Length=1\ns|(null)=Levels\ns|(null)=Old.level.ot\n");
        ReplaceOnce(text, levelClass, "qCGameLevel[5776](1." + std::to_string(c.m_uMinor) + ")");
        qCGameLevel loaded;
        ASSERT_TRUE(LoadObjectFromTextString(&loaded, qCTString<qChar>(text.c_str()))) << c.m_uMinor << "\n" << text;
        EXPECT_EQ(loaded.GetGameObjects().GetCount(), 2u) << c.m_uMinor;
        // A version 1 text leaves the loaded level with no graph at all, although a new level
        // starts with one.
        EXPECT_EQ(loaded.GetGoGraph() != nullptr, c.m_bGraph) << c.m_uMinor;
        EXPECT_EQ(loaded.GetOwnedObjects().GetCount(), c.m_bOwned ? 1u : 0u) << c.m_uMinor;
    }
}

TEST_F(GameLevelTest, ObjectListRefusesOtherClasses)
{
    qCGameLevel level;
    Fill(level);
    std::string text = SaveText(level);
    // The first listed object is made the owned object, which is no game object.
    const size_t body = text.find("Object=C");
    // The 11 skips "Vector[0]=&" and leads to the object's index in the table, which runs to the
    // end of the line. The owned object's index is then written over it.
    const size_t first = text.find("Vector[0]=&", body) + 11;
    const size_t ownedRef = text.find("Vector[0]=&", text.find("GoGraph=&", body)) + 11;
    const std::string ownedIndex = text.substr(ownedRef, text.find('\n', ownedRef) - ownedRef);
    text.replace(first, text.find('\n', first) - first, ownedIndex);
    qCGameLevel loaded;
    CLogCapture log;
    EXPECT_FALSE(LoadObjectFromTextString(&loaded, qCTString<qChar>(text.c_str())));
    // The message must name both the class found and the class required.
    EXPECT_TRUE(log.Contains({"qCLevelTestOwned", "qCGameObject"}, qSLogLevel::Error)) << log.Text();
}

TEST_F(GameLevelTest, ObjectsHeldTwiceAreRefused)
{
    qCGameLevel level;
    Fill(level);
    const std::string text = SaveText(level);
    // The object table: 0 the graph, 1 its node, 2 and 3 the objects, 4 the owned object, 5 the
    // node's plug. Each case makes one object held by two holders (or a holder hold itself).
    const std::string graphBody = "SingleObject0=C1\n{\nu|Vector.Length=0\n";
    // The pieces include the list length because it has to match the entries: listing a node twice
    // needs Length=2 as well as the second line.
    const std::string graphNodes = "u|Vector.Length=1\nVector[0]=&1\nu|Vector.Length=0\n}";
    // A node stores two plug lists one after the other. Its plug is in the second, and one case
    // puts it in both.
    const std::string nodePlugs = "SingleObject1=C2\n{\nu|Vector.Length=0\nu|Vector.Length=1\nVector[0]=&5\n";
    const std::string levelObjects = "Vector[1]=&3\nGoGraph=&0\n";
    const std::string levelOwned = "GoGraph=&0\nu|Vector.Length=1\nVector[0]=&4\n";
    struct SCase
    {
        const char* m_pWhat;
        std::string m_sFrom;
        std::string m_sTo;
    };
    const SCase cases[] = {
        {"an object listed twice", levelObjects, "Vector[1]=&2\nGoGraph=&0\n"},
        {"the level owning itself", levelOwned, "GoGraph=&0\nu|Vector.Length=1\nVector[0]=MAIN\n"},
        {"an owned listed object", levelOwned, "GoGraph=&0\nu|Vector.Length=1\nVector[0]=&2\n"},
        {"the graph owned too", levelOwned, "GoGraph=&0\nu|Vector.Length=1\nVector[0]=&0\n"},
        {"a graph node owned too", levelOwned, "GoGraph=&0\nu|Vector.Length=1\nVector[0]=&1\n"},
        {"a node listed twice", graphNodes, "u|Vector.Length=2\nVector[0]=&1\nVector[1]=&1\nu|Vector.Length=0\n}"},
        {"a graph inside itself", graphNodes, "u|Vector.Length=1\nVector[0]=&0\nu|Vector.Length=0\n}"},
        {"a plug in both lists", nodePlugs,
         "SingleObject1=C2\n{\nu|Vector.Length=1\nVector[0]=&5\nu|Vector.Length=1\nVector[0]=&5\n"},
        {"a plug of the graph and a node", graphBody, "SingleObject0=C1\n{\nu|Vector.Length=1\nVector[0]=&5\n"},
    };
    for (const SCase& c : cases)
    {
        std::string bad = text;
        ReplaceOnce(bad, c.m_sFrom, c.m_sTo);
        // A capture for each case, so that a message from one is not counted for the next.
        CLogCapture log;
        {
            // The scope ends the refused level before the counts are taken. A leak would leave
            // more than the source level's objects, a double destruction fewer.
            qCGameLevel loaded;
            EXPECT_FALSE(LoadObjectFromTextString(&loaded, qCTString<qChar>(bad.c_str()))) << c.m_pWhat;
        }
        // Which rule catches a case depends on the holders involved, so one of the four messages
        // is enough.
        EXPECT_TRUE(log.Contains("held", qSLogLevel::Error) || log.Contains("twice", qSLogLevel::Error) ||
                    log.Contains("contains", qSLogLevel::Error) || log.Contains("lists a plug", qSLogLevel::Error))
            << c.m_pWhat << ": " << log.Text();
        EXPECT_EQ(qCLevelTestGo::s_iAlive, 2) << c.m_pWhat; // the source level's
        EXPECT_EQ(qCLevelTestOwned::s_iAlive, 1) << c.m_pWhat;
    }
}

// ---------------------------------------------------------------------------------------------
// The game stream's parse: a reader that builds its level in code.

namespace
{
// Supplies the stream's level without using the text it is given: reading puts four objects into
// the level, and writing notes their games and stores what is left.
class CCodeLevelReader : public qCGameLevelStreamReader
{
public:
    bool ReadLevelText(qSGameStreamLevel& level, const qCTString<>&) override
    {
        if (m_bFail)
            return false;
        // Watching starts before the first object is added, so the four additions are recorded as
        // well.
        m_oEvents.Watch(*level.m_pLevel);
        Go(*level.m_pLevel, "A", true);
        Go(*level.m_pLevel, "Hidden", true)->SetEditorOnly(true);
        Go(*level.m_pLevel, "C", true);
        Go(*level.m_pLevel, "AlsoHidden", true)->SetEditorOnly(true);
        return true;
    }
    bool WriteLevelBinary(const qSGameStreamLevel& level, qCMemoryBinaryStream& out) override
    {
        // The editor-only objects are gone by now, so two games are noted. They show that the
        // objects knew their game while being written.
        for (qCGameObject* object : level.m_pLevel->GetGameObjects())
            m_vOwners.push_back(object->GetGame());
        // The tag goes in front of the level, and the test reads the buffer in the same order.
        const u32 tag = qCGameStream::kLevelBufferTag;
        out.Write(&tag, sizeof(tag));
        return SaveObjectToBinaryStream(level.m_pLevel, out);
    }

    bool m_bFail = false;
    // Kept in the reader because the temporary level is gone after the load, while the test reads
    // the codes later.
    CEvents m_oEvents;
    std::vector<qIGame*> m_vOwners;
};
} // namespace

TEST_F(GameLevelTest, GameStreamDropsExcludedObjects)
{
    CCodeLevelReader reader;
    // The reader is set globally and this one lives on the test's stack, so the former reader is
    // put back at the end.
    qIGameStreamLevelReader* previous = GetGameStreamLevelReader();
    SetGameStreamLevelReader(&reader);
    int game = 0;
    // The objects of the temporary level get their game from this context, and the test expects it
    // for both written objects.
    SetGameObjectContext(FakeGame(game));

    qCGameStream stream;
    ASSERT_TRUE(stream.Load());
    // Placed, two dropped, then cleared as the temporary level goes.
    EXPECT_EQ(reader.m_oEvents.m_vCodes, (std::vector<i32>{4, 4, 4, 4, 5, 5, 1}));
    EXPECT_EQ(reader.m_vOwners, (std::vector<qIGame*>{FakeGame(game), FakeGame(game)}));
    EXPECT_EQ(qCLevelTestGo::s_iAlive, 0); // the temporary level is gone

    // The buffer: 16, then a level holding only the kept objects.
    qCMemoryBinaryStream& buffer = stream.GetBuffer();
    u32 tag = 0;
    // Reading the tag moves the buffer on to the level behind it, so this has to come before
    // LoadObjectFromBinaryStream.
    ASSERT_TRUE(buffer.Read(&tag, sizeof(tag)));
    EXPECT_EQ(tag, 16u);
    {
        qCGameLevel level;
        ASSERT_TRUE(LoadObjectFromBinaryStream(&level, buffer));
        ASSERT_EQ(level.GetGameObjects().GetCount(), 2u);
        EXPECT_EQ(Name(level.GetGameObjects()[0]), "A");
        EXPECT_EQ(Name(level.GetGameObjects()[1]), "C");
    }

    // A rejected file leaves the stream as it was.
    const u32 size = buffer.GetSize();
    // ReadLevelText now returns before it adds anything, so the instance count stays at zero too.
    reader.m_bFail = true;
    EXPECT_FALSE(stream.Load());
    EXPECT_EQ(stream.GetBuffer().GetSize(), size);
    EXPECT_EQ(qCLevelTestGo::s_iAlive, 0);

    SetGameObjectContext(nullptr);
    SetGameStreamLevelReader(previous);
}

