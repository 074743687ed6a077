/*
 * Runs game object components through their life with an owner: adding, scene entry and exit,
 * updates, transform notifications, meta creation, streaming and parent synchronisation. Test
 * components write their callbacks as strings into a journal reached through a global pointer, so
 * comparing one list checks both which calls came and in what order. The fixture points that
 * global at its own vector before a test body and clears it afterwards. The tests drive the owner
 * by hand, calling its scene, game and update methods in sequence, and the owner passes them on to
 * its components.
 */
#include "game_framework/GameScene.h"
#include "game_objects/GameObject.h"
#include "game_objects/GoComponent.h"
#include "game_objects/PosRotGo.h"

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Borrows the running fixture's vector between SetUp and TearDown and is null otherwise, which
// turns Log into a no-op.
std::vector<std::string>* gJournal = nullptr;

// Receives its vector as the bound argument of a callback, so the same function can listen for
// local and for world changes with a different target each time.
void RecordInto(std::vector<u32>* out, u32 mask)
{
    out->push_back(mask);
}

void Log(const std::string& entry)
{
    if (gJournal)
        gJournal->push_back(entry);
}

// A component that writes its lifecycle into the journal.
class qCTestCpt : public qITransformedGoCpt
{
    Q_META_CLASS(qCTestCpt, 0x7E5C0F01u)

public:
    void OnEnterScene() override
    {
        qITransformedGoCpt::OnEnterScene();
        Log("enter " + std::string(GetName().CStr()));
    }
    void OnExitScene() override
    {
        // The entry is written before the base class does its part of leaving, the mirror image of
        // OnEnterScene.
        Log("exit " + std::string(GetName().CStr()));
        qITransformedGoCpt::OnExitScene();
    }
    void OnGameStart() override
    {
        qITransformedGoCpt::OnGameStart();
        Log("start " + std::string(GetName().CStr()));
    }
    void OnGameStop() override
    {
        qITransformedGoCpt::OnGameStop();
        Log("stop " + std::string(GetName().CStr()));
    }
    // The owner links a component for updates by this answer, so the tests set the flag before the
    // component enters the scene.
    bool HasGameUpdate() const override { return m_bUpdate; }
    void GameUpdate(const qSTime&) override { Log("update " + std::string(GetName().CStr())); }
    // Keeps the latest delta alone; a second move overwrites the first.
    void OnOwnerMoved(const qCVec3& delta) override { m_v3Moved = delta; }
    // World masks are stored 100 higher, so one vector shows both source and order: a local 7
    // stays 7, a world 7 becomes 107.
    void OnOwnerTransformChanged(u32 mask, bool local) override { m_vMasks.push_back(local ? mask : mask + 100); }

    bool m_bUpdate = false;
    qCVec3 m_v3Moved;
    std::vector<u32> m_vMasks;
};

class qCTestCptOwnerGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCTestCptOwnerGo, 0x7E5C0F02u)
};

// An object whose class holds a component of its own.
class qCSyncCptGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCSyncCptGo, 0x7E5C0F03u)

public:
    // m_oCpt is already constructed when this body runs, so its address can be listed. On
    // destruction it dies before the qCDynPosRotGo part and takes itself off the owner's list.
    qCSyncCptGo() { AddComponent(&m_oCpt, "inner"_qs); }
    qCTestCpt m_oCpt;
};

// Counts destructions through a borrowed int, which must outlive the component.
class qCCountedCpt : public qCGoComponent
{
public:
    explicit qCCountedCpt(int* deaths) : m_pDeaths(deaths) {}
    ~qCCountedCpt() override { ++*m_pDeaths; }
    int* m_pDeaths;
};
} // namespace

// These stand outside the unnamed namespace, whose classes remain visible by plain name for the
// rest of the translation unit.
Q_META_CLASS_REGISTER(qCTestCpt, qITransformedGoCpt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTestCptOwnerGo, qCDynPosRotGo, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCSyncCptGo, qCDynPosRotGo, MetaClassOption_NoCopy, nullptr)

namespace
{
class GoComponents : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { gJournal = &m_vJournal; }
    // The journal dies with the fixture object, so the global must not keep its address. Each test
    // gets a new fixture and therefore starts with an empty journal.
    void TearDown() override { gJournal = nullptr; }

    std::vector<std::string> m_vJournal;
};

