/*
 * Checks two kinds of object that place another object from frame to frame: one carries its target
 * at a local offset from its own transform, the other ties an object to a bone. Most scene tests
 * start the game on a level holding a "crate" and a "hero", run the scheduled steps by hand
 * through Frame() and read where the crate ended up. Bones come from a global finder function that
 * tests install and TearDown removes; the skeletons behind it are shared, so tests that check a
 * position set the poses first. Other tests replay hand-built records to read old data.
 */
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/GoBone.h"
#include "game_objects/LocalTransformGo.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "maths/ImRenderer.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "meta/Units.h"
#include "meta/Variant.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
// One bone at a fixed pose, shown by an object placed at a fixed world matrix.
class qCTestSkeleton : public qIGoBoneSource
{
public:
    // With a single bone, index 0 is the only valid one and index 1 already lies outside the pose.
    u32 GetBoneCount() const override { return 1; }
    qCMatrix4 GetBonePoseMatrix(u32) const override { return m_mBone; }
    // Kept apart from the transform of the owning object, so a test can place the two differently
    // and see which one a lookup uses.
    qCMatrix4 GetWorldMatrix() const override { return m_mWorld; }
    qCMatrix4 m_mBone;
    qCMatrix4 m_mWorld;
};

// Shared by the whole file and keeps its poses from test to test, which is why tests reset the
// matrices to identity before setting them.
qCTestSkeleton gSkeleton;

// Finds the bone "hand" at index 0 for whatever object is asked about. For another name it returns
// -1 and leaves the skeleton pointer untouched.
i32 FindTestBone(qCGameObject*, const qCTStringRef<qChar>& name, const qIGoBoneSource** skeleton)
{
    if (!(name == "hand"_qs))
        return -1;
    *skeleton = &gSkeleton;
    return 0;
}

// A bare integer record of kind 'I'. The hand-built attach records put one with the value 2 in
// front of each object path.
CRecord IntRecord(i64 value)
{
    CRecord r;
    r.m_cKind = 'I';
    r.m_iValue = value;
    return r;
}

CRecord FloatRecord(f32 value)
{
    CRecord r;
    r.m_cKind = 'F';
    r.m_fValue = value;
    return r;
}

// Compares with a tolerance, because turns built from rounded sines and cosines leave tiny
// residues where an exact zero is expected. The text names the check that failed.
void ExpectNear(const qCVec3& actual, const qCVec3& expected, const char* where)
{
    EXPECT_NEAR(actual.m_fX, expected.m_fX, 1e-5f) << where;
    EXPECT_NEAR(actual.m_fY, expected.m_fY, 1e-5f) << where;
    EXPECT_NEAR(actual.m_fZ, expected.m_fZ, 1e-5f) << where;
}

// A scene with one level holding a target "crate", a bone owner "hero" and the object under test.
class TransformObjects : public ::testing::Test
{
public:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_pCrate = Add(new qCDynPosRotGo, "crate");
        m_pHero = Add(new qCDynPosRotGo, "hero");
    }
    // The finder is global: if it stayed installed, a later test that expects no skeleton to be
    // found would attach after all.
    void TearDown() override { SetGoBoneFinder(nullptr); }
    template <class T>
    T* Add(T* object, const char* name)
    {
        // Named before it joins the level, so that "level:crate" and similar paths resolve to it.
        object->SetName(qCTStringRef<qChar>(name));
        m_pLevel->m_oLevel.AddGameObject(object);
        return object;
    }
    // One frame is one pass over the scene's scaled steps with 0.1 for both times. Nothing moves
    // between calls, so a test can place objects by hand and see what the next pass does.
    void Frame() { m_oScene.GetScaledSteps().Update(qSTime{0.1f, 0.1f}); }
    // True while the scene has a step for this priority and class, which is the case only as long
    // as some object has joined it.
    bool InStep(i32 priority, u32 typeId) { return m_oScene.GetScaledSteps().FindStep(priority, typeId) != nullptr; }

    qCGameScene m_oScene;
    qCLevelRecord* m_pLevel = nullptr;
    qCDynPosRotGo* m_pCrate = nullptr;
    qCDynPosRotGo* m_pHero = nullptr;
};

// The target is written only when something has changed since the last frame. After the start, the
// offset (1, 0, 0) is turned to (-1, 0, 0) and added to (0, 5, 0), giving (-1, 5, 0); with y set
// to 2.5 the result is (-1, 2.5, 0).
TEST_F(TransformObjects, LocalTransformCarriesItsTargetWhileActive)
{
    auto* carrier = new qCLocalTransformGo;
    carrier->m_pLocalTransformedGo.SetPath("level:crate"_qs);
    carrier->m_v3InitLocalTranslation = qCVec3(1.0f, 0.0f, 0.0f);
    carrier->m_bActiveOnStart = true;
    carrier->SetPosition(qCVec3(0.0f, 5.0f, 0.0f));
    // Half a turn about Z: the local x offset points down -x.
    carrier->SetRotation(qCQuaternion(0.0f, 0.0f, 1.0f, 0.0f));
    Add(carrier, "carrier");
    m_oScene.StartGame();
    EXPECT_TRUE(carrier->Sc_IsActive());
    EXPECT_TRUE(InStep(qCLocalTransformGo::kStepPriority, qCLocalTransformGo::kTypeId));
    Frame();
    ExpectNear(m_pCrate->GetWorldPosition(), qCVec3(-1.0f, 5.0f, 0.0f), "carried");

    // Script methods through reflection: a new offset moves the target on the next frame.
    const qIMetaClass* meta = qCLocalTransformGo::GetStaticMetaClass();
    ASSERT_TRUE(InvokeMetaMethodByName(carrier, meta, "Sc_SetLocalTranslationY"_qs, MakeMetaArguments(2.5f)));
    EXPECT_EQ(carrier->GetLocalTranslation(), qCVec3(1.0f, 2.5f, 0.0f));
    // Moved away by hand, so that the next frame's result can only come from the carrier writing
    // it again.
    m_pCrate->SetWorldPosition(qCVec3(9.0f, 9.0f, 9.0f));
    Frame();
    ExpectNear(m_pCrate->GetWorldPosition(), qCVec3(-1.0f, 2.5f, 0.0f), "new offset");
    // Nothing changed: the target is left alone.
    m_pCrate->SetWorldPosition(qCVec3(9.0f, 9.0f, 9.0f));
    Frame();
    EXPECT_EQ(m_pCrate->GetWorldPosition(), qCVec3(9.0f, 9.0f, 9.0f));

    qCVariant active;
    // Calls the method by name and receives the answer through a variant, as a script would; the
    // value must be held as a bool.
    ASSERT_TRUE(InvokeMetaMethodByName(carrier, meta, "Sc_IsActive"_qs, qCVariantVector(), &active));
    ASSERT_NE(active.GetValueAs<bool>(), nullptr);
    EXPECT_TRUE(*active.GetValueAs<bool>());
    carrier->Sc_Deactivate();
    EXPECT_FALSE(InStep(qCLocalTransformGo::kStepPriority, qCLocalTransformGo::kTypeId)) << "the last member left";
    // Activated again so that stopping the game has an active carrier to switch off.
    carrier->Sc_SetActive(true);
    EXPECT_TRUE(carrier->Sc_IsActive());
    m_oScene.StopGame();
    EXPECT_FALSE(carrier->Sc_IsActive());
    // The y of 2.5 set during play is dropped: stopping restores the initial offset.
    EXPECT_EQ(carrier->GetLocalTranslation(), qCVec3(1.0f, 0.0f, 0.0f)) << "back to the start values";
}

