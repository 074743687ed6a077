/*
 * Tests the state object that a prefab saves: a flag telling whether its objects were in the
 * scene, and parallel lists of names and owned states. States are filled with lamp states, written
 * to a binary image in memory and read back, with some images edited byte by byte to imitate an
 * older version or damage. Ownership is checked throughout by gLiveLampStates, which the fixture
 * sets to zero before a test and expects to be zero after it, so a leaked or doubly deleted state
 * shows up.
 */
#include "game_objects/MultiGameObject.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "PrefabTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

// Only the game object is registered with the no-copy option. The lamp state has to stay copyable,
// because CopiesOwnTheirStatesAlone clones a prefab state together with the lamp states in it.
Q_META_CLASS_REGISTER(qCPrefabTestLampState, qIGoState, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCPrefabTestOtherState, qIGoState, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCPrefabTestLampGo, qCDynPosRotGo, MetaClassOption_NoCopy, nullptr)

namespace
{
// The caller owns the new state until it is appended to m_vpStates of a prefab state, which
// deletes what it holds when it is destroyed.
qCPrefabTestLampState* Lamp(u32 lit)
{
    auto* state = new qCPrefabTestLampState();
    state->m_uLit = lit;
    return state;
}

// The cast is unchecked: the argument must be a lamp state and not null.
u32 LitOf(const qIGoState* state)
{
    return static_cast<const qCPrefabTestLampState*>(state)->m_uLit;
}

// The offset of the root object's body in a binary image: the last open tag (no value of these
// images is the tag's bytes).
size_t RootBody(const std::vector<u8>& bytes)
{
    const u32 tag = ObjectBinary::kOpenTag;
    // Searches from the end, because states held by the root have open tags of their own further
    // forward. The index is lowered before it is used, so an image of 20 bytes is probed from
    // offset 15 down to 0, and four bytes can be read at each.
    for (size_t i = bytes.size() - 4; i-- > 0;)
        if (std::memcmp(&bytes[i], &tag, 4) == 0)
            return i;
    ADD_FAILURE() << "no open tag";
    return 0;
}

// The offset of the minor version of the class-table entry named name.
size_t ClassMinor(const std::vector<u8>& bytes, const char* name)
{
    const u32 length = u32(std::strlen(name));
    // An entry is found by its length and its text together, so a longer name that begins the same
    // way does not match. The minor version lies eight bytes after the name: for
    // "qCMultiGameObjectState", 22 characters, it is at 4 + 22 + 8 = 34 bytes from the start of
    // the entry.
    for (size_t i = 0; i + 4 + length <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], &length, 4) == 0 && std::memcmp(&bytes[i + 4], name, length) == 0)
            return i + 4 + length + 8;
    ADD_FAILURE() << "no class entry " << name;
    return 0;
}

class PrefabStateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { gLiveLampStates = 0; }
    // Runs after the locals of the test body are gone, so states still held by a local object do
    // not count as leaks.
    void TearDown() override { EXPECT_EQ(gLiveLampStates, 0); }

    // Gives "Left" the lit value 1 and "Right" the value 2. Names and states belong together by
    // index, so a test that appends to one list must append to the other.
    static void Fill(qCMultiGameObjectState& state)
    {
        state.m_bAddedToScene = true;
        state.m_vNames.Append(qCTString<qChar>("Left"));
        state.m_vNames.Append(qCTString<qChar>("Right"));
        state.m_vpStates.Append(Lamp(1));
        state.m_vpStates.Append(Lamp(2));
    }
};
} // namespace

