/*
 * Runs object pointers, pointer lists, relays, game calls and checks against a small scene of two
 * named levels. A pointer holds a text path; its owner supplies the contexts in which the path is
 * looked up and is told when a target is gained or lost. The tests set paths, ask for targets,
 * then unload levels, rewrite paths or destroy pointers, and compare the notes that the owner
 * kept. Check reports are joined into one string and searched for message texts. Later tests cover
 * the default classes of typed pointers and tools that offer names which the levels lack.
 */
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "game_objects/DummyGo.h"
#include "game_objects/MultiState.h"
#include "game_objects/GoPtrList.h"
#include "game_objects/PosRotGo.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// A placed object that notes what its pointers tell it.
class qCOwnerTestGo : public qCDynPosRotGo
{
public:
    // A note is the sign, the reason and the path run together. "+2key" is a target found for
    // "key" with reason 2, and "-1scene:key" is one lost with reason 1.
    void OnTargetResolved(u32 reason, qIGoPtr& pointer) override
    {
        m_vHeard.push_back("+" + std::to_string(reason) + pointer.GetPath().GetData());
    }
    void OnTargetUnresolved(u32 reason, qIGoPtr& pointer) override
    {
        m_vHeard.push_back("-" + std::to_string(reason) + pointer.GetPath().GetData());
    }
    std::vector<std::string> m_vHeard;
};

class qCContextNames : public qIGoPtrOwnerContextLister
{
public:
    // The context comes with a length, so the string is built from both and does not rely on a
    // terminator.
    void OnContext(const qCTStringRef<qChar>& context) override
    {
        m_vNames.emplace_back(context.GetData(), context.GetLength());
    }
    std::vector<std::string> m_vNames;
};

// Two loaded levels, "A" and "B", each holding objects; the scene's game is started.
class GoPtrOwner : public ::testing::Test
{
public:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // Both levels get a "door", so only the context of a path tells the two apart; "key"
        // exists in B alone. The objects are placed before the game starts.
        m_pA = Level("A", "levels\\", "a.lvl");
        m_pB = Level("B", "levels\\", "b.lvl");
        m_pHolder = Go(m_pA, "holder");
        m_pDoorA = Go(m_pA, "door");
        m_pKey = Go(m_pB, "key");
        m_pDoorB = Go(m_pB, "door");
        m_oScene.StartGame();
    }
    void TearDown() override { m_oScene.StopGame(); }
    qCLevelRecord* Level(const char* shortId, const char* folder, const char* file)
    {
        qCLevelRecord* record = m_oScene.GetLevelSet().CreateEmptyLevel();
        // The short id is what a path prefix such as "B:" refers to; the file name set next is
        // what a master level request reports.
        record->m_oIdentifier.UiSetShortId(qCTString<qChar>(shortId));
        record->m_oIdentifier.m_oIdentifier.m_oRef = qCResourceRef(qCTStringRef<qChar>(folder), qCTStringRef<qChar>(file));
        return record;
    }
    qCOwnerTestGo* Go(qCLevelRecord* record, const char* name)
    {
        auto* object = new qCOwnerTestGo;
        object->SetName(qCTStringRef<qChar>(name));
        // The object is handed to the level, and the tests do not delete it themselves. Unloading
        // the level therefore makes the fixture's pointers to its objects stale.
        record->m_oLevel.AddGameObject(object);
        return object;
    }

    qCGameScene m_oScene;
    qCLevelRecord* m_pA = nullptr;
    qCLevelRecord* m_pB = nullptr;
    qCOwnerTestGo* m_pHolder = nullptr;
    qCOwnerTestGo* m_pDoorA = nullptr;
    qCOwnerTestGo* m_pKey = nullptr;
    qCOwnerTestGo* m_pDoorB = nullptr;
};

