/*
 * Checks that an element animation turns its scale, rotation and offset channels into one affine
 * transform for a rectangle at a given time. Points are pushed through the matrix instead of
 * comparing its entries: the centre shows the offset alone, a corner or an edge also the scale and
 * the turn. Further tests cover the variant for windows, streaming with an older version, and
 * lookup in the global manager, which has to be empty again at the end.
 */
#include "ui/elements/ElementAnim.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIWindow.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace
{
// A and B are where the x axis goes, C and D where the y axis goes.
qCVec2 Apply(const qS2dAffine& m, f32 x, f32 y)
{
    return {m.m_fA * x + m.m_fC * y + m.m_fTx, m.m_fB * x + m.m_fD * y + m.m_fTy};
}

void ExpectNear(const qCVec2& got, f32 x, f32 y)
{
    EXPECT_NEAR(got.m_fX, x, 1e-3f);
    EXPECT_NEAR(got.m_fY, y, 1e-3f);
}
} // namespace

// A 100 x 50 element at (10, 20), centre (60, 45).
TEST(ElementAnim, ChannelsAtTimesZeroHalfAndOne)
{
    qC2dElementAnim defaults;
    for (f32 t : {0.0f, 0.5f, 1.0f})
    {
        qS2dAffine m;
        defaults.Evaluate(10, 20, 100, 50, t, m);
        ExpectNear(Apply(m, 10, 20), 10, 20);
        ExpectNear(Apply(m, 110, 70), 110, 70);
    }

    // Ramps: offset one width right at the end, sampled at the cosine-eased time (the ends and
    // the middle stay where they are).
    qC2dElementAnim ramp;
    ramp.m_oOffsetRamp.SetKey(1.0f, qCVec2(1.0f, 0.0f));
    // Both keys are 2, so the scale stays constant and only the offset varies: about the centre,
    // the corner (10, 20) goes to 60 - 2 * 50 = -40 and 45 - 2 * 25 = -5.
    ramp.m_oScaleRamp.SetKey(0.0f, qCVec2(2.0f, 2.0f));
    ramp.m_oScaleRamp.SetKey(1.0f, qCVec2(2.0f, 2.0f));
    struct SCase
    {
        f32 t;
        f32 offsetX;
    };
    // At 0.25 the eased time is (1 - cos(pi / 4)) / 2 = 0.14645, times the width of 100.
    for (const SCase& c : {SCase{0.0f, 0.0f}, SCase{0.5f, 50.0f}, SCase{1.0f, 100.0f}, SCase{0.25f, 14.645f}})
    {
        SCOPED_TRACE(c.t);
        qS2dAffine m;
        ramp.Evaluate(10, 20, 100, 50, c.t, m);
        ExpectNear(Apply(m, 60, 45), 60 + c.offsetX, 45);
        ExpectNear(Apply(m, 10, 20), -40 + c.offsetX, -5);
    }

    // Ease curves use the raw time; a quarter turn about the centre.
    qC2dElementAnim eased;
    eased.m_bRotationUsesRamp = false;
    // Half of pi at time 0.5: the point 50 to the right of the centre turns to 50 below it, then
    // half a height adds 25.
    eased.m_oRotationEase = qCFloatEaseCurve(qSEase::Linear, 0.0f, std::numbers::pi_v<f32>);
    eased.m_bOffsetUsesRamp = false;
    eased.m_oOffsetEase.m_oY = qCFloatEaseCurve(qSEase::Linear, 0.0f, 1.0f);
    qS2dAffine m;
    eased.Evaluate(10, 20, 100, 50, 0.5f, m);
    ExpectNear(Apply(m, 60, 45), 60, 45 + 25);
    ExpectNear(Apply(m, 110, 45), 60, 45 + 50 + 25);
    // Eased and raw time agree at 0.5; here the cosine would give about 7.3 instead of 12.5.
    eased.Evaluate(10, 20, 100, 50, 0.25f, m);
    ExpectNear(Apply(m, 60, 45), 60, 45 + 12.5f);

    // Empty ramps with their flags set leave the element alone.
    qC2dElementAnim empty;
    empty.m_oScaleRamp.Clear();
    empty.m_oScaleRamp.SetKey(0.0f, qCVec2(3.0f, 3.0f));
    empty.m_oScaleRamp.Clear();
    empty.Evaluate(10, 20, 100, 50, 1.0f, m);
    ExpectNear(Apply(m, 110, 70), 110, 70);
}

