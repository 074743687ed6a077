/*
 * Checks the editor handles that let a position, rotation, radius or angle be drawn, picked and
 * dragged in 3D. A small reflected class registers its fields and binds aspects to them; a test
 * then wraps an object, an aspect and a handle index in a subject and asks it for an access
 * interface, which leads to that aspect's own adapter. Calls on the interface read and write the
 * fields of the object, and the tests compare these with values worked out by hand. The aspects
 * are static and shared by the tests, so the meta system has to be started first, while each test
 * gets a new object. The last test does the same with the control points of a Bezier spline.
 */
#include "meta/MetaTestSupport.h"

#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "maths/Quaternion.h"
#include "maths/ShapeRecords.h"
#include "meta/Access.h"
#include "meta/AngleMetaAspect.h"
#include "meta/MetaField.h"
#include "meta/PosRotMetaAspect.h"
#include "meta/RadiusMetaAspect.h"
#include "meta/Serializable.h"
#include "meta/maths/MathsReflection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The object being edited. Position, radius and angle are each used by more than one aspect, so a
// change to one field can move the handles of several.
class qCTestHandleHolder : public qISerializable
{
    Q_META_CLASS(qCTestHandleHolder, 0x7E575101u)

public:
    qCVec3 m_v3Pos;
    qCQuaternion m_qRot;
    qCVec3 m_v3Reference;
    f32 m_fRadius = 2.0f;
    f32 m_fAngle = 1.5707964f;

    // These pointers are null until _RegisterMembers has run. Afterwards they give the tests
    // direct access to the aspects of the class.
    static inline qCPosRotMetaAspect* s_pPosRot = nullptr;
    static inline qCPosRotMetaAspect* s_pPosition = nullptr;
    static inline qCRadiusMetaAspect* s_pRadius = nullptr;
    static inline qCAngleMetaAspect* s_pAngle = nullptr;
    static inline u32 s_uFirstAspectId = 0;

    // Passed to the registration macro below the class. The fields are registered first because
    // the aspects are bound to the field pointers returned here.
    static void _RegisterMembers(qIMetaClass* meta)
    {
        using C = qCTestHandleHolder;
        auto* pos = RegisterMetaAttribute<C, &C::m_v3Pos>(meta, 0x7E575111u, "m_v3Pos"_qs);
        auto* rot = RegisterMetaAttribute<C, &C::m_qRot>(meta, 0x7E575112u, "m_qRot"_qs);
        auto* radius = RegisterMetaAttribute<C, &C::m_fRadius>(meta, 0x7E575113u, "m_fRadius"_qs);
        auto* angle = RegisterMetaAttribute<C, &C::m_fAngle>(meta, 0x7E575114u, "m_fAngle"_qs);
        auto* klass = static_cast<qCMetaClass*>(meta);
        // Only looks at the next id without using it up. It has to be read before the first aspect
        // is added, as that aspect then receives exactly this id.
        s_uFirstAspectId = PeekNextMemberId();
        s_pPosRot = new qCPosRotMetaAspect();
        s_pPosRot->SetupPosRotExtents(pos, rot, qCVec3(1.0f, 2.0f, 3.0f));
        // The id is drawn while the arguments are evaluated, before AddAspect runs, so the
        // aspect's number comes ahead of those of its adapters.
        klass->AddAspect(s_pPosRot, NextMemberId(), qCTStringRef<qChar>());
        // The text becomes the label, not the name: this aspect still reports itself as unnamed.
        s_pPosition = AddPositionAspect(klass, "Target"_qs, pos);
        s_pRadius = new qCRadiusMetaAspect();
        s_pRadius->m_pRadiusField = radius;
        // Bound to the field and not to a value, so the centre follows the object's current
        // position.
        s_pRadius->m_oCentreSource = qSValueSource<qCVec3>(pos);
        klass->AddAspect(s_pRadius, 0, qCTStringRef<qChar>());
        s_pAngle = new qCAngleMetaAspect();
        s_pAngle->SetAngleSource(qSValueSource<f32>(angle));
        // The angle aspect reads radius and centre from the same fields as the radius aspect, so
        // its handles lie on the circle that aspect edits. Dragging them changes the angle.
        s_pAngle->m_oRadiusSource = qSValueSource<f32>(radius);
        s_pAngle->m_oCentreSource = qSValueSource<qCVec3>(pos);
        klass->AddAspect(s_pAngle, 0, "Angle"_qs);
    }
};

