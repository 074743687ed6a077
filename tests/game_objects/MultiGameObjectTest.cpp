/*
 * Exercises a prefab, an object that loads a level of its own and places that level's objects in
 * the scene, through its whole life. A test writes and cooks level files, calls Open(), places
 * prefabs in a CWorld and lets its level enter the scene, which triggers loading; the results are
 * read from object counts, names, transforms and the captured log. Leaving the scene unloads
 * again, and gLiveLampGos shows whether objects were left over. Further tests cover save states,
 * reloads, broken, missing and self-including levels, old file versions and interrupted writes.
 */
#include "game_objects/MultiGameObject.h"

#include "PrefabTestSupport.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelTestSupport.h"
#include "game_objects/DummyGo.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/system/Progress.h"
#include "platform/FileSizeLimitTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// acos(0) is pi / 2, so this is pi / 4. A quaternion is made from the sine and cosine of half its
// angle, here about 0.7071 each.
const f32 kHalfTurn = std::acos(0.0f) * 0.5f; // half of 90 degrees
// 90 degrees about Y: +X goes to -Z.
const qCQuaternion kQuarterY(0.0f, std::sin(kHalfTurn), 0.0f, std::cos(kHalfTurn));

// For positions that went through a rotation, where the sine and cosine leave rounding errors.
// Values that are only stored and read back are compared exactly.
void ExpectNear(const qCVec3& a, const qCVec3& b)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, 1e-5f);
    EXPECT_NEAR(a.m_fY, b.m_fY, 1e-5f);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, 1e-5f);
}

// Compares component by component, so a quaternion and its negative count as different although
// they describe the same rotation.
void ExpectNear(const qCQuaternion& a, const qCQuaternion& b)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, 1e-5f);
    EXPECT_NEAR(a.m_fY, b.m_fY, 1e-5f);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, 1e-5f);
    EXPECT_NEAR(a.m_fW, b.m_fW, 1e-5f);
}

// Returns an object the caller owns until it is added to a level, which then destroys it.
qCDummyGo* Dummy(const char* name, const qCVec3& position, const qCQuaternion& rotation = qCQuaternion())
{
    auto* dummy = new qCDummyGo();
    dummy->SetName(qCTStringRef<qChar>(name));
    dummy->SetPosition(position);
    dummy->SetRotation(rotation);
    return dummy;
}

// The saves flag decides whether the lamp yields a state when a prefab is saved. It is not kept in
// level files, so a test that needs it must set it again on the loaded lamp.
qCPrefabTestLampGo* LampGo(const char* name, u32 lit, bool saves = true)
{
    auto* lamp = new qCPrefabTestLampGo();
    lamp->SetName(qCTStringRef<qChar>(name));
    lamp->m_uLit = lit;
    lamp->m_bSaves = saves;
    return lamp;
}

qCMultiGameObject* Prefab(const char* level, const char* name = "Prefab")
{
    auto* prefab = new qCMultiGameObject();
    prefab->SetName(qCTStringRef<qChar>(name));
    prefab->SetLevelReference(LevelPath(level));
    return prefab;
}

// Records the masks a transform listener receives, in order, so that a test sees both whether it
// was called and what had changed.
struct CMasks
{
    std::vector<u32> m_vMasks;
    void On(u32 mask) { m_vMasks.push_back(mask); }
};

// A scene with one level holding the objects a test places; the level leaves the scene first.
struct CWorld
{
    qCGameScene m_oScene;
    qCGameLevel m_oRoot;
    ~CWorld()
    {
        // The level leaves while the scene and the objects are still alive, so prefabs can unload
        // and stop listening; only then are the objects destroyed. A test may have removed the
        // level already, as ObjectsFollowThePrefabsActiveFlagAtGameStartAndStop does.
        m_oScene.RemoveLevel(&m_oRoot);
        m_oRoot.Clear();
    }
    template <class T>
    T* Place(T* object)
    {
        m_oRoot.AddGameObject(object);
        return object;
    }
    // Objects are placed before this call, and prefabs set to load on entering do so during it.
    // Settings such as SetAddOnLoad(false) therefore have to be made earlier.
    void Enter() { m_oScene.AddLevel(&m_oRoot, true); }
    // Counts the prefab itself along with its objects: one prefab with two loaded objects gives 3,
    // and an unloaded one gives 1.
    u32 SceneObjectCount() const { return m_oScene.GetGameObjects().GetCount(); }
};

