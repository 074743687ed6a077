/*
 * Checks how labels and pictures turn their settings into sizes, scales and draw calls. The two
 * plain tests feed bare numbers to the scale functions. The fixture tests put widgets on a shared
 * desktop, then either read their fields or draw into a DrawRecorder, which keeps texts, quads and
 * nine-slice splits in separate lists. A new recorder for each draw keeps the counts to that draw
 * alone. Sprite pictures are driven by the manager's update instead, so their steps build on one
 * another.
 */
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UITextServices.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using LabelFixture = UiFontFixture;
} // namespace

TEST(UiTextFit, TheScaleIsTheLargestThatFitsAndDegenerateInputsGiveTheLowest)
{
    const qCTString<> text("one two three four");
    // At scale s the text is 180 s wide and each line 10 s high.
    const f32 s = FitTextScale(100.0f, 40.0f, 180.0f, 10.0f, 4.0f, text);
    // At scale 1 the text is 180 wide and takes two lines, 20 of the 40 high. At 2 it would be 360
    // wide, so at least four lines and 80 high. The answer lies between, but the test pins just
    // the range above 0 and up to the limit.
    ASSERT_GT(s, 0.0f);
    EXPECT_LE(s, 4.0f);
    EXPECT_EQ(FitTextScale(100.0f, 40.0f, 180.0f, 10.0f, 0.0f, text), 0.0f) << "max scale 0";
    // A limit of 0 or below comes back as it is, so -1 gives -1 and not 0.
    EXPECT_EQ(FitTextScale(100.0f, 40.0f, 180.0f, 10.0f, -1.0f, text), -1.0f);
    // NaN fails every ordered comparison, so a plain "at or below 0" check lets it through, and
    // halving an infinite upper bound never brings it down.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    struct Case
    {
        f32 width, height, unitWidth, lineHeight, maxScale;
        const char* text;
    };
    // Each row spoils a single argument and keeps the others usable, so a failure points at the
    // check for that argument.
    const Case degenerate[] = {{0, 40, 180, 10, 4, "one two"},   {100, 0, 180, 10, 4, "one two"},
                               {100, 40, 0, 10, 4, "one two"},
                               {nan, 40, 180, 10, 4, "one two"}, {100, 40, 180, 10, inf, "one two"},
                               {100, 40, 180, nan, 4, "one two"}};
    for (const Case& c : degenerate)
        EXPECT_EQ(FitTextScale(c.width, c.height, c.unitWidth, c.lineHeight, c.maxScale, qCTString<>(c.text)), 0.0f)
            << c.width << " " << c.height << " '" << c.text << "'";
    // An empty text needs no line: the search climbs from 2 to 3, 3.5 and stops at 3.75, where the
    // last step (0.25) is within a tenth of the upper bound.
    EXPECT_FLOAT_EQ(FitTextScale(100.0f, 40.0f, 180.0f, 10.0f, 4.0f, qCTString<>("")), 3.75f);
    // A box too small for one line converges near 0 on a scale that fits.
    const f32 tiny = FitTextScale(100.0f, 0.5f, 180.0f, 10.0f, 4.0f, text);
    // A line is 10 s high, so a box 0.5 high allows at most s = 0.05. The text is then 9 wide and
    // needs no wrapping, which leaves the height as the limit.
    EXPECT_LT(tiny, 0.1f);
    EXPECT_LE(tiny * 10.0f, 0.5f + 1e-4f);
}