Q_META_CLASS_REGISTER(qCTestHandleHolder, qISerializable, MetaClassOption_None, &qCTestHandleHolder::_RegisterMembers)

namespace
{
using H = qCTestHandleHolder;

// Records what the aspects draw.
class CRecordingRenderer : public qCImRenderer
{
public:
    // Keeps only the latest arc but counts them all, so a test can tell that exactly one was
    // drawn.
    void DrawArc(const qSImArc& arc, const qSImDrawParams&) override
    {
        m_oArc = arc;
        ++m_iArcs;
    }
    // Keeps every arrow in drawing order; head size and colour are those of the last arrow.
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32 head, const qSImDrawParams& params) override
    {
        m_vArrows.push_back({from, to});
        m_fHead = head;
        m_oColour = params.m_oColor;
    }
    qSImArc m_oArc;
    int m_iArcs = 0;
    std::vector<std::pair<qCVec3, qCVec3>> m_vArrows;
    // Negative until an arrow is drawn, so a missing draw call cannot pass for a real head size.
    f32 m_fHead = -1.0f;
    qCColor m_oColour;
};

class EditAspectsTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. Starting the meta system is what fills the
    // static aspect pointers, so no test may read them earlier.
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        ASSERT_NE(H::s_pMetaClass, nullptr);
    }

    // Wraps the fixture's object by reference, so moves and turns made through the subject land in
    // m_oHolder. The index selects one of several handles, such as the two ends of the angle arc.
    qCSubject Subject(qIMetaAspect* aspect, u32 index = 0)
    {
        qCVariant value;
        value.SetReference(&m_oHolder, H::s_pMetaClass, false);
        return qCSubject(value, aspect, index);
    }

    // Gives null when the aspect has no adapter for the interface. The subject used for the lookup
    // is temporary; callers pass a subject again with each call on the result.
    template <class I>
    I* Access(qIMetaAspect* aspect)
    {
        return Subject(aspect).GetAccessOf<I>();
    }

    // Compares with a tolerance, since the expected values pass through square roots and rotations
    // and are rarely exact in f32.
    static void ExpectVec(const qCVec3& v, f32 x, f32 y, f32 z)
    {
        EXPECT_NEAR(v.m_fX, x, 1e-5f);
        EXPECT_NEAR(v.m_fY, y, 1e-5f);
        EXPECT_NEAR(v.m_fZ, z, 1e-5f);
    }

    // GoogleTest builds a new fixture for each test, so every test starts with the default field
    // values.
    H m_oHolder;
};

