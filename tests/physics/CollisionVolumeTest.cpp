/*
 * Runs collision volumes, and the detector, extraction and follow linker components that work on
 * them, in a Bullet world with a static floor. Spawn builds an entity with a single volume; tests
 * that need more build the entity themselves from several settings, which find their partners by
 * the names given to them before Build. Where a detector is stepped, Bullet's contacts are
 * refreshed first, then the host's Step phase lets the detector read them, and Flush completes
 * what was asked for before the target's state is checked. The settings tests save text at older
 * class versions and read it back under the current one.
 */
#include "physics/CollisionVolume.h"
#include "physics/CollisionVolumeDetector.h"
#include "physics/PhysicVolume.h"

#include "PhysicGameObjectsTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "entity/Entity.h"
#include "entity/EntityTestSupport.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "render/DebugDrawFlags.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// An entity in a scene with a Bullet world, whose floor (top y = 0) is a static box.
class CollisionVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qSPhysicPlacement place;
        // The box is centred at y = -0.5 with a half height of 0.5, which puts its top at 0.
        // Heights in the tests can thus be read as distances from the floor.
        place.m_mTransform.m_af[3][1] = -0.5f;
        m_pFloor = m_oScene.World().CreateStaticBox(kPhysicFilterAll, {10, 0.5f, 10}, place);
        m_pFloor->SetActive(true);
        m_oSettings.m_oFilter = kPhysicFilterAll;
        // The radius 3 in the shape is overruled by the radius value 0.5 below. If the shape's
        // radius were used, a volume spawned at y = 3 would touch the floor.
        m_oSettings.m_oShape = qCExtentUnion::MakeSphere(3.0f);
        m_oSettings.m_oRadius.m_oDefault.SetFloat(0.5f);
        m_oSettings.m_bDetection = true;
    }
    void TearDown() override
    {
        // The entity is destroyed while the floor still exists, because its volume may hold
        // contacts that point at the floor.
        m_pEntity.reset();
        m_oScene.World().DestroyStaticBox(m_pFloor);
    }

    // The volume belongs to m_pEntity and is gone after the next Spawn or a reset. The entity
    // refers to m_oSettings itself, so a test can change the settings later and have a rebuild
    // pick the change up.
    qCEntityCpntCollisionVolume* Spawn(const qCVec3& at)
    {
        m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oSettings);
        m_pEntity->Build(settings);
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->EnterScene();
        auto* volume = static_cast<qCEntityCpntCollisionVolume*>(
            m_pEntity->FindCpnt(qCEntityCpntCollisionVolume::GetStaticMetaClass()));
        if (volume && !volume->IsActive())
            volume->Activate();
        return volume;
    }
    // Recomputes Bullet's contacts for the current placements without moving anything, unlike a
    // world step. A volume does not show the result until its own contacts are gathered.
    void Refresh() { m_oScene.World().GetDynamicsWorld()->performDiscreteCollisionDetection(); }

    CPhysicsScene m_oScene;
    CTestEntityHost m_oHost;
    qIStaticBox* m_pFloor = nullptr;
    qCEntityCpntCollisionVolumeSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};

// At y = 0.3 the sphere of radius 0.5 reaches 0.2 below the floor's top, which is enough to touch.
// At y = 3 its lowest point is 2.5 and it touches nothing.
TEST_F(CollisionVolumeTest, ADetectionVolumeFollowsItsEntityAndGathersItsContacts)
{
    qCEntityCpntCollisionVolume* volume = Spawn({0, 0.3f, 0});
    ASSERT_NE(volume, nullptr);
    qIRigidObject* ghost = volume->GetPhysicObject();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->GetKind(), qSPhysicObjectKind::GhostSphere);
    EXPECT_TRUE(ghost->IsActive());
    // The volume has more than one base, so its address can differ with the type it is seen
    // through. The object stores the component base, and the comparison has to convert to the same
    // one.
    EXPECT_EQ(ghost->GetUserData0(), static_cast<qIEntityCpnt*>(volume)) << "hits lead back to the component";
    EXPECT_NEAR(volume->GetBounds().m_v3Max.m_fX, 0.5f, 1e-5f) << "the radius value wins over the shape's";

    Refresh();
    // The contacts are still those of the last gathering until this call, even though Bullet has
    // just found new ones.
    volume->RefreshContacts();
    ASSERT_GE(volume->GetContacts().GetCount(), 1u);
    EXPECT_EQ(volume->GetContactCount(), volume->GetContacts().GetCount());
    EXPECT_EQ(volume->GetContacts()[0].m_pOther, m_pFloor);

    // What the collision attacks see: one group for the floor.
    qIEntityCollisionContacts* contacts = volume;
    EXPECT_TRUE(contacts->IsVolumeActive());
    std::vector<qSCollisionContactGroup> groups;
    contacts->GetContactGroups(groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].m_pOther, m_pFloor);
    // The sphere's lowest point is at 0.3 - 0.5 = -0.2, and the contact position is expected there
    // and not on the floor's surface at 0.
    EXPECT_NEAR(groups[0].GetMeanPosition().m_fY, -0.2f, 0.05f);

    qCTVector<qSGhostContact> picked;
    // The floor belongs to all 64 groups, so a mask with bit 63 alone already picks each of its
    // contacts.
    volume->GetContactsInGroups(u64(1) << 63, picked);
    EXPECT_EQ(picked.GetCount(), volume->GetContacts().GetCount());

    // Moving the entity moves the volume; off the floor nothing touches it.
    m_pEntity->SetPosition({0, 3, 0}, "");
    qCMatrix4 placed;
    // The ghost follows at once, with no world step between the entity's move and this reading.
    ghost->GetTransform(placed);
    EXPECT_FLOAT_EQ(placed.m_af[3][1], 3.0f);
    Refresh();
    volume->GatherContacts();
    EXPECT_EQ(volume->GetContacts().GetCount(), 0u);

    // The entity's enabled state switches the object; deactivation removes it from the world.
    m_pEntity->SetNodeEnabled(false);
    // Disabling keeps the object and switches it off, so the ghost pointer stays good and works
    // again once the entity is enabled. Deactivate destroys it, and the pointer must not be used
    // from then on.
    EXPECT_FALSE(ghost->IsActive());
    EXPECT_FALSE(contacts->IsVolumeActive());
    m_pEntity->SetNodeEnabled(true);
    EXPECT_TRUE(ghost->IsActive());
    // The count is taken with the volume's object in the world, so after deactivation it must be
    // exactly one lower.
    const u32 withVolume = m_oScene.World().GetObjectCount();
    volume->Deactivate();
    EXPECT_EQ(volume->GetPhysicObject(), nullptr);
    EXPECT_EQ(m_oScene.World().GetObjectCount(), withVolume - 1);
}

namespace
{
// Records the axis frames it is asked for besides the shapes.
class CAxesRecorder : public CImRecorder
{
public:
    // The call is not passed on to CImRecorder, so axes are missing from GetCount and the test has
    // to add both numbers to learn whether anything was drawn.
    void DrawAxes(const qCMatrix4& m, f32 length, f32 headSize, const qSImDrawParams&) override
    {
        m_vAxes.push_back({m.GetTranslation(), length, headSize});
    }
    struct SAxes
    {
        qCVec3 m_v3At;
        f32 m_fLength, m_fHead;
    };
    std::vector<SAxes> m_vAxes;
};
} // namespace