// The transform the target is given, drawn as axis arrows of 1 m with heads of 0.3 whatever the
// request; the scene's debug pass draws them only under the debug-box flag.
TEST_F(TransformObjects, LocalTransformDrawsTheAppliedTransformAsAxes)
{
    // Keeps matrix and sizes of the axes drawn, in parallel lists with one entry per call.
    struct CAxesRecorder : qCImRenderer
    {
        void DrawAxes(const qCMatrix4& m, f32 length, f32 headSize, const qSImDrawParams&) override
        {
            m_vAxes.push_back(m);
            m_vSizes.emplace_back(length, headSize);
        }
        std::vector<qCMatrix4> m_vAxes;
        std::vector<std::pair<f32, f32>> m_vSizes;
    };
    qCLocalTransformGo carrier;
    carrier.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    // A quarter turn about y: the local z offset points along x.
    carrier.SetRotation(qCQuaternion(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    // The offset (0, 0, 1) turned onto x and added to (1, 2, 3) gives (2, 2, 3), the place checked
    // below.
    carrier.SetLocalTranslation(qCVec3(0.0f, 0.0f, 1.0f));
    CAxesRecorder renderer;
    carrier.DebugDraw(&renderer, qSGoDebugDrawParams());
    qSGoDebugDrawParams state;
    state.m_abRequests[2] = true;
    carrier.DebugDraw(&renderer, state);
    // A null renderer is accepted and adds nothing, so the two earlier calls account for both
    // recorded entries.
    carrier.DebugDraw(nullptr, state);
    ASSERT_EQ(renderer.m_vAxes.size(), 2u);
    for (u32 i = 0; i < 2; ++i)
    {
        EXPECT_EQ(renderer.m_vSizes[i], std::make_pair(1.0f, 0.3f));
        const qCMatrix4& m = renderer.m_vAxes[i];
        ExpectNear(m.GetTranslation(), qCVec3(2.0f, 2.0f, 3.0f), "the target's place");
        // The rows of the matrix hold the axes: z now points along x, while y, the axis of the
        // turn, is unchanged.
        ExpectNear(m.GetRow(2), qCVec3(1.0f, 0.0f, 0.0f), "its z axis");
        ExpectNear(m.GetRow(1), qCVec3(0.0f, 1.0f, 0.0f), "its y axis");
    }

    CAxesRecorder play;
    // DrawDebug is the entry that looks at the flag; the direct DebugDraw calls above drew without
    // it.
    carrier.DrawDebug(play);
    EXPECT_TRUE(play.m_vAxes.empty()) << "play draws no editing aid";
    const CDebugDrawFlagScope box(qDebugDrawFlagId::WorldOBox, true);
    carrier.DrawDebug(play);
    EXPECT_EQ(play.m_vAxes.size(), 1u);
}

// Activation needs a resolved target, at game start and by toggle alike. The rotation setters work
// without one and take degrees: 90 becomes 1.5707963 radians.
TEST_F(TransformObjects, LocalTransformWithoutTargetStaysInactiveAndRotatesByEuler)
{
    auto* carrier = new qCLocalTransformGo;
    carrier->m_pLocalTransformedGo.SetPath("level:nothing"_qs);
    carrier->m_bActiveOnStart = true;
    Add(carrier, "carrier");
    m_oScene.StartGame();
    EXPECT_FALSE(carrier->Sc_IsActive());
    carrier->Sc_ToggleActivation();
    EXPECT_FALSE(carrier->Sc_IsActive()) << "no target, no step";
    carrier->Sc_SetLocalRotationZ(90.0f);
    qCVec3 angles;
    carrier->GetLocalRotation().GetEuler(angles);
    EXPECT_NEAR(angles.m_fZ, 1.5707963f, 1e-5f);
    m_oScene.StopGame();
}

// Drives the carrier through the code-side setters, which take radians, and checks that a setter
// marks a change only if the value really differs.
TEST_F(TransformObjects, LocalTransformSettersAndActivationInCode)
{
    auto* carrier = new qCLocalTransformGo;
    carrier->m_pLocalTransformedGo.SetPath("level:crate"_qs);
    Add(carrier, "carrier");
    m_oScene.StartGame();
    EXPECT_FALSE(carrier->Sc_IsActive()) << "not active on start";
    carrier->Activate();
    EXPECT_TRUE(carrier->Sc_IsActive());
    EXPECT_TRUE(InStep(qCLocalTransformGo::kStepPriority, qCLocalTransformGo::kTypeId));
    carrier->Activate(); // a second time changes nothing
    // Uses up the write still pending from the start, so the next frame shows the new values
    // alone.
    Frame();

    carrier->SetLocalTranslation(qCVec3(0.0f, 0.0f, 3.0f));
    carrier->SetLocalRotationEuler(qCVec3(0.0f, 0.0f, 1.5707963f));
    EXPECT_EQ(carrier->GetLocalTranslation(), qCVec3(0.0f, 0.0f, 3.0f));
    Frame();
    ExpectNear(m_pCrate->GetWorldPosition(), qCVec3(0.0f, 0.0f, 3.0f), "new translation");
    qCVec3 angles;
    m_pCrate->GetWorldRotation().GetEuler(angles);
    EXPECT_NEAR(angles.m_fZ, 1.5707963f, 1e-5f);

    // The same values again mark nothing: the target moved away stays where it is.
    m_pCrate->SetWorldPosition(qCVec3(9.0f, 9.0f, 9.0f));
    // Both setters get the values already in force, so no change is marked and the next frame must
    // leave the crate at (9, 9, 9).
    carrier->SetLocalTranslation(qCVec3(0.0f, 0.0f, 3.0f));
    carrier->SetLocalRotation(carrier->GetLocalRotation());
    Frame();
    EXPECT_EQ(m_pCrate->GetWorldPosition(), qCVec3(9.0f, 9.0f, 9.0f));
    // A NaN component counts as a change.
    carrier->SetLocalTranslation(qCVec3(std::nanf(""), 0.0f, 3.0f));
    // NaN is unequal to everything, so the comparison sees a change and the value is stored
    // instead of being dropped as a repeat.
    EXPECT_TRUE(std::isnan(carrier->GetLocalTranslation().m_fX));

    // No frame runs between the NaN and this call, so it does not reach the crate.
    carrier->Deactivate();
    EXPECT_FALSE(carrier->Sc_IsActive());
    EXPECT_FALSE(InStep(qCLocalTransformGo::kStepPriority, qCLocalTransformGo::kTypeId));
    carrier->Deactivate();
    m_oScene.StopGame();
}

// Before any game start nothing is marked: activated in the editor, the object writes only what
// then changes.
TEST_F(TransformObjects, LocalTransformActivatedBeforeAGameStartWritesOnlyChanges)
{
    auto* carrier = new qCLocalTransformGo;
    carrier->m_pLocalTransformedGo.SetPath("level:crate"_qs);
    carrier->SetPosition(qCVec3(2.0f, 0.0f, 0.0f));
    Add(carrier, "carrier");
    // Activated without StartGame, which would have marked the transform for writing.
    carrier->Sc_Activate();
    ASSERT_TRUE(carrier->Sc_IsActive());
    Frame();
    // The carrier stands at x = 2 and is active, yet the crate stays at the origin because nothing
    // has been marked.
    EXPECT_EQ(m_pCrate->GetWorldPosition(), qCVec3(0.0f, 0.0f, 0.0f));
    // The first change marks the whole transform, so the carrier's own place counts as well: 2 + 1
    // = 3.
    carrier->Sc_SetLocalTranslationX(1.0f);
    Frame();
    ExpectNear(m_pCrate->GetWorldPosition(), qCVec3(3.0f, 0.0f, 0.0f), "after a change");
    carrier->Sc_Deactivate();
}

// X replaces an angle of the local rotation; Y and Z replace one of this object's own run-time
// rotation, whose other two angles then make up the local rotation.
TEST_F(TransformObjects, LocalRotationAxesStartFromTheirOwnRotations)
{
    struct SCase
    {
        u32 m_uAxis;
        qCVec3 m_v3Expected; // radians
    };
    const qCVec3 own(0.5f, 0.0f, 0.25f);
    // 30 degrees is 0.5235988 radians. X starts from the untouched local rotation and leaves the
    // other angles at 0; Y and Z start from the carrier's own (0.5, 0, 0.25) and replace one angle
    // of it.
    const SCase cases[] = {
        {0, qCVec3(0.5235988f, 0.0f, 0.0f)},
        {1, qCVec3(0.5f, 0.5235988f, 0.25f)},
        {2, qCVec3(0.5f, 0.0f, 0.5235988f)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_uAxis);
        // A fresh carrier for each axis, so that no case builds on the rotation left by the one
        // before.
        qCLocalTransformGo carrier;
        qCQuaternion rotation;
        rotation.SetFromEuler(own);
        carrier.SetRotation(rotation);
        const qCQuaternion before = carrier.GetLocalRotation();
        (carrier.*(c.m_uAxis == 0   ? &qCLocalTransformGo::Sc_SetLocalRotationX
                   : c.m_uAxis == 1 ? &qCLocalTransformGo::Sc_SetLocalRotationY
                                    : &qCLocalTransformGo::Sc_SetLocalRotationZ))(30.0f);
        qCVec3 angles;
        carrier.GetLocalRotation().GetEuler(angles);
        ExpectNear(angles, c.m_v3Expected, "local angles");
        // The real part must differ from before, which shows that the call changed the stored
        // rotation.
        EXPECT_NE(carrier.GetLocalRotation().m_fW, before.m_fW);
    }
}

// A target lost while active (its path resolves to nothing at a scene change) is not written: the
// carrier stays active and applies its pending change once a target resolves again.
TEST_F(TransformObjects, LocalTransformLosingItsTargetWritesNothingUntilOneResolves)
{
    qCDynPosRotGo* crate = m_pCrate;
    auto* carrier = new qCLocalTransformGo;
    carrier->m_pLocalTransformedGo.SetPath("level:crate"_qs);
    carrier->m_bActiveOnStart = true;
    Add(carrier, "carrier");
    m_oScene.StartGame();
    ASSERT_TRUE(carrier->Sc_IsActive());
    // Uses up the write marked at game start; what is applied later must therefore come from the
    // change made while there was no target.
    Frame();
    carrier->m_pLocalTransformedGo.SetPath("level:nothing"_qs);
    // Looks the path up again, and "level:nothing" leaves the pointer without a target while the
    // carrier stays active.
    carrier->OnSceneChanged();
    ASSERT_EQ(carrier->m_pLocalTransformedGo.GetTarget(), nullptr);
    carrier->Sc_SetLocalTranslationX(2.0f);
    Frame();
    EXPECT_TRUE(carrier->Sc_IsActive());
    EXPECT_TRUE(InStep(qCLocalTransformGo::kStepPriority, qCLocalTransformGo::kTypeId));
    // The change to x = 2 was made and a frame has run, but with no target it stays pending.
    EXPECT_EQ(crate->GetWorldPosition().m_fX, 0.0f);
    carrier->m_pLocalTransformedGo.SetPath("level:crate"_qs);
    // Resolves the pointer directly, without telling the carrier. The step looks at the pointer
    // each frame, so the pending change goes out with the next one.
    carrier->m_pLocalTransformedGo.Get(GoPtrReason_Other);
    ASSERT_EQ(carrier->m_pLocalTransformedGo.GetTarget(), crate);
    Frame();
    EXPECT_EQ(crate->GetWorldPosition().m_fX, 2.0f);
    m_oScene.StopGame();
}

// The apply step runs after every other step of the scene's list, the scene graph's included,
// even one added later; two carriers of one object run in registration order, the later wins.
TEST_F(TransformObjects, LocalTransformsRunLastInRegistrationOrder)
{
    for (const char* name : {"first", "second"})
    {
        auto* carrier = new qCLocalTransformGo;
        carrier->m_pLocalTransformedGo.SetPath("level:crate"_qs);
        carrier->m_bActiveOnStart = true;
        // The carriers stand at x = 1 and x = 2, so the crate's final x tells which of them wrote
        // last.
        carrier->SetPosition(qCVec3(name[0] == 'f' ? 1.0f : 2.0f, 0.0f, 0.0f));
        Add(carrier, name);
    }
    m_oScene.StartGame();
    // Joins the list after the game has started, at priority -9000; the carriers' step must still
    // come last.
    struct SLateStep : qIScheduleStep
    {
        SLateStep() : qIScheduleStep(-9000) {}
        void Execute(const qSTime&) override {}
    } late;
    m_oScene.GetScaledSteps().AddStep(&late);
    EXPECT_EQ(m_oScene.GetScaledSteps().GetSteps().GetLast()->GetPriority(), qCLocalTransformGo::kStepPriority);
    Frame();
    EXPECT_EQ(m_pCrate->GetWorldPosition(), qCVec3(2.0f, 0.0f, 0.0f));
    // The step is a local object, so it has to be unlinked before it goes out of scope and leaves
    // the list with a dead pointer.
    m_oScene.GetScaledSteps().UnlinkStep(&late);
    m_oScene.StopGame();
}

// Saves a carrier, reads it into a fresh one, then checks how the class is registered. Reading
// fills the current offset and rotation along with the initial ones, so the getters answer
// correctly without a game start.
TEST_F(TransformObjects, LocalTransformStreamsAndRegisters)
{
    qCLocalTransformGo source;
    source.m_pLocalTransformedGo.SetPath("level:crate"_qs);
    source.m_v3InitLocalTranslation = qCVec3(1.0f, 2.0f, 3.0f);
    source.m_qInitLocalRotation = qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f);
    source.m_bActiveOnStart = true;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().m_cKind, 'B') << "the start switch closes the object";
    EXPECT_EQ(records.back().m_sLabel, "") << "and is written unnamed";
    qCLocalTransformGo back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&back, "Root"));
    EXPECT_STREQ(back.m_pLocalTransformedGo.GetPath().CStr(), "level:crate");
    EXPECT_EQ(back.GetLocalTranslation(), qCVec3(1.0f, 2.0f, 3.0f)) << "reading sets the current offset";
    EXPECT_EQ(back.GetLocalRotation().m_fY, 1.0f);
    EXPECT_TRUE(back.m_bActiveOnStart);

    const qIMetaClass* meta = qCLocalTransformGo::GetStaticMetaClass();
    const qIMetaMethod* setActive = FindMetaMethodByName(meta, "Sc_SetActive"_qs);
    ASSERT_NE(setActive, nullptr);
    // Ids are compared as numbers, so whatever alters them fails here even if the name still
    // resolves.
    EXPECT_EQ(setActive->GetId(), 0x07283FCAu);
    EXPECT_EQ(FindMetaFieldByName(meta, "m_bActiveOnStart"_qs)->GetId(), 120078291u);
    const qIMetaField* offset = FindMetaFieldByName(meta, "m_v3InitLocalTranslation"_qs);
    ASSERT_NE(offset, nullptr);
    ASSERT_NE(offset->GetUnitConvert().GetStorageUnit(), nullptr) << "the offset is a distance";
    // Compares addresses: the field must refer to the shared unit object, not to an equal one.
    EXPECT_EQ(offset->GetUnitConvert().GetStorageUnit(), &qUnits::Meters);
}

