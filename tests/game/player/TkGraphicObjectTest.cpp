// The game's 3D graphic component: fixed animation sub-steps and the physic sweep that follows.
#include "TkPlayerTestSupport.h"

#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkGraphicObject.h"
#include "animation/EntityAnimatic.h"
#include "app/PerformanceProfile.h"
#include "physics/BulletWorld.h"
#include "physics/CollisionVolume.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"

#include <cmath>
#include <initializer_list>
#include "serialisation/RecordingSerializerTestSupport.h"

namespace
{
// Checks how the graphic component cuts a frame into animation sub-steps and what follows from
// that for physics. The first fixture joins a graphic object, a character controller and a
// character physic on one entity, where a position set from outside goes through the controller to
// the physic's sweep. The settings tests write older layouts by hand and load them with the
// current class. The last fixture plays a real walk on a skinned mesh and compares where a physics
// ghost is with where its bone has gone.
class TkGraphicObjectTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oGraphic, "gfx");
        TkName(m_oController, "ctrl");
        TkName(m_oPhysic, "physic");
        // The controller finds the physic by this name, so it has to equal the one set on the line
        // above.
        TkPick(m_oController.m_oCharacterPhysicPicker, "physic");
        // Mode 2 is the one in which moves are swept; the sweep test switches to mode 1 to see
        // them refused.
        m_oPhysic.m_eMode = 2;
        m_oPhysic.m_oPhysicFilter = qCPhysicFilter(-1, 1, 0x40001);
        Add(m_oPhysic);
        Add(m_oController);
        Add(m_oGraphic);
    }
    qCTkEntityCpnt3dGraphicObject* Gfx() const { return Get<qCTkEntityCpnt3dGraphicObject>("gfx"); }
    qCTkEntityCpntCharacterPhysic* Physic() const { return Get<qCTkEntityCpntCharacterPhysic>("physic"); }
    void Update(f32 dt)
    {
        qSTime time;
        // Just the elapsed time is set; the other fields of the time keep their defaults.
        time.m_fElapsed = dt;
        Gfx()->_TkAnimUpdate(time);
    }

    // The built components keep reading these settings: the sweep test changes the mode after
    // Build and the physic obeys. They therefore have to outlive the entity.
    qCTkEntityCpnt3dGraphicObjectSettings m_oGraphic;
    qCTkEntityCpntCharacterControllerSettings m_oController;
    qCTkEntityCpntCharacterPhysicSettings m_oPhysic;
};
} // namespace

TEST_F(TkGraphicObjectTest, FixedStepsSliceTheFrameAndAStillCharacterIsNotSwept)
{
    m_oGraphic.m_oFixedStepPicker.m_oDefault.SetBool(true);
    Build();
    Physic()->Activate();
    Get<qCTkEntityCpntCharacterController>("ctrl")->Activate();
    ASSERT_EQ(Gfx()->FindCharacterController(), Get<qCTkEntityCpntCharacterController>("ctrl"));
    const struct
    {
        // The default step is 1/60 s and a remainder takes a step of its own: 0.02 s is 1.2 steps,
        // so 2 are run. 0.05 s is exactly 3, and float rounding must not add a fourth; an empty
        // frame runs none.
        f32 dt;
        u32 steps;
    } kCases[] = {{0.05f, 3}, {0.02f, 2}, {1.0f / 60.0f, 1}, {0.0f, 0}};
    for (const auto& c : kCases)
    {
        Update(c.dt);
        EXPECT_EQ(Gfx()->GetLastSubSteps(), c.steps) << c.dt;
    }
    // Nothing has moved the entity, so the sub-steps above must not have caused a sweep although
    // controller and physic are both active.
    EXPECT_EQ(Physic()->GetSweepCount(), 0u);
}

TEST_F(TkGraphicObjectTest, WithoutTheFixedStepItIsOneFullUpdate)
{
    Build();
    Update(0.05f);
    // The same 0.05 s gives 3 sub-steps with the picker on; zero shows that the slicing was not
    // used.
    EXPECT_EQ(Gfx()->GetLastSubSteps(), 0u);
}

