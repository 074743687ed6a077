/*
 * Tests the camera components that entities carry, from their stored settings up to the picture
 * camera. Settings are checked for identity, round trips and an older version; the components are
 * then driven directly, without an entity, to check poses, fades, snapping and tool camera input.
 * The last part builds a scene in which spawners create entities from such settings, and follows
 * the components' modifiers into the camera context's tree and output. There the order is fixed:
 * add spawners and edit their settings, start the game, then step frames.
 */
#include "cameras/EntityCameraCpnts.h"
#include "cameras/ToolFreeCamera.h"

#include "cameras/CameraSceneTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
class EntityCameraCpntsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(EntityCameraCpntsTest, SettingsRegisterAndRoundTrip)
{
    // Each row ties a settings class to its type id, label, minor version and the component class
    // it stands for, so changing one of these means changing its row.
    const struct
    {
        const qIMetaClass* m_pMeta;
        u32 m_uTypeId;
        const char* m_pLabel;
        u16 m_uMinor;
        const qIMetaClass* m_pCpnt;
    } classes[] = {
        {qCEntityCpntCameraSettings::GetStaticMetaClass(), 0x1115BDBFu, "Camera", 0,
         qCEntityCpntCamera::GetStaticMetaClass()},
        {qCEntityCpntBasicCameraSettings::GetStaticMetaClass(), 0x11623562u, "Basic Camera", 2,
         qCEntityCpntBasicCamera::GetStaticMetaClass()},
        {qCEntityCpntTopDownCameraSettings::GetStaticMetaClass(), 0x0FA0676Bu, "Camera TopDown", 1,
         qCEntityCpntTopDownCamera::GetStaticMetaClass()},
        {qCEntityCpntFollowCameraSettings::GetStaticMetaClass(), 0x1327C400u, "Follow Camera", 1,
         qCEntityCpntFollowCamera::GetStaticMetaClass()},
        {qCEntityCpntToolFreeCameraSettings::GetStaticMetaClass(), 0x12426FBFu, "Tool Pad Free Camera", 0,
         qCEntityCpntToolFreeCamera::GetStaticMetaClass()},
    };
    for (const auto& c : classes)
    {
        ASSERT_TRUE(IsMetaClassReady(c.m_pMeta)) << c.m_pLabel;
        EXPECT_EQ(c.m_pMeta->GetTypeId(), c.m_uTypeId) << c.m_pLabel;
        EXPECT_EQ(c.m_pMeta->GetLabel(), qCTStringRef<qChar>(c.m_pLabel));
        EXPECT_EQ(c.m_pMeta->GetClassVersion().m_u16Minor, c.m_uMinor) << c.m_pLabel;
        // The meta class creates and deletes the instance. The null check comes first because the
        // next line calls through the pointer.
        qISerializable* settings = static_cast<qISerializable*>(c.m_pMeta->CreateInstance());
        ASSERT_NE(settings, nullptr) << c.m_pLabel;
        EXPECT_EQ(static_cast<qIEntityCpntSettings*>(settings)->GetCpntMetaClass(), c.m_pCpnt) << c.m_pLabel;
        c.m_pMeta->DeleteInstance(settings);
    }
    // The callbacks set values that the round trip has to carry through to identical bytes.
    ExpectByteIdenticalRoundTrips<qCEntityCpntCameraSettings>([](qCEntityCpntCameraSettings& s) {
        s.m_fNear = 0.5f;
        s.m_fAspect = 1.5f;
        s.m_bOrthographic = true;
    });
    ExpectByteIdenticalRoundTrips<qCEntityCpntBasicCameraSettings>([](qCEntityCpntBasicCameraSettings& s) {
        s.m_fBlendInTime = 2.0f;
        s.m_fBlendOutTime = 0.5f;
        s.m_bUseTargetLocator = true;
        s.m_fTargetDistance = 4.0f;
    });
    ExpectByteIdenticalRoundTrips<qCEntityCpntTopDownCameraSettings>([](qCEntityCpntTopDownCameraSettings& s) {
        s.m_fYaw = 1.0f;
        s.m_fFar = 300.0f;
    });
    ExpectByteIdenticalRoundTrips<qCEntityCpntFollowCameraSettings>([](qCEntityCpntFollowCameraSettings& s) {
        s.m_bOffsetInCameraSpace = true;
        s.m_v3Offset = qCVec3(1, 2, 3);
        s.m_oSnapSize.m_oDefault.SetFloat(0.5f);
    });
    ExpectByteIdenticalRoundTrips<qCEntityCpntToolFreeCameraSettings>(
        [](qCEntityCpntToolFreeCameraSettings& s) { s.m_fBlendTime = 0.25f; });
    // Without the game settings section the basic camera's field of view is 70 degrees.
    EXPECT_NEAR(qCEntityCpntBasicCameraSettings().m_fFov, 70.0f, 1e-4f);
}

