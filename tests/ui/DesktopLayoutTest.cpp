/*
 * Checks the screen layout arithmetic of the desktop and the default values of a pop-up
 * description. The layout cases compare each rectangle with worked pixel values. The placement
 * cases project a point, scale it to the area and centre a box on it, with the projection left out
 * (null) or given as a matrix.
 */
#include "ui/AutoPopDesc.h"
#include "ui/DesktopLayout.h"

#include "maths/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(DesktopLayout, LetterboxesNarrowScreensOnly)
{
    struct SCase
    {
        i32 m_iWidth, m_iHeight;
        qSUiRect m_Main;
        bool m_bBands;
        qSUiRect m_Top, m_Bottom;
    };
    // At 1920x1200 a 16:9 picture is 1080 high, leaving 120 rows, so each band starts from 60. The
    // bottom band is one row taller than the top one: 1140 + 61 reaches 1201.
    const SCase cases[] = {
        {1920, 1080, {0, 0, 1920, 1080}, false, {}, {}},
        {1920, 1200, {0, 60, 1920, 1080}, true, {0, 0, 1920, 60}, {0, 1140, 1920, 61}},
        {1024, 768, {0, 96, 1024, 576}, true, {0, 0, 1024, 96}, {0, 672, 1024, 97}},
        {2560, 1080, {0, 0, 2560, 1080}, false, {}, {}},
    };
    for (const SCase& c : cases)
    {
        const qSDesktopLayout layout = LayoutDesktop(c.m_iWidth, c.m_iHeight);
        EXPECT_EQ(layout.m_MainArea, c.m_Main) << c.m_iWidth << "x" << c.m_iHeight;
        EXPECT_EQ(layout.m_bBandsShown, c.m_bBands) << c.m_iWidth << "x" << c.m_iHeight;
        if (c.m_bBands)
        {
            EXPECT_EQ(layout.m_TopBand, c.m_Top);
            EXPECT_EQ(layout.m_BottomBand, c.m_Bottom);
            EXPECT_FLOAT_EQ(layout.m_fCurrentAspect, kGameUiTargetAspect);
        }
    }
    EXPECT_NEAR(LayoutDesktop(2560, 1080).m_fCurrentAspect, 2.370370f, 1e-5f);
    EXPECT_EQ(LayoutDesktop(100, 0).m_MainArea, (qSUiRect{0, 0, 100, 0})); // no division by zero
}

TEST(DesktopLayout, WorldPointPlacement)
{
    i32 left = 0, top = 0;
    // Identity (eye on target): the point's x and y are the normalised screen position.
    PlaceAtWorldPoint(1920, 1080, 100, 40, qCVec3(0, 0, 0), nullptr, 1080, 0, 0, left, top);
    // The area's centre less half the box: 960 - 50 and 540 - 20.
    EXPECT_EQ(left, 910);
    EXPECT_EQ(top, 520);
    PlaceAtWorldPoint(1920, 1080, 100, 40, qCVec3(0.5f, 0.5f, 0), nullptr, 1080, 0, 0, left, top);
    // Half of the half width to the right, 960 + 480 - 50; y points up, so 540 - 270 - 20.
    EXPECT_EQ(left, 1390);
    EXPECT_EQ(top, 250);
    // An offset of 2 moves by the whole area.
    PlaceAtWorldPoint(1920, 1080, 100, 40, qCVec3(0, 0, 0), nullptr, 1080, 2.0f, 0, left, top);
    EXPECT_EQ(left, 2830);

    // A projection whose w is negative (behind the camera) keeps the signs; w = 0 stays defined.
    qCMatrix4 m;
    m.m_af[3][3] = -2.0f;
    PlaceAtWorldPoint(1920, 1080, 100, 40, qCVec3(0.5f, 0, 0), &m, 1080, 0, 0, left, top);
    // x is divided by the size of w, not by its sign: 0.5 / 2 = 0.25, which is 240 pixels right of
    // the centre.
    EXPECT_EQ(left, 960 + 240 - 50);
    m.m_af[3][3] = 0.0f;
    PlaceAtWorldPoint(1920, 1080, 100, 40, qCVec3(0.5f, 0, 0), &m, 1080, 0, 0, left, top);
    EXPECT_EQ(left, 910);
    PlaceAtWorldPoint(1920, 1080, 100, 40, qCVec3(std::numeric_limits<f32>::max(), 0, 0), nullptr, 1080, 0, 0, left,
                      top);
    // The huge coordinate must not wrap round to a negative pixel position.
    EXPECT_GT(left, 0);
}

TEST(AutoPopDesc, Defaults)
{
    const qSAutoPopDescData data;
    EXPECT_EQ(data.m_uKind, 2u);
    EXPECT_EQ(data.m_fDisplayTime, 2.0f);
    EXPECT_EQ(data.m_fFadeInTime, 1.0f);
    EXPECT_EQ(data.m_fFadeOutTime, 1.0f);
    EXPECT_TRUE(data.m_oDescription.IsEmpty());
    EXPECT_TRUE(data.m_oSecondRef.IsEmpty() && data.m_oThirdRef.IsEmpty());
}
} // namespace