// Covers the defaults, the oldest layout and a round trip. By default a record follows on all axes
// and in rotation, has no offset, and has bone index -1, meaning that no bone was found.
TEST_F(TransformObjects, BoneAttachRecordDefaultsAndStream)
{
    qCGoBoneAttach record;
    EXPECT_TRUE(record.m_bFollowX && record.m_bFollowY && record.m_bFollowZ && record.m_bFollowRotation);
    EXPECT_EQ(record.m_v3BoneOffsetPosition, qCVec3::Zero);
    EXPECT_EQ(record.m_qWorldOffsetRotation.m_fW, 1.0f);
    EXPECT_EQ(record.m_iBoneIndex, -1);

    // Version 0 (object format before 1.7): the legacy flag makes the rotation not follow.
    CRecords old;
    old.push_back(IntRecord(2));
    old.push_back(MakeRecordS("scene:hero"));
    old.push_back(MakeRecordS("hand"));
    old.push_back(IntRecord(2));
    old.push_back(MakeRecordS("level:crate"));
    old.push_back(MakeRecordU('B', 1));
    // Reports object format 1.6. Below minor 7 the record carries no version number of its own, so
    // the list above begins directly with the target pointer.
    struct qCOldLoader : CRecordingLoader
    {
        using CRecordingLoader::CRecordingLoader;
        qSClassVersion GetVersion() const override { return {1, 6}; }
    } loader(old);
    qCGoBoneAttach read;
    // Switched off first, to prove that reading an old record turns the axis switches back on
    // rather than leaving them as they were.
    read.m_bFollowX = false;
    ASSERT_TRUE(read.Serialize(loader));
    EXPECT_STREQ(read.m_sBoneName.CStr(), "hand");
    EXPECT_STREQ(read.m_pAttached.GetPath().CStr(), "level:crate");
    EXPECT_TRUE(read.m_bFollowX);
    EXPECT_FALSE(read.m_bFollowRotation);

    // The current version round-trips every field.
    read.m_v3WorldOffsetPosition = qCVec3(0.0f, 0.0f, 1.0f);
    // Together with the rotation switch already off from the old data, this gives the round trip
    // two values that differ from the defaults.
    read.m_bFollowZ = false;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(read.Serialize(saver));
    qCGoBoneAttach back;
    CRecordingLoader again(records);
    ASSERT_TRUE(back.Serialize(again));
    EXPECT_FALSE(back.m_bFollowZ);
    EXPECT_FALSE(back.m_bFollowRotation);
    EXPECT_EQ(back.m_v3WorldOffsetPosition, qCVec3(0.0f, 0.0f, 1.0f));
}

