/*
 * Tests the components that change or read one bone of an animated entity. The first part feeds
 * hand-made local poses straight to _OnLocalPose, using test subclasses whose bone index can be
 * set. The last part uses a real skinned geometry and checks how a configured name is resolved to
 * a bone when the entity is built. Settings are named and added first, then Build creates the
 * components, which the tests fetch by name.
 */
#include "EntityAnimTestSupport.h"

#include "animation/EntityAnimBone.h"
#include "game_objects/RoundTripTestSupport.h"
#include "app/PerformanceProfile.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "maths/BoneTransform.h"
#include "render/Geometry.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"

#include <cmath>

namespace
{
// Bone components whose bone index the test sets: no skinned drawable is needed to reach the pose
// functions.
template <class Base>
class CBoneAt : public Base
{
public:
    // The index normally comes from the locator lookup. The member lives in a base that depends on
    // the template parameter, so it has to be reached through this.
    void SetBone(i32 bone) { this->m_oBone.m_iBone = bone; }
};

class CTestController : public CBoneAt<qCEntityCpntAnimatedBoneController>
{
    Q_META_CLASS(CTestController, 0x7E6C0A11u)
};

class CTestControllerSettings : public qCEntityCpntAnimatedBoneControllerSettings
{
    Q_META_CLASS(CTestControllerSettings, 0x7E6C0A12u)

public:
    // This is what makes the entity create the test subclass; with the inherited answer, Get would
    // not find a CTestController.
    const qIMetaClass* GetCpntMetaClass() const override { return CTestController::s_pMetaClass; }
};

class CTestReader : public CBoneAt<qCEntityCpntAnimatedBoneValue>
{
    Q_META_CLASS(CTestReader, 0x7E6C0A13u)
};

class CTestReaderSettings : public qCEntityCpntAnimatedBoneValueSettings
{
    Q_META_CLASS(CTestReaderSettings, 0x7E6C0A14u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return CTestReader::s_pMetaClass; }
};
} // namespace

// Each test class is registered with the class it derives from as its parent, so that the meta
// system can treat it as one of that kind.
Q_META_CLASS_REGISTER(CTestController, qCEntityCpntAnimatedBoneController, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTestControllerSettings, qCEntityCpntAnimatedBoneControllerSettings, MetaClassOption_NoCopy,
                      nullptr)
Q_META_CLASS_REGISTER(CTestReader, qCEntityCpntAnimatedBoneValue, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTestReaderSettings, qCEntityCpntAnimatedBoneValueSettings, MetaClassOption_NoCopy, nullptr)

namespace
{
class EntityAnimBoneTest : public EntityLogicTest
{
protected:
    // A local pose of two bones; bone 1 at (1, 2, 3), turned a quarter about x, scale 1.
    static qSAnimLocalPose MakePose(qSBoneTransform& bone)
    {
        // The transform is also handed back to the caller as the expected value. Its scale is not
        // set here, so a transform passed in must still have its default scale.
        bone.m_v3Translation = qCVec3(1.0f, 2.0f, 3.0f);
        bone.m_qRotation.SetFromAxisAngle(1.5707964f, qCVec3(1.0f, 0.0f, 0.0f));
        qSAnimLocalPose pose;
        pose.m_vBones.Resize(2);
        pose.m_vBones[0] = qCMatrix4::Identity;
        bone.GetMatrix(pose.m_vBones[1]);
        return pose;
    }
    static void ExpectNear(const qCVec3& a, const qCVec3& b, const char* what)
    {
        EXPECT_NEAR(a.m_fX, b.m_fX, 1e-5f) << what;
        EXPECT_NEAR(a.m_fY, b.m_fY, 1e-5f) << what;
        EXPECT_NEAR(a.m_fZ, b.m_fZ, 1e-5f) << what;
    }
};
} // namespace