// The volume draws when active under the "Physic" switch, or without it when its settings' debug
// flag, the editor's flag or a selection flag asks; a selection adds the locator's axes.
TEST_F(CollisionVolumeTest, DebugDrawingFollowsTheSwitchTheFlagsAndTheSelection)
{
    qCDebugDrawFlagsMgr flags;
    qCEntityCpntCollisionVolume* volume = Spawn({0, 0.3f, 0});
    ASSERT_NE(volume, nullptr);
    struct SCase
    {
        bool m_bActive, m_bPhysic, m_bDebug, m_bEditor, m_bSelected, m_bDrawn;
    };
    // The first five columns are the inputs and the last one says whether something is drawn. The
    // third row shows that the switch alone does not draw an inactive volume; the last three each
    // use one flag in place of the switch.
    const SCase cases[] = {
        {true, false, false, false, false, false}, {true, true, false, false, false, true},
        {false, true, false, false, false, false}, {true, false, true, false, false, true},
        {true, false, false, true, false, true},   {true, false, false, false, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_bActive << c.m_bPhysic << c.m_bDebug << c.m_bEditor << c.m_bSelected);
        // One volume serves all cases, so its state is switched when it differs from the one the
        // case needs.
        if (c.m_bActive != volume->IsActive())
            c.m_bActive ? volume->Activate() : volume->Deactivate();
        ASSERT_EQ(volume->IsActive(), c.m_bActive);
        CDebugDrawFlagScope physic(qIPhysicSceneContext::kTypeId, c.m_bPhysic);
        m_oSettings.m_bDebugDraw = c.m_bDebug;
        m_oSettings.m_bEditorDebugDraw = c.m_bEditor;
        qSEntityDebugDrawParams view;
        // View flag 1 stands for the selection here. It alone brings the axes, while the other
        // flags draw the shape without them.
        view.m_abViewFlags[1] = c.m_bSelected;
        CAxesRecorder recorder;
        volume->DebugDraw(&recorder, &view);
        EXPECT_EQ(recorder.GetCount() + recorder.m_vAxes.size() > 0, c.m_bDrawn);
        ASSERT_EQ(recorder.m_vAxes.size(), c.m_bSelected ? 1u : 0u);
        if (c.m_bSelected)
        {
            EXPECT_NEAR((recorder.m_vAxes[0].m_v3At - qCVec3(0, 0.3f, 0)).GetNorm(), 0.0f, 1e-5f);
            EXPECT_EQ(recorder.m_vAxes[0].m_fLength, 1.0f);
            EXPECT_EQ(recorder.m_vAxes[0].m_fHead, 0.3f);
        }
    }
    m_oSettings.m_bDebugDraw = m_oSettings.m_bEditorDebugDraw = false;
}

// With detection off the same component builds a static box in place of a ghost. It stops rays,
// carries friction and user flags, and leaves its contact list empty.
TEST_F(CollisionVolumeTest, SolidVolumesCollideAndGatherNothing)
{
    m_oSettings.m_bDetection = false;
    m_oSettings.m_oShape = qCExtentUnion(qCVec3(1, 1, 1));
    m_oSettings.m_fFriction = 0.25f;
    m_oSettings.m_oUserFlags.Set(5, true);
    qCEntityCpntCollisionVolume* volume = Spawn({0, 5, 0});
    qIRigidObject* box = volume->GetPhysicObject();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetKind(), qSPhysicObjectKind::StaticBox);
    EXPECT_FLOAT_EQ(box->GetFriction(), 0.25f);
    EXPECT_TRUE(box->GetUserFlags().IsSet(5));
    qIPhysicObject* hit = nullptr;
    qCVec3 point;
    // The box has half size 1 at y = 5, so its top is at 6. The ray starts at 10 and meets it
    // there, well before the floor.
    ASSERT_TRUE(m_oScene.World().RayCastClosest(kPhysicFilterAll, {0, 10, 0}, {0, -10, 0}, &point, nullptr, &hit));
    EXPECT_EQ(hit, box);
    EXPECT_NEAR(point.m_fY, 6.0f, 1e-3f);

    volume->GatherContacts();
    EXPECT_EQ(volume->GetContacts().GetCount(), 0u);
    // The volume started with all 64 group bits. Taking out bit 3, which is the value 8, leaves
    // the others set, and the preset falls back to -1 because the filter no longer matches a
    // preset's.
    volume->SetBelongsToGroup(3, false);
    EXPECT_EQ(box->GetFilter().m_uGroup, ~u64(0) & ~u64(8));
    EXPECT_EQ(box->GetFilter().m_iPresetId, -1);
    volume->SetCollidesWithGroup(3, false);
    // The ray has group and mask 8, so it depends on bit 3 in both directions. It ends at y = 4,
    // the underside of the box, so the floor cannot be hit in its place.
    EXPECT_FALSE(m_oScene.World().RayCastClosest(qCPhysicFilter(-1, 8, 8), {0, 10, 0}, {0, 4, 0}, nullptr, nullptr, nullptr))
        << "bit 3 left both group and mask";
}

// A crate dropped into a detection volume over the floor, its contacts gathered every frame as a
// detector does: the volume neither holds nor throws the crate, and sees it every frame it lies there.
TEST_F(CollisionVolumeTest, ADetectionVolumeNeitherHoldsNorThrowsWhatFallsIntoIt)
{
    // Centred on the floor's top with a half height of 0.25, the volume spans y from -0.25 to
    // 0.25. A crate of half size 0.3 resting on the floor fills y from 0 to 0.6 and so stays
    // inside it.
    m_oSettings.m_oShape = qCExtentUnion(qCVec3(0.8f, 0.25f, 0.8f));
    qCEntityCpntCollisionVolume* volume = Spawn({0, 0, 0});
    ASSERT_NE(volume, nullptr);
    m_oScene.World().SetGravity(qCVec3(0, -9.81f, 0));
    qIDynamicBody* crate = m_oScene.World().CreateDynamicPrimitive(kPhysicFilterAll, 1.0f, qCExtentUnion(qCVec3(0.3f, 0.3f, 0.3f)));
    ASSERT_NE(crate, nullptr);
    qCMatrix4 start;
    start.SetTranslation(qCVec3(0, 3, 0));
    crate->SetTransform(start);
    crate->SetActive(true);

    const f32 dt = 1.0f / 60.0f;
    f32 highestAfterTouching = -1.0f;
    u32 framesSeen = 0, framesMissedAfterTouching = 0;
    // 240 frames of three steps make 720 steps, or 12 seconds. The crate's underside falls from
    // 2.7 to 0.25 in about 0.7 seconds, some 14 frames, so most frames remain for the contact to
    // be seen in.
    for (u32 frame = 0; frame < 240; ++frame)
    {
        // A slow frame: the world takes three simulation steps between two gatherings.
        for (u32 step = 0; step < 3; ++step)
            m_oScene.World().Step(&dt);
        volume->GatherContacts();
        bool seen = false;
        for (const qSGhostContact& contact : volume->GetContacts())
            seen = seen || contact.m_pOther == crate;
        const f32 y = crate->GetPosition().m_fY;
        if (seen)
            ++framesSeen;
        // Frames before the first contact are left out, because the crate is still falling and is
        // rightly not seen. After it, one frame without the crate counts as a miss.
        if (framesSeen > 0)
        {
            highestAfterTouching = std::max(highestAfterTouching, y);
            if (!seen)
                ++framesMissedAfterTouching;
        }
    }
    EXPECT_GT(framesSeen, 100u);
    EXPECT_EQ(framesMissedAfterTouching, 0u) << "the crate left the volume after it came in";
    // The crate's centre is at 0.25 + 0.3 = 0.55 when it first meets the volume. The limit of 1.05
    // leaves room for the height at the first gathering and a small bounce, but not for a throw.
    EXPECT_LT(highestAfterTouching, 0.3f + 0.25f + 0.3f + 0.2f) << "thrown up";
    EXPECT_NEAR(crate->GetPosition().m_fY, 0.3f, 0.05f) << "the crate rests on the floor, inside the volume";
    // The world that made the crate has to destroy it, since it is not part of any entity. The
    // volume's last contacts still name it and must not be read after this.
    m_oScene.World().DestroyDynamicPrimitive(crate);
}