// Entering, starting and stopping run in the order of adding, while leaving runs backwards: a, b
// on the way in and b, a on the way out. Only b asks for updates, so a single "update b" appears.
TEST_F(GoComponents, OwnerDrivesTheLifecycleInComponentOrder)
{
    qCTestCptOwnerGo owner;
    qCTestCpt a, b;
    b.m_bUpdate = true;
    ASSERT_TRUE(owner.AddComponent(&a, "a"_qs));
    ASSERT_TRUE(owner.AddComponent(&b, "b"_qs));
    EXPECT_FALSE(owner.AddComponent(&a, "again"_qs)) << "a component is listed once";
    EXPECT_EQ(a.GetOwnerGo(), &owner);
    EXPECT_EQ(owner.GetComponentCount(), 2u);

    owner.OnEnterScene();
    owner.OnGameStart();
    owner.GameUpdate(qSTime{0.1f, 0.1f});
    owner.OnGameStop();
    owner.OnExitScene();
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"enter a", "enter b", "start a", "start b", "update b", "stop a",
                                                    "stop b", "exit b", "exit a"}));
    EXPECT_FALSE(b.IsUpdateLinked()) << "scene exit empties the update list";
    EXPECT_EQ(a.GetOwnerGo(), nullptr) << "scene exit clears the owner";
    EXPECT_FALSE(a.IsInScene());
}

// With the owner already in the scene, AddComponent enters the component at once and
// RemoveComponent makes it leave at once. The second GameUpdate therefore adds no entry: late is
// gone and quiet was never linked.
TEST_F(GoComponents, AddedAndRemovedWhileInTheScene)
{
    qCTestCptOwnerGo owner;
    owner.OnEnterScene();
    qCTestCpt late, quiet;
    late.m_bUpdate = true;
    ASSERT_TRUE(owner.AddComponent(&late, "late"_qs));
    ASSERT_TRUE(owner.AddComponent(&quiet, "quiet"_qs));
    EXPECT_TRUE(late.IsInScene());
    EXPECT_EQ(owner.GetFirstUpdatedComponent(), &late);
    owner.GameUpdate(qSTime{});

    // A component that stops asking for updates is still unlinked when it leaves.
    late.m_bUpdate = false;
    // Unlinking has to go by the actual link and not by HasGameUpdate, which answers false by now;
    // otherwise the list would keep a pointer to a removed component.
    owner.RemoveComponent(&late);
    EXPECT_FALSE(late.IsInScene());
    EXPECT_FALSE(late.IsUpdateLinked());
    EXPECT_EQ(owner.GetFirstUpdatedComponent(), nullptr);
    EXPECT_EQ(owner.GetComponentCount(), 1u);
    owner.GameUpdate(qSTime{});
    owner.OnExitScene();
    EXPECT_EQ(m_vJournal,
              (std::vector<std::string>{"enter late", "enter quiet", "update late", "exit late", "exit quiet"}));
}

// The third argument of AddComponent hands ownership to the owner. RemoveComponent deletes such a
// component on the spot (deaths 1), and the owner's destructor deletes the one still listed
// (deaths 2). kept is declared outside the block so that it outlives the owner and can show its
// links were cleared, even though the owner dies without leaving the scene.
TEST_F(GoComponents, OwnedComponentsDieWithTheOwnerOthersAreLetGo)
{
    int deaths = 0;
    qCTestCpt kept;
    {
        qCTestCptOwnerGo owner;
        owner.AddComponent(new qCCountedCpt(&deaths), "owned"_qs, true);
        auto* removed = new qCCountedCpt(&deaths);
        owner.AddComponent(removed, "removed"_qs, true);
        owner.AddComponent(&kept, "kept"_qs);
        // Deletes the component, so the pointer must not be used after this call.
        owner.RemoveComponent(removed);
        EXPECT_EQ(deaths, 1);
        owner.OnEnterScene();
    }
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(kept.GetOwnerGo(), nullptr);
    EXPECT_FALSE(kept.IsUpdateLinked());

    // A component destroyed first leaves its owner's list.
    qCTestCptOwnerGo owner;
    {
        qCTestCpt brief;
        owner.AddComponent(&brief, "brief"_qs);
    }
    EXPECT_EQ(owner.GetComponentCount(), 0u);
}

