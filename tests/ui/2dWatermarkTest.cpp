#include "app/Engine.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaTestSupport.h"
#include "ui/2dWatermark.h"

#include "render/ImRenderModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A surface of a chosen size that lists the texts it is asked to draw.
class qCListingDrawer : public qI2dDrawer
{
public:
    struct qSText
    {
        std::string m_sText;
        qCInt2 m_vPos;
        f32 m_fScale = 1.0f;
    };
    void DrawText(const qCTString<>& text, const qCInt2& position, const qCColor&) override
    {
        m_vTexts.push_back({text.CStr(), position});
    }
    void DrawStyledText(const qCTString<>& text, const qCInt2& position, const qSTextDrawStyle& style) override
    {
        m_vTexts.push_back({text.CStr(), position, style.m_fSize});
    }
    qCUInt2 GetTargetSize() const override { return m_vSize; }

    qCUInt2 m_vSize = qCUInt2(320, 180);
    std::vector<qSText> m_vTexts;
};

// 'a' and 'b': 8 x 12 glyphs, advance 10, line height 16, base 13.
class C2dWatermarkTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        const char text[] = "info face=\"W\" size=16\n"
                            "common lineHeight=16 base=13 scaleW=128 scaleH=64 pages=1 packed=0\n"
                            "page id=0 file=\"W_0.png\"\nchars count=2\n"
                            "char id=97 x=0 y=0 width=8 height=12 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n"
                            "char id=98 x=8 y=0 width=8 height=12 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n";
        ASSERT_TRUE(ParseTextFont(m_oFont.m_oData, text, sizeof(text) - 1, "W.fnt"));
        m_bWasEnabled = AreWatermarksEnabled();
        SetWatermarksEnabled(true);
    }
    void TearDown() override { SetWatermarksEnabled(m_bWasEnabled); }

    // Draws only the given watermark.
    void DrawOne(qC2dWatermark& watermark) { watermark.Draw(m_oDrawer, &m_oFont); }

    qCFont m_oFont;
    qCListingDrawer m_oDrawer;
    bool m_bWasEnabled = false;
};
} // namespace

TEST_F(C2dWatermarkTest, AnchorsPlaceTheTextFromTheirEdgeAndFollowIt)
{
    struct qSCase
    {
        i32 m_aAnchors[2];
        i32 m_aBox[4];
        qCInt2 m_vAt320x180, m_vAt640x360;
    };
    const qSCase cases[] = {
        // 200 pixels left of the right edge, 8 below the top.
        {{2, 0}, {-200, 8, -100, 8}, {120, 8}, {440, 8}},
        // From the top left: where the box starts.
        {{0, 0}, {5, 6, 100, 100}, {5, 6}, {5, 6}},
        // A near anchor draws where its box places the text, even before the target's edge.
        {{0, 0}, {-10, -4, 100, 100}, {-10, -4}, {-10, -4}},
        // A far anchor whose text ends inside the target: 30 left of the right edge, as placed.
        {{2, 0}, {-30, 6, -8, 100}, {290, 6}, {610, 6}},
        // Bottom alignment in a box whose y grows upwards (0 .. -40): the mirrored formula
        // -40 + line height - (base - line height).
        {{0, 2}, {4, 0, 100, -40}, {4, 180 - 40 + 16 - 3}, {4, 360 - 40 + 16 - 3}},
        // The engine's build text: placed beyond the far edges, it is kept on the target as far
        // inside as the box's far side, 8 pixels from the right and the bottom, off the rim.
        {{2, 2}, {0, 0, -8, -8}, {320 - 8 - 20, 180 - 8 - 16}, {640 - 8 - 20, 360 - 8 - 16}},
        // The FPS text: 8 pixels from the right edge, at the top.
        {{2, 0}, {0, 0, -8, 8}, {320 - 8 - 20, 0}, {640 - 8 - 20, 0}},
    };
    for (const qSCase& c : cases)
    {
        qC2dWatermark watermark;
        watermark.SetText("ab"_qs);
        watermark.m_eAlignX = c.m_aAnchors[0];
        watermark.m_eAlignY = c.m_aAnchors[1];
        for (u32 i = 0; i < 4; ++i)
            watermark.m_aBox[i] = c.m_aBox[i];
        watermark.m_bShown = true;
        m_oDrawer.m_vTexts.clear();
        m_oDrawer.m_vSize = qCUInt2(320, 180);
        DrawOne(watermark);
        m_oDrawer.m_vSize = qCUInt2(640, 360);
        DrawOne(watermark);
        ASSERT_EQ(m_oDrawer.m_vTexts.size(), 2u);
        EXPECT_EQ(m_oDrawer.m_vTexts[0].m_vPos, c.m_vAt320x180) << c.m_aAnchors[0] << c.m_aAnchors[1];
        EXPECT_EQ(m_oDrawer.m_vTexts[1].m_vPos, c.m_vAt640x360) << c.m_aAnchors[0] << c.m_aAnchors[1];
        EXPECT_FALSE(watermark.m_bDirty);
    }
}