// The plate of the entity physics sample: a solid plate with a detection volume over its top whose
// detector switches a target on; a crate entity's physic volume drops onto it from 3 m. The target
// is switched on once and stays on while the crate lies there.
TEST_F(CollisionVolumeTest, ACrateLandingOnAPlateSwitchesItsDetectorsTargetOnOnce)
{
    // Each value is a group bit. The sensor's mask holds the crate's bit alone, so the plate it
    // overlaps never counts as a touch and cannot switch the target on.
    constexpr u64 kPlate = 2, kCrate = 4, kSensor = 8;
    qCEntityCpntCollisionVolumeSettings solid, sensor, target;
    solid.m_oShape = qCExtentUnion(qCVec3(1.0f, 0.1f, 1.0f));
    solid.m_oFilter = qCPhysicFilter(-1, kPlate, ~u64(0));
    sensor.m_oName.SetNameString("Sensor"_qs);
    sensor.m_bDetection = true;
    sensor.m_oShape = qCExtentUnion(qCVec3(0.8f, 0.25f, 0.8f));
    sensor.m_oFilter = qCPhysicFilter(-1, kSensor, kCrate);
    target.m_oName.SetNameString("Target"_qs);
    target.m_oFilter = qCPhysicFilter(-1, u64(1) << 20, 0);
    qCEntityCpntCollisionVolumeDetectorSettings detector;
    detector.m_oCollisionVolume.m_oMainId.SetNameString("Sensor"_qs);
    detector.m_oTarget.m_oMainId.SetNameString("Target"_qs);
    // The target is left out of this list. It has to start switched off, or its switching on could
    // not be counted.
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&solid, &sensor, &detector})
        s->m_bInitiallyActive = true;
    m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
    m_pEntity->SetSceneHost(&m_oHost);
    qCTVector<qIEntityCpntSettings*> plateSettings;
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&solid, &sensor, &target, &detector})
        plateSettings.Append(s);
    m_pEntity->Build(plateSettings);
    // The plate's top is at 1 + 0.1 = 1.1 and the sensor reaches up to 1 + 0.25 = 1.25. The crate
    // therefore touches the sensor shortly before it lands and still lies in it at rest.
    m_pEntity->SetPositionRaw({0, 1.0f, 0}, "");
    m_pEntity->EnterScene();

    qCEntityCpntPhysicVolumeSettings body;
    body.m_bInitiallyActive = true;
    body.m_oShape = qCExtentUnion(qCVec3(0.3f, 0.3f, 0.3f));
    body.m_oFilter = qCPhysicFilter(-1, kCrate, ~u64(0));
    // Declared after its settings, so the entity is destroyed before them when the test ends.
    qCEntity crate(&m_oScene.m_oScene);
    crate.SetSceneHost(&m_oHost);
    qCTVector<qIEntityCpntSettings*> crateSettings;
    crateSettings.Append(&body);
    crate.Build(crateSettings);
    crate.SetPositionRaw({0, 4.0f, 0}, "");
    crate.EnterScene();
    m_oHost.Flush();
    for (qIEntityCpnt* c : {m_pEntity->FindCpntBySettings(&solid), m_pEntity->FindCpntBySettings(&sensor),
                            m_pEntity->FindCpntBySettings(&detector), crate.FindCpntBySettings(&body)})
        if (!c->IsActive())
            c->Activate();
    m_oHost.Flush();
    qIEntityCpnt* switched = m_pEntity->FindCpntBySettings(&target);
    ASSERT_FALSE(switched->IsActive());

    const f32 dt = 1.0f / 60.0f;
    u32 switchedOn = 0;
    bool was = false;
    for (u32 frame = 0; frame < 300; ++frame)
    {
        // The order matters: the step makes the contacts, the Step phase lets the detector read
        // them, and Flush carries out its request. The target's state is read at the end of the
        // frame.
        m_oScene.World().Step(&dt);
        m_oHost.RunPhase(EntityPhase_Step, dt);
        m_oHost.Flush();
        m_oHost.RunPhase(EntityPhase_Last, dt);
        const bool is = switched->IsActive();
        // Counts changes from off to on, not frames in which the target is on. The run off, on, on
        // gives 1, while a flicker of off, on, off, on would give 2.
        switchedOn += is && !was ? 1 : 0;
        was = is;
    }
    EXPECT_EQ(switchedOn, 1u);
    EXPECT_TRUE(switched->IsActive()) << "the crate lies on the plate";
    EXPECT_NEAR(crate.GetPosition().m_fY, 1.1f + 0.3f, 0.05f) << "on the plate's top";
    crate.FindCpntBySettings(&body)->Deactivate();
}

// A volume turned by its locator's offset on an entity scaled unevenly is sheared; a uniform scale
// keeps it square.
TEST_F(CollisionVolumeTest, AnUnevenScaleUnderATurnedOffsetBreaksThePlacementsOrthogonality)
{
    // The offset turns the volume by 45 degrees about y, so each of its horizontal axes points
    // half along the entity's x and half along its z. Stretching x to twice its length closes the
    // angle between them from 90 to about 53 degrees.
    m_oSettings.m_oLocator.m_oOffset.m_aoValues[qCEntity3dTransformPicker::RotationY].m_oDefault =
        qCEntityValueUnion(0.7853982f);
    qCEntityCpntCollisionVolume* volume = Spawn({0, 3, 0});
    ASSERT_NE(volume, nullptr);
    struct
    {
        qCVec3 scale;
        bool orthogonal;
    } const cases[] = {{{1, 1, 1}, true}, {{2, 2, 2}, true}, {{2, 1, 1}, false}};
    for (const auto& c : cases)
    {
        // The scale changes on the living entity without a new Spawn, so the answer has to come
        // from the current placement and not from one stored at build time.
        m_pEntity->SetScale(c.scale);
        EXPECT_EQ(volume->IsPlacementOrthogonal(), c.orthogonal) << c.scale.m_fX << " " << c.scale.m_fY;
    }
}

// Settings changed while the volume is active: the object still leaves the world by its own kind
// (a ghost destroyed as a static primitive was freed the wrong way), and a rebuild follows them.
TEST_F(CollisionVolumeTest, ChangedSettingsRebuildAndDestroyByTheObjectsOwnKind)
{
    qCEntityCpntCollisionVolume* volume = Spawn({0, 3, 0});
    ASSERT_EQ(volume->GetPhysicObject()->GetKind(), qSPhysicObjectKind::GhostSphere);
    // An equal count after the rebuild means that one object left and one came. A ghost left
    // behind would make it one higher.
    const u32 before = m_oScene.World().GetObjectCount();
    m_oSettings.m_bDetection = false;
    volume->_Rebuild();
    ASSERT_NE(volume->GetPhysicObject(), nullptr);
    EXPECT_EQ(volume->GetPhysicObject()->GetKind(), qSPhysicObjectKind::StaticSphere);
    EXPECT_TRUE(volume->GetPhysicObject()->IsActive());
    EXPECT_EQ(m_oScene.World().GetObjectCount(), before);
    // The setting now says detection, but the object in the world is still the static sphere from
    // the rebuild. Deactivation must go by the object's kind, as the setting would name the wrong
    // one.
    m_oSettings.m_bDetection = true;
    volume->Deactivate();
    EXPECT_EQ(m_oScene.World().GetObjectCount(), before - 1);
}

