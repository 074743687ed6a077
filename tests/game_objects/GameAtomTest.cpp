/*
 * Tests the tree of composites and leaves beneath the game objects: the order in which a composite
 * passes scene and game events to its children, the rules of its child list, and the owner of a
 * leaf. A test atom writes each event, with its owner's flags at that moment, into a list the
 * fixture publishes through a global pointer. Two further tests use tables, one for the reflected
 * class hierarchy and one for the rules that translate class names found in old records.
 */
#include "game_objects/GameAtom.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoComponent.h"
#include "game_objects/PosRotGo.h"

#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Points at the running fixture's list and is null between tests; atoms check it before writing.
std::vector<std::string>* gpCalls = nullptr;

// An atom that records each call with its owner's flags at that moment.
class qCTestAtom : public qIGameLeaf
{
    Q_META_CLASS(qCTestAtom, 0x7E5C0C01u)

public:
    // The name is kept as a bare pointer, so it must outlive the atom; the tests pass string
    // literals. The owner is stored by the base and does not put the atom into any child list.
    explicit qCTestAtom(const char* name = "", qIGameComposite* owner = nullptr) : qIGameLeaf(owner), m_pName(name) {}

    void OnEnterScene() override
    {
        // Enter and start call the base before logging, exit and stop log before calling it. Each
        // line is thus written while the atom itself still has, or already has, the state in
        // question.
        qIGameLeaf::OnEnterScene();
        Log("enter");
    }
    void OnSceneChanged() override { Log("changed"); }
    void OnExitScene() override
    {
        Log("exit");
        qIGameLeaf::OnExitScene();
    }
    void OnGameStart() override
    {
        qIGameLeaf::OnGameStart();
        Log("start");
    }
    void OnGameStop() override
    {
        Log("stop");
        qIGameLeaf::OnGameStop();
    }
    void OnGameReset() override { Log("reset"); }

private:
    void Log(const char* what)
    {
        // The owner comes back untyped, so this cast cannot check it. It holds when the owner was
        // given as a qIGameComposite, as the constructor demands; an atom with some other owner
        // must not receive events.
        const auto* owner = static_cast<qIGameComposite*>(GetOwner());
        std::string line = std::string(m_pName) + ":" + what;
        // Example: an atom "A" in a composite that is in the scene and playing logs "A:start owner
        // in playing"; without an owner the line ends after the event name.
        if (owner)
            line += std::string(" owner") + (owner->IsInScene() ? " in" : " out") + (owner->IsPlaying() ? " playing" : "");
        if (gpCalls)
            gpCalls->push_back(line);
    }
    const char* m_pName;
};

class qCTestComposite : public qIGameComposite
{
    Q_META_CLASS(qCTestComposite, 0x7E5C0C02u)
};
} // namespace

Q_META_CLASS_REGISTER(qCTestAtom, qIGameLeaf, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTestComposite, qIGameComposite, MetaClassOption_NoCopy, nullptr)

namespace
{
class GameAtoms : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { gpCalls = &m_Calls; }
    // The list is a member of the fixture and is destroyed with it, so the global pointer must not
    // keep its address.
    void TearDown() override { gpCalls = nullptr; }
    std::vector<std::string> m_Calls;
};

TEST_F(GameAtoms, CompositesNotifyTheNewestChildFirstAroundTheirOwnFlags)
{
    qCTestComposite composite;
    // Owner and list membership are separate links: the constructor sets the first, AddAtom the
    // second. Both are needed here, one for the logged flags and one for receiving events.
    qCTestAtom a("A", &composite), b("B", &composite), c("C", &composite);
    ASSERT_TRUE(composite.AddAtom(&a));
    ASSERT_TRUE(composite.AddAtom(&b));
    ASSERT_TRUE(composite.AddAtom(&c));

    composite.OnEnterScene();
    composite.OnGameStart();
    composite.OnSceneChanged();
    composite.OnGameReset();
    composite.OnGameStop();
    composite.OnExitScene();
    // The composite raises its own flag before telling the children and lowers it after they have
    // been told. So "enter" already sees "in" and "stop" still sees "playing", while "exit" sees
    // just "in" because the stop before it has cleared the other flag. Added as A, B, C, the
    // children are called C, B, A.
    EXPECT_EQ(m_Calls, (std::vector<std::string>{
                           "C:enter owner in", "B:enter owner in", "A:enter owner in",
                           "C:start owner in playing", "B:start owner in playing", "A:start owner in playing",
                           "C:changed owner in playing", "B:changed owner in playing", "A:changed owner in playing",
                           "C:reset owner in playing", "B:reset owner in playing", "A:reset owner in playing",
                           "C:stop owner in playing", "B:stop owner in playing", "A:stop owner in playing",
                           "C:exit owner in", "B:exit owner in", "A:exit owner in"}));
    EXPECT_FALSE(composite.IsInScene());
    EXPECT_FALSE(composite.IsPlaying());
    EXPECT_FALSE(a.IsInScene());
    // The atoms were declared after the composite and are destroyed first, so they are unlinked
    // while they still exist.
    composite.RemoveAllAtoms();
}