TEST_F(EntityCameraCpntsTest, BasicSettingsOfVersionOneKeepOneBlendTime)
{
    qCEntityCpntBasicCameraSettings original;
    // The three values differ and are exact in binary, so each can be located in the saved bytes
    // by its four-byte pattern.
    original.m_fBlendInTime = 1.25f;
    original.m_fBlendOutTime = 5.5f;
    original.m_fTargetDistance = 7.75f;
    original.m_bUseTargetLocator = true;
    std::vector<u8> bytes = SaveBinaryBytes(original);
    // Gives the offset of the first match, or the size of the buffer when the value is absent.
    const auto find = [&bytes](f32 value) {
        for (size_t i = 0; i + 4 <= bytes.size(); ++i)
            if (std::memcmp(&bytes[i], &value, 4) == 0)
                return i;
        return bytes.size();
    };
    // Version 1 stores no blend-out time, use-target flag or target locator: the two locators are
    // alike, so the tail after the eye locator is the flag and one locator.
    const size_t afterDistance = find(7.75f) + 4;
    const size_t end = bytes.size() - 4; // the root's close tag
    // The tail from here to the close tag is two equal locators and a one-byte flag. If it were 41
    // bytes long, a locator would be (41 - 1) / 2 = 20 bytes, and the erase below would remove the
    // last 21: the flag and the target locator.
    const size_t locator = (end - afterDistance - 1) / 2;
    bytes.erase(bytes.begin() + std::ptrdiff_t(end - 1 - locator), bytes.begin() + std::ptrdiff_t(end));
    // Searched for after the tail is gone. The field lies ahead of the tail, so cutting from the
    // back first leaves its position unchanged.
    const size_t blendOut = find(5.5f);
    ASSERT_LT(blendOut, bytes.size());
    bytes.erase(bytes.begin() + std::ptrdiff_t(blendOut), bytes.begin() + std::ptrdiff_t(blendOut + 4));
    // The version is patched last, with the class entry looked up in the shortened bytes.
    PutU32(bytes, FindClassEntry(bytes, "qCEntityCpntBasicCameraSettings") + 8, 1);
    qCEntityCpntBasicCameraSettings read;
    ASSERT_TRUE(LoadBinaryBytes(bytes, read));
    EXPECT_EQ(read.m_fBlendInTime, 1.25f);
    // The single old blend time serves both directions: 1.25 was stored, and the 5.5 was cut out.
    // The flag, true in the original, falls back to false.
    EXPECT_EQ(read.m_fBlendOutTime, 1.25f);
    EXPECT_EQ(read.m_fTargetDistance, 7.75f);
    EXPECT_FALSE(read.m_bUseTargetLocator);
}

TEST_F(EntityCameraCpntsTest, CameraComponentCopiesItsSettingsWhileActive)
{
    qCEntityCpntCameraSettings settings;
    qCEntityCpntCamera cpnt;
    cpnt.SetSettings(&settings);
    // Set against the settings, which are not orthographic by default, so the copy has something
    // to overwrite.
    cpnt.m_oCamera.m_bOrthographic = true;
    cpnt.PostUpdate(qSTime());
    EXPECT_EQ(cpnt.m_oCamera.m_fNear, 1.0f);
    EXPECT_EQ(cpnt.m_oCamera.m_fFar, 100.0f);
    EXPECT_EQ(cpnt.m_oCamera.m_fFov, 59.0f);
    EXPECT_EQ(cpnt.m_oCamera.m_fAspect, 0.0f);
    EXPECT_FALSE(cpnt.m_oCamera.m_bOrthographic);
}