TEST_F(CollisionVolumeTest, DegenerateSizesAreKeptAboveZero)
{
    m_oSettings.m_oRadius.m_oDefault.SetFloat(0.0f);
    qCEntityCpntCollisionVolume* volume = Spawn({0, 5, 0});
    ASSERT_NE(volume->GetPhysicObject(), nullptr);
    EXPECT_GT(volume->GetBounds().m_v3Max.m_fX, 0.0f) << "a radius of 0 is built as 1e-7";

    // The entity's scale of 0 reaches the Bullet shape as kZeroScale, so the shape does not
    // collapse to nothing. This is a separate limit from the smallest radius, which is applied
    // when the object is built.
    m_pEntity->SetScale({0, 0, 0});
    const auto* shape = volume->GetPhysicObject()->GetCollisionObject()->getCollisionShape();
    EXPECT_FLOAT_EQ(shape->getLocalScaling().x(), qCEntityCpntCollisionVolume::kZeroScale);
}

// A detector over the detection volume "Vol" asks the solid volume "Solid" (active from the start)
// every step to be on while anything touches and off while nothing does, and hands each listener
// every group of contacts.
TEST_F(CollisionVolumeTest, TheDetectorSwitchesItsTargetEveryStepAndReportsGroups)
{
    m_oSettings.m_oName.SetNameString("Vol"_qs);
    qCEntityCpntCollisionVolumeSettings solid;
    solid.m_oName.SetNameString("Solid"_qs);
    solid.m_oFilter = qCPhysicFilter(-1, u64(1) << 20, 0); // its mask meets nothing
    solid.m_bInitiallyActive = true;
    qCEntityCpntCollisionVolumeDetectorSettings detectorSettings;
    detectorSettings.m_oCollisionVolume.m_oMainId.SetNameString("Vol"_qs);
    detectorSettings.m_oTarget.m_oMainId.SetNameString("Solid"_qs);
    detectorSettings.m_bInitiallyActive = true;
    m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
    m_pEntity->SetSceneHost(&m_oHost);
    qCTVector<qIEntityCpntSettings*> settings;
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oSettings, &solid, &detectorSettings})
        settings.Append(s);
    m_pEntity->Build(settings);
    m_pEntity->SetPositionRaw({0, 3, 0}, "");
    m_pEntity->EnterScene();
    // Two components have the same class here, so a search by class could not tell them apart.
    // Each is looked up by the settings it was built from.
    auto* volume = static_cast<qCEntityCpntCollisionVolume*>(m_pEntity->FindCpntBySettings(&m_oSettings));
    auto* target = static_cast<qCEntityCpntCollisionVolume*>(m_pEntity->FindCpntBySettings(&solid));
    auto* detector = static_cast<qCEntityCpntCollisionVolumeDetector*>(m_pEntity->FindCpntBySettings(&detectorSettings));
    // The volume and the target are activated before the detector, which depends on both.
    for (qIEntityCpnt* c : {static_cast<qIEntityCpnt*>(volume), static_cast<qIEntityCpnt*>(target),
                            static_cast<qIEntityCpnt*>(detector)})
        if (!c->IsActive())
            c->Activate();
    ASSERT_TRUE(detector->IsActive());
    ASSERT_EQ(detector->GetVolume(), volume);
    ASSERT_EQ(detector->GetTarget(), target);

    struct SGroups
    {
        std::vector<const void*> owners;
        std::vector<u32> sizes;
        // Owner and size are copied during the call. The group itself is passed by reference and
        // is not kept.
        void On(const qSCollisionVolumeContactGroup& g)
        {
            owners.push_back(g.m_apOtherUser[0]);
            sizes.push_back(g.m_vContacts.GetCount());
        }
    } heard;
    // The listener holds the address of the local recorder, so the detector must not be stepped
    // after the test body ends.
    detector->AddGroupListener(qCEntityCpntCollisionVolumeDetector::GroupListener::FromMember<&SGroups::On>(&heard));
    // One simulated frame: Bullet refreshes its contacts, the detector reads them in the Step
    // phase, and Flush carries out what it asked of the target. A check made before Flush could
    // still see the old state.
    auto step = [&] {
        Refresh();
        m_oHost.RunPhase(EntityPhase_Step, 1.0f / 60.0f);
        m_oHost.Flush();
    };
    step();
    // The target was active from the start, so this shows that the detector asks for off as well
    // and does not wait for a first touch.
    EXPECT_FALSE(target->IsActive()) << "touching nothing from the first step";
    EXPECT_TRUE(heard.sizes.empty());

    m_pEntity->SetPosition({0, 0.3f, 0}, "");
    step();
    EXPECT_TRUE(target->IsActive()) << "the volume touches the floor";
    ASSERT_EQ(heard.sizes.size(), 1u) << "one listener, one group";
    // The fixture gives the floor no user data, so a listener must expect a null owner and test
    // for it before use.
    EXPECT_EQ(heard.owners[0], nullptr) << "the floor has no owner";
    EXPECT_GE(heard.sizes[0], 1u);
    // The target is switched off from outside while the volume still touches. A detector that
    // acted on changes of contact alone would leave it off, because the contact itself has not
    // changed.
    target->Deactivate();
    step();
    EXPECT_TRUE(target->IsActive()) << "asked again while the volume touches";

    m_pEntity->SetPosition({0, 3, 0}, "");
    step();
    EXPECT_FALSE(target->IsActive()) << "touching nothing deactivates the target in the same step";
    // The two touching steps reported one group each and the steps without contact none, which
    // makes 1 + 1 = 2 in all.
    EXPECT_EQ(heard.sizes.size(), 2u);
}

// Two detectors share the target "Solid": one over a volume on the floor, one over a volume 3 m up
// that touches nothing. Each asks the target every step, so it ends each step as the detector that
// stepped last asked.
TEST_F(CollisionVolumeTest, DetectorsSharingATargetLeaveItAsTheLastOneAsked)
{
    // Both orders run with the same two volumes, so a different result can come from the order of
    // the detectors alone.
    for (const bool touchingFirst : {true, false})
    {
        qCEntityCpntCollisionVolumeSettings low, high, solid;
        for (qCEntityCpntCollisionVolumeSettings* v : {&low, &high})
        {
            v->m_oFilter = m_oSettings.m_oFilter;
            v->m_oShape = m_oSettings.m_oShape;
            v->m_oRadius.m_oDefault.SetFloat(0.5f);
            v->m_bDetection = true;
        }
        low.m_oName.SetNameString("Low"_qs);
        high.m_oName.SetNameString("High"_qs);
        // The entity stands at y = 0.3, so this volume is centred at 3.3 and clears the floor,
        // while the other one dips 0.2 into it.
        high.m_oLocator.m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(3.0f);
        solid.m_oName.SetNameString("Solid"_qs);
        solid.m_oFilter = qCPhysicFilter(-1, u64(1) << 20, 0); // its mask meets nothing
        qCEntityCpntCollisionVolumeDetectorSettings onLow, onHigh;
        onLow.m_oCollisionVolume.m_oMainId.SetNameString("Low"_qs);
        onHigh.m_oCollisionVolume.m_oMainId.SetNameString("High"_qs);
        for (qCEntityCpntCollisionVolumeDetectorSettings* d : {&onLow, &onHigh})
        {
            d->m_oTarget.m_oMainId.SetNameString("Solid"_qs);
            d->m_bInitiallyActive = true;
        }
        m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> settings;
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&low, &high, &solid})
            settings.Append(s);
        // The order in which the detectors are added is the order in which they step, and so it
        // decides which request comes last.
        settings.Append(touchingFirst ? &onLow : &onHigh);
        settings.Append(touchingFirst ? &onHigh : &onLow);
        m_pEntity->Build(settings);
        m_pEntity->SetPositionRaw({0, 0.3f, 0}, "");
        m_pEntity->EnterScene();
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&low, &high, &onLow, &onHigh})
            if (qIEntityCpnt* c = m_pEntity->FindCpntBySettings(s); !c->IsActive())
                c->Activate();
        qIEntityCpnt* target = m_pEntity->FindCpntBySettings(&solid);
        // Several steps are checked so that a target which changes from one step to the next would
        // be noticed.
        for (int step = 0; step < 3; ++step)
        {
            Refresh();
            m_oHost.RunPhase(EntityPhase_Step, 1.0f / 60.0f);
            m_oHost.Flush();
            // With the touching detector first, the other one asks last and wants the target off,
            // so it is inactive. In the reverse order the touching detector has the last word and
            // the target is active.
            EXPECT_EQ(target->IsActive(), !touchingFirst)
                << "step " << step << (touchingFirst ? ", touching detector first" : "");
        }
        m_pEntity->SetPosition({0, 10, 0}, "");
        Refresh();
        m_oHost.RunPhase(EntityPhase_Step, 1.0f / 60.0f);
        m_oHost.Flush();
        EXPECT_FALSE(target->IsActive()) << "neither volume touches";
        // The settings are local to the loop body, so the entity using them has to go before the
        // body ends.
        m_pEntity.reset();
    }
}

