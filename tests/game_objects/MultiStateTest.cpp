/*
 * Checks a store that holds one state index and the apply objects that carry that index over to
 * their target objects. Apply objects name their store and targets by path and find the store when
 * the game starts, so the tests build a level first, call StartGame, and only then change the
 * index. Lamps stand in as targets because a single brightness value shows which state reached
 * them. Other tests cover registration when either side leaves, a call that sets the index, saving
 * and loading, preparing states for the targets, and the reflected members.
 */
#include "game_objects/MultiState.h"

#include "StateStoreTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "game_framework/StateSave.h"
#include "meta/MetaClass.h"

#include <initializer_list>
#include <utility>

namespace
{
class MultiStateTest : public StateSceneTest
{
protected:
    // Returns a bare pointer with no owner yet. Apply hands it to a state buffer by appending it,
    // and a test that calls this directly has to do the same.
    qCTestLampState* State(u32 brightness)
    {
        auto* state = new qCTestLampState();
        state->m_uBrightness = brightness;
        return state;
    }
    // An apply object of the store with these targets and one state per list of brightnesses (0
    // for no state at that position).
    qCMultiStateApplyGo* Apply(qCGameLevel& level, const char* name, const char* storePath,
                               std::initializer_list<const char*> targets,
                               std::initializer_list<std::initializer_list<u32>> states)
    {
        auto* apply = Add<qCMultiStateApplyGo>(level, name);
        apply->m_pStore.SetPath(qCTStringRef<qChar>(storePath));
        for (const char* target : targets)
            apply->AddTarget(qCTStringRef<qChar>(target));
        for (const auto& values : states)
        {
            qCStateApplyState* state = apply->AddState();
            // The position in the list is the position of the target, so {11, 0, 13} gives target
            // 0 brightness 11, leaves a null at target 1 and gives target 2 brightness 13. Because
            // 0 means null here, a lamp state with brightness 0 can't be built this way.
            for (u32 value : values)
                state->m_oState.m_vpGoStates.Append(value ? State(value) : nullptr);
        }
        return apply;
    }
};
} // namespace

TEST_F(MultiStateTest, SettingTheIndexAppliesItThroughEveryApplyObjectThatHasThatState)
{
    qCGameLevel& level = Level("L1");
    auto* store = Add<qCMultiStateStoreGo>(level, "Bridge");
    qCTestLampGo* a = Add(level, "A");
    qCTestLampGo* b = Add(level, "B");
    qCTestLampGo* c = Add(level, "C");
    qCTestLampGo* d = Add(level, "D");
    // The two objects reach the same store through different path prefixes. "Two" has states 0 and
    // 1 while "Three" has states 0 to 2, so index 2 exists in only one of them. "L1:Missing" is
    // never added to the level, which shows that a target that can't be found doesn't keep D from
    // being set.
    Apply(level, "Two", "scene:Bridge", {"scene:A", "L1:B", "L1:C"}, {{1, 2, 3}, {11, 0, 13}});
    Apply(level, "Three", "L1:Bridge", {"L1:D", "L1:Missing"}, {{5}, {6}, {7, 8}});
    EXPECT_STREQ(store->GetStateName(false).CStr(), "Off");
    EXPECT_STREQ(store->GetStateName(true).CStr(), "On");
    // The store is known to the scene as soon as it is in the level, before any game start. The
    // apply list is checked only after StartGame, where the apply objects look up their store.
    ASSERT_EQ(m_oScene.GetMultiStateStores().GetCount(), 1u);

    m_oScene.StartGame();
    EXPECT_EQ(store->GetApplyList().GetCount(), 2u);
    EXPECT_EQ(a->m_uBrightness, 1u); // state 0 shown at the game start
    EXPECT_EQ(d->m_uBrightness, 5u);

    // "Three" sets D from {7, 8}: 7 goes to D and 8 has no object to go to. The index is stored
    // even though "Two" can't follow it, so the store may hold an index that some of its apply
    // objects lack.
    store->SetState(2, true);
    EXPECT_EQ(store->GetState(), 2u);
    EXPECT_EQ(a->m_uBrightness, 1u); // "Two" has no state 2
    EXPECT_EQ(d->m_uBrightness, 7u);

    // (11, null, 13): target 1 is left alone.
    store->SetState(1, true);
    EXPECT_EQ(a->m_uBrightness, 11u);
    // B still shows 2 from state 0, since a null entry means "don't touch" rather than "reset".
    EXPECT_EQ(b->m_uBrightness, 2u);
    EXPECT_EQ(c->m_uBrightness, 13u);

    // Without apply only the index moves; the next game start shows it.
    store->SetState(0, false);
    EXPECT_EQ(a->m_uBrightness, 11u);
    m_oScene.StopGame();
    // The second start in a row must not register the apply objects again; the list still has to
    // hold 2 entries, not 4. A shows 1 because the start applies index 0, which was set earlier
    // without being shown.
    m_oScene.StartGame();
    m_oScene.StartGame();
    EXPECT_EQ(a->m_uBrightness, 1u);
    EXPECT_EQ(store->GetApplyList().GetCount(), 2u);
    m_oScene.StopGame();
}