class PrefabTest : public LevelFolderTest
{
protected:
    // Root/Levels/<name> holding objects (the writer's level destroys them), and its cooked copy.
    void WriteLevelOf(const char* name, std::vector<qCGameObject*> objects)
    {
        MakeFolder("Root/Levels");
        qCGameLevel level;
        // The level takes the objects over and destroys them at the end of this function, so a
        // test must not use them after the call.
        for (qCGameObject* object : objects)
            level.AddGameObject(object);
        qCGameLevelIdentifier identifier;
        identifier.m_oIdentifier.m_oRef = LevelPath(name);
        identifier.m_oIdentifier.m_oId.m_u32Val1 = 1;
        qCGameLevelLinks links;
        const qCTString<> path = EnginePath(std::string("Root/Levels/") + name);
        // A failed assertion here leaves only this helper. The test goes on, with a level that was
        // not cooked.
        ASSERT_TRUE(WriteLevelTextFile(&level, path.CStr(), false, &identifier, &links));
        // Follows the text file, from which the cooked copy is made. The prefabs load the cooked
        // copy, which is why CutCookedCopy() can break a level without touching its text.
        Cook(name, path);
    }
    // The cooked copy of name rewritten with the last cut bytes of its level data gone.
    void CutCookedCopy(const char* name, u32 cut)
    {
        const std::string cooked = EnginePath(std::string("Root/_Cooking/Levels/") + name + ".GameStream.gen").CStr();
        qCGameStream whole;
        ASSERT_TRUE(LoadObjectFromBinaryFile(&whole, cooked.c_str()));
        // Keeps the subtraction below from wrapping around when the level data is no longer than
        // the cut.
        ASSERT_GT(whole.m_oBuffer.GetSize(), cut);
        // The shortened data goes into a complete new stream object, so the file itself opens
        // normally and the failure comes from reading the level inside it.
        qCGameStream shortened;
        shortened.m_sSourcePath = whole.m_sSourcePath;
        ASSERT_EQ(shortened.m_oBuffer.Write(whole.m_oBuffer.m_Buffer.GetData(), whole.m_oBuffer.GetSize() - cut),
                  i64(whole.m_oBuffer.GetSize() - cut));
        ASSERT_TRUE(SaveObjectToFile(&shortened, cooked.c_str(), true));
    }
};
} // namespace