TEST_F(TkGraphicObjectTest, MovesAreSweptOnlyActiveInModeTwoAndFromATenthOfAMillimetre)
{
    Build();
    qCTkEntityCpntCharacterPhysic* physic = Physic();
    const qCVec3 from(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(physic->SweepMove(from, qCVec3(1.0f, 0.0f, 0.0f))); // inactive
    physic->Activate();
    // The shortest move that is swept lies between this length and the 0.00002 of the next check.
    EXPECT_FALSE(physic->SweepMove(from, qCVec3(0.000009f, 0.0f, 0.0f)));
    EXPECT_TRUE(physic->SweepMove(from, qCVec3(0.00002f, 0.0f, 0.0f)));
    // The filter given in SetUp has bits 0 and 18 in its last argument (0x40001); the sweep's mask
    // must come out as bit 0 alone.
    EXPECT_EQ(physic->m_oLastSweepFilter.m_uMask, 1u);
    // The controller sweeps a move made from outside the physic.
    Get<qCTkEntityCpntCharacterController>("ctrl")->Activate();
    m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 2.0f), "test");
    // One for the 0.00002 move and one for the SetPosition; the two refused calls are not counted.
    EXPECT_EQ(physic->GetSweepCount(), 2u);
    EXPECT_FLOAT_EQ(physic->GetLastSweepTo().m_fZ, 2.0f);
    // Changed on the settings after Build, with the physic still active, so the mode alone
    // explains the refusal.
    m_oPhysic.m_eMode = 1;
    EXPECT_FALSE(physic->SweepMove(from, qCVec3(1.0f, 0.0f, 0.0f)));
}

namespace
{
// Writes the members as data of stored version m_uVersion holds them.
struct COldGraphicSettings : qCTkEntityCpnt3dGraphicObjectSettings
{
    bool Serialize(qISerializer& s) override
    {
        // Calls the grandparent's Serialize and skips the direct base, which would write the
        // current layout instead of the old one.
        if (!qCEntityCpnt3dGraphicObjectSettings::Serialize(s))
            return false;
        bool flag = true;
        u32 word = 7;
        // Version 0 stores a lone bool, version 1 the picker and an integer, version 2 the picker
        // and the animation step. The bool and the integer have no member to go to in the current
        // class, so the loader has to read past them.
        if (m_uVersion == 0)
            s.SerializeBool(flag, nullptr);
        if (m_uVersion >= 1)
            s.SerializeObject(m_oFixedStepPicker, nullptr);
        if (m_uVersion == 1)
            s.SerializeUInt(word, nullptr);
        return m_uVersion < 2 || s.SerializeFloat(m_fAnimStep, nullptr);
    }
    // Has to equal the minor the test reports to the loader for this class, or the records and the
    // reader disagree.
    u16 m_uVersion = 0;
};
} // namespace

TEST(TkGraphicObjectSettings, ReflectedRow)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = FindMetaClassByName("qCTkEntityCpnt3dGraphicObjectSettings", false);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x149F7C67u);
    EXPECT_STREQ(meta->GetLabel().CStr(), "Tiklins 3d graphic object");
    // Asserted before the category's name is read through the pointer.
    ASSERT_NE(FindCategory(meta), nullptr);
    EXPECT_STREQ(FindCategory(meta)->GetName().CStr(), "Graphic");
    // Both masked bits must be set; the remaining flags are left free to change.
    EXPECT_EQ(meta->GetFlags() & 0x20001u, 0x20001u);
}