TEST_F(MultiStateTest, ApplyObjectsLetGoOfALeavingStoreAndViceVersa)
{
    qCGameLevel& level = Level("L1");
    auto* store = Add<qCMultiStateStoreGo>(level, "Bridge");
    auto* apply = Apply(level, "", "scene:Bridge", {"scene:A"}, {{1}});
    qCTString<qChar> label;
    // The label comes from the path text alone, so it is available before the store has been
    // looked up.
    apply->GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "scene:Bridge");
    m_oScene.StartGame();
    ASSERT_EQ(apply->GetRegisteredStore(), store);

    // Removing an object from the level leaves its deletion to the caller, hence the delete that
    // follows. The apply object must drop its pointer by then, or it would keep pointing at freed
    // memory.
    level.RemoveGameObject(store);
    delete store;
    EXPECT_EQ(apply->GetRegisteredStore(), nullptr);
    EXPECT_EQ(m_oScene.GetMultiStateStores().GetCount(), 0u);

    // A new store under the old name is picked up by the lookup at the next game start, which is
    // why the game is stopped and started before the check.
    auto* other = Add<qCMultiStateStoreGo>(level, "Bridge");
    m_oScene.StopGame();
    m_oScene.StartGame();
    ASSERT_EQ(apply->GetRegisteredStore(), other);
    // The same check from the other side: the store's list must lose the entry when the apply
    // object goes, because the store walks that list when it applies a state.
    level.RemoveGameObject(apply);
    delete apply;
    EXPECT_EQ(other->GetApplyList().GetCount(), 0u);
    m_oScene.StopGame();
}