TEST(UiTextFit, FitModesScaleToTheClientWidth)
{
    const qCTString<> text("abc");
    struct Case
    {
        i32 mode;
        f32 w, W, expected;
    };
    // The columns are mode, text width, client width and expected scale. Mode 1 only enlarges (100
    // / 50 = 2, but 200 in 100 stays 1), mode 2 only shrinks (100 / 200 = 0.5) and mode 4 does
    // both. Modes 0 and 9 keep the text scale, and the row for 9 also has a text width of 0.
    const Case cases[] = {{0, 50, 100, 1.0f}, {1, 50, 100, 2.0f}, {1, 200, 100, 1.0f}, {2, 50, 100, 1.0f},
                          {2, 200, 100, 0.5f}, {4, 50, 100, 2.0f}, {4, 200, 100, 0.5f}, {9, 0, 100, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ComputeLabelScale(c.mode, 1.0f, c.w, 16.0f, c.W, 50.0f, text), c.expected) << "mode " << c.mode << " w " << c.w;
    // Scales are held within 0.001 to 1000, and NaN lands on the lower end, so a label scale is
    // never 0 or NaN.
    EXPECT_FLOAT_EQ(ClampLabelScale(2000.0f), 1000.0f);
    EXPECT_FLOAT_EQ(ClampLabelScale(0.0f), 0.001f);
    EXPECT_FLOAT_EQ(ClampLabelScale(std::numeric_limits<f32>::quiet_NaN()), 0.001f);
}

TEST_F(LabelFixture, LabelsTakeTheirTextsSizeAndAnEmptyOneKeepsALine)
{
    qCUILabel* label = desktop->AddLabel("abc");
    EXPECT_EQ(label->m_iMarginLeft + label->m_iMarginTop + label->m_iMarginRight + label->m_iMarginBottom, 0);
    const qCVec2 measured = qCFont::MeasureText(font, "abc", 1.0f);
    // Content sizes are whole pixels rounded up, since rounding down could cut off the last
    // fraction of the text.
    EXPECT_EQ(label->m_iContentWidth, i32(std::ceil(measured.m_fX)));
    EXPECT_EQ(label->m_iContentHeight, i32(std::ceil(measured.m_fY)));
    EXPECT_EQ(label->m_iWidth, label->m_iContentWidth) << "auto sized";
    label->SetText(qCTString<>());
    EXPECT_EQ(label->m_iContentWidth, 0);
    EXPECT_EQ(label->m_iContentHeight, 16) << "an empty label keeps one line";
    label->m_bLineHeightOnly = true;
    label->SetTextScale(2.0f);
    label->SetText("abcdef");
    // With m_bLineHeightOnly the text adds no width, and the height is one line at the text scale:
    // 16 * 2 = 32.
    EXPECT_EQ(label->m_iContentWidth, 0);
    EXPECT_EQ(label->m_iContentHeight, 32);
    label->m_bUpperCase = true;
    EXPECT_EQ(std::string(label->GetDisplayText().CStr()), "ABCDEF");

    // The frame flag of the factory: the frame style drawn behind the text, off by default.
    EXPECT_FALSE(label->m_bDrawFrame);
    EXPECT_TRUE(desktop->AddLabel("abc", true)->m_bDrawFrame);
}

TEST_F(LabelFixture, ShrinkToWidthDrawsSmallerOnlyWhenTheTextIsWider)
{
    qCUILabel* label = desktop->AddLabel("abcdefghij");
    label->m_eFitMode = 2;
    label->m_bWrap = false;
    const f32 w = qCFont::MeasureText(font, "abcdefghij", 1.0f).m_fX;
    // The cast drops the fraction of w, and the extra 40 keeps the client wider than the text.
    label->SetSize(i32(w) + 40, 20);
    DrawRecorder wide;
    Draw(wide);
    ASSERT_EQ(wide.texts.size(), 1u);
    EXPECT_FLOAT_EQ(wide.texts[0].size, 1.0f) << "narrower than the client: the text scale";
    label->SetSize(i32(w / 2.0f), 20);
    DrawRecorder narrow;
    Draw(narrow);
    ASSERT_EQ(narrow.texts.size(), 1u);
    // The scale is client width over text width, so size * w gives back the client width. The
    // expected value repeats the cast used in SetSize, because the label sees the truncated width.
    EXPECT_NEAR(narrow.texts[0].size * w, f32(i32(w / 2.0f)), 1e-3f) << "the text fits the width exactly";
}

TEST_F(LabelFixture, AWrappingLabelDrawsATextThatFitsAsItIsAndWrapsOneThatDoesNot)
{
    qCUILabel* label = desktop->AddLabel("abc def");
    label->SetSize(200, 40);
    DrawRecorder fits;
    Draw(fits);
    ASSERT_EQ(fits.texts.size(), 1u);
    EXPECT_EQ(fits.texts[0].text, "abc def");
    // 45 pixels hold one three-letter word of this font but not both words with the space between
    // them.
    label->SetSize(45, 40);
    DrawRecorder wraps;
    Draw(wraps);
    ASSERT_EQ(wraps.texts.size(), 1u);
    EXPECT_NE(wraps.texts[0].text.find('\n'), std::string::npos) << wraps.texts[0].text;
}

TEST_F(LabelFixture, AnUpperCaseLabelDrawsItsUpperCaseTextWrappedOrAsItIs)
{
    qCUILabel* label = desktop->AddLabel("abc def");
    label->m_bUpperCase = true;
    for (const bool wrap : {true, false})
    {
        // Both passes use the same label, so the width goes back to 200 first; the previous pass
        // left it at 45.
        label->m_bWrap = wrap;
        label->SetSize(200, 40);
        DrawRecorder fits;
        Draw(fits);
        ASSERT_EQ(fits.texts.size(), 1u);
        EXPECT_EQ(fits.texts[0].text, "ABC DEF");
        label->SetSize(45, 40);
        DrawRecorder narrow;
        Draw(narrow);
        ASSERT_EQ(narrow.texts.size(), 1u);
        // The line break replaces the space. Without wrapping the text stays on one line even
        // where it is wider than the label.
        EXPECT_EQ(narrow.texts[0].text, wrap ? "ABC\nDEF" : "ABC DEF");
    }
    EXPECT_EQ(std::string(label->m_sText.CStr()), "abc def") << "the text itself is kept";
}

TEST_F(LabelFixture, WrappedHeightCountsTheLinesAtTheClientWidth)
{
    qCUILabel* label = desktop->AddLabel("abc def ghi");
    label->SetSize(45, 20);
    const f32 line = qCFont::MeasureText(font, "abc", 1.0f).m_fY;
    // Two lines would give about 2 * line, so 2.5 tells three lines from two without fixing the
    // exact line spacing.
    EXPECT_GT(label->GetWrappedHeight(), 2.5f * line) << "three lines of one word";
    label->m_bWrap = false;
    EXPECT_FLOAT_EQ(label->GetWrappedHeight(), line);
}

TEST_F(LabelFixture, PicturesDrawTheirCornersOnceTheTextureIsLoaded)
{
    qCUIPicture* picture = desktop->AddPicture(qCTString<>());
    picture->SetPosition(10, 20);
    picture->SetSize(30, 40);
    // The texture lives on the stack while the fixture's desktop outlives the test body, so both
    // pictures must drop their pointers to it before the end.
    qCTexture texture;
    texture.m_uWidth = 4;
    texture.m_uHeight = 4;
    picture->SetTexture(qCTexturePtr(&texture));
    DrawRecorder loading;
    Draw(loading);
    EXPECT_TRUE(loading.quads.empty()) << "still loading: nothing drawn";
    texture.m_uLoaded = 1;
    // Changing one corner shows that the UVs are passed on per corner: corners 2 and 3 keep their
    // default 1.
    picture->m_aUV[1][0] = 0.5f;
    DrawRecorder drawn;
    Draw(drawn);
    ASSERT_EQ(drawn.quads.size(), 1u);
    EXPECT_EQ(drawn.quads[0].rect, (qSUIRect{10, 20, 30, 40}));
    EXPECT_FLOAT_EQ(drawn.quads[0].uv[1][0], 0.5f);
    EXPECT_FLOAT_EQ(drawn.quads[0].uv[2][0], 1.0f);
    EXPECT_FLOAT_EQ(drawn.quads[0].uv[3][1], 1.0f);

    auto* split = new qCUISplitPicture();
    desktop->AddChild(split);
    split->SetPosition(100, 100);
    split->SetSize(64, 32);
    split->m_aDestBorder[0] = 4;
    split->m_aDestBorder[1] = 6;
    split->m_oTexture = qCTexturePtr(&texture);
    DrawRecorder nine;
    Draw(nine);
    ASSERT_EQ(nine.splits.size(), 1u);
    EXPECT_EQ(nine.splits[0].rect, (qSUIRect{100, 100, 64, 32}));
    EXPECT_EQ(nine.splits[0].border[1], 6);
    EXPECT_EQ(nine.splits[0].tiles[0], 0) << "computed by the nine-slice";
    picture->SetTexture(qCTexturePtr());
    split->m_oTexture.Release();
}

TEST_F(LabelFixture, SpritePicturesLoopFromTheirLoopFrameAndRewindWhenHidden)
{
    auto* anim = new qCUIAnimPicture();
    desktop->AddChild(anim);
    anim->m_iFirstFrame = 0;
    anim->m_iLoopFrame = 4;
    anim->m_iLastFrame = 7;
    anim->m_fFramesPerSecond = 8.0f;
    ASSERT_TRUE(anim->m_bRegistered) << "shown and playing: in the root's updates";
    struct Step
    {
        f32 dt;
        f32 time;
        u32 frame;
    };
    // At 8 frames per second frames 0 to 7 last 1 s and the loop from 4 to 7 lasts 0.5 s. The
    // fourth step reaches 0.9 + 0.2 = 1.1, past the end, so one loop length comes off: 0.6, and
    // 0.6 * 8 = 4.8 is frame 4. Rewinding to 0 would show frame 0 instead.
    const Step steps[] = {{0.0f, 0.0f, 0}, {0.5f, 0.5f, 4}, {0.4f, 0.9f, 7}, {0.2f, 0.6f, 4}, {0.35f, 0.95f, 7}};
    for (const Step& step : steps)
    {
        manager.Update(step.dt);
        EXPECT_NEAR(anim->m_fTime, step.time, 1e-5f);
        EXPECT_EQ(anim->GetFrame(), step.frame) << "at " << step.time;
    }
    anim->HideNow();
    EXPECT_EQ(anim->m_fTime, 0.0f);
    EXPECT_FALSE(anim->m_bRegistered);
    anim->Show(true, true);
    EXPECT_TRUE(anim->m_bRegistered);
    EXPECT_EQ(anim->GetFrame(), 0u) << "shown again from the first frame";
    desktop->RemoveChild(anim);
    EXPECT_FALSE(anim->m_bPlaying) << "a detached picture stops";
    EXPECT_FALSE(anim->m_bRegistered);
    // Once removed from the desktop the picture belongs to the test, which has to delete it.
    delete anim;

    // Without fps or cells nothing is drawn, and the time never loops.
    qCUIAnimPicture still;
    still.m_iLastFrame = 3;
    still.Advance(5.0f);
    EXPECT_EQ(still.GetFrame(), 0u);
}