TEST_F(EditAspectsTest, AspectsAreNamedNumberedAndFindTheirOwnAdapters)
{
    EXPECT_EQ(Str(H::s_pPosRot->GetName()), "<unnamed aspect>");
    EXPECT_EQ(Str(H::s_pPosition->GetName()), "<unnamed aspect>");
    EXPECT_EQ(Str(H::s_pPosition->GetLabel()), "Target");
    // Each aspect draws its id before its three adapters do.
    EXPECT_EQ(H::s_pPosRot->GetId(), H::s_uFirstAspectId);
    // Ids count downwards. The first aspect takes one and its three adapters the next three, so
    // the second aspect is four below the first.
    EXPECT_EQ(H::s_pPosition->GetId(), H::s_uFirstAspectId - 4);
    EXPECT_EQ(Str(H::s_pAngle->GetName()), "Angle");

    // Same interface, different aspects: each subject finds its own adapter.
    auto* posRotMove = Access<qIMove3dAccess>(H::s_pPosRot);
    auto* radiusMove = Access<qIMove3dAccess>(H::s_pRadius);
    auto* angleMove = Access<qIMove3dAccess>(H::s_pAngle);
    ASSERT_TRUE(posRotMove && radiusMove && angleMove);
    EXPECT_NE(posRotMove, radiusMove);
    EXPECT_NE(radiusMove, angleMove);
    // Without a draw adapter of its own the aspect yields null, and not the draw adapter of the
    // radius or angle aspect on the same class.
    EXPECT_EQ(Access<qIDraw3dAccess>(H::s_pPosRot), nullptr);
    EXPECT_NE(Access<qIRotate3dAccess>(H::s_pPosRot), nullptr);
    EXPECT_EQ(Access<qIRotate3dAccess>(H::s_pRadius), nullptr);
    // Adapter names: the angle aspect keeps the radius names.
    qCMetaClass* meta = static_cast<qCMetaClass*>(H::s_pMetaClass);
    // The lookup needs both the interface and the aspect, as several aspects of this class offer
    // the same interface.
    qIMetaAdapter* angleDraw = meta->FindAdapter(GetAccessMetaClassOf<qIDraw3dAccess>(), H::s_pAngle, false);
    qIMetaAdapter* radiusDraw = meta->FindAdapter(GetAccessMetaClassOf<qIDraw3dAccess>(), H::s_pRadius, false);
    ASSERT_TRUE(angleDraw && radiusDraw);
    EXPECT_EQ(Str(angleDraw->GetName()), "RadiusDraw3d");
    EXPECT_EQ(Str(radiusDraw->GetName()), "RadiusDraw3d");
    EXPECT_EQ(Str(meta->FindAdapter(GetAccessMetaClassOf<qIPick3dAccess>(), H::s_pPosRot, false)->GetName()),
              "PosRotPick3d");

    // Handled members: the links' fields, not the others.
    const qIMetaMember* pos = meta->FindMemberById(0x7E575111u, false);
    const qIMetaMember* radius = meta->FindMemberById(0x7E575113u, false);
    const qIMetaMember* angle = meta->FindMemberById(0x7E575114u, false);
    EXPECT_TRUE(H::s_pPosRot->HandlesMember(pos));
    EXPECT_FALSE(H::s_pPosRot->HandlesMember(radius));
    EXPECT_TRUE(H::s_pRadius->HandlesMember(radius));
    // The position does feed this aspect as its centre, but being read as a source does not make a
    // field a handled member.
    EXPECT_FALSE(H::s_pRadius->HandlesMember(pos));
    EXPECT_TRUE(H::s_pAngle->HandlesMember(angle));
    EXPECT_FALSE(H::s_pAngle->HandlesMember(radius));
}

TEST_F(EditAspectsTest, NullOwnerMakesNoAdapters)
{
    qCRadiusMetaAspect aspect;
    // Adapters draw ids when they are made, so an unchanged next id shows that none were created.
    const u32 next = PeekNextMemberId();
    aspect.SetOwner(nullptr);
    EXPECT_EQ(PeekNextMemberId(), next);
    EXPECT_EQ(aspect.GetOwner(), nullptr);
}

TEST_F(EditAspectsTest, HandleColourRule)
{
    qCRadiusMetaAspect aspect;
    qSDraw3dState state;
    state.m_oColor = qCColor(0.1f, 0.2f, 0.3f, 1.0f);
    const qCSubject subject = Subject(&aspect);
    // Comparing addresses shows that the state's own colour is handed back, not a copy. The result
    // therefore must not be used after the state is gone.
    EXPECT_EQ(aspect.GetHandleColor(subject, state, nullptr), &state.m_oColor);
    // A false condition turns the handle grey at full opacity, whatever colour the state holds.
    aspect.m_oCondition = qSValueSource<bool>(false);
    const qCColor* grey = aspect.GetHandleColor(subject, state, nullptr);
    EXPECT_EQ(grey->m_fR, 0.5f);
    EXPECT_EQ(grey->m_fA, 1.0f);
    // Index 0 is the normal colour, 1 the highlighted one and 2 the selected one.
    aspect.SetHandleColor(0, qCColor(0, 1, 0, 1));
    aspect.SetHandleColor(1, qCColor(0, 0, 1, 1));
    EXPECT_EQ(aspect.GetHandleColor(subject, state, nullptr)->m_fR, 0.5f); // the condition outranks colour 0
    aspect.m_oCondition = qSValueSource<bool>(true);
    EXPECT_EQ(aspect.GetHandleColor(subject, state, nullptr), &aspect.m_aoHandleColors[0]);
    state.m_uHighlighted = 1;
    EXPECT_EQ(aspect.GetHandleColor(subject, state, nullptr), &aspect.m_aoHandleColors[1]);
    // An unset colour falls back to the state's colour and not to colour 0 or 1, although both are
    // set here.
    state.m_uSelected = 1; // selected wins, and colour 2 is not in use
    EXPECT_EQ(aspect.GetHandleColor(subject, state, nullptr), &state.m_oColor);
}

