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
    : m_vBoxMin(f32(layout.m_iLeft), f32(layout.m_iTop)), m_vBoxMax(f32(layout.m_iRight), f32(layout.m_iBottom)),
      m_eHorizontalAnchor(layout.m_eAlignX), m_eVerticalAnchor(layout.m_eAlignY)
{
}

qC2dWatermark::qC2dWatermark(const qC2dWatermark& other)
    : qCTGlobalListNode<qC2dWatermark>(other), m_sText(other.m_sText), m_oTextParams(other.m_oTextParams),
      m_vBoxMin(other.m_vBoxMin), m_vBoxMax(other.m_vBoxMax), m_eHorizontalAnchor(other.m_eHorizontalAnchor),
      m_eVerticalAnchor(other.m_eVerticalAnchor), m_vBasePos(other.m_vBasePos), m_vPos(other.m_vPos),
      m_bVisible(other.m_bVisible), m_bDirty(other.m_bDirty), m_vTextSize(other.m_vTextSize)
{
    m_oTextParams.m_pFilter = nullptr;
}

void qC2dWatermark::Draw(qI2dDrawer& drawer, const qCFont* font)
{
    if (!m_bVisible)
        return;
    if (m_bDirty && font)
    {
        m_bDirty = false;
        qSTextDrawStyle style = m_oTextParams;
        style.m_eHorizontalAlign = u32(m_eHorizontalAnchor);
        style.m_eVerticalAlign = u32(m_eVerticalAnchor);
        qCFont::ComputeTextPosition(m_sText, m_vBoxMin.m_fX, m_vBoxMin.m_fY, m_vBoxMax.m_fX, m_vBoxMax.m_fY, *font,
                                    style, m_vBasePos);
        const qCTString<qChar>* measured = &m_sText;
        qCTString<> wrapped;
        qCTString<qCharW> work;
        if (style.m_bJustify)
            measured = &qCFont::WrapText(wrapped, *font, m_sText, work, m_vBoxMax.m_fX - m_vBoxMin.m_fX, style.m_fSize);
        qCFont::MeasureText(m_vTextSize, *font, measured->CStr(), style.m_fSize);
    }
    const qCUInt2 target = drawer.GetTargetSize();
    const f32 width = f32(target.m_uX);
    const f32 height = f32(target.m_uY);
    if (m_eHorizontalAnchor == kAnchorNear)
        m_vPos.m_fX = m_vBasePos.m_fX;
    else if (m_eHorizontalAnchor == kAnchorFar)
        m_vPos.m_fX = width + m_vBasePos.m_fX;
    if (m_eVerticalAnchor == kAnchorNear)
        m_vPos.m_fY = m_vBasePos.m_fY;
    else if (m_eVerticalAnchor == kAnchorFar)
        m_vPos.m_fY = height + m_vBasePos.m_fY;
    // A text anchored at the far edge would start at or beyond it: keep it on the target, as far
    // inside as its box's far side (a negative offset from that edge) says, off the window's rim.
    f32 x = m_vPos.m_fX;
    f32 y = m_vPos.m_fY;
    if (target.m_uX && target.m_uY)
    {
        const auto keepOn = [](f32 at, f32 extent, f32 size, bool far, f32 farSide) {
            if (at <= extent - size)
                return std::max(0.0f, at);
            return std::max(0.0f, extent - size + (far ? std::min(0.0f, farSide) : 0.0f));
        };
        x = keepOn(x, width, m_vTextSize.m_fX, m_eHorizontalAnchor == kAnchorFar, m_vBoxMax.m_fX);
        y = keepOn(y, height, m_vTextSize.m_fY, m_eVerticalAnchor == kAnchorFar, m_vBoxMax.m_fY);
    }
    drawer.DrawText(m_sText, qCInt2(i32(std::trunc(x)), i32(std::trunc(y))), m_oTextParams.m_cColor);
}

void ShowAllWatermarks(bool shown)
{
    if (qC2dWatermark::GlobalList* list = qC2dWatermark::GetGlobalList())
        for (qC2dWatermark* watermark : *list)
            watermark->m_bVisible = shown;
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
        const qCVec2 boxMin(text.m_afFirst[0], text.m_afFirst[1]);
        const qCVec2 boxMax(text.m_afSecond[0], text.m_afSecond[1]);
        if (!(boxMin == watermark.m_vBoxMin) || !(boxMax == watermark.m_vBoxMax) ||
            text.m_aiCodes[0] != watermark.m_eHorizontalAnchor || text.m_aiCodes[1] != watermark.m_eVerticalAnchor)
        {
            watermark.m_vBoxMin = boxMin;
            watermark.m_vBoxMax = boxMax;
            watermark.m_eHorizontalAnchor = text.m_aiCodes[0];
            watermark.m_eVerticalAnchor = text.m_aiCodes[1];
            watermark.m_bDirty = true;
        }
        watermark.m_oTextParams.m_cColor = text.m_oColor;
        watermark.m_bVisible = text.m_bVisible;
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