TEST_F(PrefabTest, LoadsItsLevelPlacedByItsTransform)
{
    CMasks masks;
    // A turn of 0.5 radians about Z, half of it being 0.25. It does not commute with the quarter
    // turn about Y, so a wrong order of the product would be noticed.
    const qCQuaternion own(0.0f, 0.0f, std::sin(0.25f), std::cos(0.25f));
    WriteLevelOf("Crate.level.ot", {Dummy("Marker", qCVec3(1.0f, 0.0f, 0.0f), own), LampGo("Lamp", 3)});
    Open();
    CWorld world;
    qCMultiGameObject* prefab = world.Place(Prefab("Crate.level.ot"));
    prefab->SetPosition(qCVec3(10.0f, 0.0f, 0.0f));
    prefab->SetRotation(kQuarterY);
    world.Enter();

    ASSERT_TRUE(prefab->IsLoaded());
    EXPECT_TRUE(prefab->IsAddedToScene());
    EXPECT_TRUE(prefab->IsListening());
    // The prefab, the marker and the lamp.
    EXPECT_EQ(world.SceneObjectCount(), 3u);
    qCGameObject* marker = prefab->Sc_FindGo("Marker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(prefab->Sc_FindGo(""), nullptr);
    EXPECT_EQ(prefab->Sc_FindGo("Nobody"), nullptr);
    EXPECT_EQ(AsSceneObject(marker)->GetScene(), &world.m_oScene);
    // The quarter turn takes the marker's (1, 0, 0) to (0, 0, -1), and the prefab's position adds
    // 10 in X. Moving before turning would give another place.
    ExpectNear(marker->GetPosition(), qCVec3(10.0f, 0.0f, -1.0f));
    ExpectNear(marker->GetWorldPosition(), qCVec3(10.0f, 0.0f, -1.0f));
    qCQuaternion expected;
    expected.SetProduct(own, kQuarterY); // the prefab's rotation on the left
    ExpectNear(marker->GetRotation(), expected);
    qCTString<qChar> label;
    prefab->GetClassLabel(label);
    EXPECT_EQ(label, "Crate.level.ot"_qs);

    // The same position changes nothing; a new one moves the objects and leaves their rotations.
    marker->GetLocalTransformListeners().ConnectMember<&CMasks::On>(&masks);
    prefab->SetPosition(qCVec3(10.0f, 0.0f, 0.0f));
    EXPECT_TRUE(masks.m_vMasks.empty());
    prefab->SetPosition(qCVec3(10.0f, 5.0f, 0.0f));
    // Exactly one call, with the position bit alone: a pure move must not report a rotation.
    EXPECT_EQ(masks.m_vMasks, std::vector<u32>{qCGameObject::kTransformPosition});
    ExpectNear(marker->GetPosition(), qCVec3(10.0f, 5.0f, -1.0f));
    ExpectNear(marker->GetRotation(), expected);

    // Moving by a delta moves the objects, not the prefab.
    prefab->MoveBy(qCVec3(0.0f, 0.0f, 2.0f), true);
    ExpectNear(marker->GetWorldPosition(), qCVec3(10.0f, 5.0f, 1.0f));
    EXPECT_EQ(prefab->GetPosition(), qCVec3(10.0f, 5.0f, 0.0f));
    // Without the flag neither the prefab nor its objects move.
    prefab->MoveBy(qCVec3(0.0f, 0.0f, 2.0f), false);
    ExpectNear(marker->GetWorldPosition(), qCVec3(10.0f, 5.0f, 1.0f));
    EXPECT_EQ(prefab->GetPosition(), qCVec3(10.0f, 5.0f, 0.0f));

    // Deactivating reaches the objects while they are in the scene.
    prefab->SetActive(false);
    EXPECT_FALSE(marker->IsActive());
}

TEST_F(PrefabTest, LeavingTheSceneUnloadsAndStopsListening)
{
    WriteLevelOf("Crate.level.ot", {LampGo("Lamp", 1), LampGo("Lamp2", 2)});
    Open();
    {
        CWorld world;
        qCMultiGameObject* prefab = world.Place(Prefab("Crate.level.ot"));
        world.Enter();
        ASSERT_EQ(gLiveLampGos, 2);
        // Kept so that the listener list can be looked at after the prefab has unloaded; its
        // reference still names the level.
        qCGameStream* stream = prefab->GetLevelReference().Get();
        ASSERT_NE(stream, nullptr);
        // The single listener is the prefab, which must be gone from the list after leaving the
        // scene, or a later reload would call an object that no longer wants it.
        EXPECT_EQ(stream->m_vListeners.GetCount(), 1u);
        world.m_oScene.RemoveLevel(&world.m_oRoot);
        EXPECT_FALSE(prefab->IsLoaded());
        EXPECT_FALSE(prefab->IsAddedToScene());
        EXPECT_FALSE(prefab->IsListening());
        EXPECT_EQ(stream->m_vListeners.GetCount(), 0u);
        EXPECT_EQ(prefab->GetPrefabLevel().GetGameObjects().GetCount(), 0u);
        EXPECT_EQ(world.SceneObjectCount(), 0u);
        EXPECT_EQ(gLiveLampGos, 0);
        // Entering again loads again.
        world.Enter();
        EXPECT_EQ(gLiveLampGos, 2);
        EXPECT_EQ(world.SceneObjectCount(), 3u);
    }
    EXPECT_EQ(gLiveLampGos, 0);
}

TEST_F(PrefabTest, WithoutAddOnLoadTheObjectsWaitForTheScript)
{
    WriteLevelOf("Crate.level.ot", {LampGo("Lamp", 1)});
    Open();
    CWorld world;
    qCMultiGameObject* prefab = world.Place(Prefab("Crate.level.ot"));
    prefab->SetAddOnLoad(false);
    world.Enter();
    EXPECT_TRUE(prefab->IsLoaded());
    EXPECT_FALSE(prefab->IsAddedToScene());
    // Only the prefab is in the scene. Its objects exist in its own level, where Sc_FindGo() finds
    // them whether or not they were added.
    EXPECT_EQ(world.SceneObjectCount(), 1u);
    ASSERT_NE(prefab->Sc_FindGo("Lamp"), nullptr);

    prefab->Sc_AddToScene();
    // The repeated call must have no effect: the count is 2 and not 3. The same holds for the
    // second removal below.
    prefab->Sc_AddToScene();
    EXPECT_TRUE(prefab->IsAddedToScene());
    EXPECT_EQ(world.SceneObjectCount(), 2u);
    prefab->Sc_RemoveFromScene();
    prefab->Sc_RemoveFromScene();
    EXPECT_FALSE(prefab->IsAddedToScene());
    EXPECT_EQ(world.SceneObjectCount(), 1u);
    EXPECT_NE(prefab->Sc_FindGo("Lamp"), nullptr);

    // An inactive prefab's objects join the scene inactive.
    prefab->SetActive(false);
    prefab->Sc_AddToScene();
    EXPECT_FALSE(prefab->Sc_FindGo("Lamp")->IsActive());
}

TEST_F(PrefabTest, ObjectsFollowThePrefabsActiveFlagAtGameStartAndStop)
{
    WriteLevelOf("Crate.level.ot", {LampGo("Lamp", 1)});
    Open();
    CWorld world;
    qCMultiGameObject* prefab = world.Place(Prefab("Crate.level.ot"));
    qCDummyGo* outside = world.Place(Dummy("Outside", {}));
    // Makes the prefab inactive while the game runs; it has no effect before StartGame().
    prefab->SetEnabledInPlay(false);
    world.Enter();
    EXPECT_EQ(prefab->GetPrefabLevel().GetHolder(), prefab);
    EXPECT_EQ(world.m_oRoot.GetHolder(), nullptr);
    qCGameObject* lamp = prefab->Sc_FindGo("Lamp");
    ASSERT_NE(lamp, nullptr);
    // Shows that the lamp was active before the start, so the later change is due to the prefab.
    ASSERT_TRUE(lamp->IsActive());

    // The prefab turns inactive at start and its objects stay so; a free object only asks itself.
    world.m_oScene.StartGame();
    EXPECT_FALSE(prefab->IsActive());
    EXPECT_FALSE(lamp->IsActive());
    EXPECT_TRUE(outside->IsActive());
    prefab->SetActive(true);
    EXPECT_TRUE(lamp->IsActive());

    // Out of play the prefab is enabled again, and so are its objects.
    prefab->SetActive(false);
    world.m_oScene.StopGame();
    EXPECT_TRUE(prefab->IsActive());
    EXPECT_TRUE(lamp->IsActive());

    // Unloaded, the level no longer names a holder.
    world.m_oScene.RemoveLevel(&world.m_oRoot);
    EXPECT_EQ(prefab->GetPrefabLevel().GetHolder(), nullptr);
}

TEST_F(PrefabTest, SavedStatesComeBackToTheNamedObjects)
{
    // States are found again by name, so an object without one cannot be saved.
    qCPrefabTestLampGo* unnamed = LampGo("", 5);
    WriteLevelOf("Crate.level.ot",
                 {LampGo("Left", 1), LampGo("Right", 2), unnamed, LampGo("Stateless", 4, false), Dummy("Marker", {})});
    Open();
    CWorld world;
    qCMultiGameObject* prefab = world.Place(Prefab("Crate.level.ot"));
    world.Enter();
    // The stateless lamp was written with its flag: the file does not carry it.
    static_cast<qCPrefabTestLampGo*>(prefab->Sc_FindGo("Stateless"))->m_bSaves = false;

    qCMultiGameObjectState state;
    prefab->SaveState(&state);
    EXPECT_TRUE(state.m_bAddedToScene);
    // Two of five: the unnamed lamp, the lamp that does not save and the marker leave no entry,
    // not even an empty one.
    ASSERT_EQ(state.m_vNames.GetCount(), 2u);
    EXPECT_EQ(state.m_vNames[0], "Left"_qs);
    EXPECT_EQ(state.m_vNames[1], "Right"_qs);
    ASSERT_EQ(state.m_vpStates.GetCount(), 2u);
    EXPECT_EQ(static_cast<qCPrefabTestLampState*>(state.m_vpStates[1])->m_uLit, 2u);

    // Through a file, as a save holds it.
    qCMultiGameObjectState restored;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(state), restored));
    auto* left = static_cast<qCPrefabTestLampGo*>(prefab->Sc_FindGo("Left"));
    auto* right = static_cast<qCPrefabTestLampGo*>(prefab->Sc_FindGo("Right"));
    // Sets both to 0, so that a value found after loading must have come from the state.
    left->m_uLit = right->m_uLit = 0;
    // A state of another class under Right's name is skipped.
    delete restored.m_vpStates[1];
    // The restored state owns the replacement and deletes it at the end, which is why the lamp
    // state was deleted first.
    restored.m_vpStates[1] = new qCPrefabTestOtherState();
    prefab->LoadState(&restored);
    EXPECT_EQ(left->m_uLit, 1u);
    // Still 0: the entry of the wrong class is passed over, and the one before it is applied all
    // the same.
    EXPECT_EQ(right->m_uLit, 0u);

    // A state taken while removed removes the objects when applied; one taken added adds them.
    prefab->Sc_RemoveFromScene();
    qCMultiGameObjectState removed;
    prefab->SaveState(&removed);
    EXPECT_FALSE(removed.m_bAddedToScene);
    // While the objects are out of the scene nothing is saved for them, though they are still
    // loaded.
    EXPECT_EQ(removed.m_vpStates.GetCount(), 0u);
    prefab->LoadState(&state);
    EXPECT_TRUE(prefab->IsAddedToScene());
    // The prefab and its five objects.
    EXPECT_EQ(world.SceneObjectCount(), 6u);
    prefab->LoadState(&removed);
    EXPECT_FALSE(prefab->IsAddedToScene());
    EXPECT_EQ(world.SceneObjectCount(), 1u);
}