TEST(TkGraphicObjectSettings, EachStoredVersionReadsItsMembers)
{
    EnsureMetaStarted();
    for (u16 v = 0; v <= 2; ++v)
    {
        SCOPED_TRACE(v);
        COldGraphicSettings written;
        written.m_uVersion = v;
        // Neither value is a default, so a member that was loaded can be told from one that was
        // left alone.
        written.m_fAnimStep = 0.025f;
        written.m_oFixedStepPicker.m_oDefault.SetBool(true);
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&written, "Graphic"));
        CRecordingLoader loader(records);
        // The base classes are written in their current layouts and so are declared at their
        // current minors; just the class under test gets the old one.
        loader.m_FileVersions[qIEntityCpntSettings::kTypeId] = {1, qIEntityCpntSettings::kVersionMinor};
        loader.m_FileVersions[qCEntityCpnt3dNodeSettings::kTypeId] = {1, qCEntityCpnt3dNodeSettings::kVersionMinor};
        loader.m_FileVersions[qCEntityCpnt3dGraphicObjectSettings::kTypeId] = {
            1, qCEntityCpnt3dGraphicObjectSettings::kVersionMinor};
        loader.m_FileVersions[qCTkEntityCpnt3dGraphicObjectSettings::kTypeId] = {1, v};
        qCTkEntityCpnt3dGraphicObjectSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Graphic"));
        // Shows that the stored records were consumed to the end, the dropped bool and integer
        // included.
        EXPECT_EQ(loader.GetPosition(), records.size());
        // Version 0 leaves the picker false and the step at 1/60, version 1 brings the picker
        // alone, version 2 brings both.
        EXPECT_EQ(read.m_oFixedStepPicker.m_oDefault.GetBool(), v >= 1);
        EXPECT_FLOAT_EQ(read.m_fAnimStep, v >= 2 ? 0.025f : 1.0f / 60.0f);
    }
}

namespace
{
// The sample skinned capsule walking (its spine and tip swing about x) with fixed steps, and two
// ghosts on its tip bone: one flagged "Moving solid object", one with a plain filter.
class TkMovingSolidTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        // Set before the tests call Build, because the volumes need a world for their physics
        // objects.
        m_oScene.SetPhysicWorld(&m_oWorld);
        TkName(m_oGraphic, "gfx");
        m_oGraphic.m_oProfile.GetForProfile(GetPerformanceProfile())
            .m_oGeometry.Set("Meshes"_qs, "SkinnedCapsule.ogeo"_qs);
        m_oGraphic.m_oFixedStepPicker.m_oDefault.SetBool(true);
        TkPick(m_oGraphic.m_oAnimation, "Walk");
        TkName(m_oWalk, "Walk");
        m_oWalk.m_bLoop = true;
        m_oWalk.m_rAnimation.Set("Animations"_qs, "Walk.anim.ot"_qs);
        // The two volumes differ in name and flag id alone, so a difference in their placement can
        // come from nothing but the flag.
        const struct
        {
            qCEntityCpntCollisionVolumeSettings* volume;
            const char* name;
            qCPhysicFilter filter;
        } kVolumes[] = {{&m_oSolid, "solid", qCPhysicFilter(i32(qCTkEntityCpnt3dGraphicObject::kMovingSolidFlagId),
                                                            u64(1) << 18, u64(1) << 2)},
                        {&m_oPlain, "plain", qCPhysicFilter(-1, u64(1) << 18, u64(1) << 2)}};
        for (const auto& v : kVolumes)
        {
            TkName(*v.volume, v.name);
            v.volume->m_oFilter = v.filter;
            v.volume->m_oShape = qCExtentUnion::MakeSphere(0.2f);
            v.volume->m_oRadius.m_oDefault.SetFloat(0.2f);
            v.volume->m_bDetection = true;
            TkPick(v.volume->m_oLocator.m_oPositionNode.m_oCpnt, "gfx");
            v.volume->m_oLocator.m_oPositionNode.m_sNodeName = "Tip"_qs;
        }
        // The element type is spelled out because the two pointers have different types and the
        // list could not deduce a common one.
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&m_oGraphic, &m_oWalk})
        {
            settings->m_bInitiallyActive = true;
            settings->LoadResources(nullptr);
        }
        Add(m_oGraphic);
        Add(m_oWalk);
        Add(m_oSolid);
        Add(m_oPlain);
    }
    void TearDown() override
    {
        // Goes first, while the loaded meshes, the animation and the physics world used by the
        // entity still exist. The settings then unload before the resources as a whole, and the
        // database closes after that.
        TkPlayerEntityTest::TearDown();
        m_oWalk.UnloadResources();
        m_oGraphic.UnloadResources();
        UnloadAllResources();
        CloseResourceDatabase();
        m_oWorld.DestroyRemainingObjects();
    }
    qCEntityCpntCollisionVolume* Volume(const char* name) const { return Get<qCEntityCpntCollisionVolume>(name); }
    // Where the physics world has the ghost, which may lag behind LocatorAt until the volume is
    // placed again. The physics object must not be null.
    static qCVec3 GhostAt(const qCEntityCpntCollisionVolume& volume)
    {
        qCMatrix4 m;
        volume.GetPhysicObject()->GetTransform(m);
        return m.GetTranslation();
    }
    // Where the volume's locator puts it now.
    static qCVec3 LocatorAt(const qCEntityCpntCollisionVolume& volume)
    {
        return volume.GetVolumeMatrix().GetTranslation();
    }

    qCBulletWorld m_oWorld;
    qCTkEntityCpnt3dGraphicObjectSettings m_oGraphic;
    qCEntityCpntAnimaticSettings m_oWalk;
    qCEntityCpntCollisionVolumeSettings m_oSolid, m_oPlain;
};
} // namespace

