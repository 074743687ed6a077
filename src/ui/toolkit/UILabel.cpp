/*
 * Draws text, textures, bordered pictures and frame animations, each faded by the window's global
 * alpha. A label sizes its content from the text at its base scale, then works out the fitted
 * scale and the wrapping again at each draw. Pictures draw nothing until their texture is loaded
 * and has a size. An animation moves on only while it is connected to a desktop's update list, so
 * its visibility, root and parent handlers connect and disconnect it as the tree changes.
 */
#include "ui/toolkit/UILabel.h"

#include "kernel/text/Unicode.h"
#include "render/Material.h"
#include "render/RenderDefaults.h"
#include "render/TextLayout.h"
#include "resources/ResourceRef.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UITextServices.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCUILabel, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIPicture, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIGraph, qCUIPicture, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUISplitPicture, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIAnimPicture, qCUIWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
bool IsDrawable(const qCTexturePtr& texture)
{
    return texture && texture->IsLoaded() && texture->HasSize();
}

// The window's area inside its margins: 100 wide with side margins of 5 gives 90.
qSUIRect ClientRect(const qCUiDrawer& drawer, const qCUIWindow& window)
{
    return {drawer.m_oContentOrigin.m_iX, drawer.m_oContentOrigin.m_iY,
            window.m_iWidth - window.m_iMarginLeft - window.m_iMarginRight,
            window.m_iHeight - window.m_iMarginTop - window.m_iMarginBottom};
}
} // namespace

// ------------------------------------------------------------------------------------------ label

qCUILabel::qCUILabel()
{
    SetMargins(0, 0, 0, 0);
}

qCTString<> qCUILabel::GetDisplayText() const
{
    qCTString<> text = m_sText;
    if (m_bUpperCase)
        MakeUpper(text);
    return text;
}

// Returns the stored text itself, or the caller's buffer filled with the upper-case form, so that
// buffer must live as long as the reference is used.
const qCTString<>& qCUILabel::DisplayText(qCTString<>& upper) const
{
    if (!m_bUpperCase)
        return m_sText;
    upper = m_sText;
    MakeUpper(upper);
    return upper;
}

// Can return null when neither font exists; the callers here test for it.
const qCFont* qCUILabel::GetDrawFont() const
{
    if (const qCFontPtr& font = GetFontSettings())
        return font.Get();
    return GetRenderSystemFont();
}

void qCUILabel::UpdateContent()
{
    const qCFont* font = GetDrawFont();
    qCTString<> upper;
    const qCTString<>& text = DisplayText(upper);
    if (!font)
    {
        SetContentSize(0, 0);
        return;
    }
    // Empty text still takes up one line's height, with no width.
    if (m_bLineHeightOnly || text.IsEmpty())
    {
        SetContentSize(0, i32(f32(font->GetLineHeight()) * m_fTextScale));
        return;
    }
    const qCVec2 size = qCFont::MeasureText(*font, text.CStr(), m_fTextScale);
    // Rounded up so that a fraction of a pixel isn't cut off: 80.2 becomes 81.
    SetContentSize(i32(std::ceil(size.m_fX)), i32(std::ceil(size.m_fY)));
}

void qCUILabel::SetText(const qCTString<>& text)
{
    qCUIWindow::SetText(text);
    UpdateContent();
}

void qCUILabel::SetTextScale(f32 scale)
{
    m_fTextScale = ClampLabelScale(scale);
    UpdateContent();
}

f32 qCUILabel::GetDrawScale() const
{
    // Fit mode 0 keeps the base scale whatever the text measures.
    if (m_eFitMode == 0)
        return m_fTextScale;
    const qCFont* font = GetDrawFont();
    qCTString<> upper;
    const qCTString<>& text = DisplayText(upper);
    if (!font || text.IsEmpty())
        return m_fTextScale;
    // Measured unwrapped and at the base scale; the fit is worked out from this size and the space
    // inside the margins.
    const qCVec2 size = qCFont::MeasureText(*font, text.CStr(), m_fTextScale);
    const f32 W = f32(m_iWidth - m_iMarginLeft - m_iMarginRight);
    const f32 H = f32(m_iHeight - m_iMarginTop - m_iMarginBottom);
    return ComputeLabelScale(m_eFitMode, m_fTextScale, size.m_fX, size.m_fY, W, H, text);
}

