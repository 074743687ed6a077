#include "ui/2dWatermark.h"

#include "app/Engine.h"
#include "app/EngineSettings.h"
#include "app/MainWindow.h"
#include "kernel/system/StartHook.h"
#include "render/ImRenderModule.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"

#include <algorithm>
#include <cmath>
#include <cstring>

Q_META_CLASS_REGISTER(qC2dWatermark, qCNullClass, MetaClassOption_Abstract, nullptr)

namespace
{
bool gWatermarksEnabled = false;
} // namespace

void SetWatermarksEnabled(bool enabled)
{
    gWatermarksEnabled = enabled;
}

bool AreWatermarksEnabled()
{
    return gWatermarksEnabled;
}

// The base links each watermark at the head: the list runs newest first.
qC2dWatermark::qC2dWatermark() = default;

qC2dWatermark::qC2dWatermark(const qSWatermarkLayout& layout)
    : m_aBox{layout.m_iLeft, layout.m_iTop, layout.m_iRight, layout.m_iBottom}, m_eAlignX(layout.m_eAlignX),
      m_eAlignY(layout.m_eAlignY)
{
}

qC2dWatermark::qC2dWatermark(const qC2dWatermark& other)
    : qCTGlobalListNode<qC2dWatermark>(other), m_sText(other.m_sText), m_oStyle(other.m_oStyle),
      m_aBox{other.m_aBox[0], other.m_aBox[1], other.m_aBox[2], other.m_aBox[3]}, m_eAlignX(other.m_eAlignX),
      m_eAlignY(other.m_eAlignY), m_aOffset(other.m_aOffset), m_aPosition(other.m_aPosition),
      m_bShown(other.m_bShown), m_bDirty(other.m_bDirty), m_vTextSize(other.m_vTextSize)
{
    m_oStyle.m_pFilter = nullptr;
}

void qC2dWatermark::Draw(qI2dDrawer& drawer, const qCFont* font)
{
    if (!m_bShown)
        return;
    if (m_bDirty && font)
    {
        m_bDirty = false;
        qSTextDrawStyle style = m_oStyle;
        style.m_eHorizontalAlign = u32(m_eAlignX);
        style.m_eVerticalAlign = u32(m_eAlignY);
        qCFont::ComputeTextPosition(m_sText, f32(m_aBox[0]), f32(m_aBox[1]), f32(m_aBox[2]), f32(m_aBox[3]), *font,
                                    style, m_aOffset);
        const qCTString<qChar>* measured = &m_sText;
        qCTString<> wrapped;
        qCTString<qCharW> work;
        if (style.m_bJustify)
            measured = &qCFont::WrapText(wrapped, *font, m_sText, work, f32(m_aBox[2] - m_aBox[0]), style.m_fSize);
        qCFont::MeasureText(m_vTextSize, *font, measured->CStr(), style.m_fSize);
    }
    const qCUInt2 target = drawer.GetTargetSize();
    const f32 width = f32(target.m_uX);
    const f32 height = f32(target.m_uY);
    if (m_eAlignX == kAnchorNear)
        m_aPosition.m_fX = m_aOffset.m_fX;
    else if (m_eAlignX == kAnchorFar)
        m_aPosition.m_fX = width + m_aOffset.m_fX;
    if (m_eAlignY == kAnchorNear)
        m_aPosition.m_fY = m_aOffset.m_fY;
    else if (m_eAlignY == kAnchorFar)
        m_aPosition.m_fY = height + m_aOffset.m_fY;
    // The placement starts a text at its box's left edge, so a text anchored at the far edge (the
    // engine's build and FPS texts) would start at or beyond it and never show: one that would cross
    // the far edge is pulled back onto the target, as far inside as its box's far side (a negative
    // offset from that edge) says. Every other position is drawn as placed.
    f32 x = m_aPosition.m_fX;
    f32 y = m_aPosition.m_fY;
    if (target.m_uX && target.m_uY)
    {
        const auto keepOn = [](f32 at, f32 extent, f32 size, f32 farSide) {
            if (at <= extent - size)
                return at;
            return std::max(0.0f, extent - size + std::min(0.0f, farSide));
        };
        if (m_eAlignX == kAnchorFar)
            x = keepOn(x, width, m_vTextSize.m_fX, f32(m_aBox[2]));
        if (m_eAlignY == kAnchorFar)
            y = keepOn(y, height, m_vTextSize.m_fY, f32(m_aBox[3]));
    }
    drawer.DrawStyledText(m_sText, qCInt2(i32(std::trunc(x)), i32(std::trunc(y))), m_oStyle);
}