TEST_F(TkMovingSolidTest, AVolumeTheWalkCarriesIsPlacedAfterEverySubStepAndOthersAreNot)
{
    Build();
    // The graphic and the walk are set to be initially active; the check avoids activating a
    // component twice.
    for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
        if (!cpnt->IsActive())
            cpnt->Activate();
    auto* gfx = Get<qCTkEntityCpnt3dGraphicObject>("gfx");
    // Without a skin and a running animation the tip would stay put and the comparisons below
    // would prove nothing.
    ASSERT_TRUE(gfx->IsSkinned());
    ASSERT_TRUE(gfx->IsAnimated()) << "the walk drives the skinned capsule";
    qCEntityCpntCollisionVolume* solid = Volume("solid");
    qCEntityCpntCollisionVolume* plain = Volume("plain");
    ASSERT_NE(solid->GetPhysicObject(), nullptr);
    ASSERT_NE(plain->GetPhysicObject(), nullptr);
    EXPECT_TRUE(qCTkEntityCpnt3dGraphicObject::IsMovingSolid(*solid));
    EXPECT_FALSE(qCTkEntityCpnt3dGraphicObject::IsMovingSolid(*plain));
    // Taken before the update. Both volumes hang on the same bone, so this is also the reference
    // for how far the tip moves.
    const qCVec3 plainBefore = GhostAt(*plain);

    // A quarter of the walk: the tip leans furthest along z, in 15 sub-steps of 1/60 s.
    qSTime time;
    time.m_fElapsed = 0.25f;
    gfx->_TkAnimUpdate(time);
    // 0.25 s times 60 is 15; a larger count is accepted, so a rounding remainder may add a step.
    EXPECT_GE(gfx->GetLastSubSteps(), 15u);
    const qCVec3 tip = LocatorAt(*solid);
    EXPECT_GT(std::fabs(tip.m_fZ - plainBefore.m_fZ), 0.2f) << "the walk moved the tip bone";
    const qCVec3 placed = GhostAt(*solid);
    // The tip has moved by more than 0.2, so a ghost left at its old place cannot pass a tolerance
    // of 0.0001.
    EXPECT_NEAR(placed.m_fX, tip.m_fX, 1e-4f);
    EXPECT_NEAR(placed.m_fY, tip.m_fY, 1e-4f);
    EXPECT_NEAR(placed.m_fZ, tip.m_fZ, 1e-4f);
    const qCVec3 left = GhostAt(*plain);
    EXPECT_NEAR(left.m_fZ, plainBefore.m_fZ, 1e-5f) << "a volume of another flag waits for its own update";
}