f32 qCUILabel::GetWrappedHeight() const
{
    const qCFont* font = GetDrawFont();
    if (!font)
        return 0.0f;
    qCTString<> text = GetDisplayText();
    if (m_bWrap)
    {
        qCTString<> wrapped;
        qCTString<qCharW> work;
        // The text itself comes back when nothing needed wrapping.
        text = qCFont::WrapText(wrapped, *font, text, work, f32(m_iWidth - m_iMarginLeft - m_iMarginRight), m_fTextScale);
    }
    if (text.IsEmpty())
        return f32(font->GetLineHeight()) * m_fTextScale;
    return qCFont::MeasureText(*font, text.CStr(), m_fTextScale).m_fY;
}

void qCUILabel::DrawContent(qCUiDrawer& drawer)
{
    if (m_bDrawFrame)
        DrawFrame(drawer, m_iFrameStyle, 0.0f);
    const qCFont* font = GetDrawFont();
    qCTString<> upper;
    const qCTString<>* text = &DisplayText(upper);
    if (!font || text->IsEmpty())
        return;
    const qSUIRect client = ClientRect(drawer, *this);
    const f32 scale = GetDrawScale();
    // Most labels fit their width: the text is drawn as it is, never copied.
    qCTString<> wrapped;
    if (!m_bNoWrap && m_bWrap)
    {
        qCTString<qCharW> work;
        // The result refers to either wrapped or the text passed in, so both buffers are declared
        // outside this block to last until the draw.
        text = &qCFont::WrapText(wrapped, *font, *text, work, f32(client.m_iWidth), scale, m_pTextFilter);
    }
    qSTextDrawStyle style;
    style.m_cColor = qUiFaded(m_cTextColor, GetGlobalAlpha());
    style.m_fSize = drawer.GetScale() * scale;
    style.m_fBoxWidth = f32(client.m_iWidth);
    // A negative alignment becomes 0; cast directly, -1 would turn into 4294967295.
    style.m_eHorizontalAlign = u32(m_iAlignH < 0 ? 0 : m_iAlignH);
    style.m_eVerticalAlign = u32(m_iAlignV < 0 ? 0 : m_iAlignV);
    style.m_bJustify = m_bJustify;
    style.m_pFilter = m_pTextFilter;
    drawer.UiDrawText(*text, client, qCFontPtr(const_cast<qCFont*>(font)), style);
    // Runs after the text is drawn, with the same filter the wrapping and drawing were given.
    if (m_pOverlay && m_pTextFilter)
        m_pOverlay->PostDraw(drawer, m_pTextFilter);
}

// ---------------------------------------------------------------------------------------- picture

qCUIPicture::qCUIPicture()
{
    SetMargins(0, 0, 0, 0);
}

void qCUIPicture::SetTexturePath(const qCTString<>& path)
{
    if (path.IsEmpty())
    {
        m_oTexture.Release();
        return;
    }
    GetTextureLibrary().GetResourceByPath(m_oTexture, path, nullptr);
}

qCUIPicture::~qCUIPicture() = default;

void qCUIPicture::DrawContent(qCUiDrawer& drawer)
{
    if (!IsDrawable(m_oTexture))
        return;
    if (m_pMaterial)
        drawer.UiDrawQuadWithMaterial(m_oTexture, m_aUV, ClientRect(drawer, *this), qUiFaded(m_cColor, GetGlobalAlpha()),
                                      m_pMaterial.Get());
    else
        drawer.UiDrawQuad(m_oTexture, m_aUV, ClientRect(drawer, *this), qUiFaded(m_cColor, GetGlobalAlpha()));
}

