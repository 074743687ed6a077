/*
 * Drives a slider through mouse dispatch and reads back its value, the capture and the count of
 * final changes. The fixture puts a slider 100 wide at (50, 50) on a desktop and sends button
 * states at an x relative to it. The last test renders the desktop into a recorder instead and
 * checks the colours and width of the drawn parts.
 */
#include "ui/toolkit/UISlider.h"

#include "UiDrawTestSupport.h"
#include "UiInputTestSupport.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct SliderFixture : ::testing::Test
{
    qCUIManager manager;
    TestModifierKeys keys;
    qCUIDesktop* desktop = nullptr;
    qCUISlider* slider = nullptr;
    u32 finals = 0;

    static qCUIWindow* OnChange(SliderFixture* self, const qSUIChangeEvent& event)
    {
        self->finals += event.m_bFinal ? 1 : 0;
        return event.m_pSender;
    }
    // Rounds in place to the nearest ten: 33 becomes 3.3, then 3, then 30.
    static void Snap(SliderFixture*, f32* v) { *v = std::round(*v / 10.0f) * 10.0f; }

    void SetUp() override
    {
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(400, 300);
        slider = new qCUISlider();
        desktop->AddChild(slider);
        slider->SetPosition(50, 50);
        slider->SetSize(100, 20);
        slider->m_dChange = decltype(slider->m_dChange)::FromFunction<&SliderFixture::OnChange>(this);
    }
    // x counts from the slider's left edge; y 60 is the middle of its 20 pixel height.
    void Send(i32 x, bool pressed, bool held, bool released)
    {
        qSUIMouseState state;
        state.m_aButtons[qSUIMouseState::Left] = {u8(held), u8(pressed), u8(released), 0};
        manager.DispatchMouse(desktop, {50 + x, 60}, state);
    }
    // A whole press and release, so no capture is left over for the next call.
    f32 PressAt(i32 x)
    {
        Send(x, true, true, false);
        Send(x, false, false, true);
        return slider->m_fValue;
    }
};
} // namespace

TEST_F(SliderFixture, ValueFollowsThePointerClampedToTheRange)
{
    // The value is (x - 1) / 100 of the range: x 51 gives 50 and x 100 gives 99.
    EXPECT_FLOAT_EQ(PressAt(1), 0.0f);
    EXPECT_FLOAT_EQ(PressAt(51), 50.0f);
    EXPECT_FLOAT_EQ(PressAt(100), 99.0f);
    // Dragged outside, the capture keeps the value at its ends.
    Send(50, true, true, false);
    EXPECT_EQ(manager.GetCapture(), slider);
    Send(300, false, true, false);
    EXPECT_FLOAT_EQ(slider->m_fValue, 100.0f);
    Send(-80, false, true, false);
    EXPECT_FLOAT_EQ(slider->m_fValue, 0.0f);
    Send(-80, false, false, true);
    EXPECT_EQ(manager.GetCapture(), nullptr);
}

TEST_F(SliderFixture, EveryHeldEventSendsAFinalChange)
{
    Send(20, true, true, false);
    Send(20, false, true, false);
    Send(20, false, true, false);
    Send(20, false, false, true);
    // The press and both holds count, the release adds nothing.
    EXPECT_EQ(finals, 3u);
}

TEST_F(SliderFixture, ShiftRunsTheFilterWhenSet)
{
    keys.shift = true;
    // Shift alone changes nothing while no filter is set.
    EXPECT_FLOAT_EQ(PressAt(34), 33.0f);
    slider->m_dValueFilter = decltype(slider->m_dValueFilter)::FromFunction<&SliderFixture::Snap>(this);
    EXPECT_FLOAT_EQ(PressAt(34), 30.0f);
    keys.shift = false;
    EXPECT_FLOAT_EQ(PressAt(34), 33.0f);
}

TEST_F(SliderFixture, DegenerateRangesGiveZero)
{
    slider->m_fMaximum = 0.0f;
    EXPECT_EQ(PressAt(60), 0.0f);
    slider->m_fMaximum = std::numeric_limits<f32>::quiet_NaN();
    // A NaN result would compare unequal to 0 and fail here.
    EXPECT_EQ(PressAt(60), 0.0f);
    slider->m_fMaximum = 100.0f;
    slider->SetSize(0, 20);
    // A slider of width 0 offers the pointer nothing to hit, so the capture is taken by hand to
    // route the events to it.
    slider->SetCapture();
    EXPECT_EQ(PressAt(60), 0.0f);
}

// The bar is white and the value part green, both opaque whatever the window's opacity.
TEST_F(SliderFixture, TheBarIsOpaqueWhiteAndTheValuePartOpaqueGreen)
{
    qCTexture texture;
    texture.m_uWidth = 16;
    texture.m_uHeight = 16;
    texture.m_uLoaded = 1;
    slider->m_oBackground = qCTexturePtr(&texture);
    slider->m_fValue = 50.0f;
    slider->SetOpacity(0.5f);
    manager.Init();
    DrawRecorder drawer;
    desktop->RenderRootWith(drawer, nullptr);
    ASSERT_EQ(drawer.splits.size(), 2u);
    EXPECT_EQ(drawer.splits[0].colour, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(drawer.splits[1].colour, qCColor(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(drawer.splits[1].rect.m_iWidth, 50);
    // The texture is a local that dies before the fixture's slider, so the handle must let go of
    // it here.
    slider->m_oBackground.Release();
}