TEST_F(EditAspectsTest, PosRotPickBoxFollowsReferenceFrameAndRejectsFlatExtents)
{
    m_oHolder.m_v3Pos = qCVec3(1.0f, 0.0f, 0.0f);
    qCPosRotMetaAspect aspect;
    aspect.SetupPosRotExtents(nullptr, nullptr, qCVec3(1.0f, 0.0f, 1.0f));
    // The box starts with recognisable numbers so that the check below can show that a refused
    // computation leaves its output alone.
    qCOBox3 box(qCMatrix4(), qCBox3(qCVec3(7, 7, 7), qCVec3(8, 8, 8)));
    // One zero extent is enough for refusal: y is 0 while x and z are 1.
    EXPECT_FALSE(aspect.ComputePickBounds(Subject(&aspect), box, nullptr));
    EXPECT_EQ(box.m_b3Box.m_v3Min.m_fX, 7.0f); // untouched

    // Position only: unit half-size cube on the position.
    auto* pick = Access<qIPick3dAccess>(H::s_pPosition);
    ASSERT_NE(pick, nullptr);
    f32 t = -1.0f;
    // With the position at x = 1 and a half size of 1 the cube spans x from 0 to 2. The vertical
    // segment at 1.5 goes through it, the one at 2.5 passes outside.
    EXPECT_EQ(pick->PickSegment(Subject(H::s_pPosition), nullptr, qCVec3(1.5f, 5, 0), qCVec3(1.5f, -5, 0), &t),
              qEPickResult_Hit);
    EXPECT_EQ(pick->PickSegment(Subject(H::s_pPosition), nullptr, qCVec3(2.5f, 5, 0), qCVec3(2.5f, -5, 0), &t),
              qEPickResult_Missed);

    // Local (1, 0, 0) inside a reference frame at (0, 0, 10) turned 90 degrees about y.
    aspect.SetupPosRotExtents(nullptr, nullptr, qCVec3(1.0f, 1.0f, 1.0f));
    aspect.m_oPositionSource = qSValueSource<qCVec3>(qCVec3(1.0f, 0.0f, 0.0f));
    aspect.m_oReferencePositionSource = qSValueSource<qCVec3>(qCVec3(0.0f, 0.0f, 10.0f));
    // A quaternion holds the sine and cosine of half the angle; for 90 degrees both are the square
    // root of 0.5.
    const f32 h = std::sqrt(0.5f);
    // The cast gives the null pointer a type so that the constructor taking a callback and a value
    // is chosen. With no callback, the given quaternion is used.
    aspect.m_oReferenceRotationSource = qSValueSource<qCQuaternion>(
        static_cast<qSValueSource<qCQuaternion>::Callback>(nullptr), qCQuaternion(0.0f, h, 0.0f, h));
    ASSERT_TRUE(aspect.ComputePickBounds(Subject(&aspect), box, nullptr));
    // Row 3 of the matrix holds the translation, here the centre of the box. The turned offset (0,
    // 0, -1) plus the frame's position (0, 0, 10) gives z = 9.
    qCVec3 centre = box.m_m4Transform.GetRow(3);
    // x turned 90 degrees about y points to -z.
    ExpectVec(centre, 0.0f, 0.0f, 9.0f);
}