TEST_F(GoPtrOwner, PathsResolveThroughTheGameObjectsContexts)
{
    struct SCase
    {
        const char* m_pPath;
        // A pointer to a fixture field, because the objects differ for each test run; null means
        // that the path must find nothing.
        qCOwnerTestGo* GoPtrOwner::*m_pExpected;
    };
    // The holder lives in A, so "level:door" gives A's door and "B:door" the other one. A bare
    // "key" is found although it lies in B, while "level:" with no name after it finds nothing.
    const SCase cases[] = {
        {"level:door", &GoPtrOwner::m_pDoorA}, {"B:door", &GoPtrOwner::m_pDoorB}, {"key", &GoPtrOwner::m_pKey},
        {"scene:key", &GoPtrOwner::m_pKey},    {"sib:door", nullptr},             {"level:", nullptr},
        {"level:nothing", nullptr},            {"C:door", nullptr},
    };
    for (const SCase& c : cases)
    {
        qCTGoPtrImpl<qCGameObject> pointer(m_pHolder, 3);
        pointer.SetPath(qCTStringRef<qChar>(c.m_pPath));
        qCGameObject* expected = c.m_pExpected ? this->*c.m_pExpected : nullptr;
        EXPECT_EQ(pointer.Get(), expected) << c.m_pPath;
        // This holds for the paths that found nothing too, so an active pointer may still have a
        // null target.
        EXPECT_TRUE(pointer.IsActive());
    }

    qCContextNames names;
    m_pHolder->EnumerateContexts(names);
    std::sort(names.m_vNames.begin(), names.m_vNames.end());
    EXPECT_EQ(names.m_vNames, (std::vector<std::string>{"A", "B"}));
    // Only the part before the colon counts: "B:x" is true although B has no x. The name must
    // match as a whole, so "AB:x" is false although A and B are both loaded.
    const std::pair<const char*, bool> loaded[] = {{"A:door", true}, {"B:x", true}, {"AB:x", false}, {"", false}};
    for (const auto& [path, expected] : loaded)
    {
        qCTGoPtrImpl<qCGameObject> pointer(m_pHolder, 3);
        pointer.SetPath(qCTStringRef<qChar>(path));
        EXPECT_EQ(pointer.IsContextLoaded(), expected) << path;
    }
}

TEST_F(GoPtrOwner, PointersReresolveWhenLevelsChangeAndTellTheirOwner)
{
    {
        qCTGoPtrImpl<qCGameObject> key(m_pHolder, 3);
        key.SetPath("scene:key"_qs);
        qCTGoPtrImpl<qCGameObject> door(m_pHolder, 1);
        door.SetPath("level:door"_qs);
        ASSERT_EQ(key.Get(), m_pKey);
        ASSERT_EQ(door.Get(), m_pDoorA);
        // Drops the "+" notes of the two look-ups, so that what follows is compared with losses
        // alone.
        m_pHolder->m_vHeard.clear();

        // The key goes with its level, so from here on m_pKey must not be dereferenced.
        m_oScene.GetLevelSet().UnloadRecord(m_pB);
        m_pB = nullptr;
        // The result tells whether the pointer changed: true for the one that lost its target,
        // false for the level path, which keeps its door.
        EXPECT_TRUE(key._Reresolve());
        EXPECT_EQ(key.GetTarget(), nullptr);
        EXPECT_FALSE(door._Reresolve()) << "level paths are not looked up again";
        EXPECT_EQ(m_pHolder->m_vHeard, (std::vector<std::string>{"-1scene:key"}));
        m_pHolder->m_vHeard.clear();
    }
    // Both pointers died at the end of the block, but only the door still had a target. The key
    // had already reported its loss with reason 1 and adds no second note.
    EXPECT_EQ(m_pHolder->m_vHeard, (std::vector<std::string>{"-2level:door"})) << "destruction tells the owner";
}

