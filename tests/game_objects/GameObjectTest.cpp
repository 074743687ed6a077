/*
 * Checks placed and immaterial game objects through play start and stop, transforms, copying,
 * saving and loading, life in a scene, and debug drawing. Recording helpers take the place of real
 * output: a saver fills a list of typed records, a loader reads such a list back in order, and a
 * renderer keeps the boxes it is given. Old file versions are tested with hand-made records, whose
 * order has to match what the reader asks for. The objects live on the stack and scenes refer to
 * them by address, so the scene test also covers which of the two is destroyed first.
 */
#include "game_framework/GameScene.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "game_objects/EditorControlTestSupport.h"
#include "game_objects/GameObject.h"
#include "game_objects/PosRotGo.h"

#include "game_objects/GoComponent.h"
#include "maths/ImRenderer.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "meta/Variant.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
// A concrete placed object that counts the active-state changes and updates.
class qCTestGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCTestGo, 0x7E5C0D01u)

public:
    // Notes the call before forwarding it, whether or not the state changes. A redundant call from
    // the start or stop code would therefore show up as an extra entry.
    void SetActive(bool active) override
    {
        m_vActiveCalls.push_back(active);
        qCDynPosRotGo::SetActive(active);
    }
    void GameUpdate(const qSTime& time) override
    {
        qCDynPosRotGo::GameUpdate(time);
        ++m_uUpdates;
    }
    std::vector<bool> m_vActiveCalls;
    u32 m_uUpdates = 0;
};

// Overrides nothing, so the tests see the defaults of qIImmaterialGo itself.
class qCTestLogicGo : public qIImmaterialGo
{
    Q_META_CLASS(qCTestLogicGo, 0x7E5C0D02u)
};
} // namespace

Q_META_CLASS_REGISTER(qCTestGo, qCDynPosRotGo, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTestLogicGo, qIImmaterialGo, MetaClassOption_NoCopy, nullptr)

namespace
{
// MakeRecordU supplies the record kind; the signed value has its own field and is set afterwards,
// so negative numbers keep their sign.
CRecord MakeRecordI(i32 value)
{
    CRecord record = MakeRecordU('I', 0);
    record.m_iValue = value;
    return record;
}

// Notes the boxes it is asked to draw.
class CBoxRecorder : public qCImRenderer
{
public:
    // Boxes and parameters are appended together, so the same index in both lists belongs to one
    // call.
    void DrawBox(const qSImBoxDesc& box, const qSImDrawParams& params) override
    {
        m_vBoxes.push_back(box);
        m_vParams.push_back(params);
    }
    std::vector<qSImBoxDesc> m_vBoxes;
    std::vector<qSImDrawParams> m_vParams;
};

// Keeps the masks in order of arrival, which lets a test check the number of notifications, their
// content and their sequence at once.
void RecordMask(std::vector<u32>* out, u32 mask)
{
    out->push_back(mask);
}

class GameObjects : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    static CRecords Save(qCGameObject& object)
    {
        CRecords records;
        CRecordingSaver saver(records);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(saver.SerializeRoot(&object, "Root"));
        return records;
    }
    // Loads records made by hand: the file recorded qIGameAtom 1.0 (no synchronisation data) and
    // qCGameObject at 1.minor.
    static bool LoadOld(qCGameObject& object, u32 minor, CRecords body)
    {
        CRecords records;
        // The leading 'N' record belongs to the root, so the callers list only the fields that
        // follow it.
        records.push_back(MakeRecordU('N', 0));
        records.insert(records.end(), body.begin(), body.end());
        CRecordingLoader loader(records);
        // The versions have to be in place before SerializeRoot, since they decide which fields
        // are read. The result is returned instead of checked, as one case wants the load to fail.
        loader.m_FileVersions[qIGameAtom::kTypeId] = {1, 0};
        loader.m_FileVersions[qCGameObject::kTypeId] = {1, minor};
        return loader.SerializeRoot(&object, "Root");
    }
};