TEST_F(EditAspectsTest, PosRotMoveTakesTheDeltaIntoTheReferenceFrame)
{
    qCPosRotMetaAspect aspect;
    qCMetaClass* meta = static_cast<qCMetaClass*>(H::s_pMetaClass);
    // The lookup returns the general member type. The downcast holds because this id was
    // registered for the field m_v3Pos.
    const auto* pos = static_cast<const qIMetaField*>(meta->FindMemberById(0x7E575111u, false));
    aspect.SetupPosRot(pos, nullptr, nullptr);
    m_oHolder.m_v3Pos = qCVec3(1.0f, 2.0f, 3.0f);
    // No reference frame is bound yet, so the delta is added as it is: x goes from 1 to 2.
    aspect.Move(Subject(&aspect), qCVec3(1.0f, 0.0f, 0.0f), nullptr);
    ExpectVec(m_oHolder.m_v3Pos, 2.0f, 2.0f, 3.0f);

    const f32 h = std::sqrt(0.5f);
    aspect.m_oReferenceRotationSource = qSValueSource<qCQuaternion>(
        static_cast<qSValueSource<qCQuaternion>::Callback>(nullptr), qCQuaternion(0.0f, h, 0.0f, h));
    // The world delta is turned by the inverse of the reference rotation before it is added, so it
    // ends up on z: 3 + 1 = 4.
    aspect.Move(Subject(&aspect), qCVec3(1.0f, 0.0f, 0.0f), nullptr);
    // World x is the reference frame's local +z (its local x maps to world -z).
    ExpectVec(m_oHolder.m_v3Pos, 2.0f, 2.0f, 4.0f);

    // Unbound sink: a silent no-op.
    qCPosRotMetaAspect unbound;
    unbound.Move(Subject(&unbound), qCVec3(5.0f, 0.0f, 0.0f), nullptr);
    ExpectVec(m_oHolder.m_v3Pos, 2.0f, 2.0f, 4.0f);
}

TEST_F(EditAspectsTest, PosRotRotateComposesOnTheLeftWithoutNormalising)
{
    auto* rotate = Access<qIRotate3dAccess>(H::s_pPosRot);
    ASSERT_NE(rotate, nullptr);
    const qCSubject subject = Subject(H::s_pPosRot);
    // An angle of zero gives the identity quaternion, so w stays 1 whatever the axis.
    rotate->Rotate(subject, qCVec3(), qCVec3(0.0f, 1.0f, 0.0f), 0.0f);
    EXPECT_EQ(m_oHolder.m_qRot.m_fW, 1.0f);
    rotate->Rotate(subject, qCVec3(), qCVec3(0.0f, 1.0f, 0.0f), 3.14159265f);
    rotate->Rotate(subject, qCVec3(), qCVec3(0.0f, 1.0f, 0.0f), 3.14159265f);
    // Two half turns make a full turn, which as a quaternion is w = -1: the same orientation as
    // the start with the opposite sign. The sign is kept, so code comparing rotations must not
    // expect +1.
    EXPECT_NEAR(m_oHolder.m_qRot.m_fW, -1.0f, 1e-6f);
    EXPECT_NEAR(m_oHolder.m_qRot.m_fY, 0.0f, 1e-6f);
    // The axis is used as given: a doubled axis doubles the vector part.
    m_oHolder.m_qRot = qCQuaternion();
    // The vector part is the axis times the sine of half the angle: 2 * sin(90 degrees) = 2.
    // Callers that want a pure rotation have to pass an axis of length 1.
    rotate->Rotate(subject, qCVec3(), qCVec3(0.0f, 2.0f, 0.0f), 3.14159265f);
    EXPECT_NEAR(m_oHolder.m_qRot.m_fY, 2.0f, 1e-6f);
    qCQuaternion world;
    // No reference rotation is bound, so the world rotation equals the stored one.
    rotate->GetRotation(subject, world);
    EXPECT_NEAR(world.m_fY, 2.0f, 1e-6f);
}

