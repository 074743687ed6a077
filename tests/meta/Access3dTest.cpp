/*
 * Exercises the access objects that let a subject be picked, moved and bounded in 3D. Picking
 * starts from the bounds an access writes into a box: PickRect tests the corners of that box on
 * the screen, and GetSelectionBounds merges the boxes of several subjects, found through the
 * access attached to their meta class. Moves are driven with and without their function or field,
 * which fixes the do-nothing defaults too. Tests that look up or attach to meta classes need the
 * meta system started first.
 */
#include "meta/MetaTestSupport.h"

#include "maths/MatrixViewProjection.h"
#include "maths/OBox.h"
#include "meta/Access.h"
#include "meta/MetaField.h"
#include "meta/Subject.h"
#include "meta/maths/MathsReflection.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstddef>
#include <type_traits>

namespace
{
// Bounds given as they are; or none (the box stays all zero).
class CBoxPick : public qIPick3dAccess
{
public:
    qCOBox3 m_oBounds;
    bool m_bGiven = true;
    void GetPickBounds(const qCSubject&, qCOBox3& out, void*) override
    {
        // Leaving out untouched is how an access says it has no bounds; PickRect then answers
        // NotPickable.
        if (m_bGiven)
            out = m_oBounds;
    }
};

// Identity view-projection on a 200 x 200 screen: x, y in [-1, 1] map to pixels 0 to 200.
qSViewProjection Screen200()
{
    qSViewProjection view;
    view.m_uParts = qSViewProjection::kViewProjection;
    view.m_fWidth = 200.0f;
    view.m_fHeight = 200.0f;
    return view;
}

struct qSMovable
{
    qCVec3 m_v3Position;
};

class Access3dTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // The fixture owns both classes and builds them anew for each test; TearDown runs after
        // the test body's local subjects are gone, so none outlives its class.
        m_pPicked = new qCMetaClass;
        m_pPicked->SetName("Picked"_qs);
        m_pPicked->Finalize();
        m_pPlain = new qCMetaClass;
        m_pPlain->SetName("Plain"_qs);
        m_pPlain->Finalize();
        // The subject's value is the box its pick function answers.
        AttachAdapter<qIPick3dAccess, qCFuncPick3dAccess>(m_pPicked, nullptr, 0, qCTStringRef<qChar>(),
                                                          [](const qCSubject& subject, qCOBox3& out) {
                                                              // The cast is unchecked, so a subject of this class
                                                              // must carry a pointer to a qCOBox3 as its value.
                                                              out = *static_cast<qCOBox3*>(subject.GetValueObject());
                                                          });
    }
    void TearDown() override
    {
        delete m_pPicked;
        delete m_pPlain;
    }
    qCMetaClass* m_pPicked = nullptr;
    qCMetaClass* m_pPlain = nullptr;
};
} // namespace

