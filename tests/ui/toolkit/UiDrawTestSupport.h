// A drawer that records what a window tree draws instead of drawing it, and a small font.
#pragma once

#include "render/Font.h"
#include "ui/toolkit/UiFontTestSupport.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

// Records the rectangles and the clip each was drawn under.
struct DrawRecorder : qCUiDrawer
{
    // The clip is copied at the moment of the call, because m_rClip can differ from one fill to
    // the next.
    struct Fill
    {
        qSUIRect rect;
        qSUIRect clip;
        qCColor colour;
    };
    std::vector<Fill> fills;
    // Runs parallel to outlineColours: entry i of both comes from the same call. The thickness is
    // not kept.
    std::vector<qSUIRect> outlines;
    std::vector<qCColor> outlineColours;
    // Shares its index with pictureColours and pictureParts, which one call extends together.
    std::vector<qSUIRect> pictures;
    std::vector<qCColor> pictureColours;
    // The texture part of each picture, as the fractions the drawer takes.
    std::vector<std::array<f32, 4>> pictureParts;
    void UiFillRect(const qSUIRect& rect, const qCColor& colour) override { fills.push_back({rect, m_rClip, colour}); }
    void UiOutlineRect(const qSUIRect& rect, f32, const qCColor& colour) override
    {
        outlines.push_back(rect);
        outlineColours.push_back(colour);
    }
    // Reads four floats through part, so callers must pass a full array, not null.
    void UiDrawPicture(const qCTexturePtr&, const f32* part, const qSUIRect& rect, const qCColor& colour) override
    {
        pictureParts.push_back({part[0], part[1], part[2], part[3]});
        pictures.push_back(rect);
        pictureColours.push_back(colour);
    }
    struct Quad
    {
        qSUIRect rect;
        f32 uv[4][2];
    };
    std::vector<Quad> quads;
    // The corner coordinates are copied value by value, since a C array cannot be assigned from
    // the reference.
    void UiDrawQuad(const qCTexturePtr&, const f32 (&uv)[4][2], const qSUIRect& rect, const qCColor&) override
    {
        Quad quad{rect, {}};
        for (u32 i = 0; i < 4; ++i)
            for (u32 j = 0; j < 2; ++j)
                quad.uv[i][j] = uv[i][j];
        quads.push_back(quad);
    }
    struct Split
    {
        qSUIRect rect;
        i32 border[2];
        i32 tiles[2];
        qCColor colour;
    };
    std::vector<Split> splits;
    // The first two size pairs are unnamed and dropped; a test can check only border, tiles,
    // rectangle and colour.
    void UiDrawSplit(const qCTexturePtr&, const i32 (&)[2], const i32 (&)[2], const i32 (&border)[2], const i32 (&tiles)[2],
                     const qSUIRect& rect, const qCColor& colour) override
    {
        splits.push_back({rect, {border[0], border[1]}, {tiles[0], tiles[1]}, colour});
    }
    struct Text
    {
        std::string text;
        qSUIRect box;
        f32 size;
        qCColor colour;
        u32 horizontalAlign;
        u32 verticalAlign;
    };
    std::vector<Text> texts;
    // The string is copied, so a record stays valid after the caller's text is gone. The font is
    // not recorded.
    void UiDrawText(const qCTString<>& text, const qSUIRect& box, const qCFontPtr&, const qSTextDrawStyle& style) override
    {
        texts.push_back({text.CStr(), box, style.m_fSize, style.m_cColor, style.m_eHorizontalAlign, style.m_eVerticalAlign});
    }
    struct Line
    {
        qCVec2 from, to;
        f32 width;
        qCColor colour;
    };
    std::vector<Line> drawnLines;
    void DrawLine(const qCVec2& from, const qCVec2& to, f32 width, const qCColor& colour) override
    {
        drawnLines.push_back({from, to, width, colour});
    }
    // With nothing really drawn there is no device state to set; a fill's clip is taken from
    // m_rClip instead.
    void ApplyClip() override {}
    void ApplyTransform() override {}
};

// The mouse with only its left button in the given state.
inline qSUIMouseState LeftButton(bool held, bool pressed, bool released)
{
    qSUIMouseState state;
    // The other buttons keep their default state.
    state.m_aButtons[qSUIMouseState::Left] = {u8(held), u8(pressed), u8(released), 0};
    return state;
}

// A desktop of 400 x 300 under its own manager, drawing with the small font.
struct UiFontFixture : ::testing::Test
{
    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
    qCFont font;
    // The font gets its glyphs before the desktop receives a pointer to it.
    void SetUp() override
    {
        MakeTestUiFont(font);
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(400, 300);
        manager.Init();
        desktop->SetFont(qCFontPtr(&font));
    }
    // Members are destroyed in reverse order, so font goes before manager. Clearing the desktop's
    // pointer first keeps it from referring to a dead font.
    void TearDown() override { desktop->SetFont(qCFontPtr()); }
    // Records are appended, so a drawer used for two calls holds both passes.
    void Draw(DrawRecorder& drawer) { desktop->RenderRootWith(drawer, nullptr); }
};