TEST_F(EditAspectsTest, RadiusDrawPickAndDrag)
{
    m_oHolder.m_v3Pos = qCVec3(1.0f, 0.0f, 0.0f);
    m_oHolder.m_fRadius = 2.0f;
    const qCSubject subject = Subject(H::s_pRadius);

    CRecordingRenderer renderer;
    qSDraw3dState state;
    state.m_oColor = qCColor(0.2f, 0.4f, 0.6f, 1.0f);
    Access<qIDraw3dAccess>(H::s_pRadius)->Draw(subject, renderer, state);
    ASSERT_EQ(renderer.m_vArrows.size(), 2u);
    // The handle sits at the centre plus the radius along z: (1, 0, 0) + (0, 0, 2). The first
    // arrow ends there and the second starts there.
    ExpectVec(renderer.m_vArrows[0].second, 1.0f, 0.0f, 2.0f);
    ExpectVec(renderer.m_vArrows[1].first, 1.0f, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(renderer.m_fHead, 0.3f);
    EXPECT_EQ(renderer.m_oColour.m_fG, 0.4f);

    auto* pick = Access<qIPick3dAccess>(H::s_pRadius);
    f32 t = 0.0f;
    // Picking works along the whole circle, not just at the handle: this segment passes the side
    // at x = 3, missing it by 0.05. The other one, 0.15 away, is too far out.
    EXPECT_EQ(pick->PickSegment(subject, nullptr, qCVec3(3.05f, 1, 0), qCVec3(3.05f, -1, 0), &t), qEPickResult_Hit);
    // The result is a fraction of the segment: going from y = 1 to y = -1, the circle's plane y =
    // 0 is reached halfway.
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_EQ(pick->PickSegment(subject, nullptr, qCVec3(3.15f, 1, 0), qCVec3(3.15f, -1, 0), &t), qEPickResult_Missed);
    qCOBox3 box{qCMatrix4(), qCBox3{}};
    pick->GetPickBounds(subject, box, nullptr);
    // The bounds enclose only the handle at (1, 0, 2), with a margin of 0.1 on each side.
    ExpectVec(box.m_b3Box.m_v3Min, 0.9f, -0.1f, 1.9f);

    auto* move = Access<qIMove3dAccess>(H::s_pRadius);
    qSTransformAxes axes;
    move->GetAllowedAxes(axes);
    EXPECT_FALSE(axes.m_bX);
    EXPECT_FALSE(axes.m_bY);
    EXPECT_TRUE(axes.m_bZ);
    // Moves the handle from z = 2 onto the centre, giving radius 0. The next drag starts from
    // there and ends at z = -1.5, whose distance is 1.5.
    move->Move(subject, qCVec3(0.0f, 0.0f, -2.0f), nullptr);
    EXPECT_FLOAT_EQ(m_oHolder.m_fRadius, 0.0f);
    move->Move(subject, qCVec3(0.0f, 0.0f, -1.5f), nullptr); // past the centre: still a distance
    EXPECT_FLOAT_EQ(m_oHolder.m_fRadius, 1.5f);
}

TEST_F(EditAspectsTest, AngleArcHandlesAndDrags)
{
    m_oHolder.m_v3Pos = qCVec3();
    m_oHolder.m_fRadius = 2.0f;
    m_oHolder.m_fAngle = 1.5707964f;
    qSArcFrame frame;
    H::s_pAngle->GetArcFrame(Subject(H::s_pAngle), frame, nullptr);
    // No direction source is bound, so forward falls back to +z and side to +x; the handle
    // positions below are measured in this frame.
    ExpectVec(frame.m_v3Forward, 0.0f, 0.0f, 1.0f); // zero direction
    ExpectVec(frame.m_v3Side, 1.0f, 0.0f, 0.0f);
    const f32 r2 = std::sqrt(2.0f);
    // The angle is split evenly around forward, so the handles of a 90 degree arc lie at -45 and
    // +45 degrees: 2 * sin(45 degrees) is the square root of 2.
    ExpectVec(H::s_pAngle->GetHandlePosition(frame, 0), -r2, 0.0f, r2);
    ExpectVec(H::s_pAngle->GetHandlePosition(frame, 1), r2, 0.0f, r2);

    CRecordingRenderer renderer;
    Access<qIDraw3dAccess>(H::s_pAngle)->Draw(Subject(H::s_pAngle), renderer, qSDraw3dState());
    EXPECT_EQ(renderer.m_iArcs, 1);
    EXPECT_EQ(renderer.m_oArc.m_uSegments, 16u);
    // The arc's end is half the field's value, as it is measured from the forward axis.
    EXPECT_FLOAT_EQ(renderer.m_oArc.m_fEndAngle, 1.5707964f * 0.5f);

    // Pick bounds around the handle the subject's index selects.
    qCOBox3 box{qCMatrix4(), qCBox3{}};
    Access<qIPick3dAccess>(H::s_pAngle)->GetPickBounds(Subject(H::s_pAngle, 1), box, nullptr);
    EXPECT_NEAR(box.m_b3Box.m_v3Min.m_fX, r2 - 0.1f, 1e-5f);

    auto* move = Access<qIMove3dAccess>(H::s_pAngle);
    // The angle is measured in the plane of forward and side, so movement at right angles to it
    // has no effect.
    move->Move(Subject(H::s_pAngle, 0), qCVec3(0.0f, 5.0f, 0.0f), nullptr); // y only: no change
    EXPECT_NEAR(m_oHolder.m_fAngle, 1.5707964f, 1e-5f);
    // The handle goes from (-r2, 0, r2) to (-2 * r2, 0, 0), which is 90 degrees from forward. The
    // field holds twice that, 180 degrees. The handle is now farther out than the radius, but only
    // its direction counts.
    move->Move(Subject(H::s_pAngle, 0), qCVec3(-r2, 0.0f, -r2), nullptr); // lower end to -x: wider
    EXPECT_NEAR(m_oHolder.m_fAngle, 3.14159265f, 1e-5f);
    // Restores the starting angle so that the second drag also begins at 45 degrees.
    m_oHolder.m_fAngle = 1.5707964f;
    move->Move(Subject(H::s_pAngle, 1), qCVec3(r2, 0.0f, -r2), nullptr); // upper end the same way: negative
    EXPECT_NEAR(m_oHolder.m_fAngle, -3.14159265f, 1e-5f);
}

TEST_F(EditAspectsTest, AngleSideAxisStaysDefinedLookingStraightUp)
{
    qCAngleMetaAspect aspect;
    // Forward is parallel to the y axis here, so a cross product of the two would be zero and give
    // no side axis. The expected side is therefore the fallback +x. The length of 3 also shows
    // that forward is normalised.
    aspect.m_oDirectionSource = qSValueSource<qCVec3>(qCVec3(0.0f, 3.0f, 0.0f));
    qSArcFrame frame;
    aspect.GetArcFrame(Subject(&aspect), frame, nullptr);
    ExpectVec(frame.m_v3Forward, 0.0f, 1.0f, 0.0f);
    ExpectVec(frame.m_v3Side, 1.0f, 0.0f, 0.0f);
}
} // namespace

