/*
 * Drives buttons, check boxes, picture buttons, the message box and the shared tooltip through a
 * live manager and desktop, then checks the state and drawing that result. Mouse input goes in as
 * whole cursor states, a position plus the left button held or not, so a click is a sequence of
 * states and their order matters. The widgets answer through delegates that raise the fixture's
 * counters, which keep running within a test until it resets them. Textures made on a test's stack
 * have to be taken out of the manager and of desktop widgets before the test ends, because those
 * outlive the test body.
 */
#include "ui/toolkit/UIButton.h"
#include "kernel/color/ColorConvert.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
struct ButtonFixture : UiFontFixture
{
    // Shared by all the buttons a test binds to CountClick, so it is set back to 0 before a new
    // phase is counted.
    int clicks = 0;
    int toggles = 0;
    // The left button held (1) or not (0) at a desktop point.
    void Mouse(i32 x, i32 y, u32 left) { manager.SendCursor(desktop, x, y, left); }
    // Static with an explicit self: FromFunction binds the fixture as the first argument, which
    // leaves the delegate's own signature of one mouse event.
    static void CountClick(ButtonFixture* self, qSUIMouseEvent&) { ++self->clicks; }
    static void CountToggle(ButtonFixture* self, qSUIMouseEvent&) { ++self->toggles; }
};
} // namespace