// No finder is installed, so the bone cannot be found at game start: the object logs a warning,
// stays detached and adds no movement of its own.
TEST_F(TransformObjects, BoneAttachWithoutSkeletonsWarnsAndLeavesTheObject)
{
    auto* attach = new qCBoneAttachGo;
    attach->m_oBoneAttach.m_pTarget.SetPath("level:hero"_qs);
    attach->m_oBoneAttach.m_sBoneName = "hand"_qs;
    attach->m_oBoneAttach.m_pAttached.SetPath("level:crate"_qs);
    Add(attach, "attach");
    m_pCrate->SetPosition(qCVec3(4.0f, 0.0f, 0.0f));
    // Created before StartGame, since that is when the message is logged.
    CLogCapture log;
    m_oScene.StartGame();
    EXPECT_FALSE(attach->Sc_IsAttached());
    EXPECT_TRUE(log.Contains("Cannot attach to level:hero/hand on start"));
    EXPECT_FALSE(log.Contains("attach: Cannot")) << "the message is the pointer's path and the bone";
    Frame();
    EXPECT_EQ(m_pCrate->GetWorldPosition(), qCVec3(4.0f, 0.0f, 0.0f));
    m_oScene.StopGame();
}

// The bone lies at (0, 1, 0) in a skeleton placed at (10, 0, 0), with a world offset of 0.5 in z.
// While z is not followed the crate keeps its own 7, giving (10, 1, 7); once it is, z becomes 0.5.
TEST_F(TransformObjects, BoneAttachFollowsTheBoneOnceFound)
{
    SetGoBoneFinder(&FindTestBone);
    gSkeleton.m_mBone = qCMatrix4::Identity;
    gSkeleton.m_mBone.SetTranslation(qCVec3(0.0f, 1.0f, 0.0f));
    gSkeleton.m_mWorld = qCMatrix4::Identity;
    gSkeleton.m_mWorld.SetTranslation(qCVec3(10.0f, 0.0f, 0.0f));
    m_pHero->SetPosition(qCVec3(10.0f, 0.0f, 0.0f));
    m_pCrate->SetPosition(qCVec3(0.0f, 0.0f, 7.0f));
    auto* attach = new qCBoneAttachGo;
    attach->m_oBoneAttach.m_pTarget.SetPath("level:hero"_qs);
    attach->m_oBoneAttach.m_sBoneName = "hand"_qs;
    attach->m_oBoneAttach.m_pAttached.SetPath("level:crate"_qs);
    attach->m_oBoneAttach.m_v3WorldOffsetPosition = qCVec3(0.0f, 0.0f, 0.5f);
    attach->m_oBoneAttach.m_bFollowZ = false;
    Add(attach, "attach");
    m_oScene.StartGame();
    ASSERT_TRUE(attach->Sc_IsAttached());
    EXPECT_TRUE(InStep(qCBoneAttachGo::kStepPriority, qCBoneAttachGo::kTypeId));
    Frame();
    ExpectNear(m_pCrate->GetWorldPosition(), qCVec3(10.0f, 1.0f, 7.0f), "with rotation, z kept");

    // Changed while attached: the switches are read afresh in each frame, so no new attachment is
    // needed.
    attach->m_oBoneAttach.m_bFollowRotation = false;
    attach->m_oBoneAttach.m_bFollowZ = true;
    Frame();
    ExpectNear(m_pCrate->GetWorldPosition(), qCVec3(10.0f, 1.0f, 0.5f), "position only");

    attach->Sc_SetAttached(false);
    EXPECT_FALSE(InStep(qCBoneAttachGo::kStepPriority, qCBoneAttachGo::kTypeId));
    m_oScene.StopGame();
}
} // namespace