TEST_F(PrefabStateTest, ClassesRegisterTheirIdentitiesAndMembers)
{
    const qIMetaClass* state = qCMultiGameObjectState::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(state));
    EXPECT_EQ(state->GetTypeId(), 137627945u);
    EXPECT_EQ(state->GetLabel(), "Prefab state"_qs);
    EXPECT_EQ(state->GetBaseClass(), qIGoState::GetStaticMetaClass());
    // Minor version 1 is the first with the added flag;
    // VersionOneZeroImagesReadTheAddedFlagAsFalse sets it back to 0 in an image.
    EXPECT_EQ(state->GetClassVersion().m_u16Minor, 1u);
    struct SMember
    {
        const char* m_pName;
        u32 m_uId;
    };
    for (const SMember& m : {SMember{"m_bAddedToScene", 137628521u}, SMember{"m_vNames", 137628521u},
                             SMember{"m_vpStates", 137628045u}})
    {
        const qIMetaMember* member = state->FindMemberByName(EMetaMemberList::Attributes, qCTStringRef<qChar>(m.m_pName), false);
        ASSERT_NE(member, nullptr) << m.m_pName;
        EXPECT_EQ(member->GetId(), m.m_uId) << m.m_pName;
    }

    const qIMetaClass* prefab = qCMultiGameObject::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(prefab));
    EXPECT_EQ(prefab->GetTypeId(), 5720u);
    EXPECT_EQ(prefab->GetLabel(), "Prefab"_qs);
    EXPECT_EQ(prefab->GetBaseClass(), qCGameObject::GetStaticMetaClass());
    EXPECT_EQ(prefab->GetClassVersion().m_u16Minor, 7u);
    // A hidden class is kept out of the class list but still has a label and a category.
    EXPECT_TRUE(prefab->HasFlags(MetaClass_Hidden));
    EXPECT_FALSE(IsClassListed(prefab));
    EXPECT_EQ(GetClassCategory(prefab).GetName(), "Level building"_qs);
    const qIMetaMember* merge = prefab->FindMemberByName(EMetaMemberList::Attributes, "m_bIgnoreMerge"_qs, false);
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(merge->GetId(), 244648643u);
    EXPECT_EQ(merge->GetGroup(), "Cooking"_qs);
    struct SMethod
    {
        const char* m_pName;
        u32 m_uId;
        u32 m_uArguments;
    };
    for (const SMethod& m : {SMethod{"Sc_FindGo", 0x028935D3u, 1}, SMethod{"Sc_AddToScene", 0x06330B3Du, 0},
                             SMethod{"Sc_RemoveFromScene", 0x06330B46u, 0}})
    {
        const auto* method = prefab->FindMethodByName(qCTStringRef<qChar>(m.m_pName), false);
        ASSERT_NE(method, nullptr) << m.m_pName;
        EXPECT_EQ(method->GetId(), m.m_uId) << m.m_pName;
        EXPECT_EQ(method->GetArgumentCount(), m.m_uArguments) << m.m_pName;
    }
    const auto* find = prefab->FindMethodByName("Sc_FindGo"_qs, false);
    EXPECT_EQ(find->GetArgument(0)->GetName(), "Name"_qs);
    EXPECT_EQ(find->GetArgument(0)->GetLabel(), "If empty, no game-object can be found."_qs);
    EXPECT_EQ(find->GetReturnArgument().GetLabel(), "An instance of qCGameObject."_qs);
}

TEST_F(PrefabStateTest, RoundTripsThroughABinaryImage)
{
    qCMultiGameObjectState state;
    Fill(state);
    // A null state in third place, with a name of its own. It has to come back as null at the same
    // index; dropping it would leave three names against two states.
    state.m_vpStates.Append(nullptr);
    state.m_vNames.Append(qCTString<qChar>("Broken"));
    const std::vector<u8> bytes = SaveBinaryBytes(state);
    ASSERT_FALSE(bytes.empty());

    qCMultiGameObjectState loaded;
    loaded.m_vpStates.Append(Lamp(9)); // replaced, not leaked
    loaded.m_vNames.Append(qCTString<qChar>("Old"));
    ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
    EXPECT_TRUE(loaded.m_bAddedToScene);
    ASSERT_EQ(loaded.m_vNames.GetCount(), 3u);
    EXPECT_EQ(loaded.m_vNames[0], "Left"_qs);
    EXPECT_EQ(loaded.m_vNames[2], "Broken"_qs);
    ASSERT_EQ(loaded.m_vpStates.GetCount(), 3u);
    EXPECT_EQ(LitOf(loaded.m_vpStates[0]), 1u);
    EXPECT_EQ(LitOf(loaded.m_vpStates[1]), 2u);
    EXPECT_EQ(loaded.m_vpStates[2], nullptr);
    // Two in the saved state and two in the loaded one; a fifth would be the Lamp(9) that loading
    // had to delete.
    EXPECT_EQ(gLiveLampStates, 4);
}