TEST_F(GameAtoms, AnEmptyCompositeOnlyChangesItsFlags)
{
    // With no children the flags must still change, so they cannot depend on a walk through the
    // list.
    qCTestComposite composite;
    composite.OnEnterScene();
    composite.OnGameStart();
    EXPECT_TRUE(composite.IsInScene());
    EXPECT_TRUE(composite.IsPlaying());
    composite.OnGameStop();
    composite.OnExitScene();
    EXPECT_FALSE(composite.IsInScene());
    EXPECT_FALSE(composite.IsPlaying());
    EXPECT_TRUE(m_Calls.empty());
}

TEST_F(GameAtoms, ChildListLinksAndUnlinks)
{
    qCTestComposite composite, other;
    qCTestAtom a("A"), b("B"), c("C");
    EXPECT_FALSE(a.IsInAtomList());
    ASSERT_TRUE(composite.AddAtom(&a));
    // An atom can be in one list at a time. The refusal leaves it in the first list, from which
    // the next lines remove it.
    EXPECT_FALSE(other.AddAtom(&a)) << "an atom in a list is refused";
    EXPECT_FALSE(composite.AddAtom(nullptr));
    EXPECT_TRUE(composite.RemoveAtom(&a));
    EXPECT_FALSE(a.IsInAtomList());
    EXPECT_EQ(composite.GetFirstAtom(), nullptr);
    EXPECT_FALSE(composite.RemoveAtom(&a)) << "not in the list";

    composite.AddAtom(&a);
    composite.AddAtom(&b);
    composite.AddAtom(&c);
    EXPECT_EQ(composite.GetAtomCount(), 3u);
    // With the newest child in front, the list is C, B, A. This takes out the middle one, and C
    // must remain the first.
    EXPECT_TRUE(composite.RemoveAtom(&b));
    EXPECT_EQ(composite.GetFirstAtom(), &c);
    composite.RemoveAllAtoms();
    EXPECT_EQ(composite.GetAtomCount(), 0u);
    for (qCTestAtom* atom : {&a, &b, &c})
        EXPECT_FALSE(atom->IsInAtomList());
    EXPECT_TRUE(other.AddAtom(&a)) << "a former child may join another list";
    // Unlinked here for the same reason as above: the atom is destroyed before this composite.
    other.RemoveAllAtoms();
}

TEST_F(GameAtoms, LeavesKnowTheirOwner)
{
    // Any address will do as an owner, since it is stored and compared but not used. No event is
    // sent to the leaf here, because logging one would treat the address as a composite.
    int owner = 0;
    qCTestAtom leaf;
    EXPECT_EQ(leaf.GetOwner(), nullptr);
    leaf.SetOwner(&owner);
    EXPECT_EQ(leaf.GetOwner(), &owner);
    leaf.ClearOwner();
    EXPECT_EQ(leaf.GetOwner(), nullptr);
    qCTestComposite composite;
    // The call is accepted but has no effect.
    composite.SetOwner(&owner);
    EXPECT_EQ(composite.GetOwner(), nullptr) << "only leaves keep an owner";
}

TEST_F(GameAtoms, Registration)
{
    // Each row gives the class, its type id, its direct base and its label. Composite and leaf
    // branch off from the atom, and the chain runs on through the game objects to qCDynPosRotGo.
    const struct
    {
        const qIMetaClass* m_pMeta;
        u32 m_uTypeId;
        const qIMetaClass* m_pBase;
        const char* m_pLabel;
    } classes[] = {
        {qIGameAtom::GetStaticMetaClass(), 0x0000B174, qISynchronizable::GetStaticMetaClass(), ""},
        {qIGameComposite::GetStaticMetaClass(), 0x0000B173, qIGameAtom::GetStaticMetaClass(), ""},
        {qIGameLeaf::GetStaticMetaClass(), 0x0000B17E, qIGameAtom::GetStaticMetaClass(), ""},
        {qIGameObject::GetStaticMetaClass(), 0x00001791, qIGameComposite::GetStaticMetaClass(), "Game object"},
        {qCGameObject::GetStaticMetaClass(), 0x00001792, qIGameObject::GetStaticMetaClass(), "Game object"},
        {qIImmaterialGo::GetStaticMetaClass(), 0x0053BFEF, qCGameObject::GetStaticMetaClass(), "Immaterial game object"},
        {qCPosRotGo::GetStaticMetaClass(), 0x0053BFEE, qCGameObject::GetStaticMetaClass(), "Static position-rotation"},
        {qCDynPosRotGo::GetStaticMetaClass(), 0x07282683, qCPosRotGo::GetStaticMetaClass(),
         "Dynamic position-rotation"},
    };
    for (const auto& c : classes)
    {
        // Stops the test if a class is not ready, because the checks below read its name, base and
        // label.
        ASSERT_TRUE(IsMetaClassReady(c.m_pMeta));
        SCOPED_TRACE(c.m_pMeta->GetName().GetData());
        EXPECT_EQ(c.m_pMeta->GetTypeId(), c.m_uTypeId);
        EXPECT_EQ(c.m_pMeta->GetBaseClass(), c.m_pBase);
        EXPECT_EQ(std::string(c.m_pMeta->GetLabel().GetData()), c.m_pLabel);
        EXPECT_FALSE(static_cast<const qCMetaClass*>(c.m_pMeta)->CanCopy()) << "atoms are not copied through reflection";
    }
    EXPECT_EQ(qIGameAtom::GetStaticMetaClass()->GetClassVersion(), (qSClassVersion{1, 1}));
    EXPECT_EQ(qCGameObject::GetStaticMetaClass()->GetClassVersion(), (qSClassVersion{1, 13}));
    EXPECT_TRUE(qIGameAtom::GetStaticMetaClass()->IsAbstract());
    EXPECT_TRUE(qIGameObject::GetStaticMetaClass()->IsAbstract());
}