namespace
{
// Keeps the last line drawn.
class CLineRecorder : public qCImRenderer
{
public:
    void DrawLineStrip(const qSImPointView& points, const qSImDrawParams& params) override
    {
        // Copies the points, so they remain readable after the drawing call has returned.
        m_vPoints.assign(points.m_pPoints, points.m_pPoints + points.m_uCount);
        m_oParams = params;
        ++m_uDraws;
    }
    std::vector<qCVec3> m_vPoints;
    qSImDrawParams m_oParams;
    u32 m_uDraws = 0;
};

// The line needs a resolved bone and both objects active; a lack of any of these draws nothing. It
// runs from the crate at (1, 0, 0) to the bone at (5, 0, 0) + (0, 2, 0) = (5, 2, 0).
TEST_F(TransformObjects, BoneAttachDrawsALineToTheBoneOnlyWhenValidAndBothObjectsActive)
{
    SetGoBoneFinder(&FindTestBone);
    gSkeleton.m_mBone = qCMatrix4::Identity;
    gSkeleton.m_mBone.SetTranslation(qCVec3(0.0f, 2.0f, 0.0f));
    gSkeleton.m_mWorld = qCMatrix4::Identity;
    gSkeleton.m_mWorld.SetTranslation(qCVec3(5.0f, 0.0f, 0.0f));
    m_pCrate->SetPosition(qCVec3(1.0f, 0.0f, 0.0f));
    qCGoBoneAttach record;
    record.SetOwner(m_pCrate);
    record.m_pTarget.SetPath("level:hero"_qs);
    record.m_pAttached.SetPath("level:crate"_qs);
    record.m_sBoneName = "foot"_qs;
    qSGoDebugDrawParams params;
    // Alpha sits in the top byte, then red, green and blue: 0x80 gives an alpha of 128 / 255, and
    // 0xFF gives full red.
    params.m_uColor = 0x80FF0000u;

    CLineRecorder renderer;
    record.Resolve();
    record.DebugDraw(&renderer, params);
    EXPECT_EQ(renderer.m_uDraws, 0u) << "a bone the skeleton lacks";

    record.m_sBoneName = "hand"_qs;
    // Setting the name alone changes nothing; Resolve has to run again to find the bone.
    record.Resolve();
    ASSERT_TRUE(record.IsValid());
    record.DebugDraw(nullptr, params);
    record.DebugDraw(&renderer, params);
    ASSERT_EQ(renderer.m_uDraws, 1u);
    ASSERT_EQ(renderer.m_vPoints.size(), 2u);
    ExpectNear(renderer.m_vPoints[0], qCVec3(1.0f, 0.0f, 0.0f), "from the attached object");
    ExpectNear(renderer.m_vPoints[1], qCVec3(5.0f, 2.0f, 0.0f), "to the bone");
    EXPECT_EQ(renderer.m_oParams.m_oColor.m_fR, 1.0f);
    EXPECT_EQ(renderer.m_oParams.m_oColor.m_fG, 0.0f);
    EXPECT_NEAR(renderer.m_oParams.m_oColor.m_fA, 128.0f / 255.0f, 1e-6f);

    // Deactivates one object at a time and switches it back on, so each pass tests that object
    // alone.
    for (qCGameObject* inactive : {static_cast<qCGameObject*>(m_pCrate), static_cast<qCGameObject*>(m_pHero)})
    {
        inactive->SetActive(false);
        record.DebugDraw(&renderer, params);
        inactive->SetActive(true);
    }
    EXPECT_EQ(renderer.m_uDraws, 1u) << "either object inactive draws nothing";
    record.Clear();
}
} // namespace

