/*
 * Draws gauge windows into a recording drawer and checks the quads, clips, lines and texts that
 * come out, without a real renderer. The fixture makes three small textures; a test sets up a
 * gauge, passes it to Draw and compares the returned record with numbers worked out by hand.
 * Texture identity tells the layers of the plain gauge apart, while the circular gauge is checked
 * through texture coordinates and colours. The last test leaves drawing aside: it saves
 * descriptions as text, cuts them back to older layouts, reloads them and has them create their
 * windows on a desktop.
 */
#include "ui/entity_ui/Gauge.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/TextLayout.h"
#include "ui/elements/ElementDescTestSupport.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What a gauge drew: quads (each with the clip it was drawn under), line ends and texts.
struct Drawn
{
    struct Quad
    {
        // Not an owning pointer: it is compared by identity with the fixture's textures, which the
        // fixture's handles keep for the whole test.
        const qCTexture* texture;
        qSUIRect rect;
        f32 uv[4][2];
        qCColor colour;
        qS2dClipRect clip;
    };
    struct Text
    {
        std::string text;
        u32 alignH, alignV;
    };
    std::vector<Quad> quads;
    // Two entries for a line, its start and then its end, so one drawn line gives a size of 2.
    std::vector<qCVec2> lines;
    std::vector<Text> texts;
};

// The record is a base class of its own so that Draw can copy it out of the drawer.
struct GaugeRecorder : qCUiDrawer, Drawn
{
    void UiDrawQuad(const qCTexturePtr& texture, const f32 (&uv)[4][2], const qSUIRect& rect, const qCColor& colour) override
    {
        // The clip is read during the call because it belongs to the drawer's current state and
        // may differ for the next quad. The coordinates start zeroed, since an array member can't
        // be initialised from an array reference.
        Quad quad{texture.Get(), rect, {}, colour, GetClipRect()};
        // Four corners of two floats lie next to each other, so eight floats are copied as one
        // run.
        std::copy(&uv[0][0], &uv[0][0] + 8, &quad.uv[0][0]);
        quads.push_back(quad);
    }
    void DrawLine(const qCVec2& from, const qCVec2& to, f32, const qCColor&) override
    {
        lines.push_back(from);
        lines.push_back(to);
    }
    void UiDrawText(const qCTString<>& text, const qSUIRect&, const qCFontPtr&, const qSTextDrawStyle& style) override
    {
        texts.push_back({text.CStr(), style.m_eHorizontalAlign, style.m_eVerticalAlign});
    }
};

struct GaugeTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        RegisterLibraries();
    }

    void SetUp() override
    {
        // None of the three sizes matches a gauge size used below, so a rectangle taken from a
        // texture instead of the window would fail the comparisons.
        m_pBack = SizedUiTexture(m_aRefs[0], "GaugeBack.png", 16, 16);
        m_pFill = SizedUiTexture(m_aRefs[1], "GaugeFill.png", 32, 8);
        m_pSecond = SizedUiTexture(m_aRefs[2], "GaugeSecond.png", 8, 8);
    }

    // The gauge drawn with its window at (10, 20).
    static Drawn Draw(qCUIWindow& gauge)
    {
        GaugeRecorder drawer;
        // DrawContent is called directly, so the window's place has to be put into the drawer by
        // hand. The expected positions in the drawing tests include this offset.
        drawer.m_oOrigin = {10, 20};
        drawer.m_oContentOrigin = drawer.m_oOrigin;
        gauge.DrawContent(drawer);
        // Copies only the Drawn part, which outlives the local drawer.
        return static_cast<const Drawn&>(drawer);
    }

    void Textured(qCUIGauge& gauge) const
    {
        // Sets the secondary texture too: a test that expects no secondary layer then shows that
        // the fill level left it out, not a missing texture.
        gauge.m_apTextures[qCUIGauge::Back] = m_pBack;
        gauge.m_apTextures[qCUIGauge::Primary] = m_pFill;
        gauge.m_apTextures[qCUIGauge::Secondary] = m_pSecond;
    }

    qCTextureRef m_aRefs[3];
    qCTexturePtr m_pBack, m_pFill, m_pSecond;
};

// Lets a clip be compared with the same expected rectangle type as a drawn quad.
qSUIRect Rect(const qS2dClipRect& clip)
{
    return {clip.m_iX, clip.m_iY, clip.m_iWidth, clip.m_iHeight};
}
} // namespace