TEST_F(EntityCameraCpntsTest, ModifierFadesInAndOutKeepingTheirFraction)
{
    // The root is declared first and so outlives the modifier that is listed in it.
    qCCameraModifier root;
    qCPositionCameraModifier modifier;
    // Immediate (the entity is starting): fully in at once.
    AttachCameraModifier(modifier, root, 2.0f, true);
    EXPECT_TRUE(root.HasChild(&modifier));
    EXPECT_EQ(modifier.m_fFadeTime, 2.0f);
    EXPECT_EQ(modifier.m_fWeight, 1.0f);
    EXPECT_EQ(modifier.m_eFadeCurve, u32(qCCameraModifier::FadeCurve_EaseInOut));

    // Half-way through a 2 s fade-in, a 0.5 s fade-out starts at 0.25.
    modifier.m_fFadeTime = 1.0f;
    modifier.SetFadeDuration(0.5f);
    // Releasing marks the modifier inactive and to be removed once faded; it stays in the root's
    // list until then, which is why the next attach must not list it again.
    ReleaseCameraModifier(modifier);
    EXPECT_EQ(modifier.m_fFadeTime, 0.25f);
    EXPECT_FALSE(modifier.m_bActive);
    EXPECT_TRUE(modifier.m_bRemoveWhenFaded);

    // Attaching twice lists it once; a zero blend switches in and out at once.
    AttachCameraModifier(modifier, root, 0.0f, false);
    EXPECT_EQ(root.m_vpChildren.GetCount(), 1u);
    EXPECT_EQ(modifier.m_fWeight, 1.0f);
    ReleaseCameraModifier(modifier);
    EXPECT_EQ(modifier.m_fFadeTime, 0.0f);
    EXPECT_EQ(modifier.m_fWeight, 0.0f);
}

TEST_F(EntityCameraCpntsTest, TopDownLooksDownFromYawPitchAndDistance)
{
    const struct
    {
        f32 m_fYaw, m_fPitch, m_fOffset;
        qCVec3 m_v3Eye, m_v3Target;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, {0, 0, 10}, {0, 0, 0}},
        {1.5707964f, 0.0f, 0.0f, {10, 0, 0}, {0, 0, 0}},
        {0.0f, 1.5707964f, 0.0f, {0, 10, 0}, {0, 0, 0}},
        {0.0f, 0.0f, 2.0f, {0, 0, 12}, {0, 0, 2}},
    };
    for (const auto& c : cases)
    {
        qCEntityCpntTopDownCameraSettings settings;
        settings.m_fYaw = c.m_fYaw;
        settings.m_fPitch = c.m_fPitch;
        settings.m_fDistance = 10.0f;
        settings.m_fTargetOffset = c.m_fOffset;
        settings.m_fNear = 2.0f;
        settings.m_fFar = 40.0f;
        qCEntityCpntTopDownCamera cpnt;
        cpnt.SetSettings(&settings);
        cpnt.ComputePose();
        for (u32 i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(cpnt.m_oModifier.m_v3Eye[i], c.m_v3Eye[i], 1e-5f) << "yaw " << c.m_fYaw << " axis " << i;
            EXPECT_NEAR(cpnt.m_oModifier.m_v3Target[i], c.m_v3Target[i], 1e-5f);
        }
        EXPECT_EQ(cpnt.m_oModifier.m_fFov, 70.0f);
        // The clip planes go into a modifier of their own, apart from the one that carries the
        // pose and field of view.
        EXPECT_EQ(cpnt.m_oNearFarModifier.m_fNear, 2.0f);
        EXPECT_EQ(cpnt.m_oNearFarModifier.m_fFar, 40.0f);
    }
}