// Version 1.0 images have no added flag: it reads as false, states and names as stored.
TEST_F(PrefabStateTest, VersionOneZeroImagesReadTheAddedFlagAsFalse)
{
    qCMultiGameObjectState state;
    Fill(state);
    std::vector<u8> bytes = SaveBinaryBytes(state);
    const size_t body = RootBody(bytes);
    // Four bytes of tag and four of class index come before the fields, and the flag is the first
    // field, hence body + 8.
    bytes.erase(bytes.begin() + long(body + 8)); // the flag's byte, after the tag and class index
    const u32 zero = 0;
    // The entry is looked up after the erase, so its offset is valid for the shortened image
    // wherever the class table lies.
    std::memcpy(&bytes[ClassMinor(bytes, "qCMultiGameObjectState")], &zero, 4);

    qCMultiGameObjectState loaded;
    // Starts as true, so the false checked below must come from loading and not from the default.
    loaded.m_bAddedToScene = true;
    ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
    EXPECT_FALSE(loaded.m_bAddedToScene);
    ASSERT_EQ(loaded.m_vpStates.GetCount(), 2u);
    EXPECT_EQ(LitOf(loaded.m_vpStates[1]), 2u);
    ASSERT_EQ(loaded.m_vNames.GetCount(), 2u);
    EXPECT_EQ(loaded.m_vNames[1], "Right"_qs);
}

TEST_F(PrefabStateTest, AnImageCutShortFails)
{
    qCMultiGameObjectState state;
    Fill(state);
    std::vector<u8> bytes = SaveBinaryBytes(state);
    bytes.resize(bytes.size() - 6); // into the last name
    qCMultiGameObjectState loaded;
    CLogCapture log;
    EXPECT_FALSE(LoadBinaryBytes(bytes, loaded));
}