TEST_F(PrefabTest, AReloadOutsidePlayLoadsAgainAtTheCurrentTransform)
{
    WriteLevelOf("Crate.level.ot", {Dummy("Marker", qCVec3(1.0f, 0.0f, 0.0f))});
    Open();
    CWorld world;
    qCMultiGameObject* prefab = world.Place(Prefab("Crate.level.ot"));
    world.Enter();
    // Moved after loading, so the reload has to use the present position and not the one at first
    // loading.
    prefab->SetPosition(qCVec3(0.0f, 7.0f, 0.0f));
    // The level changes on disk: the marker moves to (2, 0, 0).
    WriteLevelOf("Crate.level.ot", {Dummy("Marker", qCVec3(2.0f, 0.0f, 0.0f))});
    prefab->GetLevelReference().Get()->Reload();
    ASSERT_TRUE(prefab->IsLoaded());
    EXPECT_TRUE(prefab->IsAddedToScene());
    qCGameObject* marker = prefab->Sc_FindGo("Marker");
    ASSERT_NE(marker, nullptr);
    // The new marker position (2, 0, 0) plus the prefab's (0, 7, 0).
    ExpectNear(marker->GetPosition(), qCVec3(2.0f, 7.0f, 0.0f));
    // The prefab and one marker; 3 would mean that the old marker stayed in the scene.
    EXPECT_EQ(world.SceneObjectCount(), 2u);

    // While playing, reloads are ignored.
    world.m_oScene.StartGame();
    // The same pointer after the reload shows that the objects were not built again during play.
    qCGameObject* before = prefab->Sc_FindGo("Marker");
    prefab->GetLevelReference().Get()->Reload();
    EXPECT_EQ(prefab->Sc_FindGo("Marker"), before);
    world.m_oScene.StopGame();
}