TEST_F(GoPtrOwner, ListsBindKeepPathsAndTellTheOwnerOnce)
{
    // Declared outside the block so that the first owner outlives the list that was bound to it.
    qCOwnerTestGo other;
    {
        qCTGoPtrList<qCGameObject> list;
        list.SetOwner(&other);
        list.Append("key"_qs);
        list.Append("level:door"_qs);
        list.Append(""_qs);
        // Changing the owner keeps the three elements and their paths but leaves them inactive and
        // without targets until the list is resolved.
        list.SetOwner(m_pHolder);
        ASSERT_EQ(list.GetCount(), 3u);
        EXPECT_STREQ(list[1].GetPath().GetData(), "level:door");
        for (u32 i = 0; i < 3; ++i)
        {
            EXPECT_EQ(list[i].GetOwner(), m_pHolder);
            EXPECT_EQ(list[i].GetTarget(), nullptr);
            EXPECT_FALSE(list[i].IsActive());
        }
        list.ResolveAll();
        EXPECT_EQ(list.Get(1), m_pDoorA);
        EXPECT_EQ(list.Get(0), m_pKey);

        qCTGoPtrList<qCGameObject> loaded;
        // The owner is set before loading, because the stored form brings the paths and the test
        // expects this owner on the loaded elements.
        loaded.SetOwner(m_pHolder);
        ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(list), loaded));
        ASSERT_EQ(loaded.GetCount(), 3u);
        EXPECT_STREQ(loaded[1].GetPath().GetData(), "level:door");
        EXPECT_EQ(loaded[1].GetOwner(), m_pHolder);
        // Only what the two lists say while being destroyed is compared below. The loaded list was
        // not resolved and stays silent, as does the element with the empty path, so two notes
        // remain out of six elements.
        m_pHolder->m_vHeard.clear();
    }
    EXPECT_EQ(m_pHolder->m_vHeard, (std::vector<std::string>{"-2key", "-2level:door"}));
}

// An empty list copies its owner, class and resolved flag; one with elements is not copied.
TEST_F(GoPtrOwner, OnlyAnEmptyListIsCopied)
{
    qCTGoPtrList<qCDummyGo> empty;
    empty.SetOwner(m_pHolder);
    empty.ResolveAll();
    // The copy is of the untyped list class, yet it keeps qCDummyGo as target class, since the
    // class is held as data and not just by the template argument.
    const qCGoPtrList copy(empty);
    EXPECT_EQ(copy.GetOwner(), m_pHolder);
    EXPECT_EQ(copy.GetTargetClass(), qCDummyGo::GetStaticMetaClass());
    EXPECT_TRUE(copy.IsResolved());
    EXPECT_EQ(copy.GetCount(), 0u);

    empty.Append("key"_qs);
    // A single element is enough for the copy to come out blank: no elements, no owner, and not
    // resolved although the source is.
    const qCGoPtrList refused(empty);
    EXPECT_EQ(refused.GetCount(), 0u);
    EXPECT_EQ(refused.GetOwner(), nullptr);
    EXPECT_FALSE(refused.IsResolved());
}

TEST_F(GoPtrOwner, RelaysForwardLookUpsOnly)
{
    qCGoPtrOwnerRelay relay;
    // Without a relay target a look-up gives null, and the context is blank, with kind 0 and no
    // holder.
    EXPECT_EQ(relay.FindGo("door"_qs, "level"_qs), nullptr);
    const qSGoPtrContext none = relay.GetContext("level"_qs);
    EXPECT_EQ(none.m_uKind, 0u);
    EXPECT_EQ(none.m_pHolder, nullptr);
    relay.SetRelayTarget(m_pHolder);
    // The relay looks from the place of its target: the holder is in A, so "level" means A here.
    // The second relay is aimed at the key and finds B's door by the same words.
    EXPECT_EQ(relay.FindGo("door"_qs, "level"_qs), m_pDoorA);
    EXPECT_EQ(relay.GetContext("level"_qs), qSGoPtrContext::OfLevel(m_pHolder->GetLevel()));
    qCGoPtrOwnerGoRelay goRelay;
    EXPECT_EQ(goRelay.FindGo("key"_qs, "scene"_qs), nullptr);
    goRelay.SetRelayGo(m_pKey);
    EXPECT_EQ(goRelay.FindGo("door"_qs, "level"_qs), m_pDoorB);
    // The relay is the owner that the pointer knows. Look-ups pass through it to the key, but the
    // key hears nothing when the target is found.
    qCTGoPtrImpl<qCGameObject> pointer(&goRelay, 3);
    pointer.SetPath("level:door"_qs);
    m_pKey->m_vHeard.clear();
    EXPECT_EQ(pointer.Get(), m_pDoorB);
    EXPECT_TRUE(m_pKey->m_vHeard.empty()) << "notifications stop at the relay";
}