// A box volume 5 cm into the floor (a blocking group), 30 cm into a blocking wall on its -x side
// and 10 cm into a box on its +x side. Against the blocking masks the box would be pushed along
// +x, and only a blocking contact whose normal has a dot product above 0.1 with that push is
// blocked: with the +x box outside the blocking group, no blocking contact is.
TEST_F(CollisionVolumeTest, TheBlockedNoticeWeighsOnlyTheBlockingContacts)
{
    constexpr u64 kBlocking = u64(1) << 20, kOther = u64(1) << 21;
    for (const bool otherBlocks : {false, true})
    {
        m_oSettings.m_oName.SetNameString("Vol"_qs);
        m_oSettings.m_oShape = qCExtentUnion(qCVec3(0.5f, 0.5f, 0.5f));
        qCEntityCpntCollisionVolumeExtractionSettings extraction;
        extraction.m_oCollisionVolume.m_oMainId.SetNameString("Vol"_qs);
        // The volume spans x from -0.5 to 0.5. The wall spans -1.2 to -0.2 and overlaps it by 0.3,
        // the other box spans 0.4 to 1.4 and overlaps it by 0.1. The push away from the wall
        // therefore wins and points along +x.
        qSPhysicPlacement left, right;
        left.m_mTransform.SetTranslation(qCVec3(-0.7f, 0.5f, 0));
        right.m_mTransform.SetTranslation(qCVec3(0.9f, 0.5f, 0));
        qIStaticBox* wall = m_oScene.World().CreateStaticBox(qCPhysicFilter(-1, kBlocking, ~u64(0)), {0.5f, 2, 2}, left);
        qIStaticBox* box = m_oScene.World().CreateStaticBox(qCPhysicFilter(-1, otherBlocks ? kBlocking : kOther, ~u64(0)),
                                                            {0.5f, 2, 2}, right);
        wall->SetActive(true);
        box->SetActive(true);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oSettings);
        settings.Append(&extraction);
        m_pEntity->Build(settings);
        // At a height of 0.45 the box of half size 0.5 reaches 0.05 into the floor, which belongs
        // to all groups and so counts as blocking too.
        m_pEntity->SetPositionRaw({0, 0.45f, 0}, "");
        m_pEntity->EnterScene();
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oSettings, &extraction})
            if (qIEntityCpnt* c = m_pEntity->FindCpntBySettings(s); !c->IsActive())
                c->Activate();
        auto* extractor = static_cast<qCEntityCpntCollisionVolumeExtraction*>(m_pEntity->FindCpntBySettings(&extraction));
        extractor->GetBlockingMasks().push_back(kBlocking);
        struct SBlocked
        {
            int calls = 0;
            void On(qCEntityCpntCollisionVolumeExtraction*) { ++calls; }
        } blocked;
        extractor->AddBlockedListener(
            qCEntityCpntCollisionVolumeExtraction::BlockedListener::FromMember<&SBlocked::On>(&blocked));
        Refresh();
        // The arguments are the masks to push against, the number of iterations and the share of
        // the push applied in each. All groups push here, but the notice is decided by the
        // blocking masks set above.
        extractor->ComputeExtraction({~u64(0)}, 1, 0.5f);
        EXPECT_EQ(blocked.calls, otherBlocks ? 1 : 0) << (otherBlocks ? "the +x box blocks" : "the +x box does not block");
        // The entity goes first, while the listener's counter and the two boxes its volume has
        // touched still exist. The boxes are made anew in the next round.
        m_pEntity.reset();
        m_oScene.World().DestroyStaticBox(wall);
        m_oScene.World().DestroyStaticBox(box);
    }
}

TEST_F(CollisionVolumeTest, ADetectorWithoutVolumeSwitchesItselfOff)
{
    qCEntityCpntCollisionVolumeDetectorSettings detectorSettings;
    // No component of this entity has that name, so the detector finds no volume to watch.
    // Activation must then end with it switched off, not with an active detector that holds a null
    // volume.
    detectorSettings.m_oCollisionVolume.m_oMainId.SetNameString("Missing"_qs);
    m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
    m_pEntity->SetSceneHost(&m_oHost);
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&detectorSettings);
    m_pEntity->Build(settings);
    m_pEntity->EnterScene();
    qIEntityCpnt* detector = m_pEntity->FindCpntBySettings(&detectorSettings);
    detector->Activate();
    // The state is read after Flush, so a deactivation that was put off until then is seen as
    // well.
    m_oHost.Flush();
    EXPECT_FALSE(detector->IsActive());
}

