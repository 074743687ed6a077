#include "EntityAnimTestSupport.h"

#include "animation/EntityAnimBone.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/BoneTransform.h"

#include <cmath>

namespace
{
// Bone components whose bone index the test sets: no skinned drawable is needed to reach the pose
// functions.
template <class Base>
class CBoneAt : public Base
{
public:
    void SetBone(i32 bone) { this->m_iBone = bone; }
};

class CTestController : public CBoneAt<qCEntityCpntAnimatedBoneController>
{
    Q_META_CLASS(CTestController, 0x7E6C0A11u)
};

class CTestControllerSettings : public qCEntityCpntAnimatedBoneControllerSettings
{
    Q_META_CLASS(CTestControllerSettings, 0x7E6C0A12u)

public:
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
    CTestControllerSettings identity, turned;
    NameSettings(identity, "Identity");
    NameSettings(turned, "Turned");
    turned.m_oTransform.m_aoValues[qCEntity3dTransformPicker::RotationY].m_oDefault = qCEntityValueUnion(1.5707964f);
    turned.m_oTransform.m_aoValues[qCEntity3dTransformPicker::PositionZ].m_oDefault = qCEntityValueUnion(0.5f);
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
        ExpectNear(result.m_v3Translation, turns ? qCVec3(1.0f, 2.0f, 3.5f) : animated.m_v3Translation, "translation");
        ExpectNear(result.m_v3Scale, qCVec3(turns ? 2.0f : 1.0f, 1.0f, 1.0f), "scale");
        // The turn applies after the animated rotation: q x r.
        qCQuaternion turn;
        turn.SetFromAxisAngle(turns ? 1.5707964f : 0.0f, qCVec3(0.0f, 1.0f, 0.0f));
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
    component->m_vRotationListeners.Append(qCEntityValueListener::FromMember<&CValueLog::OnArg>(&angles));
    qSBoneTransform animated;
    qSAnimLocalPose pose = MakePose(animated);
    component->_OnLocalPose(pose);
    EXPECT_EQ(translation.m_vValues.size(), 0u) << "no bone: nothing published";
    component->SetBone(1);
    component->_OnLocalPose(pose);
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