TEST_F(GoPtrOwner, TeleportAndMasterLevelCallsRunInAScene)
{
    // The signal belongs to the holder, so the calls' "level:" paths are looked up in A.
    qCGameCallSignal signal(m_pHolder);
    auto* teleport = new qCBasicTeleportCall;
    teleport->m_pObject.SetPath("level:door"_qs);
    teleport->m_pDestination.SetPath("B:key"_qs);
    teleport->m_bApplyRotation = false;
    signal.AddCall(teleport, true);
    auto* master = new qCSetMasterLevelGameCall;
    signal.AddCall(master, true);
    qCTString<qChar> label;
    teleport->GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "Teleport level:door to B:key");
    master->GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "This level");

    m_pKey->SetWorldPosition(qCVec3(1.0f, 2.0f, 3.0f));
    // W is 0 in this rotation, so the W of 1 read from the door afterwards shows that only the
    // position was taken over.
    m_pKey->SetWorldRotation(qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f));
    signal.Start(&m_oScene);
    // The key is passed as the sender. It lies in B, which is why the master level request ends up
    // as "b.lvl" although the signal's holder is in A.
    signal.Fire(qSGameCallArgs(m_pKey));
    qSTime time;
    time.m_fElapsed = 0.1f;
    time.m_fTotal = 0.1f;
    m_oScene.Update(time);
    EXPECT_EQ(m_pDoorA->GetWorldPosition().m_fX, 1.0f);
    EXPECT_EQ(m_pDoorA->GetWorldPosition().m_fZ, 3.0f);
    EXPECT_EQ(m_pDoorA->GetWorldRotation().m_fW, 1.0f) << "rotation not applied";
    EXPECT_STREQ(m_oScene.GetRequestedMasterLevel().GetName().GetData(), "b.lvl") << "the sender's level";
    // The signal is stopped before its calls get new paths for the check.
    signal.Stop();

    // Checks: the destination is missing, the object path uses the scene context.
    teleport->m_pObject.SetPath("scene:door"_qs);
    teleport->m_pDestination.SetPath("nowhere"_qs);
    qCCheckReport report;
    signal.Check(0, report, nullptr);
    // Each message is closed with "|", and one more is put in front for the first search. A match
    // on "|: Pointer" thus proves that the entry begins with the colon, with no holder name before
    // it.
    std::string all;
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        all += std::string(report.GetEntry(i)->m_sMessage.GetData()) + "|";
    // The scene-context warning names no holder.
    EXPECT_NE(("|" + all).find("|: Pointer (Game object): scene:door is defined in the Scene context|"), std::string::npos)
        << all;
    EXPECT_NE(all.find("Teleport Call dest ptr: Pointer ("), std::string::npos) << all;
    EXPECT_NE(all.find("'nowhere' not found"), std::string::npos) << all;
}
// Joins the messages in report order, each closed by "|", so that one search covers the whole
// report. An empty report gives an empty string.
std::string Messages(const qCCheckReport& report)
{
    std::string all;
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        all += std::string(report.GetEntry(i)->m_sMessage.GetData()) + "|";
    return all;
}