// A detection box of half size 0.5 whose entity stands 0.2 too low in the floor; the extraction
// pushes it out after the entity moved, the volume ending each pass where it started.
TEST_F(CollisionVolumeTest, TheExtractionPushesTheEntityOutOfWhatItsVolumePenetrates)
{
    m_oSettings.m_oName.SetNameString("Vol"_qs);
    m_oSettings.m_oShape = qCExtentUnion(qCVec3(0.5f, 0.5f, 0.5f));
    qCEntityCpntCollisionVolumeSettings inner; // a second volume of the same entity, inside the first
    inner.m_oName.SetNameString("Inner"_qs);
    inner.m_oFilter = kPhysicFilterAll;
    inner.m_oShape = qCExtentUnion(qCVec3(0.2f, 0.2f, 0.2f));
    inner.m_bInitiallyActive = true;
    // The priority takes effect as the component's second picker value. It is enabled by a flag of
    // its own, apart from the number below.
    inner.m_bExtractionPriorityEnabled = true;
    inner.m_oExtractionPriority.m_oDefault.SetInt(4);
    qCEntityCpntCollisionVolumeExtractionSettings extraction;
    extraction.m_oCollisionVolume.m_oMainId.SetNameString("Vol"_qs);
    extraction.m_bInitiallyActive = true;
    m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
    m_pEntity->SetSceneHost(&m_oHost);
    qCTVector<qIEntityCpntSettings*> settings;
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oSettings, &inner, &extraction})
        settings.Append(s);
    m_pEntity->Build(settings);
    // The box of half size 0.5 reaches down to 0.3 - 0.5 = -0.2, so the full way out of the floor
    // is 0.2 upwards.
    m_pEntity->SetPositionRaw({0, 0.3f, 0}, "");
    m_pEntity->EnterScene();
    auto* volume = static_cast<qCEntityCpntCollisionVolume*>(m_pEntity->FindCpntBySettings(&m_oSettings));
    const auto* weighed = static_cast<const qCEntityCpntCollisionVolume*>(m_pEntity->FindCpntBySettings(&inner));
    ASSERT_NE(weighed, nullptr);
    EXPECT_EQ(weighed->GetSecondPickerValue(), 4) << "the extraction priority";
    auto* extractor = static_cast<qCEntityCpntCollisionVolumeExtraction*>(m_pEntity->FindCpntBySettings(&extraction));
    for (qIEntityCpnt* c : {static_cast<qIEntityCpnt*>(volume), m_pEntity->FindCpntBySettings(&inner),
                            static_cast<qIEntityCpnt*>(extractor)})
        if (!c->IsActive())
            c->Activate();
    ASSERT_EQ(extractor->GetVolume(), volume);
    Refresh();

    // Zero iterations: nothing moves.
    EXPECT_EQ(extractor->ComputeExtraction({~u64(0)}, 0, 0.5f), qCVec3(0, 0, 0));
    // The inner volume of the same entity weighs nothing; the floor pushes up.
    const qCVec3 once = extractor->ComputeExtraction({~u64(0)}, 1, 1.0f);
    EXPECT_NEAR(once.m_fY, 0.2f, 0.01f) << "the depth";
    EXPECT_NEAR(once.m_fX, 0.0f, 1e-3f);
    qCMatrix4 at;
    volume->GetPhysicObject()->GetTransform(at);
    EXPECT_FLOAT_EQ(at.m_af[3][1], 0.3f) << "back where it started";

    struct SPushes
    {
        std::vector<std::pair<qCVec3, qCVec3>> heard;
        void On(const qCVec3& position, const qCVec3& direction) { heard.emplace_back(position, direction); }
    } pushes;
    // The listener refers to the local recorder by address and stays on the entity, so no further
    // push may run after the test body ends.
    m_pEntity->m_vExtractionListeners.Append(qCEntity::ExtractionListener::FromMember<&SPushes::On>(&pushes));
    // This phase runs the extraction as in the game, with the iterations and factor of its
    // settings, and moves the entity by the result.
    m_oHost.RunPhase(EntityPhase_PostUpdate, 1.0f / 60.0f);
    const f32 lifted = m_pEntity->GetPosition().m_fY - 0.3f;
    ASSERT_EQ(pushes.heard.size(), 1u) << "the entity's extraction listeners hear the push once";
    // The listener is given the position after the move, together with a direction of length 1.
    // The length of the push is not part of the call.
    EXPECT_EQ(pushes.heard[0].first, m_pEntity->GetPosition());
    EXPECT_NEAR(pushes.heard[0].second.m_fY, 1.0f, 1e-5f) << "a unit direction";
    // Each iteration takes half of the depth still left: 0.1 + 0.05 + 0.025 + 0.0125 = 0.1875. The
    // entity thus ends slightly short of the full 0.2, which the lower limit of 0.15 allows for.
    EXPECT_GT(lifted, 0.15f) << "four iterations of half the vector";
    EXPECT_LT(lifted, 0.3f);
    volume->GetPhysicObject()->GetTransform(at);
    EXPECT_NEAR(at.m_af[3][1], 0.3f + lifted, 1e-5f) << "the volume follows the entity's move";
}

TEST_F(CollisionVolumeTest, ExtractionWeighsPhysicVolumesByTheirMass)
{
    // A physic volume of mass 5 or 20 touching, with a reference mass of 10.
    qCEntityCpntPhysicVolumeSettings bodySettings;
    bodySettings.m_oFilter = kPhysicFilterAll;
    bodySettings.m_bInitiallyActive = true;
    qCEntity other(&m_oScene.m_oScene);
    other.SetSceneHost(&m_oHost);
    qCTVector<qIEntityCpntSettings*> otherSettings;
    otherSettings.Append(&bodySettings);
    other.Build(otherSettings);
    other.EnterScene();
    auto* body = static_cast<qCEntityCpntPhysicVolume*>(other.FindCpntBySettings(&bodySettings));
    if (!body->IsActive())
        body->Activate();
    ASSERT_NE(body->GetBody(), nullptr);

    qCEntityCpntCollisionVolumeExtractionSettings extraction;
    extraction.m_bUseMass = true;
    extraction.m_fReferenceMass = 10.0f;
    m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
    m_pEntity->SetSceneHost(&m_oHost);
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&extraction);
    m_pEntity->Build(settings);
    // The entity is built but does not enter the scene, and the extractor is not activated. The
    // weight depends on the settings and the contact alone.
    auto* extractor = static_cast<qCEntityCpntCollisionVolumeExtraction*>(m_pEntity->FindCpntBySettings(&extraction));
    // The contact is filled in by hand, so no collision has to happen. Entry 0 holds the owner as
    // a component pointer and entry 1 its class, by which the extractor can tell what kind of
    // owner it has.
    qSGhostContact contact;
    contact.m_apOtherUser[0] = static_cast<qIEntityCpnt*>(body);
    contact.m_apOtherUser[1] = const_cast<qIMetaClass*>(qCEntityCpntPhysicVolume::GetStaticMetaClass());
    struct
    {
        f32 mass, weight;
    } const cases[] = {{5, 0.5f}, {20, 1.0f}, {10, 1.0f}};
    // The weight is the mass divided by the reference mass 10, limited to 1: 5 / 10 gives 0.5, 20
    // / 10 = 2 is cut to 1, and 10 / 10 is exactly 1. Heavier bodies thus push in full, lighter
    // ones less.
    for (const auto& c : cases)
    {
        body->GetBody()->SetMass(c.mass);
        EXPECT_FLOAT_EQ(extractor->GetContactWeight(contact), c.weight) << c.mass;
    }
    extraction.m_bUseMass = false;
    EXPECT_FLOAT_EQ(extractor->GetContactWeight(contact), 1.0f);
    contact.m_apOtherUser[0] = nullptr;
    EXPECT_FLOAT_EQ(extractor->GetContactWeight(contact), 1.0f) << "no owner: full weight";
    // The body is switched off before its entity and settings go out of scope.
    body->Deactivate();
}