namespace
{
// Bones on the objects listed: "hand" on the first skeleton, or on the second for objects in gOnSecond.
std::vector<const qCGameObject*> gBoned;
// Objects in this list get the second skeleton. Both lists are global and keep entries from
// earlier use, so a test clears them first.
std::vector<const qCGameObject*> gOnSecond;
qCTestSkeleton gSecondSkeleton;

bool Listed(const std::vector<const qCGameObject*>& list, const qCGameObject* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

// Finds "hand" only on objects listed in gBoned, and returns one skeleton or the other, so a test
// can tell from the pointer whether a new search took place.
i32 FindListedBone(qCGameObject* target, const qCTStringRef<qChar>& name, const qIGoBoneSource** skeleton)
{
    if (!(name == "hand"_qs) || !Listed(gBoned, target))
        return -1;
    *skeleton = Listed(gOnSecond, target) ? &gSecondSkeleton : &gSkeleton;
    return 0;
}

// A scene change always looks the target up again, but searches the bone only if the target
// changed or no bone was known. Each part below alters one of these conditions while keeping the
// record from the part before.
TEST_F(TransformObjects, BoneIsSearchedAgainAtASceneChangeOnlyWhenTheTargetChangedOrWasNotFound)
{
    SetGoBoneFinder(&FindListedBone);
    gBoned.clear();
    gOnSecond.clear();
    qCGoBoneAttach record;
    record.SetOwner(m_pCrate);
    record.m_pTarget.SetPath("scene:arm"_qs);
    record.m_pAttached.SetPath("level:crate"_qs);
    record.m_sBoneName = "hand"_qs;
    auto* first = Add(new qCDynPosRotGo, "arm");
    record.Resolve();
    EXPECT_EQ(record.m_pTarget.GetTarget(), first);
    EXPECT_FALSE(record.IsValid()) << "the target lacks the bone";

    // Another object takes the name and has the bone: the changed target is searched.
    first->SetName("old arm"_qs);
    auto* second = Add(new qCDynPosRotGo, "arm");
    gBoned.push_back(second);
    record.OnSceneChanged();
    EXPECT_EQ(record.m_pTarget.GetTarget(), second);
    EXPECT_TRUE(record.IsValid());
    EXPECT_EQ(record.m_pSkeleton, &gSkeleton);

    // Same target, bone found: a new skeleton waits for a target change.
    gOnSecond.push_back(second);
    record.OnSceneChanged();
    EXPECT_EQ(record.m_pSkeleton, &gSkeleton);

    // Same target, bone not found: searched again.
    record.m_iBoneIndex = -1;
    record.OnSceneChanged();
    EXPECT_EQ(record.m_pSkeleton, &gSecondSkeleton);
    EXPECT_TRUE(record.IsValid());

    // No target any more: the bone is forgotten.
    second->SetName("gone"_qs);
    record.OnSceneChanged();
    EXPECT_EQ(record.m_pTarget.GetTarget(), nullptr);
    EXPECT_EQ(record.m_iBoneIndex, -1);
    EXPECT_EQ(record.m_pSkeleton, nullptr);
    EXPECT_FALSE(record.IsValid());
    // Clear empties both paths and also drops the owner that SetOwner gave the pointers.
    record.Clear();
    EXPECT_TRUE(record.m_pTarget.GetPath().IsEmpty() && record.m_pAttached.GetPath().IsEmpty());
    EXPECT_EQ(record.m_pTarget.GetOwner(), nullptr);
}

// Calls Apply directly, without a scene step. The bone turns a quarter about x and the world
// offset a quarter about y, so applying them in the wrong order would give different axes.
TEST_F(TransformObjects, BoneAttachTurnsByTheWorldOffsetAfterTheBonesRotation)
{
    SetGoBoneFinder(&FindTestBone);
    qCQuaternion boneTurn;
    boneTurn.SetFromAxisAngle(1.5707964f, qCVec3(1.0f, 0.0f, 0.0f));
    gSkeleton.m_mBone = qCMatrix4::Identity;
    gSkeleton.m_mBone.SetRotationFromQuaternion(boneTurn);
    gSkeleton.m_mBone.SetTranslation(qCVec3(0.0f, 1.0f, 0.0f));
    // The skeleton's own node stays at the origin while the hero stands at x = 3. The result (3,
    // 1, 0) shows that Apply places the bone by the hero's transform.
    gSkeleton.m_mWorld = qCMatrix4::Identity;
    m_pHero->SetPosition(qCVec3(3.0f, 0.0f, 0.0f));
    qCGoBoneAttach record;
    record.SetOwner(m_pCrate);
    record.m_pTarget.SetPath("level:hero"_qs);
    record.m_pAttached.SetPath("level:crate"_qs);
    record.m_sBoneName = "hand"_qs;
    record.m_qWorldOffsetRotation.SetFromAxisAngle(1.5707964f, qCVec3(0.0f, 1.0f, 0.0f));
    record.Resolve();
    ASSERT_TRUE(record.IsValid());
    record.Apply();
    ExpectNear(m_pCrate->GetWorldPosition(), qCVec3(3.0f, 1.0f, 0.0f), "on the bone");
    // The expected rotation: the offset on the left of the bone's world rotation.
    qCQuaternion expected;
    expected.SetProduct(boneTurn, record.m_qWorldOffsetRotation);
    const qCQuaternion actual = m_pCrate->GetWorldRotation();
    // Compares the turned axes rather than the quaternion's components, because a quaternion and
    // its negative stand for the same rotation.
    for (const qCVec3& v : {qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f)})
        ExpectNear(actual.Rotate(v), expected.Rotate(v), "rotated axis");
    record.Clear();
}

// Builds the records of each version field by field and checks what is read and what falls back to
// a default. A wrong field order or a missing version gate shifts the later records and shows up
// as a wrong value.
TEST_F(TransformObjects, BoneAttachRecordVersionsReadTheirOwnFields)
{
    struct SCase
    {
        u16 m_uFormatMinor;
        u32 m_uVersion; // written only from format minor 7
        bool m_bLegacyFlag;
        bool m_bOffsetPosition, m_bOffsetRotation, m_bFlags;
    };
    // Version 1 adds the bone offset position, version 2 its rotation, and version 3 replaces the
    // legacy flag with four follow switches and a world offset.
    const SCase cases[] = {
        {6, 0, false, false, false, false},
        {7, 1, true, true, false, false},
        {7, 2, false, true, true, false},
        {7, 3, false, true, true, true},
    };
    for (const SCase& c : cases)
    {
        CRecords in;
        if (c.m_uFormatMinor >= 7)
            in.push_back(MakeRecordU('U', c.m_uVersion));
        in.push_back(IntRecord(2));
        in.push_back(MakeRecordS("scene:hero"));
        in.push_back(MakeRecordS("hand"));
        in.push_back(IntRecord(2));
        in.push_back(MakeRecordS("level:crate"));
        // Versions 0 to 2 carry the single legacy flag; in version 3 the four switches take its
        // place.
        if (c.m_uVersion <= 2)
            in.push_back(MakeRecordU('B', c.m_bLegacyFlag));
        for (u32 i = 0; c.m_bOffsetPosition && i < 3; ++i)
            in.push_back(FloatRecord(1.0f + f32(i)));
        for (f32 v : {0.0f, 0.0f, 0.70710677f, 0.70710677f})
            if (c.m_bOffsetRotation)
                in.push_back(FloatRecord(v));
        if (c.m_bFlags)
        {
            // Follow x, y, z and rotation, in this order. The world offset comes next: position
            // (0, 0, 4), then an identity rotation.
            for (bool flag : {true, false, true, false})
                in.push_back(MakeRecordU('B', flag));
            for (f32 v : {0.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f, 1.0f})
                in.push_back(FloatRecord(v));
        }
        struct CLoader : CRecordingLoader
        {
            // Reports the case's format minor as the object version, which decides whether a
            // version record is expected at the front.
            CLoader(const CRecords& records, u16 minor) : CRecordingLoader(records), m_uMinor(minor) {}
            qSClassVersion GetVersion() const override { return {1, m_uMinor}; }
            u16 m_uMinor;
        } loader(in, c.m_uFormatMinor);
        qCGoBoneAttach read;
        // Starts off, so versions without switches must set it to true, while version 3 must take
        // the false from its second switch.
        read.m_bFollowY = false;
        const std::string where = "version " + std::to_string(c.m_uVersion);
        ASSERT_TRUE(read.Serialize(loader)) << where;
        EXPECT_EQ(read.m_bFollowY, !c.m_bFlags) << where;
        // The legacy flag has the opposite sense: set, as in version 1, it means the rotation does
        // not follow. Version 3 reads false from its fourth switch.
        EXPECT_EQ(read.m_bFollowRotation, c.m_bFlags ? false : !c.m_bLegacyFlag) << where;
        EXPECT_EQ(read.m_v3BoneOffsetPosition, c.m_bOffsetPosition ? qCVec3(1.0f, 2.0f, 3.0f) : qCVec3::Zero) << where;
        EXPECT_EQ(read.m_qBoneOffsetRotation.m_fW, c.m_bOffsetRotation ? 0.70710677f : 1.0f) << where;
        EXPECT_EQ(read.m_v3WorldOffsetPosition.m_fZ, c.m_bFlags ? 4.0f : 0.0f) << where;
        EXPECT_EQ(read.m_qWorldOffsetRotation.m_fW, 1.0f) << where;
    }
}
} // namespace