TEST_F(PrefabTest, ALevelThatFailsToReadLeavesThePrefabEmpty)
{
    WriteLevelOf("Broken.level.ot", {LampGo("First", 1), LampGo("Second", 2)});
    // Cuts the level data 12 bytes short, so reading fails partway and whatever was already
    // created has to be destroyed.
    CutCookedCopy("Broken.level.ot", 12);
    Open();
    CLogCapture log;
    CWorld world;
    qCMultiGameObject* prefab = world.Place(Prefab("Broken.level.ot"));
    world.Enter();
    EXPECT_TRUE(log.Contains({"Prefab", "Levels\\Broken.level.ot", "cannot be read"}, qSLogLevel::Error));
    // A level that could not be read still counts as loaded, with nothing in it.
    EXPECT_TRUE(prefab->IsLoaded());
    EXPECT_EQ(prefab->GetPrefabLevel().GetGameObjects().GetCount(), 0u);
    EXPECT_EQ(gLiveLampGos, 0);
    EXPECT_EQ(world.SceneObjectCount(), 1u);
}

TEST_F(PrefabTest, ACancelledLoadLeavesThePrefabEmptyWithoutAReport)
{
    WriteLevelOf("Crate.level.ot", {LampGo("Lamp", 1)});
    Open();
    CLogCapture log;
    // The callback is shared by the whole program, so the one in place is kept and put back after
    // the test's world is gone.
    const qTProgressCallback previous = GetProgressCallback();
    // Asks to cancel at a progress step and answers other codes with 0.
    SetProgressCallback([](u32 code, const qSProgressRecord*) { return code == qProgressStep ? i32(qProgressCancel) : 0; });
    {
        CWorld world;
        qCMultiGameObject* prefab = world.Place(Prefab("Crate.level.ot"));
        world.Enter();
        EXPECT_EQ(prefab->GetPrefabLevel().GetGameObjects().GetCount(), 0u);
        EXPECT_EQ(gLiveLampGos, 0);
    }
    SetProgressCallback(previous);
    // A cancelled load is no error: the log must not mention the prefab, in contrast to a level
    // that cannot be read.
    EXPECT_FALSE(log.Contains({"Prefab"}));
}