TEST(CollisionVolumeExtractionSettings, RoundTripsOldFormsAndTheFormerName)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCEntityCpntCollisionVolumeExtractionSettings>(
        [](qCEntityCpntCollisionVolumeExtractionSettings& s) {
            s.m_oCollisionVolume.m_oMainId.SetNameString("Vol"_qs);
            s.m_iIterations = 2;
            s.m_fFactor = 0.75f;
            s.m_bIgnoreVertical = true;
            s.m_bUseMass = true;
            s.m_fReferenceMass = 3.0f;
        });
    qCEntityCpntCollisionVolumeExtractionSettings source;
    source.m_iIterations = 7;
    source.m_bUseMass = true;
    auto* meta = static_cast<qCMetaClass*>(qCEntityCpntCollisionVolumeExtractionSettings::GetStaticMetaClass());
    // None of these versions stores the mass flag, so it comes back as false although the source
    // has it set. The number of iterations is stored in all of them and must survive.
    for (u16 minor : {0, 1, 2, 3, 4, 5, 6, 7})
    {
        meta->SetVersion(1, minor);
        const std::string text = SaveAsText(source);
        // The current version is put back before the text is read, so the reader learns the old
        // version from the text and not from the class.
        meta->SetVersion(1, qCEntityCpntCollisionVolumeExtractionSettings::kVersionMinor);
        qCEntityCpntCollisionVolumeExtractionSettings old;
        ASSERT_TRUE(LoadFromText(old, text)) << minor << "\n" << text;
        EXPECT_EQ(old.m_iIterations, 7) << minor;
        EXPECT_FALSE(old.m_bUseMass) << minor;
    }
    std::string renamed = SaveAsText(source);
    // The class name in the saved text is swapped for the former one. The read has to find the
    // present class under it and fill it as usual.
    ASSERT_TRUE(ReplaceOnce(renamed, "qCEntityCpntCollisionVolumeExtractionSettings", "qCEntityCpntCollisionExtractionSettings"));
    qCEntityCpntCollisionVolumeExtractionSettings fromOldName;
    EXPECT_TRUE(LoadFromText(fromOldName, renamed)) << renamed;
    EXPECT_EQ(fromOldName.m_iIterations, 7);
}

namespace
{
class CLineRecorder : public CImRecorder
{
public:
    // Keeps both ends and the colour, so a test can check where an axis starts, how long it is and
    // that the colours differ.
    void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& params) override
    {
        m_vSegments.push_back({a, b, params.m_oColor});
    }
    struct SSegment
    {
        qCVec3 m_v3From, m_v3To;
        qCColor m_oColour;
    };
    std::vector<SSegment> m_vSegments;
};
} // namespace

// A rider whose detection sphere dips into the top of a support entity's solid box: the follow
// linker links to the support and follows its moves and small turns.
TEST_F(CollisionVolumeTest, TheFollowLinkerRidesTheEntityItStandsOn)
{
    qCEntityCpntCollisionVolumeSettings ground;
    ground.m_oFilter = kPhysicFilterAll;
    ground.m_oShape = qCExtentUnion(qCVec3(2, 0.5f, 2));
    ground.m_bInitiallyActive = true;
    qCEntity support(&m_oScene.m_oScene);
    support.SetSceneHost(&m_oHost);
    qCTVector<qIEntityCpntSettings*> supportSettings;
    supportSettings.Append(&ground);
    support.Build(supportSettings);
    // The support's box has a half height of 0.5, so its top is at 5.5. The rider's sphere is
    // centred at 5.9 with radius 0.5 and reaches down to 5.4, which is 0.1 into the top.
    support.SetPositionRaw({0, 5, 0}, "");
    support.EnterScene();
    auto* groundVolume = static_cast<qCEntityCpntCollisionVolume*>(support.FindCpntBySettings(&ground));
    if (!groundVolume->IsActive())
        groundVolume->Activate();

    m_oSettings.m_oName.SetNameString("Feet"_qs);
    qCEntityCpntCollisionVolumeDetectorSettings detectorSettings;
    detectorSettings.m_oName.SetNameString("Detector"_qs);
    detectorSettings.m_oCollisionVolume.m_oMainId.SetNameString("Feet"_qs);
    qCEntityCpntCollisionVolumeFollowLinkerSettings linkerSettings;
    linkerSettings.m_oDetector.m_oMainId.SetNameString("Detector"_qs);
    m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
    m_pEntity->SetSceneHost(&m_oHost);
    qCTVector<qIEntityCpntSettings*> settings;
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oSettings, &detectorSettings, &linkerSettings})
        settings.Append(s);
    m_pEntity->Build(settings);
    m_pEntity->SetPositionRaw({1, 5.9f, 0}, "");
    m_pEntity->EnterScene();
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oSettings, &detectorSettings, &linkerSettings})
        if (qIEntityCpnt* c = m_pEntity->FindCpntBySettings(s); !c->IsActive())
            c->Activate();
    auto* linker = static_cast<qCEntityCpntCollisionVolumeFollowLinker*>(m_pEntity->FindCpntBySettings(&linkerSettings));
    ASSERT_TRUE(linker->IsActive());
    Refresh();
    // The link is made in this phase: the detector reports the groups it touches, and the linker
    // picks the entity behind one of them.
    m_oHost.RunPhase(EntityPhase_Step, 1.0f / 60.0f);
    ASSERT_EQ(linker->GetFollowed(), &support);

    // The support moves by 2 along x and the rider goes from 1 to 3. It happens inside
    // SetPosition, with no phase run in between.
    support.SetPosition({2, 5, 0}, "");
    EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 3.0f, 1e-5f) << "the support's move carries the rider";

    // A 30 degree turn turns the rider too; 50 or 90 degrees only carry it round. From 170 to -170
    // degrees the support turns by 20 across the seam of its yaw, and so does the rider (taken as
    // a 340 degree turn, each such crossing would leave the rider 20 degrees behind its support).
    struct
    {
        f32 supportDegrees; // the support's yaw after the turn
        f32 riderTurn;      // degrees
    } const turns[] = {{30, 30}, {80, 0}, {170, 0}, {-170, 20}};
    // The first column is an absolute yaw, so the turn of a row is its difference from the row
    // before: 30, 50, 90 and 20 degrees. The turns add up, as neither entity is reset between the
    // rows.
    for (const auto& t : turns)
    {
        const f32 riderYaw = m_pEntity->GetRotation().GetYaw();
        qCQuaternion q;
        q.SetFromAxisAngle(t.supportDegrees * 3.14159265f / 180.0f, qCVec3(0, 1, 0));
        support.SetRotation(q);
        // The rider's yaw goes through 0, 30, 30, 30 and 50 degrees. It stays clear of the seam at
        // 180, so a plain subtraction is enough here.
        const f32 turned = m_pEntity->GetRotation().GetYaw() - riderYaw;
        EXPECT_NEAR(turned, t.riderTurn * 3.14159265f / 180.0f, 1e-4f) << t.supportDegrees;
        // Before the turns the rider stood at x = 3 and the support at x = 2, both with z = 0.
        // Being carried round must keep this horizontal distance of 1, also where the rider itself
        // does not turn.
        const qCVec3 offset = m_pEntity->GetPosition() - support.GetPosition();
        EXPECT_NEAR(offset.m_fX * offset.m_fX + offset.m_fZ * offset.m_fZ, 1.0f, 1e-4f) << "still 1 from its axis";
    }

    // While following, a view's request or the debug flag draws the followed rotation's three
    // axes at the rider, in three colours.
    qSEntityDebugDrawParams view;
    view.m_abViewFlags[0] = true;
    CLineRecorder unasked, drawn, flagged;
    // With no view and the debug flag off nobody asks for the drawing. The view can be null, so it
    // has to be tested before its flags are read.
    linker->DebugDraw(&unasked, nullptr);
    EXPECT_TRUE(unasked.m_vSegments.empty());
    linker->DebugDraw(&drawn, &view);
    ASSERT_EQ(drawn.m_vSegments.size(), 3u);
    for (const auto& segment : drawn.m_vSegments)
    {
        EXPECT_NEAR((segment.m_v3From - m_pEntity->GetPosition()).GetNorm(), 0.0f, 1e-5f);
        EXPECT_NEAR((segment.m_v3To - segment.m_v3From).GetNorm(), 1.0f, 1e-5f);
    }
    // Segment 1 is the y axis. The support has turned about y alone, so this axis still points
    // straight up.
    EXPECT_NEAR(drawn.m_vSegments[1].m_v3To.m_fY - drawn.m_vSegments[1].m_v3From.m_fY, 1.0f, 1e-4f) << "up stays up";
    EXPECT_FALSE(drawn.m_vSegments[0].m_oColour == drawn.m_vSegments[1].m_oColour);
    EXPECT_FALSE(drawn.m_vSegments[1].m_oColour == drawn.m_vSegments[2].m_oColour);
    linkerSettings.m_bDebugDraw = true;
    linker->DebugDraw(&flagged, nullptr);
    EXPECT_EQ(flagged.m_vSegments.size(), 3u);

    // Contacts decide by the support threshold (0.5): a normal of y -0.4 links nothing.
    linker->OnDeactivate();
    EXPECT_EQ(linker->GetFollowed(), nullptr);
    CLineRecorder alone;
    linker->DebugDraw(&alone, &view);
    EXPECT_TRUE(alone.m_vSegments.empty()) << "nothing followed, nothing drawn";
    linkerSettings.m_bDebugDraw = false;
    // A normal has to point down by more than the threshold: -0.4 is not below -0.5 and links
    // nothing, while -0.6 is and links the support.
    for (const f32 y : {-0.4f, -0.6f})
    {
        qSCollisionVolumeContactGroup group;
        group.m_apOtherUser[0] = static_cast<qIEntityCpnt*>(groundVolume);
        group.m_apOtherUser[1] = const_cast<qIMetaClass*>(qCEntityCpntCollisionVolume::GetStaticMetaClass());
        qSGhostContact* contact = group.m_vContacts.AppendDefault();
        contact->m_v3Normal = qCVec3(0, y, 0);
        linker->StepUpdate(qSTime());
        linker->_OnContactGroup(group);
        EXPECT_EQ(linker->GetFollowed(), y < -0.5f ? &support : nullptr) << y;
    }
    // The support is a local entity and is destroyed at the end of this test, before the rider.
    // The link is dropped here so that the linker does not keep a pointer to it.
    linker->OnDeactivate();
}