TEST_F(EntityAnimBoneTest, TheControllerTurnsFirstMovesAndScalesTheBone)
{
    // The identity settings keep their default transform and must leave the bone's translation,
    // rotation and scale as animated.
    CTestControllerSettings identity, turned;
    NameSettings(identity, "Identity");
    NameSettings(turned, "Turned");
    // Radians: a quarter turn about y.
    turned.m_oTransform.m_aoValues[qCEntity3dTransformPicker::RotationY].m_oDefault = qCEntityValueUnion(1.5707964f);
    turned.m_oTransform.m_aoValues[qCEntity3dTransformPicker::PositionZ].m_oDefault = qCEntityValueUnion(0.5f);
    // With uniform scaling off, ScaleX acts on its own axis and the expected scale is (2, 1, 1).
    turned.m_oTransform.m_bUniformScale = false;
    turned.m_oTransform.m_aoValues[qCEntity3dTransformPicker::ScaleX].m_oDefault = qCEntityValueUnion(2.0f);
    Add(identity);
    Add(turned);
    Build();
    qSBoneTransform animated;
    for (const char* name : {"Identity", "Turned"})
    {
        SCOPED_TRACE(name);
        auto* controller = Get<CTestController>(name);
        controller->SetBone(1);
        qSAnimLocalPose pose = MakePose(animated);
        controller->_OnLocalPose(pose);
        qSBoneTransform result;
        result.SetFromMatrix(pose.m_vBones[1]);
        const bool turns = name[0] == 'T';
        // The offset of 0.5 is added to the animated z of 3. The turn does not swing the
        // translation around, as x and y stay 1 and 2.
        ExpectNear(result.m_v3Translation, turns ? qCVec3(1.0f, 2.0f, 3.5f) : animated.m_v3Translation, "translation");
        ExpectNear(result.m_v3Scale, qCVec3(turns ? 2.0f : 1.0f, 1.0f, 1.0f), "scale");
        // The turn applies after the animated rotation: q x r.
        qCQuaternion turn;
        turn.SetFromAxisAngle(turns ? 1.5707964f : 0.0f, qCVec3(0.0f, 1.0f, 0.0f));
        // Rotated axes are compared rather than the quaternions, because q and -q stand for the
        // same rotation. The expected order is the animated rotation first and the controller's
        // turn second.
        for (const qCVec3& v : {qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f)})
            ExpectNear(result.m_qRotation.Rotate(v), turn.Rotate(animated.m_qRotation.Rotate(v)), "rotated axis");

        // Out of the pose, or without a bone, nothing changes.
        for (i32 bone : {2, -1})
        {
            controller->SetBone(bone);
            qSAnimLocalPose untouched = MakePose(animated);
            controller->_OnLocalPose(untouched);
            EXPECT_EQ(untouched.m_vBones[1], MakePose(animated).m_vBones[1]);
        }
    }
}

TEST_F(EntityAnimBoneTest, TheReaderPublishesTheBonesTranslationAnglesAndScale)
{
    CTestReaderSettings reader;
    NameSettings(reader, "Reader");
    Add(reader);
    Build();
    CValueLog translation, scale;
    Listen("Reader", qCEntityCpntAnimatedBoneValue::kTranslationValueId, translation);
    Listen("Reader", qCEntityCpntAnimatedBoneValue::kScaleValueId, scale);
    auto* component = Get<CTestReader>("Reader");
    CValueLog angles;
    // The angles are heard through the component's own listener list, while the other two values
    // go through their value ids.
    component->m_vRotationListeners.Append(qCEntityValueListener::FromMember<&CValueLog::OnArg>(&angles));
    qSBoneTransform animated;
    qSAnimLocalPose pose = MakePose(animated);
    // SetBone has not been called yet, so the component has no bone and must stay silent.
    component->_OnLocalPose(pose);
    EXPECT_EQ(translation.m_vValues.size(), 0u) << "no bone: nothing published";
    component->SetBone(1);
    component->_OnLocalPose(pose);
    // One pose gives one value per output: the earlier call without a bone must not have left
    // anything behind.
    ASSERT_EQ(translation.m_vValues.size(), 1u);
    EXPECT_EQ(scale.m_vValues.size(), 1u);
    EXPECT_EQ(angles.m_vValues.size(), 1u);
    EXPECT_EQ(pose.m_vBones[1], MakePose(animated).m_vBones[1]) << "reading leaves the pose";
}

TEST(EntityAnimBoneSettingsTest, SettingsRoundTrip)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCEntityCpntAnimatedBoneControllerSettings>(
        [](qCEntityCpntAnimatedBoneControllerSettings& s) {
            PickCpnt(s.m_oLocator.m_oCpnt, "Body");
            s.m_oLocator.m_sNodeName = "Tip"_qs;
            s.m_oTransform.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault = qCEntityValueUnion(0.25f);
        });
    ExpectByteIdenticalRoundTrips<qCEntityCpntAnimatedBoneValueSettings>(
        [](qCEntityCpntAnimatedBoneValueSettings& s) { s.m_oLocator.m_sNodeName = "Tip"_qs; });
}