TEST_F(ButtonFixture, AButtonClicksOnAPressAndReleaseInsideItUnlessThePointerLeftBetween)
{
    qCUIButton* button = desktop->AddButton("Go");
    button->SetPosition(100, 100);
    // The button covers x 100 to 160 and y 100 to 120, so (110, 110) and (112, 110) are inside it
    // and (10, 10) is outside.
    button->SetSize(60, 20);
    button->m_dClick = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&CountClick>(this);
    EXPECT_EQ(button->m_iMarginLeft, 4);
    EXPECT_EQ(button->m_iMarginTop, 2);
    EXPECT_TRUE(button->HasFlag(qCUIWindow::Flag_TabStop));

    struct Case
    {
        const char* what;
        std::vector<std::array<i32, 3>> moves; // x, y, left held
        int clicks;
    };
    const Case cases[] = {
        {"press and release inside", {{110, 110, 0}, {110, 110, 1}, {110, 110, 0}}, 1},
        // Leaving disarms the press: coming back while held does not make the release count.
        {"out and back while held", {{110, 110, 0}, {110, 110, 1}, {10, 10, 1}, {112, 110, 1}, {112, 110, 0}}, 0},
        {"pressed outside, released inside", {{10, 10, 0}, {10, 10, 1}, {110, 110, 1}, {110, 110, 0}}, 0},
        {"released outside", {{110, 110, 0}, {110, 110, 1}, {10, 10, 1}, {10, 10, 0}}, 0},
    };
    for (const Case& c : cases)
    {
        clicks = 0;
        for (const auto& move : c.moves)
            Mouse(move[0], move[1], u32(move[2]));
        // Parks the pointer outside with the button up, so that no hover or held button leaks into
        // the next case. It comes before the check, so a click fired late would still be counted
        // against this case.
        Mouse(10, 10, 0);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }

    // Inside a disabled window it shows hover but never clicks.
    qCUIWindow* panel = desktop->AddWindow();
    panel->SetPosition(200, 200);
    panel->SetSize(100, 50);
    qCUIButton* inner = panel->AddButton("No");
    inner->SetPosition(0, 0);
    inner->SetSize(50, 20);
    inner->m_dClick = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&CountClick>(this);
    // The parent is disabled, not the button, so the button has to take the state from its
    // ancestor. Hover still has to reach it, which proves that the later press and release hit the
    // button and were refused.
    panel->SetEnabled(false);
    clicks = 0;
    Mouse(210, 210, 0);
    EXPECT_TRUE(inner->HasFlag(qCUIWindow::Flag_Hovered));
    Mouse(210, 210, 1);
    Mouse(210, 210, 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonFixture, ButtonsMeasureTheirTextAndIcon)
{
    qCUIButton* button = desktop->AddButton("abc");
    // The button cuts the measured size down to whole pixels, whereas the tooltip's label further
    // down rounds its width up.
    const qCVec2 size = qCFont::MeasureText(font, "abc", 1.0f);
    EXPECT_EQ(button->m_iContentWidth, i32(size.m_fX));
    EXPECT_EQ(button->m_iContentHeight, i32(size.m_fY));
    qCTexture icon;
    button->SetText(qCTString<>());
    button->SetIcon(qCTexturePtr(&icon));
    EXPECT_EQ(button->m_iWidth, 16 + 4 + 4 + 4) << "an empty-text button with an icon: line height + 4 plus margins";
    // The button stays on the desktop after this test, while the icon is a local, so the pointer
    // has to go first.
    button->SetIcon(qCTexturePtr());

    // The text is centred both ways until set; setting an alignment measures nothing again.
    EXPECT_EQ(button->GetTextAlignH(), 1);
    EXPECT_EQ(button->GetTextAlignV(), 1);
    button->SetText("abc");
    // Taken after the text is set and before the alignment changes, so that a new measurement
    // would show as a different width.
    const i32 width = button->m_iWidth;
    button->SetTextAlignH(0);
    button->SetTextAlignV(2);
    EXPECT_EQ(button->GetTextAlignH(), 0);
    EXPECT_EQ(button->GetTextAlignV(), 2);
    EXPECT_EQ(button->m_iWidth, width);
}

// The third state turns into 1, then 1 into 0 and 0 into 1. The states run 2, 1, 0, then stay 0 on
// the miss, then 1 on the label.
TEST_F(ButtonFixture, ACheckBoxTogglesOnAPressOverItsBoxOrLabelOnly)
{
    qCUICheckBox* box = desktop->AddCheckBox("Option");
    box->SetPosition(50, 50);
    box->SetSize(200, 20);
    box->m_pBox->SetPosition(0, 0);
    // With the check box at x 50 the label begins at desktop x 150, which leaves a gap after the
    // box for the miss below.
    box->m_pLabel->SetPosition(100, 0);
    box->m_dToggle = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&CountToggle>(this);
    // The check box takes no mouse input itself; its box and label do. That is why a press in the
    // gap between them changes nothing.
    EXPECT_FALSE(box->IsMouseTarget());

    box->m_uChecked = 2;
    Mouse(55, 55, 1);
    Mouse(55, 55, 0);
    EXPECT_EQ(box->m_uChecked, 1) << "the third state becomes checked";
    EXPECT_EQ(toggles, 1);
    Mouse(55, 55, 1);
    Mouse(55, 55, 0);
    EXPECT_EQ(box->m_uChecked, 0);
    Mouse(100, 55, 1);
    Mouse(100, 55, 0);
    EXPECT_EQ(box->m_uChecked, 0) << "between the box and the label nothing is hit";
    Mouse(160, 55, 1);
    Mouse(160, 55, 0);
    EXPECT_EQ(box->m_uChecked, 1) << "a press on the label toggles";
    // The state is 1 here, so SetChecked(false) makes a real change and the silent delegate is not
    // due to an unchanged value.
    toggles = 0;
    box->SetChecked(false);
    EXPECT_EQ(toggles, 0) << "SetChecked calls no delegate";
}

// A check box's label takes the scheme's "Text Normal": on the light scheme's pale panels (0.91)
// the window's white would not show.
TEST_F(ButtonFixture, ACheckBoxLabelTakesTheSchemesNormalText)
{
    // Scheme colours are global, so the old one is kept and put back for the tests that follow.
    const qCColor previous = GetSchemeColor(18);
    SetSchemeColor(18, {0.15f, 0.15f, 0.15f, 1.0f});
    qCUICheckBox box;
    // Restored before the checks, which therefore also show that the check box and its label took
    // their own copy when they were constructed.
    SetSchemeColor(18, previous);
    EXPECT_EQ(box.m_cTextColor, (qCColor{0.15f, 0.15f, 0.15f, 1.0f}));
    EXPECT_EQ(box.m_pLabel->m_cTextColor, (qCColor{0.15f, 0.15f, 0.15f, 1.0f}));
}

TEST_F(ButtonFixture, TheBoxShowsTheSkinsCheckedOrUncheckedCell)
{
    // Built before a skin is set, so it falls back to the plain texture. Corner 2 is the bottom
    // right one, and 1.0 there means the full width is used.
    qCUICheckBox plain;
    EXPECT_FLOAT_EQ(plain.m_pBox->m_aUV[2][0], 1.0f) << "no skin: the whole plain texture";
    // A skin of the real size, so that the texel cells come out as they will.
    qCTexture skin;
    skin.m_uWidth = 128;
    skin.m_uHeight = 512;
    // The size must be filled in first, because texture coordinates are texels divided by it: 25
    // texels of 128 give 0.1953125.
    manager.SetSkinTexture(qCTexturePtr(&skin));
    qCUICheckBox box;
    // Checks the four corners in the order top left, top right, bottom right, bottom left. Both
    // cells share rows 301 to 326 and differ in their columns, 0 to 25 for unchecked and 25 to 50
    // for checked.
    const auto corners = [&](f32 x0, f32 x1) {
        const f32 y0 = 301.0f / 512.0f;
        const f32 y1 = 326.0f / 512.0f;
        const f32 want[4][2] = {{x0 / 128.0f, y0}, {x1 / 128.0f, y0}, {x1 / 128.0f, y1}, {x0 / 128.0f, y1}};
        for (u32 i = 0; i < 4; ++i)
            for (u32 j = 0; j < 2; ++j)
                EXPECT_FLOAT_EQ(box.m_pBox->m_aUV[i][j], want[i][j]) << "corner " << i << " axis " << j;
    };
    EXPECT_EQ(box.m_pBox->m_oTexture.Get(), &skin);
    corners(0.0f, 25.0f);
    box.SetChecked(true);
    corners(25.0f, 50.0f);
    // SetChecked takes a bool and cannot give the third state, so the field is written directly
    // and UpdateBox has to be called by hand to show it.
    box.m_uChecked = 2;
    box.UpdateBox();
    EXPECT_NE(box.m_pBox->m_oTexture.Get(), &skin) << "the third state shows the plain texture";
    box.m_pBox->SetTexture(qCTexturePtr());
    // The manager belongs to the fixture and outlives the local skin, so it has to let go of it
    // here.
    manager.SetSkinTexture(qCTexturePtr());
}

TEST_F(ButtonFixture, AMessageIsAModalBoxWhoseOkButtonDeletesIt)
{
    qCUIWindow* message = manager.ShowMessage("Saved");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(manager.GetTopModal(), message);
    auto* label = static_cast<qCUILabel*>(message->FindChildOfKind(qCUILabel::GetStaticMetaClass()));
    auto* ok = static_cast<qCUIButton*>(message->FindChildOfKind(qCUIButton::GetStaticMetaClass()));
    ASSERT_TRUE(label && ok);
    EXPECT_EQ(std::string(label->GetText().CStr()), "Saved");
    EXPECT_EQ(std::string(ok->GetText().CStr()), "Ok");
    EXPECT_GT(message->m_iWidth, 5) << "sized to its label and button";
    // The button's own position is relative to its parent; this one is in desktop coordinates, as
    // Mouse needs.
    const qSUIPoint at = ok->GetPositionInRoot();
    Mouse(at.m_iX + 2, at.m_iY + 2, 0);
    Mouse(at.m_iX + 2, at.m_iY + 2, 1);
    Mouse(at.m_iX + 2, at.m_iY + 2, 0);
    // The click only queues the message box. The next Update removes it and ends its modal state,
    // so message must not be used after that call.
    EXPECT_TRUE(manager.IsQueuedForDeletion(message));
    manager.Update(0.016f);
    EXPECT_EQ(manager.GetTopModal(), nullptr);
}

TEST_F(ButtonFixture, TheSharedTooltipIsALabelInTheWindowsFont)
{
    auto* tooltip = dynamic_cast<qCUILabel*>(manager.GetTooltipWindow());
    ASSERT_NE(tooltip, nullptr);
    qCUIWindow* window = desktop->AddWindow();
    window->ShowTooltipText({5, 5}, "Hint");
    EXPECT_EQ(tooltip->GetFontSettings().Get(), &font);
    // A fractional width is rounded up, for example 20.3 to 21, so that the last glyph is not cut.
    EXPECT_EQ(tooltip->m_iContentWidth, i32(std::ceil(qCFont::MeasureText(font, "Hint", 1.0f).m_fX)));
    EXPECT_EQ(manager.GetTooltipOwner(), window);
}

// The tooltip outlives the resources at exit: its copy of the font must go when the manager stops.
TEST_F(ButtonFixture, UninitLetsTheTooltipsFontCopyGo)
{
    qCUIWindow* window = desktop->AddWindow();
    // Read once the window exists, so the references it holds are already in the number and the
    // rise of one belongs to the tooltip.
    const u32 held = font.GetReferenceCount();
    window->ShowTooltipText({5, 5}, "Hint");
    ASSERT_EQ(font.GetReferenceCount(), held + 1) << "the tooltip holds a copy of the window's font";
    manager.Uninit();
    EXPECT_EQ(font.GetReferenceCount(), held);
    EXPECT_EQ(manager.GetTooltipOwner(), nullptr);
    // Uninit hides the tooltip and clears its owner, but the window object is still there to be
    // asked.
    EXPECT_FALSE(manager.GetTooltipWindow()->IsVisible());
}

TEST_F(ButtonFixture, APictureButtonsCaptionShowsCentredEvenWhileThePictureLoads)
{
    auto* button = new qCUIPictureButton();
    desktop->AddChild(button);
    button->SetPosition(10, 10);
    button->SetSize(60, 20);
    button->SetText("Play");
    button->m_fTextScale = 2.0f;
    // Both colours carry an alpha of 0.25 while the drawn alpha must be 1, which shows that the
    // colours' own alpha is not used.
    button->m_cTextColor = qCColor(0.5f, 0.5f, 0.5f, 0.25f);
    button->m_cHighlightText = qCColor(1.0f, 0.0f, 0.0f, 0.25f);
    // A bare texture with no picture data plays the picture that is still loading.
    qCTexture loading;
    button->m_oPicture = qCTexturePtr(&loading);
    for (const bool hovered : {false, true})
    {
        button->SetFlag(qCUIWindow::Flag_Hovered, hovered);
        DrawRecorder drawer;
        Draw(drawer);
        ASSERT_EQ(drawer.texts.size(), 1u);
        EXPECT_EQ(drawer.texts[0].text, "Play");
        EXPECT_EQ(drawer.texts[0].box, (qSUIRect{10, 10, 60, 20}));
        EXPECT_FLOAT_EQ(drawer.texts[0].size, 2.0f);
        EXPECT_EQ(drawer.texts[0].colour, hovered ? qCColor(1.0f, 0.0f, 0.0f, 1.0f) : qCColor(0.5f, 0.5f, 0.5f, 1.0f))
            << "the colour's RGB, the window's opacity as alpha";
    }
    // The button remains on the desktop while the texture is a local, so the pointer is released
    // before the texture goes.
    button->m_oPicture.Release();
}