// Writes settings as the class stood at an older minor version.
std::string SaveAtMinor(qCEntityCpntCollisionVolumeSettings& settings, u16 minor)
{
    // The version belongs to the class object that all settings of this type share. It is put back
    // before returning, otherwise later saves in the same process would be written in the old
    // form.
    auto* meta = static_cast<qCMetaClass*>(qCEntityCpntCollisionVolumeSettings::GetStaticMetaClass());
    meta->SetVersion(1, minor);
    const std::string text = SaveAsText(settings);
    meta->SetVersion(qCEntityCpntCollisionVolumeSettings::kVersionMajor, qCEntityCpntCollisionVolumeSettings::kVersionMinor);
    return text;
}

TEST(CollisionVolumeSettings, RoundTripsAndReadsOlderVersions)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCEntityCpntCollisionVolumeSettings>([](qCEntityCpntCollisionVolumeSettings& s) {
        s.m_oFilter = qCPhysicFilter(-1, 4, u64(1) << 50);
        s.m_oShape = qCExtentUnion::MakeCapsule(0.5f, 2.0f);
        s.m_bFollowEveryStep = true;
        s.m_eVolumeType = qSCollisionVolumeType::ShapeList;
        s.m_oCollisionMesh.Set("Collision"_qs, "Crate.ocol"_qs);
        s.m_bExtractionPriorityEnabled = true;
        s.m_oExtractionPriority.m_oDefault.SetInt(3);
        s.m_fFriction = 0.1f;
        s.m_fRestitution = 0.9f;
        s.m_oUserFlags.Set(33, true);
        s.m_bKinematic = true;
        s.m_bDetection = true;
    });

    {
        // The user flags are a flag set's record, between the restitution and the kinematic flag.
        qCEntityCpntCollisionVolumeSettings flagged;
        // Flag 33 is stored as the number 2 to the power of 33 = 8589934592, which is what the
        // expected text below contains. The 0.5 in front of it is the restitution.
        flagged.m_oUserFlags.Set(33, true);
        const std::string stored = SaveAsText(flagged);
        EXPECT_NE(stored.find("=0.5\nu|"), std::string::npos) << stored;
        EXPECT_NE(stored.find("// typeof(_qCTBitField)\nu|=8589934592\n// typeof(_qCTBitField)\nu|=0\nu|(null)=0\nb|"),
                  std::string::npos)
            << stored;
    }

    // Version 10 with a shape list: kinematic is forced off.
    qCEntityCpntCollisionVolumeSettings source;
    source.m_eVolumeType = qSCollisionVolumeType::ShapeList;
    source.m_bKinematic = true;
    source.m_oExtractionPriority.m_oDefault.SetInt(7);
    {
        // Both texts come from the same source with the kinematic flag set. Version 11 gives it
        // back, version 10 turns it off, so the rule ends exactly between these two, and the
        // volume type is read the same from both.
        const std::string v11 = SaveAtMinor(source, 11);
        qCEntityCpntCollisionVolumeSettings read;
        ASSERT_TRUE(LoadFromText(read, v11)) << v11;
        EXPECT_TRUE(read.m_bKinematic);
        const std::string v10 = SaveAtMinor(source, 10);
        qCEntityCpntCollisionVolumeSettings old;
        ASSERT_TRUE(LoadFromText(old, v10)) << v10;
        EXPECT_FALSE(old.m_bKinematic);
        EXPECT_EQ(old.m_eVolumeType, qSCollisionVolumeType::ShapeList);
    }
    // Version 6 stores the extraction priority as a plain integer.
    {
        const std::string v6 = SaveAtMinor(source, 6);
        qCEntityCpntCollisionVolumeSettings old;
        ASSERT_TRUE(LoadFromText(old, v6)) << v6;
        // The plain integer 7 ends up as the default of the present value record, so code that
        // reads the priority need not know which version it came from.
        EXPECT_EQ(old.m_oExtractionPriority.m_oDefault.GetInt(), 7);
    }
    // Versions 13 and 14 carry an old scale; a non-uniform one makes the locator's scale so.
    {
        std::string v13 = SaveAtMinor(source, 13);
        EXPECT_NE(v13.find("qCEntity3dNodeCpntLocatorSettings"), std::string::npos) << "the old node locator";
        qCEntityCpntCollisionVolumeSettings old;
        ASSERT_TRUE(LoadFromText(old, v13)) << v13;
        // The source has a scale of 1 on all axes, so the conversion has no reason to give up the
        // uniform scale.
        EXPECT_TRUE(old.m_oLocator.m_oOffset.m_bUniformScale) << "a scale of 1 stays uniform";
        EXPECT_FALSE(old.m_bFollowEveryStep) << "the old locator picked no node";
    }
    // A volume type outside the list fails the read.
    {
        source.m_eVolumeType = 1;
        std::string text = SaveAsText(source);
        qCEntityCpntCollisionVolumeSettings fresh;
        // The unchanged text is read first. It must load, so that the refusal below can be put
        // down to the one changed digit.
        ASSERT_TRUE(LoadFromText(fresh, text));
        // The start of the next line is part of the search, since another property could also be
        // stored as 1. Lines in this text end in a single LF.
        const std::string typeLine = "u|=1\ns|(null)=";
        const size_t at = text.find(typeLine);
        ASSERT_NE(at, std::string::npos) << text;
        // Replaces exactly the four characters of the value's record. The enumeration has the
        // values 0 and 1, so 2 is the first one outside it.
        text.replace(at, 4, "u|=2");
        qCEntityCpntCollisionVolumeSettings broken;
        EXPECT_FALSE(LoadFromText(broken, text));
    }
}
} // namespace