TEST_F(C2dWatermarkTest, ALayoutAnchoredAtTheBottomStaysAboveItOnResize)
{
    qC2dWatermark watermark(qSWatermarkLayout{4, 0, 100, -40, 0, 2});
    EXPECT_TRUE(watermark.m_sText.IsEmpty());
    EXPECT_FALSE(watermark.m_bShown);
    EXPECT_TRUE(watermark.m_bDirty);
    EXPECT_EQ(watermark.m_oStyle.m_cColor, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_NE(GetWatermarkList(), nullptr);
    watermark.SetText("ab"_qs);
    watermark.m_bShown = true;
    m_oDrawer.m_vTexts.clear();
    for (u32 height : {180u, 360u})
    {
        m_oDrawer.m_vSize = qCUInt2(320, height);
        DrawOne(watermark);
    }
    ASSERT_EQ(m_oDrawer.m_vTexts.size(), 2u);
    EXPECT_EQ(180 - m_oDrawer.m_vTexts[0].m_vPos.m_iY, 360 - m_oDrawer.m_vTexts[1].m_vPos.m_iY);
    EXPECT_EQ(m_oDrawer.m_vTexts[0].m_vPos.m_iX, 4);
}

TEST_F(C2dWatermarkTest, DirtyFlagVisibilityAndTheGlobalSwitch)
{
    qC2dWatermark watermark;
    watermark.SetText("a"_qs);
    watermark.m_eAlignX = 0;
    watermark.m_eAlignY = 2;
    watermark.m_aBox[2] = watermark.m_aBox[3] = 100;
    DrawOne(watermark);
    EXPECT_TRUE(m_oDrawer.m_vTexts.empty()) << "invisible";
    watermark.m_bShown = true;
    DrawOne(watermark);
    ASSERT_EQ(m_oDrawer.m_vTexts.size(), 1u);
    const qCInt2 first = m_oDrawer.m_vTexts[0].m_vPos;

    // A second line without the dirty flag keeps the old place; with it, the text moves up.
    watermark.m_sText.Assign("a\na"_qs);
    DrawOne(watermark);
    EXPECT_EQ(m_oDrawer.m_vTexts[1].m_sText, "a\na");
    EXPECT_EQ(m_oDrawer.m_vTexts[1].m_vPos, first);
    watermark.m_bDirty = true;
    DrawOne(watermark);
    EXPECT_EQ(m_oDrawer.m_vTexts[2].m_vPos.m_iY, first.m_iY - 16);

    // Centred anchors keep the stored drawing position.
    qC2dWatermark centred;
    centred.SetText("b"_qs);
    centred.m_bShown = true;
    centred.m_aPosition = qCVec2(12.0f, 34.0f);
    DrawOne(centred);
    EXPECT_EQ(m_oDrawer.m_vTexts.back().m_vPos, qCInt2(12, 34));

    // The global switch: newest first when on, nothing when off.
    m_oDrawer.m_vTexts.clear();
    DrawWatermarks(m_oDrawer, &m_oFont);
    ASSERT_GE(m_oDrawer.m_vTexts.size(), 2u);
    EXPECT_EQ(m_oDrawer.m_vTexts[0].m_sText, "b");
    EXPECT_EQ(m_oDrawer.m_vTexts[1].m_sText, "a\na");
    m_oDrawer.m_vTexts.clear();
    SetWatermarksEnabled(false);
    DrawWatermarks(m_oDrawer, &m_oFont);
    EXPECT_TRUE(m_oDrawer.m_vTexts.empty());
}

TEST_F(C2dWatermarkTest, ACopyIsLiveAndLeavesTheFilterBehind)
{
    qITextDrawRectModifier filter;
    qC2dWatermark original;
    original.SetText("ab"_qs);
    original.m_oStyle.m_pFilter = &filter;
    original.m_oStyle.m_fSize = 2.0f;
    original.m_bShown = true;
    const u32 before = qC2dWatermark::GetGlobalList()->GetCount();
    {
        qC2dWatermark copy(original);
        EXPECT_EQ(qC2dWatermark::GetGlobalList()->GetCount(), before + 1);
        EXPECT_EQ(copy.m_oStyle.m_pFilter, nullptr);
        EXPECT_EQ(copy.m_oStyle.m_fSize, 2.0f);
        EXPECT_TRUE(copy.m_bShown);
        EXPECT_EQ(std::string(copy.m_sText.CStr()), "ab");
    }
    EXPECT_EQ(qC2dWatermark::GetGlobalList()->GetCount(), before);
}

TEST(Watermark, TheOverlayHookHandsTheEngineTheShowingOfEveryWatermark)
{
    const qSEngineServiceCalls saved = GetEngineServiceCalls();
    EngineOverlayHook(true);
    ASSERT_EQ(GetEngineServiceCalls().m_pShowAllWatermarks, &ShowAllWatermarks);
    {
        qC2dWatermark first;
        qC2dWatermark second;
        second.m_bShown = true;
        GetEngineServiceCalls().m_pShowAllWatermarks(true);
        EXPECT_TRUE(first.m_bShown && second.m_bShown);
        GetEngineServiceCalls().m_pShowAllWatermarks(false);
        EXPECT_FALSE(first.m_bShown || second.m_bShown);
    }
    EngineOverlayHook(false);
    EXPECT_EQ(GetEngineServiceCalls().m_pShowAllWatermarks, nullptr);
    SetEngineServiceCalls(&saved);
    if (saved.m_pShowAllWatermarks)
        EngineOverlayHook(true);
}

TEST(Watermark, TheOverlayHookKeepsOneEntryInTheImmediateRenderersOverlayList)
{
    qCImRenderModule& immediate = *qCImRenderModule::GetInstance();
    const qSEngineServiceCalls saved = GetEngineServiceCalls();
    EngineOverlayHook(false);
    const u32 before = immediate.GetOverlayCallbackCount();
    EngineOverlayHook(true);
    EngineOverlayHook(true);
    EXPECT_EQ(immediate.GetOverlayCallbackCount(), before + 1);
    EngineOverlayHook(false);
    EXPECT_EQ(immediate.GetOverlayCallbackCount(), before);
    SetEngineServiceCalls(&saved);
    if (saved.m_pShowAllWatermarks)
        EngineOverlayHook(true);
}

TEST(Watermark, TheOverlayHookStartsAt601)
{
    qSInitHookList* list = GetInitHookListAlways();
    u32 found = 0;
    for (qSInitHook* hook = list->m_pFirst; hook && hook != InitHookEnd(); hook = hook->m_pNext)
        if (hook->m_pCallback == &EngineOverlayHook)
        {
            ++found;
            EXPECT_EQ(hook->m_uPriority, 601u);
        }
    EXPECT_EQ(found, 1u);
}

// The style's scale reaches the drawer as it measured the text: a text at scale 2 is drawn at 2.
TEST_F(C2dWatermarkTest, TheTextIsDrawnAtTheStylesScale)
{
    qC2dWatermark watermark;
    watermark.m_sText = "ab";
    watermark.m_oStyle.m_fSize = 2.0f;
    watermark.m_bShown = true;
    DrawOne(watermark);
    ASSERT_EQ(m_oDrawer.m_vTexts.size(), 1u);
    EXPECT_FLOAT_EQ(m_oDrawer.m_vTexts[0].m_fScale, 2.0f);
}