namespace
{
// Calls that ask for the state already in force must change nothing, and membership of the step
// has to match the attached state after each call.
TEST_F(TransformObjects, BoneAttachScriptMethodsOnlyActOnAChangeOfState)
{
    SetGoBoneFinder(&FindTestBone);
    auto* attach = new qCBoneAttachGo;
    attach->m_oBoneAttach.m_pTarget.SetPath("level:hero"_qs);
    attach->m_oBoneAttach.m_sBoneName = "hand"_qs;
    attach->m_oBoneAttach.m_pAttached.SetPath("level:crate"_qs);
    attach->m_bAttachedOnStart = false;
    Add(attach, "attach");
    m_oScene.StartGame();
    EXPECT_FALSE(attach->Sc_IsAttached()) << "not attached on start";
    EXPECT_FALSE(InStep(qCBoneAttachGo::kStepPriority, qCBoneAttachGo::kTypeId));

    struct SCall
    {
        const char* m_pName;
        void (*m_pCall)(qCBoneAttachGo&);
        // The attached state expected once the call has returned.
        bool m_bAfter;
    };
    // All calls run on one object in this order, so each starts from the state the previous one
    // left: detached at first, attached after "toggle", detached after "toggle back".
    const SCall calls[] = {
        {"set false while detached", [](qCBoneAttachGo& a) { a.Sc_SetAttached(false); }, false},
        {"detach while detached", [](qCBoneAttachGo& a) { a.Sc_Detach(); }, false},
        {"toggle", [](qCBoneAttachGo& a) { a.Sc_ToggleAttachement(); }, true},
        {"set true while attached", [](qCBoneAttachGo& a) { a.Sc_SetAttached(true); }, true},
        {"attach while attached", [](qCBoneAttachGo& a) { a.Sc_Attach(); }, true},
        {"toggle back", [](qCBoneAttachGo& a) { a.Sc_ToggleAttachement(); }, false},
        {"attach", [](qCBoneAttachGo& a) { a.Sc_Attach(); }, true},
        {"set false", [](qCBoneAttachGo& a) { a.Sc_SetAttached(false); }, false},
    };
    for (const SCall& c : calls)
    {
        c.m_pCall(*attach);
        EXPECT_EQ(attach->Sc_IsAttached(), c.m_bAfter) << c.m_pName;
        EXPECT_EQ(InStep(qCBoneAttachGo::kStepPriority, qCBoneAttachGo::kTypeId), c.m_bAfter) << c.m_pName;
    }
    // Attached once more, so that stopping the game has something to undo.
    attach->Sc_Attach();
    m_oScene.StopGame();
    EXPECT_FALSE(attach->Sc_IsAttached()) << "game stop detaches";
    EXPECT_FALSE(InStep(qCBoneAttachGo::kStepPriority, qCBoneAttachGo::kTypeId));
}

// Without the switch, the crate stays active while the hero is inactive; with it, the crate
// follows the hero off and on again at the next frame.
TEST_F(TransformObjects, BoneAttachSyncsVisibilityOnlyWhenAsked)
{
    SetGoBoneFinder(&FindTestBone);
    gSkeleton.m_mBone = qCMatrix4::Identity;
    gSkeleton.m_mWorld = qCMatrix4::Identity;
    auto* attach = new qCBoneAttachGo;
    attach->m_oBoneAttach.m_pTarget.SetPath("level:hero"_qs);
    attach->m_oBoneAttach.m_sBoneName = "hand"_qs;
    attach->m_oBoneAttach.m_pAttached.SetPath("level:crate"_qs);
    Add(attach, "attach");
    m_oScene.StartGame();
    ASSERT_TRUE(attach->Sc_IsAttached());
    for (bool sync : {false, true})
    {
        attach->m_bSyncVisibility = sync;
        // Resets the crate, so the second round does not depend on what the first one left.
        m_pCrate->SetActive(true);
        m_pHero->SetActive(false);
        Frame();
        EXPECT_EQ(m_pCrate->IsActive(), !sync) << sync;
        m_pHero->SetActive(true);
        Frame();
        EXPECT_TRUE(m_pCrate->IsActive()) << sync;
    }
    m_oScene.StopGame();
}

TEST_F(TransformObjects, BoneAttachStreamsAndOlderVersionsLackSyncVisibility)
{
    qCBoneAttachGo source;
    source.m_oBoneAttach.m_sBoneName = "hand"_qs;
    source.m_bAttachedOnStart = false;
    source.m_bSyncVisibility = true;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    for (u16 minor : {u16(0), u16(1)})
    {
        CRecords in = records;
        if (minor == 0)
        {
            // A 1.0 object ends before the sync flag.
            ASSERT_EQ(in.back().m_cKind, 'B');
            // Drops the last record, the sync flag; the source has it set, so a false read back at
            // minor 0 has to be the default.
            in.pop_back();
        }
        CRecordingLoader loader(in);
        loader.m_FileVersions[qCBoneAttachGo::kTypeId] = {1, minor};
        qCBoneAttachGo back;
        ASSERT_TRUE(loader.SerializeRoot(&back, "Root")) << minor;
        EXPECT_STREQ(back.m_oBoneAttach.m_sBoneName.CStr(), "hand");
        EXPECT_FALSE(back.m_bAttachedOnStart);
        EXPECT_EQ(back.m_bSyncVisibility, minor >= 1);
    }
    const qIMetaClass* meta = qCBoneAttachGo::GetStaticMetaClass();
    for (const char* name : {"Sc_IsAttached", "Sc_ToggleAttachement", "Sc_SetAttached", "Sc_Attach", "Sc_Detach"})
        EXPECT_NE(FindMetaMethodByName(meta, qCTStringRef<qChar>(name)), nullptr) << name;
    for (const char* name : {"m_oBoneAttach", "m_bAttachedOnStart", "m_bSyncVisibility"})
        EXPECT_NE(FindMetaFieldByName(meta, qCTStringRef<qChar>(name)), nullptr) << name;
    // Registered in field order; the visibility switch carries its help text.
    std::string order;
    // Joins the names with spaces, so one comparison checks which attributes exist as well as
    // their order.
    for (const qIMetaAttribute* attribute : meta->GetAttributes())
        order += std::string(order.empty() ? "" : " ") + attribute->GetName().CStr();
    EXPECT_EQ(order, "m_oBoneAttach m_bAttachedOnStart m_bSyncVisibility");
    const qIMetaField* sync = FindMetaFieldByName(meta, "m_bSyncVisibility"_qs);
    ASSERT_NE(sync, nullptr);
    EXPECT_STREQ(sync->GetDescription().CStr(), "Apply bone owner GO visibility to attached GO");
}
} // namespace

