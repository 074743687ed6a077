// The basic pad controller: camera-relative directions with the dead zone, the arrow keys on both
// sticks, the face buttons holding their components active, and its stored settings.
#include "navigation/movement/BasicPadController.h"

#include "cameras/CameraSceneContext.h"
#include "entity/EntityLogicTestSupport.h"
#include "game_framework/GameSceneTestSupport.h"
#include "render/Camera.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace BasicPadControllerTest
{
using C = qCEntityCpntBasicPadController;

// Keeps every published vector in order, so a test can check how often a value was published as
// well as what it was. The listeners keep its address, so it has to stay in place while they are
// attached.
struct CVec3Log
{
    void On(const qCEntityValueUnionArg& value) { m_vValues.push_back(value.GetValue().GetVec3()); }
    std::vector<qCVec3> m_vValues;
};

// The table takes its expected directions from the camera's own axes; the checks after the loop
// then tie those axes to the world, so an error shared by both sides would still show.
TEST(CameraRelativeStick, FollowsTheCameraAxesOutsideTheDeadZone)
{
    qCCamera camera;
    // Looking along +x from above: forward (1, 0, 0) on the ground.
    camera.SetEye(qCVec3(-5.0f, 5.0f, 0.0f));
    camera.SetTarget(qCVec3(0.0f, 0.0f, 0.0f));
    qCVec3 forward, side;
    camera.GetHorizontalForward(forward);
    camera.GetHorizontalRightAxis(side);
    struct Case
    {
        const char* what;
        qCVec2 stick;
        qCVec3 expected;
    };
    // The stick (0.06, 0.08) has length 0.1, as sqrt(0.0036 + 0.0064) shows, so the zone is
    // measured on the whole stick and its edge belongs to it. A negative stick y means up.
    const Case cases[] = {
        {"inside the dead zone", {0.06f, 0.08f}, {0.0f, 0.0f, 0.0f}},
        {"on its edge", {0.0f, 0.1f}, {0.0f, 0.0f, 0.0f}},
        {"up goes forward", {0.0f, -1.0f}, forward},
        {"down goes back", {0.0f, 1.0f}, forward * -1.0f},
        {"right goes against the camera's right axis", {1.0f, 0.0f}, side * -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const qCVec3 v = ComputeCameraRelativeStick(c.stick, camera, 0.1f);
        EXPECT_NEAR(v.m_fX, c.expected.m_fX, 1e-6f);
        // Exactly zero although the camera looks down at 45 degrees: the direction stays on the
        // ground.
        EXPECT_EQ(v.m_fY, 0.0f);
        EXPECT_NEAR(v.m_fZ, c.expected.m_fZ, 1e-6f);
    }
    EXPECT_NEAR(forward.m_fX, 1.0f, 1e-6f);
    // Right is perpendicular to forward on the ground.
    EXPECT_NEAR(std::fabs(side.m_fZ), 1.0f, 1e-6f);
}

class BasicPadController : public EntityLogicTest
{
protected:
    // The camera looks from (0, 5, -5) at the origin, so forward on the ground is +z. Button 2 is
    // linked to component A and the other buttons are left without a component.
    C* Spawn()
    {
        m_pCameras = m_oScene.CreateContext<qCCameraSceneContext>();
        m_oCamera.SetEye(qCVec3(0.0f, 5.0f, -5.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.0f, 0.0f));
        m_pCameras->SetOutputCamera(&m_oCamera);
        NameSettings(m_oSettings, "Pad");
        PickCpnt(m_oSettings.m_oButton2Cpnt, "A");
        // A has to start inactive, or the test could not tell that the button activated it.
        m_oA.m_bInitiallyActive = false;
        Add(m_oA);
        Add(m_oSettings);
        Build();
        auto* pad = Get<C>("Pad");
        // Both logs are attached before the activation so that nothing published from then on is
        // missed.
        pad->GetValueListeners(C::kMoveValueId)->Append(qCEntityValueListener::FromMember<&CVec3Log::On>(&m_oMove));
        pad->GetValueListeners(C::kSecondValueId)->Append(qCEntityValueListener::FromMember<&CVec3Log::On>(&m_oSecond));
        pad->Activate();
        return pad;
    }
    void PreUpdate() { m_oHost.RunPhase(EntityPhase_PreUpdate, 0.1f); }

    CTestInputServices m_oInput{nullptr};
    qCCameraSceneContext* m_pCameras = nullptr;
    qCCamera m_oCamera;
    qCEntityCpntBasicPadControllerSettings m_oSettings;
    CVec3Log m_oMove, m_oSecond;
};

TEST_F(BasicPadController, ArrowKeysDriveBothDirectionsAndButtonsHoldTheirComponents)
{
    C* pad = Spawn();
    // The four buttons take consecutive key codes from kFirstButtonKey and leave their second key
    // slot at 0.
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pad->GetButton(i).GetKeyCode(), C::kFirstButtonKey + i);
        EXPECT_EQ(pad->GetButton(i).GetKey(1).m_uKey, 0u);
        EXPECT_TRUE(pad->GetButton(i).IsRegistered());
    }
    PreUpdate();
    // One entry after one update: activation alone publishes nothing.
    ASSERT_EQ(m_oMove.m_vValues.size(), 1u);
    EXPECT_EQ(m_oMove.m_vValues[0], qCVec3(0.0f, 0.0f, 0.0f)) << "no key, no pad: inside the dead zone";

    // "Up" walks away from the camera, on both values.
    m_oInput.m_aKeys[qSInputKeyCode::Up].m_uFlags |= qSInputKeyState::kDown;
    PreUpdate();
    // Entry 0 in each log is the neutral value from the first update, so the key's effect is entry
    // 1.
    for (const CVec3Log* log : {&m_oMove, &m_oSecond})
    {
        ASSERT_EQ(log->m_vValues.size(), 2u);
        EXPECT_NEAR(log->m_vValues[1].m_fZ, 1.0f, 1e-5f);
        EXPECT_NEAR(log->m_vValues[1].m_fX, 0.0f, 1e-5f);
    }
    // The complement is computed as an int, so it is cast back to the width of the flags; the
    // key's other flags are kept.
    m_oInput.m_aKeys[qSInputKeyCode::Up].m_uFlags &= u8(~qSInputKeyState::kDown);

    // Button 2 holds component A active; button 1 names none and does nothing.
    qIEntityCpnt* a = Find("A");
    ASSERT_FALSE(a->IsActive());
    // The array counts from 0, so index 1 is button 2 and index 0 is button 1.
    SimulateKey(pad->m_aoButtons[1], true);
    SimulateKey(pad->m_aoButtons[0], true);
    PreUpdate();
    EXPECT_TRUE(a->IsActive());
    // A second update with the key still down shows that the button holds its component and does
    // not toggle it.
    PreUpdate();
    EXPECT_TRUE(a->IsActive());
    SimulateKey(pad->m_aoButtons[1], false);
    PreUpdate();
    EXPECT_FALSE(a->IsActive());

    pad->Deactivate();
    EXPECT_FALSE(pad->GetButton(0).IsRegistered());
    // Counted after the deactivation, so the check covers only what the next update would add.
    const size_t published = m_oMove.m_vValues.size();
    PreUpdate();
    EXPECT_EQ(m_oMove.m_vValues.size(), published) << "nothing while inactive";
}

// Saving the loaded object again and comparing the bytes covers each stored field without naming
// it. No entity is built here, so the picker may name a component that does not exist.
TEST_F(BasicPadController, StoredPickersRoundTrip)
{
    PickCpnt(m_oSettings.m_oButton3Cpnt, "C");
    qCEntityCpntBasicPadControllerSettings read;
    const std::vector<u8> bytes = SaveBinaryBytes(m_oSettings);
    ASSERT_TRUE(LoadBinaryBytes(bytes, read));
    EXPECT_EQ(SaveBinaryBytes(read), bytes);
    std::vector<u8> cut = bytes;
    // With its last two bytes gone the data must be refused. It is read into a separate object
    // because a failed load may leave it half filled.
    cut.resize(cut.size() - 2);
    qCEntityCpntBasicPadControllerSettings broken;
    EXPECT_FALSE(LoadBinaryBytes(cut, broken));
}
} // namespace BasicPadControllerTest