#include "maths/Spline.h"

namespace
{
TEST_F(EditAspectsTest, SplineControlPointsMoveThroughTheirPositionAspects)
{
    qIMetaClass* meta = qSTMathsMetaClass<qCBezierSpline>::Get();
    ASSERT_NE(meta, nullptr);
    qIMetaAspect* point1 = nullptr;
    u32 labelled = 0;
    // Counts the labels that start with "Point " and keeps the aspect labelled "Point 1", so the
    // test does not depend on the order in which aspects are registered.
    for (qIMetaAspect* aspect : meta->GetAspects())
    {
        const std::string label = Str(aspect->GetLabel());
        labelled += label.rfind("Point ", 0) == 0 ? 1u : 0u;
        if (label == "Point 1")
            point1 = aspect;
    }
    EXPECT_EQ(labelled, 4u);
    ASSERT_NE(point1, nullptr);
    qCBezierSpline spline;
    // Held by value, so it still has the old position after the move changes the spline.
    const qCVec3 before = spline.Ui_GetWorldTargetPos1();
    qCVariant value;
    // The variant refers to the local spline, so the move changes this object, which has to
    // outlive the subject.
    value.SetReference(&spline, meta, false);
    const qCSubject subject(value, point1, 0);
    auto* move = subject.GetAccessOf<qIMove3dAccess>();
    ASSERT_NE(move, nullptr);
    move->Move(subject, qCVec3(1.0f, 2.0f, 3.0f), nullptr);
    ExpectVec(spline.Ui_GetWorldTargetPos1(), before.m_fX + 1.0f, before.m_fY + 2.0f, before.m_fZ + 3.0f);
    // No rotation sink: turning changes nothing.
    EXPECT_NE(subject.GetAccessOf<qIRotate3dAccess>(), nullptr);
}
} // namespace
