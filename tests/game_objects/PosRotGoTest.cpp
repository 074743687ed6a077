/*
 * Checks placed game objects: how a stored transform relates to the one used while the game runs,
 * how both behave on loading and at game stop, and how a mesh component and an extent follow their
 * owner. Setting the stored position of a dynamic object also sets its current one, while the
 * world setters change only the current one until a stop or a load brings the stored one back. The
 * extent tests ask in world space about a volume whose shape and place come from its matrix.
 */
#include "game_objects/ExtentGo.h"
#include "game_objects/GoComponent.h"
#include "game_objects/GoCptGeometry.h"
#include "game_objects/PosRotGo.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// The bases are registered as abstract, so these empty subclasses give the tests objects to create
// without adding behaviour of their own.
class CStatic : public qCPosRotGo
{
};
class CMoving : public qCDynPosRotGo
{
};
class CSolid : public qCPosRotSolidGO
{
};
class CVolume : public qCExtentGo
{
};

// Records where its owner stands in the world when the game stops.
class CStopWitness : public qCGoComponent
{
public:
    // Reads the position during the component's own stop, the only moment that shows whether the
    // owner has already gone back to its stored transform.
    void OnGameStop() override
    {
        qCGoComponent::OnGameStop();
        m_v3SeenAtStop = GetOwnerGo()->GetWorldPosition();
    }
    // Starts at a value no test uses, so a stop that never reaches the component can't pass by
    // chance.
    qCVec3 m_v3SeenAtStop{-1.0f, -1.0f, -1.0f};
};