// Images can name states so that one would be deleted twice or without end: such entries read null.
TEST_F(PrefabStateTest, StatesThatCannotBeOwnedAreDropped)
{
    // A named graph of three prefab states. The build function links them by raw pointers,
    // including links that no valid owner could have.
    struct SCase
    {
        const char* m_pName;
        void (*m_pBuild)(qCMultiGameObjectState& root, qCMultiGameObjectState& a, qCMultiGameObjectState& b);
    };
    const SCase cases[] = {
        {"itself", [](qCMultiGameObjectState& root, qCMultiGameObjectState&, qCMultiGameObjectState&) {
             root.m_vpStates.Append(&root);
         }},
        {"cycle", [](qCMultiGameObjectState& root, qCMultiGameObjectState& a, qCMultiGameObjectState& b) {
             // The root holds a, a holds b, and b holds a again: deleting along these links would
             // never end.
             root.m_vpStates.Append(&a);
             a.m_vpStates.Append(&b);
             b.m_vpStates.Append(&a);
         }},
        {"holder of the root", [](qCMultiGameObjectState& root, qCMultiGameObjectState& a, qCMultiGameObjectState&) {
             root.m_vpStates.Append(&a);
             a.m_vpStates.Append(&root);
         }},
        {"two holders", [](qCMultiGameObjectState& root, qCMultiGameObjectState& a, qCMultiGameObjectState& b) {
             // One lamp with three holders. Ordinary destruction would delete it three times.
             qCPrefabTestLampState* lamp = Lamp(4);
             root.m_vpStates.Append(&a);
             root.m_vpStates.Append(&b);
             root.m_vpStates.Append(lamp);
             a.m_vpStates.Append(lamp);
             b.m_vpStates.Append(lamp);
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        std::vector<u8> bytes;
        {
            // Built by hand and taken apart by hand: these graphs cannot own themselves.
            qCMultiGameObjectState root, a, b;
            c.m_pBuild(root, a, b);
            bytes = SaveBinaryBytes(root);
            // A set, because the shared lamp is met once for each holder but must be deleted once.
            std::set<qIGoState*> lamps;
            for (qCMultiGameObjectState* state : {&root, &a, &b})
            {
                for (qIGoState* held : state->m_vpStates)
                    if (held != &root && held != &a && held != &b)
                        lamps.insert(held);
                // Empties the pointer list without deleting anything. Without this the destructors
                // would delete root, a and b, which are locals, as well as the lamp that is
                // deleted below.
                state->m_vpStates.Clear();
            }
            for (qIGoState* lamp : lamps)
                delete lamp;
        }
        ASSERT_FALSE(bytes.empty());
        CLogCapture log;
        {
            // Lives in its own block, so that its states are gone when the lamp count is checked.
            // The result of loading is ignored: whether the image is accepted or not, what was
            // built must be a proper tree.
            qCMultiGameObjectState loaded;
            (void)LoadBinaryBytes(bytes, loaded);
            // Every state reached is reached once.
            std::vector<const qIGoState*> reached;
            std::vector<const qCMultiGameObjectState*> open{&loaded};
            // The limit of 100 ends the walk if a cycle survived loading; the comparison below
            // then fails instead of the test hanging.
            while (!open.empty() && reached.size() < 100)
            {
                const qCMultiGameObjectState* next = open.back();
                open.pop_back();
                for (const qIGoState* state : next->m_vpStates)
                {
                    if (!state)
                        continue;
                    reached.push_back(state);
                    // Only prefab states hold further states, so a lamp state ends its branch.
                    if (const auto* nested = dynamic_cast<const qCMultiGameObjectState*>(state))
                        open.push_back(nested);
                }
            }
            // A state reached by two paths is in the list twice and in the set once, which makes
            // the sizes differ. The root must not be among them, since that would mean something
            // holds it.
            std::set<const qIGoState*> distinct(reached.begin(), reached.end());
            EXPECT_EQ(distinct.size(), reached.size());
            EXPECT_EQ(distinct.count(&loaded), 0u);
        }
        EXPECT_TRUE(log.Contains({"dropped"}, qSLogLevel::Error)) << "the prefab state or the holder check reports it";
        EXPECT_EQ(gLiveLampStates, 0);
    }
}

TEST_F(PrefabStateTest, CopiesOwnTheirStatesAlone)
{
    {
        auto* original = new qCMultiGameObjectState();
        Fill(*original);
        // The copy is passed as a void pointer to the qIBase part. Both directions therefore go
        // through qIBase, and a direct cast to the derived class would be wrong if that part did
        // not start at the same address.
        void* made = qCMultiGameObjectState::GetStaticMetaClass()->CloneInstance(static_cast<qIBase*>(original));
        ASSERT_NE(made, nullptr);
        auto* copy = static_cast<qCMultiGameObjectState*>(static_cast<qIBase*>(made));
        EXPECT_EQ(gLiveLampStates, 4);
        ASSERT_EQ(copy->m_vpStates.GetCount(), 2u);
        EXPECT_NE(copy->m_vpStates[0], original->m_vpStates[0]);
        EXPECT_EQ(LitOf(copy->m_vpStates[1]), 2u);
        EXPECT_TRUE(copy->m_bAddedToScene);
        EXPECT_EQ(copy->m_vNames[1], "Right"_qs);
        // The original goes first: the copy's lamps must still be alive and readable afterwards,
        // which fails if the two shared them.
        delete original;
        EXPECT_EQ(gLiveLampStates, 2);
        EXPECT_EQ(LitOf(copy->m_vpStates[0]), 1u);
        delete copy;
    }
    qCMultiGameObjectState cleared;
    Fill(cleared);
    // Clear() of the state deletes the states it holds, unlike Clear() on the list alone. The
    // count is taken while the object still exists, so its destructor has no part in it.
    cleared.Clear();
    EXPECT_EQ(cleared.m_vpStates.GetCount(), 0u);
    EXPECT_EQ(cleared.m_vNames.GetCount(), 0u);
    EXPECT_EQ(gLiveLampStates, 0);
}

TEST(PrefabNameSearch, FindsTheFirstEqualName)
{
    qCTVector<qCTString<qChar>> names;
    for (const char* name : {"Door", "Lamp", "", "Door", "Lamps"})
        names.Append(qCTString<qChar>(name));
    struct SCase
    {
        const char* m_pName;
        bool m_bFound;
        u32 m_uIndex;
    };
    // "Door" is stored at 0 and 3 and must give 0. An empty name is found like others, at 2. The
    // misses cover a shorter text, a different case and a longer text.
    const SCase cases[] = {{"Door", true, 0}, {"Lamp", true, 1}, {"Lamps", true, 4}, {"", true, 2},
                           {"Doo", false, 77}, {"door", false, 77}, {"Doors", false, 77}};
    for (const SCase& c : cases)
    {
        // A marker no match can give, as the list has five names. It shows that a failed search
        // leaves the index untouched.
        u32 index = 77;
        EXPECT_EQ(names.Find(qCTString<qChar>(c.m_pName), &index), c.m_bFound) << c.m_pName;
        EXPECT_EQ(index, c.m_uIndex) << c.m_pName;
    }
    // The index is optional: null asks only whether the name is there.
    EXPECT_TRUE(names.Find("Lamp"_qs, nullptr));
    EXPECT_FALSE(qCTVector<qCTString<qChar>>().Find("Lamp"_qs, nullptr));
}