TEST(Access3d, PickRectCountsCornersStrictlyInsideTheRectangle)
{
    CBoxPick pick;
    pick.m_oBounds.m_b3Box = qCBox3(-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.5f); // pixels 50 to 150
    const qSViewProjection view = Screen200();
    // A rectangle is x, y, width, height. With whole set, every corner must be inside; otherwise
    // one is enough, so the rectangle up to x = 100 holds the corners at 50 but not those at 150.
    // The fourth spans exactly 50 to 150, and a corner on the edge does not count.
    const struct
    {
        qSScreenRect rect;
        bool whole;
        qEPickResult expected;
    } cases[] = {
        {{0, 0, 200, 200}, true, qEPickResult_Hit},
        {{0, 0, 100, 200}, true, qEPickResult_Missed}, // half outside
        {{0, 0, 100, 200}, false, qEPickResult_Hit},
        {{50, 50, 100, 100}, false, qEPickResult_Missed}, // every corner on the edge
        {{160, 0, 40, 200}, false, qEPickResult_Missed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pick.PickRect(qCSubject(), nullptr, c.rect, view, c.whole), c.expected)
            << c.rect.m_fX << "," << c.rect.m_fWidth << " whole " << c.whole;
    pick.m_bGiven = false;
    EXPECT_EQ(pick.PickRect(qCSubject(), nullptr, {0, 0, 200, 200}, view, false), qEPickResult_NotPickable);
    // Having no bounds does not change IsPickable, which still answers true here.
    EXPECT_TRUE(pick.IsPickable(qCSubject()));
    EXPECT_FALSE(pick.IsPickedThrough(qCSubject()));
}

TEST(Access3d, NoPickAdapterIsNeverPickedAndGivesTheEmptyBox)
{
    qCNoPick3dAdapter adapter;
    qIPick3dAccess* access = adapter.GetTypedAccess();
    f32 t = 0.0f;
    EXPECT_EQ(access->PickSegment(qCSubject(), nullptr, qCVec3(-5, 0, 0), qCVec3(5, 0, 0), &t), qEPickResult_NotPickable);
    EXPECT_EQ(access->PickRect(qCSubject(), nullptr, {0, 0, 200, 200}, Screen200(), false), qEPickResult_NotPickable);
    // The box is set inverted, minimum above maximum, so that it holds no point, while the
    // transform is left alone: y = 2 survives.
    qCOBox3 bounds;
    bounds.m_m4Transform.SetTranslation(qCVec3(1, 2, 3));
    access->GetPickBounds(qCSubject(), bounds, nullptr);
    EXPECT_EQ(bounds.m_b3Box.m_v3Min.m_fX, FLT_MAX);
    EXPECT_EQ(bounds.m_b3Box.m_v3Max.m_fZ, -FLT_MAX);
    EXPECT_EQ(bounds.m_m4Transform.GetTranslation().m_fY, 2.0f);
}

TEST(Access3d, DefaultsOfTheManipulators)
{
    qCFuncMove3dAccess move;
    qSTransformAxes axes;
    // Two axes are switched off beforehand to show that the default still allows all three.
    axes.m_bX = axes.m_bZ = false;
    const qSTransformAxes& allowed = move.GetAllowedAxes(axes);
    EXPECT_TRUE(allowed.m_bX && allowed.m_bY && allowed.m_bZ);
    move.Move(qCSubject(), qCVec3(1, 0, 0), nullptr); // no function: nothing
    static qCVec3 s_moved;
    move.SetFunction([](const qCSubject&, const qCVec3& delta) { s_moved = delta; });
    move.Move(qCSubject(), qCVec3(1, 2, 3), nullptr);
    EXPECT_TRUE(s_moved == qCVec3(1, 2, 3));
    EXPECT_EQ(move.GetTypeId(), 0x003BFE61u);
    EXPECT_EQ(qIValuesDisplayAccess::kTypeId, 0x0000DF08u);

    // The scale access's last operation has no default: an access that gives only Scale is abstract.
    struct ScaleOnly : qIScale3dAccess
    {
        void Scale(const qCSubject&, const qCVec3&, const qCVec3&) override {}
    };
    EXPECT_TRUE(std::is_abstract_v<ScaleOnly>);

    qCFuncPick3dAccess pick; // no function: the box stays all zero
    f32 t = 0.0f;
    // The segment runs through the origin, where the all-zero box lies, and still the answer is
    // NotPickable: such a box means no bounds, not a point to hit.
    EXPECT_EQ(pick.PickSegment(qCSubject(), nullptr, qCVec3(0, 1, 0), qCVec3(0, -1, 0), &t), qEPickResult_NotPickable);

    // This test does not use the fixture, so it starts the meta system itself before looking up a
    // registered class.
    EnsureMetaStarted();
    const qIMetaClass* flatten = FindMetaClassById(0x1573BFE0u);
    ASSERT_NE(flatten, nullptr);
    EXPECT_STREQ(flatten->GetLabel().CStr(), "Flatten Mode");
    const auto* modes = static_cast<const qCEnumMetaClass*>(flatten);
    ASSERT_EQ(modes->GetValueCount(), 3u);
    EXPECT_EQ(modes->GetValueAt(1)->GetId(), 0x1573BFE2u);
    EXPECT_STREQ(modes->GetValueAt(2)->GetLabel().CStr(), "Lower");
    EXPECT_STREQ(modes->GetValueAt(0)->GetDescription().CStr(),
                 "Raises and lowers values to the current height value when the mouse click is activated.");
    EXPECT_STREQ(modes->GetValueAt(2)->GetDescription().CStr(),
                 "Lower values that are higher than the currently selected height when the mouse click is activated. "
                 "Any values lower than this clicked point will be left unchanged.");
    EXPECT_STREQ(qI3dPaintAccess::qSBrushParams::GetFlattenModeHelp(3), "");
}

TEST(Access3d, FieldMoveAddsTheDeltaThroughTheField)
{
    // The field is described by hand as a type and a byte offset, by which the move finds the
    // vector inside the value: (1, 2, 3) plus (0.5, -2, 0) gives (1.5, 0, 3).
    qCTMetaAttribute<qCVec3> field;
    field.SetValueType(GetMetaType<qCVec3>());
    field.SetByteOffset(offsetof(qSMovable, m_v3Position));
    class CFieldMove : public qCFieldMove3dAccess
    {
    public:
        const qIMetaField* m_pField = nullptr;
        const qIMetaField* GetField(const qCSubject&, const qCVec3&, void*) override { return m_pField; }
    } move;
    qSMovable movable;
    movable.m_v3Position = qCVec3(1, 2, 3);
    qCSubject subject;
    subject.SetValue(&movable, nullptr);
    move.Move(subject, qCVec3(1, 1, 1), nullptr); // no field: nothing
    EXPECT_TRUE(movable.m_v3Position == qCVec3(1, 2, 3));
    move.m_pField = &field;
    move.Move(subject, qCVec3(0.5f, -2, 0), nullptr);
    EXPECT_TRUE(movable.m_v3Position == qCVec3(1.5f, 0, 3));
}

TEST_F(Access3dTest, SelectionBoundsMergeThePickBoxesInTheWorld)
{
    qCOBox3 out;
    out.m_m4Transform.SetTranslation(qCVec3(9, 9, 9));
    // With no subjects the output becomes the empty box, and the old translation of 9 is cleared.
    GetSelectionBounds(nullptr, 0, out, nullptr);
    EXPECT_EQ(out.m_b3Box.m_v3Min.m_fX, FLT_MAX);
    EXPECT_EQ(out.m_m4Transform.GetTranslation().m_fX, 0.0f);

    // In the world a covers x 10 to 11, y and z 0 to 1; together with b's -2 to -1, -1 to 3 and -1
    // to 0 that gives (-2, -1, -1) to (11, 3, 1). The empty box adds nothing, and the plain
    // subject is skipped, or its 100s would show.
    qCOBox3 a(qCMatrix4(), qCBox3(0, 0, 0, 1, 1, 1));
    a.m_m4Transform.SetTranslation(qCVec3(10, 0, 0));
    qCOBox3 b(qCMatrix4(), qCBox3(-2, -1, -1, -1, 3, 0));
    qCOBox3 empty(qCMatrix4(), qCBox3::Empty);
    qCOBox3 ignored(qCMatrix4(), qCBox3(-100, -100, -100, 100, 100, 100));
    qCSubject sa, sb, se, plain;
    sa.SetValue(&a, m_pPicked);
    sb.SetValue(&b, m_pPicked);
    se.SetValue(&empty, m_pPicked);
    plain.SetValue(&ignored, m_pPlain); // no pick access
    const qCSubject* several[] = {&se, &sa, &plain, &sb};
    qCOBox3 merged;
    merged.m_m4Transform.SetTranslation(qCVec3(7, 0, 0));
    GetSelectionBounds(several, 4, merged, nullptr);
    EXPECT_TRUE(merged.m_b3Box.m_v3Min == qCVec3(-2, -1, -1));
    EXPECT_TRUE(merged.m_b3Box.m_v3Max == qCVec3(11, 3, 1));
    EXPECT_EQ(merged.m_m4Transform.GetTranslation().m_fX, 7.0f); // only the box is written

    // One subject: its own bounds as they are; without a pick access nothing is written.
    const qCSubject* one[] = {&sa};
    qCOBox3 single;
    // A single subject keeps its local box and its own transform, x = 10, where merging puts the
    // translation into the box.
    GetSelectionBounds(one, 1, single, nullptr);
    EXPECT_EQ(single.m_m4Transform.GetTranslation().m_fX, 10.0f);
    const qCSubject* none[] = {&plain};
    qCOBox3 untouched(qCMatrix4(), qCBox3(1, 1, 1, 2, 2, 2));
    GetSelectionBounds(none, 1, untouched, nullptr);
    EXPECT_EQ(untouched.m_b3Box.m_v3Min.m_fX, 1.0f);
}