TEST_F(EntityCameraCpntsTest, FieldOfViewCorrection)
{
    // The half angle's tangent is scaled by the second argument over the third. Equal heights
    // change nothing; for 90 degrees the tangent is 1, and 500 / 1000 gives 2 * atan(0.5), about
    // 53.13 degrees. A zero height returns the angle unchanged.
    EXPECT_EQ(CorrectCameraFov(70.0f, 720.0f, 720.0f), 70.0f);
    EXPECT_EQ(CorrectCameraFov(70.0f, 0.0f, 720.0f), 70.0f); // unknown height
    EXPECT_NEAR(CorrectCameraFov(90.0f, 500.0f, 1000.0f), 2.0f * std::atan(0.5f) * 57.29578f, 1e-3f);
}

TEST_F(EntityCameraCpntsTest, FollowSnapsToTheEntityAxes)
{
    qCCamera camera;
    camera.m_v3Eye = qCVec3(2.7f, -1.3f, 5.5f);
    const qCQuaternion identity;
    // With a snap size of 1 the x and y values are cut towards zero: 2.7 becomes 2 and -1.3
    // becomes -1, where rounding down would give -2. The z value of 5.5 is not snapped.
    qCVec3 p = qCEntityCpntFollowCamera::ComputeFollowPosition(camera, qCVec3(0, 0, 0), false, 1.0f, identity);
    EXPECT_NEAR(p.m_fX, 2.0f, 1e-5f);
    EXPECT_NEAR(p.m_fY, -1.0f, 1e-5f);
    EXPECT_EQ(p.m_fZ, 5.5f);
    // No snapping at size 0; the offset on the world axes.
    p = qCEntityCpntFollowCamera::ComputeFollowPosition(camera, qCVec3(1, 0, 0), false, 0.0f, identity);
    EXPECT_NEAR(p.m_fX, 3.7f, 1e-5f);
    // On the camera's axes: the camera's world matrix carries the offset.
    qCMatrix4 world;
    camera.GetWorldMatrix(world);
    p = qCEntityCpntFollowCamera::ComputeFollowPosition(camera, qCVec3(0, 0, 2), true, 0.0f, identity);
    // Row 2 of the world matrix is the camera's third axis, so an offset of 2 along it is added to
    // the camera's position.
    const qCVec3 expected = world.GetRow(2) * 2.0f + world.GetTranslation();
    EXPECT_NEAR(p.m_fX, expected.m_fX, 1e-5f);
    EXPECT_NEAR(p.m_fZ, expected.m_fZ, 1e-5f);
}

// The tool free camera, driven frame by frame with the unscaled update.
class ToolFreeCameraTest : public ::testing::Test
{
protected:
    // The pose is written straight into the modifier: eye at the origin, looking along +Z. The
    // stored distance must agree with the 10 units between eye and target. The look stick is set
    // to read the right stick, which the tests push.
    ToolFreeCameraTest()
    {
        EnsureMetaStarted();
        m_oCpnt.SetSettings(&m_oSettings);
        m_oCpnt.m_oModifier.m_v3Eye = qCVec3(0, 0, 0);
        m_oCpnt.m_oModifier.m_v3Target = qCVec3(0, 0, 10);
        m_oCpnt.m_fDistance = 10.0f;
        m_oCpnt.m_oLookStick.m_bLeftStick = false;
    }
    // The key actions are updated before the component, so it sees the keys of this same step.
    void Step(f32 dt)
    {
        m_oTime.Advance(dt);
        qCInputKeyAction::UpdateAll(m_oTime);
        m_oCpnt.UnscaledUpdate(m_oTime);
    }
    // Zero when looking along +Z, positive towards +X, in radians.
    f32 Yaw() const
    {
        const qCVec3 v = m_oCpnt.m_oModifier.m_v3Target - m_oCpnt.m_oModifier.m_v3Eye;
        return std::atan2(v.m_fX, v.m_fZ);
    }

    // Declared first, so the held input is installed before the component is built and is still in
    // place when the component is destroyed. The settings likewise outlive the component that
    // points to them.
    CHeldInput m_oInput;
    qCEntityCpntToolFreeCameraSettings m_oSettings;
    qCEntityCpntToolFreeCamera m_oCpnt;
    qSTime m_oTime;
};