// Compares the lookups with the same transforms worked out by hand. The turns go about x, y and z,
// so a swapped order would move the test point elsewhere.
TEST_F(TransformObjects, BoneLookupsApplyOffsetThenBoneThenTargetAndGiveNothingOutOfThePose)
{
    SetGoBoneFinder(&FindTestBone);
    qCQuaternion boneTurn, heroTurn, offsetTurn;
    boneTurn.SetFromAxisAngle(1.5707964f, qCVec3(1.0f, 0.0f, 0.0f));
    heroTurn.SetFromAxisAngle(1.5707964f, qCVec3(0.0f, 0.0f, 1.0f));
    offsetTurn.SetFromAxisAngle(1.5707964f, qCVec3(0.0f, 1.0f, 0.0f));
    const qCVec3 bonePosition(0.0f, 1.0f, 0.0f), offsetPosition(0.0f, 0.0f, 2.0f), heroPosition(3.0f, 0.0f, 0.0f);
    gSkeleton.m_mBone = qCMatrix4::Identity;
    gSkeleton.m_mBone.SetRotationFromQuaternion(boneTurn);
    gSkeleton.m_mBone.SetTranslation(bonePosition);
    gSkeleton.m_mWorld = qCMatrix4::Identity;
    // The skeleton's node is at x = 10 and the hero at x = 3 on purpose: the point lookups must
    // use the first, the matrix lookups the second.
    gSkeleton.m_mWorld.SetTranslation(qCVec3(10.0f, 0.0f, 0.0f));
    m_pHero->SetPosition(heroPosition);
    m_pHero->SetRotation(heroTurn);

    qCGoBoneFollow record;
    record.m_pTarget.Reinit(m_pCrate);
    record.m_pTarget.SetPath("level:hero"_qs);
    record.Resolve();
    EXPECT_FALSE(record.IsValid()) << "an empty bone name never resolves";
    EXPECT_EQ(record.m_iBoneIndex, -1);
    EXPECT_EQ(record.m_pSkeleton, nullptr);
    record.m_sBoneName = "foot"_qs;
    record.Resolve();
    EXPECT_FALSE(record.IsValid()) << "no skeleton has the bone";
    record.m_sBoneName = "hand"_qs;
    record.Resolve();
    ASSERT_TRUE(record.IsValid());

    // Points: the node's world matrix over the bone's position, the point added unturned.
    ExpectNear(record.GetBoneWorldPosition(), qCVec3(10.0f, 1.0f, 0.0f), "bone position");
    qCGoBoneAttach attach;
    attach.SetOwner(m_pCrate);
    attach.m_pTarget.SetPath("level:hero"_qs);
    attach.m_sBoneName = "hand"_qs;
    attach.Resolve();
    // Plain addition, 10 from the node, 1 from the bone and 2 from the offset, even though the
    // bone itself is turned.
    ExpectNear(attach.GetBonePoint(offsetPosition), qCVec3(10.0f, 1.0f, 2.0f), "bone point");

    // Matrices: the offset first, then the bone, then the hero's world rotation and position.
    const qCVec3 p(1.0f, 2.0f, 3.0f);
    qCMatrix4 m;
    ASSERT_TRUE(record.GetBoneMatrix(m));
    ExpectNear(m.TransformPoint(p), heroTurn.Rotate(boneTurn.Rotate(p) + bonePosition) + heroPosition, "bone matrix");
    ASSERT_TRUE(record.GetAttachMatrix(m, offsetPosition, offsetTurn));
    ExpectNear(m.TransformPoint(p),
               heroTurn.Rotate(boneTurn.Rotate(offsetTurn.Rotate(p) + offsetPosition) + bonePosition) + heroPosition,
               "attach matrix");
    // m still holds the attach matrix from the call above, so this requires both classes to build
    // the same transform.
    ExpectNear(attach.GetBoneTransform(offsetPosition, offsetTurn).TransformPoint(p), m.TransformPoint(p),
               "bone transform");

    // A bone index at the pose's count: the points are zero, the matrices untouched.
    record.m_iBoneIndex = 1;
    attach.m_iBoneIndex = 1;
    EXPECT_EQ(record.GetBoneWorldPosition(), qCVec3::Zero);
    EXPECT_EQ(attach.GetBonePoint(offsetPosition), qCVec3::Zero);
    // A recognisable matrix, so the failed lookups can be seen to leave their output alone.
    qCMatrix4 kept = qCMatrix4::Identity;
    kept.SetTranslation(qCVec3(7.0f, 7.0f, 7.0f));
    m = kept;
    EXPECT_FALSE(record.GetBoneMatrix(m));
    EXPECT_FALSE(record.GetAttachMatrix(m, offsetPosition, offsetTurn));
    EXPECT_EQ(m.GetTranslation(), kept.GetTranslation());
    attach.Clear();
    record.Stop();
}