void ShowAllWatermarks(bool shown)
{
    if (qC2dWatermark::GlobalList* list = qC2dWatermark::GetGlobalList())
        for (qC2dWatermark* watermark : *list)
            watermark->m_bShown = shown;
}

void DrawWatermarks(qI2dDrawer& drawer, const qCFont* font)
{
    if (!gWatermarksEnabled)
        return;
    if (qC2dWatermark::GlobalList* list = qC2dWatermark::GetGlobalList())
    {
        for (qC2dWatermark* watermark : *list)
            watermark->Draw(drawer, font);
    }
}

// ---- the engine's overlay texts over the main window

namespace
{
qC2dWatermark gEngineWatermarks[qSEngineOverlayText::Count];

// The engine's texts become its watermarks' content, layout and visibility.
bool SyncEngineWatermarks(qIEngine& engine)
{
    bool anyVisible = false;
    for (u32 i = 0; i < qSEngineOverlayText::Count; ++i)
    {
        qSEngineOverlayText& text = engine.GetOverlayText(i);
        qC2dWatermark& watermark = gEngineWatermarks[i];
        if (text.m_bChanged)
        {
            watermark.SetText(text.m_sText);
            text.m_bChanged = false;
        }
        const i32 box[4] = {i32(text.m_afFirst[0]), i32(text.m_afFirst[1]), i32(text.m_afSecond[0]),
                            i32(text.m_afSecond[1])};
        if (std::memcmp(box, watermark.m_aBox, sizeof(box)) != 0 || text.m_aiCodes[0] != watermark.m_eAlignX ||
            text.m_aiCodes[1] != watermark.m_eAlignY)
        {
            std::memcpy(watermark.m_aBox, box, sizeof(box));
            watermark.m_eAlignX = text.m_aiCodes[0];
            watermark.m_eAlignY = text.m_aiCodes[1];
            watermark.m_bDirty = true;
        }
        watermark.m_oStyle.m_cColor = text.m_oColor;
        watermark.m_bShown = text.m_bVisible;
        anyVisible = anyVisible || text.m_bVisible;
    }
    return anyVisible;
}

// The toolkit's text overlay: the first desktop draws it over its tree, so the engine's texts
// and every watermark stand over the main window's picture and its tool windows.
void DrawEngineOverlay(void*, qC2dDrawer& drawer)
{
    qIEngine* engine = qIEngine::GetInstance();
    if (!engine)
        return;
    const bool anyVisible = SyncEngineWatermarks(*engine);
    SetWatermarksEnabled(engine->AreWatermarksDrawn());
    if (anyVisible)
        DrawWatermarks(drawer, GetRenderSystemFont());
}

constexpr qSImOverlayCallback kEngineOverlay{nullptr, &DrawEngineOverlay};

} // namespace

void EngineOverlayHook(bool start)
{
    if (qCImRenderModule* immediate = qCImRenderModule::GetInstance())
    {
        immediate->RemoveOverlayCallback(kEngineOverlay);
        if (start)
            immediate->AddOverlayCallback(kEngineOverlay);
    }
    qSEngineServiceCalls calls = GetEngineServiceCalls();
    if (start)
        calls.m_pShowAllWatermarks = &ShowAllWatermarks;
    else if (calls.m_pShowAllWatermarks == &ShowAllWatermarks)
        calls.m_pShowAllWatermarks = nullptr;
    SetEngineServiceCalls(&calls);
}

namespace
{
// The toolkit's overlay priority: after the tool UI has made its desktop (700).
qSInitHook gEngineOverlayHook(&EngineOverlayHook, 601);
} // namespace