// The upgrade rules of old class records, each on an object of the class that owns it.
TEST_F(GameAtoms, UpgradeRulesOfOldClassRecords)
{
    // A case is the name in the file, the name expected, and what must come out: whether a rule
    // applies, the resulting name and the skip count.
    struct SCase
    {
        const char* m_pRule;
        qIGameAtom* m_pObject;
        const char* m_pFileName;
        const char* m_pExpected;
        bool m_bApplies;
        const char* m_pResult;
        u32 m_uSkip;
    };
    qCTestAtom atom;
    // Adds nothing, so the rules it shows are those inherited from qCPosRotGo; CLogic does the
    // same for qIImmaterialGo.
    class CGo : public qCPosRotGo
    {
    };
    class CLogic : public qIImmaterialGo
    {
    };
    CGo go;
    CLogic logic;
    qCGoComponent component;
    // Held in a string of its own because the table below keeps bare pointers into it.
    const std::string synchronizable = qISynchronizable::GetStaticMetaClass()->GetName().GetData();
    // The outcome depends on the object as well as on both names. For "qISerializable" where
    // "qIGameAtom" is expected, the game object answers "qIGameAtom" with skip 2, the component
    // the same name with skip 1, and the plain atom refuses. A refusal leaves name and skip count
    // unchanged, while rows that just correct a spelling apply with skip 0.
    const SCase cases[] = {
        {"atom", &atom, "qISerializable", synchronizable.c_str(), true, synchronizable.c_str(), 1},
        {"atom, other", &atom, "qISerializable", "qIGameAtom", false, "qISerializable", 0},
        {"object", &go, "qIGameAtom", "qIGameObject", true, "qIGameComposite", 1},
        {"object, any expected", &go, "qIGameAtom", "qCGameObject", true, "qIGameComposite", 1},
        {"object, atom's name", &go, "qISerializable", "qIGameAtom", true, "qIGameAtom", 2},
        {"object, serialisable", &go, "qISerializable", "qIGameComposite", true, "qIGameObject", 2},
        {"pos rot spelling", &go, "qCPosRotGO", "qCPosRotGo", true, "qCPosRotGo", 0},
        {"object, unknown", &go, "qCSomething", "qCGameObject", false, "qCSomething", 0},
        {"immaterial", &logic, "qCGameObject", "qIImmaterialGo", true, "qIImmaterialGo", 0},
        {"component", &component, "qISerializable", "qIGameAtom", true, "qIGameAtom", 1},
        {"component, any expected", &component, "qISerializable", "qCGoComponent", true, "qIGameAtom", 1},
        {"component, atom's rule first", &component, "qISerializable", synchronizable.c_str(), true,
         synchronizable.c_str(), 1},
        {"component, other", &component, "qCSomething", "qIGameAtom", false, "qCSomething", 0},
        {"immaterial spelling", &logic, "qIImmaterialGO", "qIImmaterialGo", true, "qIImmaterialGo", 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pRule);
        // Starts at 0 for each case; the record carries its address, so a rule reports through it
        // and a refused case shows 0.
        u32 skip = 0;
        qSClassInfoUpgrade record;
        record.m_sFileName = c.m_pFileName;
        record.m_sExpectedName = c.m_pExpected;
        // All cases carry version 1.7, so the differing outcomes come from the names and the
        // object alone.
        record.m_uFileMajor = 1;
        record.m_uFileMinor = 7;
        record.m_pSkipCount = &skip;
        EXPECT_EQ(c.m_pObject->UpgradeClassInfo(record), c.m_bApplies);
        EXPECT_EQ(std::string(record.m_sFileName.GetData()), c.m_pResult);
        EXPECT_EQ(skip, c.m_uSkip);
        // A rule that applies must also set the file id to that of the class it named. The lookup
        // by name confirms as well that the resulting name belongs to a registered class.
        if (c.m_bApplies)
        {
            const qIMetaClass* meta = FindMetaClassByName(c.m_pResult, false);
            ASSERT_NE(meta, nullptr);
            EXPECT_EQ(record.m_uFileId, meta->GetTypeId());
        }
    }
}
} // namespace