TEST_F(PrefabTest, AMissingLevelLeavesThePrefabEmpty)
{
    // Another level, so that the folder exists and only the level asked for is missing.
    WriteLevelOf("Other.level.ot", {});
    Open();
    CLogCapture log;
    CWorld world;
    qCMultiGameObject* prefab = world.Place(Prefab("Nowhere.level.ot"));
    world.Enter();
    EXPECT_TRUE(prefab->IsLoaded());
    EXPECT_EQ(prefab->GetPrefabLevel().GetGameObjects().GetCount(), 0u);
    EXPECT_EQ(prefab->Sc_FindGo("Marker"), nullptr);
    // A missing level is a warning, while a damaged one is an error.
    EXPECT_TRUE(log.Contains({"Prefab", "Levels\\Nowhere.level.ot", "missing"}, qSLogLevel::Warn));
    qCOBox3 box;
    prefab->GetDebugBox(box);
    // With no objects the box has no extent. The negated comparison accepts both a zero box and
    // one whose limits are reversed.
    EXPECT_FALSE(box.m_b3Box.m_v3Max.m_fX > box.m_b3Box.m_v3Min.m_fX);
}

// A level that holds a prefab of itself, directly or through another level, would load without
// end: the prefab that closes the loop is refused, with an error naming it and the level.
TEST_F(PrefabTest, APrefabIncludingItselfIsRefused)
{
    struct SCase
    {
        const char* m_pTop;
        std::vector<std::pair<const char*, const char*>> m_vLevels; // level, the prefab level it holds
        u32 m_uLoaded;                                              // prefabs that loaded objects
    };
    // In the first case the outer prefab loads its level, and the one inside is refused: one lamp.
    // In the second the outer loads A, the inner loads B, and the one in B that names A again is
    // refused: two lamps.
    const SCase cases[] = {
        {"Self.level.ot", {{"Self.level.ot", "Self.level.ot"}}, 1},
        {"A.level.ot", {{"A.level.ot", "B.level.ot"}, {"B.level.ot", "A.level.ot"}}, 2},
    };
    for (const SCase& c : cases)
        for (const auto& [level, inner] : c.m_vLevels)
            WriteLevelOf(level, {Prefab(inner, "Inner"), LampGo("Lamp", 1)});
    Open();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pTop);
        CLogCapture log;
        {
            CWorld world;
            world.Place(Prefab(c.m_pTop, "Top"));
            world.Enter();
            // Each level holds one lamp, so the living lamps count the levels that were loaded.
            EXPECT_EQ(u32(gLiveLampGos), c.m_uLoaded);
            EXPECT_TRUE(log.Contains({"Inner", c.m_pTop, "includes itself"}, qSLogLevel::Error));
            u32 errors = 0;
            for (const CLogCapture::SLine& line : log.Lines())
                errors += line.m_eLevel == qSLogLevel::Error ? 1 : 0;
            // One refusal gives one error; more would mean that the loop was entered again or that
            // the same refusal was reported twice.
            EXPECT_EQ(errors, 1u);
        }
        EXPECT_EQ(gLiveLampGos, 0);
    }
    // The level set's level is the file itself: its prefab is refused at once.
    CLogCapture log;
    {
        qCGameScene scene;
        bool okk = scene.GetLevelSet().LoadLevel(LevelPath("Self.level.ot"), nullptr, false);
            ASSERT_TRUE(okk);
        // The lamp of the level itself. A second one would mean that the prefab inside had loaded
        // the level once more.
        EXPECT_EQ(gLiveLampGos, 1);
        EXPECT_TRUE(log.Contains({"Inner", "Self.level.ot", "includes itself"}, qSLogLevel::Error));
        scene.GetLevelSet().UnloadLevel(LevelPath("Self.level.ot"));
    }
    EXPECT_EQ(gLiveLampGos, 0);
}