TEST_F(GameObjects, ActiveStateFollowsTheEnabledFlagsAtStartAndStop)
{
    qCTestGo object;
    // The object starts out active. Being disabled in play turns it off at the start, and the stop
    // turns it on again, which gives the two entries {false, true}.
    object.SetEnabledInPlay(false);
    object.OnGameStart();
    EXPECT_TRUE(object.IsPlaying());
    EXPECT_FALSE(object.IsActive());
    // Changed during play, enabled-out-of-play comes back to its value at the start.
    object.SetEnabledOutOfPlay(false);
    object.OnGameStop();
    EXPECT_TRUE(object.IsEnabledOutOfPlay());
    EXPECT_TRUE(object.IsActive());
    EXPECT_EQ(object.m_vActiveCalls, (std::vector<bool>{false, true})) << "SetActive only on a change";

    // With both flags on, start and stop ask for the state the object already has, so the list
    // stays at two entries.
    object.SetEnabledInPlay(true);
    object.OnGameStart();
    object.OnGameStop();
    EXPECT_EQ(object.m_vActiveCalls.size(), 2u);
}

// An editor control that shows the object is marked dirty and refreshed when its play starts and
// stops; one that shows another object is left alone.
TEST_F(GameObjects, StartAndStopRefreshTheEditorControlOfTheObject)
{
    struct CControl : qIEditorControlView
    {
        const qCGameObject* m_pShown = nullptr;
        u32 m_uRefreshes = 0;
        bool ConcernsObject(const qCGameObject* object) const override { return object == m_pShown; }
        // Counts the refresh but leaves m_bDirty alone, so the test can still see that the control
        // was marked.
        bool Refresh() override
        {
            ++m_uRefreshes;
            return true;
        }
    };
    CTestEditorBehaviour behaviour;
    CControl control;
    behaviour.m_pControl = &control;
    // Declared after the behaviour and the control, so the scope ends before the objects it leads
    // to are destroyed.
    CEditorBehaviourScope scope(&behaviour);
    qCTestGo shown, other;
    control.m_pShown = &shown;
    other.OnGameStart();
    other.OnGameStop();
    EXPECT_EQ(control.m_uRefreshes, 0u);
    EXPECT_FALSE(control.m_bDirty);
    shown.OnGameStart();
    EXPECT_EQ(control.m_uRefreshes, 1u);
    EXPECT_TRUE(control.m_bDirty);
    // Cleared by hand; otherwise the mark left by the start would hide whether the stop sets it
    // again.
    control.m_bDirty = false;
    shown.OnGameStop();
    EXPECT_EQ(control.m_uRefreshes, 2u);
    EXPECT_TRUE(control.m_bDirty);
}

TEST_F(GameObjects, ImmaterialObjectsDefaultsAndBoxes)
{
    qCTestLogicGo logic;
    EXPECT_FALSE(logic.IsActive());
    EXPECT_FALSE(logic.GetShowDebug());
    EXPECT_FALSE(logic.GetAuxFlag());
    EXPECT_FALSE(logic.IsMaterial());
    // Filled with true, so the false values below can only have been written by GetMoveAxes.
    bool axes[3] = {true, true, true};
    logic.GetMoveAxes(axes);
    EXPECT_FALSE(axes[0] || axes[1] || axes[2]);
    qCOBox3 box;
    logic.GetDebugBox(box);
    // An object without a place reports an inverted box, its minimum at the largest float and its
    // maximum at the lowest. It encloses no point, and growing it by a first point gives just that
    // point.
    EXPECT_EQ(box.m_b3Box.m_v3Min.m_fX, std::numeric_limits<f32>::max());
    EXPECT_EQ(box.m_b3Box.m_v3Max.m_fZ, -std::numeric_limits<f32>::max());

    qCTestGo placed;
    EXPECT_TRUE(placed.IsActive());
    EXPECT_TRUE(placed.IsMaterial());
    placed.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    placed.GetDebugBox(box);
    // The box reaches 0.5 to each side of the position: 1 - 0.5 = 0.5 and 1 + 0.5 = 1.5 on X.
    EXPECT_EQ(box.m_b3Box.m_v3Min, qCVec3(0.5f, 1.5f, 2.5f));
    EXPECT_EQ(box.m_b3Box.m_v3Max, qCVec3(1.5f, 2.5f, 3.5f));

    qCTString<qChar> name;
    placed.GetDebugName(name);
    // Without a name the debug text falls back to the class name with a suffix, so the object can
    // still be told apart by type.
    EXPECT_STREQ(name.CStr(), "qCTestGo (no name)");
    placed.SetName("Crate"_qs);
    placed.GetDebugName(name);
    EXPECT_STREQ(name.CStr(), "Crate");
}