namespace
{
// The sample skinned capsule (bones Root, rig:Spine and Tip) on a graphic component, and a
// controller on it; a locator "Grip" hung on "Tip" is added to its geometry.
class EntityAnimBoneLocatorTest : public EntityLogicTest
{
protected:
    // The database has to be open and the libraries registered before LoadResources can find the
    // geometry by name.
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        m_oGraphic.m_oName.SetNameString("Body"_qs);
        m_oGraphic.m_bInitiallyActive = true;
        // The geometry is set and later fetched for the same active profile; another profile's
        // entry would not hold it.
        m_oGraphic.m_oProfile.GetForProfile(GetPerformanceProfile())
            .m_oGeometry.Set("Meshes"_qs, "SkinnedCapsule.ogeo"_qs);
        m_oGraphic.LoadResources(nullptr);
        qCGeometry* geometry = m_oGraphic.m_oProfile.GetForProfile(GetPerformanceProfile()).m_oGeometry.Get();
        ASSERT_NE(geometry, nullptr);
        // The locator is added to the loaded geometry in memory. Its extra string names the bone
        // it hangs on, which is how "Grip" leads to "Tip".
        qCLocator* grip = geometry->m_vLocators.AppendDefault();
        grip->m_sName = "Grip"_qs;
        grip->m_sExtra = "Tip"_qs;
        NameSettings(m_oController, "Controller");
        // Must equal the graphic component's name above, as the controller finds its drawable
        // through it.
        m_oController.m_oLocator.m_oCpnt.m_oMainId.SetNameString("Body"_qs);
    }
    void TearDown() override
    {
        // The entity goes first, since its components use the geometry that is unloaded next. The
        // database is closed last.
        ResetEntity();
        m_oGraphic.UnloadResources();
        UnloadAllResources();
        CloseResourceDatabase();
    }
    // Lets one test build several entities: without clearing the list, the settings of the
    // previous case would be added a second time.
    void ResetEntity()
    {
        m_pEntity.reset();
        m_vpSettings.Clear();
    }

    qCEntityCpnt3dGraphicObjectSettings m_oGraphic;
    qCEntityCpntAnimatedBoneControllerSettings m_oController;
};
} // namespace

// The name picks the geometry's locator first, whose bone it is hung on gives the index; without
// such a locator the skeleton's bone of the name; the location's node is the drawable's.
TEST_F(EntityAnimBoneLocatorTest, TheGeometrysLocatorNamesTheBone)
{
    // Bone indices follow the order Root 0, rig:Spine 1, Tip 2. "Grip" is no bone, so its 2 can
    // come only through the locator; "rig:Spine" has no locator and is found in the skeleton.
    const struct
    {
        const char* m_pName;
        i32 m_iBone;
        bool m_bLocator;
    } kCases[] = {{"Grip", 2, true}, {"rig:Spine", 1, false}, {"NoSuchBone", -1, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.m_pName);
        // The name is resolved while the entity is built, so it is changed before each rebuild.
        m_oController.m_oLocator.m_sNodeName = qCTString<qChar>(c.m_pName);
        ResetEntity();
        Add(m_oGraphic);
        Add(m_oController);
        Build();
        auto* controller = Get<qCEntityCpntAnimatedBoneController>("Controller");
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller->GetGraphicCpnt(), nullptr);
        qCGraphic3dObject* drawable = controller->GetGraphicCpnt()->GetDrawable();
        ASSERT_NE(drawable, nullptr);
        const qS3dObjectAttachPoint& location = controller->GetBoneLocation();
        EXPECT_EQ(location.m_iBone, c.m_iBone);
        EXPECT_EQ(location.m_pDummy != nullptr, c.m_bLocator);
        // The node and the drawable are filled in even for the unknown name, so a caller has to
        // test the bone index to learn whether a bone was found.
        EXPECT_EQ(location.m_pNode, drawable->GetNode());
        EXPECT_EQ(location.m_pAnimObject, drawable);
    }
}
