/*
 * Describes a text element and turns it into a label window. Loading fills a sentence or a fixed
 * text plus an embedded text style, converting older layouts on the way. CreateWindow copies text,
 * font, colour and alignment into a new label, ApplyLayout then sets its scale from the root
 * height, and the sentence listener pushes reloaded text into the live window. The editor preview
 * computes its own size from the same text and style, without a window.
 */
#include "ui/elements/LabelDesc.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "kernel/text/Unicode.h"
#include "render/Font.h"
#include "ui/elements/EditorPreview.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UITextServices.h"

#include <algorithm>

namespace
{
void FillLabelDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("2D label"_qs);
    metaClass->SetVersion(qC2dLabelDesc::kVersionMajor, qC2dLabelDesc::kVersionMinor);
}

} // namespace

bool qC2dLabelDesc::Serialize(qISerializer& s)
{
    if (!qC2dElementDesc::Serialize(s))
        return false;
    // Saving writes the current layout, so the older branches below run for loading alone.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 4)
    {
        if (!m_oSentence.Serialize(s) || !s.SerializeString(m_sText, "") || !s.SerializeObject(m_oStyle, ""))
            return false;
        // At minor 4 the style name is read here as well. For example, loading minor 4 reads one
        // more string, while minor 5 or a save stops after the style.
        return s.IsSaving() || minor != 4 || s.SerializeString(m_sStyleName, "");
    }
    // Before the style: the look stood inline.
    qCResourceRef font;
    // These defaults stand for whatever an older minor did not store: minor 0 keeps both
    // alignments at 1 and no justification, minor 1 replaces the alignments, and minors 2 and 3
    // read all of them.
    qCColor colour = {1.0f, 1.0f, 1.0f, 1.0f};
    f32 size = 0.02f;
    u32 alignH = 1, alignV = 1;
    bool justify = false;
    if (!m_oSentence.Serialize(s) || !s.SerializeString(font.m_sFolder, "") || !s.SerializeString(font.m_sName, "") ||
        !s.SerializeString(m_sText, "") || !::Serialize(s, colour) || !s.SerializeFloat(size, ""))
        return false;
    if (minor >= 1 && (!s.SerializeUInt(alignH, "") || !s.SerializeUInt(alignV, "")))
        return false;
    if (minor >= 2 && !s.SerializeBool(justify, ""))
        return false;
    font.UpdateEmpty();
    // The embedded style lets go of the font it holds before its reference is overwritten with the
    // loaded one.
    m_oStyle.m_oFont.Release();
    m_oStyle.m_oFont = font;
    m_oStyle.m_oFont.SetResourceClass(qCFont::s_pMetaClass);
    m_oStyle.m_cColor = colour;
    m_oStyle.m_fRelativeHeight = size;
    m_oStyle.m_uHorizontalAlign = alignH;
    m_oStyle.m_uVerticalAlign = alignV;
    m_oStyle.m_bJustify = justify;
    return true;
}

const qCTextStyle& qC2dLabelDesc::GetTextStyle() const
{
    // GetStyle is not const, hence the cast. The downcast below relies on the style being of the
    // class that GetStyleClass names.
    qI2dElementStyle* style = const_cast<qC2dLabelDesc*>(this)->GetStyle();
    return style ? *static_cast<const qCTextStyle*>(style) : m_oStyle;
}

qCTString<> qC2dLabelDesc::GetCurrentText() const
{
    if (m_oSentence.m_iIndex == -1)
        return m_sText;
    // An indexed sentence whose text is not loaded yet yields a placeholder, and OnTextChanged
    // replaces it in the window once the reload event comes.
    return m_oSentence.IsTextLoaded() ? m_oSentence.GetText() : GetLocalSentenceNotLoadedText();
}

void qC2dLabelDesc::GetClassLabel(qCTString<qChar>& out) const
{
    // An explicit element name wins over any text.
    if (!m_sName.IsEmpty())
    {
        out = m_sName;
        return;
    }
    // The sentence's short label: 20 characters at most, then "...".
    qCTString<> label;
    if (m_oSentence.m_iIndex == -1)
        label = m_sText;
    else
        m_oSentence.GetShortText(label);
    out = label.IsEmpty() ? GetCurrentText() : label;
}

void qC2dLabelDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    m_oStyle.LoadResources();
    // The listener gets this object as its callback argument, so UnloadResources has to release it
    // before the description goes away.
    m_oListener.Start(m_oSentence, this, &OnTextChanged);
}

void qC2dLabelDesc::UnloadResources()
{
    m_oStyle.UnloadResources();
    m_oListener.Release(m_oSentence);
    qC2dElementDesc::UnloadResources();
}

void qC2dLabelDesc::OnTextChanged(void* self, qIResource*, u32 event)
{
    auto* desc = static_cast<qC2dLabelDesc*>(self);
    // The description can be loaded with no window created; CreateWindow then fetches the text
    // itself.
    if (qCUiSentenceListener::IsReloaded(event) && desc->GetWindow())
        desc->GetWindow()->SetText(desc->GetCurrentText());
}

f32 qC2dLabelDesc::GetAspectRatio() const
{
    const qCFont* font = GetTextStyle().GetFont();
    if (!font)
        return 1.0f;
    const qCTString<> text = GetCurrentText();
    const qCVec2 size = qCFont::MeasureText(*font, text.CStr(), 1.0f);
    // Truncation works on whole units: 120.7 by 32.4 gives 120 / 32 = 3.75, and a height of 0.8
    // becomes 0 and takes the fallback instead of dividing by zero.
    const f32 width = std::trunc(size.m_fX), height = std::trunc(size.m_fY);
    return height == 0.0f ? 1.0f : width / height;
}