TEST_F(GoPtrOwner, TargetObjectsAndClassesRewriteThePath)
{
    qCTGoPtrImpl<qCGameObject> pointer(m_pHolder, 3);
    pointer.SetPath("key"_qs);
    ASSERT_EQ(pointer.Get(), m_pKey);
    m_pHolder->m_vHeard.clear();

    // The path is built from the object's level prefix and name, "B:" and "door". The old target
    // is let go at once, and the new one is looked up only at the next Get.
    pointer.SetTargetObject(*m_pDoorB);
    EXPECT_STREQ(pointer.GetPath().GetData(), "B:door");
    EXPECT_EQ(pointer.GetTarget(), nullptr);
    qCTString<qChar> prefix;
    m_pDoorA->GetLevelPrefix(prefix);
    EXPECT_STREQ(prefix.GetData(), "A:");

    // A level the scene knows under no name.
    qCLevelRecord* unnamed = m_oScene.GetLevelSet().CreateEmptyLevel();
    qCOwnerTestGo* lamp = Go(unnamed, "lamp");
    // The prefix still holds "A:" from the call before, so this also shows that the text is
    // cleared when the level has no name.
    lamp->GetLevelPrefix(prefix);
    EXPECT_TRUE(prefix.IsEmpty());
    pointer.SetTargetObject(*lamp);
    // With no level name to use, the path falls back to the "level:" context.
    EXPECT_STREQ(pointer.GetPath().GetData(), "level:lamp");
    qCOwnerTestGo outside;
    outside.GetLevelPrefix(prefix);
    EXPECT_TRUE(prefix.IsEmpty());

    // The lamp is not in the holder's level, so both sides are null, and the look-up adds no note
    // to the list compared at the end.
    ASSERT_EQ(pointer.Get(), m_pHolder->FindGo("lamp"_qs, "level"_qs));
    pointer.SetPath("key"_qs);
    ASSERT_EQ(pointer.Get(), m_pKey);
    // A new class also wipes the path and the target, since a path chosen for the old class need
    // not fit the new one.
    pointer.SetTargetClass(qCPosRotGo::GetStaticMetaClass());
    EXPECT_TRUE(pointer.GetPath().IsEmpty());
    EXPECT_EQ(pointer.GetTarget(), nullptr);
    EXPECT_EQ(pointer.GetTargetClass(), qCPosRotGo::GetStaticMetaClass());
    // The three notes in turn: SetTargetObject drops the key, the later Get finds it again, and
    // SetTargetClass drops it once more.
    EXPECT_EQ(m_pHolder->m_vHeard, (std::vector<std::string>{"-2key", "+2key", "-2key"}));
}