TEST_F(ToolFreeCameraTest, LookStickTurnsOppositeWaysInFlyAndOrbitModes)
{
    m_oInput.m_v2RightStick = qCVec2(1.0f, 0.0f);
    m_oCpnt.m_uMode = qCEntityCpntToolFreeCamera::kModeFly;
    // Ten steps of 0.1 s make one second of full stick, which turns the view by one radian.
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    EXPECT_NEAR(Yaw(), -1.0f, 1e-4f);
    EXPECT_NEAR(m_oCpnt.m_oModifier.m_v3Eye.m_fX, 0.0f, 1e-5f); // flying turns in place

    m_oCpnt.m_uMode = qCEntityCpntToolFreeCamera::kModeOrbitPoint;
    const qCVec3 target = m_oCpnt.m_oModifier.m_v3Target;
    // Carries on from the turned view: the same stick for the same time brings the yaw from -1
    // back to 0, this time with the target fixed.
    for (int i = 0; i < 10; ++i)
        Step(0.1f);
    EXPECT_NEAR(Yaw(), 0.0f, 1e-4f);
    EXPECT_NEAR(m_oCpnt.m_oModifier.m_v3Target.m_fX, target.m_fX, 1e-4f); // the eye moved around it
}

TEST_F(ToolFreeCameraTest, PitchStaysShortOfVertical)
{
    m_oInput.m_v2RightStick = qCVec2(0.0f, 1.0f);
    m_oCpnt.m_uMode = qCEntityCpntToolFreeCamera::kModeOrbitPoint;
    // Five seconds of full stick push the pitch up to its limit, which is 0.01 radian short of a
    // right angle: 1.5707964 - 0.01 = 1.5607964.
    for (int i = 0; i < 50; ++i)
        Step(0.1f);
    const qCVec3 v = m_oCpnt.m_oModifier.m_v3Target - m_oCpnt.m_oModifier.m_v3Eye;
    EXPECT_NEAR(std::asin(v.m_fY / v.GetNorm()), 1.5607964f, 1e-4f);
}

TEST_F(ToolFreeCameraTest, ArrowKeysMoveAndTurnTogether)
{
    m_oCpnt.m_uMode = qCEntityCpntToolFreeCamera::kModeFly;
    // Both sticks rest at zero, so the movement and the turn come from this one key. The sign of
    // the pitch is left open below.
    m_oInput.m_sHeld = {qSInputKeyCode::Up};
    Step(0.1f);
    // Up moves forward along the view and, through the look stick, pitches.
    EXPECT_GT(m_oCpnt.m_oModifier.m_v3Eye.m_fZ, 0.0f);
    const qCVec3 v = m_oCpnt.m_oModifier.m_v3Target - m_oCpnt.m_oModifier.m_v3Eye;
    EXPECT_NE(v.m_fY, 0.0f);
}

TEST_F(ToolFreeCameraTest, ButtonsStepTheTimeFactorAndModes)
{
    m_oCpnt.OnActivate(); // no entity: no scene, no time-scale list, the keys bound
    EXPECT_EQ(m_oCpnt.m_oTimeFactor.m_fValue, 0.0f);
    // One step with the key held, then one with it released, so that the next press of the same
    // key counts as a new one.
    const auto press = [this](u32 code) {
        m_oInput.m_sHeld = {code};
        Step(0.01f);
        m_oInput.m_sHeld = {};
        Step(0.01f);
    };
    // Four presses take the factor from 0 to 1, or 0.25 a press on average. Six more at that rate
    // would reach 2.5, but the value stops at 2.
    for (int i = 0; i < 4; ++i)
        press(133); // DirRight
    EXPECT_EQ(m_oCpnt.m_oTimeFactor.m_fValue, 1.0f);
    for (int i = 0; i < 6; ++i)
        press(133);
    EXPECT_EQ(m_oCpnt.m_oTimeFactor.m_fValue, 2.0f);
    press(119); // QuadRight
    EXPECT_EQ(m_oCpnt.m_uTriggerMode, u32(qCEntityCpntToolFreeCamera::kTriggerRoll));
    press(121); // QuadUp from roll
    // The button's effect depends on the current trigger mode: from roll it goes to field of view,
    // and from there to move.
    EXPECT_EQ(m_oCpnt.m_uTriggerMode, u32(qCEntityCpntToolFreeCamera::kTriggerFov));
    press(121);
    EXPECT_EQ(m_oCpnt.m_uTriggerMode, u32(qCEntityCpntToolFreeCamera::kTriggerMove));
    press(129); // RightStickThumb
    EXPECT_EQ(m_oCpnt.m_uMode, u32(qCEntityCpntToolFreeCamera::kModeFly));
    m_oCpnt.OnDeactivate();
    EXPECT_FALSE(m_oCpnt.m_aKeys[0].IsRegistered());
}