TEST_F(MultiStateTest, ProgressModifyCallSetsTheIndexAndAppliesItWhenAsked)
{
    qCGameLevel& level = Level("L1");
    auto* store = Add<qCMultiStateStoreGo>(level, "Bridge");
    qCTestLampGo* a = Add(level, "A");
    Apply(level, "Apply", "scene:Bridge", {"scene:A"}, {{1}, {2}});
    m_oScene.StartGame();
    qCGameCallSignal signal(a);
    auto* call = new qCMultiStateCall();
    signal.AddCall(call, true);

    // The rows run in order on one store that isn't reset, so each expectation includes what the
    // earlier rows did. Row two leaves index 1 and brightness 2. The last three rows ask for state
    // 0 with apply on, which would give index 0 and brightness 1 if their paths were accepted.
    struct SCase
    {
        const char* m_pPath;
        u32 m_uState;
        bool m_bApply;
        u32 m_uExpectedIndex;
        u32 m_uExpectedBrightness;
    } cases[] = {
        {"scene:Bridge", 1, false, 1, 1}, // index only
        {"scene:Bridge", 1, true, 1, 2},  // applied at once
        {"", 0, true, 1, 2},              // no path: nothing
        {"scene:A", 0, true, 1, 2},       // not a store: nothing
        {"scene:Gone", 0, true, 1, 2},
    };
    for (const SCase& c : cases)
    {
        call->m_pStore.SetPath(qCTStringRef<qChar>(c.m_pPath));
        call->m_uState = c.m_uState;
        call->m_bApply = c.m_bApply;
        call->Call();
        EXPECT_EQ(store->GetState(), c.m_uExpectedIndex) << c.m_pPath;
        EXPECT_EQ(a->m_uBrightness, c.m_uExpectedBrightness) << c.m_pPath;
    }

    // Through a file: path, index and flag.
    call->m_pStore.SetPath("scene:Bridge"_qs);
    // The call isn't run again, so 7 needs no matching state; it only differs from the values used
    // above. The apply flag is still true from the last row.
    call->m_uState = 7;
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(call, bytes));
    qCMultiStateCall loaded;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&loaded, bytes));
    EXPECT_STREQ(loaded.m_pStore.GetPath().CStr(), "scene:Bridge");
    EXPECT_EQ(loaded.m_uState, 7u);
    EXPECT_TRUE(loaded.m_bApply);
    m_oScene.StopGame();
}

TEST_F(MultiStateTest, ApplyObjectGoesThroughAFileAndAStateNamedByTwoBuffersGetsOneOwner)
{
    qCMultiStateApplyGo source;
    source.SetName("Apply"_qs);
    source.m_pStore.SetPath("scene:Bridge"_qs);
    source.AddTarget("L1:A"_qs);
    qCTestLampState* shared = State(4);
    // Both states now hold the same pointer, which breaks the rule that a state object has one
    // owner. The file is written in this condition so that loading has to deal with it.
    source.AddState()->m_oState.m_vpGoStates.Append(shared);
    source.AddState()->m_oState.m_vpGoStates.Append(shared);
    qCTVector<u8> bytes;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&source, bytes));
    // Takes the pointer out of the second state so that the source has a single holder again
    // before it is destroyed at the end of the test.
    source.GetStates()[1]->m_oState.m_vpGoStates[0] = nullptr;

    qCMultiStateApplyGo loaded;
    // The capture has to exist before the load, as the message it looks for is written while
    // loading.
    CLogCapture log;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&loaded, bytes));
    EXPECT_STREQ(loaded.m_pStore.GetPath().CStr(), "scene:Bridge");
    ASSERT_EQ(loaded.GetTargetList().GetCount(), 1u);
    EXPECT_STREQ(loaded.GetTargetList()[0]->m_pObject.GetPath().CStr(), "L1:A");
    // The back pointer must lead to the loaded object, not to the source it was saved from.
    EXPECT_EQ(loaded.GetTargetList()[0]->m_pApply, &loaded);
    ASSERT_EQ(loaded.GetStates().GetCount(), 2u);
    ASSERT_NE(loaded.GetStates()[0]->m_oState.m_vpGoStates[0], nullptr);
    EXPECT_EQ(static_cast<qCTestLampState*>(loaded.GetStates()[0]->m_oState.m_vpGoStates[0])->m_uBrightness, 4u);
    // The first state read keeps the object and the later one gets null, so the loaded data has
    // one owner for it.
    EXPECT_EQ(loaded.GetStates()[1]->m_oState.m_vpGoStates[0], nullptr);
    EXPECT_TRUE(log.Contains("owned by two holders"));
}