TEST_F(GoPtrOwner, ListsAddResolvedSwapAndCheckTheirElements)
{
    qCTGoPtrList<qCGameObject> list;
    list.SetOwner(m_pHolder);
    EXPECT_EQ(list.GetTargetClass(), qCGameObject::GetStaticMetaClass());
    list.Add("key"_qs);
    EXPECT_EQ(list[0].GetTarget(), nullptr) << "not resolved before the list is";
    list.ResolveAll();
    qCTGoPtrImpl<qCGameObject> door(m_pHolder, 3);
    door.SetPath("level:door"_qs);
    // Adding a pointer takes over its path. As the list has been resolved by now, the new element
    // looks up its target straight away, unlike the first one.
    list.Add(door);
    EXPECT_EQ(list[1].GetTarget(), m_pDoorA) << "resolved at once";
    list.SwapPaths(0, 1);
    // Index 7 is beyond the two elements; the call does nothing, and the order from the first swap
    // stands.
    list.SwapPaths(0, 7);
    EXPECT_STREQ(list[0].GetPath().GetData(), "level:door");
    EXPECT_STREQ(list[1].GetPath().GetData(), "key");
    list.Add("level:gone"_qs);
    list.Add(""_qs);

    qCCheckReport report;
    list.CheckAll(2, report, "Targets", m_pHolder);
    EXPECT_EQ(report.GetEntryCount(), 0u) << "checked in pass 0 only";
    // Of the four elements two resolve and stay unmentioned; the missing name and the empty path
    // give one entry each.
    list.CheckAll(0, report, "Targets", m_pHolder);
    const std::string all = Messages(report);
    EXPECT_EQ(report.GetEntryCount(), 2u) << all;
    EXPECT_NE(all.find("Targets: Pointer (Game object): 'level:gone' not found"), std::string::npos) << all;
    EXPECT_NE(all.find("Targets: Pointer (Game object): '' is empty"), std::string::npos) << all;

    // Object listers serve the save check only: a name one provides is still reported missing.
    class CProvider : public qIGoPtrObjectLister
    {
    public:
        bool ProvidesObject(const qCTStringRef<qChar>& name) const override { return name == "gone"_qs; }
    } provider;
    RegisterGoPtrObjectLister(&provider);
    qCCheckReport listed;
    list.CheckAll(0, listed, "Targets", m_pHolder);
    // The provider is a local object registered by address, so it has to be taken out before the
    // test ends and its storage goes.
    UnregisterGoPtrObjectLister(&provider);
    EXPECT_NE(Messages(listed).find("Targets: Pointer (Game object): 'level:gone' not found"), std::string::npos)
        << Messages(listed);
}

TEST_F(GoPtrOwner, SynchronisationParentsResolveReattachAndAreChecked)
{
    auto* follower = new qCOwnerTestGo;
    follower->SetName("follower"_qs);
    follower->SetSyncParentPath("key"_qs);
    follower->SetSynchronized(true);
    // Path and flag are set beforehand, so joining the level is enough to resolve the parent; no
    // further call is made before the test looks.
    m_pA->m_oLevel.AddGameObject(follower);
    EXPECT_EQ(follower->qISynchronizable::GetSyncParent(), m_pKey);
    EXPECT_EQ(follower->m_vHeard, (std::vector<std::string>{"+2key"}));
    follower->m_vHeard.clear();

    m_oScene.GetLevelSet().UnloadRecord(m_pB);
    m_pB = nullptr;
    // The change is passed on by hand. The parent's path is looked up again, finds nothing, and
    // the loss is noted with reason 1.
    follower->OnSceneChanged();
    EXPECT_EQ(follower->qISynchronizable::GetSyncParent(), nullptr);
    EXPECT_EQ(follower->m_vHeard, (std::vector<std::string>{"-1key"}));
    // The path "key" has no prefix, so a new object of that name in another level fits it as well
    // as the old one did.
    qCOwnerTestGo* newKey = Go(m_pA, "key");
    follower->OnSceneChanged();
    EXPECT_EQ(follower->qISynchronizable::GetSyncParent(), newKey) << "re-attached to the new target";

    // Each case lists fragments that are searched one by one, which leaves the text inside
    // "Pointer (...)" open. "scene:door" names an object that exists: what is reported is its
    // context, once without a holder name and once as an invalid parent.
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"level:missing", {"Invalid synchronization parent: Pointer (", "): 'level:missing' not found"}},
        {"scene:door",
         {"|: Pointer (", "): scene:door is defined in the Scene context",
          "Invalid synchronization parent: Pointer (", "): 'scene:door' is using scene instead of level"}},
        {"", {"Invalid synchronization parent: Pointer (", "): '' is empty"}},
    };
    for (const auto& [path, parts] : cases)
    {
        follower->SetSyncParentPath(qCTStringRef<qChar>(path));
        qCCheckReport report;
        follower->Check(0, report);
        const std::string all = "|" + Messages(report);
        for (const char* part : parts)
            EXPECT_NE(all.find(part), std::string::npos) << path << ": " << all;
        // The same faulty paths give no entry in pass 2; they are reported in pass 0.
        qCCheckReport saving;
        follower->Check(2, saving);
        EXPECT_EQ(saving.GetEntryCount(), 0u) << path;
    }
    follower->SetSynchronized(false);
    follower->SetSyncParentPath("level:missing"_qs);
    qCCheckReport report;
    follower->Check(0, report);
    EXPECT_EQ(report.GetEntryCount(), 0u) << "an object that is not synchronised checks no parent";
}
} // namespace