class PosRotGoTest : public ::testing::Test
{
protected:
    // The metadata has to be up before classes are looked up by name or objects are written as
    // text.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(PosRotGoTest, RegistersTheBasesAsAbstractWithTheirLabels)
{
    struct SCase
    {
        const char* m_pName;
        u32 m_uTypeId;
        const char* m_pLabel;
        u16 m_uMinor;
    };
    const SCase cases[] = {
        {"qCPosRotGo", 0x0053BFEEu, "Static position-rotation", 1},
        {"qCDynPosRotGo", 0x07282683u, "Dynamic position-rotation", 0},
        {"qCPosRotSolidGO", 0x00ADD85Du, "Engine pos+rot+mesh", 0},
        {"qCMatrixGo", 0x0053BFF5u, "Matrix", 0},
        {"qCDynMatrixGo", 0x0053BFF6u, "Dynamic matrix", 0},
        {"qCExtentGo", 0x0053BFF4u, "Extent", 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        const qIMetaClass* meta = FindMetaClassByName(c.m_pName, false);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->GetTypeId(), c.m_uTypeId);
        // The abstract flag and the version are read through qCMetaClass, so the interface pointer
        // from the lookup is cast first.
        EXPECT_TRUE(static_cast<const qCMetaClass*>(meta)->IsAbstract());
        EXPECT_EQ(std::string(meta->GetLabel().GetData()), c.m_pLabel);
        EXPECT_EQ(static_cast<const qCMetaClass*>(meta)->GetVersion().m_u16Minor, c.m_uMinor);
    }
}

TEST_F(PosRotGoTest, WorldSettersMoveOnlyTheRunTimeTransformOfDynamicObjects)
{
    const qCVec3 stored(1.0f, 2.0f, 3.0f);
    const qCVec3 moved(7.0f, 8.0f, 9.0f);
    // A unit quaternion with the real part last: 0.36 + 0.64 = 1. It differs from the identity (0,
    // 0, 0, 1), so an ignored rotation is easy to tell from an accepted one.
    const qCQuaternion turned(0.0f, 0.6f, 0.0f, 0.8f);

    CStatic still;
    EXPECT_EQ(still.GetWorldPosition(), qCVec3(0, 0, 0));
    EXPECT_EQ(still.GetWorldRotation(), qCQuaternion(0, 0, 0, 1));
    still.SetPosition(stored);
    still.SetWorldPosition(moved);
    still.SetWorldRotation(turned);
    EXPECT_EQ(still.GetPosition(), stored);
    EXPECT_EQ(still.GetWorldPosition(), stored) << "a plain object ignores the world setters";
    EXPECT_EQ(still.GetWorldRotation(), qCQuaternion(0, 0, 0, 1));

    CMoving mover;
    mover.SetPosition(stored);
    EXPECT_EQ(mover.GetWorldPosition(), stored) << "stored and current together";
    mover.SetWorldPosition(moved);
    mover.SetWorldRotation(turned);
    EXPECT_EQ(mover.GetPosition(), stored);
    EXPECT_EQ(mover.GetWorldPosition(), moved);
    EXPECT_EQ(mover.GetWorldRotation(), turned);
    // The stop alone brings the stored transform back; no game start is needed before it.
    mover.OnGameStop();
    EXPECT_EQ(mover.GetWorldPosition(), stored);
    EXPECT_EQ(mover.GetWorldRotation(), qCQuaternion(0, 0, 0, 1));

    // Loading (either format) resets the current transform to the stored one.
    mover.SetWorldPosition(moved);
    CMoving loaded;
    // Both objects stand at (7, 8, 9) before the load, so finding (1, 2, 3) afterwards shows that
    // the load replaced the current position and that the moved one wasn't carried over.
    loaded.SetWorldPosition(moved);
    ASSERT_TRUE(LoadFromText(loaded, SaveAsText(mover)));
    EXPECT_EQ(loaded.GetPosition(), stored);
    EXPECT_EQ(loaded.GetWorldPosition(), stored);

    // The object stands at (1, 2, 3) without rotation, so the local point (1, 0, 0) lands at x = 1
    // + 1 = 2 with y and z unchanged.
    EXPECT_EQ(still.LocalToWorld(qCVec3(1, 0, 0)), qCVec3(2, 2, 3));
    SetWorldRotationEuler(mover, qCVec3(0.0f, 0.5f, 0.0f));
    qCQuaternion expected;
    expected.SetFromEuler(qCVec3(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(mover.GetWorldRotation(), expected);
    EXPECT_EQ(mover.GetRotation(), qCQuaternion(0, 0, 0, 1));
}

TEST_F(PosRotGoTest, GameStopResetsBeforeTheComponentsStop)
{
    CMoving mover;
    auto* witness = new CStopWitness;
    ASSERT_TRUE(mover.AddComponent(witness, "Witness"_qs, true));
    mover.SetPosition(qCVec3(1, 2, 3));
    mover.OnGameStart();
    mover.SetWorldPosition(qCVec3(5, 5, 5));
    // The owner is at (5, 5, 5) when the stop begins. Had the components been stopped first, the
    // witness would have seen that instead of (1, 2, 3).
    mover.OnGameStop();
    EXPECT_EQ(witness->m_v3SeenAtStop, qCVec3(1, 2, 3));
}

TEST_F(PosRotGoTest, PositionAndRotationAreStoredUnnamed)
{
    CMoving mover;
    mover.SetPosition(qCVec3(1.5f, 2.5f, 3.5f));
    mover.SetRotation(qCQuaternion(0.0f, 0.6f, 0.0f, 0.8f));
    const std::string text = SaveAsText(mover);
    // The numbers are written with "(null)" where a member name would be. The value 0.8 appears as
    // 0.800000012 because that is the nearest float written with nine digits.
    EXPECT_NE(text.find("f|(null)=1.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("f|(null)=0.800000012\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("f|x="), std::string::npos) << text;
}

TEST_F(PosRotGoTest, SolidObjectOwnsItsMainMeshAndNeedsNoNode)
{
    CSolid solid;
    // The mesh is there right after construction and is also the object's first component, so it
    // is saved and loaded together with the other components.
    qCGoCptGeometry* mesh = solid.GetGeometryComponent();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(solid.GetComponentCount(), 1u);
    EXPECT_EQ(solid.GetComponent(0), mesh);
    EXPECT_EQ(std::string(mesh->GetName().GetData()), "Main Mesh");
    EXPECT_EQ(mesh->GetOwnerGo(), &solid);
    EXPECT_EQ(mesh->GetNode(), nullptr);

    solid.SetPosition(qCVec3(4, 5, 6));
    EXPECT_EQ(solid.GetCurrentPosition(), qCVec3(4, 5, 6));
    solid.SetRotation(qCQuaternion(0.0f, 0.6f, 0.0f, 0.8f));
    EXPECT_EQ(solid.GetCurrentRotation(), qCQuaternion(0, 0, 0, 1)) << "the rotation reaches it on entry";
    // Has no expectation of its own; the update simply has to get through while the mesh has no
    // node.
    solid.GameUpdate(qSTime());

    // The component travels inside the object.
    mesh->m_v3Scale = qCVec3(2, 2, 2);
    CSolid loaded;
    // The changed scale shows that the loaded values went into the mesh the new object already
    // had. Saving again and comparing the text would reveal a second mesh or a lost value.
    const std::string text = SaveAsText(solid);
    ASSERT_TRUE(LoadFromText(loaded, text));
    EXPECT_EQ(loaded.GetPosition(), qCVec3(4, 5, 6));
    EXPECT_EQ(loaded.GetGeometryComponent()->m_v3Scale, qCVec3(2, 2, 2));
    EXPECT_EQ(SaveAsText(loaded), text);
}

TEST_F(PosRotGoTest, ExtentQueriesWorkThroughAScaledMatrix)
{
    CVolume volume;
    struct SCase
    {
        qCVec3 m_v3Point;
        bool m_bPlain;
        bool m_bScaled;
    };
    const SCase cases[] = {
        {{0.0f, 0.0f, 0.0f}, true, true},
        {{0.99f, 0.0f, 0.0f}, true, true},
        {{1.01f, 0.0f, 0.0f}, false, true},
        {{1.5f, 0.0f, 0.0f}, false, true},
        {{2.01f, 0.0f, 0.0f}, false, false},
        {{0.0f, 1.01f, 0.0f}, false, false},
    };
    // The arguments are the three axes followed by the position, so only x is doubled. A point at
    // x = 1.5 is 0.75 in local space and inside; 2.01 is 1.005 and outside. In y the limit stays
    // at 1, so 1.01 is out under both matrices.
    qCMatrix4 scaled(qCVec3(2, 0, 0), qCVec3(0, 1, 0), qCVec3(0, 0, 1), qCVec3(0, 0, 0));
    for (const SCase& c : cases)
    {
        volume.SetMatrix(qCMatrix4::Identity);
        EXPECT_EQ(volume.ContainsWorldPoint(c.m_v3Point), c.m_bPlain) << c.m_v3Point.m_fX;
        EXPECT_EQ(volume.GetWorldPointWeight(c.m_v3Point), c.m_bPlain ? 1.0f : 0.0f);
        volume.SetMatrix(scaled);
        EXPECT_EQ(volume.ContainsWorldPoint(c.m_v3Point), c.m_bScaled) << c.m_v3Point.m_fX;
    }

    // Moved to x = 10, the volume ends at 11, and a margin of 0.5 extends that to 11.5. So 11.4 is
    // in and 11.6 is out.
    volume.SetMatrix(qCMatrix4(qCVec3(1, 0, 0), qCVec3(0, 1, 0), qCVec3(0, 0, 1), qCVec3(10, 0, 0)));
    EXPECT_TRUE(volume.ContainsWorldPointWithMargin(qCVec3(11.4f, 0, 0), 0.5f));
    EXPECT_FALSE(volume.ContainsWorldPointWithMargin(qCVec3(11.6f, 0, 0), 0.5f));
    // Only the coordinate that is outside moves: x goes from 20 to the border at 11, while y = 0.5
    // was inside and stays.
    const qCVec3 clamped = volume.ClampWorldPoint(qCVec3(20.0f, 0.5f, 0.0f), 0.0f);
    EXPECT_NEAR(clamped.m_fX, 11.0f, 1e-5f);
    EXPECT_NEAR(clamped.m_fY, 0.5f, 1e-5f);

    // A fixed start value makes the points the same on each run. The seed is passed by address and
    // changed by the call, so successive calls continue the sequence.
    u32 seed = 1234u;
    for (int i = 0; i < 50; ++i)
    {
        const u32 before = seed;
        const qCVec3 p = volume.GetRandomWorldPoint(&seed);
        EXPECT_NE(seed, before) << "the seed advances";
        // The small extra margin allows for rounding on points at the border; the 1.0001 below
        // does the same for a margin of 1.
        EXPECT_TRUE(volume.ContainsWorldPointWithMargin(p, 1e-4f)) << p.m_fX;
        const qCVec3 q = volume.GetRandomWorldPointWithMargin(&seed, 1.0f);
        EXPECT_TRUE(volume.ContainsWorldPointWithMargin(q, 1.0001f)) << q.m_fX;
    }
}
} // namespace