// Files of version 1.2 and older name the prefab alone: it lies in "dungeon_prefab"; they have no
// game-object part. Version 1.1 has three more floats after the rotation.
TEST_F(PrefabTest, OldFilesNameThePrefabInTheOldFolder)
{
    qCMultiGameObject current;
    // Serves as a template: its header and class table are kept, and the fields after them are
    // replaced by those of the old versions.
    const std::vector<u8> image = SaveBinaryBytes(current);
    const u32 open = ObjectBinary::kOpenTag;
    size_t body = image.size() - 4;
    while (body-- > 0 && std::memcmp(&image[body], &open, 4) != 0)
    {
    }
    size_t minorAt = 0;
    const char* name = "qCMultiGameObject";
    // Looks for the length 17, stored low byte first, followed by the name. The minor version is
    // eight bytes further on. The bound of 21 covers the length and the name, so both comparisons
    // stay inside the image.
    for (size_t i = 0; i + 21 < image.size() && !minorAt; ++i)
        if (std::memcmp(&image[i], "\x11\0\0\0", 4) == 0 && std::memcmp(&image[i + 4], name, 17) == 0)
            minorAt = i + 4 + 17 + 8;
    ASSERT_NE(minorAt, 0u);
    for (u32 minor : {1u, 2u})
    {
        SCOPED_TRACE(minor);
        // Name, position (1, 2, 3) and rotation (0, 0, 0, 1), in stored order.
        SBytes fields = SBytes().Str("Tower").Float(1).Float(2).Float(3).Float(0).Float(0).Float(0).Float(1);
        if (minor == 1)
            fields.Float(9).Float(9).Float(9);
        // Keeps everything up to the root's tag and class index, eight bytes, and drops the
        // current fields.
        std::vector<u8> bytes(image.begin(), image.begin() + long(body + 8));
        std::memcpy(&bytes[minorAt], &minor, 4);
        fields.U32(ObjectBinary::kCloseTag);
        bytes.insert(bytes.end(), fields.v.begin(), fields.v.end());

        qCMultiGameObject loaded;
        ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
        EXPECT_EQ(loaded.GetLevelReference().GetFolder(), "dungeon_prefab"_qs);
        // The old name carries no extension; reading adds ".level.ot".
        EXPECT_EQ(loaded.GetLevelReference().GetName(), "Tower.level.ot"_qs);
        EXPECT_EQ(loaded.GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
        EXPECT_TRUE(loaded.GetName().IsEmpty());
        EXPECT_TRUE(loaded.GetLoadOnEnter());
    }
}

TEST_F(PrefabTest, StoredFormRoundTrips)
{
    qCMultiGameObject prefab;
    prefab.SetName("Tower"_qs);
    prefab.SetLevelReference(LevelPath("Tower.level.ot"));
    prefab.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    prefab.SetRotation(kQuarterY);
    prefab.SetLoadOnEnter(false);
    prefab.m_bIgnoreMerge = true;
    // The values set above differ from those of a new prefab where possible, so a field that was
    // not stored would be noticed. The add-on-load flag is left alone and must still be true.
    const std::vector<u8> bytes = SaveBinaryBytes(prefab);
    qCMultiGameObject loaded;
    ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
    EXPECT_EQ(loaded.GetName(), "Tower"_qs);
    EXPECT_EQ(static_cast<const qCResourceRef&>(loaded.GetLevelReference()), LevelPath("Tower.level.ot"));
    EXPECT_EQ(loaded.GetRotation(), kQuarterY);
    EXPECT_FALSE(loaded.GetLoadOnEnter());
    EXPECT_TRUE(loaded.GetAddOnLoad());
    EXPECT_TRUE(loaded.m_bIgnoreMerge);
    // Saving the loaded prefab again gives the same bytes, which also covers fields not compared
    // one by one.
    EXPECT_EQ(SaveBinaryBytes(loaded), bytes);
    // Every cut of the image fails cleanly.
    CLogCapture log;
    // Removes 1 to 39 bytes from the end, with a new object each time so that no attempt builds on
    // a partial one.
    for (size_t cut = 1; cut < 40; ++cut)
    {
        qCMultiGameObject partial;
        EXPECT_FALSE(LoadBinaryBytes(std::vector<u8>(bytes.begin(), bytes.end() - long(cut)), partial)) << cut;
    }
}

TEST_F(PrefabTest, DebugBoxCoversTheCountedObjects)
{
    WriteLevelOf("One.level.ot", {Dummy("Solo", qCVec3(1.0f, 0.0f, 0.0f))});
    WriteLevelOf("Two.level.ot", {Dummy("A", qCVec3(1.0f, 0.0f, 0.0f)), Dummy("B", qCVec3(-1.0f, 0.0f, 0.0f))});
    Open();
    CWorld world;
    qCMultiGameObject* one = world.Place(Prefab("One.level.ot", "One"));
    qCMultiGameObject* two = world.Place(Prefab("Two.level.ot", "Two"));
    two->SetPosition(qCVec3(0.0f, 0.0f, 5.0f));
    two->SetRotation(kQuarterY);
    world.Enter();

    qCOBox3 box, own;
    one->GetDebugBox(box);
    one->Sc_FindGo("Solo")->GetDebugBox(own);
    // With a single object the box is that object's own, compared bit for bit and not within a
    // tolerance.
    EXPECT_EQ(std::memcmp(&box, &own, sizeof(box)), 0);

    two->GetDebugBox(box);
    // With two objects the box lies in the prefab's frame. There the dummies are at X = 1 and X =
    // -1, and 0.2 around each gives -1.2 to 1.2, although the quarter turn lines them up along Z
    // in the world.
    ExpectNear(box.m_m4Transform.GetTranslation(), qCVec3(0.0f, 0.0f, 5.0f));
    ExpectNear(box.m_b3Box.m_v3Min, qCVec3(-1.2f, -0.2f, -0.2f));
    ExpectNear(box.m_b3Box.m_v3Max, qCVec3(1.2f, 0.2f, 0.2f));
}

TEST_F(PrefabTest, EditorListsShowTheLevelFileElseTheNameElseTheClassLabel)
{
    struct SCase
    {
        const char* m_pLevel; // null: no reference
        const char* m_pName;
        const char* m_pLabel;
    };
    // The rows go down the order of preference: the level file wins over a name, the name over the
    // class label.
    const SCase cases[] = {
        {"Tower.level.ot", "Keep", "Tower.level.ot"},
        {nullptr, "Keep", "Keep"},
        {nullptr, "", "Prefab"},
    };
    for (const SCase& c : cases)
    {
        qCMultiGameObject prefab;
        prefab.SetName(qCTStringRef<qChar>(c.m_pName));
        if (c.m_pLevel)
            prefab.SetLevelReference(LevelPath(c.m_pLevel));
        qCTString<qChar> label;
        prefab.GetClassLabel(label);
        EXPECT_STREQ(label.CStr(), c.m_pLabel) << c.m_pName;
    }
}

// A level write cut short (a full disk here, a kill likewise) leaves the old level file whole.
TEST_F(PrefabTest, ALevelWriteCutShortLeavesTheOldFile)
{
    WriteLevelOf("Kept.level.ot", {});
    const std::string path = EnginePath("Root/Levels/Kept.level.ot").CStr();
    std::ifstream in(FilePath("Root/Levels/Kept.level.ot"), std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), {});
    // Makes sure that half of the old size is a real limit and that there is content worth
    // comparing.
    ASSERT_GT(old.size(), 64u);
    qCGameLevel level;
    qCGameLevelIdentifier identifier;
    identifier.m_oIdentifier.m_oRef = LevelPath("Kept.level.ot");
    qCGameLevelLinks links;
    {
        CLogCapture log;
        // Writing stops at half the old file's size. The limit ends with the block, before the
        // file is read again.
        ScopedFileSizeLimit limit(old.size() / 2);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(WriteLevelTextFile(&level, path.c_str(), false, &identifier, &links));
    }
    // Opened anew by path, so it sees whatever file stands there now and not the one the first
    // stream had open.
    std::ifstream again(FilePath("Root/Levels/Kept.level.ot"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), old);
}