// A plain typed pointer aims at any game object; the owner-bound form aims at its T.
TEST(TypedGoPtr, DefaultTargetClasses)
{
    // This test has no fixture, so it must start the meta system itself before it asks for
    // classes.
    EnsureMetaStarted();
    const qCTGoPtr<qCDummyGo> plain;
    EXPECT_EQ(plain.GetTargetClass(), qCGameObject::GetStaticMetaClass());
    const qCTGoPtrImpl<qCDummyGo> bound;
    EXPECT_EQ(bound.GetTargetClass(), qCDummyGo::GetStaticMetaClass());
    // Being built with owner arguments is what makes the difference, even when the owner is null:
    // the class is now qCDummyGo and not qCGameObject.
    const qCTGoPtr<qCDummyGo> owned(nullptr, 3);
    EXPECT_EQ(owned.GetTargetClass(), qCDummyGo::GetStaticMetaClass());

    // Only a pointer to any game object starts its path by the context kind.
    const struct
    {
        u32 kind;
        // Kinds 0 to 2 have a prefix of their own. Kind 3 and the out-of-range 7 both start with
        // an empty path.
        const char* path;
    } kKinds[] = {{0, "scene:"}, {1, "level:"}, {2, "sib:"}, {3, ""}, {7, ""}};
    for (const auto& k : kKinds)
    {
        EXPECT_STREQ(qCTGoPtrImpl<qCGameObject>(nullptr, k.kind).GetPath().CStr(), k.path) << k.kind;
        EXPECT_STREQ(qCTGoPtrImpl<qCDummyGo>(nullptr, k.kind).GetPath().CStr(), "") << k.kind;
        EXPECT_STREQ(qCTGoPtr<qCDummyGo>(nullptr, k.kind).GetPath().CStr(), "") << k.kind;
    }

    // A plain pointer has no in-place copy; one its holder built with an owner is the owner-bound
    // form, in the same storage.
    static_assert(sizeof(qCTGoPtr<qCDummyGo>) == sizeof(qIGoPtr));
    static_assert(sizeof(qCTGoPtrImpl<qCDummyGo>) == sizeof(qIGoPtr));
    EXPECT_EQ(plain.GetPlacementCopy(), nullptr);
    EXPECT_NE(bound.GetPlacementCopy(), nullptr);
    qCMultiStateApplyGo apply;
    apply.m_pStore.SetPath("scene:Bridge"_qs);
    const qIGoPtr::qFnCopyConstruct copy = apply.m_pStore.GetPlacementCopy();
    ASSERT_NE(copy, nullptr);
    // Raw bytes with the size and alignment of the pointer type, as the copy function builds the
    // object in place and allocates no room for it.
    alignas(qCTGoPtrImpl<qCMultiStateStoreGo>) unsigned char storage[sizeof(qCTGoPtrImpl<qCMultiStateStoreGo>)];
    copy(storage, apply.m_pStore);
    auto* placed = reinterpret_cast<qCTGoPtrImpl<qCMultiStateStoreGo>*>(storage);
    EXPECT_STREQ(placed->GetPath().CStr(), "scene:Bridge");
    EXPECT_EQ(placed->GetOwner(), apply.m_pStore.GetOwner());
    EXPECT_EQ(placed->GetTargetClass(), qCMultiStateStoreGo::GetStaticMetaClass());
    EXPECT_NE(placed->GetPlacementCopy(), nullptr);
    // The byte array knows nothing of the object inside it, so the destructor has to be called by
    // hand, once and after the last use.
    placed->~qCTGoPtrImpl();
}