// Answers true only when each test rules out see-through pixels; an unloaded texture or a tint
// alpha of 0.99 gives false.
bool qCUIPicture::DrawsOpaqueClient() const
{
    // A material's shader decides what the texels become.
    if (m_pMaterial || !IsDrawable(m_oTexture) || !m_oTexture->IsKnownOpaque() || m_cColor.m_fA != 1.0f)
        return false;
    // Border wraps past 2 sample a transparent border at the edges.
    if (m_oTexture->m_eWrap > 2)
        return false;
    // Negated so that a NaN coordinate fails as well as one out of range, such as 1.25.
    for (const auto& uv : m_aUV)
        if (!(uv[0] >= 0.0f && uv[0] <= 1.0f && uv[1] >= 0.0f && uv[1] <= 1.0f))
            return false;
    return true;
}

qCUIGraph::qCUIGraph()
{
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, m_oTexture);
}

void qCUIGraph::DrawContent(qCUiDrawer& drawer)
{
    // Without a source nothing is drawn and m_bChanged keeps its value.
    if (!m_pSource)
        return;
    m_bChanged = false;
    qCUIPicture::DrawContent(drawer);
}

// ---------------------------------------------------------------------------------- split picture

qCUISplitPicture::qCUISplitPicture()
{
    SetMargins(0, 0, 0, 0);
}

void qCUISplitPicture::DrawContent(qCUiDrawer& drawer)
{
    if (!IsDrawable(m_oTexture))
        return;
    // Covers the whole window from its outer origin, margins included, unlike ClientRect.
    const qSUIRect rect = {drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, m_iWidth, m_iHeight};
    drawer.UiDrawSplit(m_oTexture, m_aSourceA, m_aSourceB, m_aDestBorder, m_aTiles, rect,
                       qUiFaded(m_cColor, GetGlobalAlpha()));
}

// ------------------------------------------------------------------------------- animated picture

qCUIAnimPicture::qCUIAnimPicture()
{
    SetMargins(0, 0, 0, 0);
    m_dShow = qCTDelegate<bool(qSUIWindowEvent&, bool)>::FromFunction<&OnShow>(this);
}

qCUIAnimPicture::~qCUIAnimPicture()
{
    Unregister();
}

bool qCUIAnimPicture::OnShow(qCUIAnimPicture* self, qSUIWindowEvent& event, bool)
{
    // Hiding rewinds, so the next showing starts from the beginning.
    if (!event.m_bVisible)
        self->m_fTime = 0.0f;
    return event.m_bVisible;
}

// Connects at most once and remembers the desktop, so that Unregister reaches the right list even
// after GetRoot has changed.
void qCUIAnimPicture::Register(qCUIDesktop* root)
{
    if (m_bRegistered || !root)
        return;
    root->m_vUpdates.ConnectMember<&qCUIAnimPicture::Advance>(this);
    m_pRegisteredRoot = root;
    m_bRegistered = true;
}

void qCUIAnimPicture::Unregister()
{
    if (!m_bRegistered)
        return;
    if (m_pRegisteredRoot)
        m_pRegisteredRoot->m_vUpdates.RemoveMember<&qCUIAnimPicture::Advance>(this);
    m_pRegisteredRoot = nullptr;
    m_bRegistered = false;
}

void qCUIAnimPicture::OnVisibilityChanged(qCUIWindow* origin)
{
    qCUIWindow::OnVisibilityChanged(origin);
    // Hiding disconnects but leaves m_bPlaying set, so a playing animation starts again by itself
    // when shown.
    if (m_bPlaying && IsShownInTree())
        Register(GetRoot());
    else
    {
        m_fTime = 0.0f;
        Unregister();
    }
}

void qCUIAnimPicture::OnRootChanged(qCUIDesktop* oldRoot)
{
    qCUIWindow::OnRootChanged(oldRoot);
    ApplyVisibilityNow();
    // Must come before Register, which does nothing while still registered and would leave the
    // animation on the old desktop.
    Unregister();
    if (m_bPlaying && IsShownInTree() && GetRoot())
        Register(GetRoot());
}