TEST_F(GaugeTest, FillsAlongEachDirectionStretchedOrCropped)
{
    // A 101 x 40 gauge at (10, 20). Stretch: the primary layer's rectangle; crop: the clip the
    // whole layer is drawn under (over the whole gauge).
    struct SCase
    {
        const char* what;
        i32 direction;
        bool crop;
        f32 fill;
        qSUIRect expected;
    };
    // The odd width shows the rounding: half of 101 is 50.5, cut to 50. Stretched from the right,
    // the fill starts at 10 + 101 - 50 = 61 and so keeps the right edge; cropped, it starts at 10
    // + 50 = 60. A quarter of the height is 10, so filling up starts at 20 + 40 - 10 = 50. At 1.5
    // the stretched width stops at 101, while the clip grows to 151.
    const SCase cases[] = {
        {"left to right", 0, false, 0.5f, {10, 20, 50, 40}},
        {"right to left", 1, false, 0.5f, {61, 20, 50, 40}},
        {"up to down", 2, false, 0.25f, {10, 20, 101, 10}},
        {"down to up", 3, false, 0.25f, {10, 50, 101, 10}},
        {"an unknown direction fills up", 7, false, 0.25f, {10, 50, 101, 10}},
        {"a negative direction fills up by the height", -1, false, 0.25f, {10, 50, 101, 10}},
        {"above 1 stretches as 1", 0, false, 1.5f, {10, 20, 101, 40}},
        {"crop left to right", 0, true, 0.5f, {10, 20, 50, 40}},
        {"crop right to left", 1, true, 0.5f, {60, 20, 50, 40}},
        {"crop up to down", 2, true, 0.25f, {10, 20, 101, 10}},
        {"crop down to up", 3, true, 0.25f, {10, 50, 101, 10}},
        {"crop, unknown direction", 7, true, 0.25f, {10, 50, 101, 10}},
        {"crop, negative direction", -1, true, 0.25f, {10, 50, 101, 10}},
        {"crop above 1 reaches past the gauge", 0, true, 1.5f, {10, 20, 151, 40}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        qCUIGauge gauge;
        Textured(gauge);
        gauge.SetSize(101, 40);
        gauge.m_iDirection = c.direction;
        gauge.m_bCrop = c.crop;
        gauge.m_fPrimaryFill = c.fill;
        const Drawn drawn = Draw(gauge);
        ASSERT_EQ(drawn.quads.size(), 2u) << "back and primary";
        EXPECT_EQ(drawn.quads[0].texture, m_pBack.Get());
        EXPECT_EQ(drawn.quads[0].rect, (qSUIRect{10, 20, 101, 40}));
        const Drawn::Quad& fill = drawn.quads[1];
        EXPECT_EQ(fill.texture, m_pFill.Get());
        EXPECT_EQ(c.crop ? Rect(fill.clip) : fill.rect, c.expected);
        if (c.crop)
        {
            EXPECT_EQ(fill.rect, (qSUIRect{10, 20, 101, 40})) << "drawn whole under the clip";
        }
        // Holds in both modes: stretching squeezes the full texture into the smaller rectangle,
        // and cropping leaves the cutting to the clip instead of changing the coordinates.
        EXPECT_FLOAT_EQ(fill.uv[2][0], 1.0f) << "the whole texture";
    }

    // A clip without width skips the layer.
    qCUIGauge thin;
    Textured(thin);
    thin.SetSize(100, 10);
    thin.m_bCrop = true;
    // 100 x 0.001 is a tenth of a pixel, which becomes a width of 0, so only the back is left.
    thin.m_fPrimaryFill = 0.001f;
    EXPECT_EQ(Draw(thin).quads.size(), 1u);
}

TEST_F(GaugeTest, LayersDrawInOrderWithTheTreesOpacity)
{
    struct SCase
    {
        f32 primary, secondary;
        std::vector<const qCTexture*> layers;
    };
    // The secondary layer shows only where it reaches past the primary, and goes beneath it: at
    // 0.5 and 0.5 it is left out, at 0.3 and 0.8 it comes between back and primary. A primary fill
    // of 0 drops that layer.
    const SCase cases[] = {
        {1.0f, 0.0f, {m_pBack.Get(), m_pFill.Get()}},
        {0.5f, 0.5f, {m_pBack.Get(), m_pFill.Get()}},
        {0.3f, 0.8f, {m_pBack.Get(), m_pSecond.Get(), m_pFill.Get()}},
        {0.0f, 0.8f, {m_pBack.Get(), m_pSecond.Get()}},
    };
    for (const SCase& c : cases)
    {
        qCUIGauge gauge;
        Textured(gauge);
        gauge.SetSize(100, 10);
        gauge.m_fPrimaryFill = c.primary;
        gauge.m_fSecondaryFill = c.secondary;
        std::vector<const qCTexture*> drawn;
        // The loop binds to a member of the returned temporary, which keeps the whole record alive
        // until the loop ends.
        for (const auto& quad : Draw(gauge).quads)
            drawn.push_back(quad.texture);
        EXPECT_EQ(drawn, c.layers) << c.primary << " " << c.secondary;
    }

    qCUILayoutWindow parent;
    auto* gauge = new qCUIGauge();
    parent.AddChild(gauge);
    Textured(*gauge);
    gauge->SetSize(100, 10);
    // Leaves the primary as the one layer to draw; its fill is not set here, so the default must
    // be above 0.
    gauge->m_apTextures[qCUIGauge::Back].Release();
    // The alpha of 0.1 is there to be ignored: parent and gauge opacity give 0.5 x 0.5 = 0.25, and
    // multiplying the colour's alpha in would give 0.025. Green stays at 0.25, not scaled by the
    // opacity.
    gauge->m_acColors[qCUIGauge::Primary] = {0.5f, 0.25f, 1.0f, 0.1f};
    parent.m_fAlpha = 0.5f;
    gauge->m_fAlpha = 0.5f;
    const Drawn drawn = Draw(*gauge);
    ASSERT_EQ(drawn.quads.size(), 1u) << "a layer without a texture draws nothing";
    EXPECT_FLOAT_EQ(drawn.quads[0].colour.m_fA, 0.25f) << "the opacity, not the colour's alpha";
    EXPECT_FLOAT_EQ(drawn.quads[0].colour.m_fG, 0.25f);
}

TEST_F(GaugeTest, WarningGaugeColoursItsFillByThreshold)
{
    struct SCase
    {
        f32 value, maximum;
        qCColor colour;
        f32 fill;
        size_t lines;
    };
    // With the threshold at 8 and the maximum at 10, 5 is green, 9 is past the threshold and
    // orange, and 10 has reached the maximum and is red. A maximum of 0 must not be divided by,
    // and it leaves the colour green although the value is above it.
    const SCase cases[] = {
        {5.0f, 10.0f, qCUIWarningGauge::kGreen, 0.5f, 2},
        {9.0f, 10.0f, qCUIWarningGauge::kOrange, 0.9f, 2},
        {10.0f, 10.0f, qCUIWarningGauge::kRed, 1.0f, 2},
        // Without a maximum: nothing to fill and nowhere for the marker.
        {5.0f, 0.0f, qCUIWarningGauge::kGreen, 0.0f, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        qCUIWarningGauge gauge;
        gauge.m_apTextures[qCUIGauge::Back] = m_pBack;
        gauge.m_apTextures[qCUIGauge::Primary] = m_pFill;
        gauge.m_fValue = c.value;
        gauge.m_fThreshold = 8.0f;
        gauge.m_fMaximum = c.maximum;
        gauge.m_sValueFormat = "%.0f / %.0f";
        gauge.SetText("Heat");
        // Drawing is what derives the primary fill and colour from the value, so both can only be
        // checked after this call.
        const Drawn drawn = Draw(gauge);
        EXPECT_FLOAT_EQ(gauge.m_fPrimaryFill, c.fill);
        EXPECT_EQ(gauge.m_acColors[qCUIGauge::Primary], c.colour);
        EXPECT_EQ(drawn.quads.size(), c.fill > 0.0f ? 2u : 1u);
        ASSERT_EQ(drawn.lines.size(), c.lines);
        if (c.lines)
        {
            // 8 / 10 of the width is 160, plus the window's left edge at 10. The size is never set
            // here, so the 200 pixels are the gauge's default width.
            EXPECT_FLOAT_EQ(drawn.lines[0].m_fX, 10.0f + 160.0f) << "the marker at 80 % of 200 pixels";
        }
        ASSERT_EQ(drawn.texts.size(), 2u);
        EXPECT_EQ(drawn.texts[0].text, "Heat");
        EXPECT_EQ(drawn.texts[1].alignH, 2u);
        EXPECT_EQ(drawn.texts[1].alignV, 1u);
    }

    struct SFormat
    {
        const char* format;
        const char* expected;
    };
    // The value is the first argument and the maximum the second. A format may use fewer than two,
    // as the first one does, but a third conversion, one of another type or an unfinished one
    // gives an empty text.
    const SFormat formats[] = {{"%.1f%%", "7.5%"}, {"%g of %g", "7.5 of 10"}, {"", ""},
                               // The gauge hands over two doubles: nothing else may read them.
                               {"%s", ""}, {"%d", ""}, {"%f %f %f", ""}, {"%n", ""}, {"%", ""}};
    for (const SFormat& f : formats)
    {
        qCUIWarningGauge gauge;
        gauge.m_fValue = 7.5f;
        gauge.m_fMaximum = 10.0f;
        gauge.m_sValueFormat = f.format;
        EXPECT_EQ(std::string(gauge.FormatValue().CStr()), f.expected) << f.format;
    }
}

TEST_F(GaugeTest, CircularGaugeTurnsTheFullHalf)
{
    struct SCase
    {
        const char* what;
        f32 fill;
        bool mirror;
        size_t quads;
        // The rotated quad's top-left texture coordinate.
        f32 u, v;
    };
    // Two quads make the ring, and any fill adds two more. A turn of 0 leaves the top-left
    // coordinate at (0, 0); a half turn carries it to the opposite corner, (1, 1). Mirroring swaps
    // which of the two a fill of 0.5 gives.
    const SCase cases[] = {
        {"empty: only the ring", 0.0f, true, 2, 0, 0},
        {"half, mirrored: upright, then covered", 0.5f, true, 4, 0.0f, 0.0f},
        {"half: turned", 0.5f, false, 4, 1.0f, 1.0f},
        {"full: the second half drawn full", 1.0f, true, 4, 1.0f, 1.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        qCUICircularGauge gauge;
        gauge.SetSize(64, 64);
        gauge.m_apTextures[qCUICircularGauge::HalfEmpty] = m_pBack;
        gauge.m_apTextures[qCUICircularGauge::HalfFull] = m_pBack;
        // Only the key at 1 is changed, to red, so green falls evenly from 1 to 0 along the ramp:
        // a fill of 0.5 gives 0.5.
        gauge.m_oColorRamp.SetKey(1.0f, qCColor(1.0f, 0.0f, 0.0f, 0.5f));
        gauge.m_fFill = c.fill;
        gauge.m_bMirror = c.mirror;
        const Drawn drawn = Draw(gauge);
        ASSERT_EQ(drawn.quads.size(), c.quads);
        EXPECT_FLOAT_EQ(drawn.quads[0].uv[0][0], 0.0f) << "the ring's upright half";
        EXPECT_FLOAT_EQ(drawn.quads[1].uv[0][0], 1.0f) << "and its turned half";
        // The empty gauge has no third or fourth quad to index.
        if (c.quads < 4)
            continue;
        // The corners come from a rotation, so they are compared with a tolerance.
        EXPECT_NEAR(drawn.quads[2].uv[0][0], c.u, 1e-5f);
        EXPECT_NEAR(drawn.quads[2].uv[0][1], c.v, 1e-5f);
        const qCColor fill = drawn.quads[2].colour;
        EXPECT_FLOAT_EQ(fill.m_fA, 1.0f) << "the opacity, not the ramp's alpha";
        EXPECT_FLOAT_EQ(fill.m_fG, 1.0f - c.fill);
        // Above half the last quad is the full half (in the fill colour), else the empty cover.
        EXPECT_FLOAT_EQ(drawn.quads[3].colour.m_fG, c.fill > 0.5f ? fill.m_fG : 1.0f);
    }
    EXPECT_FLOAT_EQ(qCUICircularGauge::FillAngle(0.5f, false), 3.1415927f);
    EXPECT_FLOAT_EQ(qCUICircularGauge::FillAngle(0.5f, true), 0.0f);

    qCUICircularGauge bare;
    bare.SetSize(64, 64);
    bare.m_apTextures[qCUICircularGauge::HalfFull] = m_pBack;
    EXPECT_TRUE(Draw(bare).quads.empty()) << "no half-empty texture: nothing at all";
}

TEST_F(GaugeTest, DescriptionsReadEveryStoredVersionAndMakeTheirWindows)
{
    qCUIGaugeDesc written;
    written.m_sName = "Life";
    // This colour, the direction and the flag all differ from a new description's defaults, so a
    // value that was read can be told from one left alone.
    written.m_acColors[2] = {0.0f, 0.5f, 1.0f, 1.0f};
    written.m_iDirection = UIGauge_DownToUp;
    written.m_bCrop = true;
    const std::string text = SaveToText(written);
    struct SCase
    {
        const char* version;
        u32 dropped;
        f32 green;
        i32 direction;
    };
    // Lines dropped from the end: direction and crop (1.3), three colours of four values (1.2).
    for (const SCase c : {SCase{"1.3", 0, 0.5f, 3}, SCase{"1.2", 2, 0.5f, 0}, SCase{"1.1", 14, 1.0f, 0}})
    {
        SCOPED_TRACE(c.version);
        std::string old = text;
        // Starts at the closing brace and moves back one line per step. Searching from end - 2
        // skips the line break just before end, so the search finds the previous line's start.
        // With nothing dropped, the erase below removes nothing and the case is a plain round
        // trip.
        size_t end = old.rfind('}');
        for (u32 i = 0; i < c.dropped; ++i)
            end = old.rfind('\n', end - 2) + 1;
        old.erase(end, old.rfind('}') - end);
        // The recorded version has to match the shortened text, since it tells the reader which
        // members to expect.
        ASSERT_TRUE(SetRecordedVersion(old, "qCUIGaugeDesc", c.version));
        qCUIGaugeDesc read;
        ASSERT_TRUE(LoadFromText(old, read)) << old;
        EXPECT_EQ(read.m_sName, qCTString<>("Life"));
        EXPECT_FLOAT_EQ(read.m_acColors[2].m_fG, c.green);
        // Members that the older layout lacks keep the defaults of the fresh description:
        // direction 0, no crop and, before 1.2, green at 1.
        EXPECT_EQ(read.m_iDirection, c.direction);
        EXPECT_EQ(read.m_bCrop, c.dropped == 0);
    }

    qCUICircularGaugeDesc circular;
    circular.m_bMirror = false;
    circular.m_oColorRamp.SetKey(0.5f, qCColor(0.0f, 1.0f, 0.0f, 1.0f));
    std::string old = SaveToText(circular);
    qCUICircularGaugeDesc same;
    ASSERT_TRUE(LoadFromText(old, same));
    EXPECT_FALSE(same.m_bMirror);
    // The ramp starts with two keys, and the one set at 0.5 is the third.
    EXPECT_EQ(same.m_oColorRamp.GetKeyCount(), 3u);
    const size_t last = old.rfind('}');
    // Cuts the last line before the closing brace, which holds the mirror flag.
    old.erase(old.rfind('\n', last - 2) + 1, last - (old.rfind('\n', last - 2) + 1));
    ASSERT_TRUE(SetRecordedVersion(old, "qCUICircularGaugeDesc", "1.0"));
    qCUICircularGaugeDesc older;
    ASSERT_TRUE(LoadFromText(old, older)) << old;
    EXPECT_TRUE(older.m_bMirror) << "1.0 has no mirror flag";

    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(320, 180);
    // Uses the file name of the fixture's fill texture, because the window's texture is compared
    // with that one below.
    SizedUiTexture(written.m_aoTextures[1], "GaugeFill.png", 32, 8);
    written.LoadResources();
    written.m_fSizeX = 0.5f;
    written.m_fSizeY = 0.1f;
    written.CreateWindows(desktop);
    // The layout needs the window that CreateWindows has just made, and gives it the rectangle
    // checked below.
    written.UpdateLayout(desktop->GetRect());
    auto* gauge = dynamic_cast<qCUIGauge*>(written.GetWindow());
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->m_apTextures[1].Get(), m_pFill.Get());
    EXPECT_EQ(gauge->m_iDirection, UIGauge_DownToUp);
    EXPECT_TRUE(gauge->m_bCrop);
    EXPECT_FLOAT_EQ(gauge->m_acColors[2].m_fG, 0.5f);
    // Half of 320 is 160 and a tenth of 180 is 18; centred, that leaves 80 on the left and 81
    // above.
    EXPECT_EQ(gauge->GetRect(), (qSUIRect{80, 81, 160, 18}));
    written.UnloadResources();
    EXPECT_EQ(gauge->m_apTextures[1].Get(), m_pFill.Get()) << "the window keeps its own texture";

    circular.CreateWindows(desktop);
    auto* ring = dynamic_cast<qCUICircularGauge*>(circular.GetWindow());
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->m_bMirror);
    EXPECT_EQ(ring->m_oColorRamp.GetKeyCount(), 3u);
}