namespace
{
// A tool's list of objects that the levels do not hold (yet).
class CToolExtender : public qIGoPtrUiExtender
{
public:
    // Entries are added for an exact match of the context, so something listed for "A" is not
    // offered for "level" even when both mean the same level. Earlier contents of the output are
    // kept.
    void ListObjects(const qCTStringRef<qChar>& context, qCTVector<qSGoPtrUiExtenderEntry>& out) override
    {
        for (const auto& [entryContext, name, meta] : m_vEntries)
            if (context == qCTStringRef<qChar>(entryContext))
            {
                qSGoPtrUiExtenderEntry* entry = out.AppendDefault();
                entry->m_sName.Assign(qCTStringRef<qChar>(name));
                entry->m_pMetaClass = meta;
            }
    }
    // Context, object name and class; the class may be null when the tool knows only the name.
    std::vector<std::tuple<const char*, const char*, const qIMetaClass*>> m_vEntries;
};
} // namespace

TEST_F(GoPtrOwner, UiExtendersNameClassesAndSilenceMissingTargets)
{
    const qIMetaClass* declared = qCGameObject::GetStaticMetaClass();
    const qIMetaClass* offered = qCPosRotGo::GetStaticMetaClass();
    struct SCase
    {
        const char* m_pPath;
        bool m_bMissingWithout; // "not found" while no extender exists
        bool m_bMissingWith;    // ... and with the tool's extender
        const qIMetaClass* m_pClassWith;
    };
    const SCase cases[] = {
        {"level:ghost", true, false, offered},   // a "level:" name the level lost
        {"ghost", true, false, offered},         // no prefix: the extender is asked for "level"
        {"A:ghost", true, false, offered},       // a loaded level, by name
        {"B:ghost", true, true, declared},       // listed for A, not for B
        {"level:plain", true, false, declared},  // listed without a class
        {"level:door", false, false, nullptr},   // found: the target's own class
        {"C:ghost", false, false, declared},     // a level that is not loaded is never looked up
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pPath);
        qCTGoPtrImpl<qCGameObject> pointer(m_pHolder, 3);
        pointer.SetPath(qCTStringRef<qChar>(c.m_pPath));
        // A target that is found decides the class by itself, before the declared class or an
        // extender is considered.
        const qIMetaClass* own = pointer.PeekTarget() ? pointer.PeekTarget()->GetMetaClass() : nullptr;
        qCCheckReport without;
        CheckGoPtr(without, "Target", pointer, m_pHolder);
        EXPECT_EQ(Messages(without).find("not found") != std::string::npos, c.m_bMissingWithout) << Messages(without);
        EXPECT_EQ(pointer.GetTargetMetaClass(), own ? own : declared);

        // Constructing the tool is enough for it to take part, as no registration call follows. It
        // must therefore come after the check without it, and it is gone again at the end of each
        // round.
        CToolExtender tool;
        // The entry for "door" names a class on purpose: the door exists, so its own class must
        // win over the offered one.
        tool.m_vEntries = {{"level", "ghost", offered}, {"A", "ghost", offered}, {"level", "plain", nullptr},
                           {"level", "door", offered}};
        qCCheckReport with;
        CheckGoPtr(with, "Target", pointer, m_pHolder);
        EXPECT_EQ(Messages(with).find("not found") != std::string::npos, c.m_bMissingWith) << Messages(with);
        EXPECT_EQ(pointer.GetTargetMetaClass(), own ? own : c.m_pClassWith);
    }
    // Each tool has left the global list with its destruction, so none can affect a later test.
    EXPECT_EQ(qIGoPtrUiExtender::GetGlobalList(), nullptr);
}