void qCUIAnimPicture::OnParentChanged()
{
    qCUIWindow::OnParentChanged();
    // A move to another parent keeps playing; losing the parent ends playback until Play is called
    // again.
    if (GetParent())
        return;
    ApplyVisibilityNow();
    m_bPlaying = false;
    Unregister();
}

void qCUIAnimPicture::OnClose()
{
    qCUIWindow::OnClose();
    m_bPlaying = false;
    Unregister();
}

void qCUIAnimPicture::Play()
{
    if (m_bPlaying)
        return;
    // While hidden, only the flag is set, and OnVisibilityChanged connects later.
    if (IsShownInTree())
        Register(GetRoot());
    m_bPlaying = true;
}

void qCUIAnimPicture::Stop()
{
    if (!m_bPlaying)
        return;
    // The time is kept, so a Play after this carries on from the same point unless the picture was
    // hidden in between.
    m_bPlaying = false;
    Unregister();
}

void qCUIAnimPicture::Advance(f32 dt)
{
    m_fTime += m_bReverse ? -dt : dt;
    if (m_fTime < 0.0f)
        m_fTime = 0.0f;
    else if (m_fFramesPerSecond > 0.0f && std::isfinite(m_fTime) && m_iLastFrame >= m_iFirstFrame)
    {
        // Both end frames count: frames 0 to 9 at 10 per second last 1 second, and a loop frame of
        // 5 makes the loop 0.5 seconds.
        const f32 duration = f32(m_iLastFrame - m_iFirstFrame + 1) / m_fFramesPerSecond;
        // A loop frame past the last one loops over nothing: the time stays at the end.
        const f32 loop = m_iLoopFrame <= m_iLastFrame ? f32(m_iLastFrame - m_iLoopFrame + 1) / m_fFramesPerSecond : 0.0f;
        // Steps back by whole loops, however long the update took. With those numbers, 1.25 goes
        // back one loop and 1.75 two, both to 0.75.
        if (loop > 0.0f && m_fTime > duration)
            m_fTime -= std::ceil((m_fTime - duration) / loop) * loop;
        else if (m_fTime > duration)
            m_fTime = duration;
    }
    // Called on each update, not just when the frame changes, and after the time has settled.
    if (m_dFrame.IsBound())
        m_dFrame(this);
}

u32 qCUIAnimPicture::GetFrame() const
{
    if (!(m_fFramesPerSecond > 0.0f))
        return m_iFirstFrame;
    const f32 steps = std::floor(m_fFramesPerSecond * m_fTime);
    const u32 frame = m_iFirstFrame + (steps > 0.0f ? u32(steps) : 0u);
    // A time exactly at the end counts one frame too many: 1 second at 10 per second gives frame
    // 10, held to 9.
    return frame > m_iLastFrame ? m_iLastFrame : frame;
}

void qCUIAnimPicture::DrawContent(qCUiDrawer& drawer)
{
    if (!IsDrawable(m_oTexture) || m_iColumns <= 0 || m_iRows <= 0 || !(m_fFramesPerSecond > 0.0f))
        return;
    const u32 frame = GetFrame();
    const i32 cellWidth = i32(m_oTexture->GetWidth()) / m_iColumns;
    const i32 cellHeight = i32(m_oTexture->GetHeight()) / m_iRows;
    // Frames run row by row. In a 256 by 128 texture with 4 columns and 2 rows, frame 5 is column
    // 1, row 1, and its part is 0.25, 0.5, 0.25, 0.5: position, then size.
    const i32 column = i32(frame % u32(m_iColumns));
    const i32 row = i32(frame / u32(m_iColumns));
    const f32 w = f32(m_oTexture->GetWidth());
    const f32 h = f32(m_oTexture->GetHeight());
    const f32 part[4] = {f32(column * cellWidth) / w, f32(row * cellHeight) / h, f32(cellWidth) / w, f32(cellHeight) / h};
    drawer.UiDrawPicture(m_oTexture, part, ClientRect(drawer, *this), qUiFaded(m_cColor, GetGlobalAlpha()));
}