TEST_F(ToolFreeCameraTest, ReleasingKeyActionsTwiceOrNeverRegisteredChangesNothingMore)
{
    // Takes a copy of the registered actions as pointers, so the comparisons also notice a changed
    // order.
    const auto registered = [] {
        std::vector<const qCInputKeyAction*> out;
        for (const qCInputKeyAction* action : qCInputKeyAction::GetRegisteredActions())
            out.push_back(action);
        return out;
    };
    // An action unrelated to the component, which has to stay registered through each release
    // below.
    qCInputKeyAction other;
    other.Register();
    const std::vector<const qCInputKeyAction*> before = registered();
    m_oCpnt.ReleaseKeyActions(); // never registered
    EXPECT_EQ(registered(), before);
    m_oCpnt.OnActivate();
    EXPECT_EQ(registered().size(), before.size() + qCEntityCpntToolFreeCamera::kKeyCount);
    m_oCpnt.ReleaseKeyActions();
    EXPECT_EQ(registered(), before);
    m_oCpnt.ReleaseKeyActions();
    EXPECT_EQ(registered(), before);
    for (const qCInputKeyAction& key : m_oCpnt.m_aKeys)
        EXPECT_FALSE(key.IsRegistered());
    // Deactivating after the keys were already released must be harmless too. The local action
    // then leaves the shared list before it goes out of scope.
    m_oCpnt.OnDeactivate();
    other.Unregister();
}
} // namespace

#include "app/ApplicationSettings.h"
#include "entity/Entity.h"
#include "entity/EntitySceneContext.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameApplicationSettingsSection.h"
#include "game_framework/SceneLevelSet.h"