TEST_F(MultiStateTest, CaptureStatesPreparesExactlyTwoStatesForTheTargets)
{
    qCGameLevel& level = Level("L1");
    qCTestLampGo* a = Add(level, "A");
    a->m_uBrightness = 9;
    qCTestLampGo* none = Add(level, "None");
    none->m_bNoState = true;
    qCTestLampGo* b = Add(level, "B");
    b->m_uBrightness = 9;
    // Three states with one entry each meet four targets, so the call has to shorten one list and
    // lengthen the others. "None" exists but provides no state and "Gone" doesn't exist; both must
    // still take up a position so that B stays at index 3.
    auto* apply = Apply(level, "Apply", "scene:Bridge", {"scene:A", "scene:None", "scene:Gone", "scene:B"},
                        {{1}, {2}, {3}});
    apply->CaptureStates();
    ASSERT_EQ(apply->GetStates().GetCount(), 2u);
    for (qCStateApplyState* state : apply->GetStates())
    {
        ASSERT_EQ(state->m_oState.m_vpGoStates.GetCount(), 4u);
        EXPECT_NE(state->m_oState.m_vpGoStates[0], nullptr);
        EXPECT_EQ(state->m_oState.m_vpGoStates[1], nullptr);
        EXPECT_EQ(state->m_oState.m_vpGoStates[2], nullptr);
        ASSERT_NE(state->m_oState.m_vpGoStates[3], nullptr);
        // A new position gets a default state, not the target's brightness 9.
        EXPECT_EQ(static_cast<qCTestLampState*>(state->m_oState.m_vpGoStates[3])->m_uBrightness, 0u);
    }
    // Kept states keep the designer's values; only StoreFrom fills from the targets.
    EXPECT_EQ(static_cast<qCTestLampState*>(apply->GetStates()[0]->m_oState.m_vpGoStates[0])->m_uBrightness, 1u);
    EXPECT_EQ(static_cast<qCTestLampState*>(apply->GetStates()[1]->m_oState.m_vpGoStates[0])->m_uBrightness, 2u);
    qCTVector<qCGameObject*> targets;
    apply->GetTargets(targets);
    // Reads the lamps as they are now into this one state: A's entry goes from 2 to 9, while state
    // 0 keeps its 1.
    apply->GetStates()[1]->m_oState.StoreFrom(targets);
    EXPECT_EQ(static_cast<qCTestLampState*>(apply->GetStates()[1]->m_oState.m_vpGoStates[0])->m_uBrightness, 9u);
    EXPECT_EQ(static_cast<qCTestLampState*>(apply->GetStates()[0]->m_oState.m_vpGoStates[0])->m_uBrightness, 1u);
}

TEST(StateReflection, SaveEntriesAndApplyTargetExposeTheirMembers)
{
    EnsureMetaStarted();
    // Members are looked up by id and then compared by name, so a changed id or a renamed member
    // fails here.
    const qIMetaMember* items =
        qCMonoStateSaveEntry::GetStaticMetaClass()->FindAttributeById<qIMetaMember>(0x06B46D81u, false);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(items->GetName().CStr(), "m_vpItems");
    struct Row
    {
        const qIMetaClass* meta;
        u32 id;
        const char* name;
    };
    for (const Row& row : {Row{qCStateSave::GetStaticMetaClass(), 0x06ADE8F6u, "m_vpMultiEntries"},
                           Row{qCStateSave::GetStaticMetaClass(), 0x06B45A71u, "m_vpMonoEntries"},
                           Row{qCStateApplyState::GetStaticMetaClass(), 0x06AD7137u, "m_oState"},
                           Row{qCMultiStateStoreGo::GetStaticMetaClass(), 0x06ADF2CAu, "m_sStateName0"},
                           Row{qCMultiStateStoreGo::GetStaticMetaClass(), 0x06ADF2CBu, "m_sStateName1"}})
    {
        const qIMetaMember* member = row.meta->FindAttributeById<qIMetaMember>(row.id, false);
        ASSERT_NE(member, nullptr) << row.name;
        EXPECT_STREQ(member->GetName().CStr(), row.name);
    }
    // This one is found as a property, not as an attribute like the rows above. Its name is the
    // getter and setter pair, and the readable text is in the label.
    const qIMetaMember* object =
        qCStateApplyTarget::GetStaticMetaClass()->FindPropertyById<qIMetaMember>(0x06AD75D6u, false);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetName().CStr(), "UiGetObject/UiSetObject");
    EXPECT_STREQ(object->GetLabel().CStr(), "Object");
}