TEST(ElementAnim, WindowsAreAnimatedWhereTheyAreInTheirRoot)
{
    qCUIWindow parent;
    parent.SetPosition(100, 200);
    parent.SetMargins(5, 7, 0, 0);
    auto* child = new qCUIWindow();
    parent.AddChild(child);
    child->SetPosition(10, 20);
    child->SetSize(100, 50);
    qC2dElementAnim anim;
    anim.m_oScaleRamp.SetKey(0.0f, qCVec2(2.0f, 2.0f));
    qS2dAffine m;
    anim.ApplyToWindow(*child, 1.0f, m);
    // The centre in the root is the sum of the parent's position, its margins and the child's own
    // centre, and scaling leaves it fixed.
    ExpectNear(Apply(m, 100 + 5 + 10 + 50, 200 + 7 + 20 + 25), 165, 252);
    ExpectNear(Apply(m, 115, 227), 65, 202);
}

TEST(ElementAnim, StreamsItsChannelsAndOldDataKeepsTheDefaults)
{
    EnsureMetaStarted();
    qC2dElementAnim written;
    written.m_fDuration = 0.75f;
    written.m_oScaleRamp.SetKey(1.0f, qCVec2(3.0f, 4.0f));
    written.m_bScaleUsesRamp = false;
    written.m_oScaleEase.m_oY = qCFloatEaseCurve(qSEase::EType(3), 1.0f, 2.0f);
    const std::string text = SaveToText(written);
    qC2dElementAnim read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_fDuration, 0.75f);
    EXPECT_EQ(read.m_oScaleRamp.GetKeyCount(), 2u);
    EXPECT_FALSE(read.m_bScaleUsesRamp);
    EXPECT_EQ(read.m_oScaleEase.m_oY.m_eKind, qSEase::EType(3));
    EXPECT_EQ(read.m_oScaleEase.m_oY.m_fEnd, 2.0f);

    // Version 0 ends after the rotation ramp.
    std::string v0 = text;
    // The later values are still in the text; the recorded version alone makes the loader stop
    // before them.
    ASSERT_TRUE(SetRecordedVersion(v0, "qC2dElementAnim", "1.0"));
    qC2dElementAnim old;
    ASSERT_TRUE(LoadFromText(v0, old)) << v0;
    EXPECT_TRUE(old.m_bScaleUsesRamp);
    EXPECT_EQ(old.m_oScaleEase.m_oY.m_eKind, qSEase::Linear);
    EXPECT_EQ(old.m_oScaleRamp.GetKeyCount(), 2u);
}

TEST(ElementAnim, TheManagerFindsTheFirstRegisteredOfAName)
{
    qC2dElementAnimMgr& manager = qC2dElementAnimMgr::Get();
    qC2dElementAnim first, second;
    first.m_sName = second.m_sName = "Pop";
    manager.AddAnim(&first);
    manager.AddAnim(&second);
    EXPECT_EQ(manager.FindAnim("Pop"), &first);
    EXPECT_EQ(manager.FindAnim("pop"), nullptr);
    // The manager keeps the addresses of these locals, so both must be removed before they go out
    // of scope.
    manager.RemoveAnim(&first);
    EXPECT_EQ(manager.FindAnim("Pop"), &second);
    manager.RemoveAnim(&second);
    EXPECT_EQ(manager.GetCount(), 0u);
}