TEST_F(GameObjects, TheCurrentTransformReturnsToTheAuthoredOne)
{
    qCTestGo object;
    object.SetPosition(qCVec3(1.0f, 0.0f, 0.0f));
    std::vector<u32> masks;
    // Connected after SetPosition, so the list holds only what MoveBy reports.
    object.GetWorldTransformListeners().ConnectFunction<&RecordMask>(&masks);
    object.MoveBy(qCVec3(0.0f, 2.0f, 0.0f), false);
    EXPECT_EQ(object.GetWorldPosition(), qCVec3(1.0f, 2.0f, 0.0f));
    // GetPosition gives the authored position, which MoveBy leaves as it was; only the current
    // world position has moved by 2 on Y.
    EXPECT_EQ(object.GetPosition(), qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(masks, (std::vector<u32>{7}));
    // Starting play drops the offset made before it, just as stopping drops the position set
    // during play. Both go back to (1, 0, 0).
    object.OnGameStart();
    EXPECT_EQ(object.GetWorldPosition(), qCVec3(1.0f, 0.0f, 0.0f));
    object.SetWorldPosition(qCVec3(5.0f, 5.0f, 5.0f));
    object.OnGameStop();
    EXPECT_EQ(object.GetWorldPosition(), qCVec3(1.0f, 0.0f, 0.0f));
    // The object sits at (1, 0, 0) without rotation, so a local (0, 0, 1) becomes (1, 0, 1), and
    // the next check takes the same point back.
    EXPECT_EQ(object.LocalToWorldPoint(qCVec3(0.0f, 0.0f, 1.0f)), qCVec3(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(object.ParentToLocalPoint(qCVec3(1.0f, 0.0f, 1.0f)), qCVec3(0.0f, 0.0f, 1.0f));
}

TEST_F(GameObjects, CopyFromTakesNameFlagsAndTransform)
{
    qCTestGo source, copy;
    source.SetName("Door"_qs);
    source.SetShowDebug(false);
    source.SetEditorOnly(true);
    source.SetEnabledInPlay(false);
    source.SetEnabledOutOfPlay(false);
    source.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    // The components start with x, so this is a half turn about X and cannot be mistaken for the
    // identity.
    source.SetRotation(qCQuaternion(1.0f, 0.0f, 0.0f, 0.0f));
    std::vector<u32> masks;
    copy.GetLocalTransformListeners().ConnectFunction<&RecordMask>(&masks);
    copy.CopyFrom(source);
    EXPECT_STREQ(copy.GetName().CStr(), "Door");
    EXPECT_FALSE(copy.GetShowDebug());
    EXPECT_TRUE(copy.IsEditorOnly());
    EXPECT_FALSE(copy.IsEnabledInPlay());
    EXPECT_FALSE(copy.IsEnabledOutOfPlay());
    EXPECT_EQ(copy.GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy.GetRotation().m_fX, 1.0f);
    // Position and rotation are reported by two separate calls, in this order, with masks that
    // share no bit.
    EXPECT_EQ(masks, (std::vector<u32>{7, 56}));

    qCTString<qChar> label;
    copy.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Door");
    // Outside a scene the transform is not applied again.
    copy.ReapplyTransform();
    // Still the two calls from CopyFrom, so ReapplyTransform told the listener nothing.
    EXPECT_EQ(masks.size(), 2u);
}

TEST_F(GameObjects, SavedAndReadBack)
{
    qCTestGo object;
    object.SetName("Lamp"_qs);
    object.SetNote("see the door"_qs);
    object.SetEditorOnly(true);
    object.SetEnabledInPlay(false);
    object.SetShowDebug(false);
    object.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    object.SetRotation(qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f));
    const CRecords records = Save(object);

    qCTestGo back;
    // Moves only the current transform away, so the world position checked below must have been
    // reset by the load.
    back.SetWorldPosition(qCVec3(9.0f, 9.0f, 9.0f));
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
    EXPECT_STREQ(back.GetName().CStr(), "Lamp");
    EXPECT_STREQ(back.GetNote().CStr(), "see the door");
    EXPECT_STREQ(back.GetFolder().CStr(), "see the door") << "the folder is the note";
    EXPECT_TRUE(back.IsEditorOnly());
    EXPECT_FALSE(back.IsEnabledInPlay());
    EXPECT_TRUE(back.IsEnabledOutOfPlay());
    EXPECT_FALSE(back.GetShowDebug());
    EXPECT_FALSE(back.IsSynchronizedToParent());
    EXPECT_EQ(back.GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(back.GetWorldPosition(), qCVec3(1.0f, 2.0f, 3.0f)) << "reading resets the current transform";
    EXPECT_EQ(back.GetRotation().m_fY, 1.0f);
}

TEST_F(GameObjects, SerializerOptionsLeaveOutTheNoteOrAllButTheSynchronisablePart)
{
    qCTestGo object;
    object.SetName("Lamp"_qs);
    object.SetNote("see the door"_qs);
    object.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    const CRecords full = Save(object);
    // Options go on the saver before the root is written. Each call builds a new record list, so
    // the sizes can be compared with the full form.
    auto saveWith = [&](bool fullObjects, bool strip) {
        CRecords records;
        CRecordingSaver saver(records);
        saver.SetFullObjects(fullObjects);
        saver.SetStrip(strip);
        EXPECT_TRUE(saver.SerializeRoot(&object, "Root"));
        return records;
    };
    // The defaults are the plain form.
    EXPECT_EQ(saveWith(true, false).size(), full.size());

    const CRecords stripped = saveWith(true, true);
    EXPECT_EQ(stripped.size(), full.size() - 1) << "only the note is left out";
    {
        qCTestGo back;
        // A value set beforehand shows whether loading touches the note: a reader that took it up
        // would replace "kept".
        back.SetNote("kept"_qs);
        CRecordingLoader loader(stripped);
        // The loader needs the same option as the saver. Without it, it would look for the note
        // where the record of the next field stands.
        loader.SetStrip(true);
        ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
        EXPECT_STREQ(back.GetName().CStr(), "Lamp");
        EXPECT_STREQ(back.GetNote().CStr(), "kept") << "neither written nor read";
        // The position comes after the missing note, so a correct value also shows that the later
        // fields still line up.
        EXPECT_EQ(back.GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
    }
    const CRecords synchronisable = saveWith(false, false);
    EXPECT_LT(synchronisable.size(), stripped.size());
    {
        qCTestGo back;
        back.SetName("Other"_qs);
        CRecordingLoader loader(synchronisable);
        // Here too the reader has to be told, as the records start with other fields than the full
        // form does.
        loader.SetFullObjects(false);
        ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
        EXPECT_STREQ(back.GetName().CStr(), "Other") << "the name is not in the synchronisable part";
    }
}

TEST_F(GameObjects, OlderVersionsReadWhatTheyHold)
{
    // Seven floats, as many as a position (3) and a quaternion (4) hold. They close the body in
    // each version that is expected to load.
    const CRecords transform = {MakeRecordU('F', 0), MakeRecordU('F', 0), MakeRecordU('F', 0), MakeRecordU('F', 0),
                                MakeRecordU('F', 0), MakeRecordU('F', 0), MakeRecordU('F', 0)};
    // Takes the body by value, so the transform is appended to a copy and each case lists only the
    // records before it.
    auto with = [&](CRecords body) {
        body.insert(body.end(), transform.begin(), transform.end());
        return body;
    };
    {
        SCOPED_TRACE("1.1: the name only");
        qCTestGo object;
        // Set to false first: version 1.1 holds no such flag, so loading has to leave this value
        // alone.
        object.SetShowDebug(false);
        ASSERT_TRUE(LoadOld(object, 1, with({MakeRecordS("Old")})));
        EXPECT_STREQ(object.GetName().CStr(), "Old");
        EXPECT_TRUE(object.GetNote().IsEmpty());
        EXPECT_FALSE(object.GetShowDebug());
    }
    {
        SCOPED_TRACE("1.2: an extra bool after the name, show-debug set");
        qCTestGo object;
        // Both the preset and the extra bool in the file are false, so the true found afterwards
        // comes from the version rule and not from a record.
        object.SetShowDebug(false);
        ASSERT_TRUE(LoadOld(object, 2, with({MakeRecordS("Old"), MakeRecordU('B', 0)})));
        EXPECT_TRUE(object.GetShowDebug());
    }
    {
        SCOPED_TRACE("1.10: two dropped values, not synchronised");
        qCTestGo object;
        // The four bools alternate 1, 0, 1, 0, so a reader that slips by one record would get
        // flipped flags. The two 'U' records have to be consumed, or the transform behind them
        // would not line up.
        const CRecords body = {MakeRecordS("Old"), MakeRecordS("note"), MakeRecordU('B', 1), MakeRecordU('B', 0),
                               MakeRecordU('B', 1), MakeRecordU('B', 0), MakeRecordU('U', 7), MakeRecordU('U', 8)};
        ASSERT_TRUE(LoadOld(object, 10, with(body)));
        EXPECT_TRUE(object.IsEditorOnly());
        EXPECT_FALSE(object.IsEnabledInPlay());
        EXPECT_FALSE(object.GetShowDebug());
        EXPECT_FALSE(object.IsSynchronizedToParent());
    }
    {
        SCOPED_TRACE("1.11: the same followed by the synchronised flag and the parent's path");
        qCTestGo object;
        const CRecords body = {MakeRecordS("Old"), MakeRecordS(""), MakeRecordU('B', 0), MakeRecordU('B', 1),
                               MakeRecordU('B', 1), MakeRecordU('B', 1), MakeRecordU('U', 7), MakeRecordU('U', 8),
                               MakeRecordU('B', 1), MakeRecordI(1), MakeRecordS("-- None --")};
        ASSERT_TRUE(LoadOld(object, 11, with(body)));
        EXPECT_TRUE(object.IsSynchronizedToParent());
        EXPECT_TRUE(object.GetSyncParentPath().IsEmpty()) << "a version 1 pointer's '-- None --' is no path";
    }
    {
        SCOPED_TRACE("1.12: the folder is the note; the legacy block is dropped and written empty");
        qCTestGo object;
        // The synchronised flag is 0 here, so no parent path follows it and the strings of the
        // legacy block come next. In the 1.11 case the flag is 1 and the path is there.
        const CRecords body = {MakeRecordS("Old"), MakeRecordS("CollisionHole"), MakeRecordU('B', 0), MakeRecordU('B', 1),
                               MakeRecordU('B', 1), MakeRecordU('B', 1), MakeRecordU('U', 7), MakeRecordU('U', 8),
                               MakeRecordU('B', 0), MakeRecordS("Detour_Hero"), MakeRecordS("file"),
                               MakeRecordU('F', 0), MakeRecordU('F', 0), MakeRecordU('F', 0), MakeRecordU('F', 0),
                               MakeRecordU('F', 0), MakeRecordU('F', 0), MakeRecordU('B', 0), MakeRecordU('B', 0)};
        ASSERT_TRUE(LoadOld(object, 12, with(body)));
        EXPECT_STREQ(object.GetFolder().CStr(), "CollisionHole");
        bool written = false;
        // Saves the loaded object again and searches each record for the two legacy strings, so
        // they are shown to be gone wherever the block is written.
        for (const auto& record : Save(object))
            written = written || record.m_sText == "Detour_Hero" || record.m_sText == "file";
        EXPECT_FALSE(written);
        EXPECT_TRUE(object.GetPosition() == qCVec3(0.0f, 0.0f, 0.0f)) << "the fields after the block line up";
    }
    {
        SCOPED_TRACE("a short file fails");
        qCTestGo object;
        // The records end after the name while version 1.8 expects more, and the missing data has
        // to come back as a failed load.
        EXPECT_FALSE(LoadOld(object, 8, {MakeRecordS("Old")}));
    }
}

TEST_F(GameObjects, InAGameScene)
{
    qCGameScene scene;
    qCTestGo near, far;
    near.SetName("Lamp1"_qs);
    near.SetPosition(qCVec3(1.0f, 0.0f, 0.0f));
    far.SetName("Lamp2"_qs);
    far.SetPosition(qCVec3(4.0f, 0.0f, 0.0f));
    far.SetHasGameUpdate(true);
    scene.AddGameObject(&near);
    scene.AddGameObject(&far);

    // A game object as the position of a look-up: its world position is used.
    qCTestGo marker;
    // The marker is not added to the scene; its class and world position are enough. At X = 5 it
    // is 4 away from near and 1 away from far.
    marker.SetPosition(qCVec3(5.0f, 0.0f, 0.0f));
    const qCTypedPtr at(static_cast<qIBase*>(&marker), marker.GetMetaClass());
    EXPECT_EQ(scene.Sc_FindNearestGoContaining("Lamp", at, 10.0f), &far);
    EXPECT_EQ(AsSceneObject(&far), static_cast<qIGameSceneObject*>(&far));
    const qCTVector<qCGameObject*> all = scene.Sc_FindAllGoContaining("Lamp", at, 10.0f);
    ASSERT_EQ(all.GetCount(), 2u);
    // near comes first although it is farther from the marker, so the result follows the order of
    // adding and not the distance.
    EXPECT_EQ(all[0], &near);

    // Level data calls the look-ups through the reflection; the result holds the game object.
    qCVariant result;
    ASSERT_TRUE(InvokeMetaMethodByName(&scene, qCGameScene::GetStaticMetaClass(), "Sc_FindGo"_qs,
                                       MakeMetaArguments("Lamp2"), &result));
    // GetValueAs gives the address of the stored pointer, or null if the variant holds another
    // type, so this is checked before it is dereferenced.
    ASSERT_NE(result.GetValueAs<qCGameObject*>(), nullptr);
    EXPECT_EQ(*result.GetValueAs<qCGameObject*>(), &far);
    ASSERT_TRUE(InvokeMetaMethodByName(&scene, qCGameScene::GetStaticMetaClass(), "Sc_FindAllGoContaining"_qs,
                                       MakeMetaArguments("Lamp", at, 10.0f), &result));
    const auto* found = result.GetValueAs<qCTVector<qCGameObject*>>();
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->GetCount(), 2u);
    EXPECT_EQ((*found)[1], &far);
    // A radius of 2 leaves out near, which is 4 away, and keeps far at 1.
    ASSERT_TRUE(InvokeMetaMethodByName(&scene, qCGameScene::GetStaticMetaClass(), "Sc_FindNearestGoContaining"_qs,
                                       MakeMetaArguments("Lamp", at, 2.0f), &result));
    EXPECT_EQ(*result.GetValueAs<qCGameObject*>(), &far);
    EXPECT_EQ(scene.FindGo("Lamp1"_qs), &near);

    scene.StartGame();
    // Taken out and put back while the scene runs: an object added late has to start playing at
    // once, and the frame below must update it once, not twice.
    scene.RemoveGameObject(&far);
    scene.AddGameObject(&far);
    EXPECT_TRUE(far.IsPlaying());
    const bool flags[2] = {false, false};
    qSTime time;
    time.m_fElapsed = 0.1f;
    scene.Frame(time, flags);
    EXPECT_EQ(far.m_uUpdates, 1u);
    scene.RemoveGameObject(&far);
    EXPECT_FALSE(far.IsPlaying());
    EXPECT_EQ(far.GetScene(), nullptr);
    scene.RemoveGameObject(&near);

    // Destroyed while in the running scene, with a call queued: the scene keeps nothing of it.
    {
        qCTestGo doomed;
        doomed.SetHasGameUpdate(true);
        scene.AddGameObject(&doomed);
        // The cast matches the object to the class of the member function. The call is still
        // waiting when the block ends and the object dies.
        scene.GetCallQueue().Queue<&qCGameObject::SetActive>(static_cast<qCGameObject*>(&doomed), false);
    }
    EXPECT_EQ(scene.GetGameObjects().GetCount(), 0u);
    EXPECT_EQ(scene.GetUpdateList().GetCount(), 0u);
    EXPECT_EQ(scene.GetCallQueue().GetCount(), 0u);
    // Runs a frame after the destruction; a queued call or update entry left behind would now
    // reach a dead object.
    scene.Frame(time, flags);
    scene.StopGame();

    // A scene destroyed first leaves its objects without a scene.
    auto temporary = std::make_unique<qCGameScene>();
    temporary->AddGameObject(&near);
    temporary.reset();
    EXPECT_EQ(near.GetScene(), nullptr);
}
TEST_F(GameObjects, TheScenesDebugPassDrawsContextsThenObjectsByTheirFlags)
{
    class CDrawnContext : public qIGameSceneContext
    {
    public:
        void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&) override
        {
            m_uDrawn += renderer ? 1 : 0;
            // The cast holds because the test passes only a CBoxRecorder. The number of boxes at
            // this moment tells whether any object was drawn before the context.
            m_uBoxesBefore = u32(static_cast<CBoxRecorder*>(renderer)->m_vBoxes.size());
        }
        u32 m_uDrawn = 0;
        // Starts at a value the test does not expect, so the 0 checked later must have been
        // written by a draw.
        u32 m_uBoxesBefore = 99;
    };
    qCGameScene scene;
    auto* context = new CDrawnContext();
    scene.AddContext(context);
    qCTestGo a, b;
    b.SetPosition(qCVec3(3.0f, 0.0f, 0.0f));
    scene.AddGameObject(&a);
    scene.AddGameObject(&b);
    CBoxRecorder renderer;
    {
        CDebugDrawFlagScope off(qDebugDrawFlagId::WorldOBox, false);
        scene.DebugDraw(renderer);
        EXPECT_TRUE(renderer.m_vBoxes.empty());
    }
    {
        CDebugDrawFlagScope on(qDebugDrawFlagId::WorldOBox, true);
        scene.DebugDraw(renderer);
    }
    // The context is drawn in both passes, also with the box flag off, while the boxes come from
    // the second pass alone.
    EXPECT_EQ(context->m_uDrawn, 2u);
    EXPECT_EQ(context->m_uBoxesBefore, 0u) << "contexts come first";
    ASSERT_EQ(renderer.m_vBoxes.size(), 2u);
    // The second box belongs to b, added last: its position 3 plus the half size 0.5 gives 3.5.
    EXPECT_EQ(renderer.m_vBoxes[1].m_v3Max, qCVec3(3.5f, 0.5f, 0.5f));
    EXPECT_EQ(renderer.m_vParams[0].m_oColor.m_fR, 1.0f) << "the default parameters are white";
    scene.RemoveGameObject(&a);
    scene.RemoveGameObject(&b);
}

TEST_F(GameObjects, DebugBoxesAndHighlights)
{
    qCTestGo object;
    object.SetPosition(qCVec3(1.0f, 0.0f, 0.0f));
    qSGoDebugDrawParams params;
    // Reads as full green without red, as the colour checks below confirm.
    params.m_uColor = 0xFF00FF00u;
    params.m_oDrawParams.m_fSize = 2.0f;
    CBoxRecorder renderer;
    {
        CDebugDrawFlagScope off(qDebugDrawFlagId::WorldOBox, false);
        object.DebugDraw(&renderer, params);
        EXPECT_TRUE(renderer.m_vBoxes.empty()) << "the WorldOBox flag is off";
    }
    {
        CDebugDrawFlagScope on(qDebugDrawFlagId::WorldOBox, true);
        object.DebugDraw(&renderer, params);
        // A null renderer is accepted and draws nothing, so the count below stays at one.
        object.DebugDraw(nullptr, params);
    }
    ASSERT_EQ(renderer.m_vBoxes.size(), 1u);
    EXPECT_EQ(renderer.m_vBoxes[0].m_v3Min, qCVec3(0.5f, -0.5f, -0.5f));
    EXPECT_EQ(renderer.m_vBoxes[0].m_v3Max, qCVec3(1.5f, 0.5f, 0.5f));
    EXPECT_EQ(renderer.m_vParams[0].m_oColor.m_fG, 1.0f);
    EXPECT_EQ(renderer.m_vParams[0].m_oColor.m_fR, 0.0f);
    EXPECT_EQ(renderer.m_vParams[0].m_fSize, 2.0f) << "the draw context's parameters";

    // Highlights: the grown box only for an object without components, when asked to.
    renderer.m_vBoxes.clear();
    // The style alone is not enough: nothing is drawn until a request is set as well.
    params.m_uHighlightStyle = 1;
    object.DrawHighlight(&renderer, params);
    EXPECT_TRUE(renderer.m_vBoxes.empty()) << "no request set";
    params.m_abRequests[1] = true;
    object.DrawHighlight(&renderer, params);
    ASSERT_EQ(renderer.m_vBoxes.size(), 1u);
    // The highlight box is 0.02 larger on each side: 0.5 - 0.02 = 0.48 on X and 0.5 + 0.02 = 0.52
    // on Y.
    EXPECT_FLOAT_EQ(renderer.m_vBoxes[0].m_v3Min.m_fX, 0.48f);
    EXPECT_FLOAT_EQ(renderer.m_vBoxes[0].m_v3Max.m_fY, 0.52f);
    EXPECT_EQ(renderer.m_vParams.back().m_bWireframe, 0u) << "highlight style 1 fills";

    qCGoComponent component;
    object.AddComponent(&component, "c"_qs);
    object.DrawHighlight(&renderer, params);
    EXPECT_EQ(renderer.m_vBoxes.size(), 1u) << "components draw instead";
    // Taken off while both still exist, since the component lives on the stack and is destroyed
    // before the object.
    object.RemoveComponent(&component);

    // A box of all zeros draws nothing.
    class qCZeroBoxGo : public qCTestGo
    {
    public:
        void GetDebugBox(qCOBox3& out) const override
        {
            out.m_b3Box.m_v3Min = qCVec3(0.0f, 0.0f, 0.0f);
            out.m_b3Box.m_v3Max = qCVec3(0.0f, 0.0f, 0.0f);
        }
    } zero;
    // The request and style from above still apply, so only the zero box can hold the drawing
    // back. It has to be recognised before the box is grown, as 0.02 on each side would give it a
    // size.
    zero.DrawHighlight(&renderer, params);
    EXPECT_EQ(renderer.m_vBoxes.size(), 1u);
}
} // namespace