// Scale, justification and upper case are not set here; they come from ApplyLayout, so a new label
// needs a layout pass before it looks as its style says.
qCUIWindow* qC2dLabelDesc::CreateWindow(qCUIWindow* parent)
{
    auto* label = new qCUILabel();
    label->SetText(GetCurrentText());
    if (parent)
        parent->AddChild(label);
    const qCTextStyle& style = GetTextStyle();
    label->SetTextColor(style.m_cColor);
    label->SetFont(qCFontPtr(style.GetFont()));
    label->m_fRotation = m_fRotation;
    // Hovered and given its tooltip, but a press on it neither focuses it nor holds the mouse.
    label->SetFlag(qCUIWindow::Flag_ClipChildren, false);
    label->m_uFlags2 &= u8(~qCUIWindow::Flag2_FocusOnClick);
    label->m_iAlignH = i32(style.m_uHorizontalAlign);
    label->m_iAlignV = i32(style.m_uVerticalAlign);
    label->m_eFitMode = i32(style.m_eFitMode);
    return label;
}

bool qC2dLabelDesc::ComputeTextScale(i32 rootHeight, const qCTextStyle& style, const qCFont& font, f32& scale)
{
    const f32 pixelHeight = f32(font.GetLineHeight());
    // Written as a negated range so that a NaN height fails too. The scale argument stays
    // untouched on failure.
    if (!(pixelHeight > 0.01f && pixelHeight < 1000.0f))
        return false;
    // With a root height of 1080, a relative height of 0.02 and a line height of 27, the scale is
    // 21.6 / 27 = 0.8.
    const f32 raw = f32(rootHeight) * style.m_fRelativeHeight / pixelHeight;
    scale = raw >= 0.001f ? std::min(raw, 1000.0f) : 0.001f;
    return true;
}

void qC2dLabelDesc::ApplyLayout(const qSUIRect& root)
{
    qC2dElementDesc::ApplyLayout(root);
    auto* label = static_cast<qCUILabel*>(GetWindow());
    if (!label)
        return;
    // The style is looked up again at each layout, so a changed shared style reaches the size,
    // justification and case. Without a usable font the label keeps its former scale.
    const qCTextStyle& style = GetTextStyle();
    f32 scale = 0.0f;
    if (const qCFont* font = style.GetFont(); font && ComputeTextScale(root.m_iHeight, style, *font, scale))
        label->SetTextScale(scale);
    label->m_bJustify = style.m_bJustify;
    label->m_bUpperCase = style.m_bUpperCase;
}

f32 qC2dLabelDesc::ComputePreviewSize(const qCTString<>& text, const qSUIRect& rect, i32 rootHeight,
                                      const qCTextStyle& style, const qCFont* font)
{
    if (!font || font->GetLineHeight() == 0)
        return 0.0f;
    const f32 lineHeight = f32(font->GetLineHeight());
    // Unlike ComputeTextScale, this neither clamps the scale nor bounds the line height.
    const f32 pixels = f32(rootHeight) * style.m_fRelativeHeight / lineHeight;
    const f32 size = pixels * kUiPreviewUnitsPerPixel;
    const f32 boxWidth = f32(rect.m_iWidth) * kUiPreviewUnitsPerPixel;
    switch (style.m_eFitMode)
    {
    case TextFit_GrowToWidth:
    case TextFit_ShrinkToWidth:
    case TextFit_ScaleToWidth:
    {
        const f32 width = qCFont::MeasureText(*font, text.CStr(), size).m_fX;
        // Growing applies when the box is wider than the text, shrinking when it is narrower, and
        // scaling in both cases. A text 200 wide in a box of 300 becomes 1.5 times larger under
        // grow or scale and keeps its size under shrink.
        const bool fits = style.m_eFitMode == TextFit_ScaleToWidth ||
                          (style.m_eFitMode == TextFit_GrowToWidth ? boxWidth > width : boxWidth < width);
        // The width test also protects the division when the text measures nothing.
        return width > 0.0f && fits ? size * boxWidth / width : size;
    }
    case TextFit_WrapToBox:
    {
        // The fit is done in pixels with the text measured at scale 1, and the result is converted
        // to preview units afterwards.
        const f32 unitWidth = qCFont::MeasureText(*font, text.CStr(), 1.0f).m_fX;
        return FitTextScale(f32(rect.m_iWidth), f32(rect.m_iHeight), unitWidth, lineHeight, pixels, text) *
               kUiPreviewUnitsPerPixel;
    }
    default:
        return size;
    }
}

void qC2dLabelDesc::DrawEditorPreview(const qSUIRect& root, const qSUIRect& parent, const void*,
                                      qCImRenderer& renderer)
{
    const qCTextStyle& style = GetTextStyle();
    qCFont* font = style.GetFont();
    qCTString<> text = GetCurrentText();
    // Done before measuring, because capitals change the width that the fit modes compare with the
    // box.
    if (style.m_bUpperCase)
        MakeUpper(text);
    const qSUIRect rect = ComputeRect(root, parent);
    const f32 size = ComputePreviewSize(text, rect, root.m_iHeight, style, font);
    if (size <= 0.0f || text.IsEmpty())
        return;
    const qSUiPreviewBox box = UiPreviewBox(rect, parent);
    qSImDrawParams params = UiPreviewParams(box, m_fRotation, style.m_cColor);
    params.m_pFont = font;
    renderer.DrawText2d(text, box.TopLeft(), box.BottomRight(), style.m_uHorizontalAlign, style.m_uVerticalAlign,
                        0.0f, size, style.m_bJustify, params);
}

Q_META_CLASS_REGISTER(qC2dLabelDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillLabelDesc)
