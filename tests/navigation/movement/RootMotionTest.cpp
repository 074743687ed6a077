// Root motion: the translation along forward and side, scale and factor, the picked direction, the
// rotation, and one listener across reactivation.
#include "navigation/movement/RootMotion.h"

#include "entity/EntityLogicTestSupport.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "maths/Quaternion.h"
#include "navigation/navmesh/OlderMinor.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace RootMotionTest
{
using C = qCEntityCpntRootMotion;

// Spawn builds an entity with a graphic object and a root motion component, and Signal plays the
// part of the animation update by calling the listeners which the component registered on the
// graphic object. A test sets the scale, factor and direction first, then spawns, signals a motion
// matrix and looks at how the entity moved or turned.
class RootMotion : public EntityLogicTest
{
protected:
    C* Spawn(f32 yaw)
    {
        NameSettings(m_oRoot, "Root");
        PickSource(m_oRoot.m_oDirection, qCEntityValueUnion::Type_Vec3);
        Add(m_oGraphic);
        Add(m_oRoot);
        Build();
        // A turn about y as a quaternion takes half the angle: a quarter turn gives (0, 0.7071, 0,
        // 0.7071).
        m_pEntity->SetRotation(qCQuaternion(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f)));
        auto* root = Get<C>("Root");
        root->Activate();
        return root;
    }
    // What the graphic object does on an animation update.
    void Signal(const qCMatrix4& motion)
    {
        // The list is copied before the calls, so a listener that registers or leaves while being
        // called does not disturb the loop.
        const qCTVector<qSDelegate> listeners = Get<C>("Root")->m_pGraphicObject->m_vRootMotionListeners;
        for (const qSDelegate& listener : listeners)
            qCEntityCpnt3dGraphicObject::RootMotionListener::Call(listener, motion);
    }
    qCEntityCpnt3dGraphicObjectSettings m_oGraphic;
    qCEntityCpntRootMotionSettings m_oRoot;
};

TEST_F(RootMotion, TranslationGoesAlongForwardAndSideScaledAndFactored)
{
    struct Case
    {
        const char* what;
        f32 yaw, scale, factor;
        qCVec3 translation;
        qCVec3 moved;
    };
    // A quarter turn in radians. It takes forward from +z to +x and side from +x to -z, hence the
    // expected (2, 0, 0) and (0, 0, -1) in the turned cases.
    const f32 h = 1.5707964f;
    const Case cases[] = {
        {"forward", 0.0f, 1.0f, 1.0f, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 2.0f}},
        {"side", 0.0f, 1.0f, 1.0f, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"turned a quarter", h, 1.0f, 1.0f, {0.0f, 0.0f, 2.0f}, {2.0f, 0.0f, 0.0f}},
        {"turned, side", h, 1.0f, 1.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {"scale 2 doubles", 0.0f, 2.0f, 1.0f, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 2.0f}},
        {"factor", 0.0f, 1.0f, 0.5f, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.5f}},
        {"vertical only moves nothing", 0.0f, 1.0f, 1.0f, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Scale and factor go in before Spawn, so each case builds its own entity from them.
        m_oGraphic.m_fUniformScale = c.scale;
        m_oRoot.m_oFactor.m_oDefault.SetFloat(c.factor);
        Spawn(c.yaw);
        // Starting away from the origin shows that the motion is added to the position and does
        // not replace it.
        m_pEntity->SetPositionRaw(qCVec3(1.0f, 2.0f, 3.0f), "");
        qCMatrix4 motion;
        motion.SetTranslation(c.translation);
        Signal(motion);
        const qCVec3 moved = m_pEntity->GetPosition() - qCVec3(1.0f, 2.0f, 3.0f);
        for (u32 i = 0; i < 3; ++i)
            EXPECT_NEAR(moved[i], c.moved[i], 1e-5f) << i;
        // The entity goes before the settings list it was built from is emptied. The source must
        // then be added again, as the next Spawn adds only the graphic object and the root motion.
        m_pEntity.reset();
        m_vpSettings.Clear();
        Add(m_oSource);
    }
}

TEST_F(RootMotion, PickedDirectionRotationAndOneListener)
{
    // A zero picked direction: no forward and no side, nothing moves; the rotation still applies
    // with a factor of 0.
    m_oRoot.m_bUseDirection = true;
    m_oRoot.m_oFactor.m_oDefault.SetFloat(0.0f);
    C* root = Spawn(0.0f);
    qCMatrix4 motion;
    motion.SetTranslation(qCVec3(1.0f, 0.0f, 1.0f));
    qCQuaternion turn;
    // Half a radian about y. The matrix rows 0 to 2 take the rotated x, y and z axes, which is the
    // rotation part of the motion.
    turn.SetFromAxisAngle(0.5f, qCVec3(0.0f, 1.0f, 0.0f));
    const qCVec3 x = turn.Rotate(qCVec3(1.0f, 0.0f, 0.0f)), y = turn.Rotate(qCVec3(0.0f, 1.0f, 0.0f)),
                 z = turn.Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    motion.SetRow(0, x);
    motion.SetRow(1, y);
    motion.SetRow(2, z);
    Signal(motion);
    EXPECT_EQ(m_pEntity->GetPosition(), qCVec3(0.0f, 0.0f, 0.0f));
    // Only the size of the turn is compared, not its sign.
    EXPECT_NEAR(std::fabs(m_pEntity->GetRotation().GetYaw()), 0.5f, 1e-4f);

    root->Deactivate();
    root->Activate();
    // Deactivating has to take the listener off again. Otherwise the second activation would leave
    // two, and each motion would be applied twice.
    EXPECT_EQ(root->m_pGraphicObject->m_vRootMotionListeners.GetCount(), 1u) << "registered once";
    root->Deactivate();
    EXPECT_EQ(root->m_pGraphicObject->m_vRootMotionListeners.GetCount(), 0u);
}

TEST_F(RootMotion, StoredMinors)
{
    m_oRoot.m_bUseDirection = true;
    m_oRoot.m_oDirection.m_oDefault.SetVec3(qCVec3(1.0f, 0.0f, 0.0f));
    m_oRoot.m_oFactor.m_oDefault.SetFloat(3.0f);
    for (u16 minor = 0; minor <= qCEntityCpntRootMotionSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        std::vector<u8> bytes;
        {
            const COlderMinor<qCEntityCpntRootMotionSettings> older(minor);
            bytes = SaveBinaryBytes(m_oRoot);
        }
        qCEntityCpntRootMotionSettings read;
        ASSERT_TRUE(LoadBinaryBytes(bytes, read));
        // The direction is stored in each minor, the factor from minor 1 and the switch from minor
        // 2. A record of minor 0 therefore reads back with factor 1 and the switch off.
        EXPECT_EQ(read.m_bUseDirection, minor >= 2);
        EXPECT_EQ(read.m_oDirection.m_oDefault.GetVec3(), qCVec3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(read.m_oFactor.m_oDefault.GetFloat(), minor >= 1 ? 3.0f : 1.0f);
    }
}
} // namespace RootMotionTest