namespace
{
// A scene with entity and camera contexts where spawners bring entities with camera components.
class EntityCameraSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // Asked before the default section is added, since afterwards the answer would be yes in
        // either case. TearDown uses it to take out only a section that this fixture brought in.
        m_bOwnSection = !qGlApplicationSettings.HasSection(qCGameApplicationSettingsSection::kTypeId);
        auto* section = static_cast<qCGameApplicationSettingsSection*>(
            qGlApplicationSettings.AddDefaultSection(qCGameApplicationSettingsSection::kTypeId, nullptr));
        ASSERT_NE(section, nullptr);
        section->m_oSectorEntityBudget.SetAll(100);
        m_pEntities = m_oScene.CreateContext<qCEntitySceneContext>();
        m_pCameras = m_oScene.CreateContext<qCCameraSceneContext>();
        m_pCameras->SetOutputCamera(&m_oOutput);
        m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel();
    }
    // The game stops first, then the spawners leave the level and are deleted, all while the scene
    // and its contexts still exist. The settings section goes last.
    void TearDown() override
    {
        if (m_oScene.IsStarted())
            m_oScene.StopGame();
        for (qCGameObject* object : m_vpObjects)
        {
            m_pLevel->m_oLevel.RemoveGameObject(object);
            delete object;
        }
        if (m_bOwnSection)
        {
            u32 index = 0;
            // Ids and section pointers are parallel lists: one index serves both. The pointer is
            // fetched before the entries are removed, and the section is deleted once neither list
            // refers to it.
            ASSERT_TRUE(qGlApplicationSettings.m_vuSectionIds.IndexOf(qCGameApplicationSettingsSection::kTypeId, index));
            qIApplicationSettingsSection* section = qGlApplicationSettings.m_vpSections[index];
            qGlApplicationSettings.m_vuSectionIds.RemoveAt(index);
            qGlApplicationSettings.m_vpSections.RemoveAt(index);
            qCGameApplicationSettingsSection::GetStaticMetaClass()->DeleteInstance(section);
        }
    }
    // Gives back the settings held by the new spawner, so a test can adjust them before Start.
    // They are marked initially active so that the component runs as soon as its entity does.
    template <class T>
    T* AddSpawner(const char* name)
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTStringRef<qChar>(name));
        auto* settings = static_cast<T*>(spawner->GetSettings().CreateCpntSettings(T::GetStaticMetaClass()));
        settings->m_bInitiallyActive = true;
        m_pLevel->m_oLevel.AddGameObject(spawner);
        m_vpObjects.push_back(spawner);
        return settings;
    }
    // The spawners were put straight into the level, so the scene is told of the change before the
    // game starts.
    void Start()
    {
        m_oScene.NotifySceneChanged();
        m_oScene.StartGame();
    }
    void Frame()
    {
        const bool noFlags[2] = {false, false};
        m_oTime.Advance(0.1f);
        m_oScene.Frame(m_oTime, noFlags);
    }
    // Searches the entities of the spawners in the order they were added and returns the first
    // match; a component derived from T matches as well. Null when no entity exists yet or none
    // has such a component.
    template <class T>
    T* FindCpnt() const
    {
        for (qCGameObject* object : m_vpObjects)
            if (auto* spawner = dynamic_cast<qCEntitySpawnerGo*>(object))
                if (qCEntity* entity = spawner->GetEntity())
                    for (qIEntityCpnt* cpnt : entity->GetCpnts())
                        if (auto* typed = dynamic_cast<T*>(cpnt))
                            return typed;
        return nullptr;
    }

    qCGameScene m_oScene;
    qCEntitySceneContext* m_pEntities = nullptr;
    qCCameraSceneContext* m_pCameras = nullptr;
    qCLevelRecord* m_pLevel = nullptr;
    std::vector<qCGameObject*> m_vpObjects;
    qCCamera m_oOutput;
    qSTime m_oTime;
    bool m_bOwnSection = false;
};

TEST_F(EntityCameraSceneTest, StartingEntitiesHangTheirModifiersFullyIn)
{
    auto* basic = AddSpawner<qCEntityCpntBasicCameraSettings>("Basic");
    basic->m_fBlendInTime = 2.0f;
    Start();
    auto* cpnt = FindCpnt<qCEntityCpntBasicCamera>();
    ASSERT_NE(cpnt, nullptr);
    ASSERT_TRUE(cpnt->IsActive());
    EXPECT_TRUE(m_pCameras->GetRootModifier().HasChild(&cpnt->m_oModifier));
    // The entity starts together with the game, so the 2 s blend-in is skipped: the weight is 1
    // and the fade time already stands at its end.
    EXPECT_EQ(cpnt->m_oModifier.m_fWeight, 1.0f);
    EXPECT_EQ(cpnt->m_oModifier.m_fFadeTime, 2.0f);
    Frame();
    // The context's output takes the modifier's pose: looking along the entity's Z axis.
    EXPECT_NEAR(m_oOutput.m_v3Target.m_fZ - m_oOutput.m_v3Eye.m_fZ, 1.0f, 1e-4f);

    // Deactivated later, it fades out and leaves the tree.
    cpnt->Deactivate();
    EXPECT_FALSE(cpnt->m_oModifier.m_bActive);
    // Twelve frames make 1.2 s. The blend-out time is left at its default, which has to run out
    // within that span for the modifier to leave the tree.
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_FALSE(m_pCameras->GetRootModifier().HasChild(&cpnt->m_oModifier));
    EXPECT_FALSE(cpnt->IsPhaseRegistered(EntityPhase_PostUpdate));
}

