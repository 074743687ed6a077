/*
 * Checks the three-state boolean, the extent union, the vertex and the typed pointer on plain
 * values. The boolean is driven first through its editor setters and then through its resolving
 * methods, over a table that includes the invalid state 7. Defaults are compared field by field,
 * except for the typed pointer, which must be zero in every byte.
 */
#include "maths/SmallTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

TEST(TriBool, StatesAndEditorBoxes)
{
    qCTriBool b;
    EXPECT_TRUE(b.UiGetIsDefault());
    // A setter selects its state whatever it is given; false never clears.
    b.UiSetIsTrue(false);
    EXPECT_TRUE(b.UiGetIsTrue());
    EXPECT_FALSE(b.UiGetIsDefault());
    b.UiSetIsFalse(false);
    EXPECT_TRUE(b.UiGetIsFalse());
    b.UiSetIsDefault(false);
    EXPECT_TRUE(b.UiGetIsDefault());
    EXPECT_EQ(qCTriBool::FromBool(true).m_uState, 1u);
    EXPECT_EQ(qCTriBool::FromBool(false).m_uState, 0u);
}

TEST(TriBool, Resolution)
{
    struct Case
    {
        u32 state;
        // The last two columns are ResolveAnd(true) and ResolveOr(false, true). In the second call
        // the first argument is the value to combine with and the second is what an undecided
        // state resolves to, so state 0 gives false and state 2 gives true.
        bool valid, resolveFalse, resolveTrue, andTrue, orFalseTrue;
    };
    // A state read back as 7 is kept and resolves like the default.
    const Case cases[] = {
        {0, true, false, false, false, false},
        {1, true, true, true, true, true},
        {2, true, false, true, true, true},
        {7, false, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        const qCTriBool b(c.state);
        EXPECT_EQ(b.IsValid(), c.valid) << c.state;
        EXPECT_EQ(b.Resolve(false), c.resolveFalse) << c.state;
        EXPECT_EQ(b.Resolve(true), c.resolveTrue) << c.state;
        EXPECT_EQ(b.ResolveAnd(true), c.andTrue) << c.state;
        EXPECT_FALSE(b.ResolveAnd(false)) << c.state;
        EXPECT_EQ(b.ResolveOr(false, true), c.orFalseTrue) << c.state;
    }
    EXPECT_TRUE(qCTriBool(0).ResolveOr(true, false));
    EXPECT_FALSE(qCTriBool(2).ResolveOr(false, false));
}

TEST(SmallTypes, Defaults)
{
    const qCExtentUnion e;
    EXPECT_EQ(e.m_uKind, static_cast<u32>(qEExtentKind_Box));
    EXPECT_EQ(e.m_v3BoxHalfSize, qCVec3(1, 1, 1));
    EXPECT_STREQ(qCExtentUnion::GetKindName(qEExtentKind_Capsule), "Capsule");
    EXPECT_STREQ(qCExtentUnion::GetKindName(5), "");

    const qSVertex v;
    EXPECT_EQ(v.m_cColor, qCColor(1, 1, 1, 1));
    EXPECT_EQ(v.m_v3Position, qCVec3::Zero);
    EXPECT_EQ(v.m_v3Normal, qCVec3::Zero);
    EXPECT_EQ(v.m_v2TexCoord, qCVec2::Zero);

    const qCTypedPtr p;
    const u8 zero[sizeof(qCTypedPtr)] = {};
    // Compares raw bytes, so any padding would have to be zero as well.
    EXPECT_EQ(std::memcmp(&p, zero, sizeof p), 0);
    EXPECT_TRUE(p.IsNull());
}

TEST(SmallTypes, VertexEquality)
{
    qSVertex a, b;
    EXPECT_TRUE(a == b);
    b.m_cColor.m_fA = 0.5f;
    EXPECT_FALSE(a == b);
    // NaN equals nothing, itself included, so one such field makes the vertex differ from itself.
    a.m_v2TexCoord.m_fY = std::numeric_limits<f32>::quiet_NaN();
    EXPECT_FALSE(a == a);
}