TEST_F(GoComponents, MovesAndTransformNotificationsReachComponents)
{
    qCTestCptOwnerGo owner;
    qCTestCpt cpt;
    owner.AddComponent(&cpt, "c"_qs);
    owner.OnEnterScene();
    owner.SetWorldPositionAndNotify(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(cpt.m_vMasks.empty()) << "notifications are off by default";

    // Enabling twice must not register twice, or each change would be recorded two times.
    cpt.EnableTransformNotifications();
    cpt.EnableTransformNotifications();
    owner.SetPositionAndNotify(qCVec3(2.0f, 0.0f, 0.0f));
    // MoveBy reports its delta through OnOwnerMoved as well; that is where m_v3Moved gets its
    // value.
    owner.MoveBy(qCVec3(0.0f, 3.0f, 0.0f), false);
    EXPECT_EQ(cpt.m_vMasks, (std::vector<u32>{7, 107})) << "one pair of listeners, local then world";
    EXPECT_EQ(cpt.m_v3Moved, qCVec3(0.0f, 3.0f, 0.0f));

    owner.OnExitScene();
    // Moves the owner after it has left the scene: the recorded masks must stay at two.
    owner.SetPositionAndNotify(qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(cpt.m_vMasks.size(), 2u) << "the listeners left with the scene";
    EXPECT_EQ(owner.GetLocalTransformListeners().GetCount(), 0u);
}

TEST_F(GoComponents, PointersResolveThroughTheOwnerOnly)
{
    // Without an owner there is nothing to search through, so FindGo returns null.
    qCGoComponent alone;
    EXPECT_EQ(alone.FindGo("x"_qs, "scene"_qs), nullptr);
    qCTString<qChar> label;
    alone.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Component");
    alone.SetName("Wheel"_qs);
    // The label falls back to "Component" while the name is empty. The same string is passed again
    // and must be overwritten, not appended to.
    alone.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Wheel");
}

TEST_F(GoComponents, MetaClassesCreateButNeverCopy)
{
    for (const char* name : {"qCGoComponent", "qITransformedGoCpt"})
    {
        const qIMetaClass* meta = FindMetaClassByName(name, false);
        ASSERT_NE(meta, nullptr) << name;
        void* made = meta->CreateInstance();
        ASSERT_NE(made, nullptr) << name;
        // Null is the expected answer here: cloning is refused although creating works. What
        // CreateInstance made goes back through DeleteInstance of the same meta class.
        EXPECT_EQ(meta->CloneInstance(made), nullptr) << name;
        meta->DeleteInstance(made);
    }
    EXPECT_EQ(qCGoComponent::GetStaticMetaClass()->GetClassVersion().m_u16Minor, 3u);
    EXPECT_EQ(qITransformedGoCpt::GetStaticMetaClass()->GetBaseClass(), qCGoComponent::GetStaticMetaClass());
}

TEST_F(GoComponents, StreamsTheFlagAndSkipsTheLegacySettingsReference)
{
    qCTestCpt source;
    // Without an owner this only sets the flag, which is the state the stream has to carry.
    source.EnableTransformNotifications();
    CRecords records;
    {
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    }
    qCTestCpt back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
    EXPECT_TRUE(back.HasTransformNotifications());

    // A 1.2 file: no synchronisation data, a settings reference (two strings) and no flag.
    CRecords old;
    old.push_back(MakeRecordU('N', 0));
    old.push_back(MakeRecordU('O', qISerializable::kTypeId));
    old.push_back(MakeRecordS("Folder\\"));
    old.push_back(MakeRecordS("File.ot"));
    CRecordingLoader oldLoader(old);
    // The loader takes the file version of each class from this table, keyed by type id. Version
    // 1.2 of qCGoComponent makes it read past the two strings, and 1.0 of qITransformedGoCpt means
    // no flag follows, so the default of false must survive.
    oldLoader.m_FileVersions[qIGameAtom::kTypeId] = {1, 0};
    oldLoader.m_FileVersions[qCGoComponent::kTypeId] = {1, 2};
    oldLoader.m_FileVersions[qITransformedGoCpt::kTypeId] = {1, 0};
    qCTestCpt legacy;
    EXPECT_TRUE(oldLoader.SerializeRoot(&legacy, "Root"));
    EXPECT_FALSE(legacy.HasTransformNotifications());
}
TEST_F(GoComponents, CallersMayRegisterTheirOwnTransformCallbacks)
{
    qCTestCptOwnerGo owner;
    qCTestCpt cpt;
    std::vector<u32> local, world;
    using Callback = qITransformedGoCpt::TransformCallback;
    const Callback onLocal = Callback::FromFunction<&RecordInto>(&local);
    const Callback onWorld = Callback::FromFunction<&RecordInto>(&world);
    // Registering needs an owner to register with; this early call leaves nothing behind, so it
    // has to be repeated once the component has entered.
    cpt.RegisterTransformListeners(onLocal, onWorld, true);
    owner.AddComponent(&cpt, "c"_qs);
    EXPECT_TRUE(owner.GetLocalTransformListeners().IsEmpty()) << "there was no owner yet";
    owner.OnEnterScene();
    cpt.RegisterTransformListeners(onLocal, onWorld, true);
    cpt.RegisterTransformListeners(onLocal, onWorld, true);
    // Each setter reaches one list: the rotation gives 56 to the local callback, the world
    // position gives 7 to the world callback. Single entries also show that the double
    // registration counted once.
    owner.SetRotationAndNotify(qCQuaternion());
    owner.SetWorldPositionAndNotify(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(local, std::vector<u32>{56});
    EXPECT_EQ(world, std::vector<u32>{7});
    EXPECT_TRUE(cpt.m_vMasks.empty()) << "the forwarders were not registered";
    // The overload without callbacks removes the caller's own pair too. It runs before local and
    // world go out of scope, since the callbacks hold their addresses.
    cpt.RegisterTransformListeners(false);
    EXPECT_EQ(owner.GetLocalTransformListeners().GetCount(), 0u);
    EXPECT_EQ(owner.GetWorldTransformListeners().GetCount(), 0u);
    owner.OnExitScene();
}

TEST_F(GoComponents, SynchronisedObjectsFollowTheirParentWithTheirOwnComponents)
{
    qCGameScene scene;
    qCSyncCptGo parent, child, alone;
    parent.SetName("parent"_qs);
    child.SetSyncParentPath("parent"_qs);
    child.SetSynchronized(true);
    qCTestCpt loose;
    child.AddComponent(&loose, "loose"_qs);
    alone.SetSynchronized(true); // no parent path
    // Embedded means lying inside this very object: loose is listed but lives outside it, and
    // parent.m_oCpt has the right class but sits in another object.
    EXPECT_TRUE(child.IsEmbeddedComponent(&child.m_oCpt));
    EXPECT_FALSE(child.IsEmbeddedComponent(&loose));
    EXPECT_FALSE(child.IsEmbeddedComponent(&parent.m_oCpt));

    // Objects outside levels: listed by the scene, entered by hand.
    for (qCSyncCptGo* object : {&parent, &child, &alone})
    {
        scene.AddGameObject(object);
        object->OnEnterScene();
    }
    EXPECT_EQ(child.GetSyncParentPtr().GetTarget(), &parent);
    EXPECT_EQ(child.qISynchronizable::GetSyncParent(), &parent);
    EXPECT_TRUE(child.m_oCpt.IsSynchronized());
    EXPECT_FALSE(loose.IsSynchronized()) << "only components inside the object follow it";
    EXPECT_EQ(child.m_oCpt.qISynchronizable::GetSyncParent(), &parent.m_oCpt);
    EXPECT_EQ(alone.qISynchronizable::GetSyncParent(), nullptr) << "no path, no parent";

    // Leaving drops the resolved links on both sides but keeps the path, which is why entering
    // again finds the same parent.
    child.OnExitScene();
    EXPECT_EQ(child.qISynchronizable::GetSyncParent(), nullptr);
    EXPECT_EQ(child.m_oCpt.qISynchronizable::GetSyncParent(), nullptr);
    EXPECT_EQ(child.GetSyncParentPtr().GetTarget(), nullptr);
    EXPECT_FALSE(child.GetSyncParentPtr().IsActive());
    EXPECT_EQ(parent.GetSyncChildCount(), 0u);

    // Switching off forgets the parent's path.
    child.OnEnterScene();
    ASSERT_EQ(child.qISynchronizable::GetSyncParent(), &parent);
    child.SetSynchronized(false);
    EXPECT_TRUE(child.GetSyncParentPath().IsEmpty());
    EXPECT_EQ(child.qISynchronizable::GetSyncParent(), nullptr);
    EXPECT_FALSE(child.m_oCpt.IsSynchronized());
    for (qCSyncCptGo* object : {&parent, &child, &alone})
    {
        object->OnExitScene();
        scene.RemoveGameObject(object);
    }
}
} // namespace