// A 1024 x 768 tool root over a 576-pixel letterboxed view: both cameras widen their field of
// view by 768 / 576, and the game camera's near plane becomes 1.
TEST_F(EntityCameraSceneTest, FieldOfViewWidensByTheToolRootOverTheViewHeight)
{
    // The calls are global, so a copy is kept and put back at the end.
    const qSGameUiCalls saved = GetGameUiCalls();
    qSGameUiCalls calls = saved;
    calls.m_pGetWindowHeight = [](const qCUIWindow*) { return 768; };
    calls.m_pGetViewWindowHeight = [](const qCUIWindow*) { return 576; };
    SetGameUiCalls(&calls);
    // The game made below takes part in a global instance pointer; the earlier value is written
    // back after that game is gone.
    qIGame* const before = qIGame::GetInstance();
    {
        CCameraTestGame game;
        // Set to a value other than 1 so that the later check shows it was written.
        game.GetGameCamera().m_fNear = 5.0f;
        m_oScene.SetGame(&game);
        AddSpawner<qCEntityCpntBasicCameraSettings>("Basic")->m_fFov = 59.0f;
        AddSpawner<qCEntityCpntTopDownCameraSettings>("TopDown")->m_fFov = 70.0f;
        Start();
        Frame();
        auto* basic = FindCpnt<qCEntityCpntBasicCamera>();
        auto* topDown = FindCpnt<qCEntityCpntTopDownCamera>();
        ASSERT_NE(basic, nullptr);
        ASSERT_NE(topDown, nullptr);
        // tan(29.5 degrees) is about 0.5658; times 768 / 576 it is 0.7544, whose arctangent
        // doubled gives 74.06 degrees. The 70 degree camera goes the same way to 86.07.
        EXPECT_NEAR(basic->m_oModifier.m_fFov, 74.05915f, 1e-3f);
        EXPECT_NEAR(topDown->m_oModifier.m_fFov, 86.06708f, 1e-3f);
        EXPECT_EQ(game.GetGameCamera().m_fNear, 1.0f);
        // The scene is stopped and given no game before the block ends, because it points to a
        // game that is destroyed there.
        m_oScene.StopGame();
        m_oScene.SetGame(nullptr);
    }
    *qIGame::GetInstanceAddress() = before;
    SetGameUiCalls(&saved);
}

TEST_F(EntityCameraSceneTest, ToolFreeCameraFreezesTimeAndLetsGoOfIt)
{
    AddSpawner<qCEntityCpntToolFreeCameraSettings>("Tool");
    Start();
    auto* cpnt = FindCpnt<qCEntityCpntToolFreeCamera>();
    ASSERT_NE(cpnt, nullptr);
    ASSERT_TRUE(cpnt->IsActive());
    Frame();
    EXPECT_EQ(m_oScene.GetTimeScale(), 0.0f);
    EXPECT_EQ(cpnt->m_uMode, u32(qCEntityCpntToolFreeCamera::kModeOrbitLocator));
    cpnt->Deactivate();
    // The time scale returns to 1 after a further frame, not within the Deactivate call that this
    // test checks it after.
    Frame();
    EXPECT_EQ(m_oScene.GetTimeScale(), 1.0f);
}

TEST_F(EntityCameraSceneTest, ToolFreeCameraDestroyedWhileActiveUnfreezesTime)
{
    AddSpawner<qCEntityCpntToolFreeCameraSettings>("Tool");
    Start();
    Frame();
    ASSERT_EQ(m_oScene.GetTimeScale(), 0.0f);
    m_oScene.StopGame();
    // The objects are deleted here, with the component never deactivated by the test, and the list
    // is then emptied so that TearDown does not delete them a second time.
    for (qCGameObject* object : m_vpObjects)
    {
        m_pLevel->m_oLevel.RemoveGameObject(object);
        delete object;
    }
    m_vpObjects.clear();
    // The context's list of modifiers is read directly, since no further frame is run that would
    // work out a new time scale.
    EXPECT_FALSE(m_pEntities->GetTimeScaleModifiers().HasAnyModifier());
}
} // namespace
